// Neighbourhood filters that enhance one image channel: a window of one
// input channel is filtered line by line into a window of the same size of
// one output channel, optionally restricted by a bitmap mask.
//
// Every filter answers 1 when the whole window was written and 0 when the
// progress function asked to stop (the lines written so far stay) or an
// error was raised inside. The progress function gets -1 first, then
// (j + 1) / height with the filter's message after each line j, then 1.
//
// The window's own edge pixels stand in for everything beyond it: rows
// above and below repeat the first and last line, columns to the left and
// right the first and last column. Results are rounded, floor(v + 0.5),
// unless the output channel is 32-bit real; a pixel that is not filtered
// (mask bit clear, or centre excluded) gets its input value as read when
// the keep flag is 1, else 0.
//
// Filter sizes must be odd and at least 3 (3 x 3 for Prewitt and Sobel,
// square and of the kernel's length for the Gaussian); other sizes and
// missing kernels are parameter error 177 naming the field.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

typedef IMPProgressFunc ProgressFunc;

// The twelve fields that begin every filter's parameter record. Channel
// and segment numbers count from 1; a mask segment of 0 or less is none.
struct FilterIO_t {
  FILE* inputFile;
  FILE* outputFile;
  FILE* maskFile;
  int32_t inputChannel;
  int32_t outputChannel;
  int32_t maskSegment;
  int32_t width;
  int32_t height;
  int32_t inputXOffset;
  int32_t inputYOffset;
  int32_t outputXOffset;
  int32_t outputYOffset;
};

// Range modes: 0 none, 1 one excluded value (rangeLow), 2 the excluded
// range rangeLow..rangeHigh, both ends included. A positive no-data flag
// excludes values equal to the no-data value.
struct AverageFilterParms_t {
  FilterIO_t io;
  int32_t fx, fy;
  float rangeLow, rangeHigh;
  float noDataValue;
  int32_t keep;
  int32_t noDataFlag;
  int32_t rangeMode;
};

struct MedianFilterParms_t {
  FilterIO_t io;
  int32_t fx, fy;
  float rangeLow, rangeHigh;
  int32_t rangeMode;
  float noDataValue;
  int32_t keep;
  int32_t noDataFlag;
};

// kernel and secondKernel hold fx weights each, symmetric about their
// centre; with the difference flag 1 the result is the absolute difference
// of the two filters.
struct GaussianFilterParms_t {
  FilterIO_t io;
  int32_t fx, fy;
  int32_t difference;
  const float* kernel;
  const float* secondKernel;
  float rangeLow, rangeHigh;
  float noDataValue;
  int32_t keep;
  int32_t noDataFlag;
  int32_t rangeMode;
};

// fx * fy weights row by row, top row first, applied without flipping;
// divided by their sum unless that is 0.
struct ProgrammableFilterParms_t {
  FilterIO_t io;
  int32_t fx, fy;
  int32_t keep;
  const float* kernel;
};

struct EdgeFilterParms_t {
  FilterIO_t io;
  int32_t fx, fy;
  int32_t keep;
  float scale;
};

struct SharpFilterParms_t {
  FilterIO_t io;
  int32_t fx, fy;
  int32_t keep;
};

struct ErodeHoleFilterParms_t {
  FilterIO_t io;
  int32_t fx, fy;
  float rangeLow, rangeHigh;
  int32_t rangeMode;
  float holeValue;
  int32_t keep;
};

struct NoiseFilterParms_t {
  FilterIO_t io;
  int32_t fx, fy;
  int32_t keep;
  float failValue;
  float rangeLow, rangeHigh;
  int32_t rangeMode;
};

// centreRule 0: in a 3 x 3 window a centre value met at least 3 times
// wins. Centres equal to one of the protected values stay.
struct ModeFilterParms_t {
  FilterIO_t io;
  int32_t fx, fy;
  int32_t centreRule;
  const float* protectedValues;
  int32_t protectedCount;
  int32_t keep;
};

ZYQ_API int AverageFilter(AverageFilterParms_t* parms, ProgressFunc progress, void* data);
ZYQ_API int GaussianFilter(GaussianFilterParms_t* parms, ProgressFunc progress, void* data);
ZYQ_API int MedianFilter(MedianFilterParms_t* parms, ProgressFunc progress, void* data);
ZYQ_API int ProgrammableFilter(ProgrammableFilterParms_t* parms, ProgressFunc progress, void* data);
ZYQ_API int PrewittFilter(EdgeFilterParms_t* parms, ProgressFunc progress, void* data);
ZYQ_API int SobelFilter(EdgeFilterParms_t* parms, ProgressFunc progress, void* data);
ZYQ_API int SharpFilter(SharpFilterParms_t* parms, ProgressFunc progress, void* data);
ZYQ_API int ErodeHoleFilter(ErodeHoleFilterParms_t* parms, ProgressFunc progress, void* data);
ZYQ_API int NoiseFilter(NoiseFilterParms_t* parms, ProgressFunc progress, void* data);
ZYQ_API int ModeFilter(ModeFilterParms_t* parms, ProgressFunc progress, void* data);

// The value range of channel `channel` of a native raster file over lines
// 0..height-1, pixels 0..width-1: every value read counts.
ZYQ_API void FindDemRange(FILE* fp, int channel, int width, int height, double* minimum, double* maximum);
