// How a map area keeps paper, ground and scale consistent, grows the map's
// paper to hold it, converts between paper and ground coordinates and
// computes distances and the display scale.
#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/low/imptrapcall.h"
#include "base/proj/gctpconv.h"
#include "base/proj/gctptran.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnaffine.h"
#include "base/render/objects/tyrngeoref.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvprefs.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

// One absolute tolerance serves paper lengths, ground coordinates and the scale, whatever their
// units. MoveBy and FitGroundToLayers treat a smaller difference as no change.
constexpr double kTolerance = 1e-9;
// Slack in unit-square coordinates, so it grows with the area: on an area 200 wide on paper, a
// point 0.002 outside the edge still counts as inside.
constexpr double kUnitSlack = 0.00001;
constexpr int32_t kDegrees = 10;

// Compares without regard to case and looks no further than the prefix. A null text matches
// nothing, so an unknown projection passes through the tests below as "not this kind".
bool BeginsWith(const char* text, const char* prefix) {
  return text && strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// The text belongs to the georeferencing's own projection record, so it must not be kept beyond a
// change of that record.
const char* GeosysOf(TYRNGeoref* georef) {
  const ProjInfo_t* p = georef ? georef->GetProjectionRef() : nullptr;
  return p ? p->geosys : nullptr;
}

// Both pointers must be non-null, as neither is tested here. A side without a projection makes the
// pair incompatible.
bool Compatible(TYRNGeoref* a, TYRNGeoref* b) {
  const ProjInfo_t* pa = a->GetProjectionRef();
  const ProjInfo_t* pb = b->GetProjectionRef();
  return pa && pb && ProjCompatible(pa, pb);
}

}  // namespace

// ------------------------------------------------------------- moving

void TYRNMapArea::MoveBy(double dx, double dy, int extend, int announce) {
  // Both shifts have to be negligible to skip the move. A tiny dx beside a real dy is still added,
  // and the events carry both.
  if (std::fabs(dx) < kTolerance && std::fabs(dy) < kTolerance) return;
  paperX += dx;
  paperY += dy;
  // The sheet grows before the events go out, so their receivers find paper that already holds the
  // area at its new place. The events still report the dx and dy asked for, whatever the sheet's
  // growth did to the origin.
  if (extend) ExtendPaper();
  if (!announce) return;
  auto* moved = new ANCMovedEvent(this);
  moved->DeltaX = dx;
  moved->DeltaY = dy;
  SendEvent(moved);
  if (TYRNMap* map = GetMap()) {
    auto* again = new ANCMovedEvent(map);
    again->DeltaX = dx;
    again->DeltaY = dy;
    map->SendEvent(again);
  }
}

// The shift is the wanted origin less the present one. On a sheet with origin 0 and width 200, an
// area 100 wide at paperX 20 has its wanted left edge at 100 - 50 = 50 and moves by 30. The result
// is 0 on each path, moved or not.
int TYRNMapArea::CentreOnPaper() {
  TYRNMap* map = GetMap();
  if (!map || !paperInit || !map->IsPaperInitialised()) return 0;
  TYRNPaperRect m;
  map->GetPaperRect(&m);
  const ANCRect r = GetPaperRect();
  MoveBy((m.width - m.x) / 2 - (r.x1 - r.x0) / 2 - paperX, (m.height - m.y) / 2 - (r.y1 - r.y0) / 2 - paperY, 1, 1);
  return 0;
}

void TYRNMapArea::ExtendPaper() {
  TYRNMap* map = GetMap();
  // The area's paper rectangle depends on ground and scale as well as on the paper origin, so all
  // three must be set before the sheet may be measured against it.
  if (!map || !paperInit || !groundInit || !scaleInit || !map->IsPaperInitialised()) return;
  const ANCRect r = GetPaperRect();
  TYRNPaperRect m;
  map->GetPaperRect(&m);
  bool changed = false;
  // Each edge moves outwards or stays, so the sheet never shrinks here. A sheet from 0 to 200 with
  // an area from 150 to 230 ends at 230 and keeps its left edge at 0.
  if (m.x > r.x0) m.x = r.x0, changed = true;
  if (m.width < r.x1) m.width = r.x1, changed = true;
  if (m.y > r.y0) m.y = r.y0, changed = true;
  if (m.height < r.y1) m.height = r.y1, changed = true;
  // The width and height act as the right and upper edges here: the map
  // moves every area by the negated origin, so the sheet still spans both.
  if (changed) map->SetPaperSize(m.x, m.y, m.width, m.height);
}

// Chooses the scale at which the ground's width fills the rectangle's width; the height takes no
// part and rect[3] is not read. A ground 2000 wide with a units factor of 1000 on a rectangle 200
// wide gives 1000 * 10 = 10000.
void TYRNMapArea::ZoomToPaperRect(const double* rect) {
  if (!rect) return;
  const double width = rect[2] - rect[0];
  const ANCRect size = GetGroundSize();
  const double a = std::fabs(size.x1 - size.x0) / width;
  const char* geosys = GetProjectionString();
  // For a ground in degrees GetGroundSize has already applied the units factor and a further
  // 0.001. The 1000 takes that 0.001 back, where the units factor would be counted twice.
  const double b = geosys && std::strstr(geosys, "LONG/LAT") ? 1000.0 : GetUnitsFactor();
  const double newScale = b * a;
  // A rectangle without width, or an area without ground, has no scale
  // that would fill it.
  if (!std::isfinite(newScale) || newScale <= 0) return;
  // Both values are read before SetScale runs, because the last step needs them as they were.
  const double oldScale = scale;
  const double oldFactor = scaleFactor;
  SetScale(newScale, 0);
  SetPaperOrigin(rect[0], rect[1], 0);
  // Keeps scale times scaleFactor constant: going from 50000 to 25000 turns a factor of 1 into 2.
  SetScaleFactor(oldFactor * oldScale / newScale);
}

// Hands the extents over with y0 and y1 exchanged. The flag is set but not tested here, so a
// caller such as AddLayer checks yReversed first; a second call would exchange the edges again.
void TYRNMapArea::FlipGroundY() {
  const ANCRect g = GetGroundRect();
  SetGroundExtents(g.x0, g.y1, g.x1, g.y0, 0, 1);
  yReversed = 1;
}

// Outside degrees this is the ground rectangle itself, position included, so callers must take
// differences of its edges. In degrees x1 and y1 hold the converted width and height and x0 and y0
// stay as constructed.
ANCRect TYRNMapArea::GetGroundSize() const {
  const ANCRect g = GetGroundRect();
  if (unitsIndex != kDegrees) return g;
  const double factor = GetUnitsFactor();
  ANCRect size;
  // A degree of longitude shrinks with the cosine of the latitude, taken here at the middle of the
  // area. A ground 2 degrees wide from latitude 59 to 61 has a cosine of 0.5, so it comes out half
  // as wide as it is high.
  size.x1 = factor * std::cos((g.y0 + g.y1) / 2 * M_PI / 180) * std::fabs(g.x1 - g.x0) * 0.001;
  size.y1 = factor * std::fabs(g.y1 - g.y0) * 0.001;
  return size;
}

void TYRNMapArea::GrowGroundToGeoref(TYRNGeoref* other) {
  // Ground grows only while keepScale is 1; with another setting a joining layer leaves the area's
  // extents alone.
  if (!georef || keepScale != 1 || !other) return;
  const double w = other->GetXSize();
  const double h = other->GetYSize();
  // All four raster corners are taken, since under a rotated transform two opposite corners would
  // not bound the layer's ground.
  double xs[4] = {0, w, 0, w};
  double ys[4] = {0, 0, h, h};
  for (int i = 0; i < 4; ++i) {
    double gx = 0, gy = 0;
    other->RasterToGeoref(xs[i], ys[i], &gx, &gy);
    // GrowBounds needs the corners in the area's own system, so a corner from another projection
    // is converted first.
    if (!Compatible(other, georef)) other->GeorefToGeoref(gx, gy, georef, &gx, &gy);
    xs[i] = gx;
    ys[i] = gy;
  }
  const int grew = georef->GrowBounds(4, xs, ys);
  // The paper follows the ground before the resize event is sent, so receivers see both in step.
  // The event is left out when the bounds already held all the corners.
  ExtendPaper();
  if (grew) SendEvent(new ANCResizedEvent(this));
}

// ------------------------------------------------------------- layers joining

int TYRNMapArea::AreGeorefsConvertible(TYRNGeoref* a, TYRNGeoref* b) {
  if (!a || !b) return 0;
  double ax0, ay0, ax1, ay1, bx0, by0, bx1, by1;
  if (!a->GetExtents(&ax0, &ay0, &ax1, &ay1) || !b->GetExtents(&bx0, &by0, &bx1, &by1)) return 0;
  // A centre the projections cannot take (a latitude beyond the pole) may
  // raise an error on the way: it only says that the two do not convert,
  // and must not end the request that asked.
  int both = 0;
  // The flag starts at 0 and is assigned after both conversions, so an error raised in either one
  // leaves the answer at "not convertible".
  IMPTrapCallHere([&] {
    double x, y;
    // Each centre must convert into the other's system, as a projection may work in one direction
    // and fail in the other. Corners are not tried, so a yes does not promise that the whole
    // extents convert.
    both = a->GeorefToGeoref((ax0 + ax1) / 2, (ay0 + ay1) / 2, b, &x, &y) &&
           b->GeorefToGeoref((bx0 + bx1) / 2, (by0 + by1) / 2, a, &x, &y);
  });
  return both ? 1 : 0;
}

namespace {

// Until the named warnings exist, every question answers "go on".
int Ask(int (*askWarning)(const char*), const char* name) { return askWarning ? askWarning(name) : 1; }

}  // namespace

// Returns 1 to let the layer join and 0 when a question was declined. The warned flag is raised
// only for a layer accepted despite a projection that neither matches nor converts; a layer that
// can be reprojected leaves it at 0.
int TYRNMapArea::CheckLayerProjection(TYRNGeoref* layerGeoref, int* warned) {
  if (warned) *warned = 0;
  int (*ask)(const char*) = GetMapAreaHooks().askWarning;
  const char* layerSys = GeosysOf(layerGeoref);
  if (TKVAppPreferences::GetShowProjMessage() && (BeginsWith(layerSys, "METER") || BeginsWith(layerSys, "METRE")))
    if (!Ask(ask, "DDAWARNING_LAYER_HAS_METER_PROJECTION")) return 0;
  // An area still waiting for its first layer takes that layer's projection, so there is nothing
  // to compare. The metre question comes earlier because it concerns the layer alone.
  if (fitToFirstLayer) return 1;
  const char* areaSys = GetProjectionString();
  // True when exactly one side is in pixels. This is settled before the conversion test, so such a
  // pair gets the "different projection" question without a trial conversion.
  if (BeginsWith(areaSys, "PIXEL") != BeginsWith(layerSys, "PIXEL")) {
    if (!Ask(ask, "DDAWARNING_LAYER_HAS_DIFF_PROJECTION_THAN_AREA")) return 0;
    if (warned) *warned = 1;
    return 1;
  }
  if (layerGeoref && georef && Compatible(layerGeoref, georef)) return 1;
  if (AreGeorefsConvertible(layerGeoref, georef))
    return Ask(ask, "DDAWARNING_LAYER_IS_REPROJECTABLE_INTO_AREA") ? 1 : 0;
  if (!Ask(ask, "DDAWARNING_LAYER_HAS_DIFF_PROJECTION_THAN_AREA")) return 0;
  if (warned) *warned = 1;
  return 1;
}

// ------------------------------------------------------------- conversions

int TYRNMapArea::PaperToGeoref(double x, double y, double* gx, double* gy) const {
  // The area's georeferencing works on a unit square with v counted from the top. On a paper
  // rectangle from (10, 20) to (110, 70) the point (35, 60) gives u = 0.25 and v = 1 - 40/50 =
  // 0.2.
  if (!georef) return 0;
  const ANCRect r = GetPaperRect();
  const double u = (x - r.x0) / (r.x1 - r.x0);
  const double v = 1 - (y - r.y0) / (r.y1 - r.y0);
  // The result is formed in locals, so either output may be null. Outputs are also filled for a
  // point outside the area, and the return value alone tells it apart.
  double ox = 0, oy = 0;
  const int ok = georef->RasterToGeoref(u, v, &ox, &oy);
  if (gx) *gx = ox;
  if (gy) *gy = oy;
  return ok && u >= 0 && u <= 1 && v >= 0 && v <= 1 ? 1 : 0;
}

namespace {

// A ground point on the paper rectangle of an area with that
// georeferencing; 0 outside the area or without georeferencing.
int GroundOnPaper(TYRNGeoref* georef, const ANCRect& r, double gx, double gy, double* x, double* y) {
  // The inverse of PaperToGeoref: u = 0.25 and v = 0.2 on the rectangle from (10, 20) to (110, 70)
  // come back as (35, 60). Points outside get coordinates beyond the rectangle, and a failed
  // conversion gives its (x0, y0) corner.
  double u = 0, v = 0;
  if (!georef || !georef->GeorefToRaster(gx, gy, &u, &v)) {
    if (x) *x = r.x0;
    if (y) *y = r.y0;
    return 0;
  }
  if (x) *x = r.x0 + (r.x1 - r.x0) * u;
  if (y) *y = r.y0 + (r.y1 - r.y0) * (1 - v);
  // The slack absorbs rounding in the conversion, so that a point on the area's edge is not
  // reported as outside.
  return u >= -kUnitSlack && u <= 1 + kUnitSlack && v >= -kUnitSlack && v <= 1 + kUnitSlack ? 1 : 0;
}

}  // namespace

int TYRNMapArea::GeorefToPaper(double gx, double gy, double* x, double* y) const {
  return GroundOnPaper(georef, GetPaperRect(), gx, gy, x, y);
}

int TYRNMapArea::PaperVertexToGeoref(const double* vertex, double* out) const {
  // Handles x and y only; a third value in out keeps what it had. The same holds for the array
  // forms below.
  if (!vertex || !out) return 0;
  return PaperToGeoref(vertex[0], vertex[1], &out[0], &out[1]);
}

int TYRNMapArea::GeorefVertexToPaper(const double* vertex, double* out) const {
  if (!vertex || !out) return 0;
  return GeorefToPaper(vertex[0], vertex[1], &out[0], &out[1]);
}

int TYRNMapArea::PaperRectToGeoref(const double* rect, double* out) const {
  if (!rect || !out) return 0;
  // Both corners are converted before the results are combined, so the second is written even when
  // the first lies outside. They are the images of two corners, not sorted into lower and upper.
  const int a = PaperToGeoref(rect[0], rect[1], &out[0], &out[1]);
  const int b = PaperToGeoref(rect[2], rect[3], &out[2], &out[3]);
  return a && b;
}

int TYRNMapArea::GeorefRectToPaper(const double* rect, double* out) const {
  if (!rect || !out) return 0;
  const int a = GeorefToPaper(rect[0], rect[1], &out[0], &out[1]);
  const int b = GeorefToPaper(rect[2], rect[3], &out[2], &out[3]);
  return a && b;
}

int TYRNMapArea::PaperVerticesToGeoref(const double* vertices, double* out, int count) const {
  // Vertices are x, y, z triples. A point outside makes the result 0 but does not end the loop, so
  // the later ones are still converted.
  if (!vertices || !out) return 0;
  int ok = 1;
  for (int i = 0; i < count; ++i)
    if (!PaperToGeoref(vertices[3 * i], vertices[3 * i + 1], &out[3 * i], &out[3 * i + 1])) ok = 0;
  return ok;
}

int TYRNMapArea::GeorefVerticesToPaper(const double* vertices, double* out, int count) const {
  if (!vertices || !out) return 0;
  // The paper rectangle comes from the ground extents: once for all the
  // vertices, not once each, as a shape of many vertices redraws.
  const ANCRect r = GetPaperRect();
  int ok = 1;
  for (int i = 0; i < count; ++i)
    if (!GroundOnPaper(georef, r, vertices[3 * i], vertices[3 * i + 1], &out[3 * i], &out[3 * i + 1])) ok = 0;
  return ok;
}

int TYRNMapArea::RasterVerticesToGeoref(const double* vertices, double* out, int count) const {
  // Without georeferencing this succeeds and writes nothing to out. Unlike the paper conversions
  // it stops at the first failure, leaving the entries from there on unfinished.
  if (!georef) return 1;
  if (!vertices || !out) return 0;
  for (int i = 0; i < count; ++i)
    if (!georef->RasterToGeoref(vertices[3 * i], vertices[3 * i + 1], &out[3 * i], &out[3 * i + 1])) return 0;
  return 1;
}

namespace {

// A georeferencing in geographic coordinates on the area's earth model.
TYRNGeoref* NewLatLong(TYRNGeoref* area) {
  // The caller owns the result, which has no parent, and must end it with DestroyNow. Null comes
  // back when the area has no georeferencing or projection, which also covers the callers' own
  // null georef.
  const char* geosys = GeosysOf(area);
  if (!geosys) return nullptr;
  char model[8] = "D000";
  GetEarthModel(geosys, model);
  char text[24];
  // Puts the earth model in the last columns of a 12-character text, such as "LONG    D000". Using
  // the area's model keeps the coordinates on the area's own earth model.
  std::snprintf(text, sizeof text, "LONG    %4s", model);
  ProjInfo_t projection;
  Geosys2ProjInfo(&projection, text, 0, 0, 1, 1);
  auto* latLong = new TYRNGeoref(nullptr, "LatLongProj");
  latLong->SetProjection(&projection);
  return latLong;
}

// Converts in place, z included, and stops at the first failure. The vertices before it are then
// already in the new system and the rest in the old one, so a caller must not go on using the
// array after a 0.
int ConvertVertices(TYRNGeoref* from, TYRNGeoref* to, double* vertices, int count) {
  int ok = 1;
  for (int i = 0; i < count && ok; ++i) {
    double* v = vertices + 3 * i;
    ok = from->GeorefToGeoref(v[0], v[1], v[2], to, &v[0], &v[1], &v[2]);
  }
  return ok;
}

}  // namespace

int TYRNMapArea::VerticesToLatLong(double* vertices, int count) {
  if (!vertices) return 0;
  TYRNGeoref* latLong = NewLatLong(georef);
  if (!latLong) return 0;
  const int ok = ConvertVertices(georef, latLong, vertices, count);
  latLong->DestroyNow();
  return ok;
}

int TYRNMapArea::VerticesFromLatLong(double* vertices, int count) {
  if (!vertices) return 0;
  TYRNGeoref* latLong = NewLatLong(georef);
  if (!latLong) return 0;
  const int ok = ConvertVertices(latLong, georef, vertices, count);
  latLong->DestroyNow();
  return ok;
}

// ------------------------------------------------------------- distances

double TYRNMapArea::PaperToGround(double d) const {
  // A 0 also stands for an area whose ground, paper or scale is not set. With a scale of 10000 and
  // a units factor of 1000, 5 on paper is 50 on the ground.
  if (!groundInit || !paperInit || !scaleInit) return 0;
  return d * scale / GetUnitsFactor();
}

double TYRNMapArea::GroundToPaper(double d) const {
  // The scale is the divisor here, so one close to 0 gives 0 instead of an unbounded length.
  if (!groundInit || !paperInit || !scaleInit || std::fabs(scale) < kTolerance) return 0;
  return GetUnitsFactor() * d / scale;
}

int TYRNMapArea::ContainsPaperPoint(const double* vertex) const {
  if (!vertex) return 0;
  const ANCRect r = GetPaperRect();
  return vertex[0] >= r.x0 - kTolerance && vertex[0] <= r.x1 + kTolerance && vertex[1] >= r.y0 - kTolerance &&
                 vertex[1] <= r.y1 + kTolerance
             ? 1
             : 0;
}

int TYRNMapArea::ClampToArea(double* x, double* y) const {
  if (!x || !y) return 0;
  // Compares exactly, without the tolerance of ContainsPaperPoint, so a point that one accepts may
  // still be moved here by a hair and reported as moved.
  const ANCRect r = GetPaperRect();
  int moved = 0;
  if (*x < r.x0) *x = r.x0, moved = 1;
  if (*x > r.x1) *x = r.x1, moved = 1;
  if (*y < r.y0) *y = r.y0, moved = 1;
  if (*y > r.y1) *y = r.y1, moved = 1;
  return moved;
}

double TYRNMapArea::DisplayScaleFromZoom(double scaleValue, double zoom) {
  const double n = std::round(scaleValue / zoom);
  if (n <= 0) return n * 0.01;
  if (n <= 10) return n;
  // Finds the power of ten below n, starting from 10. An exact power stays in the lower decade:
  // 1000 ends with h = 100, so whole numbers up to 1000 are returned unrounded.
  double h = 10;
  while (n / (10 * h) > 1) h *= 10;
  if (h <= 100) return n;
  // For n = 123456, h is 100000 and step is 1000, so 123.456 rounds to 123 and the result is
  // 123000.
  const double step = h / 100;
  // Three significant digits.
  return static_cast<double>(static_cast<int64_t>(step * std::floor(n / step + 0.5)));
}

double TYRNMapArea::GetDisplayScale(TYRNObject* viewLayer, int asScale) const {
  const TYRNMapAreaHooks& seams = GetMapAreaHooks();
  const double resolution = seams.displayResolution ? seams.displayResolution() : 0;
  TYRNMap* map = GetMap();
  if (resolution == 0 || !map) return 0;
  TYRNPaperRect paper;
  map->GetPaperRect(&paper);
  double raster = seams.viewLayerRasterWidth && viewLayer ? seams.viewLayerRasterWidth(viewLayer) : 0;
  if (raster <= 0) raster = 1;
  const double zoom = raster / (paper.width * resolution * 0.002873728375193977);
  // Unless a scale is asked for or the active view shows one, the answer is the zoom itself to two
  // decimals, 1.2345 becoming 1.23. Callers must know which of the two they receive.
  if (!asScale && !(seams.activeViewShowsScale && seams.activeViewShowsScale())) return std::round(zoom * 100) * 0.01;
  return DisplayScaleFromZoom(scale, zoom);
}

// ------------------------------------------------------------- layers

namespace {

// Null covers a missing layer, an unset hook and a layer without georeferencing alike.
TYRNGeoref* LayerGeorefOf(TYRNObject* layer) {
  const TYRNMapAreaHooks& seams = GetMapAreaHooks();
  return layer && seams.layerGeoref ? seams.layerGeoref(layer) : nullptr;
}

}  // namespace

int TYRNMapArea::PaperToLayerGeoref(double x, double y, TYRNObject* layer, double* gx, double* gy) const {
  double ox = 0, oy = 0;
  // The return value tells whether the paper point lies inside the area, and the step into the
  // layer's system does not alter it. A layer without its own georeferencing gets the area's
  // coordinates.
  const int ok = PaperToGeoref(x, y, &ox, &oy);
  TYRNGeoref* own = LayerGeorefOf(layer);
  if (own && georef && !own->IsGeosysCompatible(georef)) georef->GeorefToGeoref(ox, oy, own, &ox, &oy);
  if (gx) *gx = ox;
  if (gy) *gy = oy;
  return ok;
}

int TYRNMapArea::PaperVerticesToLayerGeoref(const double* vertices, TYRNObject* layer, double* out, int count) const {
  if (!vertices || !out) return 0;
  int ok = 1;
  for (int i = 0; i < count; ++i)
    if (!PaperToLayerGeoref(vertices[3 * i], vertices[3 * i + 1], layer, &out[3 * i], &out[3 * i + 1])) ok = 0;
  return ok;
}

int TYRNMapArea::LayerGeorefToPaper(TYRNObject* layer, double gx, double gy, double* x, double* y) const {
  if (!georef || !layer) return 0;
  TYRNGeoref* own = LayerGeorefOf(layer);
  if (own && !own->IsGeosysCompatible(georef)) own->GeorefToGeoref(gx, gy, georef, &gx, &gy);
  return GeorefToPaper(gx, gy, x, y);
}

int TYRNMapArea::GeorefToLayerRaster(TYRNObject* layer, double x, double y, double* pixel, double* line) const {
  TYRNGeoref* own = LayerGeorefOf(layer);
  if (!own || !georef) return 0;
  // The parameters serve as working copies: first into the layer's system, then onto its raster.
  // The outputs are written only after both steps succeed.
  if (!own->IsGeosysCompatible(georef) && !georef->GeorefToGeoref(x, y, own, &x, &y)) return 0;
  if (!own->GeorefToRaster(&x, &y, 1)) return 0;
  if (pixel) *pixel = x;
  if (line) *line = y;
  return 1;
}

// Vertices are x, y pairs here, not the triples of the other conversions, and are changed in
// place. A failed point makes the result 0 while the rest are still transformed.
int TYRNMapArea::TransformVertices(TYRNObject* layer, double* vertices, int count, int toArea) const {
  TYRNGeoref* own = LayerGeorefOf(layer);
  if (!own || !georef || !vertices || !own->GetProjectionRef() || !georef->GetProjectionRef()) return 0;
  // The engine completes the records it is given, so it works on copies.
  ProjInfo_t layerSys = *own->GetProjectionRef();
  ProjInfo_t areaSys = *georef->GetProjectionRef();
  ProjInfo_t* from = toArea ? &layerSys : &areaSys;
  ProjInfo_t* to = toArea ? &areaSys : &layerSys;
  int ok = 1;
  for (int i = 0; i < count; ++i) {
    double* v = vertices + 2 * i;
    if (!GCTPTransform(from, v[0], v[1], to, &v[0], &v[1])) ok = 0;
  }
  return ok;
}

int TYRNMapArea::TransformRect(TYRNObject* layer, double* lower, double* upper, int toArea) const {
  TYRNGeoref* own = LayerGeorefOf(layer);
  // Compatible systems also return 0, with the box untouched, so 0 does not by itself mean
  // failure.
  if (!own || !georef || !lower || !upper || Compatible(own, georef)) return 0;
  // The midpoints of the lower and upper edges join two opposite corners, because a straight edge
  // may bow in the other projection and reach furthest in its middle.
  double points[8] = {
      lower[0], lower[1], upper[0], upper[1], (lower[0] + upper[0]) / 2, lower[1], (lower[0] + upper[0]) / 2, upper[1]};
  for (int i = 0; i < 4; ++i) {
    // A point that does not transform keeps its place in the box.
    double p[2] = {points[2 * i], points[2 * i + 1]};
    if (TransformVertices(layer, p, 1, toArea)) points[2 * i] = p[0], points[2 * i + 1] = p[1];
  }
  lower[0] = upper[0] = points[0];
  lower[1] = upper[1] = points[1];
  for (int i = 1; i < 4; ++i) {
    lower[0] = std::min(lower[0], points[2 * i]);
    upper[0] = std::max(upper[0], points[2 * i]);
    lower[1] = std::min(lower[1], points[2 * i + 1]);
    upper[1] = std::max(upper[1], points[2 * i + 1]);
  }
  return 1;
}

// Shrinks the ground to what the other layers cover. The layer passed as except is skipped because
// RemoveLayer calls this while it is still a child.
void TYRNMapArea::FitGroundToLayers(TYRNObject* except) {
  if (!georef || keepScale != 1) return;
  XOMArray* layers = GetChildrenMatching(nullptr, "TYRNMapLayer");
  if (!layers) return;
  bool any = false;
  ANCRect u;
  for (int i = 0; i < layers->GetCount(); ++i) {
    auto* layer = static_cast<TYRNObject*>((*layers)[i]);
    TYRNGeoref* own = layer == except ? nullptr : LayerGeorefOf(layer);
    ANCRect r;
    if (!own || !own->GetExtents(&r.x0, &r.y0, &r.x1, &r.y1)) continue;
    if (!Compatible(own, georef)) {
      own->GeorefToGeoref(r.x0, r.y0, georef, &r.x0, &r.y0);
      own->GeorefToGeoref(r.x1, r.y1, georef, &r.x1, &r.y1);
    }
    // The first usable layer seeds the union; otherwise the starting values of u would be counted
    // as ground.
    if (!any) u = r;
    u.x0 = std::min(u.x0, r.x0);
    u.y0 = std::min(u.y0, r.y0);
    u.x1 = std::max(u.x1, r.x1);
    u.y1 = std::max(u.y1, r.y1);
    any = true;
  }
  delete layers;
  if (!any) return;
  const ANCRect g = GetGroundRect();
  // Cutting the union with the present ground means the area can shrink but not grow: layers over
  // 0 to 50 in a ground of 10 to 100 leave 10 to 50.
  ANCRect n{std::max(u.x0, g.x0), std::max(u.y0, g.y0), std::min(u.x1, g.x1), std::min(u.y1, g.y1)};
  const bool differs = std::fabs(n.x0 - g.x0) >= kTolerance || std::fabs(n.y0 - g.y0) >= kTolerance ||
                       std::fabs((n.x1 - n.x0) - (g.x1 - g.x0)) >= kTolerance ||
                       std::fabs((n.y1 - n.y0) - (g.y1 - g.y0)) >= kTolerance;
  // Layers that miss the area leave nothing to fit to.
  if (!differs || !(n.x1 > n.x0 && n.y1 > n.y0)) return;
  // This projection gets its corners with both axes exchanged. AdoptLayerGeoref applies the same
  // exchange, and the two must agree, or removing a layer would turn the ground round.
  if (!generationArea && BeginsWith(GetProjectionString(), "KROV"))
    georef->SetULLRCorners(n.x1, n.y0, n.x0, n.y1);
  else
    georef->SetULLRCorners(n.x0, n.y1, n.x1, n.y0);
  SendEvent(new ANCResizedEvent(this));
}

void TYRNMapArea::CheckLayerReprojectable(TYRNObject* layer) {
  TYRNGeoref* own = LayerGeorefOf(layer);
  if (!own) return;
  const TYRNMapAreaHooks& seams = GetMapAreaHooks();
  const int valid = seams.layerHasValidExtents ? seams.layerHasValidExtents(layer) : 1;
  const int showable = valid && georef && (Compatible(own, georef) || own->Projectable(georef));
  // Drawable is set either way, while displayable is only switched off, so a layer that becomes
  // showable again is not shown by this call. AddLayer relies on the drawable state being fresh.
  if (seams.setLayerDrawable) seams.setLayerDrawable(layer, showable ? 1 : 0);
  if (!showable && seams.setLayerDisplayable) seams.setLayerDisplayable(layer, 0);
}

void TYRNMapArea::AdoptLayerGeoref(TYRNObject* layer) {
  TYRNGeoref* own = LayerGeorefOf(layer);
  if (!own) return;
  // Measured before the georeferencing is replaced, since the paper rectangle is derived from it
  // and the old frame is needed for the fit at the end.
  const ANCRect before = GetPaperRect();
  if (georef) {
    // The area lets go of the old georeferencing before it is destroyed, and starts watching the
    // new one as soon as it exists.
    ForgetGeoref();
    georef->DestroyNow();
  }
  georef = new TYRNGeoref(this, "GeorefRegion");
  WatchGeoref();
  const TYRNMapAreaHooks& seams = GetMapAreaHooks();
  // For a rotated raster source only the projection and the upright extents are taken, so the area
  // itself stays unrotated.
  if (layer->IsA("TYRNMapRasterLayer") && seams.layerSourceRotated && seams.layerSourceRotated(layer)) {
    double x0 = 0, y0 = 0, x1 = 1, y1 = 1;
    own->GetExtents(&x0, &y0, &x1, &y1);
    if (own->GetProjectionRef()) georef->SetProjection(own->GetProjectionRef());
    if (IsGroundRectUsable(x0, y0, x1, y1)) georef->SetULLRCorners(x0, y1, x1, y0);
  } else {
    georef->SetFrom(own);
    // The layer's transform counts in pixels while the area's raster is 1 by 1, so it is stretched
    // by the raster size: 500 columns of 10 ground units become 5000 units across the unit square.
    if (TYRNAffineTransform* affine = georef->GetAffineTransformRef())
      if (own->GetXSize() != 0 && own->GetYSize() != 0) affine->Scale(own->GetXSize(), own->GetYSize());
  }
  if (georef->GetProjectionRef()) SetUnitsFromProjection();
  georef->SetXYSize(1, 1);
  groundInit = 1;
  // The tests on the edges leave alone a ground whose axes already run backwards, which would
  // otherwise be exchanged back.
  const ANCRect g = GetGroundRect();
  if (!generationArea && BeginsWith(GetProjectionString(), "KROV") && g.x1 > g.x0 && g.y1 > g.y0)
    georef->SetULLRCorners(g.x1, g.y0, g.x0, g.y1);
  // Fits the new ground inside the old paper frame. A frame of 200 by 100 and a ground now taking
  // 300 by 300 give a factor of 300/100 = 3, and at three times the scale the area is 100 by 100.
  if (fitToFirstLayer) {
    const ANCRect after = GetPaperRect();
    const double ow = before.x1 - before.x0, oh = before.y1 - before.y0;
    const double nw = after.x1 - after.x0, nh = after.y1 - after.y0;
    // SetScale refuses what a frame without size would give.
    SetScale(scale * (ow / oh >= nw / nh ? nh / oh : nw / ow), 0);
  }
  // From here on further layers are checked against the area's projection instead of replacing it.
  fitToFirstLayer = 0;
}
