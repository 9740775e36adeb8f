// The overlap of two georeferenced images of one grid, narrowed to where
// both hold data and read from one channel of each as 32-bit reals.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

// Without a usable overlap the size is 0, both value pointers are null and
// the four offsets hold the pixels and lines of image 1, then of image 2.
struct ImageOverlap {
  int32_t width, height;
  int32_t x1, y1;  // the rectangle's offset in image 1
  int32_t x2, y2;  // and in image 2
  float* values1;  // width × height, row after row; the caller frees them
  float* values2;
};

// Images of different pixel sizes are warned about; the overlap is taken
// on the grid of image 1.
ZYQ_API void LoadImageOverlap(FILE* fp1, int channel1, FILE* fp2, int channel2, ImageOverlap* overlap);
