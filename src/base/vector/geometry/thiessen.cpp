// Thiessen polygons: every cell starts as the same rectangle and is cut,
// for every other point, along the perpendicular bisector of the two.
#include "base/vector/geometry/thiessen.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "base/gdb/vector/fieldmapping.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layergeometry.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/vector/geometry/ringtests.h"
#include "base/vector/geometry/worklists.h"

namespace {

using Ring = std::vector<GDBVertex>;

// Builds one polygon per distinct point by cutting copies of a common rectangle. The point
// extents, converted to the output projection if needed, are merged with the caller's corners and
// widened to form that rectangle. Each pair of points then cuts both of its cells along the shared
// bisector, and a cell is final once its point has met every other. Finished rings are written
// with the source id, and either with copied fields or with a join back to the points.
struct GeorefDeleter {
  void operator()(TYRNGeoref* g) const { g->DestroyNow(); }
};
using OwnedGeoref = std::unique_ptr<TYRNGeoref, GeorefDeleter>;

// Also leaves the layer's projection in the caller's structure, which is compared afterwards to
// decide whether coordinates need converting.
OwnedGeoref LayerGeoref(GDBLayer_t* layer, const char* name, ProjInfo_t* projection) {
  InitProjInfo(projection, 0);
  GDBGetProjectionInfo(layer, projection);
  OwnedGeoref g(new TYRNGeoref(nullptr, name));
  g->SetProjection(projection);
  return g;
}

// Borrows the ring's storage and carries no record. The view is valid only until the ring is
// resized or destroyed, and must not be freed as a shape.
GDBShape View(Ring& ring) { return GDBShape{ring.data(), static_cast<int32_t>(ring.size()), nullptr}; }

void Append(Ring& ring, const GDBVertex& v) {
  // A repeated vertex would make a segment of no length, which the cut
  // would take for a crossing wherever the bisector passes near it.
  if (!ring.empty() && ring.back().x == v.x && ring.back().y == v.y) return;
  ring.push_back(v);
}

// Cuts the cell of p by the bisector of p and q, keeping p's side. The
// crossings are found from each vertex's signed offset from the bisector
// rather than from slopes: a slope taken as vertical or horizontal within
// the tolerance would move a long bisector far from its place.
void Cut(GDBLayer_t* layer, Ring& cell, const GDBVertex& p, const GDBVertex& q, double t) {
  // The normal runs from p to q through their midpoint, so offsets are negative on p's side and
  // zero on the bisector. For p (0, 0) and q (4, 0) the vertex (1, 5) gets (1 - 2) * 4 = -4.
  const double mx = (p.x + q.x) / 2, my = (p.y + q.y) / 2, nx = q.x - p.x, ny = q.y - p.y;
  auto offset = [&](const GDBVertex& v) { return (v.x - mx) * nx + (v.y - my) * ny; };
  IntersectionList crossings;
  for (size_t i = 0; i + 1 < cell.size(); ++i) {
    const GDBVertex& a = cell[i];
    const GDBVertex& b = cell[i + 1];
    const double fa = offset(a), fb = offset(b);
    // A vertex on the bisector counts once, for the segment it starts.
    if (fa == 0) {
      crossings.AddIntersection(static_cast<int>(i), 0, a.x, a.y);
    } else if ((fa < 0 && fb > 0) || (fa > 0 && fb < 0)) {
      // The offset changes linearly along the segment: -4 at a and 12 at b put the crossing at u =
      // -4 / -16 = 0.25.
      const double u = fa / (fa - fb);
      crossings.AddIntersection(static_cast<int>(i), 0, a.x + u * (b.x - a.x), a.y + u * (b.y - a.y));
    }
  }
  GDBShape shape = View(cell);
  crossings.SortAlongShape(&shape, t);
  // A line through the inside of a convex cell crosses its ring twice. With any other count the
  // cell stays as it is.
  if (crossings.GetCount() != 2) return;
  const CrossingRecord c1 = crossings[0], c2 = crossings[crossings.GetCount() - 1];
  const GDBVertex v1{c1.x, c1.y, 0}, v2{c2.x, c2.y, 0};
  Ring a, b;
  // Ring a keeps the outer vertices and b the run between the crossings. For a rectangle crossed
  // on segments 1 and 3, a becomes 0, 1, v1, v2, 4 and b becomes v1, 2, 3, v2, v1.
  for (int i = 0; i <= c1.segment; ++i) Append(a, cell[static_cast<size_t>(i)]);
  Append(a, v1);
  Append(a, v2);
  for (size_t i = static_cast<size_t>(c2.segment) + 1; i < cell.size(); ++i) Append(a, cell[i]);
  Append(b, v1);
  for (int i = c1.segment + 1; i <= c2.segment; ++i) Append(b, cell[static_cast<size_t>(i)]);
  Append(b, v2);
  // Closes b. Ring a needs no such step because it keeps the cell's first and last vertices.
  b.push_back(v1);
  GDBShape ringA = View(a);
  cell = IsPointInShape(layer, p.x, p.y, &ringA, t) ? std::move(a) : std::move(b);
}

// Writes to the first field by position, converted to that field's type. A field of another type
// is left unchanged.
void SetIdField(GDBLayer_t* layer, GDBField* record, int id) {
  if (!record || layer->nFields < 1) return;
  switch (layer->pasFieldDefn[0].nType) {
    case GDB_FIELD_INTEGER:
      record[0].i = id;
      break;
    case GDB_FIELD_DOUBLE:
      record[0].d = id;
      break;
    case GDB_FIELD_FLOAT:
      record[0].f = static_cast<float>(id);
      break;
    default:
      break;
  }
}

}  // namespace

void GDBGetThiessenLayer(GDBLayer_t* points, GDBLayer_t* output, const GDBVertex* lowerLeft,
                         const GDBVertex* upperRight, int copyAttributes, IMPProgressFunc progress,
                         void* progressData) {
  if (!points || !output || !lowerLeft || !upperRight) return;
  if (!progress) progress = IMPDummyProgress;
  // Declared outside the lambda so that the free at the end can reach it; it stays null when no
  // attributes are copied.
  int* mapping = nullptr;
  IMPTrap([&] {
    ProjInfo_t pointProj, outProj;
    OwnedGeoref pointGeo = LayerGeoref(points, "GDBGetThiessenLayer-Pnt", &pointProj);
    OwnedGeoref outGeo = LayerGeoref(output, "GDBGetThiessenLayer-Bnd", &outProj);
    const bool convert = !ProjCompatible(&pointProj, &outProj);
    auto toOutput = [&](GDBVertex& v) {
      if (convert) pointGeo->GeorefToGeoref(v.x, v.y, outGeo.get(), &v.x, &v.y);
    };
    GDBVertex lo{0, 0, 0}, hi{0, 0, 0};
    GDBGetExtents(points, &lo, &hi);
    if (convert) {
      // All four corners are converted because a reprojection can turn or bend the box, so that
      // two opposite corners no longer bound it.
      GDBVertex c[4] = {{lo.x, lo.y, 0}, {lo.x, hi.y, 0}, {hi.x, lo.y, 0}, {hi.x, hi.y, 0}};
      lo = hi = GDBVertex{0, 0, 0};
      for (int k = 0; k < 4; ++k) {
        toOutput(c[k]);
        // The first corner replaces the zeros, which would otherwise pull the origin into the box.
        if (k == 0) lo = hi = c[k];
        lo.x = std::fmin(lo.x, c[k].x), lo.y = std::fmin(lo.y, c[k].y);
        hi.x = std::fmax(hi.x, c[k].x), hi.y = std::fmax(hi.y, c[k].y);
      }
    }
    for (const GDBVertex* c : {lowerLeft, upperRight}) {
      lo.x = std::fmin(lo.x, c->x), lo.y = std::fmin(lo.y, c->y);
      hi.x = std::fmax(hi.x, c->x), hi.y = std::fmax(hi.y, c->y);
    }
    // A tenth of the size is added on each side, so an extent 100 wide gives a rectangle 120 wide.
    const double dx = 0.1 * (hi.x - lo.x), dy = 0.1 * (hi.y - lo.y);
    const Ring rectangle{{lo.x - dx, lo.y - dy, 0},
                         {lo.x - dx, hi.y + dy, 0},
                         {hi.x + dx, hi.y + dy, 0},
                         {hi.x + dx, lo.y - dy, 0},
                         {lo.x - dx, lo.y - dy, 0}};
    const GDBVertex boxLo{lo.x - dx, lo.y - dy, 0}, boxHi{hi.x + dx, hi.y + dy, 0};
    _GDBSetExtents(output, &boxLo, &boxHi);
    GDBSetLayerType(output, 4);
    GDBAddField(output, "SourceShapeId", GDB_FIELD_INTEGER, nullptr);
    if (GDBGetAreaFieldIndex(output) < 0) {
      GDBAddField(output, "Area", GDB_FIELD_DOUBLE, nullptr, "%.4f");
      GDBSetAreaField(output, "Area");
    }
    if (GDBGetPerimeterFieldIndex(output) < 0) {
      GDBAddField(output, "Perimeter", GDB_FIELD_DOUBLE, nullptr, "%.4f");
      GDBSetPerimeterField(output, "Perimeter");
    }
    if (copyAttributes) {
      GDBCopyLayerStructure(points, output);
      // The mapping is taken after the structure copy, when the output already has the fields it
      // must refer to.
      mapping = GDBGetLayerStructureMapping(points, output);
    }
    const double t = GDBGetLayerTolerance(output);

    std::vector<int> ids;
    std::vector<GDBVertex> sites;
    std::set<std::pair<double, double>> seen;
    for (int id = GDBGetFirst(points); id != -1; id = GDBGetNext(points, id)) {
      const GDBShape* shape = GDBGetShapeRef(points, id);
      if (!shape || shape->nVertices != 1) continue;
      GDBVertex v = shape->pasVertices[0];
      // Only the first point at a place gets a cell. Two equal points have no bisector: the normal
      // in Cut would be zero and so would every offset.
      if (!seen.insert({v.x, v.y}).second) continue;
      toOutput(v);
      ids.push_back(id);
      sites.push_back(v);
    }
    if (sites.empty()) IMPError(3, IMP_WARNING, "%s", NLSLookup("@NoPointsInLayer:No Points in layer."));
    const int n = static_cast<int>(sites.size());
    std::vector<Ring> cells(sites.size(), rectangle);
    for (int i = 1; i < n; ++i) {
      if (!progress(static_cast<double>(i) / n, MkName("Generating Thiessen Polygon: %i/%i", i, n), progressData))
        IMPError(-1, IMP_ERROR, "%s", NLSLookup("@UserCancelled:User Cancelled"));
      const size_t si = static_cast<size_t>(i);
      // Each new point is paired with all earlier ones and both cells are cut, so every pair is
      // handled once: four points make six pairs and twelve cuts.
      for (size_t j = 0; j < si; ++j) {
        Cut(output, cells[si], sites[si], sites[j], t);
        Cut(output, cells[j], sites[j], sites[si], t);
      }
    }
    for (size_t k = 0; k < sites.size(); ++k) {
      const int made = GDBCreateShape(output, -1);
      if (made == -1) continue;
      // With attributes, the point's own shape serves as the template, and its vertex is replaced
      // by the cell's ring below.
      GDBShape* shape = copyAttributes ? GDBGetShape(points, ids[k]) : GDBShapeAlloc(output);
      if (!shape) continue;
      if (copyAttributes) GDBRemapRecord(points, output, mapping, shape);
      free(shape->pasVertices);
      // The shape gets its own copy of the ring, since it is freed separately from the cell
      // vector.
      shape->pasVertices = GDBVertexCopy(cells[k].data(), static_cast<int>(cells[k].size()));
      shape->nVertices = static_cast<int32_t>(cells[k].size());
      SetIdField(output, shape->pasRecord, ids[k]);
      GDBSetShape(output, made, shape);
      GDBShapeFree(output, shape);
    }
    if (!copyAttributes) GDBAddJoin(output, GDBGetFieldIndex(output, "SourceShapeId"), points, -1);
  });
  free(mapping);
}
