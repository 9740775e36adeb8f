// The bilinear elevation sampler of open elevation rasters, with a
// two-line read cache that the caller owns: lookups that walk along a line
// or down to the next one read each image line once.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

// Writes the elevation at map point (x, y) of the channel to *result:
// values sit at pixel centres of the grid whose upper-left corner and
// pixel sizes are given, and the last column and line repeat outward by
// one pixel. The no-data value where the point falls outside, on no-data
// cells, or is no number. The caller owns the buffer (at least lineStride
// + pixels + 2 reals, lineStride >= pixels + 2), *reload (set it to 1, or
// *cachedLine to -1, to start afresh) and *cachedLine.
ZYQ_API void DetDem(FILE* fp, double x, double y, double* result, double ulX, double ulY, double pixelWidth,
                    double pixelHeight, int pixels, int lines, int channel, int* reload, float* buffer, int lineStride,
                    double noData, int* cachedLine);
