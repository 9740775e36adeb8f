// The building and erasing modes: digitizing with snapping or the grid, tracing along an existing line, and
// committing the figure as a vector shape or burnt into a raster layer as one undo step.
#include "cv/editing/pedbuild.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/measures.h"
#include "base/gdb/vector/nearest.h"
#include "base/low/nls.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnnodata.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrnundo.h"
#include "base/render/renderers/viewlayer.h"
#include "base/xom/containers.h"
#include "base/xom/rect.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/digitizepolyline.h"
#include "cv/editing/digitizeshapes.h"
#include "cv/mapmodel/drawstyleset.h"
#include "cv/mapmodel/fmowner.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprasterlayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/pixelburn.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rasterediting.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/wuxview.h"

namespace {

// One absolute tolerance serves lengths, ring areas and coordinate differences alike.
constexpr double kTolerance = 1e-9;
// Pixels within which a press or motion counts as on the traced point.
constexpr double kTraceReach = 5.0;

TYRNMap* ActiveMap() {
  TYRNWUXView* view = TYRNGetActiveWUXView();
  return view ? dynamic_cast<TYRNMap*>(view->GetMap()) : nullptr;
}

// Null when there is no map in the active view or its current layer is of neither class.
TYRNObject* CurrentLayer() {
  TYRNMap* map = ActiveMap();
  return map ? map->GetCurrentLayer("TYRNMapVectorLayer|TYRNMapRasterLayer") : nullptr;
}

unsigned LayerType(TYRNMapVectorLayer* layer) {
  GDBLayer_t* gdb = layer ? layer->GetGDBLayer() : nullptr;
  return gdb ? GDBGetLayerType(gdb, 0) : 0;
}

// The view position of the event, snapped onto the shape (-1: any) with
// the markers, or its layout-grid position when that fails.
int SnapOrGrid(PEDMode* mode, TKVMouseButtonEvent* event, TYRNMapVectorLayer* layer, int* shape,
               DigitizePolyline* circle, DigitizePolyline* square, double* x, double* y) {
  *x = event->RasterX;
  *y = event->RasterY;
  // On success x and y hold the snapped position. Otherwise they are put back to the event's
  // position before the grid is tried.
  if (mode->SnapInLayerAt(event, x, y, circle, square, layer, shape)) return 1;
  *x = event->RasterX;
  *y = event->RasterY;
  TYRNWUXView* view = TYRNGetActiveWUXView();
  double gx = *x, gy = *y;
  if (view && view->GetCursor() && view->GetCursor()->SnapToGrid(*x, *y, &gx, &gy)) *x = gx, *y = gy;
  // Returned even when the grid moved the point, so a result of 1 means a snap onto a shape and
  // nothing else.
  return 0;
}

// Painting needs a pixel value the current raster layer can hold; the
// check may ask the user to change it. Vector layers need nothing.
int RasterCheck() {
  TYRNObject* layer = CurrentLayer();
  if (!layer || !layer->IsA("TYRNMapRasterLayer")) return 1;
  TYRNRasterEditing* paint = GetRasterEditing();
  return paint && paint->CheckPixelValue() ? 1 : 0;
}

// Goes from the view to the view layer's raster and from there to paper coordinates; both commits
// start their conversion with this.
void ViewToPaper(TYRNWUXView* view, TYRNViewLayer* viewLayer, double x, double y, double* px, double* py) {
  double rx = 0, ry = 0;
  view->ViewToViewLayer(x, y, &rx, &ry);
  viewLayer->RasterToMap(rx, ry, px, py);
}

}  // namespace

// Keeps degenerate figures out of a layer: types 3 and 5 take exactly one vertex, and types 1, 2,
// 4 and 6 need at least two.
int PEDBuildShapeFitsLayerType(unsigned type, int n, const GDBVertex* v) {
  if (n < 1 || !v) return 0;
  if (type == 3 || type == 5) return n < 2;
  if ((type == 1 || type == 2 || type == 4 || type == 6) && n == 1) return 0;
  if (type == 1) return std::fabs(GDBCompute2DLength(v, n)) >= kTolerance;
  if (type == 2) {
    // Two equal points are not treated as a ring; they fail the length test below instead.
    const bool closed =
        n > 2 && std::fabs(v[0].x - v[n - 1].x) <= kTolerance && std::fabs(v[0].y - v[n - 1].y) <= kTolerance;
    // A closed figure must enclose something: (0,0) (1,0) (0,0) has length 2 but area 0 and is
    // refused, while a closed unit square passes with area 1.
    if (closed) return std::fabs(GDBComputeRingArea(v, n)) >= kTolerance;
    return std::fabs(GDBCompute2DLength(v, n)) >= kTolerance;
  }
  return 1;
}

PEDBuild::PEDBuild(TYRNObject* parent, const char* name) : PEDMeasure(parent, name) {
  static const int registered = [] {
    GetTYRNRegistry()->RegisterClass(nullptr, "PEDBuild", "PEDMeasure", nullptr);
    return 1;
  }();
  (void)registered;
}

// LeavingMode() sets these pointers to null after deleting them, so destroying the mode afterwards
// deletes nothing twice.
PEDBuild::~PEDBuild() {
  delete traceLine;
  delete traceCircle;
  delete traceSquare;
}

TYRNObject* PEDBuild::Create(TYRNObject* parent, const char* name, PTNSubTree*) { return new PEDBuild(parent, name); }

void PEDBuild::ClearTrace() {
  for (DigitizePolyline* d : {traceLine, traceCircle, traceSquare})
    if (d) d->Reset();
  tracedShape = -1;
  tracedPoint = GDBVertex{0, 0, 0};
}

void PEDBuild::EnteringMode() {
  PEDMeasure::EnteringMode();
  // Created only when absent, so entering the mode again without leaving it reuses the figures.
  if (!traceLine) traceLine = new DigitizePolyline(1, 0, 2, nullptr);
  if (!traceCircle) traceCircle = new DigitizeCircle(1, 0, 0.7, nullptr);
  if (!traceSquare) traceSquare = new DigitizeSquare(1, 0, nullptr);
  tracedShape = -1;
  tracedPoint = GDBVertex{0, 0, 0};
}

void PEDBuild::LeavingMode() {
  PEDMeasure::LeavingMode();
  erase = 0;
  delete traceLine;
  delete traceCircle;
  delete traceSquare;
  traceLine = traceCircle = traceSquare = nullptr;
  tracedShape = -1;
  tracedPoint = GDBVertex{0, 0, 0};
}

// Also forgets the traced shape, so code that needs tracedShape after a reset has to save it
// first, as CommitVector() does.
void PEDBuild::Reset() {
  PEDMeasure::Reset();
  ClearTrace();
}

// Tracing works on layers of type 2 or 4 only. With no layer LayerType() gives 0, which fails the
// test too.
TYRNMapVectorLayer* PEDBuild::LineLayer() const {
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(CurrentLayer());
  const unsigned type = LayerType(layer);
  return type == 2 || type == 4 ? layer : nullptr;
}

int PEDBuild::IsTracing() const {
  const int kind = GetShapeKind();
  return (kind == 2 || kind == 3) && LineLayer();
}

int PEDBuild::LeftButtonPressed(TKVMouseButtonEvent* event) {
  // The raster check comes before any vertex is taken, so a press with no usable pixel value adds
  // nothing to the figure.
  if (!event || !digitizer || !RasterCheck()) return 0;
  digitizer->SetModifiers(event->Modifiers);
  // Only the first press of a traced figure snaps here; later presses and untraced kinds go
  // through the base class.
  if (digitizer->GetVertexCount() > 0 || !IsTracing()) {
    PEDMeasure::LeftButtonPressed(event);
  } else {
    TYRNMapVectorLayer* layer = LineLayer();
    const unsigned type = LayerType(layer);
    // On a type 2 layer any shape may be hit, so -1 is passed. On type 4 the search starts from
    // the shape already being traced.
    int shape = type >= 1 && type <= 3 ? -1 : tracedShape;
    double x = 0, y = 0;
    snapped = SnapOrGrid(this, event, layer, &shape, traceCircle, traceSquare, &x, &y);
    cursorX = x;
    cursorY = y;
    // A press that misses every shape also drops an earlier traced shape, so Finish() will not add
    // a traced end point.
    tracedShape = snapped ? shape : -1;
    // Measured before the point is added, and added to the length only if the digitizer accepts
    // the point.
    const double d = Measure(cursorX, cursorY);
    if (digitizer->AddViewPoint(cursorX, cursorY)) length += d;
  }
  // A maximum of 0 means no limit, and such figures are ended by a double click or Enter.
  // Otherwise the press that supplies the last vertex commits at once.
  if (digitizer->GetMaxCount() > 0 && digitizer->GetVertexCount() >= digitizer->GetMaxCount()) Commit();
  return 0;
}

int PEDBuild::Motion(TKVMouseButtonEvent* event) {
  PEDMeasure::Motion(event);
  if (!event || !digitizer || !IsTracing()) return 0;
  TYRNMapVectorLayer* layer = LineLayer();
  const unsigned type = LayerType(layer);
  int shape = type >= 1 && type <= 3 ? -1 : tracedShape;
  double x = 0, y = 0;
  SnapOrGrid(this, event, layer, &shape, traceCircle, traceSquare, &x, &y);
  // Two snap results may compete here: the cursor position held by the mode and the point just
  // found on the traced shape. The branches below merge them when they lie close together.
  if (snapped) {
    TKVApp* app = GetTKVApp();
    const double t = app ? app->GetPickTolerance() : 1.0;
    // With a small pick tolerance the traced point wins if each axis is within 5 pixels; with a
    // larger one the cursor wins if the straight distance is within the tolerance. An offset of
    // (4,4), about 5.7 pixels, favours the traced point at tolerance 3 and the cursor at 8.
    if (t <= kTraceReach && std::fabs(x - cursorX) <= kTraceReach && std::fabs(y - cursorY) <= kTraceReach) {
      if (circleMarker) circleMarker->Reset();
      if (squareMarker) squareMarker->Reset();
      cursorX = x;
      cursorY = y;
      digitizer->MoveTo(cursorX, cursorY);
    } else if (t > kTraceReach && std::hypot(x - cursorX, y - cursorY) <= t) {
      traceCircle->Reset();
      traceSquare->Reset();
      x = cursorX;
      y = cursorY;
    }
  }
  // Kept in view coordinates for Finish(), which uses it as the end point of the traced figure.
  tracedPoint = GDBVertex{x, y, 0};
  // The preview line is rebuilt on each motion, from the digitizer's current point to the traced
  // point.
  if (digitizer->GetVertexCount() > 0 && traceLine) {
    traceLine->Reset();
    const GDBVertex from = digitizer->GetCurrentViewPoint();
    traceLine->AddViewPoint(from.x, from.y);
    traceLine->AddViewPoint(x, y);
  }
  return 0;
}

void PEDBuild::Finish(int doubleClick) {
  if (!digitizer) return;
  if (IsTracing()) {
    // With no first vertex there is no trace to end, so the commit is skipped.
    if (digitizer->GetVertexCount() == 0) return;
    if (tracedShape != -1) {
      int n = 0;
      std::unique_ptr<GDBVertex, decltype(&std::free)> v(digitizer->GetVertices(&n), &std::free);
      // The presses of a double click have already put a vertex near the end, which would nearly
      // repeat the traced point. With the last vertex at (100,50) and the traced point at (103,48)
      // both differences are within 5, so the vertex is replaced. Enter adds no vertex, so nothing
      // is removed for it.
      if (doubleClick && n > 0 && std::fabs(v.get()[n - 1].x - tracedPoint.x) <= kTraceReach &&
          std::fabs(v.get()[n - 1].y - tracedPoint.y) <= kTraceReach)
        digitizer->RemoveLastPoint();
      digitizer->AddViewPoint(tracedPoint.x, tracedPoint.y);
      MoveViewerCursor(tracedPoint.x, tracedPoint.y);
    }
  }
  Commit();
}

int PEDBuild::LeftDoubleClick(TKVMouseButtonEvent* event) {
  if (event) Finish(1);
  return 0;
}

int PEDBuild::EnterPressed(WUXKeyEvent*) {
  Finish(0);
  return 0;
}

int PEDBuild::LeftDragReleased(TKVMouseButtonEvent* event) {
  if (!RasterCheck()) return 0;
  PEDMeasure::LeftDragReleased(event);
  // A drag can supply the last vertex a figure needs, so the same limit is tested here as after a
  // press.
  if (digitizer && digitizer->GetMaxCount() > 0 && digitizer->GetVertexCount() >= digitizer->GetMaxCount()) Commit();
  return 0;
}

// CompletedRefresh() walks the same three figures with the same scroll offsets; a figure added to
// one of them belongs in the other too.
void PEDBuild::ImpendingRefresh(XOMRect* rect) {
  for (DigitizePolyline* d : {traceLine, traceCircle, traceSquare})
    if (d) d->ImpendingRefresh(rect, GetScrollX(), GetScrollY());
  PEDMeasure::ImpendingRefresh(rect);
}

void PEDBuild::CompletedRefresh(XOMRect* rect) {
  for (DigitizePolyline* d : {traceLine, traceCircle, traceSquare})
    if (d) d->CompletedRefresh(rect, GetScrollX(), GetScrollY());
  PEDMeasure::CompletedRefresh(rect);
}

// Passes on tracedShape, so CommitVector() must have restored it by the time this is called.
int PEDBuild::AddShape(TYRNMapVectorLayer* layer, int count, const GDBVertex* vertices) {
  return layer ? layer->AddShape(tracedShape, count, vertices, nullptr, 0) : -1;
}

// With neither kind of layer current nothing happens, and the digitized figure stays.
void PEDBuild::Commit() {
  TYRNObject* layer = CurrentLayer();
  if (layer && layer->IsA("TYRNMapRasterLayer"))
    CommitRaster();
  else if (dynamic_cast<TYRNMapVectorLayer*>(layer))
    CommitVector();
}

void PEDBuild::CommitVector() {
  TYRNWUXView* view = TYRNGetActiveWUXView();
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(CurrentLayer());
  TYRNViewLayer* viewLayer = view ? view->GetViewLayerRef() : nullptr;
  if (!view || !viewLayer || !layer || !digitizer) return;
  int n = 0;
  // The vertices are taken out before Reset() clears the figure, and the list is released with
  // free().
  std::unique_ptr<GDBVertex, decltype(&std::free)> v(digitizer->GetVertices(&n), &std::free);
  const int traced = tracedShape;
  Reset();
  // Reset() has set this to -1, but AddShape() still needs it. Both the refusal below and the end
  // of the method clear it again, so it cannot reach the next figure.
  tracedShape = traced;
  if (!v || n == 0) return;
  TYRNMapArea* area = layer->GetArea();
  // Tested while the vertices are still in view coordinates, so the tolerance applies to lengths
  // and areas on the screen and not in the layer.
  if (!area || !PEDBuildShapeFitsLayerType(LayerType(layer), n, v.get())) {
    tracedShape = -1;
    return;
  }
  // Converts in place from view to paper and from paper to the layer's own georeference.
  for (int i = 0; i < n; ++i) {
    double px = 0, py = 0, gx = 0, gy = 0;
    ViewToPaper(view, viewLayer, v.get()[i].x, v.get()[i].y, &px, &py);
    area->PaperToLayerGeoref(px, py, layer, &gx, &gy);
    v.get()[i].x = gx;
    v.get()[i].y = gy;
  }
  // The undo step and the mark have to come before AddShape(), so that the new shape falls inside
  // the step. Without an undo manager the shape is still added.
  if (TYRNUndoManager* manager = TYRNUndoManager::Get())
    manager->StartNewUndoStep("@PEDBuildVector:Commit Vector", layer);
  layer->UndoMark();
  // The shared drawing settings are adjusted only when the layer has no representation code of its
  // own. A single point with text inactive sets the flag to 1, anything else sets it to 0.
  const char* code = layer->GetDrawingRepCode();
  if (!code || !*code)
    if (TYRNMap* map = ActiveMap()) {
      DrawStyleSet& set = map->GetDrawingSettings();
      set.SetSpareFlag(n == 1 && set.GetTextActive() == 0 ? 1 : 0);
    }
  AddShape(layer, n, v.get());
  tracedShape = -1;
}

void PEDBuild::CommitRaster() {
  TYRNRasterEditing* paint = GetRasterEditing();
  TYRNEraseEditing* wipe = GetEraseEditing();
  TYRNWUXView* view = TYRNGetActiveWUXView();
  TYRNViewLayer* viewLayer = view ? view->GetViewLayerRef() : nullptr;
  auto* layer = dynamic_cast<TYRNMapRasterLayer*>(CurrentLayer());
  TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
  // Checked before the digitizer is touched, so the figure is not lost when something is absent.
  if (!paint || !wipe || !viewLayer || !area) return;

  std::vector<TYRNRasterLayer*> sources;
  {
    std::unique_ptr<XOMArray> all(layer->GetSourceLayers());
    // Takes at most the first three sources, and one that is not a raster layer abandons the
    // commit.
    for (int i = 0; all && i < all->GetCount() && i < 3; ++i) {
      auto* raster = dynamic_cast<TYRNRasterLayer*>(static_cast<XOMObject*>((*all)[i]));
      if (!raster) return;
      sources.push_back(raster);
    }
  }
  if (sources.empty()) return;
  // A grey layer shows one image three times: it is painted once.
  if (sources.size() == 3 && sources[0] == sources[1] && sources[1] == sources[2]) sources.resize(1);
  std::vector<TYRNTileLayer*> tiles;
  std::vector<double> noData;
  for (TYRNRasterLayer* raster : sources) {
    // The full resolution tiles are preferred; the ordinary tile layer is used when there are
    // none.
    TYRNTileLayer* full = raster->GetFullResTileLayerRef();
    if (!full) full = raster->GetTileLayerRef();
    if (!full) return;
    tiles.push_back(full);
    TransparencyNoDataValueIF* background = full->GetTileBGValue2();
    // Erasing writes this value, so a source without a valid no-data value is erased to 0.0.
    noData.push_back(background && background->IsValidNoDataValue() ? background->GetNoDataValue() : 0.0);
    raster->DestroyHistogram(nullptr);
  }

  TYRNGeoref* fileGeoref = sources[0]->GetFileGeorefRef();
  TYRNGeoref* areaGeoref = area->GetGeorefRef();
  if (!fileGeoref || !areaGeoref || !digitizer) return;
  // Asked again at commit time; a refusal discards the figure instead of leaving it half finished.
  if (!paint->CheckPixelValue()) {
    Reset();
    return;
  }
  const int kind = GetShapeKind();
  int n = 0;
  std::unique_ptr<GDBVertex, decltype(&std::free)> taken(digitizer->GetVertices(&n), &std::free);
  Reset();
  if (!taken || n <= 1) return;

  // Size and georeference of the first source stand for all of them, so the sources must share one
  // pixel grid.
  const int width = sources[0]->GetXSize();
  const int height = sources[0]->GetYSize();
  if (width <= 0 || height <= 0) return;
  std::vector<GDBVertex> v(taken.get(), taken.get() + n);
  // The points pass through paper and the area's georeference, then into the file's system, and
  // finally become pixel positions below.
  for (GDBVertex& p : v) {
    double px = 0, py = 0;
    ViewToPaper(view, viewLayer, p.x, p.y, &px, &py);
    area->PaperToGeoref(px, py, &p.x, &p.y);
    p.z = 0;
  }
  TYRNGeorefVerticesToSystem(areaGeoref, fileGeoref, v.data(), static_cast<int>(v.size()));
  // Starts as an inverted box, so the first point sets all four sides.
  int x0 = width, y0 = height, x1 = 0, y1 = 0;
  for (GDBVertex& p : v) {
    double rx = 0, ry = 0;
    fileGeoref->GeorefToRaster(p.x, p.y, &rx, &ry);
    // A point off the image is drawn just inside its edge, so that a
    // stroke past the edge still paints the border pixels.
    p.x = rx <= 0 ? 0.4 : rx >= width ? width - 0.4 : rx;
    // On an image 200 pixels high, -7 becomes 0.4 and 230 becomes 199.6, which still fall in rows
    // 0 and 199.
    p.y = ry <= 0 ? 0.4 : ry >= height ? height - 0.4 : ry;
    p.z = 0;
    x0 = std::min(x0, static_cast<int>(std::floor(p.x)));
    y0 = std::min(y0, static_cast<int>(std::floor(p.y)));
    x1 = std::max(x1, static_cast<int>(std::ceil(p.x)));
    y1 = std::max(y1, static_cast<int>(std::ceil(p.y)));
  }

  // Erasing takes its line width and fill setting from the erase editor, painting from the raster
  // editor.
  TYRNEraseEditing* pen = erase ? static_cast<TYRNEraseEditing*>(wipe) : paint;
  const auto coincide = [&] {
    return std::fabs(v.front().x - v.back().x) <= kTolerance && std::fabs(v.front().y - v.back().y) <= kTolerance;
  };
  // A filled trace encloses what it went round.
  if (pen->GetFillPolygon() && kind == 3 && !coincide()) v.push_back(v.front());
  // Kinds 2, 3 and 9 can be open and are filled only when their ends meet. Kinds 4 to 8 and 10
  // need just the fill setting; any other kind is drawn as a line.
  int filled = 0;
  if (kind == 2 || kind == 3 || kind == 9)
    filled = coincide() && pen->GetFillPolygon();
  else if ((kind >= 4 && kind <= 8) || kind == 10)
    filled = pen->GetFillPolygon();
  const int lineWidth = std::max(pen->GetLineWidth(), 1);

  // Makes the far sides exclusive: a point at exactly x = 7 has floor and ceil both 7, and needs
  // an end of 8 to cover its pixel.
  ++x1, ++y1;
  // A wide line reaches beyond its vertices, so the box grows by the full line width before it is
  // cut to the image.
  if (!filled && lineWidth > 1) x0 -= lineWidth, y0 -= lineWidth, x1 += lineWidth, y1 += lineWidth;
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, width), y1 = std::min(y1, height);
  const XOMRect rect(x0, y0, x1 - x0, y1 - y0);
  if (rect.width <= 0 || rect.height <= 0) return;

  // One bit per pixel, with no padding between rows. A 10 by 3 box has 30 bits, and 30 / 8 + 1
  // gives 4 bytes. The product is formed in 64 bits so that a large box does not overflow.
  std::vector<uint8_t> bits(static_cast<size_t>(int64_t{rect.width} * rect.height / 8 + 1), 0);
  {
    RegisterOMXDevice();
    // Lives only inside this block, so the device is gone before its bits are read back.
    OMXOwnedDevice device;
    VDS_t* vds = device.vds;
    if (!OMXOpenDevice(vds, "MemoryBit", rect.width, rect.height, 0, bits.data())) return;
    OMXSetSpeed(vds, 15);
    OMXSetRep2PixScale(vds, 1.0);
    OMXSetVec2PixScale(vds, 1.0, -1.0);
    // The y scale is negative, so the origin lies at the bottom of the box: for x0 = 20, y0 = 30
    // and height 10 it is (20,40). Image row y0 then becomes the first row of bits, as the
    // painting loop expects.
    const double origin[2] = {static_cast<double>(x0), static_cast<double>(y0 + rect.height)};
    OMXSetOrigin(vds, origin);
    OMXInitClip(vds);
    if (filled) {
      OMXFilledPolygon(vds, v.data(), static_cast<int>(v.size()));
    } else {
      OMXSetWidth(vds, lineWidth);
      OMXLine(vds, v.data(), static_cast<int>(v.size()));
    }
  }

  const int count = static_cast<int>(tiles.size());
  std::unique_ptr<TYRNLayerMaskSet[]> sets(new TYRNLayerMaskSet[count]);
  std::vector<TYRNLayerMaskSet*> bound(count);
  // The results of Bind() are used until the last pixel is set, so sets has to stay alive for the
  // whole painting loop.
  for (int k = 0; k < count; ++k) bound[k] = sets[k].Bind(tiles[k]);
  if (TYRNUndoManager* manager = TYRNUndoManager::Get())
    manager->StartNewUndoStep("@CommitRaster:Commit Raster", layer);
  layer->UndoMark();
  // Must come before the first Set(), because the old pixel values are overwritten after that.
  layer->RecordBurn(&rect, bound.data(), count);
  for (int k = 0; k < count; ++k) {
    // Erasing uses each source's own no-data value, while painting puts the same pixel value into
    // all of them.
    const double value = erase ? noData[k] : paint->GetPixelValue();
    for (int j = 0; j < rect.height; ++j)
      for (int i = 0; i < rect.width; ++i) {
        // The highest bit of a byte is its leftmost pixel. In a box 10 wide, i = 3 and j = 1 give
        // bit 13, which is byte 1 shifted right by 2.
        const int64_t bit = int64_t{j} * rect.width + i;
        if ((bits[static_cast<size_t>(bit / 8)] >> (7 - bit % 8)) & 1) bound[k]->Set(x0 + i, y0 + j, value);
      }
    tiles[k]->SetModified(1, &rect);
  }
  // The project is notified once, after all tile layers have been painted and marked.
  if (TYRNProject* project = layer->GetProject()) SetModifiedAndNotify(project, 1);
}

PEDErase::PEDErase(TYRNObject* parent, const char* name) : PEDBuild(parent, name) {
  static const int registered = [] {
    GetTYRNRegistry()->RegisterClass(nullptr, "PEDErase", "PEDBuild", nullptr);
    return 1;
  }();
  (void)registered;
}

TYRNObject* PEDErase::Create(TYRNObject* parent, const char* name, PTNSubTree*) { return new PEDErase(parent, name); }

void PEDErase::EnteringMode() {
  // Set before the base class enters the mode, so the flag is already in place for everything done
  // there. Apart from this flag, erasing runs the same code as building.
  erase = 1;
  PEDBuild::EnteringMode();
}

void PEDErase::LeavingMode() {
  erase = 0;
  PEDBuild::LeavingMode();
}

// Hands the registry the Create functions, while the registrations in the two constructors pass
// null in that place.
void RegisterBuildModes() {
  GetTYRNRegistry()->RegisterClass(nullptr, "PEDBuild", "PEDMeasure", PEDBuild::Create);
  GetTYRNRegistry()->RegisterClass(nullptr, "PEDErase", "PEDBuild", PEDErase::Create);
}
