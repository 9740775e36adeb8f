// Summaries of image channels: binned histograms of several channels,
// optionally under a bitmap and on a sparser grid; the values below and
// above which a percentage of an integer channel's pixels lie; and means,
// deviations, covariances and correlations over a window.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/low/progress.h"
#include "base/raster/sigclassify.h"
#include "platform/export/zyqapi.h"

// A window with a pixel step and a line step.
struct SampledWindow {
  ChannelWindow window;
  int32_t pixelStep;
  int32_t lineStep;
};

// One row of binCount counts per channel. Bin b holds the values from
// firstBinCentre + (b - 1/2) binWidth up to, not including, the next bin's
// start; a bin width of 0 becomes 1.0 in the caller's variable. With clamp
// the values outside the bins go to the first or last bin, else they are
// not counted. A bitmap segment above 0 limits the counting to its set
// bits. Answers the number of values of the first channel counted, 0 after
// an error. `reserved` is not used.
ZYQ_API int ImageHistogram(FILE* fp, int channelCount, const int* channels, int bitmapSegment,
                           const ChannelWindow* window, int* histograms, int binCount, double* firstBinCentre,
                           double* binWidth, int reserved, int clamp, IMPProgressFunc progress, void* progressData);
ZYQ_API int ImageSampledHistogram(FILE* fp, int channelCount, const int* channels, int bitmapSegment,
                                  const SampledWindow* window, int* histograms, int binCount, double* firstBinCentre,
                                  double* binWidth, int reserved, int clamp, IMPProgressFunc progress,
                                  void* progressData);
// The first values from the bottom and from the top at which more than
// `percent` % of the channel's pixels lie below or above; a real channel
// is error 22. Where no value qualifies the output is left as it was.
ZYQ_API void ImageHis(FILE* fp, int channel, int* low, int* high, double percent);
// Population statistics of the channels over the window (none: the whole
// channel), under the bitmap's set bits when bitmapSegment is above 0.
// Each output may be none; the matrices are channelCount x channelCount.
// Answers the number of pixels used.
ZYQ_API int ImageStats(FILE* fp, int channelCount, const int* channels, int bitmapSegment, const ChannelWindow* window,
                       float* covariance, float* correlation, float* means, float* stdDevs);

// A 256-bin histogram of a window of a channel from a read reduced to
// width^0.75 x height^0.75 values; values equal to the channel's no-data
// value are not counted, nor 0 and 255 of an 8-bit channel. Other channels
// bin trunc(255 (x - min) / (max - min)), clamped: mode 1 finds the range
// (trimming 2 % at each end) and writes it back, mode 0 uses the one
// given, another mode bins everything at 0.
ZYQ_API void GetHistogram(FILE* fp, int channel, const ChannelWindow* window, int* histogram, double* dataMin,
                          double* dataMax, int mode);
// A 256-entry stretch of the histogram with 2 % tails: kind 2 linear, 3
// equalisation, 4 square root, another kind the identity. When the
// histogram holds 1650 counts or more, bin 0 is background and entry 0
// is left as it was.
ZYQ_API void GetDefaultLut(const int* histogram, int kind, uint8_t* lut);
