// The display's native half: opening the screen (depth, metrics, system
// colours and brushes, the 8-bit colour cube, the native switches),
// colours for the screen, cursors, the clipboard and the beep.
#pragma once

#include <cstdint>

#include "base/xom/color.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwgdi.h"
#include "wux/win/winmain.h"
#include "wux/wuxapi.h"

class WUXDisplay;
class WUXElement;
class WUXWindow;

struct WINDisplayRecord {
  WINStartup startup;
  NWHWND hwnd;  // stays null: the display makes no window of its own
  NWTextMetric metrics;
  int32_t depth;
  int32_t paletteSize;
  int32_t reserved;
  NWHBRUSH background, window, scrollBar, caption, buttonFace;
  NWHPALETTE palette;
  uint8_t redCube[256], greenCube[256], blueCube[256], greyCube[256];
  // Palette index to red, green and blue: three planes of 256.
  uint8_t indexToRGB[3 * 256];
  int32_t greyTextUnusable;
  NWHCURSOR imageCursors[3];
  int32_t noBitBlt;
  int32_t endOnExhaustedResources;
  XOMColor foreground, backgroundColor, controlFace, menu, highlight, highlightText;
  // The image-transfer state of the drawing back end, made on first need.
  void* transfer;
};

// COLOR_BTNFACE at version 1 or 101, COLOR_WINDOW in the old look.
WUX_API int WINBackgroundColorIndex();
WUX_API NWCOLORREF WINColorRef(NWHDC hdc, const WUXElement* element, const XOMColor& color);
WUX_API int WINPaletteIndex(const WUXElement* element, const XOMColor& color);
// The toolkit's current cursor.
WUX_API NWHCURSOR WINCurrentCursor();
// A cursor the window layer itself shows becomes the current one.
WUX_API void WINSetCurrentCursor(NWHCURSOR cursor);

// The colours a control of the toolkit is painted with.
struct WINControlColors {
  NWCOLORREF text;
  NWCOLORREF background;
  NWHBRUSH brush;  // one of the display's, never the caller's to delete
};
// Answers 0 when the element has no open display.
WUX_API int WINResolveColors(NWHDC hdc, const WUXElement* element, WINControlColors* colors);
// The answer to a control-colour message of a toolkit window.
WUX_API NWLRESULT WINCtlColor(NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam);

// A window's reactions to new system colours and a new palette.
void WINSysColorChange(WUXWindow* window);
void WINQueryNewPalette(WUXWindow* window);

// Opens the display natively (the element model's display opener).
void WINOpenDisplay(WUXDisplay* display, const char* name, int depth);
// Installs the display's native operations.
void WINInstallDisplayHooks();
WINDisplayRecord* WINGetDisplayRecord(const WUXDisplay* display);
