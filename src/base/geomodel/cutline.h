// The cutline of a mosaic seam: the outline, in map coordinates, of the part
// of a second image laid over a first, run along a least-cost path where it
// crosses the first image.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

struct GDBVertex;

struct CutlineParms {
  FILE* file1;  // the underlying image
  int channel1;
  FILE* file2;  // the image whose outline is traced
  int channel2;
  // Cost of the seam through a pixel: 1 the difference of the images; 2
  // low where either image has edges; otherwise the difference damped by
  // the edges.
  int method;
};

// count vertices of a closed polygon (the last repeats the first); the
// vertices are allocated with malloc and freed by the caller with free().
// count 0 and no vertices when no cutline is produced.
struct CutlineResult {
  int count;
  GDBVertex* vertices;
};

ZYQ_API void GenerateCutline(const CutlineParms& parms, CutlineResult* result);
