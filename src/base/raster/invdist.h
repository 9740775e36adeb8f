// Inverse-distance interpolation of the vertices of vector layers into one
// raster channel, with a search radius that grows until enough points are
// found.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

struct ZYQ_API InvDistParams {
  FILE* vectorFile;       // the file holding the point layers
  const int32_t* layers;  // vector segment numbers
  int32_t layerCount;
  const char* fieldName;  // a layer without it gives its vertices' z
  FILE* outputFile;
  const int32_t* window;  // x offset, y offset, width, height; null: the whole channel
  int32_t outputChannel;
  int32_t weighted;    // 0 simple inverse distance, else weights falling to 0 at the radius
  double startRadius;  // map units
  double maxRadius;
  int32_t minPoints;
  int32_t useEmptyValue;  // non-zero: empty pixels take emptyValue, recorded as no-data
  float emptyValue;
  int32_t exponent;  // of the simple weighting
  IMPProgressFunc progress;
  void* progressData;
};

// Every pixel, estimated at its upper-left corner, takes the weighted mean
// of the points found within the first radius (start, start x sqrt 2, ...
// up to the maximum) that holds at least the minimum number of points;
// the points are binned one per pixel-sized cell (the last read wins).
// 1 when the channel was filled, 0 when the progress function asked to
// stop. Errors unwind through IMPError.
ZYQ_API int InvDistInterp(InvDistParams* params);
