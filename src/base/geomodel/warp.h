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

// The resamplers of the engine, called on their own: the destination
// window (x offset, y offset, width, height, as WarpBounds gives it), the
// data kind (1 bytes, 4 reals, 10 bitmap) and the span of source columns
// the window reaches; the sampled members evaluate the transform every
// `spacing` pixels and interpolate between. The sin(x)/x members take 8 or
// 16 taps from the options' resampling mode (4 or 5). Errors are trapped.
ZYQ_API void WarpNearest(const WarpOptions* options, const int* window, int kind, int span);
ZYQ_API void WarpCacheNearest(const WarpOptions* options, const int* window, int kind);
ZYQ_API void WarpNearestSampling(const WarpOptions* options, const int* window, int kind, int spacing, int span);
ZYQ_API void WarpBilinear(const WarpOptions* options, const int* window, int kind, int span);
ZYQ_API void WarpBilinearSampling(const WarpOptions* options, const int* window, int kind, int spacing, int span);
ZYQ_API void WarpCubic(const WarpOptions* options, const int* window, int kind, int span);
ZYQ_API void WarpCubicSampling(const WarpOptions* options, const int* window, int kind, int spacing, int span);
ZYQ_API void WarpSinX(const WarpOptions* options, const int* window, int kind, int span);
ZYQ_API void WarpSinXSampling(const WarpOptions* options, const int* window, int kind, int spacing, int span);
