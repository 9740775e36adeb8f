// The image warper: resamples channels (or one bitmap at a time) of a
// source file into a window of an existing destination through the
// request's point transform, by nearest neighbour, bilinear, cubic or
// windowed sin(x)/x, with cutline, blend band and no-data merging. Pixels
// the transform does not reach keep their values.
#pragma once

#include "base/raster/warpoptions.h"
#include "platform/export/zyqapi.h"

// 1 when the warp ran; 0 when the window is empty or after a trapped error.
ZYQ_API int WarpImage(WarpOptions* options);
// The destination window the warp covers (x offset, y offset, width,
// height) and the span of source columns its pixels reach.
ZYQ_API void WarpBounds(const WarpOptions* options, int* window, int* inputSpan);
