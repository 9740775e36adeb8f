// Making, clearing, pushing and popping the zoom stack, with the active view's cursor recorded and restored.
#include "cv/viewer/zoomstack.h"

#include <cmath>

#include "base/xom/containers.h"
#include "cv/app/tkvapp.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/wuxview.h"

namespace {

// Resolutions this close are the same zoom.
constexpr double kSameResolution = 1e-9;

ZoomInfo* Top(XOMArray* stack) {
  const int top = stack->GetMaxIndex() - 1;
  return top >= 0 ? static_cast<ZoomInfo*>((*stack)[top]) : nullptr;
}

void DropTop(XOMArray* stack) {
  ZoomInfo* top = Top(stack);
  stack->Remove(top);
  delete top;
}

// The active view when it has a cursor to record or move.
TYRNWUXView* ActiveView() {
  TKVApp* app = GetTKVApp();
  auto* view = app ? dynamic_cast<TYRNWUXView*>(app->GetActiveWUXView()) : nullptr;
  return view && view->GetCursor() ? view : nullptr;
}

}  // namespace

ZoomInfo::ZoomInfo(double resolution, const double centre[3], const double cursor[3]) : resolution(resolution) {
  for (int i = 0; i < 3; ++i) {
    this->centre[i] = centre[i];
    this->cursor[i] = cursor[i];
  }
}

XOMArray* ZoomStackCreate() { return new XOMPackedArray(); }

void ZoomStackDestroy(XOMArray* stack) {
  if (!stack) return;
  stack->DestroyContents();
  delete stack;
}

void ZoomStackClear(XOMArray* stack) {
  while (stack && Top(stack)) DropTop(stack);
}

void ZoomStackPush(XOMArray* stack) {
  TYRNWUXView* view = ActiveView();
  if (!stack || !view) return;
  const double resolution = view->GetResolution();
  const double centre[3] = {view->GetXOff() + view->GetXSize() / 2, view->GetYOff() + view->GetYSize() / 2, 0};
  double cursor[3] = {0, 0, 0};
  view->GetCursor()->GetPosition(&cursor[0], &cursor[1]);
  // The stack keeps resolutions strictly growing: a new state replaces
  // every record it zooms out from.
  while (ZoomInfo* top = Top(stack)) {
    if (top->resolution < resolution) break;
    DropTop(stack);
  }
  stack->Add(new ZoomInfo(resolution, centre, cursor));
}

void ZoomStackPop(XOMArray* stack) {
  TYRNWUXView* view = ActiveView();
  if (!stack || !view || !Top(stack)) return;
  const double resolution = view->GetResolution();
  // The record of the zoom the view shows now is no step back.
  while (stack->GetCount() > 1 && std::fabs(Top(stack)->resolution - resolution) <= kSameResolution) DropTop(stack);
  ZoomInfo* previous = Top(stack);
  if (std::fabs(previous->resolution - resolution) <= kSameResolution) return;
  TKVApp* app = GetTKVApp();
  app->ShowMessage("Zooming to previous state...", 0, 0);
  app->SetCursor(1, 0);
  view->GetCursor()->SetPosition(previous->cursor[0], previous->cursor[1]);
  view->ZoomByFactor(previous->resolution / resolution);
}
