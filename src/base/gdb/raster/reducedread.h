// Reduced reads of one raster channel for overviews and quick displays: a
// window read into a smaller buffer of 32-bit reals, each buffer pixel the
// mean (GDBAvgRead) or the most frequent value (GDBModeRead, for class
// maps) of the block of window pixels it covers.
//
// Both first look for a stored overview of the channel at a suitable
// reduction and read from it instead. They arm no error trap: errors of
// the window reads unwind to the caller's.
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

// A buffer at least as large as the window is read directly, resampled.
ZYQ_API void GDBAvgRead(FILE* fp, int xOffset, int yOffset, int xSize, int ySize, float* buffer, int bufferXSize,
                        int bufferYSize, int channel);
// The first value met of the most frequent ones, visiting a block column by
// column; a value that is not a number counts for the first distinct value.
ZYQ_API void GDBModeRead(FILE* fp, int xOffset, int yOffset, int xSize, int ySize, float* buffer, int bufferXSize,
                         int bufferYSize, int channel);
