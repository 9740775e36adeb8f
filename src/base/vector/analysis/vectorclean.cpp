// The clean-up operations, each walking the layer's shapes: ring detaching, repeated-vertex and point removal, exact
// and near duplicate arcs, dangle joining through a cache of line ends, pseudo-node merging, and densifying.
#include "base/vector/analysis/vectorclean.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "base/gdb/core/layerdef.h"
#include "base/gdb/topo/topoedit.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layergeometry.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/low/cchcache.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/utilities.h"
#include "base/proj/gctptran.h"
#include "base/vector/analysis/analysisprogress.h"
#include "base/vector/geometry/arcjoin.h"
#include "base/vector/geometry/duparcs.h"
#include "base/vector/geometry/segments.h"
#include "base/vector/geometry/shapegroup.h"

namespace {

// The ids are gathered before a caller starts its work, so a loop over them is not disturbed by
// shapes it creates or deletes; the shapes that DetachShapeRings adds, for example, are not
// visited in the same run.
std::vector<int> ShapeIds(GDBLayer_t* layer) {
  std::vector<int> ids;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) ids.push_back(id);
  return ids;
}

bool Same13(double a, double b) { return CompareSignificantDigits(a, b, 13) == 0; }

bool SameXY13(const GDBVertex& a, const GDBVertex& b) { return Same13(a.x, b.x) && Same13(a.y, b.y); }

struct NodeCacheOwner {
  void operator()(CCHCache* cache) const { ShapeGroup::FreeNodeCache(cache); }
};

// The line ends of one node, in the order the node cache keeps them.
std::vector<ShapeIdEntry> NodeEnds(const ShapeIdEntry* head) {
  std::vector<ShapeIdEntry> ends;
  // Copying begins at head->next, so the head entry itself is not reported as a line end.
  for (const ShapeIdEntry* e = head ? head->next : nullptr; e; e = e->next) ends.push_back(*e);
  return ends;
}

// Removes the vertices equal to their predecessor (x and y at 13
// significant digits); the new count.
int RemoveRepeats13(GDBVertex* v, int n) {
  if (n < 2) return n;
  // The comparison is with the last kept vertex, and kept does not exceed i, so the array can be
  // compacted in place. A, A, B, B becomes A, B with the count 2.
  int kept = 1;
  for (int i = 1; i < n; ++i)
    if (!SameXY13(v[i], v[kept - 1])) v[kept++] = v[i];
  return kept;
}

// An arc runs along another only when its first vertex lies within the
// distance of one of the other's ends; the ends of the arcs that can take
// part sit in a grid of cells twice the distance or more, about as many
// cells as ends, so that the search of one arc looks at its neighbourhood
// and not at every arc.
class ArcEndGrid {
 public:
  ArcEndGrid(GDBLayer_t* layer, const std::vector<int>& ids, double distance) {
    // No end lies within a distance that is not positive (or not a number);
    // every end lies within an infinite one.
    every_ = distance > 0 && std::isinf(distance);
    // The negated test also catches a distance that is not a number. The grid then stays empty and
    // Near finds nothing; for an infinite distance the count is enough, as Near lists the later
    // positions without looking at coordinates.
    if (!(distance > 0) || every_) {
      count_ = every_ ? ids.size() : 0;
      return;
    }
    std::vector<std::pair<GDBVertex, size_t>> points;
    points.reserve(2 * ids.size());
    // The grid stores the position k in ids, not the shape id, because the search goes by layer
    // order.
    for (size_t k = 0; k < ids.size(); ++k) {
      int n = 0;
      const GDBVertex* v = GDBGetVerticesRef(layer, ids[k], &n);
      if (!v || n <= 1) continue;
      for (const GDBVertex* end : {&v[0], &v[n - 1]})
        if (std::isfinite(end->x) && std::isfinite(end->y)) points.emplace_back(*end, k);
    }
    if (points.empty()) return;
    double highX = points[0].first.x, highY = points[0].first.y;
    lowX_ = highX, lowY_ = highY;
    for (const auto& p : points) {
      lowX_ = std::min(lowX_, p.first.x), highX = std::max(highX, p.first.x);
      lowY_ = std::min(lowY_, p.first.y), highY = std::max(highY, p.first.y);
    }
    const double side = std::ceil(std::sqrt(static_cast<double>(points.size())));
    // For 200 ends the side is 15; with an extent of 3000 by 3000 and a distance of 10 a cell
    // becomes max(20, 200) = 200 wide. The lower bound of twice the distance keeps a search
    // window, itself about that wide, to a few cells.
    cell_ = std::max(2 * distance, std::max(highX - lowX_, highY - lowY_) / side);
    if (!std::isfinite(cell_)) cell_ = std::numeric_limits<double>::max();
    distance_ = distance;
    // The added 1 gives ends on the far edge a column: an extent of 3000 in cells of 200 yields
    // index 15 there, hence 16 columns.
    columns_ = static_cast<int64_t>(std::min(side, std::floor((highX - lowX_) / cell_))) + 1;
    rows_ = static_cast<int64_t>(std::min(side, std::floor((highY - lowY_) / cell_))) + 1;
    // The ends by cell, each cell's in rising arc order.
    starts_.assign(static_cast<size_t>(columns_ * rows_) + 1, 0);
    std::vector<size_t> cellOf(points.size());
    for (size_t k = 0; k < points.size(); ++k) {
      cellOf[k] = Cell(points[k].first.x, points[k].first.y);
      ++starts_[cellOf[k] + 1];
    }
    // Running sums turn the counts, stored one slot late, into ranges: cell c owns the entries
    // from starts_[c] up to but not including starts_[c + 1]. Ends in cells 0, 2, 0 of three give
    // 0, 2, 0, 1 and then 0, 2, 2, 3, so cell 1 is empty.
    for (size_t c = 1; c < starts_.size(); ++c) starts_[c] += starts_[c - 1];
    arcs_.resize(points.size());
    std::vector<size_t> next(starts_.begin(), starts_.end() - 1);
    for (size_t k = 0; k < points.size(); ++k) arcs_[next[cellOf[k]]++] = points[k].second;
  }

  // The arcs after k, ascending and each once, that may have an end within
  // the distance of the vertex.
  void Near(const GDBVertex& vertex, size_t k, std::vector<size_t>& found) const {
    found.clear();
    if (every_) {
      for (size_t m = k + 1; m < count_; ++m) found.push_back(m);
      return;
    }
    // A coordinate that is not a number would pass both range checks in Index and reach the
    // integer conversion, which is undefined for it.
    if (arcs_.empty() || !std::isfinite(vertex.x) || !std::isfinite(vertex.y)) return;
    // A little more than the distance takes in ends that the rounding of
    // their distance brought inside it (a difference of two coordinates
    // is rounded relative to itself, not to the coordinates).
    const double reach = distance_ * (1 + 1e-9);
    // Index clamps to the grid, so a window beyond the extent ends up in the border cells. Whole
    // cells are taken, hence arcs farther away than the distance can be reported; the caller has
    // to measure them.
    const int64_t x0 = Index(vertex.x - reach, lowX_, columns_), x1 = Index(vertex.x + reach, lowX_, columns_);
    const int64_t y0 = Index(vertex.y - reach, lowY_, rows_), y1 = Index(vertex.y + reach, lowY_, rows_);
    for (int64_t y = y0; y <= y1; ++y)
      for (int64_t x = x0; x <= x1; ++x) {
        const size_t c = static_cast<size_t>(y * columns_ + x);
        for (size_t e = starts_[c]; e < starts_[c + 1]; ++e)
          if (arcs_[e] > k) found.push_back(arcs_[e]);
      }
    // An arc with both ends in the window was collected twice. Sorting brings the copies together
    // for unique and gives the caller the lowest position first.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
  }

 private:
  int64_t Index(double value, double low, int64_t count) const {
    const double at = std::floor((value - low) / cell_);
    return at < 0 ? 0 : at >= static_cast<double>(count) ? count - 1 : static_cast<int64_t>(at);
  }
  size_t Cell(double x, double y) const {
    return static_cast<size_t>(Index(y, lowY_, rows_) * columns_ + Index(x, lowX_, columns_));
  }

  bool every_ = false;
  size_t count_ = 0;
  double lowX_ = 0, lowY_ = 0, cell_ = 1, distance_ = 0;
  int64_t columns_ = 0, rows_ = 0;
  std::vector<size_t> starts_, arcs_;
};

}  // namespace

void DetachShapeRings(GDBLayer_t* layer) {
  if (!layer) return;
  for (int id : ShapeIds(layer)) {
    GDBOwnedShape shape(layer, GDBGetShape(layer, id));
    if (!shape.shape) continue;
    const int rings = GDBGetRingCount(layer, shape.shape, nullptr);
    if (rings <= 1) continue;
    for (int r = 1; r < rings; ++r) {
      GDBOwnedShape ring(layer, GDBGetRing(layer, shape.shape, r, nullptr));
      if (!ring.shape) continue;
      const int made = GDBCreateShape(layer, -1);
      if (made != -1) GDBSetShape(layer, made, ring.shape);
    }
    GDBOwnedShape first(layer, GDBGetRing(layer, shape.shape, 0, nullptr));
    if (first.shape) GDBSetShape(layer, id, first.shape);
  }
}

void RemoveDuplicateVertices(GDBLayer_t* layer) {
  if (!layer) return;
  const double t = GDBGetLayerTolerance(layer);
  // All three differences must be strictly below the tolerance, so with a tolerance of 0 nothing
  // counts as a repeat, not even an exact copy.
  auto repeat = [t](const GDBVertex& a, const GDBVertex& b) {
    return std::fabs(a.x - b.x) < t && std::fabs(a.y - b.y) < t && std::fabs(a.z - b.z) < t;
  };
  for (int id : ShapeIds(layer)) {
    GDBOwnedShape shape(layer, GDBGetShape(layer, id));
    if (!shape.shape || shape.shape->nVertices < 2) continue;
    bool changed = false;
    const int rings = GDBGetRingCount(layer, shape.shape, nullptr);
    // Ring limits are asked for afresh in each pass, because shortening one ring moves the rings
    // behind it in the shared vertex array.
    for (int r = 0; r < rings; ++r) {
      int first = 0, last = 0;
      if (!GDBGetRingInfo(layer, shape.shape, r, &first, &last, nullptr)) continue;
      std::vector<GDBVertex> ring(shape.shape->pasVertices + first, shape.shape->pasVertices + last + 1);
      size_t kept = ring.empty() ? 0 : 1;
      // Measured from the last kept vertex, not the direct predecessor: with a tolerance of 1 and
      // x at 0, 0.6 and 1.2, the second is dropped and the third stays, being 1.2 from the first.
      for (size_t i = 1; i < ring.size(); ++i)
        if (!repeat(ring[i], ring[kept - 1])) ring[kept++] = ring[i];
      if (kept == ring.size()) continue;
      ring.resize(kept);
      GDBSetRingVertices(layer, shape.shape, r, ring.data(), static_cast<int>(kept), nullptr);
      changed = true;
    }
    if (changed) GDBSetShape(layer, id, shape.shape);
  }
}

int RemoveDuplicatedVertex(GDBVertex* vertices, int count, double tolerance) {
  // A null array or fewer than two vertices gives the count back unchanged.
  if (!vertices || count < 2) return count;
  int kept = 1;
  for (int i = 1; i < count; ++i) {
    const GDBVertex& p = vertices[kept - 1];
    if (std::fabs(vertices[i].x - p.x) < tolerance && std::fabs(vertices[i].y - p.y) < tolerance) continue;
    vertices[kept++] = vertices[i];
  }
  return kept;
}

void RemovePointShape(GDBLayer_t* layer) {
  if (!layer) return;
  const double t = GDBGetLayerTolerance(layer);
  std::vector<int> gone;
  for (int id : ShapeIds(layer)) {
    int n = 0;
    const GDBVertex* v = GDBGetVerticesRef(layer, id, &n);
    double sum = 0;
    for (int i = 1; i < n; ++i) sum += std::fabs(v[i].x - v[i - 1].x) + std::fabs(v[i].y - v[i - 1].y);
    if (n <= 1 || sum < t) gone.push_back(id);
  }
  for (int id : gone) GDBDeleteShape(layer, id);
}

int VCTRemoveExactDuplicates(GDBLayer_t* layer, int cleanVertices, IMPProgressFunc, void*) {
  if (!layer) return 1;
  ShapeGroup group;
  if (!group.SetShapeIds(layer, 0)) return 1;
  const int shapes = GDBGetNumShapes(layer);
  std::unique_ptr<CCHCache, NodeCacheOwner> cache(
      CCHCreateCache(shapes > 0 ? 3 * shapes : 3, CCH_KEY_DOUBLE_PAIR, nullptr, nullptr));
  if (!cache) return 1;
  group.MakeNodeCache(cache.get());
  std::vector<std::vector<ShapeIdEntry>> nodes;
  if (void** values = CCHGetAll(cache.get())) {
    for (void** p = values; *p; ++p) nodes.push_back(NodeEnds(static_cast<ShapeIdEntry*>(*p)));
    std::free(values);
  }
  // Arcs are marked first and deleted at the end, so the ids in the node lists stay valid
  // throughout, and an arc found at both its nodes is deleted once.
  std::set<int> marked;
  // Vertex k of the arc followed from this end.
  auto along = [](const GDBVertex* v, int n, int fromStart, int k) -> const GDBVertex& {
    return fromStart ? v[k] : v[n - 1 - k];
  };
  for (const std::vector<ShapeIdEntry>& ends : nodes) {
    if (ends.size() < 2) continue;
    size_t a = 0;
    while (a < ends.size() && marked.count(ends[a].id)) ++a;
    if (a == ends.size()) continue;
    for (size_t b = a + 1; b < ends.size(); ++b) {
      const ShapeIdEntry& A = ends[a];
      const ShapeIdEntry& B = ends[b];
      // A closed arc is listed twice at its node and must not be taken for its own duplicate.
      if (B.id == A.id || marked.count(B.id)) continue;
      int na = 0, nb = 0;
      const GDBVertex* va = GDBGetVerticesRef(layer, A.id, &na);
      const GDBVertex* vb = GDBGetVerticesRef(layer, B.id, &nb);
      if (nb == 1 || na < 1 || nb < 1) continue;
      // Only the shorter length is compared, walking away from the shared node. With 5 and 8
      // vertices, five matching pairs mark the arc with 5; with 5 and 5 the mark goes to B.
      const int n = std::min(na, nb);
      const int candidate = na < nb ? A.id : B.id;
      bool duplicate = true;
      for (int k = 0; k < n && duplicate; ++k) {
        const GDBVertex& p = along(va, na, A.isStart, k);
        const GDBVertex& q = along(vb, nb, B.isStart, k);
        duplicate = Same13(p.x, q.x) && Same13(p.y, q.y);
      }
      if (duplicate) marked.insert(candidate);
    }
  }
  if (cleanVertices == 1) {
    for (const std::vector<ShapeIdEntry>& ends : nodes)
      for (const ShapeIdEntry& e : ends) {
        if (marked.count(e.id)) continue;
        int n = 0;
        std::unique_ptr<GDBVertex, HeapFree> v(GDBGetVertices(layer, e.id, &n));
        if (!v) continue;
        const int kept = RemoveRepeats13(v.get(), n);
        if (kept <= 1)
          marked.insert(e.id);
        else if (kept != n)
          GDBSetVertices(layer, e.id, kept, v.get());
      }
  }
  for (int id : marked) GDBDeleteShape(layer, id);
  return 1;
}

int GDBTruncateDupArcSegments(GDBLayer_t* layer, IMPProgressFunc progress, void* data, int, int selectedOnly,
                              int mode) {
  if (!layer) return 0;
  LayerDef def(GDBLayer2fp(layer), LAYERDEF_VECTOR, GDBLayer2Segment(layer), 0);
  CheckDupArcs finder;
  finder.SetLayer(def);
  finder.SetSelection(selectedOnly);
  finder.SetProgress(progress, data);
  if (!finder.FindDupArcs()) return 0;
  return GDBTruncateDupArcs(&finder, layer, layer, selectedOnly, mode, progress, data) ? 1 : 0;
}

void RemoveDuplicateArcs(GDBLayer_t* layer, double distance, IMPProgressFunc progress, void* data) {
  if (!layer) return;
  progress = VCTOrDummy(progress);
  const double t = GDBGetLayerTolerance(layer);
  const std::vector<int> ids = ShapeIds(layer);
  const int n = GDBGetNumShapes(layer);
  // Flags go by position in ids, the same numbering the grid uses. The first loop only finds pairs
  // and changes nothing, which keeps the grid and the measured vertices in step; the merging
  // follows in a second loop.
  std::vector<char> paired(ids.size(), 0);
  std::vector<std::pair<int, int>> pairs;
  ArcEndGrid ends(layer, ids, distance);
  std::vector<size_t> candidates;
  std::vector<GDBVertex> a;
  for (size_t k = 0; k < ids.size(); ++k) {
    VCTAdvance(progress, data, n > 0 ? static_cast<double>(k) / n : 0.0,
               MkName("Merge Duplicate Arcs: %i/%i", static_cast<int>(k) + 1, n));
    if (paired[k]) continue;
    int na = 0;
    const GDBVertex* va = GDBGetVerticesRef(layer, ids[k], &na);
    if (!va || na <= 1) continue;
    a.assign(va, va + na);
    // The first later arc, in layer order, that runs along this one.
    ends.Near(a[0], k, candidates);
    for (size_t m : candidates) {
      if (paired[m]) continue;
      int nb = 0;
      const GDBVertex* vb = GDBGetVerticesRef(layer, ids[m], &nb);
      if (IsArcDuplicateAlmost(a.data(), na, vb, nb, distance, t)) {
        // Both arcs are taken out of further matching. Of three arcs A, B and C lying side by
        // side, A pairs with B, and C is left as it is unless a later arc pairs with it.
        paired[k] = paired[m] = 1;
        pairs.emplace_back(ids[k], ids[m]);
        break;
      }
    }
  }
  for (const auto& [first, second] : pairs) {
    GDBOwnedShape a(layer, GDBGetShape(layer, first));
    int nb = 0;
    const GDBVertex* vb = GDBGetVerticesRef(layer, second, &nb);
    if (a.shape && a.shape->nVertices > 0 && nb > 0) {
      GDBVertex* va = a.shape->pasVertices;
      // Starts farther apart than the distance mean that the two arcs run in opposite directions.
      // The first is turned round so that GetMeanArc gets both in the same sense.
      if (std::hypot(va[0].x - vb[0].x, va[0].y - vb[0].y) > distance) std::reverse(va, va + a.shape->nVertices);
      std::vector<GDBVertex> b(vb, vb + nb);
      int count = 0;
      if (GDBVertex* mean = GetMeanArc(va, a.shape->nVertices, b.data(), nb, &count)) {
        std::free(a.shape->pasVertices);
        a.shape->pasVertices = mean;
        a.shape->nVertices = count;
        GDBSetShape(layer, first, a.shape);
      }
    }
    GDBDeleteShape(layer, second);
  }
}

void JoinDangles(GDBLayer_t* layer, double distance, IMPProgressFunc, void*) {
  if (!layer) return;
  struct Cluster {
    double x, y;
    std::vector<std::pair<int, int>> members;  // shape id, 1 at its first vertex
  };
  std::vector<Cluster> clusters;
  clusters.reserve(1000);
  auto add = [&](int id, const GDBVertex& end, int isFirst) {
    for (Cluster& c : clusters)
      if (std::fabs(c.x - end.x) < distance && std::fabs(c.y - end.y) < distance) {
        // The midpoint weighs late members more: ends at x 0, 4 and 6 with a distance of 10 move
        // the point to 2 and then to 4, not to the average 3.33. The result thus depends on the
        // layer order.
        c.x = (end.x + c.x) / 2;
        c.y = (end.y + c.y) / 2;
        c.members.emplace_back(id, isFirst);
        return;
      }
    clusters.push_back(Cluster{end.x, end.y, {{id, isFirst}}});
  };
  for (int id : ShapeIds(layer)) {
    int n = 0;
    const GDBVertex* v = GDBGetVerticesRef(layer, id, &n);
    if (n < 1) continue;
    const GDBVertex first = v[0], last = v[n - 1];
    add(id, first, 1);
    add(id, last, 0);
  }
  for (const Cluster& c : clusters) {
    if (c.members.size() < 2) continue;
    for (const auto& [id, isFirst] : c.members) {
      // The shape is read again for each member because an arc may belong to two clusters, one per
      // end; the second write must include the first.
      GDBOwnedShape shape(layer, GDBGetShape(layer, id));
      if (!shape.shape || shape.shape->nVertices < 1) continue;
      GDBVertex& v = isFirst ? shape.shape->pasVertices[0] : shape.shape->pasVertices[shape.shape->nVertices - 1];
      v.x = c.x;
      v.y = c.y;
      GDBSetShape(layer, id, shape.shape);
    }
  }
}

void RemovePseudoNodes(GDBLayer_t* layer, IMPProgressFunc progress, void* data) {
  if (!layer) return;
  progress = VCTOrDummy(progress);
  VCTAdvance(progress, data, 0.01, "Merge Pseudo Nodes: Arc Grouping");
  ShapeGroup group;
  if (!group.SetShapeIds(layer, 0) || !group.ArcGrouping(nullptr, nullptr)) return;
  const int g = group.GetNumberGroups();
  std::vector<int> gone;
  group.MoveToFirstGroup();
  for (int k = 0; k < g; ++k) {
    if (k > 0) group.MoveToNextGroup();
    VCTAdvance(progress, data, static_cast<double>(k + 1) / g, MkName("Merge Pseudo Nodes: %i/%i", k, g));
    int* raw = nullptr;
    const int count = group.GetShapeIdArray(&raw);
    std::unique_ptr<int, HeapFree> ids(raw);
    if (group.GetGroupType() != SHAPEGROUP_LINES || count < 2 || !raw) continue;
    int n = 0;
    std::unique_ptr<GDBVertex, HeapFree> joined(GDBCombineVertices(layer, raw, count, &n));
    // If the chain could not be combined its arcs remain, since none of them has been queued for
    // deletion yet.
    if (!joined) continue;
    GDBSetVertices(layer, raw[0], n, joined.get());
    gone.insert(gone.end(), raw + 1, raw + count);
  }
  for (int id : gone) GDBDeleteShape(layer, id);
}

int GDBDensifyVertices(GDBShape* shape, ProjInfo_t* source, ProjInfo_t* target, double resolution) {
  if (!shape) return 0;
  // Points gather here, outside the trapped body, and the shape is replaced only after the last
  // transformation has succeeded; an error halfway leaves the old vertices in place.
  std::vector<GDBVertex> out;
  return IMPTrap([&] {
    if (resolution < 0.001) IMPError(11, IMP_ERROR, "%s", NLSLookup("@TooSmallResolution:too small resolution."));
    auto move = [&](double x, double y) {
      GDBVertex p{0, 0, 0};
      if (!GCTPTransform(source, x, y, target, &p.x, &p.y))
        IMPError(11, IMP_ERROR, "%s", NLSLookup("@CouldNotPerformTransformation:Could not perform transformation "));
      return p;
    };
    const GDBVertex* v = shape->pasVertices;
    const int n = shape->nVertices;
    if (n == 1) {
      const GDBVertex p = move(v[0].x, v[0].y);
      shape->pasVertices[0].x = p.x;
      shape->pasVertices[0].y = p.y;
      return;
    }
    GDBVertex end{0, 0, 0};
    // A segment adds its start and its inner points but not its end, which is the start of the
    // next one; the last end is appended after the loop.
    for (int i = 0; i + 1 < n; ++i) {
      const GDBVertex s = move(v[i].x, v[i].y);
      out.push_back(s);
      // The middle is taken in the source system and then transformed. Its distance from the
      // straight line between the transformed ends shows how much the segment bends in the target
      // system.
      const GDBVertex m = move((v[i].x + v[i + 1].x) / 2, (v[i].y + v[i + 1].y) / 2);
      end = move(v[i + 1].x, v[i + 1].y);
      if (GetPointSegmentDistance(m.x, m.y, s.x, s.y, end.x, end.y, resolution / 2) >= resolution) {
        // step is a fraction of the segment: a resolution of 10 on a transformed length of 40
        // gives 0.25, hence points at 0.25, 0.5 and 0.75. For a length of 8 it is 1.25 and nothing
        // is added; two ends that coincide give infinity, with the same result.
        const double step = resolution / std::hypot(end.x - s.x, end.y - s.y);
        if (step < 1)
          for (double u = step; u < 1; u += step)
            out.push_back(move(v[i].x + u * (v[i + 1].x - v[i].x), v[i].y + u * (v[i + 1].y - v[i].y)));
      }
    }
    if (n > 1) out.push_back(end);
    GDBVertex* copy = GDBVertexCopy(out.data(), static_cast<int>(out.size()));
    std::free(shape->pasVertices);
    shape->pasVertices = copy;
    shape->nVertices = static_cast<int32_t>(out.size());
  });
}
