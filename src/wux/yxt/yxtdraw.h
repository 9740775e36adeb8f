// Drawing helpers several composite widgets share: a ready-made check-mark
// cell painter and built-in icons kept as XPM texts.
#pragma once

#include "wux/wuxapi.h"
#include "wux/yxt/yxtcell.h"

class WUXImage;
class XOMColor;

// A cell drawing function: a check mark in the cell's foreground colour
// (red without one), clipped to the content rectangle. Column, row and the
// highlighted flag are not used.
WUX_API void CheckMark(WUXDrawContext* context, int column, int row, const XOMRect* content, YXTCell_t* cell,
                       int highlighted);
// A new image (the caller owns it) of an XPM text of one character per
// pixel and "#RRGGBB" colours; a character without a colour is black. With
// both colours given, pixels of `from` become `to`. Null for a malformed
// header.
WUX_API WUXImage* BuildWUXImageFromXPMData(const char* const* lines, const XOMColor* from, const XOMColor* to);
