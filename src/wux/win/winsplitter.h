// The splitter bars of a top-level window: the strip right of a
// splitter's left area, which the window procedure lets the user drag to
// give the left area a new width.
#pragma once

#include <cstdint>

#include "platform/nw/nw.h"
#include "wux/wuxapi.h"

class WUXElement;
struct WINWindowRecord;

// Registers the bar right of a splitter's realised left area with the
// area's window; a splitter's realisation calls it. The bar's width
// (8 for the splitter widget) enters the limit of a drag on the right.
WUX_API void WINAddSplitterBar(WUXElement* leftArea, int minLeftWidth, int minRightWidth, int barWidth);
// Forgets the bar of a left area that goes before its window.
WUX_API void WINRemoveSplitterBar(WUXElement* leftArea);
// Frees a window record's bar list.
void WINFreeSplitterBars(WINWindowRecord* record);
// The bars' handling of WM_MOUSEMOVE, WM_LBUTTONDOWN and WM_LBUTTONUP in
// the window procedure; windows without bars ignore the mouse here.
WUX_API void WINSplitterMouse(NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam);
