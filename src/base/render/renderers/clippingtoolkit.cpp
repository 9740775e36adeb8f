#include "base/render/renderers/clippingtoolkit.h"

#include <memory>

#include "base/gdb/vector/gdbgeometry.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/nearest.h"
#include "base/gdb/vector/rings.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnvectorlayer.h"

namespace {

using Ring = std::vector<GDBVertex>;

// Vertices in place from one georef's system into another's: nothing to
// do without either, for the same one or for compatible systems; 0 when
// the systems cannot be converted.
int Convert(TYRNGeoref* from, TYRNGeoref* to, GDBVertex* vertices, int count) {
  if (!from || !to || from == to || from->IsGeosysCompatible(to)) return 1;
  if (!from->Projectable(to)) return 0;
  return from->GeorefToGeoref(to, vertices, count);
}

// The ring of a geometry: a rectangle's or a raster's outline closed, any
// other geometry's vertices as they are.
Ring Outline(const GDBGeometryIF* geometry) {
  const GDBVertex* v = geometry->GetVertices();
  const int n = geometry->GetCount();
  if (!v || n <= 0) return {};
  if (geometry->GetGeometryType() == GDBGT_Rectangle && n == 2)
    return {{v[0].x, v[0].y, 0}, {v[1].x, v[0].y, 0}, {v[1].x, v[1].y, 0}, {v[0].x, v[1].y, 0}, {v[0].x, v[0].y, 0}};
  Ring ring(v, v + n);
  if (geometry->GetGeometryType() == GDBGT_Raster &&
      (ring.front().x != ring.back().x || ring.front().y != ring.back().y))
    ring.push_back(ring.front());
  return ring;
}

// Calls visit(part) for each part the geometry's iterator yields.
template <class Visit>
void ForEachPart(const GDBGeometryIF* geometry, Visit visit) {
  std::unique_ptr<GDBGeometryIterator> it(geometry->GetIterator());
  for (it->First(); !it->IsDone(); it->Next()) visit(it->Current());
}

void AddRing(gpc_polygon* polygon, Ring& ring, int hole) {
  if (ring.empty()) return;
  gpc_contour contour = {int(ring.size()), ring.data()};
  gpc_add_contour(polygon, &contour, hole);
}

// A geometry's rings (multi-geometries part by part), moved from its
// georef into the toolkit's; rings that cannot be moved are left out.
void AddGeometryRings(gpc_polygon* polygon, const GDBGeometryIF* geometry, TYRNGeoref* from, TYRNGeoref* to) {
  ForEachPart(geometry, [&](const GDBGeometryIF* part) {
    if (part->GetGeometryType() == GDBGT_MultiGeometry) {
      AddGeometryRings(polygon, part, from, to);
      return;
    }
    Ring ring = Outline(part);
    if (!ring.empty() && Convert(from, to, ring.data(), int(ring.size()))) AddRing(polygon, ring, 0);
  });
}

// The contours as a multi-geometry of closed rings in the target's
// coordinates; null when none is left.
GDBGeometryIF* ToMultiGeometry(const gpc_polygon& polygon, TYRNGeoref* from, TYRNGeoref* to) {
  auto* multi = new GDBGMultiGeometry();
  int parts = 0;
  for (int c = 0; c < polygon.count; ++c) {
    const gpc_contour& contour = polygon.contours[c];
    Ring ring(contour.vertices, contour.vertices + contour.count);
    ring.push_back(ring.front());
    if (!Convert(from, to, ring.data(), int(ring.size()))) continue;
    const GDBGShape part(ring.data(), int(ring.size()));
    multi->AddGeometry(&part);
    ++parts;
  }
  if (parts) return multi;
  delete multi;
  return nullptr;
}

}  // namespace

// ---- the abstract toolkit ----

ClippingAbstractToolKit::ClippingAbstractToolKit(GDBGeometryIF* area, TYRNGeoref* georef)
    : georef(georef), area(area) {}

ClippingAbstractToolKit::~ClippingAbstractToolKit() { delete rectangle; }

void ClippingAbstractToolKit::SetRectClipping(GDBGeometryIF* newRectangle, TYRNGeoref* rectangleGeoref) {
  if (!newRectangle) return;
  GDBGeometryIF* copy = newRectangle->Clone();
  if (newRectangle->GetGeometryType() == GDBGT_Rectangle && newRectangle->GetCount() == 2 && rectangleGeoref &&
      georef) {
    GDBVertex corners[2] = {newRectangle->GetVertices()[0], newRectangle->GetVertices()[1]};
    if (Convert(rectangleGeoref, georef, corners, 2)) {
      delete copy;
      copy = new GDBGRectangle(&corners[0], &corners[1]);
    }
  }
  delete rectangle;
  rectangle = copy;
}

int ClippingAbstractToolKit::GeorefToGeoref(TYRNGeoref* target, GDBVertex* vertices, int count) {
  return Convert(georef, target, vertices, count);
}

// ---- the vector toolkit ----

ClippingVectorToolKit::ClippingVectorToolKit(GDBGeometryIF* area, TYRNGeoref* georef)
    : ClippingAbstractToolKit(area, georef) {}

ClippingVectorToolKit::~ClippingVectorToolKit() { gpc_free_polygon(&path); }

void ClippingVectorToolKit::InitializeClippingPath() {
  pathBuilt = true;
  // A bitmap area becomes polygons only through its vectorisation, which
  // this toolkit does not run yet: such an area clips nothing.
  if (!area || area->GetGeometryType() == GDBGT_Raster) return;
  struct Contour {
    Ring ring;
    bool hole;
  };
  std::vector<Contour> contours;
  ForEachPart(area, [&](const GDBGeometryIF* part) {
    if (part->GetGeometryType() == GDBGT_MultiGeometry) {
      bool first = true;
      ForEachPart(part, [&](const GDBGeometryIF* sub) {
        contours.push_back({Outline(sub), !first});
        first = false;
      });
    } else {
      contours.push_back({Outline(part), false});
    }
  });
  bool empty = true;
  for (Contour& c : contours) {
    if (c.ring.empty()) continue;
    gpc_polygon contour = {0, nullptr, nullptr};
    AddRing(&contour, c.ring, c.hole);
    if (empty) {
      path = contour;
      empty = false;
      continue;
    }
    // Outlines join the path, holes cut themselves out of it (and fill
    // where they fall outside, as their even-odd sum says).
    gpc_polygon combined = {0, nullptr, nullptr};
    gpc_polygon_clip(c.hole ? GPC_XOR : GPC_UNION, &contour, &path, &combined);
    gpc_free_polygon(&contour);
    gpc_free_polygon(&path);
    path = combined;
  }
  if (rectangle && path.count) {
    gpc_polygon box = {0, nullptr, nullptr};
    Ring ring = Outline(rectangle);
    AddRing(&box, ring, 0);
    gpc_polygon_clip(GPC_INTERSECTION, &path, &box, &path);
    gpc_free_polygon(&box);
  }
}

GDBGeometryIF* ClippingVectorToolKit::GetPolygonClip(gpc_op op, GDBGeometryIF* geometry, TYRNGeoref* geometryGeoref) {
  if (!pathBuilt) InitializeClippingPath();
  if (!geometry || !path.count || !geometryGeoref) return nullptr;
  gpc_polygon input = {0, nullptr, nullptr}, result = {0, nullptr, nullptr};
  AddGeometryRings(&input, geometry, geometryGeoref, georef);
  gpc_polygon_clip(op, &input, &path, &result);
  gpc_free_polygon(&input);
  GDBGeometryIF* answer = ToMultiGeometry(result, georef, geometryGeoref);
  gpc_free_polygon(&result);
  return answer;
}

GDBGeometryIF* ClippingVectorToolKit::GetPolygonClipDIFF(GDBGeometryIF* geometry, TYRNGeoref* geometryGeoref) {
  return GetPolygonClip(GPC_DIFFERENCE, geometry, geometryGeoref);
}

GDBGeometryIF* ClippingVectorToolKit::GetPolygonClipINT(GDBGeometryIF* geometry, TYRNGeoref* geometryGeoref) {
  return GetPolygonClip(GPC_INTERSECTION, geometry, geometryGeoref);
}

GDBGeometryIF* ClippingVectorToolKit::GetPolygonClipXOR(GDBGeometryIF* geometry, TYRNGeoref* geometryGeoref) {
  return GetPolygonClip(GPC_XOR, geometry, geometryGeoref);
}

GDBGeometryIF* ClippingVectorToolKit::GetPolygonClipUNION(GDBGeometryIF* geometry, TYRNGeoref* geometryGeoref) {
  return GetPolygonClip(GPC_UNION, geometry, geometryGeoref);
}

gpc_polygon* ClippingVectorToolKit::GetPolygonClipINT(gpc_polygon* polygon, TYRNGeoref* polygonGeoref) {
  if (!pathBuilt) InitializeClippingPath();
  if (!polygon || !path.count) return nullptr;
  gpc_polygon input = {0, nullptr, nullptr};
  for (int c = 0; c < polygon->count; ++c) {
    Ring ring(polygon->contours[c].vertices, polygon->contours[c].vertices + polygon->contours[c].count);
    if (!ring.empty() && Convert(polygonGeoref, georef, ring.data(), int(ring.size()))) AddRing(&input, ring, 0);
  }
  auto* result = new gpc_polygon{0, nullptr, nullptr};
  gpc_polygon_clip(GPC_INTERSECTION, &input, &path, result);
  gpc_free_polygon(&input);
  for (int c = 0; c < result->count; ++c)
    Convert(georef, polygonGeoref, result->contours[c].vertices, result->contours[c].count);
  if (result->count) return result;
  delete result;
  return nullptr;
}

int ClippingVectorToolKit::ClipVector(GDBLayer_t* sourceLayer, const GDBShape* sourceShape, GDBLayer_t* targetLayer,
                                      GDBShape* targetShape, TYRNLayer* layerObject) {
  if (!pathBuilt) InitializeClippingPath();
  if (!sourceShape || !targetShape || !path.count) return 0;
  // Cutting lines needs the area as shapes of a layer, which this toolkit
  // does not write yet; a line is never turned into an area.
  if (!GDBIsShapeClosed(sourceLayer, sourceShape)) return 0;
  auto* vectorLayer = dynamic_cast<TYRNVectorLayer*>(layerObject);
  TYRNGeoref* layerGeoref = vectorLayer ? vectorLayer->GetGeorefRef() : nullptr;
  gpc_polygon input = {0, nullptr, nullptr}, result = {0, nullptr, nullptr};
  const int rings = GDBGetRingCount(sourceLayer, sourceShape, nullptr);
  for (int r = 0; r < rings; ++r) {
    int first = 0, last = -1;
    if (!GDBGetRingInfo(sourceLayer, sourceShape, r, &first, &last, nullptr) || last < first) continue;
    vertexBuffer.assign(sourceShape->pasVertices + first, sourceShape->pasVertices + last + 1);
    if (Convert(layerGeoref, georef, vertexBuffer.data(), int(vertexBuffer.size())))
      AddRing(&input, vertexBuffer, r > 0);
  }
  gpc_polygon_clip(GPC_INTERSECTION, &input, &path, &result);
  gpc_free_polygon(&input);
  int added = 0;
  for (int c = 0; c < result.count; ++c) {
    const gpc_contour& contour = result.contours[c];
    vertexBuffer.assign(contour.vertices, contour.vertices + contour.count);
    vertexBuffer.push_back(vertexBuffer.front());
    if (!Convert(georef, layerGeoref, vertexBuffer.data(), int(vertexBuffer.size()))) continue;
    if (GDBAddRingToShape(targetLayer, targetShape, vertexBuffer.data(), int(vertexBuffer.size())) >= 0) ++added;
  }
  gpc_free_polygon(&result);
  return added ? 1 : 0;
}
