// The roaming mode's left drag that moves the view, its Escape back, the recentring on the auxiliary buttons
// and the right-button drags.
#include "cv/editing/pedroam.h"

#include "base/low/debug.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/pedzoom.h"
#include "cv/mapmodel/fmowner.h"
#include "cv/mapmodel/project.h"
#include "cv/viewer/wuxview.h"
#include "cv/viewer/zoomstack.h"
#include "wux/image.h"

namespace {

constexpr int kArrowCursor = 0;
constexpr int kCrossHairCursor = 7;
// The pointer's distance is multiplied by this: a 4 pixel pull moves a fast drag's view by 20.
constexpr double kFastFactor = 5.0;

}  // namespace

PEDELT::PEDELT(TYRNObject* parent, const char* name) : PEDMode(parent, name) {
  // The static initialiser runs once, at the first construction, so later instances do not
  // register the class again. RegisterRoamMode makes the same registration without needing an
  // instance.
  static const int registered = [] {
    GetTYRNRegistry()->RegisterClass(nullptr, "PEDELT", "PEDMode", Create);
    return 1;
  }();
  (void)registered;
  handCursor = MakeImageCursor("cv_hand.bmp");
}

PEDELT::~PEDELT() {
  // The refresh callback holds this object as its user data, so it has to be removed before the
  // object goes.
  StopRecentring();
  ForgetImageCursor(handCursor);
  delete handCursor;
}

TYRNObject* PEDELT::Create(TYRNObject* parent, const char* name, PTNSubTree*) { return new PEDELT(parent, name); }

int PEDELT::LeftButtonPressed(TKVMouseButtonEvent* event) {
  TYRNWUXView* view = TYRNGetActiveWUXView();
  if (!view) return 0;
  Debug("Starting drag mode.  Mouse position (%f, %f).\n", event->RasterX, event->RasterY);
  view->SetCursorDrawing(0);
  dragX = event->RasterX;
  dragY = event->RasterY;
  // Escape returns to this origin, so LeftDrag leaves startX and startY alone and advances dragX
  // and dragY instead.
  startX = view->GetViewportXOff();
  startY = view->GetViewportYOff();
  dragging = 1;
  moved = 0;
  // The speed is taken at the press; a SetFast during a drag takes effect with the next one.
  fast = fastDrags;
  ShowImageCursor(handCursor);
  return 0;
}

int PEDELT::LeftDrag(TKVMouseButtonEvent* event) {
  TYRNWUXView* view = TYRNGetActiveWUXView();
  if (!view || !dragging) return 0;
  moved = 1;
  const double factor = fast ? kFastFactor : 1.0;
  // The distance counts from the previous event, not from the press, because dragX and dragY are
  // advanced below. A fast pull from 100 to 104 gives 20.
  const double dx = (event->RasterX - dragX) * factor, dy = (event->RasterY - dragY) * factor;
  Debug("Left drag.  Distance covered: (%f, %f).\n", dx, dy);
  // The offset moves against the pointer so that the map follows it: with an offset of 300 and a
  // dx of 20 the view starts at 280.
  const int x = static_cast<int>(view->GetViewportXOff() - dx);
  const int y = static_cast<int>(view->GetViewportYOff() - dy);
  Debug("New viewport position: (%d, %d).\n", x, y);
  view->SetViewportClamped(x, y);
  dragX = event->RasterX;
  dragY = event->RasterY;
  return 0;
}

// Both kinds of left release end here. The flags are cleared last, since the refresh and the
// modified mark depend on dragging and moved.
void PEDELT::EndDrag() {
  Debug("Button released while in ELT drag mode.\n");
  TYRNWUXView* view = TYRNGetActiveWUXView();
  if (view) view->SetCursorDrawing(1);
  // A press that never moved the view leaves the view and the project as
  // they were.
  if (view && dragging && moved) {
    SendFullRefreshRequest(view);
    TKVApp* app = GetTKVApp();
    if (TYRNProject* project = app ? app->GetProject(0) : nullptr) SetModifiedAndNotify(project, 1);
  }
  dragging = moved = fast = 0;
  SetCursor(kArrowCursor);
}

int PEDELT::EscapePressed(WUXKeyEvent*) {
  Debug("Escape pressed while in ELT drag mode.\n");
  TYRNWUXView* view = TYRNGetActiveWUXView();
  // Clearing the flags makes later LeftDrag events of the same press do nothing, and the release
  // that follows neither requests a refresh nor marks the project modified.
  if (dragging && view) {
    Debug("Resetting to start position.\n");
    view->SetViewportOrigin(startX, startY);
    view->SetCursorDrawing(1);
    dragging = moved = fast = 0;
  }
  SetCursor(kCrossHairCursor);
  DefaultEscape();
  return 0;
}

void PEDELT::LeavingMode() {
  StopRecentring();
  PEDMode::LeavingMode();
}

// Shifts the view by the distance from its middle to the chosen point. With an offset of 100, a
// width of 800 and the point at 600, the shift is 200 and the new offset 300. The point stays
// fixed in raster positions, so the next completed refresh shifts by the same amount again; this
// is what keeps the view travelling.
void PEDELT::Recentre() {
  auto* view = dynamic_cast<TYRNWUXView*>(recentreView);
  if (!view) return;
  const int x = view->GetViewportXOff() + static_cast<int>(recentreX - view->GetViewportXSize() / 2.0);
  const int y = view->GetViewportYOff() + static_cast<int>(recentreY - view->GetViewportYSize() / 2.0);
  view->SetViewportClamped(x, y);
  if (XOMArray* stack = view->GetZoomStack()) ZoomStackPush(stack);
}

void PEDELT::RecentreCB(XOMEvent* event) {
  auto* self = static_cast<PEDELT*>(event->GetUserData());
  if (self) self->Debug("Checking recenter roam.\n");
  if (self && self->recentring) self->Recentre();
}

int PEDELT::Auxiliary1(TKVMouseButtonEvent* event) {
  TYRNWUXView* view = TYRNGetActiveWUXView();
  if (!view || !event) return 0;
  // Removes the callback of an earlier press first; with two of them registered, one refresh would
  // advance the view twice.
  StopRecentring();
  recentreView = view;
  view->AddCallback(JCompletedRefreshEvent::Code, RecentreCB, EvNormal, view, this);
  recentring = 1;
  recentreX = event->RasterX;
  recentreY = event->RasterY;
  Recentre();
  return 0;
}

int PEDELT::Auxiliary2(TKVMouseButtonEvent*) {
  // Has to be read before StopRecentring clears recentreView. The registry check comes before the
  // cast because the view may have been destroyed since the roam began.
  auto* view = recentreView && GetTYRNRegistry()->Verify(recentreView, "TYRNWUXView")
                   ? static_cast<TYRNWUXView*>(recentreView)
                   : nullptr;
  const int was = recentring;
  StopRecentring();
  // The pointer goes to the middle of the view when a roam was really running; otherwise it stays
  // where it is.
  if (was && view) MoveViewerCursor(view->GetViewportXSize() / 2.0, view->GetViewportYSize() / 2.0);
  return 0;
}

void PEDELT::StopRecentring() {
  // A view destroyed meanwhile took its callbacks with it.
  if (recentreView && GetTYRNRegistry()->Verify(recentreView, "TYRNWUXView"))
    recentreView->RemoveCallback(JCompletedRefreshEvent::Code, RecentreCB, EvAny, recentreView, this);
  // Cleared even when the view is gone, so that a second stop or a late Recentre finds nothing to
  // work on.
  recentreView = nullptr;
  recentring = 0;
}

int PEDELT::RightButtonPressed(TKVMouseButtonEvent* event) {
  PEDZoomBoxStart(event);
  return 0;
}

int PEDELT::RightDrag(TKVMouseButtonEvent* event) {
  PEDZoomBoxPull(event);
  return 0;
}

int PEDELT::RightButtonReleased(TKVMouseButtonEvent*) {
  PEDZoomBack();
  return 0;
}

int PEDELT::RightDragReleased(TKVMouseButtonEvent* event) {
  PEDZoomBoxFinish(event);
  return 0;
}

void RegisterRoamMode() { GetTYRNRegistry()->RegisterClass(nullptr, "PEDELT", "PEDMode", PEDELT::Create); }
