// Shaded relief of an elevation channel, row by row with three input rows
// in memory.
#pragma once

#include "base/gdb/raster/shadowcast.h"
#include "platform/export/zyqapi.h"

#include <cstdio>

// The caller sets the files, channels, window, the light's azimuth and
// elevation (degrees), the elevation step z and the spacings p and q of
// the row record; ShadowCast sets the light vector and the flat value and
// owns the row buffers during the call. The window's width is `columns`.
struct ShadowCastParams : ShadowCastInfo {
  FILE* inputFile;
  FILE* outputFile;
  int inputChannel;
  int outputChannel;
  int height;
  int inputXOffset, inputYOffset;
  int outputXOffset, outputYOffset;
};

// Called with the fraction done, a message or null, and the caller's data;
// 0 asks to stop.
typedef int (*ShadowCastProgress)(double fraction, const char* message, void* data);

// 1 when every row was written, 0 when the progress function asked to
// stop. A window of fewer than three rows or columns has no differences
// to shade and is given the light on flat ground.
ZYQ_API int ShadowCast(ShadowCastParams* params, ShadowCastProgress progress, void* data);
