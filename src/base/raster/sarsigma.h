// Radar brightness (beta nought) and backscatter (sigma nought) of a
// calibrated radar product, as decibels, amplitude or power, from the
// gain offset, gain scaling and incidence-angle arrays of the request or
// of the input's array segments.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

struct SARSigmaInfo {
  FILE* fpInput;
  FILE* fpOutput;             // none: a new native file named below
  const char* pszOutputName;  // the caller's
  int32_t nProcess;           // 0 brightness, 1 backscatter
  int32_t nOutputAs;          // 0 decibels, 1 amplitude, 2 power
  int32_t nFirstChannel;      // the real part of complex data
  int32_t nSecondChannel;     // the imaginary part
  int32_t nChannels;          // 1 detected, 2 complex
  int32_t anWindow[4];        // x offset, y offset, width, height in the input
  int32_t nOutputChannel;     // 0: none
  int32_t bHistory;
  IMPProgressFunc pfnProgress;  // none: the dummy progress
  void* pProgressData;
  // Owned by the request (malloc): 9 values of which the first is used,
  // and one value per input column.
  double* padfGainOffset;
  double* padfGainScaling;
  double* padfIncidence;  // degrees
};

// A request with nothing set but the history flag.
ZYQ_API SARSigmaInfo* CreateSARSigma();
// Releases the arrays that are set, then the request.
ZYQ_API void FreeSARSigma(SARSigmaInfo* request);
// 1 when the conversion ran (also when the progress function stopped it);
// 0 when the request was refused (every problem is reported first) or an
// error was trapped.
ZYQ_API int SARSigma(SARSigmaInfo* request);
