// A click of the first button at a place of the screen, sent through the
// X server (XTEST) as a person's would come. Include it last: Xlib's
// macros clash with names of the program.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

inline void ClickThroughServer(Display* peer, int x, int y) {
  XTestFakeMotionEvent(peer, DefaultScreen(peer), x, y, 0);
  XTestFakeButtonEvent(peer, 1, True, 0);
  XTestFakeButtonEvent(peer, 1, False, 0);
  XSync(peer, False);
}

// The test files compiled after this one in the same unit use these names
// of the program.
#undef Expose
#undef AddToList
