// Type 1 text on the raster devices: measuring a text by the advance
// widths of its bytes and drawing it glyph by glyph through the Type 1
// rasterizer (t1raster.h). LLRGetTextBox and LLRDrawPSText themselves are
// declared with the other text services in textseams.h.
#pragma once

#include "base/omxrst/vds.h"
#include "platform/export/zyqapi.h"

// 1 when the byte at index is a Thai tone mark (0xE8 to 0xEC) that keeps
// its raised place: before SARA AM (0xD3) or after an upper vowel or sign
// (0xD1, 0xD4 to 0xD7, 0xED); 0 for every other byte.
ZYQ_API int RaiseToneChar(const char* text, int index);

// Frees the rasterizer's record of a Type 1 font; the font list calls it
// when it frees the font.
void LLRReleaseFontCache(OMXFont_t* font);
