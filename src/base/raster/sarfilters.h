// Speckle reduction of radar image channels by one of ten adaptive
// filters, in the frame of the spatial filters (spatialfilters.h): a window
// of one input channel into a window of one output channel, line by line,
// with an optional mask and the keep rule. The output channel's
// description names the filter, the input channel and the sizes used.
#pragma once

#include <cstdint>
#include <cstdio>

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

// When a request of SARSpeckleFilter leaves the edge threshold at 0: a half
// window at most this dark against the other is an edge, the line
// detector's usual ratio.
constexpr float SAR_DEFAULT_EDGE_THRESHOLD = 0.5f;

// A request of SARSpeckleFilter: one window of a channel into a window of
// the same size of another, optionally only under a bitmap.
struct SARSpeckleParms_t {
  int32_t filterType;  // the kinds above; any other value the block average
  FILE* inputFile;
  FILE* outputFile;
  FILE* maskFile;
  int32_t inputChannel;
  int32_t outputChannel;
  int32_t maskSegment;  // 0 or less: no mask
  int32_t width, height;
  int32_t inputXOffset, inputYOffset;  // also of the mask
  int32_t outputXOffset, outputYOffset;
  int32_t FiltPixels, FiltLines;
  int32_t ImageType;  // SAR_AMPLITUDE, SAR_INTENSITY or SAR_DECIBELS
  float NumberLooks;
  float DampFactor;
  float ContourThreshold;   // Touzi line ratio
  float GradientThreshold;  // Touzi change of the coefficient of variation
  float edgeThreshold;      // Touzi edge ratio; 0 or less: the default above
};

// The speckle filters of SARFilterParms_t with pixels outside the mask
// written as 0. Both windows must lie inside their files. 1 when the
// window was written; 0 when the progress function asked to stop or an
// error was raised (error 100 for a decibel value of 0 or less).
ZYQ_API int SARSpeckleFilter(SARSpeckleParms_t* parms, ProgressFunc progress, void* data);
