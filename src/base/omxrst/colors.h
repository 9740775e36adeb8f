// Colour setters of a drawing context and the self-check of the colour
// conversions. Every setter returns the context to solid fill and asks the
// device to convert the colour again before it next draws.
#pragma once

#include "base/omxrst/vds.h"
#include "platform/export/zyqapi.h"

#include <cstdint>

ZYQ_API void OMXSetColor(VDS_t* vds, const OMXColor_t* color);
ZYQ_API void OMXSetColor2(VDS_t* vds, const OMXColor2_t* color);
ZYQ_API void OMXSetGreyColor(VDS_t* vds, uint8_t grey);
ZYQ_API void OMXSetRgbColor(VDS_t* vds, uint8_t red, uint8_t green, uint8_t blue);
ZYQ_API void OMXSetCmykColor(VDS_t* vds, uint8_t cyan, uint8_t magenta, uint8_t yellow, uint8_t black);
ZYQ_API void OMXSetHlsColor(VDS_t* vds, float hue, float lightness, float saturation);
// A palette colour with no palette: devices draw it black.
ZYQ_API void OMXSetPaletteColor(VDS_t* vds, int32_t index, uint8_t tint);
ZYQ_API void OMXSetBackColor(VDS_t* vds, const OMXColor_t* color);

// Self-check of the colour conversions, logged through the test logs: the
// pairs of the data file found for path ("omxhard"), then count random
// round trips per pair of spaces ("omxrand"). 0, or -1 after a trapped error.
ZYQ_API int OMXColorTestUnit(const char* path, int count);
