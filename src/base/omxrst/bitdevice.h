// The bit-memory device "MemoryBit": a one-bit bitmap in memory, one bit a
// pixel, rows of width bits packed one after another, most significant bit
// first. Clipping masks and raster clipping are drawn with it; every pixel
// drawn sets its bit whatever the colour, and a clear sets them all.
#pragma once

#include "base/omxrst/vds.h"

#include <cstdarg>

// Arguments after the device name: width, height, an own-buffer flag and
// the caller's buffer (read only when the flag is 0).
int MEMBitOpenDevice(VDS_t* vds, va_list* args);
// Arguments: width, height, buffer. An own buffer comes again at the new
// size; otherwise the caller's buffer is taken.
int MEMBitSetMedia(VDS_t* vds, va_list* args);
