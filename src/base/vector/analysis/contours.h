// Contour lines of one raster channel at a list of levels, traced along the
// pixel boundaries and written as shapes of a vector layer.
#pragma once

#include <cstdio>

#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;

// Traces the window (x offset, y offset, width, height) of the channel at
// each level in array order and appends one shape per line to the layer,
// each vertex's z the level, and the level into the field when it is 0 or
// more. Pixels equal to the no-data value cross nothing. 1 when all
// levels are done; 0 for fewer than one level (nothing read) or when the
// progress function asks to stop (the lines written stay).
extern "C" ZYQ_API int GenerateContours(FILE* fp, int channel, int xOffset, int yOffset, int width, int height,
                                        const double* levels, int levelCount, double noData, GDBLayer_t* layer,
                                        int field, IMPProgressFunc progress, void* data);

// The tracers of the 32-bit real grid (channel types 16 bit unsigned and
// 32 bit real) and of the 16-bit signed grid (every other type); the
// progress function must not be null.
ZYQ_API int ContourTraceReal(FILE* fp, int channel, int xOffset, int yOffset, int width, int height,
                             const double* levels, int levelCount, double noData, GDBLayer_t* layer, int field,
                             IMPProgressFunc progress, void* data);
ZYQ_API int ContourTraceInt16(FILE* fp, int channel, int xOffset, int yOffset, int width, int height,
                              const double* levels, int levelCount, double noData, GDBLayer_t* layer, int field,
                              IMPProgressFunc progress, void* data);
