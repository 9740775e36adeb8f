// The zoom mode's click, box and right-click handling, and the hooks through which the view's rectangle
// tracker draws the box and zooms.
#include "cv/editing/pedzoom.h"

#include "base/render/objects/tyrnregistry.h"
#include "base/xom/containers.h"
#include "cv/app/appevents.h"
#include "cv/editing/fsmped.h"
#include "cv/viewer/wuxview.h"
#include "cv/viewer/zoomstack.h"

namespace {

// Carries mouse gestures of the zoom mode to whatever tracker has put its functions into this
// table, with the active view looked up afresh at each step. A press starts the box, moves pull
// it, and the release either finishes it or, after a plain click, discards it and zooms in or
// back. The table is shared by the mode and by the free PEDZoomBox functions that other modes
// call. It starts out empty, and each use tests its entry first, so gestures without a tracker do
// nothing.
PEDZoomBoxHooks gBox{};

}  // namespace

// The table is copied, so the caller's struct need not outlive the call. Passing null empties the
// table, and passing the returned copy back later restores what was there.
PEDZoomBoxHooks PEDSetZoomBoxHooks(const PEDZoomBoxHooks* hooks) {
  const PEDZoomBoxHooks former = gBox;
  gBox = hooks ? *hooks : PEDZoomBoxHooks{};
  return former;
}

PEDZoomArea::PEDZoomArea(TYRNObject* parent, const char* name) : PEDMode(parent, name) {
  // The static initializer runs once, at the first construction, so later zoom modes do not
  // register the class again.
  static const int registered = [] {
    GetTYRNRegistry()->RegisterClass(nullptr, "PEDZoomArea", "PEDMode", Create);
    return 1;
  }();
  (void)registered;
}

TYRNObject* PEDZoomArea::Create(TYRNObject* parent, const char* name, PTNSubTree*) {
  return new PEDZoomArea(parent, name);
}

void PEDZoomArea::ResetHistory(int record) {
  TYRNWUXView* view = TYRNGetActiveWUXView();
  XOMArray* stack = view ? view->GetZoomStack() : nullptr;
  if (!stack) return;
  // Clearing before the push leaves the present view as the sole entry, the one the history starts
  // from.
  ZoomStackClear(stack);
  if (record) ZoomStackPush(stack);
}

void PEDZoomArea::EnteringMode() {
  ResetHistory(1);
  SetMessage("");
}

void PEDZoomArea::LeavingMode() {
  // A box may still be half drawn when the mode is left, so it is dropped before the history is
  // emptied.
  if (TYRNWUXView* view = TYRNGetActiveWUXView())
    if (gBox.discardBox) gBox.discardBox(view);
  ResetHistory(0);
  SetMessage("");
}

int PEDZoomArea::EscapePressed(WUXKeyEvent*) {
  if (FSMPED* machine = GetMachine()) machine->InstallDefault();
  return 0;
}

void PEDZoomBoxStart(TKVMouseButtonEvent* event) {
  TYRNWUXView* view = TYRNGetActiveWUXView();
  if (view && event && gBox.startBox) gBox.startBox(view, event->RasterX, event->RasterY);
}

void PEDZoomBoxPull(TKVMouseButtonEvent* event) {
  TYRNWUXView* view = TYRNGetActiveWUXView();
  if (view && event && gBox.pullBox) gBox.pullBox(view, event->RasterX, event->RasterY);
}

void PEDZoomBoxFinish(TKVMouseButtonEvent* event) {
  TYRNWUXView* view = TYRNGetActiveWUXView();
  if (view && event && gBox.finishBox) gBox.finishBox(view, event->RasterX, event->RasterY);
}

void PEDZoomBack() {
  TYRNWUXView* view = TYRNGetActiveWUXView();
  if (!view) return;
  // The right press that began this click has already started a box through Start, so it has to go
  // before the view changes.
  if (gBox.discardBox) gBox.discardBox(view);
  if (XOMArray* stack = view->GetZoomStack()) ZoomStackPop(stack);
}

int PEDZoomArea::Start(TKVMouseButtonEvent* event) {
  PEDZoomBoxStart(event);
  return 0;
}

int PEDZoomArea::Pull(TKVMouseButtonEvent* event) {
  PEDZoomBoxPull(event);
  return 0;
}

int PEDZoomArea::LeftButtonReleased(TKVMouseButtonEvent* event) {
  TYRNWUXView* view = TYRNGetActiveWUXView();
  if (!view) return 0;
  // The press started a box here too. It is discarded first because a click zooms at a point and
  // not to a box.
  if (gBox.discardBox) gBox.discardBox(view);
  MoveViewerCursor(event->RasterX, event->RasterY);
  if (gBox.zoomInAt) gBox.zoomInAt(view, event->RasterX, event->RasterY);
  return 0;
}

int PEDZoomArea::LeftDragReleased(TKVMouseButtonEvent* event) {
  // The left drag borrows the right drag's finish. The zoom comes before the default mode is
  // installed, since LeavingMode discards the box.
  RightDragReleased(event);
  if (FSMPED* machine = GetMachine()) machine->InstallDefault();
  return 0;
}

int PEDZoomArea::RightButtonReleased(TKVMouseButtonEvent*) {
  PEDZoomBack();
  return 0;
}

int PEDZoomArea::RightDragReleased(TKVMouseButtonEvent* event) {
  PEDZoomBoxFinish(event);
  return 0;
}

void PEDZoomArea::ImpendingRefresh(XOMRect*) {
  TYRNWUXView* view = TYRNGetActiveWUXView();
  // Drawing the box a second time erases it, so this call takes it off before the refresh and
  // CompletedRefresh puts it back. The two calls must stay paired.
  if (view && gBox.drawBox) gBox.drawBox(view, GetScrollX(), GetScrollY());
}

void PEDZoomArea::CompletedRefresh(XOMRect* rect) {
  TYRNWUXView* view = TYRNGetActiveWUXView();
  if (view && gBox.drawBox) gBox.drawBox(view, GetScrollX(), GetScrollY());
  PEDMode::CompletedRefresh(rect);
}

void RegisterZoomMode() { GetTYRNRegistry()->RegisterClass(nullptr, "PEDZoomArea", "PEDMode", PEDZoomArea::Create); }
