// Clipping a point, a line part by part at its crossings, or an area with the polygon clipper (outside through the
// area's complement), and a whole layer clipped by the union of the clip areas, reprojected when the systems differ.
#include "base/vector/geometry/clipareas.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layergeometry.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/vector/geometry/areamerge.h"
#include "base/vector/geometry/areamergeparts.h"
#include "base/vector/geometry/ringorder.h"
#include "base/vector/geometry/ringtests.h"
#include "base/vector/geometry/segments.h"
#include "base/vector/geometry/worklists.h"

namespace {

// Sorts a shape by kind and cuts it with the matching method. A point is tested once, a line is
// split at its crossings and each piece tested on its own, and an area goes to the polygon merge.
// The single-shape and layer calls accept only clip areas whose rings are all closed. The layer
// call joins the usable clip areas into one, brings both sides to geographic coordinates if the
// projections differ, and sends the input shapes one at a time through the single-shape call.
bool AllRingsClosed(GDBLayer_t* layer, const GDBShape* shape) {
  int rings = GDBGetRingCount(layer, shape, nullptr);
  for (int r = 0; r < rings; ++r) {
    GDBShape* ring = GDBGetRingRef(layer, shape, r, nullptr);
    if (!ring || !IsClosedRingShape(ring)) return false;
  }
  return true;
}

// True when the point lies on the wanted side: with keep 0 the answer is the opposite of the
// inside test.
bool Keeps(GDBLayer_t* areaLayer, const GDBShape* area, double x, double y, int keep, double t) {
  return (IsPointInShape(areaLayer, x, y, area, t) != 0) == (keep == 1);
}

// The clip area turned inside out: its rings reversed inside a rectangle
// well beyond everything either layer holds.
GDBShape* Complement(GDBLayer_t* layer, const GDBShape* shape, GDBLayer_t* clipLayer, const GDBShape* clip) {
  GDBShape* out = ReverseAreaShape(clipLayer, clip);
  GDBVertex lo{0, 0, 0}, hi{0, 0, 0}, min2{0, 0, 0}, max2{0, 0, 0};
  GDBFindExtents(shape->pasVertices, shape->nVertices, &lo, &hi);
  GDBFindExtents2(clip->pasVertices, clip->nVertices, &lo, &hi);
  // The shapes' own extents too: a shape not yet stored is not in its
  // layer's extents.
  if (GDBGetExtents(layer, &min2, &max2)) GDBFindExtents2(&min2, 1, &lo, &hi), GDBFindExtents2(&max2, 1, &lo, &hi);
  if (GDBGetExtents(clipLayer, &min2, &max2)) GDBFindExtents2(&min2, 1, &lo, &hi), GDBFindExtents2(&max2, 1, &lo, &hi);
  // Ten units of margin keep the frame off the shapes' vertices: extents of 0 to 100 give a frame
  // from -10 to 110.
  GDBVertex frame[5] = {{lo.x - 10, lo.y - 10, 0},
                        {lo.x - 10, hi.y + 10, 0},
                        {hi.x + 10, hi.y + 10, 0},
                        {hi.x + 10, lo.y - 10, 0},
                        {lo.x - 10, lo.y - 10, 0}};
  GDBAddRingToShape(clipLayer, out, frame, 5);
  return out;
}

struct GeorefDeleter {
  void operator()(TYRNGeoref* g) const { g->DestroyNow(); }
};
using OwnedGeoref = std::unique_ptr<TYRNGeoref, GeorefDeleter>;

OwnedGeoref MakeGeoref(const ProjInfo_t& projection) {
  OwnedGeoref g(new TYRNGeoref(nullptr, "GDBGetClipLayer"));
  g->SetProjection(&projection);
  return g;
}

// x and y into the other system; z stays.
void Convert(GDBShape* shape, TYRNGeoref* from, TYRNGeoref* to) {
  // Rewrites the vertices where they stand, so callers pass shapes they own. A missing shape or
  // georef leaves the coordinates as they were.
  if (!shape || !from || !to) return;
  for (int i = 0; i < shape->nVertices; ++i) {
    GDBVertex& v = shape->pasVertices[i];
    from->GeorefToGeoref(v.x, v.y, to, &v.x, &v.y);
  }
}

}  // namespace

GDBShape* MergePointInArea(GDBLayer_t* pointLayer, const GDBShape* point, GDBLayer_t* areaLayer, const GDBShape* area,
                           GDBLayer_t* outputLayer, int keep) {
  if (!point || point->nVertices < 1 || !area) return nullptr;
  double t = GDBGetLayerTolerance(pointLayer);
  // Only the first vertex is tested, with the point layer's tolerance; further vertices are
  // ignored.
  const GDBVertex& p = point->pasVertices[0];
  if (!Keeps(areaLayer, area, p.x, p.y, keep, t)) return nullptr;
  GDBShape* out = GDBShapeAlloc(outputLayer);
  GDBVertex one{p.x, p.y, 0};
  GDBAddRingToShape(outputLayer, out, &one, 1);
  return out;
}

namespace {

// Cuts one part of a line at its crossings with the area's rings and adds
// the pieces on the kept side to the output shape; a part that crosses
// nothing goes whole by its first vertex. Answers the crossings found.
int ClipLinePart(const GDBShape& part, GDBLayer_t* areaLayer, const GDBShape* area, GDBLayer_t* outputLayer,
                 GDBShape* out, int keep, double t) {
  const GDBVertex* u = part.pasVertices;
  const int n = part.nVertices;
  if (n < 1) return 0;
  IntersectionList crossings;
  int rings = GDBGetRingCount(areaLayer, area, nullptr);
  for (int r = 0; r < rings; ++r) {
    int first = 0, last = -1;
    if (!GDBGetRingInfo(areaLayer, area, r, &first, &last, nullptr)) continue;
    const GDBVertex* v = area->pasVertices + first;
    for (int i = 0; i + 1 < n; ++i)
      for (int j = 0; j < last - first; ++j) {
        double x, y;
        if (GetSegmentCrossing(u[i].x, u[i].y, u[i + 1].x, u[i + 1].y, v[j].x, v[j].y, v[j + 1].x, v[j + 1].y, &x, &y,
                               t))
          crossings.AddTaggedIntersection(i, j, x, y, r);
      }
  }
  if (crossings.GetCount() == 0) {
    if (Keeps(areaLayer, area, u[0].x, u[0].y, keep, t)) GDBAddRingToShape(outputLayer, out, u, n);
    return 0;
  }
  // Crossings were gathered ring by ring; the cutting below needs them in order along the line,
  // with segment numbers that never fall.
  crossings.SortAlongShape(&part, t);
  auto far = [t](const GDBVertex& v, double x, double y) { return std::fabs(v.x - x) > t || std::fabs(v.y - y) > t; };
  // A piece's ends mostly lie on the boundary and can't tell its side, so an inner vertex is
  // tested, or the midpoint when there are only two: (0,0) to (4,0) is tested at (2,0).
  auto emit = [&](std::vector<GDBVertex>& piece) {
    if (piece.size() < 2) return;
    double x = piece.size() >= 3 ? piece[1].x : (piece[0].x + piece[1].x) / 2;
    double y = piece.size() >= 3 ? piece[1].y : (piece[0].y + piece[1].y) / 2;
    if (Keeps(areaLayer, area, x, y, keep, t))
      GDBAddRingToShape(outputLayer, out, piece.data(), static_cast<int>(piece.size()));
  };
  const int count = crossings.GetCount();
  const CrossingRecord &c0 = crossings[0], &cn = crossings[count - 1];
  std::vector<GDBVertex> piece;
  // A line that starts on its first crossing, within the tolerance in both x and y, has no leading
  // piece. With c0.segment 2 the piece is vertices 0 to 2 and then the crossing.
  if (far(u[0], c0.x, c0.y)) {
    piece.assign(u, u + c0.segment + 1);
    piece.push_back(GDBVertex{c0.x, c0.y, 0});
    emit(piece);
  }
  for (int k = 1; k < count; ++k) {
    const CrossingRecord &a = crossings[k - 1], &b = crossings[k];
    piece.assign(1, GDBVertex{a.x, a.y, 0});
    // Adds the vertices between the two crossings: for segments 1 and 3 these are 2 and 3. Two
    // crossings on one segment give an empty range and so a straight two-point piece.
    piece.insert(piece.end(), u + a.segment + 1, u + b.segment + 1);
    piece.push_back(GDBVertex{b.x, b.y, 0});
    emit(piece);
  }
  if (far(u[n - 1], cn.x, cn.y)) {
    piece.assign(1, GDBVertex{cn.x, cn.y, 0});
    piece.insert(piece.end(), u + cn.segment + 1, u + n);
    emit(piece);
  }
  return count;
}

}  // namespace

GDBShape* MergeLineInArea(GDBLayer_t* lineLayer, const GDBShape* line, GDBLayer_t* areaLayer, const GDBShape* area,
                          GDBLayer_t* outputLayer, int keep) {
  if (!line || line->nVertices < 1 || !area || area->nVertices < 1) return nullptr;
  const double t = GDBGetLayerTolerance(lineLayer);
  // Apart, the line lies wholly outside: nothing remains for keep 1, and otherwise a full copy
  // does.
  if (!ShapeExtentsOverlap(line, area)) return keep == 1 ? nullptr : CopyShapeRings(lineLayer, line, outputLayer);
  GDBShape* out = GDBShapeAlloc(outputLayer);
  // Part by part: the step from one part's end to the next part's start
  // is no segment of the line and crosses nothing.
  int crossings = 0, parts = GDBGetRingCount(lineLayer, line, nullptr);
  for (int r = 0; r < parts; ++r) {
    int first = 0, last = -1;
    if (!GDBGetRingInfo(lineLayer, line, r, &first, &last, nullptr)) continue;
    // Borrows the line's vertices and owns nothing, so it must not be freed.
    GDBShape part{line->pasVertices + first, last - first + 1, nullptr};
    crossings += ClipLinePart(part, areaLayer, area, outputLayer, out, keep, t);
  }
  // A line that was cut but kept no piece comes back as an empty shape, not null, so callers must
  // check nVertices as well.
  if (crossings > 0 || out->nVertices > 0) return out;
  GDBShapeFree(outputLayer, out);
  return nullptr;
}

// Chooses the cut by the shape: one vertex is a point, a single open ring is a line, as is any
// other shape when lines is set, and the rest are areas.
GDBShape* GDBClipShapeByArea(GDBLayer_t* layer, const GDBShape* shape, GDBLayer_t* clipLayer, const GDBShape* clipShape,
                             GDBLayer_t* outputLayer, int lines, int keep) {
  if (!shape || !clipShape || shape->nVertices < 1 || clipShape->nVertices < 1) return nullptr;
  const double t = GDBGetLayerTolerance(layer);
  GDBOwnedShape clip(clipLayer, NormalizeShape(clipLayer, const_cast<GDBShape*>(clipShape), t));
  if (!AllRingsClosed(clipLayer, clip.shape)) return nullptr;
  if (shape->nVertices == 1) return MergePointInArea(layer, shape, clipLayer, clip.shape, outputLayer, keep);
  if (lines || (GDBGetRingCount(layer, shape, nullptr) <= 1 && !IsClosedRingShape(shape)))
    return MergeLineInArea(layer, shape, clipLayer, clip.shape, outputLayer, keep);
  GDBOwnedShape area(layer, NormalizeShape(layer, const_cast<GDBShape*>(shape), t));
  // Keeping the outside becomes keeping the inside of the complement, so one merge call serves
  // both. The complement reads the old clip shape, so it is built before that one is freed.
  if (keep == 0) {
    GDBShape* outside = Complement(layer, area.shape, clipLayer, clip.shape);
    GDBShapeFree(clipLayer, clip.release());
    clip.shape = outside;
  }
  return Merge2ShapeArea(layer, area.shape, clipLayer, clip.shape, outputLayer, 2);
}

GDBShape* GDBClipAreaToWindow(GDBLayer_t* layer, const GDBShape* shape, double xmin, double ymin, double xmax,
                              double ymax) {
  // The closing corner is needed, since a clip shape with an open ring is refused.
  GDBVertex frame[5] = {{xmin, ymin, 0}, {xmin, ymax, 0}, {xmax, ymax, 0}, {xmax, ymin, 0}, {xmin, ymin, 0}};
  GDBShape window{frame, 5, nullptr};
  return GDBClipShapeByArea(layer, shape, layer, &window, layer, 0, 1);
}

void GDBGetClipLayer(GDBLayer_t* input, GDBLayer_t* clipLayer, GDBLayer_t* outputLayer, int keep) {
  if (!input || !clipLayer || !outputLayer) return;
  ProjInfo_t inProj, clipProj, geoProj;
  InitProjInfo(&inProj, 0);
  InitProjInfo(&clipProj, 0);
  InitProjInfo(&geoProj, 0);
  GDBGetProjectionInfo(input, &inProj);
  GDBGetProjectionInfo(clipLayer, &clipProj);
  GDBSetProjectionInfo(outputLayer, &inProj);
  Geosys2ProjInfo(&geoProj, "LONG/LAT", 0, 0, 1, 1);
  OwnedGeoref inGeo = MakeGeoref(inProj), clipGeo = MakeGeoref(clipProj), geo = MakeGeoref(geoProj);
  // Compatible projections need no conversion at all. Otherwise each side that is not already
  // geographic is converted: with a projected input and a LONG/LAT clip layer, only the input
  // moves.
  const bool inPlace = ProjCompatible(&inProj, &clipProj) != 0;
  const bool convertClip = !inPlace && !ProjCompatible(&clipProj, &geoProj);
  const bool convertInput = !inPlace && !ProjCompatible(&inProj, &geoProj);
  int points = 0, lineCount = 0, areas = 0;
  GDBGetNumOfShapesByType(input, &points, &lineCount, &areas);
  // A layer without areas is cut as lines, so that a closed line is not taken for an area.
  const int lines = areas == 0 ? 1 : 0;
  const double t = GDBGetLayerTolerance(input);
  std::vector<GDBShape*> kept;
  for (int id = GDBGetFirst(clipLayer); id != -1; id = GDBGetNext(clipLayer, id)) {
    GDBShape* s = GDBGetShapeRef(clipLayer, id);
    if (!s || s->nVertices < 1 || !AllRingsClosed(clipLayer, s)) continue;
    kept.push_back(NormalizeShape(clipLayer, s, t));
  }
  if (kept.empty()) return;
  // One union, not area after area, so a shape under two overlapping clip areas is put out once.
  // It is joined in the clip layer's own system and converted afterwards, a single time.
  GDBOwnedShape areaUnion(clipLayer, GDBGetShapeAreaUnion(clipLayer, static_cast<int>(kept.size()), kept.data()));
  if (convertClip) Convert(areaUnion.shape, clipGeo.get(), geo.get());
  for (int id = GDBGetFirst(input); id != -1; id = GDBGetNext(input, id)) {
    GDBOwnedShape shape(input, GDBGetShape(input, id));
    if (!shape.shape) continue;
    if (convertInput) Convert(shape.shape, inGeo.get(), geo.get());
    GDBOwnedShape clipped(outputLayer,
                          GDBClipShapeByArea(input, shape.shape, clipLayer, areaUnion.shape, outputLayer, lines, keep));
    if (!clipped.shape || clipped.shape->nVertices < 1) continue;
    // Back into the input's system, which the output layer was given above.
    if (convertInput) Convert(clipped.shape, geo.get(), inGeo.get());
    int made = GDBCreateShape(outputLayer, -1);
    if (made != -1) GDBSetShape(outputLayer, made, clipped.shape);
  }
}
