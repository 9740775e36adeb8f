// A band of a fixed pixel width burnt along the shapes of vector layers
// into a raster file: merged into a bitmap segment, written as a value into
// a channel, or both.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/export/zyqapi.h"

struct GDBShape;

struct VecBufferOptions_t;
typedef double (*VecBufferQualifyFunc)(VecBufferOptions_t* options, FILE* vectorFile, int layer, const GDBShape* shape);

struct ZYQ_API VecBufferOptions_t {
  FILE* vectorFile;
  int layerCount;
  int* layers;  // vector segment numbers
  FILE* rasterFile;
  int bitmapSegment;  // 0 or less: none
  int xOffset;        // -1: the whole raster
  int yOffset;
  int width;
  int height;
  int channel;  // 0 or less: none
  VecBufferQualifyFunc qualify;
  double bandWidth;  // pixels, for the default qualify function
  double burnValue;
  void (*progress)(double fraction);
};

ZYQ_API void InitVecBufferOptions(VecBufferOptions_t* options);
ZYQ_API double DefaultVecBufferQualifyFunc(VecBufferOptions_t* options, FILE* vectorFile, int layer,
                                           const GDBShape* shape);
// 1 when done (also with no layers), 0 when an error was trapped.
ZYQ_API int VectorBufferToRaster(VecBufferOptions_t* options);
// Marks in the window's bit mask (most significant bit first, rows of
// width bits) the n x n squares along the segment, their top-left corner
// n / 2 up and left of each pixel of the walk.
ZYQ_API void BurnThickSegment(uint8_t* mask, int width, int height, double x1, double y1, double x2, double y2, int n);
