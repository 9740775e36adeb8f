#include "base/gdb/topo/topoindex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/topo/topoedit.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"

namespace {

// The nearest-shape search stops at the first single vertex closer than
// this (squared); a node farther away than its root cannot coincide with
// the vertex either.
constexpr double kHit2 = 1e-9;
constexpr double kReach = 3.2e-5;
// Cells of 2^-13 (1.2e-4): the square of kReach round a vertex meets at
// most four of them.
const double kCell = std::ldexp(1.0, -13);
// Cell numbers stay well inside 64 bits.
const double kFarthest = std::ldexp(1.0, 48);

struct Cell {
  int64_t x, y;
  bool operator==(const Cell& o) const { return x == o.x && y == o.y; }
};

struct CellHash {
  size_t operator()(const Cell& c) const {
    uint64_t h = static_cast<uint64_t>(c.x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(c.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    return static_cast<size_t>(h);
  }
};

// Takes one id out of an unordered list.
void Drop(std::vector<int32_t>* ids, int id) {
  auto at = std::find(ids->begin(), ids->end(), id);
  if (at == ids->end()) return;
  *at = ids->back();
  ids->pop_back();
}

bool Fileable(double v) { return std::isfinite(v) && std::fabs(v) < kFarthest; }

// The number of the cell of that size holding v. Numbers beyond 2^62 are
// held at 2^62: nothing filed so far out at that size can hold what is
// searched, which stays within 2^49 cells of the origin.
int64_t CellIndex(double v, double size) {
  const double q = std::floor(v / size), limit = std::ldexp(1.0, 62);
  if (!(q > -limit)) return -static_cast<int64_t>(limit);
  if (!(q < limit)) return static_cast<int64_t>(limit);
  return static_cast<int64_t>(q);
}

int64_t CellOf(double v) { return CellIndex(v, kCell); }

// Node ids by the cell of their vertex.
class PointGrid {
 public:
  // False when the vertex cannot be filed.
  bool Place(int id, const GDBVertex& v) {
    Remove(id);
    if (!Fileable(v.x) || !Fileable(v.y)) return false;
    Cell cell{CellOf(v.x), CellOf(v.y)};
    cells_[cell].push_back(id);
    where_[id] = cell;
    return true;
  }
  void Remove(int id) {
    auto at = where_.find(id);
    if (at == where_.end()) return;
    std::vector<int32_t>& ids = cells_[at->second];
    Drop(&ids, id);
    if (ids.empty()) cells_.erase(at->second);
    where_.erase(at);
  }
  // The ids filed in the cells that the square of kReach round v meets.
  void Near(const GDBVertex& v, std::vector<int32_t>* out) const {
    for (int64_t x = CellOf(v.x - kReach); x <= CellOf(v.x + kReach); ++x)
      for (int64_t y = CellOf(v.y - kReach); y <= CellOf(v.y + kReach); ++y) {
        auto at = cells_.find(Cell{x, y});
        if (at != cells_.end()) out->insert(out->end(), at->second.begin(), at->second.end());
      }
  }
  void Clear() {
    cells_.clear();
    where_.clear();
  }

 private:
  std::unordered_map<Cell, std::vector<int32_t>, CellHash> cells_;
  std::unordered_map<int32_t, Cell> where_;
};

}  // namespace

struct GDBTopoIndex {
  PointGrid nodes;
  bool nodesBuilt = false;
  // A node the grid cannot describe (no single vertex, or one too far out
  // or not a number): the layer is searched as it always was.
  bool irregular = false;
  uint64_t nodeWrites = 0;
};

namespace {

GDBTopoIndex* IndexOf(GDBLayer_t* layer) {
  GDBTopoLink* link = layer ? layer->psTopo : nullptr;
  if (!link) return nullptr;
  if (!link->psIndex) link->psIndex = new GDBTopoIndex;
  return link->psIndex;
}

bool IsNodes(const GDBLayer_t* layer) { return layer->psTopo && layer->psTopo->psNodeLayer == layer; }

// The layer's own search walks every node in its order; where it would
// walk a quadtree, a driver would answer, or coordinates come from fields,
// its answer is left to it.
bool Searchable(const GDBLayer_t* nodes) {
  return !nodes->psQuadTree && nodes->nXCoordField < 0 && nodes->nYCoordField < 0 &&
         !(nodes->psInfo && nodes->psInfo->Caps.TypedQueryPushDown);
}

void BuildNodes(GDBTopoIndex* index, GDBLayer_t* nodes) {
  index->nodes.Clear();
  index->irregular = false;
  for (int id = GDBGetFirst(nodes); id != -1 && !index->irregular; id = GDBGetNext(nodes, id)) {
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(nodes, id, &count);
    // A node without vertices is never the nearest.
    if (!v || count == 0) continue;
    index->irregular = count != 1 || !index->nodes.Place(id, v[0]);
  }
  if (index->irregular) index->nodes.Clear();
  index->nodesBuilt = true;
  index->nodeWrites = nodes->nWrites;
}

// The index of the node layer, made afresh when the layer changed behind
// it; null when it cannot answer for the layer.
GDBTopoIndex* NodeIndex(GDBLayer_t* nodes) {
  if (!nodes || !IsNodes(nodes) || !Searchable(nodes)) return nullptr;
  GDBTopoIndex* index = IndexOf(nodes);
  if (!index->nodesBuilt || index->nodeWrites != nodes->nWrites) BuildNodes(index, nodes);
  return index->irregular ? nullptr : index;
}

// The node grid when it was in step with the layer at `before`.
GDBTopoIndex* NodesInStep(GDBLayer_t* nodes, uint64_t before) {
  GDBTopoIndex* index = nodes && IsNodes(nodes) ? nodes->psTopo->psIndex : nullptr;
  return index && index->nodesBuilt && index->nodeWrites == before ? index : nullptr;
}

}  // namespace

void GDBTopoIndexFree(GDBTopoIndex* index) { delete index; }

void GDBTopoIndexKeep(GDBLayer_t* layer, uint64_t before) {
  // Where coordinates come from fields, a record write may move a shape.
  if (!layer || layer->nXCoordField >= 0 || layer->nYCoordField >= 0) return;
  if (GDBTopoIndex* index = NodesInStep(layer, before)) index->nodeWrites = layer->nWrites;
}

void GDBTopoIndexNodePlaced(GDBLayer_t* nodes, uint64_t before, int id, const GDBVertex& vertex) {
  GDBTopoIndex* index = NodesInStep(nodes, before);
  if (!index) return;
  if (index->nodes.Place(id, vertex))
    index->nodeWrites = nodes->nWrites;
  else
    index->nodesBuilt = false;
}

bool GDBTopoIndexFindNode(GDBLayer_t* nodes, const GDBVertex& vertex, int* found) {
  GDBTopoIndex* index = NodeIndex(nodes);
  if (!index || !Fileable(vertex.x) || !Fileable(vertex.y)) return false;
  std::vector<int32_t> near;
  index->nodes.Near(vertex, &near);
  int hit = -1, hits = 0;
  for (int id : near) {
    const GDBShape* node = GDBGetShapeRef(nodes, id);
    if (!node || node->nVertices != 1) return false;
    const double dx = vertex.x - node->pasVertices[0].x, dy = vertex.y - node->pasVertices[0].y;
    if (dx * dx + dy * dy < kHit2) {
      hit = id;
      ++hits;
    }
  }
  // Which of several close nodes the search meets first depends on the
  // layer's order; the layer answers that.
  if (hits > 1) return false;
  *found = -1;
  if (hits == 1 && GDBTopoCoincide(GDBGetShapeRef(nodes, hit)->pasVertices[0], vertex)) *found = hit;
  return true;
}
