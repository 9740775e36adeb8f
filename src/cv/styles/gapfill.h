// Filling the no-data gaps of one channel window by interpolation along
// rows and columns, and smoothing the filled pixels with a symmetric
// kernel, written line by line into another channel.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

struct TYRNGapFillRequest {
  FILE* input = nullptr;
  FILE* output = nullptr;
  // A bitmap segment that limits the work; 0 or less: every pixel.
  FILE* mask = nullptr;
  int32_t maskSegment = 0;
  int32_t inputChannel = 0, outputChannel = 0;
  int32_t width = 0, lines = 0;
  int32_t inputX = 0, inputY = 0;
  int32_t outputX = 0, outputY = 0;
  // n x n, n odd; n weights each, symmetric about the centre.
  int32_t kernelWidth = 0, kernelHeight = 0;
  // 1: the result is the absolute difference of the two kernels' sums.
  int32_t secondKernel = 0;
  const float* weights = nullptr;
  const float* secondWeights = nullptr;
  float low = 0, high = 0;
  float noData = 0;
  // 1: pixels that are not smoothed keep their value; else they are 0.
  int32_t keep = 0;
  // 0 none; 1 the value low is excluded; 2 the range low to high.
  int32_t exclusionMode = 0;
};

// 1 when the whole window was written; 0 when the progress function
// cancelled (after the rows already written) or an error was trapped.
ZYQ_API int TYRNFillAndSmooth(const TYRNGapFillRequest* request, IMPProgressFunc progress, void* data);
