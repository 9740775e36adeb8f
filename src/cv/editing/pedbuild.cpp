#include "cv/editing/pedbuild.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/measures.h"
#include "base/gdb/vector/nearest.h"
#include "base/low/nls.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnundo.h"
#include "base/render/renderers/viewlayer.h"
#include "cv/appevents.h"
#include "cv/cvbase/maparea.h"
#include "cv/cvbase/mapvectorlayer.h"
#include "cv/cvbase/tyrnmap.h"
#include "cv/editing/digitizepolyline.h"
#include "cv/editing/digitizeshapes.h"
#include "cv/editing/drawstyleset.h"
#include "cv/tkvapp.h"
#include "cv/tkvcursor.h"
#include "cv/wuxview.h"

namespace {

constexpr double kTolerance = 1e-9;
// Pixels within which a press or motion counts as on the traced point.
constexpr double kTraceReach = 5.0;

TYRNMap* ActiveMap() {
  TYRNWUXView* view = TYRNGetActiveWUXView();
  return view ? dynamic_cast<TYRNMap*>(view->GetMap()) : nullptr;
}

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
  if (mode->SnapInLayerAt(event, x, y, circle, square, layer, shape)) return 1;
  *x = event->RasterX;
  *y = event->RasterY;
  TYRNWUXView* view = TYRNGetActiveWUXView();
  double gx = *x, gy = *y;
  if (view && view->GetCursor() && view->GetCursor()->SnapToGrid(*x, *y, &gx, &gy)) *x = gx, *y = gy;
  return 0;
}

}  // namespace

int PEDBuildShapeFitsLayerType(unsigned type, int n, const GDBVertex* v) {
  if (n < 1 || !v) return 0;
  if (type == 3 || type == 5) return n < 2;
  if ((type == 1 || type == 2 || type == 4 || type == 6) && n == 1) return 0;
  if (type == 1) return std::fabs(GDBCompute2DLength(v, n)) >= kTolerance;
  if (type == 2) {
    const bool closed =
        n > 2 && std::fabs(v[0].x - v[n - 1].x) <= kTolerance && std::fabs(v[0].y - v[n - 1].y) <= kTolerance;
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

void PEDBuild::Reset() {
  PEDMeasure::Reset();
  ClearTrace();
}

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
  if (!event || !digitizer) return 0;
  digitizer->SetModifiers(event->Modifiers);
  if (digitizer->GetVertexCount() > 0 || !IsTracing()) {
    PEDMeasure::LeftButtonPressed(event);
  } else {
    TYRNMapVectorLayer* layer = LineLayer();
    const unsigned type = LayerType(layer);
    int shape = type >= 1 && type <= 3 ? -1 : tracedShape;
    double x = 0, y = 0;
    snapped = SnapOrGrid(this, event, layer, &shape, traceCircle, traceSquare, &x, &y);
    cursorX = x;
    cursorY = y;
    tracedShape = snapped ? shape : -1;
    const double d = Measure(cursorX, cursorY);
    if (digitizer->AddViewPoint(cursorX, cursorY)) length += d;
  }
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
  if (snapped) {
    TKVApp* app = GetTKVApp();
    const double t = app ? app->GetPickTolerance() : 1.0;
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
  tracedPoint = GDBVertex{x, y, 0};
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
    if (digitizer->GetVertexCount() == 0) return;
    if (tracedShape != -1) {
      int n = 0;
      std::unique_ptr<GDBVertex, decltype(&std::free)> v(digitizer->GetVertices(&n), &std::free);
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
  PEDMeasure::LeftDragReleased(event);
  if (digitizer && digitizer->GetMaxCount() > 0 && digitizer->GetVertexCount() >= digitizer->GetMaxCount()) Commit();
  return 0;
}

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

int PEDBuild::AddShape(TYRNMapVectorLayer* layer, int count, const GDBVertex* vertices) {
  return layer ? layer->AddShape(tracedShape, count, vertices, nullptr, 0) : -1;
}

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
  std::unique_ptr<GDBVertex, decltype(&std::free)> v(digitizer->GetVertices(&n), &std::free);
  const int traced = tracedShape;
  Reset();
  tracedShape = traced;
  if (!v || n == 0) return;
  TYRNMapArea* area = layer->GetArea();
  if (!area || !PEDBuildShapeFitsLayerType(LayerType(layer), n, v.get())) {
    tracedShape = -1;
    return;
  }
  for (int i = 0; i < n; ++i) {
    double rx = 0, ry = 0, px = 0, py = 0, gx = 0, gy = 0;
    view->ViewToViewLayer(v.get()[i].x, v.get()[i].y, &rx, &ry);
    viewLayer->RasterToMap(rx, ry, &px, &py);
    area->PaperToLayerGeoref(px, py, layer, &gx, &gy);
    v.get()[i].x = gx;
    v.get()[i].y = gy;
  }
  if (TYRNUndoManager* manager = TYRNUndoManager::Get())
    manager->StartNewUndoStep("@PEDBuildVector:Commit Vector", layer);
  layer->UndoMark();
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
  // Burning shapes into raster layers needs the raster editing settings,
  // which this viewer does not have yet: the shape is dropped, never
  // written half-way.
  Reset();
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
  erase = 1;
  PEDBuild::EnteringMode();
}

void PEDErase::LeavingMode() {
  erase = 0;
  PEDBuild::LeavingMode();
}

void RegisterBuildModes() {
  GetTYRNRegistry()->RegisterClass(nullptr, "PEDBuild", "PEDMeasure", PEDBuild::Create);
  GetTYRNRegistry()->RegisterClass(nullptr, "PEDErase", "PEDBuild", PEDErase::Create);
}
