// A polyline in pixel coordinates walked through the raster grid: one sample point per stretch of the line
// inside one pixel, weighted by the fraction of the line's length that falls there, for profile averages.
#pragma once

#include <cstddef>

#include "platform/export/zyqapi.h"

struct PolylineSample {
  double x;
  double y;
  double weight;
};

// The first point after (x0, y0) where the segment towards (x1, y1) meets a grid line, in x and y; done is
// 1.0 when it meets none before its end, else 0.0.
struct GridCrossing {
  double x;
  double y;
  double done;
};

// Vertices are x, y, z triples (z ignored). Answers a malloc'ed array the caller frees and its count in
// *count (1 for a single vertex); null with a count of 0 for no vertices, or for coordinates that are not
// finite or too large for the grid to be walked.
ZYQ_API PolylineSample* TracePolylineThroughPixels(const double* vertices, int vertexCount, int* count);
ZYQ_API GridCrossing NextGridCrossing(double x0, double y0, double x1, double y1);
// 1 when x or y lies on a grid line.
ZYQ_API int IsOnGridLine(double x, double y);
