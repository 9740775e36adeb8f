// The drawing entry points of the raster devices, in pixel coordinates:
// one-pixel lines, filled polygons, ellipses, glyph bitmaps, single pixels,
// rectangle clears and scaled images. They decide which pixels to touch,
// test each against the clip rectangle (x1 and y1 exclusive) and the clip
// mask, and write it through the context's active writer (llrprims.h), so
// they work on every pixel layout.
#pragma once

#include "base/gdb/vector/gdbvertex.h"
#include "base/omxrst/vds.h"
#include "platform/export/zyqapi.h"

#include <cstdint>

// A glyph as the Type 1 rasterizer delivers it: bearings, ascent and
// descent in pixels from the pen; rows from the top, each holding
// (right - left) bits, most significant first, padded to a byte.
struct ZYQ_API LLRGlyph_t {
  int16_t leftBearing;
  int16_t rightBearing;
  int16_t ascent;
  int16_t descent;
  const uint8_t* bits;  // null: nothing to draw
};

// Both ends included.
ZYQ_API void LLRThinLine(VDS_t* vds, int x0, int y0, int x1, int y1);
// Pixel centres inside by the even-odd rule; z is not read.
ZYQ_API void LLRFilledPolygon(VDS_t* vds, const GDBVertex* vertices, int count);
ZYQ_API void LLREllipse(VDS_t* vds, int rx, int ry, int cx, int cy);
ZYQ_API void LLRFilledEllipse(VDS_t* vds, int rx, int ry, int cx, int cy);
ZYQ_API void LLRDisplayGlyph(VDS_t* vds, const LLRGlyph_t* glyph, int penX, int penY);
ZYQ_API void LLRPutPixel(VDS_t* vds, int x, int y);
// Fills the inclusive rectangle, clamped to the clip rectangle, with the
// background colour; a rectangle one pixel wide or high is left alone.
ZYQ_API void LLRClear(VDS_t* vds, int x0, int y0, int x1, int y1);
// Copies the source planes from (sourceX, sourceY) on, taking step source
// pixels per destination pixel, to the destination from (x0, y0).
ZYQ_API void LLRPutImage(VDS_t* vds, const uint8_t* red, const uint8_t* green, const uint8_t* blue, int sourceX,
                         int sourceY, int sourceWidth, int sourceHeight, int x0, int y0, double xStep, double yStep);
