// Speckle reduction of radar image channels by one of ten adaptive
// filters, in the frame of the spatial filters (spatialfilters.h): a window
// of one input channel into a window of one output channel, line by line,
// with an optional mask and the keep rule. The output channel's
// description names the filter, the input channel and the sizes used.
#pragma once

#include <cstdint>

#include "base/raster/spatialfilters.h"
#include "platform/export/zyqapi.h"

// Filter kinds; any other number is the block average.
enum {
  SAR_LEE = 0,
  SAR_KUAN = 1,
  SAR_FROST = 2,
  SAR_ENHANCED_LEE = 3,
  SAR_ENHANCED_FROST = 4,
  SAR_GAMMA_MAP = 5,
  SAR_LAPLACIAN = 6,
  SAR_TOUZI = 7,
  SAR_STANDARD_DEVIATION = 8
};
// Image formats; any other number is treated as intensity.
enum { SAR_AMPLITUDE = 0, SAR_INTENSITY = 1, SAR_DECIBELS = 2 };

struct SARFilterParms_t {
  int32_t kind;
  FilterIO_t io;
  int32_t fx, fy;
  int32_t imageFormat;
  float looks;    // number of looks L of the data
  float damping;  // K of the Frost and enhanced filters
  int32_t keep;
  float lineThreshold;  // Touzi: largest line-detector ratio taken as a line
  float variationStep;  // Touzi: largest change of variation while growing
  float edgeThreshold;  // Touzi: a half-window ratio above it is no edge
};

// 1 when the window was written, 0 when the progress function asked to
// stop or an error was raised (decibel data of 0 or less, error 100, for
// every kind but Touzi). Touzi works on a square of at least 5 x 5 and
// warns when asked for less.
ZYQ_API int SARSpeckleFilterFK(SARFilterParms_t* parms, ProgressFunc progress, void* data);
