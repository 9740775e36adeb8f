#include "base/gdb/topo/topoindex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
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

// Area ids by boxes. A box is filed at the level whose cells are at least
// as wide as it (and coarse enough for its coordinates), in the at most
// four cells it meets there, so that a point finds every box holding it
// in one cell per level in use.
class BoxGrid {
 public:
  // Null, or a box that rules nothing out: the id is a candidate for
  // every point.
  void Place(int id, const double* box) {
    Remove(id);
    Filed f;
    if (box && Level(box, &f.level)) {
      const double size = std::ldexp(1.0, f.level);
      f.x0 = CellIndex(box[0], size);
      f.y0 = CellIndex(box[1], size);
      f.x1 = CellIndex(box[2], size);
      f.y1 = CellIndex(box[3], size);
      for (int64_t x = f.x0; x <= f.x1; ++x)
        for (int64_t y = f.y0; y <= f.y1; ++y) cells_[Key{f.level, x, y}].push_back(id);
      ++levels_[f.level];
    } else {
      f.anywhere = true;
      anywhere_.push_back(id);
    }
    where_[id] = f;
  }
  void Remove(int id) {
    auto at = where_.find(id);
    if (at == where_.end()) return;
    const Filed& f = at->second;
    if (f.anywhere) {
      Drop(&anywhere_, id);
    } else {
      for (int64_t x = f.x0; x <= f.x1; ++x)
        for (int64_t y = f.y0; y <= f.y1; ++y) {
          auto cell = cells_.find(Key{f.level, x, y});
          Drop(&cell->second, id);
          if (cell->second.empty()) cells_.erase(cell);
        }
      if (--levels_[f.level] == 0) levels_.erase(f.level);
    }
    where_.erase(at);
  }
  // The ids whose boxes may hold the point, ascending, each once.
  void At(const GDBVertex& p, std::vector<int32_t>* out) const {
    *out = anywhere_;
    for (const auto& [level, count] : levels_) {
      const double size = std::ldexp(1.0, level);
      auto cell = cells_.find(Key{level, CellIndex(p.x, size), CellIndex(p.y, size)});
      if (cell != cells_.end()) out->insert(out->end(), cell->second.begin(), cell->second.end());
    }
    std::sort(out->begin(), out->end());
    out->erase(std::unique(out->begin(), out->end()), out->end());
  }
  void Clear() {
    cells_.clear();
    where_.clear();
    levels_.clear();
    anywhere_.clear();
  }

 private:
  struct Key {
    int32_t level;
    int64_t x, y;
    bool operator==(const Key& o) const { return level == o.level && x == o.x && y == o.y; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return CellHash()(Cell{k.x, k.y}) ^ (static_cast<size_t>(static_cast<uint32_t>(k.level)) * 0x85EBCA6Bu);
    }
  };
  struct Filed {
    bool anywhere = false;
    int32_t level = 0;
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };

  // box: min x, min y, max x, max y. False for a box that cannot be filed.
  static bool Level(const double* box, int32_t* level) {
    double far = 0;
    for (int k = 0; k < 4; ++k) {
      if (!std::isfinite(box[k])) return false;
      far = std::max(far, std::fabs(box[k]));
    }
    const double size = std::max(box[2] - box[0], box[3] - box[1]);
    if (!(size >= 0) || !std::isfinite(size)) return false;
    int l = -1000;
    if (size > 0) l = std::max(l, std::ilogb(size) + 1);
    if (far > 0) l = std::max(l, std::ilogb(far) + 1 - 48);
    *level = l;
    return true;
  }

  std::unordered_map<Key, std::vector<int32_t>, KeyHash> cells_;
  std::unordered_map<int32_t, Filed> where_;
  std::map<int32_t, int> levels_;
  std::vector<int32_t> anywhere_;
};

// Points for searches by box: a point is filed at every level a search
// has needed so far (a level is filed whole on its first search), in one
// cell of each, so that a box finds its points in at most four cells of
// the level whose cells are at least as wide as the box.
class PointLevels {
 public:
  void Place(int id, const GDBVertex& p) {
    Remove(id);
    if (!Fileable(p.x) || !Fileable(p.y)) {
      anywhere_.push_back(id);
      return;
    }
    points_[id] = p;
    for (auto& [level, cells] : levels_) cells[CellAt(p, level)].push_back(id);
  }
  void Remove(int id) {
    auto at = points_.find(id);
    if (at == points_.end()) {
      Drop(&anywhere_, id);
      return;
    }
    for (auto& [level, cells] : levels_) {
      auto cell = cells.find(CellAt(at->second, level));
      Drop(&cell->second, id);
      if (cell->second.empty()) cells.erase(cell);
    }
    points_.erase(at);
  }
  // The ids whose points may lie in the box (min x, min y, max x, max y;
  // finite), with every one that does among them.
  void In(const double* box, std::vector<int32_t>* out) {
    *out = anywhere_;
    double far = 0;
    for (int k = 0; k < 4; ++k) far = std::max(far, std::fabs(box[k]));
    const double size = std::max(box[2] - box[0], box[3] - box[1]);
    int level = -1000;
    if (size > 0) level = std::max(level, std::ilogb(size) + 1);
    if (far > 0) level = std::max(level, std::ilogb(far) + 1 - 48);
    auto& cells = Level(level);
    const Cell lo = CellAt({box[0], box[1], 0}, level), hi = CellAt({box[2], box[3], 0}, level);
    for (int64_t x = lo.x; x <= hi.x; ++x)
      for (int64_t y = lo.y; y <= hi.y; ++y) {
        auto cell = cells.find(Cell{x, y});
        if (cell != cells.end()) out->insert(out->end(), cell->second.begin(), cell->second.end());
      }
  }
  void Clear() {
    points_.clear();
    anywhere_.clear();
    levels_.clear();
  }

 private:
  using Cells = std::unordered_map<Cell, std::vector<int32_t>, CellHash>;

  static Cell CellAt(const GDBVertex& p, int level) {
    const double size = std::ldexp(1.0, level);
    return Cell{CellIndex(p.x, size), CellIndex(p.y, size)};
  }
  Cells& Level(int level) {
    auto at = levels_.find(level);
    if (at != levels_.end()) return at->second;
    Cells& cells = levels_[level];
    for (const auto& [id, p] : points_) cells[CellAt(p, level)].push_back(id);
    return cells;
  }

  std::unordered_map<int32_t, GDBVertex> points_;
  std::vector<int32_t> anywhere_;
  std::map<int, Cells> levels_;
};

}  // namespace

struct GDBTopoIndex {
  PointGrid nodes;
  bool nodesBuilt = false;
  // A node the grid cannot describe (no single vertex, or one too far out
  // or not a number): the layer is searched as it always was.
  bool irregular = false;
  uint64_t nodeWrites = 0;
  // The box of the vertices of the arcs each area lists, as the search for
  // the area round a point rules areas out by it.
  BoxGrid areas;
  // Where the first arc of each area's list has the middle of its first
  // segment, which the search for islands looks at first; an area whose
  // first arc is missing is a candidate everywhere.
  PointLevels firsts;
  bool areasBuilt = false;
  uint64_t areaWrites = 0, arcWrites = 0;
  // Where each arc's first segment has its middle, which the sweep for
  // the arcs inside a new ring looks at first.
  PointLevels middles;
  bool middlesBuilt = false;
  uint64_t middleWrites = 0;
  // The arcs with the same area on both sides, by that area.
  std::unordered_map<int32_t, std::vector<int32_t>> doubles;
  std::unordered_map<int32_t, int32_t> doubleOf;
  bool doublesBuilt = false;
  uint64_t doubleWrites = 0;
  // The layers the index describes.
  const GDBLayer_t* arcsOf = nullptr;
  const GDBLayer_t* nodesOf = nullptr;
  const GDBLayer_t* areasOf = nullptr;
};

namespace {

// The link's index, null when it has none; one made for other layers than
// the link now names (a node layer built anew) starts over.
GDBTopoIndex* Current(GDBTopoLink* link) {
  GDBTopoIndex* index = link ? link->psIndex : nullptr;
  if (index && (index->arcsOf != link->psArcLayer || index->nodesOf != link->psNodeLayer ||
                index->areasOf != link->psAreaLayer)) {
    *index = GDBTopoIndex();
    index->arcsOf = link->psArcLayer;
    index->nodesOf = link->psNodeLayer;
    index->areasOf = link->psAreaLayer;
  }
  return index;
}

GDBTopoIndex* IndexOf(GDBLayer_t* layer) {
  GDBTopoLink* link = layer ? layer->psTopo : nullptr;
  if (!link) return nullptr;
  if (!link->psIndex) link->psIndex = new GDBTopoIndex;
  return Current(link);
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
  GDBTopoIndex* index = nodes && IsNodes(nodes) ? Current(nodes->psTopo) : nullptr;
  return index && index->nodesBuilt && index->nodeWrites == before ? index : nullptr;
}

bool IsAreas(const GDBLayer_t* layer) {
  return layer->psTopo && layer->psTopo->psAreaLayer == layer && layer->psTopo->psArcLayer;
}

// Files the box of the arcs the area lists; an area that lists an arc
// that is missing or has no vertices, or whose vertices are not numbers,
// is a candidate everywhere.
void FileArea(GDBTopoIndex* index, GDBLayer_t* areas, int id) {
  GDBLayer_t* arcs = areas->psTopo->psArcLayer;
  const std::vector<int32_t> list = GDBTopoListOf(areas, id);
  index->firsts.Remove(id);
  if (!list.empty() && list[0] != -1) {
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(arcs, list[0], &count);
    if (!v)
      index->firsts.Place(id, {NAN, NAN, 0});
    else if (count >= 2)
      index->firsts.Place(id, {(v[0].x + v[1].x) / 2, (v[0].y + v[1].y) / 2, 0});
  }
  double box[4] = {0, 0, 0, 0};
  bool empty = true, odd = false;
  for (int32_t arc : list) {
    if (arc == -1) continue;
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(arcs, arc, &count);
    if (!v) {
      odd = true;
      break;
    }
    for (int k = 0; k < count; ++k) {
      odd = odd || std::isnan(v[k].x) || std::isnan(v[k].y);
      if (empty) {
        box[0] = box[2] = v[k].x;
        box[1] = box[3] = v[k].y;
        empty = false;
        continue;
      }
      box[0] = std::fmin(box[0], v[k].x);
      box[1] = std::fmin(box[1], v[k].y);
      box[2] = std::fmax(box[2], v[k].x);
      box[3] = std::fmax(box[3], v[k].y);
    }
  }
  index->areas.Place(id, empty || odd ? nullptr : box);
}

void BuildAreas(GDBTopoIndex* index, GDBLayer_t* areas) {
  index->areas.Clear();
  index->firsts.Clear();
  for (int id = GDBGetFirst(areas); id != -1; id = GDBGetNext(areas, id)) FileArea(index, areas, id);
  index->areasBuilt = true;
  index->areaWrites = areas->nWrites;
  index->arcWrites = areas->psTopo->psArcLayer->nWrites;
}

// The area boxes when they were in step with the layer at `before`.
GDBTopoIndex* AreasInStep(GDBLayer_t* layer, uint64_t before) {
  GDBTopoLink* link = layer ? layer->psTopo : nullptr;
  GDBTopoIndex* index = Current(link);
  if (!index || !index->areasBuilt || !link->psAreaLayer || !link->psArcLayer) return nullptr;
  if (layer == link->psAreaLayer)
    return index->areaWrites == before && index->arcWrites == link->psArcLayer->nWrites ? index : nullptr;
  if (layer == link->psArcLayer)
    return index->arcWrites == before && index->areaWrites == link->psAreaLayer->nWrites ? index : nullptr;
  return nullptr;
}

bool IsArcs(const GDBLayer_t* layer) { return layer->psTopo && layer->psTopo->psArcLayer == layer; }

// Files the middle of the arc's first segment; an arc with fewer than two
// vertices has none.
void FileMiddle(GDBTopoIndex* index, GDBLayer_t* arcs, int id) {
  int count = 0;
  const GDBVertex* v = GDBGetVerticesRef(arcs, id, &count);
  if (!v || count < 2) {
    index->middles.Remove(id);
    return;
  }
  index->middles.Place(id, {(v[0].x + v[1].x) / 2, (v[0].y + v[1].y) / 2, 0});
}

void FileSides(GDBTopoIndex* index, GDBLayer_t* arcs, int id) {
  auto at = index->doubleOf.find(id);
  if (at != index->doubleOf.end()) {
    auto list = index->doubles.find(at->second);
    Drop(&list->second, id);
    if (list->second.empty()) index->doubles.erase(list);
    index->doubleOf.erase(at);
  }
  const GDBTopoLink* link = arcs->psTopo;
  if (!GDBGetShapeRef(arcs, id)) return;
  const int left = GDBTopoArcValue(arcs, id, link->nLeftAreaField);
  if (left != GDBTopoArcValue(arcs, id, link->nRightAreaField)) return;
  index->doubles[left].push_back(id);
  index->doubleOf[id] = left;
}

// The doubles when they were in step with the arc layer at `before`.
GDBTopoIndex* DoublesInStep(GDBLayer_t* arcs, uint64_t before) {
  GDBTopoIndex* index = arcs && IsArcs(arcs) ? Current(arcs->psTopo) : nullptr;
  return index && index->doublesBuilt && index->doubleWrites == before ? index : nullptr;
}

}  // namespace

void GDBTopoIndexFree(GDBTopoIndex* index) { delete index; }

void GDBTopoIndexArcWritten(GDBLayer_t* arcs, uint64_t before, int id) {
  if (!arcs || !IsArcs(arcs)) return;
  if (GDBTopoIndex* index = DoublesInStep(arcs, before)) {
    FileSides(index, arcs, id);
    index->doubleWrites = arcs->nWrites;
  }
  GDBTopoIndexKeep(arcs, before);
}

bool GDBTopoIndexDoubles(GDBLayer_t* arcs, int area, std::vector<int32_t>* ids) {
  if (!arcs || !IsArcs(arcs)) return false;
  GDBTopoIndex* index = IndexOf(arcs);
  if (!index->doublesBuilt || index->doubleWrites != arcs->nWrites) {
    index->doubles.clear();
    index->doubleOf.clear();
    for (int id = GDBGetFirst(arcs); id != -1; id = GDBGetNext(arcs, id)) FileSides(index, arcs, id);
    index->doublesBuilt = true;
    index->doubleWrites = arcs->nWrites;
  }
  auto at = index->doubles.find(area);
  if (at == index->doubles.end())
    ids->clear();
  else
    *ids = at->second;
  return true;
}

bool GDBTopoIndexIslandsIn(GDBLayer_t* areas, const double* box, std::vector<int32_t>* ids) {
  if (!areas || !IsAreas(areas)) return false;
  for (int k = 0; k < 4; ++k)
    if (!std::isfinite(box[k])) return false;
  GDBTopoIndex* index = IndexOf(areas);
  if (!index->areasBuilt || index->areaWrites != areas->nWrites ||
      index->arcWrites != areas->psTopo->psArcLayer->nWrites)
    BuildAreas(index, areas);
  index->firsts.In(box, ids);
  std::sort(ids->begin(), ids->end());
  return true;
}

void GDBTopoIndexArcPlaced(GDBLayer_t* arcs, uint64_t before, int id) {
  if (!arcs || !IsArcs(arcs)) return;
  GDBTopoIndex* index = Current(arcs->psTopo);
  if (!index) return;
  // For the area boxes a new arc is like a record write: an area that
  // listed its id before it existed was a candidate everywhere.
  if (AreasInStep(arcs, before)) index->arcWrites = arcs->nWrites;
  if (index->middlesBuilt && index->middleWrites == before) {
    FileMiddle(index, arcs, id);
    index->middleWrites = arcs->nWrites;
  }
  if (GDBTopoIndex* doubles = DoublesInStep(arcs, before)) {
    FileSides(doubles, arcs, id);
    doubles->doubleWrites = arcs->nWrites;
  }
}

bool GDBTopoIndexArcsIn(GDBLayer_t* arcs, const double* box, std::vector<int32_t>* ids) {
  if (!arcs || !IsArcs(arcs)) return false;
  for (int k = 0; k < 4; ++k)
    if (!std::isfinite(box[k])) return false;
  GDBTopoIndex* index = IndexOf(arcs);
  if (!index->middlesBuilt || index->middleWrites != arcs->nWrites) {
    index->middles.Clear();
    for (int id = GDBGetFirst(arcs); id != -1; id = GDBGetNext(arcs, id)) FileMiddle(index, arcs, id);
    index->middlesBuilt = true;
    index->middleWrites = arcs->nWrites;
  }
  index->middles.In(box, ids);
  return true;
}

void GDBTopoIndexAreaWritten(GDBLayer_t* areas, uint64_t before, int id) {
  GDBTopoIndex* index = areas && IsAreas(areas) ? AreasInStep(areas, before) : nullptr;
  if (!index) return;
  FileArea(index, areas, id);
  index->areaWrites = areas->nWrites;
}

bool GDBTopoIndexAreasAt(GDBLayer_t* areas, const GDBVertex& point, std::vector<int32_t>* ids) {
  if (!areas || !IsAreas(areas) || !std::isfinite(point.x) || !std::isfinite(point.y)) return false;
  GDBTopoIndex* index = IndexOf(areas);
  if (!index->areasBuilt || index->areaWrites != areas->nWrites ||
      index->arcWrites != areas->psTopo->psArcLayer->nWrites)
    BuildAreas(index, areas);
  index->areas.At(point, ids);
  return true;
}

void GDBTopoIndexKeep(GDBLayer_t* layer, uint64_t before) {
  // Where coordinates come from fields, a record write may move a shape.
  if (!layer || layer->nXCoordField >= 0 || layer->nYCoordField >= 0) return;
  if (GDBTopoIndex* index = NodesInStep(layer, before)) index->nodeWrites = layer->nWrites;
  // The boxes come from the arcs' vertices, which a record write leaves,
  // and from the areas' lists, whose writers say so themselves.
  if (layer->psTopo && layer == layer->psTopo->psArcLayer) {
    if (GDBTopoIndex* index = AreasInStep(layer, before)) index->arcWrites = layer->nWrites;
    GDBTopoIndex* index = Current(layer->psTopo);
    if (index && index->middlesBuilt && index->middleWrites == before) index->middleWrites = layer->nWrites;
  }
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
