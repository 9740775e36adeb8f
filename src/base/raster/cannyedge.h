// Edges of an 8-bit image in memory: smoothed and differentiated with
// integer Gaussian kernels of a radius, thinned to the local maxima of the
// gradient magnitude across the edge. The image is overwritten with the
// scaled magnitude of those pixels (1..255) and 0 elsewhere; the optional
// direction image gets each edge pixel's gradient direction, 0..255 for a
// full turn. There is no hysteresis: thresholding is the caller's.
#pragma once

#include <cstdint>

#include "base/raster/spatialfilters.h"
#include "platform/export/zyqapi.h"

// 1 when done, 0 when the progress function asked to stop (the rows
// written so far stay). The progress function gets -1, fractions with
// "Filtering Radius Rows", then 1.
ZYQ_API int CannyEdge(int width, int height, uint8_t* image, int radius, uint8_t* directions, ProgressFunc progress,
                      void* data);

// The kernels of a radius n >= 1: smoothing weights G[0..n], derivative
// weights D[0..n] and the normaliser.
struct CannyKernels {
  int64_t g[64];
  int64_t d[64];
  int64_t normaliser;
};
void CannyBuildKernels(int radius, CannyKernels* kernels);
// The maxima of one row of 32-bit gradients as the detector finds them:
// rows above, at and below of gx and gy, width values each, maxima[x] for
// 0 < x < width - 1 the squared magnitude of a maximum, else 0. Without
// lanes every pixel takes the plain loop, which gives the same answers.
void CannyRowMaxima(const int32_t* const gx[3], const int32_t* const gy[3], int width, double* maxima, bool lanes);
