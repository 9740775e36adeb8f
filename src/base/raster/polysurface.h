// A thematic raster turned into a continuous raster of one numeric
// attribute of its classes.
#pragma once

#include <cstdio>

#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

// Writes to the output channel, for every input pixel, the value the
// channel's joined attribute table holds in the field for the pixel's
// class (1 for a class that has a record, for a string field), or the
// no-data value where the class has no usable record; with selectedOnly
// only selected records count. Stores the no-data value as the output's
// "NO_DATA_VALUE". A missing file is a fatal error.
ZYQ_API void PolygonToSurface(FILE* input, int inputChannel, FILE* output, int outputChannel, int field, double noData,
                              int selectedOnly, IMPProgressFunc progress, void* data);
