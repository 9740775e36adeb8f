// The weighted fit of a rational-function model's two ratios to control
// points whose ground and image coordinates each carry an accuracy.
#pragma once

#include "platform/export/zyqapi.h"

// Fits, by iterated linearised least squares, second image coordinate =
// num2 / den2 and first = num1 / den1, each a ratio of polynomials in the
// ground coordinates (L, P, H) with *ncoef terms (1, L, P, H, LP, LH, PH,
// L2, P2, H2, PLH, L3, LP2, LH2, L2P, P3, PH2, L2H, P2H, H3 in this order).
// Each den array starts with its fixed 1. An accuracy of 0 counts as 1;
// the caller's arrays are only read. With fewer than 2n - 1 points n is
// lowered to (points + 1) / 2 and written back. Answers the iterations of
// the first coordinate's fit (at most maxIter + 1). More than 20 terms,
// fewer than one term or no points are errors that unwind to the trap.
ZYQ_API int GenWRational(const double* L, const double* P, const double* H, const double* accL, const double* accP,
                         const double* accH, const double* image1, const double* image2, const double* acc1,
                         const double* acc2, int points, int* ncoef, double* num1, double* den1, double* num2,
                         double* den2, int maxIter, double tolerance);
