// Curve extraction: the lines of a binary edge image thinned, traced,
// simplified, cut at sharp turns and linked across small gaps into long
// pixel polylines.
#pragma once

#include <cstdint>

#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

struct CurveParams {
  int32_t threshold;         // kept for the caller; not read here
  int32_t minCurveLength;    // a finished curve is written from this length (pixels) on
  int32_t minSegmentLength;  // traced curves with fewer points are ignored; pieces must be longer
  int32_t fitTolerance;      // largest distance of a dropped point from the simplified line
  float minCosAngle;         // cosine of the largest turn within a piece and of the misalignment of a link
  int32_t linkDistance;      // largest gap in x and in y of linked ends, and largest link score
};

// Receives one written curve: count pixel columns and rows, valid during
// the call only.
typedef void (*CurveOutputFunc)(int count, const int* xs, const int* ys);

// Extracts the curves of the image (255 object pixels, changed in place)
// and hands each to the output function. 1 when done, 0 when the progress
// function (which must not be null) asked to stop.
extern "C" ZYQ_API int ExtractCurves(int width, int height, unsigned char* image, const CurveParams* params,
                                     CurveOutputFunc output, IMPProgressFunc progress, void* data);
