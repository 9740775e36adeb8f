// A click of the first button at a place of the screen, sent through the
// X server (XTEST) as a person's would come. Include it last: Xlib's
// macros clash with names of the program.
#pragma once

#include <time.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

inline void ClickThroughServer(Display* peer, int x, int y) {
  XTestFakeMotionEvent(peer, DefaultScreen(peer), x, y, 0);
  XTestFakeButtonEvent(peer, 1, True, 0);
  XTestFakeButtonEvent(peer, 1, False, 0);
  XSync(peer, False);
}

// A key pressed and let go, with Shift and Control held when asked. A
// program that asks the keyboard which modifiers are down when it takes
// the key (accelerators do) sees Control only while it is still held: it
// is held a moment around the key, as a person's finger is.
inline void KeyThroughServer(Display* peer, KeySym sym, bool shift = false, bool control = false) {
  const KeyCode shiftKey = XKeysymToKeycode(peer, XK_Shift_L), key = XKeysymToKeycode(peer, sym);
  const KeyCode controlKey = XKeysymToKeycode(peer, XK_Control_L);
  const timespec moment{0, 100 * 1000 * 1000};
  if (control) {
    XTestFakeKeyEvent(peer, controlKey, True, 0);
    XSync(peer, False);
  }
  if (shift) XTestFakeKeyEvent(peer, shiftKey, True, 0);
  XTestFakeKeyEvent(peer, key, True, 0);
  if (control) {
    XSync(peer, False);
    nanosleep(&moment, nullptr);
  }
  XTestFakeKeyEvent(peer, key, False, 0);
  if (shift) XTestFakeKeyEvent(peer, shiftKey, False, 0);
  if (control) XTestFakeKeyEvent(peer, controlKey, False, 0);
  XSync(peer, False);
}

// Printable ASCII text typed key by key, Shift held for the characters
// the keyboard gives only with it.
inline void TypeThroughServer(Display* peer, const char* text) {
  for (const char* c = text; *c; ++c) {
    const KeySym sym = static_cast<unsigned char>(*c);
    const KeyCode key = XKeysymToKeycode(peer, sym);
    KeyThroughServer(peer, sym, key && XkbKeycodeToKeysym(peer, key, 0, 0) != sym);
  }
}

// The test files compiled after this one in the same unit use these names
// of the program.
#undef Expose
#undef AddToList
#undef DestroyAll
