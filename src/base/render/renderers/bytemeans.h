// The rounded means of whole windows of bytes from their column sums, a
// whole row at a time: for the image layer's average and the raster mean.
#pragma once

#include <cstdint>

// The largest window of bytes TYRNShortWindowMeans takes.
constexpr int kTYRNShortMeanValues = 255;

// out[i] = floor((2 s + n) / 2n) for the sum s of columns i .. i + kw - 1,
// n = kw * kh bytes each window, for count windows; columns holds
// count + kw - 1 sums, sums count and levels count + kw - 1 values of
// scratch. 16-bit sums for 3 <= n <= kTYRNShortMeanValues.
void TYRNShortWindowMeans(const uint16_t* columns, int kw, int kh, uint16_t* sums, uint16_t* levels, unsigned char* out,
                          int count);
// The same from 32-bit sums of any window, with count more 32-bit values of
// scratch.
void TYRNWindowMeans(const uint32_t* columns, int kw, int kh, uint32_t* sums, uint32_t* levels, int32_t* scratch,
                     unsigned char* out, int count);
