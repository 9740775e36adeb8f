// Hierarchical chip correlation: where a small reference image lies in a
// larger one, by normalised cross-correlation of block-averaged images
// from coarse to fine, refined to a fraction of a pixel.
#pragma once

#include "platform/export/zyqapi.h"

// Finds the position of the chip's centre (cx, cy) in the search image:
// the number of stage results recorded (each stage's best coefficient,
// into *results when given, malloc'ed, the caller frees it), with *x, *y
// the matched position; -2 when no reduction level fits the chip's margins
// or the sub-pixel peak lies on the border of its grid. A coarse stage that
// fails writes -1 to *x and *y and answers the stages recorded so far.
extern "C" ZYQ_API int HVCorrelateHierarchy(const float* image, int width, int height, const float* chip, int chipWidth,
                                            int chipHeight, int cx, int cy, int correlationSize, int finalSize,
                                            int level, float background, float* x, float* y, float** results);

// One stage: the best window of the region reduced by the level, its
// centre in *bestX, *bestY and the coefficient as the answer, or -2; the
// coefficients of every window position into the grid when given.
ZYQ_API double HVCorrelateLevel(const float* image, int width, int height, int x0, int y0, int regionWidth,
                                int regionHeight, const float* chip, int chipWidth, int chipHeight, int cx, int cy,
                                int correlationSize, int level, float background, int* bestX, int* bestY, double* grid);
// Area-averages the region (x0, y0, w, h) of the image into n by k values.
ZYQ_API void HVBlockAverage(const float* image, int width, int height, int x0, int y0, int w, int h, float* out, int n,
                            int k);
ZYQ_API void HVCopySubImage(const float* image, int width, int x0, int y0, int w, int h, float* out);
// 1 with the mean, or 0 when a value equals the background.
ZYQ_API int HVChipMean(const float* window, int width, int height, float background, double* mean);
ZYQ_API double HVNormalizedCorrelation(const float* a, double meanA, const float* b, double meanB, int width,
                                       int height);
ZYQ_API void HVAppendValue(float** list, float value, int* count);
// Offset of the parabola's peak through three neighbouring values.
ZYQ_API double HVParabolicPeak(double p, double c, double q);
