// The topology index's grids: node ids by cell, area boxes and arc points by level, and the segments of added arcs
// that tell whether they still make a plane figure; each kept in step by the write counts of its layer.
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
// The segments of the arcs already in a layer that are filed to show
// they make a plane figure; a larger layer's additions walk in full.
constexpr int64_t kMostFiledSegments = int64_t{1} << 22;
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

// A cell of one level of a grid whose levels have cells of 2^level.
struct LevelCell {
  int32_t level;
  int64_t x, y;
  bool operator==(const LevelCell& o) const { return level == o.level && x == o.x && y == o.y; }
};
struct LevelCellHash {
  size_t operator()(const LevelCell& k) const {
    return CellHash()(Cell{k.x, k.y}) ^ (static_cast<size_t>(static_cast<uint32_t>(k.level)) * 0x85EBCA6Bu);
  }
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
  using Key = LevelCell;
  using KeyHash = LevelCellHash;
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

// The segments of the arcs added one by one, to tell whether the arcs
// still make a plane figure: no two meet except at a vertex that ends
// both arcs (or where one arc's segments follow on each other). A
// segment is filed at the level whose cells are at least as wide as it,
// in the at most four cells it meets there.
class SegmentGrid {
 public:
  void Clear() {
    cells_.clear();
    levels_.clear();
    segments_.clear();
    seen_.clear();
  }
  // Files the arc's segments; false when one of them meets another
  // segment where a plane figure could not (or the grid cannot tell).
  bool AddArc(int arc, const GDBVertex* v, int count) {
    if (!v || count < 2) return false;
    const bool closed = count > 2 && Same(v[0], v[count - 1]);
    bool plane = true;
    for (int k = 0; k + 1 < count && plane; ++k) {
      Segment s{v[k], v[k + 1], arc, k, count - 2, closed};
      if (Same(s.a, s.b) || !std::isfinite(s.a.x) || !std::isfinite(s.a.y) || !std::isfinite(s.b.x) ||
          !std::isfinite(s.b.y))
        return false;
      plane = Check(s) && File(s);
    }
    return plane;
  }

 private:
  struct Segment {
    GDBVertex a, b;
    int32_t arc, index, last;
    bool closed;
  };
  using Key = LevelCell;
  using KeyHash = LevelCellHash;
  // Searches look at no more cells than this at one level.
  static constexpr int64_t kMostCells = 64;

  static bool Same(const GDBVertex& p, const GDBVertex& q) { return p.x == q.x && p.y == q.y; }
  // The side of c from the line a-b: 1, -1, or 0 when too close to tell.
  static int Side(const GDBVertex& a, const GDBVertex& b, const GDBVertex& c) {
    const double l = (b.x - a.x) * (c.y - a.y), r = (b.y - a.y) * (c.x - a.x);
    const double det = l - r, bound = 1e-12 * (std::fabs(l) + std::fabs(r));
    return det > bound ? 1 : det < -bound ? -1 : 0;
  }
  static bool BoxesMeet(const Segment& s, const Segment& t) {
    return std::fmax(s.a.x, s.b.x) >= std::fmin(t.a.x, t.b.x) && std::fmax(t.a.x, t.b.x) >= std::fmin(s.a.x, s.b.x) &&
           std::fmax(s.a.y, s.b.y) >= std::fmin(t.a.y, t.b.y) && std::fmax(t.a.y, t.b.y) >= std::fmin(s.a.y, s.b.y);
  }
  // True when the two segments may meet: touching, crossing, or too close
  // to tell.
  static bool Meet(const Segment& s, const Segment& t) {
    if (!BoxesMeet(s, t)) return false;
    const int o1 = Side(s.a, s.b, t.a), o2 = Side(s.a, s.b, t.b), o3 = Side(t.a, t.b, s.a), o4 = Side(t.a, t.b, s.b);
    return o1 * o2 <= 0 && o3 * o4 <= 0;
  }
  // The meeting of two segments that may meet is allowed when it is one
  // vertex both end at, and that vertex joins them as a plane figure may.
  static bool Allowed(const Segment& s, const Segment& t) {
    int shared = 0;
    GDBVertex at{}, other1{}, other2{};
    bool sAtStart = false, tAtStart = false;
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        const GDBVertex& p = i == 0 ? s.a : s.b;
        const GDBVertex& q = j == 0 ? t.a : t.b;
        if (!Same(p, q)) continue;
        ++shared;
        at = p;
        other1 = i == 0 ? s.b : s.a;
        other2 = j == 0 ? t.b : t.a;
        sAtStart = i == 0;
        tAtStart = j == 0;
      }
    if (shared != 1) return false;
    // Along one line from the shared vertex they overlap.
    const bool overlap = Side(at, other1, other2) == 0 &&
                         (other1.x - at.x) * (other2.x - at.x) + (other1.y - at.y) * (other2.y - at.y) > 0;
    if (overlap) return false;
    if (s.arc == t.arc) {
      if (std::abs(s.index - t.index) == 1) return sAtStart != tAtStart;
      const bool firstAndLast = (s.index == 0 && t.index == s.last && sAtStart && !tAtStart) ||
                                (t.index == 0 && s.index == s.last && tAtStart && !sAtStart);
      return s.closed && firstAndLast;
    }
    const bool sEnd = (sAtStart && s.index == 0) || (!sAtStart && s.index == s.last);
    const bool tEnd = (tAtStart && t.index == 0) || (!tAtStart && t.index == t.last);
    return sEnd && tEnd;
  }
  static bool Level(const Segment& s, int32_t* level) {
    const double size = std::fmax(std::fabs(s.b.x - s.a.x), std::fabs(s.b.y - s.a.y));
    const double far =
        std::fmax(std::fmax(std::fabs(s.a.x), std::fabs(s.b.x)), std::fmax(std::fabs(s.a.y), std::fabs(s.b.y)));
    if (!(size > 0) || !std::isfinite(size) || !Fileable(far)) return false;
    int l = std::ilogb(size) + 1;
    if (far > 0) l = std::max(l, std::ilogb(far) + 1 - 48);
    *level = l;
    return true;
  }
  bool Check(const Segment& s) {
    const double minX = std::fmin(s.a.x, s.b.x), maxX = std::fmax(s.a.x, s.b.x);
    const double minY = std::fmin(s.a.y, s.b.y), maxY = std::fmax(s.a.y, s.b.y);
    seen_.resize(segments_.size(), 0);
    std::vector<size_t> looked;
    bool plane = true;
    for (const auto& [level, count] : levels_) {
      const double size = std::ldexp(1.0, level);
      const int64_t x0 = CellIndex(minX, size), x1 = CellIndex(maxX, size);
      const int64_t y0 = CellIndex(minY, size), y1 = CellIndex(maxY, size);
      if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMostCells) {
        plane = false;
        break;
      }
      // A segment filed at this level is in every cell its box meets, so
      // one whose box meets this box is in one of this box's cells.
      for (int64_t x = x0; x <= x1 && plane; ++x)
        for (int64_t y = y0; y <= y1 && plane; ++y) {
          auto cell = cells_.find(Key{level, x, y});
          if (cell == cells_.end()) continue;
          for (int32_t k : cell->second) {
            if (seen_[k]) continue;
            seen_[k] = 1;
            looked.push_back(k);
            const Segment& t = segments_[k];
            if (Meet(s, t) && !Allowed(s, t)) {
              plane = false;
              break;
            }
          }
        }
      if (!plane) break;
    }
    for (size_t k : looked) seen_[k] = 0;
    return plane;
  }
  bool File(const Segment& s) {
    int32_t level = 0;
    if (!Level(s, &level)) return false;
    const double size = std::ldexp(1.0, level);
    const int32_t id = static_cast<int32_t>(segments_.size());
    segments_.push_back(s);
    const int64_t x0 = CellIndex(std::fmin(s.a.x, s.b.x), size), x1 = CellIndex(std::fmax(s.a.x, s.b.x), size);
    const int64_t y0 = CellIndex(std::fmin(s.a.y, s.b.y), size), y1 = CellIndex(std::fmax(s.a.y, s.b.y), size);
    for (int64_t x = x0; x <= x1; ++x)
      for (int64_t y = y0; y <= y1; ++y) cells_[Key{level, x, y}].push_back(id);
    ++levels_[level];
    return true;
  }

  std::unordered_map<Key, std::vector<int32_t>, KeyHash> cells_;
  std::map<int32_t, int> levels_;
  std::vector<Segment> segments_;
  std::vector<char> seen_;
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
  // The arcs with the same area on both sides, by that area, and where
  // each of them is filed: its area and its place in that area's list
  // (arcs not yet on any area's boundary share one list, as long as the
  // layer).
  struct DoublePlace {
    int32_t area;
    size_t at;
  };
  std::unordered_map<int32_t, std::vector<int32_t>> doubles;
  std::unordered_map<int32_t, DoublePlace> doubleOf;
  bool doublesBuilt = false;
  uint64_t doubleWrites = 0;
  // Which nodes the arcs join, as sets (each node's parent towards its
  // set's root; a node not filed is alone). Every step of a ring walk
  // goes from a node to the start or end of an arc its list names, so a
  // walk never leaves its node's set.
  std::unordered_map<int32_t, int32_t> joinParent;
  bool joinsBuilt = false;
  // A listed arc that is missing: a walk may step where no set says.
  bool joinsUnsure = false;
  // Every closed ring of the arcs got its area: true from an empty arc
  // layer on while only additions of arcs changed it, or from arcs that
  // were already there once their records were shown to be so.
  bool everyRingHasArea = false;
  // The sets were made from arcs that were there already: their records
  // are still to be shown (by the caller of the next filing).
  bool unshown = false;
  // The layer's arcs are never taken for a plane figure with every ring's
  // area, so that its additions walk their rings in full.
  bool walkInFull = false;
  // The arcs' segments while every ring has its area.
  SegmentGrid segments;
  uint64_t joinArcWrites = 0, joinNodeWrites = 0;
  // The area layer's count when the additions last kept the sets: a write
  // to it behind their backs (an area deleted) may leave a ring without
  // its area, so the rings are shown again.
  uint64_t joinAreaWrites = 0;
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
    // Out of its list as Drop takes an id out (the last id moves into its
    // place), found by its place: searching a list as long as the layer
    // for every arc written made adding arcs quadratic.
    auto list = index->doubles.find(at->second.area);
    std::vector<int32_t>& ids = list->second;
    const size_t place = at->second.at;
    const int32_t moved = ids.back();
    ids[place] = moved;
    index->doubleOf.find(moved)->second.at = place;
    ids.pop_back();
    if (ids.empty()) index->doubles.erase(list);
    index->doubleOf.erase(at);
  }
  const GDBTopoLink* link = arcs->psTopo;
  if (!GDBGetShapeRef(arcs, id)) return;
  const int left = GDBTopoArcValue(arcs, id, link->nLeftAreaField);
  if (left != GDBTopoArcValue(arcs, id, link->nRightAreaField)) return;
  std::vector<int32_t>& ids = index->doubles[left];
  index->doubleOf[id] = {left, ids.size()};
  ids.push_back(id);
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

namespace {

int32_t Root(GDBTopoIndex* index, int32_t node) {
  auto& parent = index->joinParent;
  auto at = parent.find(node);
  if (at == parent.end()) return node;
  int32_t root = at->second;
  while (true) {
    auto up = parent.find(root);
    if (up == parent.end()) break;
    root = up->second;
  }
  // Every node passed on the way now points at the root.
  while (node != root) {
    auto step = parent.find(node);
    int32_t next = step->second;
    step->second = root;
    node = next;
  }
  return root;
}

void Join(GDBTopoIndex* index, int32_t a, int32_t b) {
  a = Root(index, a);
  b = Root(index, b);
  if (a != b) index->joinParent[std::max(a, b)] = std::min(a, b);
}

// The sets the node lists make, leaving out the arc `skip`.
void BuildJoins(GDBTopoIndex* index, GDBLayer_t* arcs, GDBLayer_t* nodes, int skip) {
  const GDBTopoLink* link = arcs->psTopo;
  index->joinParent.clear();
  index->joinsUnsure = false;
  index->everyRingHasArea = !index->walkInFull;
  index->unshown = false;
  index->segments.Clear();
  // The arcs already there must make a plane figure as those added one by
  // one do; whether their rings have their areas the caller shows from the
  // records.
  int64_t segments = 0;
  for (int id = GDBGetFirst(arcs); id != -1 && index->everyRingHasArea; id = GDBGetNext(arcs, id)) {
    if (id == skip) continue;
    index->unshown = true;
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(arcs, id, &count);
    segments += count;
    index->everyRingHasArea = segments <= kMostFiledSegments && index->segments.AddArc(id, v, count);
  }
  if (!index->everyRingHasArea) {
    index->segments.Clear();
    index->unshown = false;
  }
  for (int node = GDBGetFirst(nodes); node != -1; node = GDBGetNext(nodes, node)) {
    std::vector<int32_t> ids = GDBTopoListOf(nodes, node);
    for (int arc : ids) {
      if (arc == skip) continue;
      if (!GDBGetShapeRef(arcs, arc)) index->joinsUnsure = true;
      Join(index, node, GDBTopoArcValue(arcs, arc, link->nStartNodeField));
      Join(index, node, GDBTopoArcValue(arcs, arc, link->nEndNodeField));
    }
  }
  index->joinsBuilt = true;
}

}  // namespace

int GDBTopoIndexJoinArc(GDBLayer_t* arcs, uint64_t arcsBefore, uint64_t nodesBefore, int id, int* together) {
  *together = -1;
  const GDBTopoLink* link = arcs && IsArcs(arcs) ? arcs->psTopo : nullptr;
  if (!link || !link->psNodeLayer) return 0;
  GDBLayer_t* nodes = link->psNodeLayer;
  GDBTopoIndex* index = IndexOf(arcs);
  const uint64_t areaWrites = link->psAreaLayer ? link->psAreaLayer->nWrites : 0;
  if (!index->joinsBuilt || index->joinArcWrites != arcsBefore || index->joinNodeWrites != nodesBefore ||
      index->joinAreaWrites != areaWrites)
    BuildJoins(index, arcs, nodes, id);
  int start = GDBTopoArcValue(arcs, id, link->nStartNodeField);
  int end = GDBTopoArcValue(arcs, id, link->nEndNodeField);
  if (!index->joinsUnsure) *together = Root(index, start) == Root(index, end) ? 1 : 0;
  Join(index, start, end);
  if (index->everyRingHasArea) {
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(arcs, id, &count);
    index->everyRingHasArea = index->segments.AddArc(id, v, count);
    if (!index->everyRingHasArea) index->segments.Clear();
  }
  index->joinArcWrites = arcs->nWrites;
  index->joinNodeWrites = nodes->nWrites;
  index->joinAreaWrites = areaWrites;
  if (!index->everyRingHasArea) return 0;
  return index->unshown ? 2 : 1;
}

int GDBTopoIndexTogether(GDBLayer_t* arcs, int nodeA, int nodeB) {
  const GDBTopoLink* link = arcs && IsArcs(arcs) ? arcs->psTopo : nullptr;
  GDBTopoIndex* index = link && link->psNodeLayer ? Current(arcs->psTopo) : nullptr;
  if (!index || !index->joinsBuilt || index->joinsUnsure || index->joinArcWrites != arcs->nWrites ||
      index->joinNodeWrites != link->psNodeLayer->nWrites)
    return -1;
  return Root(index, nodeA) == Root(index, nodeB) ? 1 : 0;
}

void GDBTopoIndexKeepJoins(GDBLayer_t* arcs, uint64_t arcsBefore, uint64_t nodesBefore, bool ringsHaveAreas) {
  const GDBTopoLink* link = arcs && IsArcs(arcs) ? arcs->psTopo : nullptr;
  GDBTopoIndex* index = link && link->psNodeLayer ? Current(arcs->psTopo) : nullptr;
  if (!index || !index->joinsBuilt || index->joinArcWrites != arcsBefore || index->joinNodeWrites != nodesBefore)
    return;
  index->joinArcWrites = arcs->nWrites;
  index->joinNodeWrites = link->psNodeLayer->nWrites;
  // The area writes since the filing were the addition's own.
  index->joinAreaWrites = link->psAreaLayer ? link->psAreaLayer->nWrites : 0;
  index->everyRingHasArea = index->everyRingHasArea && ringsHaveAreas;
  index->unshown = false;
  if (!index->everyRingHasArea) index->segments.Clear();
}

void GDBTopoIndexWalkInFull(GDBLayer_t* arcs) {
  GDBTopoIndex* index = arcs && IsArcs(arcs) ? IndexOf(arcs) : nullptr;
  if (!index) return;
  index->walkInFull = true;
  index->everyRingHasArea = false;
  index->unshown = false;
  index->segments.Clear();
}
