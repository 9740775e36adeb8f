// The zoomer's rectangle tracker, recording zoom states, and the overview, one-to-one, factor, region and
// selection zooms and the pan kept inside the area.
#include "cv/viewer/viewzoomer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrntask.h"
#include "base/render/renderers/viewlayer.h"
#include "base/xom/containers.h"
#include "cv/app/tkvapp.h"
#include "cv/app/tkvprefs.h"
#include "cv/editing/digitizeshapes.h"
#include "cv/editing/pedzoom.h"
#include "cv/editing/selectionsbox.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maprasterlayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/tyrnfinder.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "cv/viewer/zoomstack.h"

namespace {

// Factors and sizes closer than this count as unchanged.
const double kUnchanged = 1e-9;
// The largest raster size a view can take, in pixels.
const double kMaxRasterSize = 2147483647.0;
// View pixels around a zoomed selection box and a zoomed shape selection.
const int kSelectionMargin = 15;
const int kShapeMargin = 5;
// A cursor this close to the viewport's edge scrolls the view.
const int kEdgePixels = 16;

// Closed by a null: the finder walks the list to its end.
const char* const kRasterLayerKinds[] = {"TYRNMapRGBLayer",      "TYRNMapPCTLayer",        "TYRNMapBitmapLayer",
                                         "TYRNMapThematicLayer", "TYRNMapClipBitmapLayer", nullptr};

// Null counts as no raster kind, so callers may pass the result of a failed lookup straight in.
bool IsRasterKind(const TYRNObject* object) {
  if (!object) return false;
  for (const char* const* kind = kRasterLayerKinds; *kind; ++kind)
    if (object->IsA(*kind)) return true;
  return false;
}

void SetBusy() {
  if (TKVApp* app = GetTKVApp()) app->SetCursor(1, 0);
}

// A size in pixels for the view: capped, and refused (false) when it is
// negative (a factor the view found unusable) or not a finite number.
bool CapRasterSize(double* size) {
  // The finite test also stops NaN, which would pass the comparison with zero. A size of 3e9 goes
  // on to be capped at 2147483647 and accepted, -1 is refused, and zero is let through.
  if (!std::isfinite(*size) || *size < 0) return false;
  *size = std::min(*size, kMaxRasterSize);
  return true;
}

}  // namespace

// The zoomer creates its own zoom stack and must destroy it. The view is only pointed to, never
// deleted here, and it may be null, so the methods test it before use.
ViewZoomer::ViewZoomer(TYRNWUXView* view) : view(view), zoomStack(ZoomStackCreate()) {}

ViewZoomer::~ViewZoomer() {
  DestroyTracker();
  ZoomStackDestroy(zoomStack);
}

// The tracker is made when first needed rather than with the zoomer: a
// digitizer follows the size changes of the view active when it is made,
// which is not yet this one while the view is being built.
void ViewZoomer::CreateTracker() {
  if (!tracker) tracker = new DigitizeRectangle(1, 0, nullptr);
}

// Returns 1 only when there was a tracker to delete. Clearing the pointer makes a second call
// harmless and lets the next TrackerPress make a new tracker.
int ViewZoomer::DestroyTracker() {
  if (!tracker) return 0;
  delete tracker;
  tracker = nullptr;
  return 1;
}

// The press sets the first corner only while the rectangle is empty, so another press during a
// started box leaves that corner where it was.
void ViewZoomer::TrackerPress(double x, double y) {
  if (!view) return;
  CreateTracker();
  if (tracker->GetVertexCount() == 0) tracker->AddViewPoint(x, y);
}

void ViewZoomer::TrackerDrag(double x, double y) {
  if (tracker && tracker->GetVertexCount() > 0) tracker->MoveTo(x, y);
}

// Adds a corner to a box that TrackerPress began; without one the call does nothing. The zoom
// follows once the tracker holds more than two vertices, since FinishRectangle reads vertex 2 as
// the corner opposite vertex 0.
void ViewZoomer::TrackerPoint(double x, double y) {
  if (!tracker || tracker->GetVertexCount() == 0) return;
  tracker->AddViewPoint(x, y);
  if (tracker->GetVertexCount() > 2) FinishRectangle();
}

// The tracker is reset, not deleted, so the same object serves the next box.
void ViewZoomer::DiscardTracker() {
  if (tracker) tracker->Reset();
}

void ViewZoomer::DrawTracker(double scrollX, double scrollY) {
  if (tracker && tracker->GetVertexCount() > 0) tracker->CompletedRefresh(nullptr, scrollX, scrollY);
}

// Turns the finished box into a zoom. Opposite corners may have been drawn in either direction, so
// they are sorted first: (40, 90) and (10, 20) give the region 10 to 40 by 20 to 90 and put the
// cursor at (25, 55). With too few vertices or no cursor, the tracker is left as it is.
void ViewZoomer::FinishRectangle() {
  if (!tracker) return;
  int count = 0;
  GDBVertex* points = tracker->GetVertices(&count);
  if (count > 2 && view && view->GetCursor()) {
    // Reset before zooming, so that the used box is no longer pending when the zoom changes the
    // view. The corners are still readable, because the points array is held here until the end.
    tracker->Reset();
    const int x0 = static_cast<int>(std::min(points[0].x, points[2].x));
    const int x1 = static_cast<int>(std::max(points[0].x, points[2].x));
    const int y0 = static_cast<int>(std::min(points[0].y, points[2].y));
    const int y1 = static_cast<int>(std::max(points[0].y, points[2].y));
    view->GetCursor()->SetViewPosition((x0 + x1) / 2, (y0 + y1) / 2);
    ZoomToRegion(x0, y0, x1, y1);
  }
  // The vertex array belongs to the caller and comes from malloc, so it is released with free on
  // both paths, zoomed or not.
  std::free(points);
}

// A click zoom drops any box begun by the press, then puts the cursor at the point before ZoomIn
// runs, so that the zoom starts from there.
void ViewZoomer::ZoomInAt(double x, double y) {
  if (!view) return;

  DiscardTracker();
  if (TKVCursor* cursor = view->GetCursor()) cursor->SetViewPosition(static_cast<int>(x), static_cast<int>(y));
  ZoomIn();
}

// Connects the edit mode's zoom box to the zoomer of whichever view each call names. The lambdas
// capture nothing and look the zoomer up every time, so they hold no pointer that could go stale,
// and a null view or a view without a zoomer is ignored. The table itself must not be null.
void ViewZoomerFillZoomBoxHooks(PEDZoomBoxHooks* hooks) {
  hooks->startBox = [](TYRNWUXView* view, double x, double y) {
    if (ViewZoomer* z = view ? view->GetZoomer() : nullptr) z->TrackerPress(x, y);
  };
  hooks->pullBox = [](TYRNWUXView* view, double x, double y) {
    if (ViewZoomer* z = view ? view->GetZoomer() : nullptr) z->TrackerDrag(x, y);
  };
  hooks->finishBox = [](TYRNWUXView* view, double x, double y) {
    if (ViewZoomer* z = view ? view->GetZoomer() : nullptr) z->TrackerPoint(x, y);
  };
  hooks->discardBox = [](TYRNWUXView* view) {
    if (ViewZoomer* z = view ? view->GetZoomer() : nullptr) z->DiscardTracker();
  };
  hooks->drawBox = [](TYRNWUXView* view, double scrollX, double scrollY) {
    if (ViewZoomer* z = view ? view->GetZoomer() : nullptr) z->DrawTracker(scrollX, scrollY);
  };
  hooks->zoomInAt = [](TYRNWUXView* view, double x, double y) {
    if (ViewZoomer* z = view ? view->GetZoomer() : nullptr) z->ZoomInAt(x, y);
  };
}

// The second argument is ignored, so the different values passed by the callers make no
// difference.
void ViewZoomer::ShowMessage(const char* text, double) {
  if (TKVApp* app = GetTKVApp()) app->ShowMessage(NLSLookup(text), 0, 0);
}

// The window's call has the opposite sense, hence the negation. The view is not tested here:
// callers must have done so. A view whose parent is not a viewer window is left alone.
void ViewZoomer::ShowScrollBars(int show) {
  if (TYRNViewWindow* window = dynamic_cast<TYRNViewWindow*>(view->GetParent())) window->HideScrollBars(!show);
}

// The zooms call this last, after the view has been set. The stack is pushed even when there is no
// application or project to notify.
void ViewZoomer::RecordAndNotify() {
  ZoomStackPush(zoomStack);
  TKVApp* app = GetTKVApp();
  if (TYRNProject* project = app ? app->GetProject(0) : nullptr) SetModifiedAndNotify(project, 1);
}

// Sets only the size; moving the viewport to match is left to ApplyZoom. Returns 1 only if the
// size was really set, and 0 for a cancelled task, a refused size or an unchanged one. Both axes
// must match to count as unchanged: going from 800 by 600 to 800 by 700 is a change.
int ViewZoomer::SetRasterSizeIfChanged(double width, double height) {
  if (!view || TYRNTaskCheckCancel()) return 0;
  if (!CapRasterSize(&width) || !CapRasterSize(&height)) return 0;
  // Without a view layer there is no current raster size to compare with, so 1 by 1 stands in for
  // it.
  const bool layer = view->GetViewLayerRef() != nullptr;
  const double currentX = layer ? view->GetRasterXSize() : 1.0;
  const double currentY = layer ? view->GetRasterYSize() : 1.0;
  if (std::fabs(currentX - width) < kUnchanged && std::fabs(currentY - height) < kUnchanged) return 0;
  view->SetRasterSize(width, height);
  return 1;
}

int ViewZoomer::SetZoomFactor(double factor) {
  if (!view || TYRNTaskCheckCancel()) return 0;
  if (!std::isfinite(factor)) return 0;
  // The factor is passed by address, so the product below uses whatever value the view leaves in
  // it. A raster of 1000 by 800 with a factor of 2 asks for 2000 by 1600.
  view->ValidatezoomFactor(&factor);
  // In doubles: a factor may ask for more pixels than an int holds.
  return SetRasterSizeIfChanged(view->GetRasterXSize() * factor, view->GetRasterYSize() * factor);
}

// A factor of 1 still runs ApplyZoom, which brings the view to the cursor and records the state,
// but returns 0 because the size did not change. ZoomToRegion needs this when the region is
// already as large as the pixmap and only has to be moved to.
int ViewZoomer::ZoomByFactor(double factor) {
  if (!view) return 0;
  if (std::fabs(factor - 1.0) < kUnchanged) {
    ApplyZoom();
    return 0;
  }
  const int changed = SetZoomFactor(factor);
  if (changed) ApplyZoom();
  return changed;
}

// Second half of a zoom: centres the view on the cursor at the size already set, pulls the
// viewport back inside the area if the view shows one, and records the state. Callers must
// therefore place the cursor beforehand.
void ViewZoomer::ApplyZoom() {
  if (!view || !view->GetCursor()) return;
  SetBusy();
  double cx = 0, cy = 0;
  view->GetCursor()->GetPosition(&cx, &cy);
  view->ChangeResolution(1.0, cx, cy);
  XOMRect port = view->GetViewport();

  if (TYRNMapArea* area = view->GetMapArea()) {
    // The area's limits cannot be turned into pixels without a layer, so the method ends here and
    // records nothing.
    if (!view->GetViewLayerRef()) return;
    const ANCRect paper = area->GetPaperRect();
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    view->GetViewLayerRef()->MapToRaster(paper.x0, paper.y0, &x0, &y0);
    view->GetViewLayerRef()->MapToRaster(paper.x1, paper.y1, &x1, &y1);
    // Map y grows upwards and raster rows downwards, so the mapped corners may come out swapped.
    // Rows 900 and 100 give a top of 100 and a height of 800.
    const XOMRect extent(static_cast<int>(std::min(x0, x1)), static_cast<int>(std::min(y0, y1)),
                         static_cast<int>(std::fabs(x1 - x0)), static_cast<int>(std::fabs(y1 - y0)));
    // A viewport past the far edge is moved back, but not beyond the near one. With an extent of 0
    // to 1000, a viewport at 800 that is 400 wide moves to 600; one that is 1200 wide goes to 0,
    // not to -200.
    if (port.x + port.width > extent.x + extent.width)
      port.x = std::max(extent.x + extent.width - port.width, extent.x);
    if (port.y + port.height > extent.y + extent.height)
      port.y = std::max(extent.y + extent.height - port.height, extent.y);
    // The intersection serves to raise an origin that lies before the area's near edge and to
    // detect an empty overlap. Its reduced width and height are not used, since the viewport below
    // takes the full pixmap size.
    port = port.RectIntersect(extent);
  }
  if (port.width > 0 && port.height > 0)
    view->SetViewport(port.x, port.y, view->GetPixmapWidth(), view->GetPixmapHeight());
  RecordAndNotify();
}

void ViewZoomer::ZoomToMapOverview() {
  TYRNMap* map = view ? view->GetTYRNMap() : nullptr;
  if (!map) return;
  ShowMessage("@Zoom2MapOverview:Zooming to Map Overview...", 0.1);
  SetBusy();
  ShowScrollBars(0);
  TYRNPaperRect paper{};
  map->GetPaperRect(&paper);
  view->SetPaperViewport(0, 0, paper.width, paper.height);
  RecordAndNotify();
}

// A null area means the map's current area. The scroll bars are hidden when the view shows a
// single area and shown when it shows the whole map, of which the area is only a part.
void ViewZoomer::ZoomToAreaOverview(TYRNMapArea* area) {
  if (!view) return;
  if (!area && view->GetTYRNMap()) area = view->GetTYRNMap()->GetCurrentArea();
  if (!area) return;
  ShowMessage("@Zoom2AreaOverview:Zooming to Area Overview...", 0);
  SetBusy();
  const ANCRect paper = area->GetPaperRect();
  ShowScrollBars(view->GetMapArea() ? 0 : 1);
  view->SetPaperViewport(paper.x0, paper.y0, paper.x1 - paper.x0, paper.y1 - paper.y0);
  RecordAndNotify();
}

void ViewZoomer::ZoomToOverview() {
  if (!view) return;
  if (TYRNMapArea* area = view->GetMapArea())
    ZoomToAreaOverview(area);
  else
    ZoomToMapOverview();
}

// A null layer means the map's current layer. The scroll bars are hidden only when the layer lies
// in the very area the view shows.
void ViewZoomer::ZoomToLayerOverview(TYRNMapLayer* layer) {
  if (!view) return;
  if (!layer && view->GetTYRNMap()) layer = dynamic_cast<TYRNMapLayer*>(view->GetTYRNMap()->GetCurrentLayer(nullptr));
  if (!layer) return;
  ShowMessage("@Zoom2LayerOverview:Zooming to Layer Overview...", 0.1);
  SetBusy();
  // The extents are two corners, while the viewport wants an origin and a size: {10, 20, 110, 70}
  // becomes 100 by 50 at (10, 20).
  double rect[4] = {0, 0, 0, 0};
  layer->GetExtentsInArea(rect);
  ShowScrollBars(layer->GetArea() == view->GetMapArea() ? 0 : 1);
  view->SetPaperViewport(rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1]);
  RecordAndNotify();
}

// Works out how large the whole map sheet must be in pixels for one raster pixel to fill one view
// pixel. Returns 0 and leaves the outputs alone unless the layer is a georeferenced raster placed
// in a map.
int ViewZoomer::RasterSizeForOneToOne(TYRNMapLayer* layer, double* width, double* height) {
  auto* raster = dynamic_cast<TYRNMapRasterLayer*>(layer);
  TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
  TYRNMap* map = area ? area->GetMap() : nullptr;
  if (!raster || !map || !layer->GetGeorefRef()) return 0;
  double perInchX = 0, perInchY = 0;
  if (!raster->GetPaperResolution(&perInchX, &perInchY)) return 0;
  TYRNPaperRect paper{};
  map->GetPaperRect(&paper);
  // Resolution is per inch and the sheet is in millimetres: 300 pixels per inch on a sheet 254
  // wide gives 3000 pixels. The x resolution serves both axes, which keeps the sheet's
  // proportions.
  const double perMillimetre = perInchX / 25.4;
  *width = paper.width * perMillimetre;
  *height = paper.height * perMillimetre;
  return 1;
}

// Prefers the raster layer under the cursor and falls back on the project's active layer. The
// active layer may be of another kind, so the result is tested again before it is returned.
TYRNMapLayer* ViewZoomer::OneToOneLayer() const {
  TYRNMap* map = view ? view->GetTYRNMap() : nullptr;
  TKVApp* app = GetTKVApp();
  double cx = 0, cy = 0;
  if (!map || !app || !app->GetCursorPosition(&cx, &cy)) return nullptr;
  TYRNObject* chosen = TYRNFinder(map).FindLayerAt(cx, cy, kRasterLayerKinds);
  if (!chosen) {
    TYRNProject* project = app->GetProject(0);
    chosen = project ? project->GetActiveObject("MapActiveLayer") : nullptr;
  }
  auto* layer = dynamic_cast<TYRNMapLayer*>(chosen);
  return layer && IsRasterKind(layer) ? layer : nullptr;
}

// A cursor position is required even when the caller names the layer, because ApplyZoom centres on
// the cursor.
void ViewZoomer::ZoomOneToOne(TYRNMapLayer* layer) {
  TYRNMap* map = view ? view->GetTYRNMap() : nullptr;
  TKVApp* app = GetTKVApp();
  double cx = 0, cy = 0;
  if (!map || !app || !app->GetCursorPosition(&cx, &cy)) return;
  ShowMessage("@Zoom1to1:Zooming to 1 to 1 Resolution...", 0.1);
  TYRNMapLayer* chosen = layer ? layer : OneToOneLayer();
  if (!chosen || !IsRasterKind(chosen)) return;
  double width = 0, height = 0;
  if (!RasterSizeForOneToOne(chosen, &width, &height)) return;
  TYRNViewWindow* window = dynamic_cast<TYRNViewWindow*>(view->GetParent());
  // Decided from the size about to be set, not from the present one: the bars stay hidden while
  // the new raster fits the pixmap.
  if (window) window->HideScrollBars(!window->ExceedsPixmap(width, height));
  // Unlike ZoomByFactor, a view already at this size is neither recentred nor recorded.
  if (SetRasterSizeIfChanged(width, height)) ApplyZoom();
}

void ViewZoomer::ZoomToLayerCentre(TYRNMapLayer* layer) {
  if (!view || !layer) return;
  auto* raster = dynamic_cast<TYRNMapRasterLayer*>(layer);
  if (TKVAppPreferences::GetZoomOnetoOne() && raster) {
    int columns = 0, rows = 0;
    double gx = 0, gy = 0, px = 0, py = 0;
    TYRNGeoref* georef = layer->GetGeorefRef();
    // Moves the cursor to the middle of the raster, by way of georeferenced and then paper
    // coordinates, so that the one-to-one zoom lands there. Dividing by 2.0 keeps the half pixel:
    // 1001 columns give 500.5. If a step fails, the cursor stays put and the zoom is still tried.
    if (georef && raster->GetRasterSize(&columns, &rows) &&
        georef->RasterToGeoref(columns / 2.0, rows / 2.0, &gx, &gy) && layer->GeorefPointToArea(gx, gy, &px, &py) &&
        view->GetCursor())
      view->GetCursor()->SetPosition(px, py);
    ZoomOneToOne(layer);
    return;
  }
  // Method 2 shows the layer, 3 leaves the view as it is, and other values show the overview of
  // the area or map.
  switch (TKVAppPreferences::GetZoomLoadingMethod()) {
    case 2:
      ZoomToLayerOverview(layer);
      break;
    case 3:
      break;
    default:
      ZoomToOverview();
      break;
  }
  view->UpdateCursor();
}

// Gives the selection box in view pixels with its corners sorted, so that x0 <= x1 and y0 <= y1.
// Returns 0 with the outputs untouched when there is no view, no box or no bounds; a result of 1
// thus also tells callers that the view is not null.
int ViewZoomer::SelectionViewBox(double* x0, double* y0, double* x1, double* y1) const {
  SelectionsBoundingBox* box = view ? GetSelectionsBoundingBox(view) : nullptr;
  GDBVertex topLeft{}, bottomRight{};
  if (!box || !box->GetDeviceBounds(&topLeft, &bottomRight)) return 0;
  *x0 = std::min(topLeft.x, bottomRight.x), *x1 = std::max(topLeft.x, bottomRight.x);
  *y0 = std::min(topLeft.y, bottomRight.y), *y1 = std::max(topLeft.y, bottomRight.y);
  return 1;
}

void ViewZoomer::ZoomToSelectionBox() {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (!SelectionViewBox(&x0, &y0, &x1, &y1)) return;
  // A box from 100 to 140 becomes 85 to 155. The margin also gives a box without width or height a
  // region that can be zoomed to.
  const int left = static_cast<int>(x0) - kSelectionMargin, right = static_cast<int>(x1) + kSelectionMargin;
  const int top = static_cast<int>(y0) - kSelectionMargin, bottom = static_cast<int>(y1) + kSelectionMargin;
  if (TKVCursor* cursor = view->GetCursor()) cursor->SetViewPosition((left + right) / 2, (top + bottom) / 2);
  ZoomToRegion(left, top, right, bottom);
}

void ViewZoomer::ZoomToShapeSelection(TYRNMapLayer* layer) {
  auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer);
  Selection* selection = vector ? vector->GetSelection() : nullptr;
  TYRNMapArea* area = vector ? vector->GetArea() : nullptr;
  GDBLayer_t* gdb = vector ? vector->GetGDBLayer() : nullptr;
  if (!view || !view->GetViewLayerRef() || !selection || selection->GetCount() < 1 || !area || !gdb) return;
  // The limits start inverted, so the first shape with extents replaces them all. Shapes spanning
  // 2 to 5 and 4 to 9 join to 2 to 9.
  GDBVertex low{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), 0};
  GDBVertex high{std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest(), 0};
  for (int i = 0; i < selection->GetCount(); ++i) {
    GDBVertex min{}, max{};
    // Shapes whose extents cannot be found, or come back inverted, must not widen the union.
    if (!GDBFindShapeExtents(gdb, selection->GetShapeId(i), &min, &max, 1) || min.x > max.x) continue;
    low.x = std::min(low.x, min.x), low.y = std::min(low.y, min.y);
    high.x = std::max(high.x, max.x), high.y = std::max(high.y, max.y);
  }
  // Still inverted means that no selected shape had usable extents.
  if (low.x > high.x || low.y > high.y) return;
  double px0 = 0, py0 = 0, px1 = 0, py1 = 0, vx0 = 0, vy0 = 0, vx1 = 0, vy1 = 0;
  area->LayerGeorefToPaper(vector, low.x, low.y, &px0, &py0);
  area->LayerGeorefToPaper(vector, high.x, high.y, &px1, &py1);
  view->MapToRaster(px0, py0, &vx0, &vy0);
  view->MapToRaster(px1, py1, &vx1, &vy1);
  const int left = static_cast<int>(std::min(vx0, vx1)) - kShapeMargin;
  const int right = static_cast<int>(std::max(vx0, vx1)) + kShapeMargin;
  const int top = static_cast<int>(std::min(vy0, vy1)) - kShapeMargin;
  const int bottom = static_cast<int>(std::max(vy0, vy1)) + kShapeMargin;
  ZoomToRegion(left, top, right, bottom);
}

// Brings the box to the middle without changing the scale. With the box centre at 500 and a
// viewport at 100 that is 400 wide, the pan is 500 - 300 = 200.
void ViewZoomer::CentreOnSelectionBox() {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (!SelectionViewBox(&x0, &y0, &x1, &y1)) return;
  // Floor rounds the same way on both sides of zero, where a plain cast would round negative
  // centres upwards.
  const int cx = static_cast<int>(std::floor((x0 + x1) / 2)), cy = static_cast<int>(std::floor((y0 + y1) / 2));
  const XOMRect port = view->GetViewport();
  Pan(cx - (port.x + port.width / 2), cy - (port.y + port.height / 2));
  // Done after Pan, which may itself move the cursor when it stops at the area's edge; the cursor
  // must end on the box's centre.
  if (TKVCursor* cursor = view->GetCursor()) {
    double mx = 0, my = 0;
    view->RasterToMap(double(cx), double(cy), &mx, &my);
    cursor->SetPosition(mx, my);
  }
}

// Moves the cursor n view pixels in the direction given by dx and dy, each -1, 0 or 1, and scrolls
// by a quarter of the viewport once it comes near the edge it is heading for. The viewport is read
// once, which suffices because the four callers move along one axis at a time.
void ViewZoomer::MoveCursor(int n, int dx, int dy) {
  TKVCursor* cursor = view ? view->GetCursor() : nullptr;
  if (!cursor || !view->GetViewLayerRef()) return;
  double x = 0, y = 0;
  cursor->GetPosition(&x, &y);
  // Map y grows upwards, view rows downwards.
  const double step = PixelDistance(n);
  x += dx * step;
  y -= dy * step;
  cursor->SetPosition(x, y);
  const XOMRect port = view->GetViewport();
  double left = 0, top = 0, right = 0, bottom = 0;
  view->RasterToMap(double(port.x), double(port.y), &left, &top);
  view->RasterToMap(double(port.x + port.width), double(port.y + port.height), &right, &bottom);
  const double edge = PixelDistance(kEdgePixels);
  // The edges are compared in map units, and only in the direction of travel. In a viewport 400
  // wide, a cursor moved left to 10 pixels from the edge is within the 16, so the view pans by
  // -100.
  if (dx < 0 && x - std::min(left, right) < edge) Pan(-port.width / 4, 0);
  if (dx > 0 && std::max(left, right) - x < edge) Pan(port.width / 4, 0);
  if (dy < 0 && std::max(top, bottom) - y < edge) Pan(0, -port.height / 4);
  if (dy > 0 && y - std::min(top, bottom) < edge) Pan(0, port.height / 4);
}

void ViewZoomer::MoveCursorLeft(int n) { MoveCursor(n, -1, 0); }
void ViewZoomer::MoveCursorRight(int n) { MoveCursor(n, 1, 0); }
void ViewZoomer::MoveCursorUp(int n) { MoveCursor(n, 0, -1); }
void ViewZoomer::MoveCursorDown(int n) { MoveCursor(n, 0, 1); }

// Takes a region in view pixels, cuts it to the area or map sheet, and scales so that what is left
// fills the pixmap as far as its shape allows.
void ViewZoomer::ZoomToRegion(int x0, int y0, int x1, int y1) {
  TYRNMap* map = view ? view->GetTYRNMap() : nullptr;
  if (!map || !view->GetViewLayerRef()) return;
  double mx0 = 0, my0 = 0, mx1 = 0, my1 = 0;
  view->RasterToMap(double(x0), double(y0), &mx0, &my0);
  view->RasterToMap(double(x1), double(y1), &mx1, &my1);
  double lx = 0, ly = 0, hx = 0, hy = 0;
  if (TYRNMapArea* area = view->GetMapArea()) {
    const ANCRect paper = area->GetPaperRect();
    lx = std::min(paper.x0, paper.x1), hx = std::max(paper.x0, paper.x1);
    ly = std::min(paper.y0, paper.y1), hy = std::max(paper.y0, paper.y1);
  } else {
    TYRNPaperRect paper{};
    map->GetPaperRect(&paper);
    lx = paper.x, hx = paper.x + paper.width, ly = paper.y, hy = paper.y + paper.height;
  }
  // The cut is made in map units: a region from -20 to 50 on a sheet from 0 to 200 leaves 0 to 50.
  // A region wholly outside comes out inverted or empty and is dropped below.
  const double ix0 = std::max(std::min(mx0, mx1), lx), ix1 = std::min(std::max(mx0, mx1), hx);
  const double iy0 = std::max(std::min(my0, my1), ly), iy1 = std::min(std::max(my0, my1), hy);
  if (ix0 >= ix1 || iy0 >= iy1) {
    ::Debug("[zoom]  No Zoom can be Applied \n");
    return;
  }
  // Pixels are worked out again only if something was cut, so an untouched region keeps its exact
  // corners.
  if (ix0 > std::min(mx0, mx1) || ix1 < std::max(mx0, mx1) || iy0 > std::min(my0, my1) || iy1 < std::max(my0, my1)) {
    double rx0 = 0, ry0 = 0, rx1 = 0, ry1 = 0;
    view->MapToRaster(ix0, iy0, &rx0, &ry0);
    view->MapToRaster(ix1, iy1, &rx1, &ry1);
    x0 = static_cast<int>(std::min(rx0, rx1)), x1 = static_cast<int>(std::max(rx0, rx1));
    y0 = static_cast<int>(std::min(ry0, ry1)), y1 = static_cast<int>(std::max(ry0, ry1));
  }
  // Must precede ZoomByFactor, since ApplyZoom centres on the cursor.
  if (TKVCursor* cursor = view->GetCursor()) cursor->SetViewPosition((x0 + x1) / 2, (y0 + y1) / 2);
  ShowMessage("Zooming to Region...", 0.1);
  SetBusy();
  const int regionWidth = std::abs(x1 - x0), regionHeight = std::abs(y1 - y0);
  // Cutting and truncation to whole pixels can leave nothing, and the factor divides by both
  // sides.
  if (regionWidth <= 0 || regionHeight <= 0) return;
  // The smaller ratio keeps the whole region visible: 200 by 300 in a pixmap of 800 by 600 gives 4
  // and 2, so the factor is 2.
  const double factor =
      std::min(double(view->GetPixmapWidth()) / regionWidth, double(view->GetPixmapHeight()) / regionHeight);
  ZoomByFactor(factor);
}

// The map distance covered by n view pixels at the present scale, measured along the x axis.
// Vertical moves use it too. Without a view layer it is 0.
double ViewZoomer::PixelDistance(int n) {
  if (!view || !view->GetViewLayerRef()) return 0;
  double x0 = 0, y0 = 0, xn = 0, yn = 0;
  view->RasterToMap(0.0, 0.0, &x0, &y0);
  view->RasterToMap(double(n), 0.0, &xn, &yn);
  return xn - x0;
}

// Shifts the viewport by whole pixels without resizing it. In a view of a single area the step is
// shortened at the area's edges; in a map view it is taken as given.
void ViewZoomer::Pan(int dx, int dy) {
  if (!view) return;
  const XOMRect port = view->GetViewport();
  if (TYRNMapArea* area = view->GetMapArea()) {
    TYRNViewLayer* layer = view->GetViewLayerRef();
    TKVCursor* cursor = view->GetCursor();
    if (!layer) return;
    double cx = 0, cy = 0;
    if (cursor) cursor->GetPosition(&cx, &cy);
    const ANCRect paper = area->GetPaperRect();
    double lx = 0, by = 0, rx = 0, ty = 0;
    // The tests below count on the paper's first corner being the lower left and its second the
    // upper right; the mapped values are not sorted here.
    layer->MapToRaster(paper.x0, paper.y0, &lx, &by);
    layer->MapToRaster(paper.x1, paper.y1, &rx, &ty);
    const int left = static_cast<int>(lx), bottom = static_cast<int>(by);
    const int right = static_cast<int>(rx), top = static_cast<int>(ty);
    // The calls below update cx and cy as they pass them, so in a diagonal pan the vertical step
    // keeps the horizontal one.
    auto moveCursor = [&](double mx, double my) {
      if (cursor) cursor->SetPosition(mx, my);
    };
    // With the area's left edge at 0 and the viewport at 30, a pan of -100 is cut to -30, and the
    // cursor goes left by the distance of 30 pixels. A step that needs no cutting leaves the
    // cursor alone.
    if (dx < 0 && port.x + dx < left) {
      dx = left - port.x;
      moveCursor(cx -= PixelDistance(std::abs(dx)), cy);
    } else if (dx > 0 && port.x + port.width + dx > right) {
      dx = right - port.width - port.x;
      moveCursor(cx += PixelDistance(dx), cy);
    }
    if (dy < 0 && port.y + dy < top) {
      dy = top - port.y;
      moveCursor(cx, cy -= PixelDistance(std::abs(dy)));
    } else if (dy > 0 && port.y + port.height + dy > bottom) {
      dy = bottom - port.height - port.y;
      moveCursor(cx, cy += PixelDistance(dy));
    }
  }
  // A step cut down to nothing at the edge leaves the viewport unset.
  if (dx != 0 || dy != 0) view->SetViewport(port.x + dx, port.y + dy, port.width, port.height);
}
