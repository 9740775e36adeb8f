// Native top-level windows and areas: the toolkit's window classes, the
// cache from native handle to window element, and the native halves of
// WUXWindow and WUXArea; the window procedure of the main class.
#pragma once

#include <cstdint>

#include "platform/nw/nw.h"
#include "wux/wuxapi.h"

class WUXWindow;
class WUXArea;

struct WINWindowRecord {
  NWHWND hwnd;
  NWHWND sash;
  NWHWND toolTip;
  NWHMENU menuBar;
  NWHCURSOR cursor;
  int32_t firstSize;
  int32_t bInResize;
  int32_t sizeChanged;
  int32_t pendingWidth;
  int32_t pendingHeight;
  void* accelerators;
  void* splitters;
  int32_t splitterCount;
  void* dragging;
  int32_t sashId;  // the sash's control identifier
};

struct WINAreaRecord {
  NWHWND title;
  int32_t titleId;
};

// The name to create windows of the base class with: the toolkit's own
// classes registered on first use as name and instance ("%s%d").
WUX_API const char* WINClassName(const char* base);
// The procedure behind the "WUX_POPUP" or "WUX_SPINBUTTON" class, installed
// by the code that owns those windows; answers the former one.
WUX_API NWWNDPROC WINSetClassProcedure(const char* base, NWWNDPROC proc);
WUX_API void WINAddWindow(WUXWindow* window, NWHWND hwnd);
WUX_API WUXWindow* WINFindWindow(NWHWND hwnd);
WUX_API void WINRemoveWindow(NWHWND hwnd);
WUX_API NWLRESULT WndProc(NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam);

// Paints the frames of a window's areas (owner drawing installs it).
typedef void (*WINFramePainter)(WUXWindow* window);
WUX_API WINFramePainter WINSetFramePainter(WINFramePainter painter);

// Installs the native halves of windows and areas.
void WINInstallWindowHooks();
