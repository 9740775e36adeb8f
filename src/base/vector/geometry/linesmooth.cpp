// The three smoothing kernels and the layer run they share: rings are cut into pieces at the ends of the
// stretches whole polygons share, each piece is smoothed with its ends fixed, and a shared piece is
// smoothed once and handed to the other polygon so that both carry the same boundary.
#include "base/vector/geometry/linesmooth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "base/gdb/core/layerdef.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/low/progress.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/vector/geometry/duparcs.h"

namespace {

using Vertices = std::vector<GDBVertex>;

double Distance(const GDBVertex& a, const GDBVertex& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Sliding average over the piece lo..hi of the ring, in place: later
// windows see the vertices already moved.
void McMaster(Vertices& r, int lo, int hi, double s, int average) {
  // The ends lo and hi are left out of the loop, so they stay where they are and the neighbouring
  // pieces still meet there.
  for (int i = lo + 1; i <= hi - 1; ++i) {
    // The window is two vertices to each side, but one next to an end, so it never reaches outside
    // lo..hi. For a piece 3..7, vertex 4 averages 3..5, vertex 5 averages 3..7 and vertex 6
    // averages 5..7.
    int half = (i == lo + 1 || i == hi - 1) ? 1 : 2;
    double wx = 0, wy = 0, w = 0;
    for (int j = i - half; j <= i + half; ++j) {
      const GDBVertex& p = r[static_cast<size_t>(j)];
      double weight = 1;
      if (!average) {
        double d = Distance(p, r[static_cast<size_t>(i)]);
        // In the weighted form a neighbour counts by its inverse distance: one 2 away weighs 0.5,
        // one 4 away 0.25. The vertex itself is at distance 0 and gets weight 0, as does a
        // coinciding neighbour, which avoids a division by zero. In the plain average the vertex
        // counts in its own mean.
        weight = d < 1e-9 ? 0 : 1 / d;
      }
      wx += weight * p.x, wy += weight * p.y, w += weight;
    }
    // With all neighbours coinciding there is no weight to divide by, and the vertex stays.
    if (w == 0) continue;
    GDBVertex& p = r[static_cast<size_t>(i)];
    // The slide s is the share of the way to the mean: 0 leaves the vertex, 1 puts it on the mean.
    // In the plain average with x values 0, 4, 0 and s = 0.5 the middle one becomes 2 + 0.5 * 4/3,
    // about 2.67. z is not touched.
    p.x = (1 - s) * p.x + s * wx / w;
    p.y = (1 - s) * p.y + s * wy / w;
  }
}

// The pull towards the vertex look-ahead − 1 further on (no further than
// the ring's last), from the vertex behind as already moved.
void Boyle(Vertices& r, int lo, int hi, double k, int look) {
  int last = static_cast<int>(r.size()) - 1;
  for (int i = lo + 1; i <= hi - 1; ++i) {
    // A look-ahead of 2 takes the next vertex, 1 the vertex itself. The index is bounded by the
    // ring and not by hi, so near the end of a piece it may read vertices of the following ones;
    // Ring therefore runs the pieces in ascending order, while those are still unmoved.
    const GDBVertex ahead = r[static_cast<size_t>(std::min(i + look - 1, last))];
    const GDBVertex behind = r[static_cast<size_t>(i - 1)];
    GDBVertex& p = r[static_cast<size_t>(i)];
    // With k = 0.5, a look-ahead of 2 and x values 0, 4, 6, the middle one becomes 0.5 * 6 + 0.5 *
    // 0 = 3: its own old position has no part in it. The larger k is, the more the vertex behind,
    // already moved, pulls.
    p.x = (1 - k) * ahead.x + k * behind.x;
    p.y = (1 - k) * ahead.y + k * behind.y;
  }
}

// The point at fraction t of the segment from a to b. z is not interpolated but taken from a.
GDBVertex Along(const GDBVertex& a, const GDBVertex& b, double t) {
  return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z};
}

// One round of corner cutting: each inner segment is replaced by its points at u and v, while the
// first gives just its v point and the last its u point, because the piece's ends must survive.
// From m vertices, m at least 3, come 2m - 2.
Vertices ChaikinPass(const Vertices& p, double u, double v) {
  size_t m = p.size();
  if (m <= 2) return p;
  Vertices out{p[0], Along(p[0], p[1], v)};
  for (size_t j = 1; j + 2 < m; ++j) {
    out.push_back(Along(p[j], p[j + 1], u));
    out.push_back(Along(p[j], p[j + 1], v));
  }
  out.push_back(Along(p[m - 2], p[m - 1], u));
  out.push_back(p[m - 1]);
  return out;
}

// Corner cutting of the piece's vertices; a second pass when an inner
// segment of the first is still longer than the tolerance.
Vertices Chaikin(const Vertices& piece, double q, double t) {
  // The cuts lie half a segment apart: a split of 0.5 gives 0.25 and 0.75. For splits from 0 to 1,
  // u stays within 0..0.5 and v within 0.5..1, so the two points keep their order on the segment.
  double u = q / 2, v = q / 2 + 0.5;
  Vertices once = ChaikinPass(piece, u, v);
  // The first and last segments are not measured. For (0,0), (4,0), (4,4) and a split of 0.5 the
  // first pass gives (0,0), (3,0), (4,1), (4,4); the inner segment is about 1.41 long, so a
  // tolerance of 1 asks for the second pass and one of 2 does not. There is no third.
  for (size_t j = 1; j + 2 < once.size(); ++j)
    if (Distance(once[j], once[j + 1]) > t) return ChaikinPass(once, u, v);
  return once;
}

// A run of vertices of one ring, both ends included. start may be greater than end when a stretch
// runs against the ring's order, so code that indexes the ring goes by lo and hi. info has meaning
// only when shared is set.
struct Piece {
  int start;
  int end;
  bool shared;
  DupSegInfo_t info;
  int lo() const { return std::min(start, end); }
  int hi() const { return std::max(start, end); }
};

// (shape, ring, start, end) of a piece smoothed for the other polygon.
using StoreKey = std::tuple<int, int, int, int>;

// Keeps the parameters and the pieces already smoothed on behalf of other polygons. One object has
// to serve all shapes of a run, since a piece handed over while one shape is smoothed is picked up
// when a later one is.
class SmoothRun {
 public:
  explicit SmoothRun(const VCTSmoothParams& p) : p_(p) {}

  // The ring's new vertices from its pieces, junctions written once.
  Vertices Ring(int shape, int ring, const Vertices& original, const std::vector<DupSegInfo_t>& stretches) {
    int n = static_cast<int>(original.size());
    if (n < 3) return original;
    std::vector<Piece> pieces;
    // An entry i stands for the segment from i to i + 1, not for the vertex, so a piece marks
    // lo..hi - 1 and two neighbouring pieces can share the vertex where they meet.
    std::vector<char> covered(static_cast<size_t>(n), 0);
    auto cover = [&](const Piece& piece) {
      for (int i = std::max(piece.lo(), 0); i < std::min(piece.hi(), n); ++i) covered[static_cast<size_t>(i)] = 1;
      pieces.push_back(piece);
    };
    // A stretch of another ring, with an index outside this ring or of no length is ignored, and
    // its vertices fall to the plain pieces below.
    for (const DupSegInfo_t& s : stretches)
      if (s.ring == ring && s.start >= 0 && s.end >= 0 && s.start < n && s.end < n && s.start != s.end)
        cover({s.start, s.end, true, s});
    // The map is ordered by shape and ring first, so the pieces handed to this ring lie together,
    // beginning at this bound. They are not marked shared and so are not handed on again.
    for (auto it = stored_.lower_bound({shape, ring, -1, -1});
         it != stored_.end() && std::get<0>(it->first) == shape && std::get<1>(it->first) == ring; ++it)
      cover({std::get<2>(it->first), std::get<3>(it->first), false, {}});
    // The gaps become pieces of their own, reaching up to the start of the next covered stretch.
    // In a ring of 10 with a stretch 3..6, segments 3, 4 and 5 are covered, which leaves the
    // pieces 0..3 and 6..9. With no stretches the whole ring is one piece, and its first and last
    // vertices stay fixed.
    for (int i = 0; i < n; ++i) {
      if (covered[static_cast<size_t>(i)]) continue;
      int j = i;
      while (j < n - 1 && !covered[static_cast<size_t>(j)]) ++j;
      if (j > i) pieces.push_back({i, j, false, {}});
      i = j;
    }
    // Ordered by their lower ends, each piece begins where the one before
    // it ends.
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.lo() < b.lo(); });
    // The in-place kernels move the vertices of this copy; the caller's ring stays as it was.
    Vertices work = original;
    Vertices out;
    for (const Piece& piece : pieces) {
      Vertices result = Smooth(shape, ring, piece, work);
      // From the second piece on, the first vertex is skipped, being the last one of the piece
      // before: 0..3, 3..6 and 6..9 give 4 + 3 + 3 = 10 vertices.
      size_t from = out.empty() ? 0 : 1;
      out.insert(out.end(), result.begin() + static_cast<long>(std::min(from, result.size())), result.end());
    }
    return out;
  }

  // Filled by Smooth under the other polygon's own shape, ring and indices, and looked up by that
  // polygon's Ring and Smooth.
  std::map<StoreKey, Vertices> stored_;

 private:
  // The piece's smoothed vertices from its lower to its higher end.
  Vertices Smooth(int shape, int ring, const Piece& piece, Vertices& work) {
    int lo = piece.lo(), hi = piece.hi();
    // A piece that came from the other polygon is taken over and not smoothed again: a second
    // smoothing from this side could give different vertices, as the kernels depend on the
    // direction of travel.
    auto found = stored_.find({shape, ring, piece.start, piece.end});
    if (found != stored_.end() && static_cast<int>(found->second.size()) >= 2) {
      Vertices v = found->second;
      if (piece.start > piece.end) std::reverse(v.begin(), v.end());
      // The in-place kernels keep the vertex count, so the result fits back into its slots. Corner
      // cutting changes the count, and the indices would no longer match.
      if (p_.method != 2 && static_cast<int>(v.size()) == hi - lo + 1) std::copy(v.begin(), v.end(), work.begin() + lo);
      return v;
    }
    Vertices result;
    if (p_.method == 2) {
      // Corner cutting adds vertices, so it gets a copy of the piece; growing the working ring
      // would shift the indices of the pieces still to come.
      result = Chaikin(Vertices(work.begin() + lo, work.begin() + hi + 1), p_.chaikinSplit, p_.chaikinTolerance);
    } else {
      if (p_.method == 0)
        McMaster(work, lo, hi, p_.mcMasterSlide, p_.mcMasterSlideAverage);
      else
        Boyle(work, lo, hi, p_.boyleFactor, p_.boyleLookAhead);
      result.assign(work.begin() + lo, work.begin() + hi + 1);
    }
    if (piece.shared) {
      const DupSegInfo_t& s = piece.info;
      bool same = (s.start < s.end) == (s.otherStart < s.otherEnd);
      Vertices v = result;
      if (!same) std::reverse(v.begin(), v.end());
      stored_[{s.otherShape, s.otherRing, s.otherStart, s.otherEnd}] = v;
    }
    return result;
  }

  VCTSmoothParams p_;
};

// The layer types that can be smoothed; Drive leaves without writing anything for the others.
bool Handled(unsigned type) {
  return type == GDB_LTYPE_TOPO_ARCS || type == GDB_LTYPE_TOPO_AREAS || type == GDB_LTYPE_WHOLE_POLYGONS ||
         type == GDB_LTYPE_ARCS;
}

// The shape with every ring smoothed; null when it has no vertices.
GDBShape* SmoothShape(SmoothRun& run, GDBLayer_t* layer, int id, const std::vector<DupSegInfo_t>& stretches) {
  GDBOwnedShape shape(layer, GDBGetShape(layer, id));
  if (!shape.shape || shape.shape->nVertices < 1) return nullptr;
  int rings = GDBGetRingCount(layer, shape.shape, nullptr);
  std::vector<Vertices> smoothed;
  for (int k = 0; k < rings; ++k) {
    int first = 0, last = -1;
    // A ring that cannot be located gives up the whole shape. Drive then has no result for it and
    // keeps the original.
    if (!GDBGetRingInfo(layer, shape.shape, k, &first, &last, nullptr)) return nullptr;
    Vertices ring(shape.shape->pasVertices + first, shape.shape->pasVertices + last + 1);
    smoothed.push_back(run.Ring(id, k, ring, stretches));
  }
  // The result is a separate copy that the caller must release with GDBShapeFree.
  GDBShape* result = GDBShapeCopy(layer, shape.shape);
  if (rings == 1) {
    const Vertices& v = smoothed[0];
    // A smoothed ring may have more vertices than before, so the array is replaced and not
    // overwritten. It is allocated with malloc to match the free used on the old one.
    std::free(result->pasVertices);
    result->pasVertices = static_cast<GDBVertex*>(std::malloc(v.size() * sizeof(GDBVertex)));
    std::copy(v.begin(), v.end(), result->pasVertices);
    result->nVertices = static_cast<int32_t>(v.size());
    return result;
  }
  for (int k = 0; k < rings; ++k) {
    const Vertices& v = smoothed[static_cast<size_t>(k)];
    GDBSetRingVertices(layer, result, k, v.data(), static_cast<int>(v.size()), nullptr);
  }
  return result;
}

// A new layer "Smooth" in the file of near, with that file's projection
// and the field definitions of like.
GDBLayer_t* LayerBeside(GDBLayer_t* near, GDBLayer_t* like) {
  char name[16];
  std::snprintf(name, sizeof name, "%.8s", "Smooth");
  GDBLayer_t* layer = GDBCreateLayer(GDBLayer2fp(near), name, "Smooth", "");
  if (!layer) return nullptr;
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  GDBGetProjectionInfo(near, &projection);
  GDBSetProjectionInfo(layer, &projection);
  GDBCopyLayerStructure(like, layer);
  return layer;
}

// Every shape of from, under its id, with its record.
void CopyShapes(GDBLayer_t* from, GDBLayer_t* to) {
  for (int id = GDBGetFirst(from); id >= 0; id = GDBGetNext(from, id)) {
    GDBOwnedShape shape(from, GDBGetShape(from, id));
    if (shape.shape) GDBSetShape(to, GDBCreateShape(to, id), shape.shape);
  }
}

// The smoothed arcs get copies of the source topology's nodes and areas
// (areas into the caller's layer when given) and are linked with them.
void RebuildTopology(GDBLayer_t* source, GDBLayer_t* arcs, GDBLayer_t* areasOut) {
  GDBLayer_t *oldArcs = nullptr, *oldNodes = nullptr, *oldAreas = nullptr;
  GDBGetTopoLayers(source, &oldArcs, &oldNodes, &oldAreas);
  GDBLayer_t* nodes = oldNodes ? LayerBeside(arcs, oldNodes) : nullptr;
  if (nodes) {
    CopyShapes(oldNodes, nodes);
    GDBSetLayerType(nodes, GDB_LTYPE_TOPO_NODES);
    GDBSetVectorLayerREF(arcs, "NODE_REF", nodes);
    GDBSetVectorLayerREF(nodes, "ARC_REF", arcs);
  }
  GDBLayer_t* areas = nullptr;
  if (oldAreas) {
    areas = areasOut;
    // When areas are what the caller asked for, they go to the caller's layer, which has yet to
    // get its fields; LayerBeside has already given them to a layer it makes.
    if (areas)
      GDBCopyLayerStructure(oldAreas, areas);
    else
      areas = LayerBeside(arcs, oldAreas);
  }
  if (areas) {
    CopyShapes(oldAreas, areas);
    GDBSetLayerType(areas, GDB_LTYPE_TOPO_AREAS);
    GDBSetVectorLayerREF(arcs, "AREA_REF", areas);
    GDBSetVectorLayerREF(areas, "ARC_REF", arcs);
    if (nodes) {
      GDBSetVectorLayerREF(areas, "NODE_REF", nodes);
      GDBSetVectorLayerREF(nodes, "AREA_REF", areas);
    }
  }
  GDBSetLayerType(arcs, GDB_LTYPE_TOPO_ARCS);
  // Linking comes last, once the shapes, layer types and mutual references of all the layers
  // present are in place. nodes and areas may be null here.
  GDBLinkTopoLayers(arcs, nodes, areas);
  if (nodes) GDBSyncLayer(nodes);
  // The caller's own area layer is left to Drive, which syncs its output at the end.
  if (areas && areas != areasOut) GDBSyncLayer(areas);
}

void Drive(GDBLayer_t* input, GDBLayer_t* output, const VCTSmoothParams& params, const int32_t* ids, int count,
           IMPProgressFunc progress, void* data) {
  if (!input) return;
  if (!progress) progress = IMPDummyProgress;
  if (!output) output = input;
  unsigned type = GDBGetLayerType(input, 1);
  if (!Handled(type)) return;
  bool inPlace = output == input;
  GDBLayer_t* source = input;
  if (type == GDB_LTYPE_TOPO_AREAS) {
    GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
    if (!GDBGetTopoLayers(input, &arcs, &nodes, &areas) || !arcs) return;
    // Area topologies are smoothed through their arcs. From here on the ids, the selection
    // included, are those of the arc layer.
    source = arcs;
  }
  SmoothRun run(params);
  std::vector<DupArcEntry> shared;
  if (type == GDB_LTYPE_WHOLE_POLYGONS) {
    CheckDupArcs finder;
    finder.SetLayer(LayerDef(GDBLayer2fp(source), LAYERDEF_VECTOR, GDBLayer2Segment(source), 0));
    finder.SetProgress(progress, data);
    // Without a result from the search, shared stays empty and each ring is smoothed as a single
    // piece.
    if (finder.FindDupArcs() == 1) shared = finder.GetResult();
  }
  // A null or empty selection yields an empty set, which below means all shapes.
  std::set<int32_t> selection(ids, ids && count > 0 ? ids + count : ids);
  std::vector<int> order;
  std::set<int> visited;
  // Polygons that bring stretches go first, in the order found, then the rest in layer order. A
  // polygon known only as the other side of a stretch thus comes after the one that smooths it and
  // finds the piece ready.
  for (const DupArcEntry& e : shared)
    if (visited.insert(e.shapeId).second) order.push_back(e.shapeId);
  std::vector<int> layerOrder;
  for (int id = GDBGetFirst(source); id >= 0; id = GDBGetNext(source, id)) {
    layerOrder.push_back(id);
    if (visited.insert(id).second) order.push_back(id);
  }
  // The map points into shared, which must not change while it is in use. If a shape id is
  // repeated, its first entry counts.
  std::map<int, const std::vector<DupSegInfo_t>*> stretchesOf;
  for (const DupArcEntry& e : shared) stretchesOf.emplace(e.shapeId, &e.stretches);
  static const std::vector<DupSegInfo_t> none;
  double total = static_cast<double>(GDBGetNumShapes(source));
  // Results are held back until the loop is over: the stretches index the original vertices, and
  // these would shift if a shape were written early with a new vertex count.
  std::map<int, GDBShape*> done;
  for (size_t k = 0; k < order.size(); ++k) {
    // A stop ends the smoothing but not the run: the shapes finished so far are still written, and
    // a copy gets the others unsmoothed.
    if (!progress(static_cast<double>(k + 1) / std::max(total, 1.0), "Smoothing", data)) break;
    int id = order[k];
    if (!selection.empty() && !selection.count(id)) continue;
    auto s = stretchesOf.find(id);
    if (GDBShape* shape = SmoothShape(run, source, id, s == stretchesOf.end() ? none : *s->second)) done[id] = shape;
  }
  if (inPlace) {
    for (auto& [id, shape] : done) GDBSetShape(source, id, shape);
  } else {
    bool topology = type == GDB_LTYPE_TOPO_ARCS || type == GDB_LTYPE_TOPO_AREAS;
    // For an area topology the output is to receive the areas, so the smoothed arcs need a layer
    // of their own next to it.
    GDBLayer_t* working = type == GDB_LTYPE_TOPO_AREAS ? LayerBeside(output, source) : output;
    if (!working) {
      for (auto& entry : done) GDBShapeFree(source, entry.second);
      return;
    }
    GDBCopyLayerStructure(source, working);
    // Written in the order of the source layer and not in the order of smoothing. Shapes without a
    // result, whether not selected or not reached, are copied as they are.
    for (int id : layerOrder) {
      auto it = done.find(id);
      GDBOwnedShape original(source, it == done.end() ? GDBGetShape(source, id) : nullptr);
      const GDBShape* shape = it == done.end() ? original.shape : it->second;
      if (shape) GDBSetShape(working, GDBCreateShape(working, id), shape);
    }
    if (topology)
      RebuildTopology(source, working, type == GDB_LTYPE_TOPO_AREAS ? output : nullptr);
    else
      GDBSetLayerType(output, type);
    if (working != output) GDBSyncLayer(working);
  }
  // The smoothed shapes belong to this function in both modes and are released once written.
  for (auto& entry : done) GDBShapeFree(source, entry.second);
  GDBSyncLayer(inPlace ? source : output);
}

}  // namespace

void VCTSmoothMcMaster(GDBLayer_t* input, GDBLayer_t* output, double slide, int slideAverage, const int32_t* ids,
                       int count, IMPProgressFunc progress, void* data) {
  // A slide of 0 would move nothing, so the call ends here and a separate output layer stays
  // untouched, without even a copy.
  if (slide == 0) return;
  // Slides outside 0..1 fall back to 0.5 and are not clamped: 1.2 becomes 0.5, not 1.
  if (slide < 0 || slide > 1) slide = 0.5;
  VCTSmoothParams p{};
  p.mcMasterSlide = slide;
  p.mcMasterSlideAverage = slideAverage;
  p.method = 0;
  Drive(input, output, p, ids, count, progress, data);
}

void VCTSmoothBoyle(GDBLayer_t* input, GDBLayer_t* output, double factor, int lookAhead, const int32_t* ids, int count,
                    IMPProgressFunc progress, void* data) {
  if (!input) return;
  // The factor must lie above 0 and may be 1; other values become 0.5. A look-ahead below 1
  // becomes 2, the next vertex.
  if (factor <= 0 || factor > 1) factor = 0.5;
  if (lookAhead <= 0) lookAhead = 2;
  VCTSmoothParams p{};
  p.boyleFactor = factor;
  p.boyleLookAhead = lookAhead;
  p.method = 1;
  Drive(input, output, p, ids, count, progress, data);
}

void VCTSmoothChaiken(GDBLayer_t* input, GDBLayer_t* output, double tolerance, double split, const int32_t* ids,
                      int count, IMPProgressFunc progress, void* data) {
  if (!input) return;
  VCTSmoothParams p{};
  p.chaikinTolerance = tolerance;
  // Unlike the other two methods this one clamps: a split of 1.2 becomes 1, which keeps the cut
  // points on their segments. The tolerance is passed on as given; a negative one asks for the
  // second pass wherever the first leaves an inner segment.
  p.chaikinSplit = std::clamp(split, 0.0, 1.0);
  p.method = 2;
  Drive(input, output, p, ids, count, progress, data);
}
