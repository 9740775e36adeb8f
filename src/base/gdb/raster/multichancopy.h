// Copying several channels at once, strip by strip, from a window of one
// file to a window of another.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

#include "base/low/progress.h"

// Called with each strip before it is written: its width, line count,
// channel count, data type and samples (bytes for type 1, 32-bit integers
// for types 2 and 3, 32-bit reals otherwise, pixel-interleaved by channel),
// and the caller's data. It may change the samples in place.
typedef void (*GDBMultiChanCopyFunc)(int width, int lines, int channelCount, int dataType, void* strip, void* data);

// Copies `count` channels (source list to destination list) from the
// source window to the destination window, resampled to its size. A null
// source window is the source's whole raster; a null destination window
// the destination's whole raster or, without a destination, the source
// window; without a destination the strips only go to the callback. A data
// type of 0 is the largest type of the destination's (else the source's)
// listed channels. Strips hold at most 4 MiB unless one row is larger.
// Progress (null: none) is told 0.0 first, the fraction after each strip
// and 1.001 last; 0 from it cancels. 1 when done (also for a count of 0),
// 0 when cancelled or after a trapped error.
ZYQ_API int GDBMultiChanCopy(FILE* source, const int* sourceWindow, const int* sourceChannels, FILE* destination,
                             const int* destinationWindow, const int* destinationChannels, int count, int dataType,
                             GDBMultiChanCopyFunc stripFunc, IMPProgressFunc progress, void* progressData,
                             void* callbackData);
