// The window layer's test seam: a headless screen, injected input, a pump
// that runs the queue dry, pixel reads and PNG pictures of windows, look-up
// of windows and counters of what was drawn.
#pragma once

#include <cstdint>

#include "platform/nw/nw.h"

// Starts over with a headless screen of the given size and depth (32, 24
// or 8): destroys every window, empties the queue, forgets hooks, key state,
// capture, focus and counters. The default screen is 1280 x 1024 x 24.
NW_API void NWTestReset(int width, int height, int depth);

// Replaces the clock behind NWGetTickCount and double-click timing with a
// source of microseconds (null restores the monotonic clock).
typedef int64_t (*NWTestMicrosSource)();
NW_API void NWTestSetClock(NWTestMicrosSource source);

// Input as the user makes it: keys by virtual key, mouse at screen points.
NW_API void NWTestKey(int vk, int down);
NW_API void NWTestMouseMove(int x, int y);
// button: 0 left, 1 right, 2 middle, 3 first extra, 4 second extra.
NW_API void NWTestMouseButton(int button, int down, int x, int y);
NW_API void NWTestClick(int x, int y);
NW_API void NWTestWheel(int delta);
// The interactive size/move loop of a top-level window ending at the given
// window rectangle, with WM_GETMINMAXINFO honoured.
NW_API void NWTestSizeMove(NWHWND hwnd, int x, int y, int width, int height);
// A scripted timeline for polled key state: from each time (ms of the nw
// clock) on, the key is down or up as given.
NW_API void NWTestScriptKey(int vk, const uint32_t* times, const uint8_t* down, int count);

// Dispatches messages until the queue is empty and no window needs
// painting; stops after maxMessages (a window that never validates would
// repaint for ever). Answers how many messages it dispatched.
NW_API int NWTestPumpUntilIdle(int maxMessages);

// The composite of the screen, or of one window (null: the whole screen),
// as 0x00RRGGBB.
NW_API uint32_t NWTestScreenPixel(int x, int y);
NW_API uint32_t NWTestWindowPixel(NWHWND hwnd, int x, int y);
// Writes a PNG of the window (with its children) or of the screen. On an
// X display a shown window is read back from the server, so the picture
// is what the user sees.
NW_API int NWTestWritePNG(NWHWND hwnd, const char* path);
// The server's id of a top-level window on an X display; 0 on the
// headless screen or before the window was first shown.
NW_API unsigned long NWTestNativeWindow(NWHWND hwnd);
// nw's connection to the X display (an Xlib Display), null when headless.
NW_API void* NWTestNativeDisplay();
// Hides the off-screen OpenGL renderer from the window layer when set
// before its first use, as on a machine without it.
NW_API void NWTestHideOSMesa(int hide);

// Look-up: any argument may be null or -1 to match anything. Class and
// text match ignoring case and exactly.
NW_API NWHWND NWTestFindWindow(const char* className, const char* text, int id, NWHWND owner);

// Message boxes: a test answers the open box (the innermost) and reads its
// text; NWTestMessageBoxOpen answers how many are open.
NW_API int NWTestMessageBoxOpen();
NW_API const char* NWTestMessageBoxText();
NW_API void NWTestAnswerMessageBox(int answer);
// Called once every time a message box opens, inside its loop.
typedef void (*NWTestBoxCallback)(void* data);
NW_API void NWTestOnMessageBox(NWTestBoxCallback callback, void* data);

// Changes a system colour (and its brush); NWTestReset restores them all.
// Windows learn of it only from a WM_SYSCOLORCHANGE the test sends.
NW_API void NWTestSetSysColor(int index, NWCOLORREF color);

// While set, the alpha drawing facade refuses to start (NWGpStartup
// answers an error), as on a system without it.
NW_API void NWTestRefuseGpStartup(int refuse);

// While set, the two file printers are gone, as on a system with no
// printer at all (the print server's queues stay).
NW_API void NWTestHideBuiltInPrinters(int hide);

// Tool-tip controls keep their tools for tests.
NW_API int NWTestToolCount(NWHWND tooltip);
NW_API const char* NWTestToolText(NWHWND tooltip, int index);
NW_API NWHWND NWTestToolWindow(NWHWND tooltip, int index);

// Open menus: how many levels are open (a bar's pull-down counts one, each
// cascade one more), and the pop-up window of a level (0 the first).
NW_API int NWTestMenuDepth();
NW_API NWHWND NWTestMenuWindow(int level);
// Where an entry is on the screen, so that a test can point at it: entry
// index of the owner's menu bar (level -1, open or not) or of an open
// level. 0 when there is no such entry.
NW_API int NWTestMenuItemRect(NWHWND owner, int level, int index, NWRect* screen);
// Called whenever an open menu's loop finds the queue empty: the test
// injects the user's next step there. When the queue is still empty after
// it on the headless screen, where nobody else can act, the menu closes.
typedef void (*NWTestMenuCallback)(void* data);
NW_API void NWTestOnMenuIdle(NWTestMenuCallback callback, void* data);

enum NWTestCounter {
  NW_COUNT_BEEPS,
  NW_COUNT_PENS,  // pens alive
  NW_COUNT_POLYLINE_CALLS,
  NW_COUNT_POLYLINE_POINTS,
  NW_COUNT_MESSAGE_BOXES,
  NW_COUNT_PENS_CREATED,
  NW_COUNT_STRETCHDIBITS_CALLS,
  NW_COUNT_MENUBAR_DRAWS,  // a window's menu strip painted
};
NW_API int64_t NWTestCounter(int counter);
