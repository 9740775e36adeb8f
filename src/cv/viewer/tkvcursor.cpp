// The viewer cursor's workings: following its map, setting and reading its position in paper, view and
// georeferenced coordinates, snapping to the grid, and taking mouse and tablet input.
#include "cv/viewer/tkvcursor.h"

#include <cmath>

#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/rasterview.h"
#include "base/render/renderers/viewlayer.h"
#include "cv/app/appevents.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/tyrnfinder.h"
#include "cv/viewer/wuxview.h"
#include "wux/events.h"
#include "wux/pixmap.h"

namespace {

// Shared by all cursors. While snappingGrid is null, SnapToGrid answers 0 and events carry
// unsnapped positions.
TKVCursorHooks gSeams = {};

// Positions closer than this are the same point.
const double kSamePosition = 1e-9;

}  // namespace

// The structure is copied, so the caller's own need not outlive the call. The former value is
// returned so that a caller can put it back.
TKVCursorHooks TKVSetCursorHooks(const TKVCursorHooks* seams) {
  const TKVCursorHooks former = gSeams;
  gSeams = seams ? *seams : TKVCursorHooks{};
  return former;
}

TKVCursor::TKVCursor(TYRNRasterView* view, WUXPixmap* pixmap)
    : TYRNAbstractCursor(view, "Cursor", pixmap), map(view ? dynamic_cast<TYRNMap*>(view->GetMap()) : nullptr) {
  mcRegisterTYRNClass("TYRNAbstractCursor", "TYRNObject", nullptr);
  mcRegisterTYRNClass("TKVCursor", "TYRNAbstractCursor", nullptr);
  const int tabletCodes[] = {DIGMouseMovedEvent::Code, DIGButtonPressedEvent::Code, DIGButtonReleasedEvent::Code};
  // The three tablet events share one handler, which tells them apart by their code.
  for (int code : tabletCodes) AddCallback(code, TabletCB, EvNormal, this, nullptr);
  SetPointerInput(1);
  // The target here is the application and not the cursor, because ActiveMotionCB casts the
  // event's target to TKVApp.
  if (TKVApp* app = GetTKVApp()) AddCallback(CURMouseButtonMotionEvent::Code, ActiveMotionCB, EvNormal, app, nullptr);
  if (map) map->AddCallback(WObjectDestroyEvent::Code, MapGoneCB, EvImmediate, this, nullptr);
}

TKVCursor::~TKVCursor() {
  // This callback was added with the application as target, so it is removed by its function with
  // no target named.
  RemoveCallback(CURMouseButtonMotionEvent::Code, ActiveMotionCB, EvAny, nullptr, nullptr);
  if (map) map->RemoveCallback(WObjectDestroyEvent::Code, MapGoneCB, EvAny, this, nullptr);
}

// Clearing the pointer keeps the destructor from reaching into a destroyed map. From then on
// SetPosition has no paper to check against and SnapToGrid answers 0.
void TKVCursor::MapGoneCB(XOMEvent* event) { static_cast<TKVCursor*>(event->GetTarget())->map = nullptr; }

TYRNRasterView* TKVCursor::GetView() const { return dynamic_cast<TYRNRasterView*>(GetParent()); }

TYRNWUXView* TKVCursor::GetWUXView() const {
  TYRNObject* parent = GetParent();
  return parent && parent->IsA("TYRNWUXView") ? static_cast<TYRNWUXView*>(parent) : nullptr;
}

void TKVCursor::SetCursorDrawing(int flag) {
  if (TYRNWUXView* view = GetWUXView()) view->SetCursorDrawing(flag);
}

// A result of 0 does not always mean refusal: a point on the paper but scrolled off the pixmap is
// stored, announced and still answers 0. The paper's edges count as inside, so with x 0 and width
// 100, 100 is accepted and 100.5 is not.
int TKVCursor::SetPosition(double x, double y) {
  // A position that is not a number would pass every comparison below.
  if (!std::isfinite(x) || !std::isfinite(y)) return 0;
  if (map) {
    TYRNPaperRect paper{};
    map->GetPaperRect(&paper);
    if (x < paper.x || y < paper.y || x > paper.x + paper.width || y > paper.y + paper.height) return 0;
  }
  // While tracking, even an unmoved point is announced. Otherwise a shift of at least 1e-9 in x or
  // y is needed.
  const bool changed = GetTracking() || std::fabs(x - mapX) >= kSamePosition || std::fabs(y - mapY) >= kSamePosition;
  // Stored before the events go out, so that a listener calling GetPosition reads the new point.
  mapX = x;
  mapY = y;
  if (changed) {
    TYRNWUXView* view = GetWUXView();
    // The application hears of the move only from the cursor its view currently uses, while the
    // cursor's own listeners hear of it in either case. Each SendEvent gets an event object of its
    // own.
    if (TKVApp* app = GetTKVApp(); app && view && view->GetCursor() == this)
      app->SendEvent(new JCursorPositionChangedEvent);
    SendEvent(new JCursorPositionChangedEvent);
  }
  int px = 0;
  int py = 0;
  return GetPixmapPosition(&px, &py);
}

// Goes in two steps, from view pixel to view layer and from there to map, then leaves the checks
// and the announcement to SetPosition. Its 0 can therefore also mean that the point was refused or
// lies off the pixmap.
int TKVCursor::SetViewPosition(int px, int py) {
  TYRNRasterView* view = GetView();
  TYRNViewLayer* layer = view ? view->GetViewLayerRef() : nullptr;
  if (!layer) return 0;
  double rx = 0, ry = 0, x = 0, y = 0;
  view->ViewToViewLayer(double(px), double(py), &rx, &ry);
  if (!layer->RasterToMap(rx, ry, &x, &y)) return 0;
  return SetPosition(x, y);
}

void TKVCursor::GetPosition(double* x, double* y) {
  if (x) *x = mapX;
  if (y) *y = mapY;
}

// The outputs are written whenever there is a view layer, even for a point off the pixmap, so a
// caller must test the result before using them as pixels. On a pixmap 800 wide, 799 is inside and
// 800 is not.
int TKVCursor::GetPixmapPosition(int* px, int* py) {
  TYRNRasterView* view = GetView();
  if (!view || !view->GetViewLayerRef()) return 0;
  int x = 0, y = 0;
  view->MapToRaster(mapX, mapY, &x, &y);
  if (px) *px = x;
  if (py) *py = y;
  const WUXPixmap* pixmap = GetPixmap();
  return pixmap && x >= 0 && y >= 0 && x < pixmap->GetXSize() && y < pixmap->GetYSize() ? 1 : 0;
}

TYRNObject* TKVCursor::GetGeoPosition(double* gx, double* gy, TYRNObject* given) {
  // A given object that is not a map area yields null at once. The search through the view's area
  // and then the finder runs only when nothing was given.
  auto* area = dynamic_cast<TYRNMapArea*>(given);
  if (!given) {
    TYRNRasterView* view = GetView();
    area = view ? dynamic_cast<TYRNMapArea*>(view->GetArea()) : nullptr;
    if (!area && map) area = TYRNFinder(map).FindGeorefAreaAt(mapX, mapY);
  }
  if (!area) return nullptr;
  double x = 0, y = 0;
  if (!area->PaperToGeoref(mapX, mapY, &x, &y)) return nullptr;
  if (gx) *gx = x;
  if (gy) *gy = y;
  return area;
}

int TKVCursor::SnapToGrid(double x, double y, double* outX, double* outY) {
  TYRNRasterView* view = GetView();
  double spacingX = 0, spacingY = 0;
  if (!view || !map || !gSeams.snappingGrid || !gSeams.snappingGrid(map, &spacingX, &spacingY)) return 0;
  double mx = 0, my = 0;
  if (!view->GetViewLayerRef() || !view->RasterToMap(x, y, &mx, &my)) return 0;
  // Rounds to the nearest multiple of the spacing by adding half of it and cutting off the
  // remainder. With spacing 5, 12 becomes 14.5 - 4.5 = 10 and 13 becomes 15.5 - 0.5 = 15. A
  // spacing that is not above zero leaves that axis as it is and avoids a remainder by zero.
  auto snap = [](double v, double spacing) {
    if (!(spacing > 0)) return v;
    const double shifted = v + spacing / 2;
    return shifted - std::fmod(shifted, spacing);
  };
  view->MapToRaster(snap(mx, spacingX), snap(my, spacingY), outX, outY);
  return 1;
}

void TKVCursor::FillCursorEvent(TKVMouseButtonEvent* cursorEvent, double rasterX, double rasterY) {
  cursorEvent->RasterX = rasterX;
  cursorEvent->RasterY = rasterY;
  // Preset to the raw position because SnapToGrid writes its outputs only when it snaps. The map
  // position below is worked out from the snapped point, so MapX and MapY follow the grid too.
  double sx = rasterX, sy = rasterY;
  cursorEvent->GridFlag = SnapToGrid(rasterX, rasterY, &sx, &sy);
  cursorEvent->GridX = sx;
  cursorEvent->GridY = sy;
  TYRNRasterView* view = GetView();
  double mx = sx, my = sy;
  cursorEvent->InMap = view && view->GetViewLayerRef() && view->RasterToMap(sx, sy, &mx, &my) ? 1 : 0;
  // Without a conversion the map fields repeat the raw raster position, so a listener must look at
  // InMap before reading them as map coordinates.
  cursorEvent->MapX = cursorEvent->InMap ? mx : rasterX;
  cursorEvent->MapY = cursorEvent->InMap ? my : rasterY;
}

// Motion and press move the cursor only while it is tracking; the remaining case, the release,
// moves it regardless. The event is sent last, so its listeners find the cursor already moved. The
// cursor takes the mouse position itself, and the snapped one travels only in the event.
void TKVCursor::ProcessMouseEvent(WUXButtonEvent* mouse, TKVMouseButtonEvent* cursorEvent) {
  bool moves = true;
  switch (cursorEvent->GetCode()) {
    case CURMouseButtonMotionEvent::Code:
      moves = GetTracking() != 0;
      break;
    case CURMouseButtonPressEvent::Code:
      SetCursorDrawing(0);
      moves = GetTracking() != 0;
      break;
    default:
      SetCursorDrawing(1);
      break;
  }
  cursorEvent->Button = mouse->GetButton();
  cursorEvent->Modifiers = mouse->GetModifier();
  FillCursorEvent(cursorEvent, mouse->GetXPos(), mouse->GetYPos());
  if (moves) SetViewPosition(mouse->GetXPos(), mouse->GetYPos());
  SendEvent(cursorEvent);
}

// Tablet coordinates are already map coordinates, so they go straight to SetPosition and are
// turned into raster pixels only for the event. A motion is reported without moving the cursor,
// while a press or release moves it whether or not it is tracking.
void TKVCursor::TabletCB(XOMEvent* event) {
  auto* cursor = static_cast<TKVCursor*>(event->GetTarget());
  auto* tablet = static_cast<DIGTabletEvent*>(event);
  TKVMouseButtonEvent* cursorEvent = nullptr;
  if (event->GetCode() == DIGMouseMovedEvent::Code) {
    cursorEvent = new CURMouseButtonMotionEvent;
  } else {
    cursor->SetCursorDrawing(1);
    cursor->SetPosition(tablet->x, tablet->y);
    if (event->GetCode() == DIGButtonPressedEvent::Code)
      cursorEvent = new CURMouseButtonPressEvent;
    else
      cursorEvent = new CURMouseButtonReleaseEvent;
  }
  double rx = 0, ry = 0;
  if (TYRNRasterView* view = cursor->GetView(); view && view->GetViewLayerRef())
    view->MapToRaster(tablet->x, tablet->y, &rx, &ry);
  cursorEvent->Button = tablet->button;
  cursorEvent->Modifiers = tablet->modifiers;
  cursor->FillCursorEvent(cursorEvent, rx, ry);
  cursor->SendEvent(cursorEvent);
}

// Listeners may follow the active view's cursor on the application.
void TKVCursor::ActiveMotionCB(XOMEvent* event) {
  auto* app = static_cast<TKVApp*>(event->GetTarget());
  auto* cursor = dynamic_cast<TKVCursor*>(event->GetSource());
  // Motion in any view but the active one stops here, so the application's listeners follow a
  // single cursor.
  if (!cursor || !app->GetActiveWUXView() || app->GetActiveWUXView() != cursor->GetParent()) return;
  // A copy is sent on, because the original event is still being delivered by the cursor.
  app->SendEvent(new CURMouseButtonMotionEvent(*static_cast<CURMouseButtonMotionEvent*>(event)));
}
