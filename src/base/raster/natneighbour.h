// Natural-neighbour (Sibson) interpolation of scattered points into a
// window of a raster channel, and the reading of a vector layer's points
// in the raster's pixel and line coordinates.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

// X and Y in pixel and line coordinates of the output (0 at its upper-left
// corner) when read with the flag set; the arrays come from malloc.
struct XYZPoints {
  double xPixelSize, yPixelSize;
  double upperLeftX, upperLeftY;
  double* x;
  double* y;
  double* value;
  int32_t count;
  int32_t writeNull;  // 0 keeps old values outside the data region
};

// One point per shape (its first vertex) of the vector segment with the
// field's value ("zcoord" the vertex z); with flag set X and Y become
// pixel and line positions of the raster. 1, or 0 after an error.
ZYQ_API int ReadXYZ(FILE* raster, XYZPoints* points, FILE* vectorFile, int segment, const char* field, int flag);
ZYQ_API void XYZPointsFree(XYZPoints* points);

// Fills window (x offset, y offset, width, height) of the channel; 1, or 0
// on cancel or with fewer than four points.
ZYQ_API int NNInterpolate(FILE* fp, XYZPoints* points, int channel, const int window[4], int extrapolate,
                          IMPProgressFunc progress, void* data);
