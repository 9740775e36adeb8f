// The native half of pixmaps: their window of the toolkit's pixmap class,
// the off-screen store, the window procedure that turns input and paint
// messages into toolkit events, and the record of the element under the
// pointer.
#pragma once

#include <cstdint>

#include "platform/nw/nw.h"
#include "platform/nw/nwgdi.h"
#include "wux/wuxapi.h"

class WUXElement;

struct WINPixmapRecord {
  NWHWND hwnd;
  int32_t firstPaint;
  NWHDC backingDC;
  NWHBITMAP backingBitmap;
  NWHGDIOBJ previousBitmap;
  int32_t backingWidth;
  int32_t backingHeight;
  void* glContext;
  int32_t controlId;
};

WUX_API NWLRESULT WINPixmapProc(NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam);
// The toolkit key code of a virtual key, 0 when the key is not translated.
WUX_API int WUXPixmapKeyCode(int virtualKey);
// The modifier mask of the keyboard state now.
WUX_API int WUXKeyModifier();

// The element and window under the pointer, as the pointer procedures
// record them; the mouse hook sends the Leave when the pointer goes.
WUX_API WUXElement* WINGetHoverElement();
WUX_API NWHWND WINGetHoverWindow();
WUX_API void WINSetHover(WUXElement* element, NWHWND hwnd);

// The procedure of the toolkit's push-button class: records the button
// under the pointer, then hands every message to the system's button
// procedure, which the class registration keeps.
WUX_API NWLRESULT WINButtonProc(NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam);
void WINSetSystemButtonProc(NWWNDPROC proc);

// Installs the pixmaps' native half.
void WINInstallPixmapHooks();
