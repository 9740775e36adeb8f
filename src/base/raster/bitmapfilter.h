// The frequency-domain filter: transform-domain channels multiplied by a
// radial Butterworth or Gaussian response and by a soft mask that removes
// the regions marked in bitmaps (notches against periodic noise).
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/export/zyqapi.h"

struct ZYQ_API BitmapFilterRequest {
  FILE* inputFile;
  FILE* outputFile;
  int32_t channelCount;  // filtered together: one factor per position
  const int32_t* inputChannels;
  const int32_t* outputChannels;
  int32_t bitmapCount;  // 0: no mask
  const int32_t* bitmapSegments;
  const int32_t* window;        // x offset, y offset, width, height
  const int32_t* outputOrigin;  // x and y offset of the output window
  float Cutoff_Freq;            // a fraction of the larger window side
  int32_t BorderWidth;          // pixels of soft edge around masked regions
  // 1 Butterworth high-pass, 2 Butterworth low-pass, 3 Gaussian high-pass,
  // 4 Gaussian low-pass, others no radial filter.
  int32_t FilterType;
  // 0 or 1: a spectrum with the zero frequency at the centre; others: at
  // the top-left corner.
  int32_t TransformType;
};

// Told 0.0 before each block, 0.3 after reading it and 0.5 after filtering
// it; 0 stops the filter.
typedef int (*BitmapFilterProgress)(double fraction, const char* text, void* data);

// 1 done, 0 cancelled or after a trapped error (blocks written stay).
ZYQ_API int BitmapFilter(const BitmapFilterRequest* request, BitmapFilterProgress progress, void* progressData);
