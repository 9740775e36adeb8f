// A straight line of a given thickness stamped into an 8-bit raster held
// in memory, one byte per pixel, rows one after another.
#pragma once

#include "platform/export/zyqapi.h"

ZYQ_API void BufferLine(unsigned char* raster, int width, int height, int x0, int y0, int x1, int y1,
                        unsigned char value, int thickness);
