// The base mode's default behaviour: selection at a point or in a box, messages and cursors, the default
// gesture and key handlers with keyboard navigation, and snapping to shapes with its markers.
#include "cv/editing/pedmode.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/findquery.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/nearest.h"
#include "base/gdb/vector/shapes.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/viewlayer.h"
#include "base/xom/color.h"
#include "base/xom/containers.h"
#include "base/xom/dispatcher.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/clickfinder.h"
#include "cv/editing/digitizepolyline.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/mapselectors.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/viewzoomer.h"
#include "cv/viewer/wuxview.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/parent.h"
#include "wux/pixmap.h"

namespace {

// Gives an interaction mode its default reactions to gestures and keys, and the means to select
// through a map's selector and to snap a point onto a shape. The context menu, edge scrolling and
// keyboard navigation look for the window of the mode's machine first, while selecting and
// snapping work on the application's active view. A snap finds a shape id, then goes through
// SnapInView, which converts view pixels to the layer's georeferencing, lets SnapToShape choose
// the point and converts it back. The vertex and end flags filled on that way decide which markers
// are drawn.
constexpr int kArrowCursor = 0;
constexpr int kCrossHairCursor = 7;
// The display's image cursors are numbered 16 to 18; a mode shows its own
// picture as the first.
constexpr int kFirstImageCursor = 16;
constexpr int kImageCursorHotSpot = 10;
constexpr int kF4 = 0x1000D;
// Automatic scrolling: the step, and how near the viewport's edge the
// pointer has to come.
constexpr int kScrollStep = 5;
constexpr double kScrollMargin = 16.0;
// The snap tolerance in view pixels when snapping onto a given layer.
constexpr double kLayerSnapPixels = 5.0;

// Borrowed, not copied: the installed table has to stay alive until another one, or null, replaces
// it.
const PEDModeHooks* gHooks = nullptr;

// Null when there is no application or when its active view is of another class, so callers have
// to test the answer.
TYRNWUXView* ActiveView() {
  TKVApp* app = GetTKVApp();
  return app ? dynamic_cast<TYRNWUXView*>(app->GetActiveWUXView()) : nullptr;
}

TYRNViewWindow* CurrentViewWindow() {
  TKVApp* app = GetTKVApp();
  TYRNProject* project = app ? app->GetProject(0) : nullptr;
  return project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
}

// The viewer window whose machine the mode belongs to, else the current
// project's.
TYRNViewWindow* WindowOf(const PEDMode* mode) {
  // A mode whose parent is no machine, or whose machine hangs under something other than a viewer
  // window, falls through to the window of project 0.
  FSMPED* machine = mode->GetMachine();
  auto* window = machine ? dynamic_cast<TYRNViewWindow*>(machine->GetParent()) : nullptr;
  return window ? window : CurrentViewWindow();
}

// The view of the mode's viewer window, else the active one.
TYRNWUXView* ViewOf(const PEDMode* mode) {
  TYRNViewWindow* window = WindowOf(mode);
  TYRNWUXView* view = window ? window->GetView() : nullptr;
  return view ? view : ActiveView();
}

// A view pixel into the layer's georeferencing and back. A point beyond
// the area's paper converts all the same: a shape on the area's edge is
// snapped to from either side of it.
int ViewToLayer(TYRNWUXView* view, TYRNMapVectorLayer* layer, double x, double y, double* gx, double* gy) {
  // The route is view pixel, paper position, layer coordinate. On 0 the outputs are left as they
  // were, which is why callers start them at zero or stop there.
  TYRNMapArea* area = layer->GetArea();
  double px = 0, py = 0;
  if (!area || !area->GetGeorefRef()) return 0;
  view->RasterToMap(x, y, &px, &py);
  area->PaperToLayerGeoref(px, py, layer, gx, gy);
  return 1;
}

int LayerToView(TYRNWUXView* view, TYRNMapVectorLayer* layer, double gx, double gy, double* x, double* y) {
  TYRNMapArea* area = layer->GetArea();
  double px = 0, py = 0;
  if (!area || !area->GetGeorefRef()) return 0;
  area->LayerGeorefToPaper(layer, gx, gy, &px, &py);
  // The answer is that of the last conversion, so it can be 0 even for an area with
  // georeferencing.
  return view->MapToRaster(px, py, x, y);
}

// A distance of the view in the layer's georeferencing.
double ViewDistanceToLayer(TYRNWUXView* view, TYRNMapVectorLayer* layer, double pixels) {
  // Measured along one horizontal run from the view's origin: with 2 layer units to a pixel, 5
  // pixels give 10. Taking the hypotenuse keeps the length right when the layer is rotated against
  // the view. Without georeferencing both points stay at zero and so does the distance.
  double ox = 0, oy = 0, tx = 0, ty = 0;
  ViewToLayer(view, layer, 0, 0, &ox, &oy);
  ViewToLayer(view, layer, pixels, 0, &tx, &ty);
  return std::hypot(tx - ox, ty - oy);
}

// The point, in view pixels, moved onto the shape with a tolerance of so
// many view pixels; the answer of SnapToShape.
int SnapInView(PEDMode* mode, TYRNWUXView* view, TYRNMapVectorLayer* layer, int shapeId, double pixels, double* x,
               double* y, int* vertex, int* end) {
  // Both the point and the tolerance have to be in layer coordinates before SnapToShape compares
  // them with the vertices. The result is converted back even when the snap answers 0, because
  // SnapToShape may have moved the point beyond the tolerance all the same.
  double gx = 0, gy = 0;
  if (!ViewToLayer(view, layer, *x, *y, &gx, &gy)) return 0;
  const int snapped =
      mode->SnapToShape(&gx, &gy, vertex, end, ViewDistanceToLayer(view, layer, pixels), layer->GetGDBLayer(), shapeId);
  LayerToView(view, layer, gx, gy, x, y);
  return snapped;
}

TYRNMap* ActiveMap() {
  TKVApp* app = GetTKVApp();
  return app ? dynamic_cast<TYRNMap*>(app->GetActiveMap()) : nullptr;
}

double PickTolerance() {
  TKVApp* app = GetTKVApp();
  return app ? app->GetPickTolerance() : 1.0;
}

// The smaller of the two tolerances, so that a selected shape has to satisfy both of them: 8 and 5
// give 5.
double SelectedSnapTolerance() {
  TKVApp* app = GetTKVApp();
  return app ? std::fmin(app->GetPickTolerance(), app->GetSnapTolerance()) : 1.0;
}

// The draw has to come before the reset, while the marker still has its points. A marker without
// vertices is not on show and is left alone, so hiding twice does not draw twice.
void HideMarker(DigitizePolyline* marker) {
  if (marker->GetVertexCount() > 0) {
    marker->DrawPolyline();
    marker->Reset();
  }
}

// Only adds the two points; a marker that was shown before has to go through HideMarker first, or
// the new points join the old ones.
void SetMarker(DigitizePolyline* marker, double x0, double y0, double x1, double y1) {
  marker->AddViewPoint(x0, y0);
  marker->AddViewPoint(x1, y1);
}

}  // namespace

// Handing back the former table lets a caller put it back later; passing null leaves F4 without
// effect.
const PEDModeHooks* PEDModeSetHooks(const PEDModeHooks* hooks) {
  const PEDModeHooks* former = gHooks;
  gHooks = hooks;
  return former;
}

// The message starts as an allocated empty string, so that SetMessage and the destructor can free
// it without a special case.
PEDMode::PEDMode(TYRNObject* machine, const char* name) : TYRNObject(machine, name), message(strdup("")) {
  mcRegisterTYRNClass("PEDMode", "TYRNObject", nullptr);
}

PEDMode::~PEDMode() { std::free(message); }

// Derived from the parent on each call rather than stored, so it is null for a mode created under
// anything but a machine.
FSMPED* PEDMode::GetMachine() const { return dynamic_cast<FSMPED*>(GetParent()); }

// A mode that goes leaves the machine's installed list first.
void PEDMode::DestroyRespond() {
  if (FSMPED* machine = GetMachine()) machine->RemoveMode(this, 0);
  TYRNObject::DestroyRespond();
}

// In the default mode already, nothing is left and entered again.
void PEDMode::DefaultEscape() {
  FSMPED* machine = GetMachine();
  PEDMode* current = machine ? machine->GetCurrentMode() : nullptr;
  // A machine without any current mode still gets the default one installed; only a current mode
  // named "PEDDefault", in whatever case, stops it.
  if (!machine || (current && !strcasecmp(current->GetNameRef(), "PEDDefault"))) return;
  machine->InstallDefault(1, 1);
}

// ---- selecting ----

int PEDMode::SelectionCode(int modifiers) {
  switch (modifiers) {
    case 1:
      return kSelectAdd;
    case 4:
      return kSelectToggle;
    case 5:
      return kSelectWithinSelection;
    default:
      return kSelectReplace;
  }
}

namespace {

// The map of the active view and its selector, or null for either.
TYRNMap* SelectingMap(const PEDMode* mode, SelectorAbstract** selector) {
  // The machine is only asked for as a condition. The view is the active one, which need not be
  // the view of the machine's own window.
  TYRNWUXView* view = mode->GetMachine() ? ActiveView() : nullptr;
  TYRNMap* map = view ? view->GetTYRNMap() : nullptr;
  *selector = TYRNGetMapSelector(map);
  return *selector ? map : nullptr;
}

}  // namespace

// The change event is sent whether or not a shape was found; only the answer tells a hit from a
// miss. The last parameter has no influence.
int PEDMode::SelectAt(double x, double y, int modifiers, int) {
  SelectorAbstract* selector = nullptr;
  TYRNMap* map = SelectingMap(this, &selector);
  if (!map) return 0;
  int layerId = -1;
  int id = selector->Pick(x, y, &layerId, SelectionCode(modifiers), kSelectAnyKind);
  if (id == -1) id = selector->Pick(x, y, &layerId, SelectionCode(modifiers), kSelectAnyKind);
  map->SendEvent(new MAPSelectionChangedEvent(map));
  return id != -1 ? 1 : 0;
}

// Two opposite corners describe the rectangle. The answer 1 means that the selector was asked, not
// that the box held any shape.
int PEDMode::SelectInBox(double x1, double y1, double x2, double y2, int modifiers, int) {
  SelectorAbstract* selector = nullptr;
  TYRNMap* map = SelectingMap(this, &selector);
  if (!map) return 0;
  SelectorRegion box;
  box.corner[0] = {x1, y1, 0};
  box.corner[1] = {x2, y2, 0};
  selector->SelectInRegion(SelectionCode(modifiers), kSelectAnyKind, kSearchRectangle, box);
  map->SendEvent(new MAPSelectionChangedEvent(map));
  return 1;
}

int PEDMode::SelectTextAt(double x, double y, int modifiers, int) {
  SelectorAbstract* selector = nullptr;
  if (!SelectingMap(this, &selector)) return 0;
  int layerId = -1;
  return selector->PickText(x, y, &layerId, SelectionCode(modifiers), kSelectAnyKind) != -1 ? 1 : 0;
}

// ---- message and cursors ----

void PEDMode::SetMessage(const char* text) {
  // Copied before the old text is freed, so that a caller may pass the result of GetMessage back
  // in. If the copy fails, the former message stays in place and on show.
  char* copy = strdup(text ? text : "");
  if (!copy) return;
  std::free(message);
  message = copy;
  if (TKVApp* app = GetTKVApp()) app->ShowMessage(message, 0, 0);
}

void PEDMode::SetCursor(int shape) {
  if (TKVApp* app = GetTKVApp()) app->SetCursor(shape, 0);
}

WUXImageCursor* PEDMode::MakeImageCursor(const char* icon) {
  // The image is needed only while the cursor is built from it and goes at the end of this method.
  // The cursor belongs to the caller, who has to call ForgetImageCursor before destroying it if it
  // was shown.
  std::unique_ptr<WUXImage> image(WUXPrepareIcon(icon, nullptr));
  if (!image) return nullptr;
  return new WUXImageCursor(image.get(), kImageCursorHotSpot, kImageCursorHotSpot, XOMColor(0, 255, 255));
}

void PEDMode::ShowImageCursor(WUXImageCursor* cursor) {
  TKVApp* app = GetTKVApp();
  // The picture is put into its slot before the slot's number is chosen as the shape, so that the
  // shape change finds the new picture there.
  if (WUXDisplay* display = app ? app->GetDisplay() : nullptr) display->SetImageCursor(kFirstImageCursor, cursor);
  SetCursor(kFirstImageCursor);
}

void PEDMode::ForgetImageCursor(WUXImageCursor* cursor) {
  TKVApp* app = GetTKVApp();
  WUXDisplay* display = app ? app->GetDisplay() : nullptr;
  // All modes share this one slot. Comparing the pointers keeps a mode that goes late from
  // removing the picture that its successor has already put there.
  if (cursor && display && display->GetImageCursor(kFirstImageCursor) == cursor)
    display->SetImageCursor(kFirstImageCursor, nullptr);
}

void PEDMode::SetEditCursor() { SetCursor(kCrossHairCursor); }
void PEDMode::SetNormalCursor() { SetCursor(kArrowCursor); }

void PEDMode::MoveViewerCursor(double x, double y) {
  TYRNWUXView* view = ActiveView();
  TKVCursor* cursor = view ? view->GetCursor() : nullptr;
  TYRNViewLayer* layer = view ? view->GetViewLayerRef() : nullptr;
  if (!cursor || !layer) return;
  // Two steps are needed, from the view to the raster of its view layer and from there to the map,
  // because the cursor keeps its position in map units. If the second step fails, the cursor stays
  // where it was.
  double rx = 0, ry = 0, mx = 0, my = 0;
  view->ViewToViewLayer(x, y, &rx, &ry);
  if (layer->RasterToMap(rx, ry, &mx, &my)) cursor->SetPosition(mx, my);
}

void PEDMode::EnteringMode() { SetMessage(""); }
void PEDMode::LeavingMode() { SetMessage(""); }

// The totals tell how far edge scrolling has shifted the view since the last completed refresh, so
// they start again from zero here. The message is shown again from the stored copy.
void PEDMode::CompletedRefresh(XOMRect*) {
  scrollX = 0.0;
  scrollY = 0.0;
  if (TKVApp* app = GetTKVApp()) app->ShowMessage(message, 0, 0);
}

// ---- gestures ----

int PEDMode::LeftButtonPressed(TKVMouseButtonEvent*) { return SetEditCursor(), 1; }
int PEDMode::LeftButtonReleased(TKVMouseButtonEvent*) { return SetNormalCursor(), 1; }
int PEDMode::LeftDrag(TKVMouseButtonEvent*) { return SetEditCursor(), 1; }
int PEDMode::LeftDragReleased(TKVMouseButtonEvent*) { return SetNormalCursor(), 1; }

int PEDMode::RightButtonReleased(TKVMouseButtonEvent* event) {
  // Only a plain right click opens the menu; with a modifier held the method does nothing.
  if (!event || event->Modifiers != 0) return 0;
  TYRNViewWindow* window = WindowOf(this);
  if (!window) return 0;
  TYRNWUXView* view = window->GetView();
  WUXPixmap* area = view ? view->GetPixmap() : nullptr;
  const int x = static_cast<int>(event->RasterX);
  const int y = static_cast<int>(event->RasterY);
  const WUXParent* parent = area ? area->GetParent() : nullptr;
  // The event's position is relative to the view's pixmap, whereas the menu wants it relative to
  // the pixmap's parent. Without a parent the position is passed on unconverted.
  window->PopupContextMenu(parent ? WUXConvertXOff(area, parent, x) : x, parent ? WUXConvertYOff(area, parent, y) : y);
  return 0;
}

// While a drag nears the viewport's edge and the shown area goes on beyond
// it, the view follows by a few pixels on every motion.
int PEDMode::AfterMouseEvent(TKVMouseButtonEvent* event) {
  FSMPED* machine = GetMachine();
  FSMState* state = machine ? machine->GetCurrentState() : nullptr;
  const char* name = state ? state->GetNameRef() : "";
  // The state's name decides, so renaming a drag state in the machine would switch the scrolling
  // off. An event outside the four drag states, or without a state, ends here.
  if (!event || (strcasecmp(name, "LeftDrag") && strcasecmp(name, "LeftDragReleased") &&
                 strcasecmp(name, "RightDrag") && strcasecmp(name, "RightDragReleased")))
    return 1;
  TYRNWUXView* view = ViewOf(this);
  ViewZoomer* zoomer = view ? view->GetZoomer() : nullptr;
  TYRNViewLayer* viewLayer = view ? view->GetViewLayerRef() : nullptr;
  if (!zoomer || !viewLayer) return 1;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The limit of the scrolling is the paper of the view's own area when it shows one, else the
  // paper of its whole map.
  if (TYRNMapArea* area = view->GetMapArea()) {
    double px = 0, py = 0, width = 0, height = 0;
    area->GetPaperPosition(&px, &py);
    area->GetPaperSize(&width, &height);
    x0 = px;
    y0 = py;
    x1 = px + width;
    y1 = py + height;
  } else if (TYRNMap* map = view->GetTYRNMap()) {
    TYRNPaperRect paper{};
    map->GetPaperRect(&paper);
    x0 = paper.x;
    y0 = paper.y;
    x1 = paper.x + paper.width;
    y1 = paper.y + paper.height;
  } else {
    return 1;
  }
  double ax0 = 0, ay0 = 0, ax1 = 0, ay1 = 0;
  viewLayer->MapToRaster(x0, y0, &ax0, &ay0);
  viewLayer->MapToRaster(x1, y1, &ax1, &ay1);
  // The corners are sorted after the conversion because a map axis may run against the raster's,
  // which would swap low and high.
  const double areaLeft = std::fmin(ax0, ax1), areaRight = std::fmax(ax0, ax1);
  const double areaTop = std::fmin(ay0, ay1), areaBottom = std::fmax(ay0, ay1);
  const XOMRect viewport = view->GetViewport();
  // The event counts from the viewport's corner, the area's edges from the raster's origin; adding
  // the viewport's offset brings both into one frame.
  const double px = event->RasterX + viewport.x;
  const double py = event->RasterY + viewport.y;
  // One axis at a time. With a viewport from 100 to 500 and an area from 0 to 800, a pointer at
  // 490 gives 506, past 500 but short of 800, so the step is 5; at 110 it gives 94, below 100 but
  // above 0, so it is -5. With the area ending at 505 the first case fails and the view stays
  // still.
  auto step = [](double p, double low, double size, double areaLow, double areaHigh) {
    if (p + kScrollMargin > low + size && p + kScrollMargin < areaHigh) return kScrollStep;
    if (p - kScrollMargin < low && p - kScrollMargin > areaLow) return -kScrollStep;
    return 0;
  };
  const int dx = step(px, viewport.x, viewport.width, areaLeft, areaRight);
  const int dy = step(py, viewport.y, viewport.height, areaTop, areaBottom);
  if (dx == 0 && dy == 0) return 1;
  // Kept with the opposite sign to the pan: content moves left when the view moves right. Readers
  // get the totals through GetScrollX and GetScrollY.
  scrollX -= dx;
  scrollY -= dy;
  zoomer->Pan(dx, dy);
  // The modes are not told of the viewports in between.
  if (XOMDispatcher* dispatcher = XOMGetDispatcher()) {
    // Only viewport changes from this view to this machine are taken from the queue. The events
    // fetched are ours to destroy, and that has to happen before their container goes.
    std::unique_ptr<XOMContainer> stale(
        dispatcher->FetchMatchingEvents(EvUrgent, JViewportChangedEvent::Code, view, machine, nullptr, nullptr));
    if (stale) stale->DestroyContents();
  }
  return 1;
}

// ---- keys ----

int PEDMode::EscapePressed(WUXKeyEvent*) {
  DefaultEscape();
  return 1;
}

// The arrow keys alone reach the code below the switch; the zoom, home, end and F4 keys act at
// once. The answer is 0 in every case, so the machine is not asked to run the base behaviour
// again.
int PEDMode::KeyPressed(WUXKeyEvent* key) {
  TYRNWUXView* view = ViewOf(this);
  ViewZoomer* zoomer = view ? view->GetZoomer() : nullptr;
  if (!key || !zoomer) return 0;
  // Ten pixels when the modifier state is exactly 1, otherwise a single one.
  const int step = key->GetModifier() == 1 ? 10 : 1;
  int dx = 0, dy = 0;
  switch (key->GetKey()) {
    case WUXKeyLeft:
      dx = -step;
      break;
    case WUXKeyRight:
      dx = step;
      break;
    case WUXKeyUp:
      dy = -step;
      break;
    case WUXKeyDown:
      dy = step;
      break;
    case WUXKeyPageDown:
      zoomer->ZoomByFactor(0.5);
      return 0;
    case WUXKeyPageUp:
      zoomer->ZoomByFactor(2.0);
      return 0;
    case kF4:
      if (gHooks && gHooks->openEditingOptions) gHooks->openEditingOptions();
      return 0;
    case WUXKeyHome:
      zoomer->ZoomToOverview();
      return 0;
    case WUXKeyEnd:
      zoomer->ZoomOneToOne(nullptr);
      return 0;
    default:
      return 0;
  }
  TKVCursor* cursor = view->GetCursor();
  int px = 0, py = 0;
  if (!cursor || !cursor->GetPixmapPosition(&px, &py)) return 0;
  // Near the view's edge the view moves under the cursor.
  const int x = px + dx;
  const int y = py + dy;
  const int width = view->GetPixmapWidth();
  const int height = view->GetPixmapHeight();
  // A step that would leave the pixmap becomes a pan of the same length, and the cursor keeps its
  // pixel. In a view 800 wide, a cursor at 795 moved by 10 would reach 805, so the view pans by 10
  // and the cursor is set to 805 - 10 = 795.
  const int panX = x < 0 ? dx : (x >= width ? dx : 0);
  const int panY = y < 0 ? dy : (y >= height ? dy : 0);
  if (panX || panY) zoomer->Pan(panX, panY);
  cursor->SetViewPosition(x - panX, y - panY);
  return 0;
}

// ---- snapping ----

int PEDMode::IsSnapEnabled(TKVMouseButtonEvent* event) {
  const int byDefault = TKVAppPreferences::GetSnapDefault() ? 1 : 0;
  // The states 6 and 7 turn the preference round for this event: with snapping on by default, 6
  // gives 0; with it off, 7 gives 1. A null event leaves the preference as it is.
  const int inverted = event && (event->Modifiers == 6 || event->Modifiers == 7) ? 1 : 0;
  return byDefault != inverted ? 1 : 0;
}

int PEDMode::SnapToShape(double* x, double* y, int* vertex, int* end, double tolerance, GDBLayer_t* layer,
                         int shapeId) {
  // With no layer, a negative id or no vertices the point and the flags stay untouched and the
  // answer is 0. Otherwise the point moves to the chosen place even if that lies beyond the
  // tolerance, and only the answer tells the two apart.
  if (!layer || shapeId < 0) return 0;
  const GDBVertex* vertices = nullptr;
  int count = 0;
  GDBShape* whole = nullptr;
  if (GDBGetLayerType(layer, 0) == GDB_LTYPE_TOPO_AREAS) {
    int error = 0;
    // For topological areas the polygon is assembled for this call and has to be freed at the end;
    // for other layers the vertices are borrowed from the layer and must not be freed.
    whole = GDBGetWholePolygon(layer, shapeId, nullptr, 0, &error);
    if (!whole) return 0;
    vertices = whole->pasVertices;
    count = whole->nVertices;
  } else {
    vertices = GDBGetVerticesRef(layer, shapeId, &count);
  }
  int result = 0;
  if (vertices && count > 0) {
    const GDBVertex point{*x, *y, 0};
    int segment = -1, at = -1;
    double distance = -1;
    const GDBVertex* closest = GDBFindClosestFromArray(point, vertices, count, &segment, &distance, &at);
    if (closest) {
      GDBVertex chosen = *closest;
      // The closest place lies inside a segment, so its ends get a chance to win. On a segment
      // from (0, 0) to (10, 0) with tolerance 5, the point (2, 1) has (2, 0) as its closest place,
      // but the start is only about 2.24 away and is taken instead. The start is tried first, and
      // wins when both ends are within reach.
      if (at < 0 && segment >= 0 && segment + 1 < count) {
        if (GDBGetDistance(point, vertices[segment]) < tolerance) {
          chosen = vertices[segment];
          at = segment;
        } else if (GDBGetDistance(point, vertices[segment + 1]) < tolerance) {
          chosen = vertices[segment + 1];
          at = segment + 1;
        }
      }
      // Has to be worked out before x and y are overwritten below. Each axis is compared on its
      // own, so the reach is a square and not a circle.
      result = std::fabs(chosen.x - *x) < tolerance && std::fabs(chosen.y - *y) < tolerance ? 1 : 0;
      *x = chosen.x;
      *y = chosen.y;
      // An index of zero or more means a vertex was hit; the first and the last vertex also count
      // as ends. Nothing is cleared here, so callers reset the flags beforehand.
      if (at >= 0) {
        if (vertex) *vertex = 1;
        if (end && (at == 0 || at == count - 1)) *end = 1;
      }
    }
  }
  if (whole) GDBShapeFree(layer, whole);
  return result;
}

void PEDMode::ShowSnapMarkers(double x, double y, int vertex, int end, double size, DigitizePolyline* circle,
                              DigitizePolyline* square) {
  if (!circle || !square) return;
  // A place on a segment gets the circle, an inner vertex a square, an end vertex both. With size
  // 5 at (100, 100) the end's square runs from 97.5 to 102.5, the inner vertex's from 95 to 105.
  if (!vertex || end) SetMarker(circle, x, y, x + size, y);
  if (vertex && end) SetMarker(square, x - size / 2, y - size / 2, x + size / 2, y + size / 2);
  if (vertex && !end) SetMarker(square, x - size, y - size, x + size, y + size);
}

int PEDMode::SnapInActiveMap(double* x, double* y, int* vertex, int* end) {
  // Cleared before the first early return, because SnapToShape only sets them and a caller may
  // reuse its variables.
  if (vertex) *vertex = 0;
  if (end) *end = 0;
  TYRNMap* map = ActiveMap();
  TYRNWUXView* view = ActiveView();
  TKVApp* app = GetTKVApp();
  if (!map || !view || !app) return 0;
  // The finder takes clicks and its tolerance on the area's paper.
  double px = 0, py = 0, tx = 0, ty = 0;
  view->RasterToMap(*x, *y, &px, &py);
  // The pixel tolerance becomes a paper distance by converting a second point that far to the
  // right and measuring between the two.
  view->RasterToMap(*x + app->GetSnapTolerance(), *y, &tx, &ty);
  int layerId = -1;
  int shape = -1;
  {
    std::unique_ptr<TYRNClickFinder> finder(TYRNClickFinder::Create(map, std::hypot(tx - px, ty - py)));
    shape = finder->FindFirst(px, py, &layerId);
  }
  // A hit in a layer that is no vector layer gives null here and ends the snap with the point
  // unmoved.
  auto* layer = shape != -1 ? dynamic_cast<TYRNMapVectorLayer*>(map->FindLayerById(layerId)) : nullptr;
  if (!layer || !layer->GetGDBLayer()) return 0;
  return SnapInView(this, view, layer, shape, PickTolerance(), x, y, vertex, end);
}

// Each layer with a selection offers its selected shape nearest to the
// point; a later layer wins only when strictly nearer.
int PEDMode::SnapToSelected(double* x, double* y, int* vertex, int* end) {
  if (vertex) *vertex = 0;
  if (end) *end = 0;
  TYRNMap* map = ActiveMap();
  TYRNWUXView* view = ActiveView();
  if (!map || !view) return 0;
  TYRNMapVectorLayer* best = nullptr;
  int bestShape = -1;
  double bestDistance = 0.0;
  std::unique_ptr<XOMArray> layers(map->GetVectorLayers());
  for (int i = 0; layers && i < layers->GetCount(); ++i) {
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>((*layers)[i]);
    Selection* selection = layer ? layer->GetSelection() : nullptr;
    GDBLayer_t* gdb = layer ? layer->GetGDBLayer() : nullptr;
    if (!selection || selection->GetCount() <= 0 || !gdb) continue;
    GDBVertex point{0, 0, 0};
    // Converted again for every layer, since each may have its own georeferencing.
    if (!ViewToLayer(view, layer, *x, *y, &point.x, &point.y)) continue;
    double distance = -1.0;
    int found = 0;
    // The search is limited to the selected ids of the layer. The returned array is ours to free,
    // also when it names no shape.
    int* ids = GDBQueryLayer(gdb, &found, selection->GetShapeIds(), selection->GetCount(), GDB_SEARCH_NEAREST_DISTANCE,
                             &point, &distance);
    if (ids && found > 0 && ids[0] != -1 && (!best || distance < bestDistance)) {
      best = layer;
      bestShape = ids[0];
      bestDistance = distance;
    }
    std::free(ids);
  }
  if (!best) return 0;
  return SnapInView(this, view, best, bestShape, SelectedSnapTolerance(), x, y, vertex, end);
}

int PEDMode::SnapWithMarkers(int (PEDMode::*snap)(double*, double*, int*, int*), double size,
                             TKVMouseButtonEvent* event, double* x, double* y, DigitizePolyline* circle,
                             DigitizePolyline* square) {
  int vertex = 0, end = 0;
  // The snap runs before the markers are touched, and the event is only looked at when both
  // markers were given. Old markers are hidden in any case, so none stays behind at a place the
  // pointer has left.
  const int snapped = (this->*snap)(x, y, &vertex, &end);
  if (!circle || !square) return snapped;
  HideMarker(circle);
  HideMarker(square);
  if (!IsSnapEnabled(event)) return 0;
  if (snapped) ShowSnapMarkers(*x, *y, vertex, end, size, circle, square);
  return snapped;
}

int PEDMode::SnapInActiveMapAt(TKVMouseButtonEvent* event, double* x, double* y, DigitizePolyline* circle,
                               DigitizePolyline* square) {
  return SnapWithMarkers(&PEDMode::SnapInActiveMap, PickTolerance(), event, x, y, circle, square);
}

int PEDMode::SnapEventInActiveMap(TKVMouseButtonEvent* event, DigitizePolyline* circle, DigitizePolyline* square) {
  if (!event) return 0;
  // Works on copies, so the event keeps its position; the caller gets only the answer and the
  // markers.
  double x = event->RasterX, y = event->RasterY;
  return SnapInActiveMapAt(event, &x, &y, circle, square);
}

int PEDMode::SnapToSelectedAt(TKVMouseButtonEvent* event, double* x, double* y, DigitizePolyline* circle,
                              DigitizePolyline* square) {
  return SnapWithMarkers(&PEDMode::SnapToSelected, SelectedSnapTolerance(), event, x, y, circle, square);
}

int PEDMode::SnapEventToSelected(TKVMouseButtonEvent* event, DigitizePolyline* circle, DigitizePolyline* square) {
  if (!event) return 0;
  double x = event->RasterX, y = event->RasterY;
  return SnapToSelectedAt(event, &x, &y, circle, square);
}

// The flags tell of this snap alone, whatever they held before.
int PEDMode::SnapInLayer(double* x, double* y, int* vertex, int* end, TYRNMapVectorLayer* layer, int* shapeId) {
  if (vertex) *vertex = 0;
  if (end) *end = 0;
  TYRNWUXView* view = ActiveView();
  GDBLayer_t* gdb = layer ? layer->GetGDBLayer() : nullptr;
  if (!gdb || !layer->GetArea() || !view) return 0;
  double gx = 0, gy = 0;
  if (!ViewToLayer(view, layer, *x, *y, &gx, &gy)) return 0;
  // A null shapeId also means the nearest shape, only without reporting which. An id handed in
  // skips the query, so a caller can stay on one shape over several calls.
  int id = shapeId ? *shapeId : -1;
  if (id == -1) {
    const GDBVertex point{gx, gy, 0};
    int found = 0;
    int* ids = GDBQueryLayer(gdb, &found, nullptr, 0, 1, &point);
    if (ids && found > 0) id = ids[0];
    std::free(ids);
  }
  if (id == -1) return 0;
  // The point ends on the shape whatever the tolerance says.
  SnapInView(this, view, layer, id, kLayerSnapPixels, x, y, vertex, end);
  if (shapeId) *shapeId = id;
  return 1;
}

// Neither the event nor the snapping preference is consulted here, unlike in SnapWithMarkers, so a
// found shape shows its markers in any case.
int PEDMode::SnapInLayerAt(TKVMouseButtonEvent*, double* x, double* y, DigitizePolyline* circle,
                           DigitizePolyline* square, TYRNMapVectorLayer* layer, int* shapeId) {
  int vertex = 0, end = 0;
  const int snapped = SnapInLayer(x, y, &vertex, &end, layer, shapeId);
  if (circle && square) {
    HideMarker(circle);
    HideMarker(square);
    if (snapped) ShowSnapMarkers(*x, *y, vertex, end, kLayerSnapPixels, circle, square);
  }
  return snapped;
}

int PEDMode::SnapEventInLayer(TKVMouseButtonEvent* event, DigitizePolyline* circle, DigitizePolyline* square,
                              TYRNMapVectorLayer* layer, int* shapeId) {
  if (!event) return 0;
  double x = event->RasterX, y = event->RasterY;
  return SnapInLayerAt(event, &x, &y, circle, square, layer, shapeId);
}
