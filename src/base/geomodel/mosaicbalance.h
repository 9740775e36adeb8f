// Radiometric balancing of mosaic images: robust statistics of two images'
// overlap, one gain and offset per image from many overlaps, and a smooth
// second-order brightness trend fitted to an image and taken out of it.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

// Sums over the pixel pairs (u of the first image, v of the second at the
// same ground position); the three ss/sp values are centred.
struct PairOverlapStats {
  double n;
  double sumFirst;
  double sumSecond;
  double ssFirst;
  double spFirstSecond;
  double ssSecond;
};

// The overlap statistics of two images by index, `first` the first image.
struct BalancePair {
  int first;
  int second;
  PairOverlapStats stats;
};

// Corrected value of a pixel: gain * value + offset.
struct GainOffset {
  double gain;
  double offset;
};

// Fills stats from the overlap of the two channels after fitting an
// orthogonal regression line and trimming outliers (four rounds, threshold
// outlierFactor times the residual spread). 1 with statistics, 0 (stats
// all 0) for an empty overlap or too few pairs.
ZYQ_API int ImagePairStats(FILE* file1, int channel1, FILE* file2, int channel2, double outlierFactor,
                           PairOverlapStats* stats);

// One gain and offset per image from the pairs by a bundle adjustment. The
// lowest image of each group of overlapping images keeps gain 1 and offset
// 0 before everything is expressed relative to the reference image; a
// reference outside 0 .. imageCount - 1 picks the image of median gain.
ZYQ_API void BundleBalance(int pairCount, int imageCount, const BalancePair* pairs, int referenceImage,
                           GainOffset* result);

// The six coefficients of x², xy, y², x, y and 1 (x and y the pixel and line
// as fractions of the image's size) fitted to the non-zero pixels, the mean
// taken out of the constant.
ZYQ_API void FitPoly2(FILE* file, int channel, double* coefficients);

// Writes the input minus the polynomial into the output channel (of the
// input's size); valid pixels stay at 1 or above, 0 stays 0.
ZYQ_API void RemoveTrend(FILE* inFile, int inChannel, FILE* outFile, int outChannel, const double* coefficients);

// The objective of MinimiseVariableMetric: fills the value and gradient at x.
typedef void (*VariableMetricObjective)(int n, const double* x, double* value, double* gradient);

// Quasi-Newton minimisation from x (best point on return). work holds
// n(n+7)/2 doubles. 0 converged, 1 too many evaluations, 2 line search
// failed, 3 search direction not downhill.
int MinimiseVariableMetric(int n, double* x, double* value, double* gradient, double eps, double acc,
                           int maxEvaluations, double* work, VariableMetricObjective objective);
