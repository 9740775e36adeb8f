// Text services of the output-device layer that a caller may replace: the
// stroke-font text drawer and the style text measurer. Without a hook,
// stroke text is drawn by the vector fonts and text is measured by the
// widths of its font.
#pragma once

#include "base/omxrst/vds.h"
#include "platform/export/zyqapi.h"

#include <cstdint>

struct OMXTextHooks {
  int (*DrawVecText)(VDS_t* vds, const char* text, const GDBVertex* position, int flag);
  int (*GetTextBox)(VDS_t* vds, const char* text, int32_t* width, int32_t* height);
};

// Installs (a copy of) the hooks; null removes them.
void OMXSetTextHooks(const OMXTextHooks* hooks);

// Draws text with a stroke font as vectors through the context: the
// installed drawer's, else the vector fonts' own.
ZYQ_API int OMXDrawVecText(VDS_t* vds, const char* text, const GDBVertex* position, int flag);
// The text's box for the current font, width in thousandths of the size:
// the installed measurer's, else the sum of the advance widths of the
// bytes and a height of 1000 (both 0 when nothing can be measured; a Type 1
// font's widths are loaded on first use).
ZYQ_API int LLRGetTextBox(VDS_t* vds, const char* text, int32_t* width, int32_t* height);
// Draws text in a Type 1 font with its anchor point at (x, y) in pixels on
// a raster device: glyph by glyph with speed bit 4 (OMX_SPEED_TEXT), else
// as the outline of its box.
ZYQ_API void LLRDrawPSText(VDS_t* vds, const char* text, double x, double y);
// The Type 1 measurement of LLRGetTextBox, without the installed measurer.
int LLRMeasureType1(VDS_t* vds, const char* text, int32_t* width, int32_t* height);
