// Least-squares polynomial surfaces z = P(x, y) of order 0 to 10 through
// scattered, optionally weighted points, with trimming of the worst points,
// goodness figures and an automatic choice of the order; and the
// conversions of the coefficient layout.
#pragma once

#include "platform/export/zyqapi.h"

struct SurfitPoints {
  int count;
  const double* x;
  const double* y;
  const double* z;
  const float* weights;  // null: weight 1 for every point
  double* fitted;        // when given, the fitted value at every point
};

// Triangular coefficient rows: row t holds the coefficients of x^(t-m) y^m
// for m = 0 to t.
typedef double SurfitRows[11][11];

// A (point index, squared residual) entry of the trimming pass.
struct SurfitResidual {
  int point;
  double squared;
};
// 1, 0 or -1 as the first entry's squared residual is larger, equal or
// smaller: ascending order for the sort.
ZYQ_API int SurfitResidualCompare(const void* a, const void* b);

// 1 after the fit; 0 for an order outside 0 to 10, too few points (or too
// few kept by the trimming) and a singular system. Fewer usable points
// than coefficients end the call with 1 and no results. Outputs and the
// evaluation arrays may be null.
ZYQ_API int Surfit(SurfitPoints* points, int order, int trim, double keepPercent, SurfitRows* rows, double* goodness,
                   double* residualRMS, double* valueRMS, int* excluded, const double* evalX, const double* evalY,
                   double* evalZ, int evalCount);
// Fits from the lowest order up while the goodness improves by at least
// the threshold; 1 with the chosen order, or 0.
ZYQ_API int SurfitManager(SurfitPoints* points, int trim, double keepPercent, double threshold, int lowestOrder,
                          int highestOrder, SurfitRows* rows, double* goodness, double* residualRMS, double* valueRMS,
                          int* excluded, const double* evalX, const double* evalY, double* evalZ, int evalCount,
                          int* chosenOrder);
// The rows one after the other (simple order: 1; x, y; x², xy, y²; …).
ZYQ_API void MapToSimpleOrder(int order, const SurfitRows* rows, double* coefficients);
// Simple order to regression order (within each degree from 2 the mixed
// terms first, then x^t, then y^t); 1, or 0 for an order outside 0 to 5.
ZYQ_API int MapToRegressionOrder(int order, const double* simple, double* regression);
