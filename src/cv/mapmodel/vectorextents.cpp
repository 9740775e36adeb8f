// Where the shapes of a vector map layer lie, as stored and as drawn: a
// symbol or a wide pen covers more than the shape's vertices, and zooming,
// redraw regions and hit tests need the drawn box.
#include <cmath>
#include <cstdlib>
#include <memory>

#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artunits.h"
#include "base/omxrst/geometry.h"
#include "cv/mapmodel/boundingbox.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstdefault.h"

namespace {

// The start values of the library's extent searches, which it keeps to
// itself: a search that counts nothing leaves them for the caller to see.
const GDBVertex kVertexMin{-1e35, -1e35, -1e35};
const GDBVertex kVertexMax{1e35, 1e35, 1e35};

void Order(GDBVertex* min, GDBVertex* max) {
  if (min->x > max->x) std::swap(min->x, max->x);
  if (min->y > max->y) std::swap(min->y, max->y);
}

// Hands the shape's vertices to use: on a topological polygon layer those
// of the whole polygon, which its arcs make up.
template <class F>
void WithShapeVertices(GDBLayer_t* gdb, int shapeId, F&& use) {
  if (GDBIsTopoLayer(gdb) != 2) {
    int count = 0;
    const GDBVertex* vertices = GDBGetVerticesRef(gdb, shapeId, &count);
    use(vertices, count);
    return;
  }
  int32_t* starts = nullptr;
  int error = 0;
  auto free = [gdb](GDBShape* shape) { GDBShapeFree(gdb, shape); };
  std::unique_ptr<GDBShape, decltype(free)> whole(GDBGetWholePolygon(gdb, shapeId, &starts, 0, &error), free);
  std::free(starts);
  if (whole) use(whole->pasVertices, whole->nVertices);
}

int IsPaperUnits(const RSTAbstract* rst) { return rst && rst->GetRstUnit().type == ART_UNITS_PAPER; }

}  // namespace

double TYRNMapVectorLayer::AreaScaleFactor() const {
  TYRNMapArea* area = GetArea();
  return area ? area->GetScaleFactor() : 0.0;
}

void TYRNMapVectorLayer::ToLayerUnits(RSTAbstract* rst, double* a, double* b) {
  if (!IsPaperUnits(rst)) return;
  PaperDistanceToLayer(a);
  PaperDistanceToLayer(b);
}

// ---- the layer as a whole ----

int TYRNMapVectorLayer::HasValidExtents() {
  GDBLayer_t* gdb = GetGDBLayer();
  if (!gdb) return 1;
  GDBVertex min{}, max{};
  if (GDBCalcExtents(gdb, &min, &max)) return 1;
  return HasNoShapes() ? 1 : 0;
}

void TYRNMapVectorLayer::GetExtents(GDBVertex* min, GDBVertex* max) {
  GDBLayer_t* gdb = GetGDBLayer();
  if (gdb && min && max) GDBGetExtents(gdb, min, max);
}

void TYRNMapVectorLayer::GetBounds(double* rect) {
  GDBLayer_t* gdb = GetGDBLayer();
  if (!gdb || !rect) return;
  GDBVertex min{}, max{};
  GDBGetExtents(gdb, &min, &max);
  Order(&min, &max);
  rect[0] = min.x, rect[1] = min.y, rect[2] = max.x, rect[3] = max.y;
}

// ---- one shape ----

int TYRNMapVectorLayer::IsTextShape(int shapeId) {
  GDBLayer_t* gdb = GetGDBLayer();
  RSTComposite* tables = GetComposite();
  ARTStyle_t* style = gdb && tables && shapeId != -1 ? tables->GetShapeStyle(gdb, shapeId, 0, 0) : nullptr;
  return style && style->partCount > 0 && tables->GetPrimitiveType(style, 0) == 4;
}

int TYRNMapVectorLayer::IsPointShape(int shapeId) {
  GDBLayer_t* gdb = GetGDBLayer();
  RSTComposite* tables = GetComposite();
  ARTStyle_t* style = gdb && tables && shapeId != -1 ? tables->GetShapeStyle(gdb, shapeId, 0, 0) : nullptr;
  return style && style->partCount > 0 && tables->GetPrimitiveType(style, 0) == 1;
}

void TYRNMapVectorLayer::GetShapeVertexRect(int shapeId, double* rect) {
  GDBLayer_t* gdb = GetGDBLayer();
  if (!gdb || shapeId == -1 || !rect) return;
  int count = 0;
  const GDBVertex* vertices = GDBGetVerticesRef(gdb, shapeId, &count);
  GDBVertex min{}, max{};
  GDBFindExtents(vertices, count, &min, &max);
  Order(&min, &max);
  rect[0] = min.x, rect[1] = min.y, rect[2] = max.x, rect[3] = max.y;
}

void TYRNMapVectorLayer::GetShapeExtents(int shapeId, GDBVertex* min, GDBVertex* max) {
  GDBLayer_t* gdb = GetGDBLayer();
  if (!gdb || shapeId == -1 || !min || !max) return;
  GDBVertex low{}, high{};
  int found = 0;
  WithShapeVertices(gdb, shapeId, [&](const GDBVertex* vertices, int count) {
    GDBFindExtents(vertices, count, &low, &high);
    found = 1;
  });
  if (!found) return;
  Order(&low, &high);
  min->x = low.x, min->y = low.y, max->x = high.x, max->y = high.y;
}

void TYRNMapVectorLayer::GetStyledShapeExtents(int shapeId, GDBVertex* min, GDBVertex* max) {
  if (shapeId == -1 || !min || !max) return;
  if (IsTextShape(shapeId)) {
    // The text's layout widens the box of its vertices; it does not start
    // from nothing.
    GetShapeExtents(shapeId, min, max);
    GetTextShapeExtents(shapeId, min, max, nullptr);
  } else if (IsPointShape(shapeId))
    GetPointSymbolShapeBox(shapeId, min, max, nullptr);
  else
    GetLineShapeExtents(shapeId, min, max);
}

void TYRNMapVectorLayer::GetLineShapeExtents(int shapeId, GDBVertex* min, GDBVertex* max) {
  GetShapeExtents(shapeId, min, max);
  GDBLayer_t* gdb = GetGDBLayer();
  RSTComposite* tables = GetComposite();
  RST* styling = gdb && tables && shapeId != -1 ? tables->FindShapeRST(gdb, shapeId) : nullptr;
  ARTStyle_t* style = styling ? tables->GetShapeStyle(gdb, shapeId, 0, 0) : nullptr;
  if (!style || !min || !max) return;
  double widest = 0.0, tallest = 0.0;
  for (int i = 0; i < style->partCount; ++i) {
    double w = 0.0, h = 0.0;
    styling->GetLinePartBBox(style->parts[i], &w, &h);
    ToLayerUnits(styling, &w, &h);
    widest = std::max(widest, w);
    tallest = std::max(tallest, h);
  }
  const double f = AreaScaleFactor();
  min->x -= f * widest, min->y -= f * tallest;
  max->x += f * widest, max->y += f * tallest;
}

void TYRNMapVectorLayer::GetTextShapeExtents(int shapeId, GDBVertex* min, GDBVertex* max, BoundingBox* quad) {
  // Laying out the characters needs the map's text layout, which the
  // editing tools bring; without it the box is what the caller passed.
  if (shapeId == -1 || !min || !max) return;
  Order(min, max);
  if (quad) quad->Set(min->x, min->y, max->x, max->y);
}

int TYRNMapVectorLayer::GetShapesExtents(GDBVertex* min, GDBVertex* max) {
  GDBLayer_t* gdb = GetGDBLayer();
  if (!min || !max) return 0;
  *min = kVertexMin;
  *max = kVertexMax;
  min->z = max->z = 0.0;
  if (!gdb) return 0;
  int counted = 0;
  for (int id = GDBGetFirst(gdb); id != -1; id = GDBGetNext(gdb, id)) {
    int count = 0;
    if (!GDBGetVerticesRef(gdb, id, &count) || count <= 0) continue;
    GDBVertex low{}, high{};
    GetStyledShapeExtents(id, &low, &high);
    Order(&low, &high);
    if (!counted) {
      *min = low;
      *max = high;
    } else {
      UpdateBBox(min, max, &low, &high);
    }
    counted = 1;
  }
  return counted;
}

// ---- point symbols ----

void TYRNMapVectorLayer::GetPointSymbolBox(const GDBVertex* ring, int count, int shapeId, GDBVertex* min,
                                           GDBVertex* max, BoundingBox* quad) {
  TYRNMapArea* area = GetArea();
  GDBLayer_t* gdb = GetGDBLayer();
  RSTComposite* tables = GetComposite();
  if (!area || !gdb || !tables || !ring || count <= 0) return;
  GDBVertex scratchMin{}, scratchMax{};
  if (!min) min = &scratchMin;
  if (!max) max = &scratchMax;
  RST* styling = tables->FindShapeRST(gdb, shapeId);
  ARTStyle_t* style = styling ? tables->GetShapeStyle(gdb, shapeId, 0, 1) : nullptr;
  if (!style) return;
  GDBVertex low{1e35, 1e35, 0}, high{-1e35, -1e35, 0};
  for (int i = 0; i < style->partCount; ++i) {
    if (styling->GetPrimitiveType(style, i) != 1) continue;
    GDBVertex partLow{}, partHigh{};
    styling->GetSymbolPartBBox(style->parts[i], partLow, partHigh);
    UpdateBBox(&low, &high, &partLow, &partHigh);
  }
  if (low.x == 1e35) return;
  double corners[8] = {low.x, low.y, high.x, low.y, high.x, high.y, low.x, high.y};
  const double f = area->GetScaleFactor();
  if (f != 1.0)
    for (double& value : corners) value *= f;
  double angle = 0.0;
  GetShapeAngle(shapeId, &angle);
  const int paper = IsPaperUnits(styling);
  double ax = ring[0].x, ay = ring[0].y;
  if (paper) area->LayerGeorefToPaper(this, ring[0].x, ring[0].y, &ax, &ay);
  const int turn = std::fabs(angle) >= 1e-9;
  const double c = std::cos(angle), s = std::sin(angle);
  for (int i = 0; i < 4; ++i) {
    const double x = corners[2 * i], y = corners[2 * i + 1];
    corners[2 * i] = ax + (turn ? x * c - y * s : x);
    corners[2 * i + 1] = ay + (turn ? x * s + y * c : y);
  }
  // The corners are pairs, not the three-double vertices that the area's
  // vertex conversion walks.
  for (int i = 0; paper && i < 4; ++i)
    area->PaperToLayerGeoref(corners[2 * i], corners[2 * i + 1], this, &corners[2 * i], &corners[2 * i + 1]);
  GDBVertex boxMin{corners[0], corners[1], min->z}, boxMax{corners[0], corners[1], max->z};
  for (int i = 1; i < 4; ++i) {
    boxMin.x = std::min(boxMin.x, corners[2 * i]), boxMin.y = std::min(boxMin.y, corners[2 * i + 1]);
    boxMax.x = std::max(boxMax.x, corners[2 * i]), boxMax.y = std::max(boxMax.y, corners[2 * i + 1]);
  }
  if (count > 1) {
    // A multi-point shape keeps the symbol's reach around every vertex.
    const double left = std::trunc(ring[0].x - boxMin.x), bottom = std::trunc(ring[0].y - boxMin.y);
    const double right = std::trunc(boxMax.x - ring[0].x), top = std::trunc(boxMax.y - ring[0].y);
    GDBVertex ringMin{}, ringMax{};
    GDBFindExtents(ring, count, &ringMin, &ringMax);
    boxMin.x = ringMin.x - left, boxMin.y = ringMin.y - bottom;
    boxMax.x = ringMax.x + right, boxMax.y = ringMax.y + top;
  }
  min->x = boxMin.x, min->y = boxMin.y, max->x = boxMax.x, max->y = boxMax.y;
  if (quad) quad->Set(boxMin.x, boxMin.y, boxMax.x, boxMax.y);
}

void TYRNMapVectorLayer::GetPointSymbolShapeBox(int shapeId, GDBVertex* min, GDBVertex* max, BoundingBox* quad) {
  GDBLayer_t* gdb = GetGDBLayer();
  if (!gdb || shapeId == -1) return;
  WithShapeVertices(gdb, shapeId, [&](const GDBVertex* vertices, int count) {
    GetPointSymbolBox(vertices, count, shapeId, min, max, quad);
  });
}

// ---- margins of the default table ----

int TYRNMapVectorLayer::GetDefaultSymbolMargin(RSTAbstract* rst, int kind, double* outX, double* outY) {
  if (!rst || !rst->IsA("RSTDefault") || kind < 0 || kind > 2) return 0;
  double w = 0.0, h = 0.0;
  const int found = static_cast<RSTDefault*>(rst)->GetMaxPartSize(kind, &w, &h);
  // A point symbol may be drawn turned: its reach is the diagonal.
  if (kind == 0) w = h = std::sqrt(w * w + h * h);
  if (!found || (std::fabs(w) < 1e-9 && std::fabs(h) < 1e-9)) return found;
  ToLayerUnits(rst, &w, &h);
  const double f = AreaScaleFactor();
  if (outX) *outX = f * w;
  if (outY) *outY = f * h;
  return found;
}

int TYRNMapVectorLayer::ExpandByDefaultSymbol(RSTAbstract* rst, int kind, GDBVertex* min, GDBVertex* max) {
  if (!rst || !min || !max || !rst->IsA("RSTDefault")) return 0;
  double x = 0.0, y = 0.0;
  if (!GetDefaultSymbolMargin(rst, kind, &x, &y)) return 0;
  min->x -= x, min->y -= y;
  max->x += x, max->y += y;
  return 1;
}

int TYRNMapVectorLayer::GrowExtentByStyle(RSTAbstract* rst, ARTStyle_t* style, GDBVertex* low, GDBVertex* high) {
  // The default table's style ids are its geometry kinds.
  return style ? ExpandByDefaultSymbol(rst, style->id, low, high) : 0;
}

RSTAbstract* TYRNMapVectorLayer::GetShapeRepCode(int shapeId) {
  GDBLayer_t* gdb = GetGDBLayer();
  return composite && gdb ? composite->FindShapeRST(gdb, shapeId) : nullptr;
}

void TYRNMapVectorLayer::GetMaxDefaultSymbolMargin(double* outX, double* outY) {
  double bestX = 0.0, bestY = 0.0;
  RSTDefault* table = GetDefaultRST();
  for (int kind = 0; kind < 3; ++kind) {
    double x = 0.0, y = 0.0;
    if (!GetDefaultSymbolMargin(table, kind, &x, &y)) continue;
    bestX = std::max(bestX, x);
    bestY = std::max(bestY, y);
  }
  if (outX) *outX = bestX;
  if (outY) *outY = bestY;
}
