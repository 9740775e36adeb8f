// Percentiles of a channel estimated from a sample of its pixels, the
// quantisation tables built on them, and the scaling of channels into
// another value range by a named function.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/raster/channelwindow.h"
#include "platform/export/zyqapi.h"

// What ScaleImage and ScalingLookupInitialize are asked to do.
struct ScalingOptions {
  // "NQ", "EQ", "LIN", "SQR", "LOG", "ROOT" or "POW..." in any case;
  // anything else is linear.
  char SFUNCT[64];
  int32_t inputRangeGiven;   // 0: the range is sampled (and stored below)
  int32_t outputRangeGiven;  // 0: the range of the output type
  float inputMin, inputMax;
  float OUTRANGE[2];
  float exponent;           // of POW, 0.1 to 10
  float lowTail, highTail;  // fractions cut off when the input range is sampled
  ChannelWindow inputWindow;
  ChannelWindow outputWindow;
};

// How one channel's values become output values. The caller frees
// `levels` with free().
struct ScalingLookupInfo {
  int32_t method;  // 0 NQ, 1 EQ, 2 LIN, 3 SQR, 4 LOG, 5 ROOT, 6 POW
  double inputMin, inputMax;
  double outputMin, outputMax;
  int32_t levelCount, lowestLevel;  // quantisation only
  double* levels;                   // levelCount + 1 boundaries, quantisation only
  double scale, exponent, span;
  int32_t hasNoData;
  double inputNoData;
  int32_t outputNoData;
};

// Replaces each of the n fractions by the channel's value at that fraction
// of its distribution (0 and below the minimum, 1 and above the maximum).
// A null window is the whole channel.
ZYQ_API void SampleHistogram(FILE* fp, int channel, const ChannelWindow* window, int n, double* fractions);
// The levels + 1 boundaries of equal-population (method 1) or normalised
// (method 0) quantisation.
ZYQ_API void ScalingTable(FILE* fp, int channel, const ChannelWindow* window, int levels, int method,
                          double* boundaries);
// The level k, 0 ... n - 1, with boundaries[k] <= value < boundaries[k + 1].
ZYQ_API int ScalingLookup(int n, const double* boundaries, double value);
ZYQ_API ScalingLookupInfo ScalingLookupInitialize(FILE* fp, int channel, int outputType, ScalingOptions* options);
// The scaled value, truncated toward zero.
ZYQ_API int32_t ScalingMethodLookup(const ScalingLookupInfo* lookup, double value);
// Scales each input channel into the output channel of the same position,
// over the options' windows, which must be the same size.
ZYQ_API void ScaleImage(ScalingOptions* options, FILE* input, int channelCount, const int* inputChannels, FILE* output,
                        const int* outputChannels);

// How many values the last sampling kept (for the tests).
int64_t SampleHistogramKept();
