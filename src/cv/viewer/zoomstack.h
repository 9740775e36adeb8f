// Earlier zoom states of a view, so that the user can go back to the
// previous zoom. Every view's zoomer owns one stack (a packed array whose
// last element is the top); the zoom commands and the editing tools record
// a state before they change the zoom. Resolutions grow strictly from the
// bottom to the top.
#pragma once

#include "base/xom/object.h"

class XOMArray;

// One recorded state: the view's resolution, its centre and the cursor's
// map position (paper units; the third coordinate is always 0).
class ZoomInfo : public XOMObject {
 public:
  ZoomInfo(double resolution, const double centre[3], const double cursor[3]);
  const char* GetClassName() const override { return "ZoomInfo"; }

  double resolution;
  double centre[3];
  double cursor[3];
};

// A new, empty stack, and destroying one with the records it holds; the
// zoomer uses both so that its stack is always of the packed kind.
XOMArray* ZoomStackCreate();
void ZoomStackDestroy(XOMArray* stack);
// Forgets every record: the view has no earlier zoom to go back to.
void ZoomStackClear(XOMArray* stack);

// Both work on the application's active view and do nothing without one
// or when it has no cursor.
// Records the present state after dropping every record of the same or a
// higher resolution.
void ZoomStackPush(XOMArray* stack);
// Returns to the newest record whose resolution differs from the present
// one; the record stays on the stack.
void ZoomStackPop(XOMArray* stack);
