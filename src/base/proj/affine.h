// The six-coefficient affine transform between image pixel and line and
// map coordinates: X = a0 + a1 P + a2 L, Y = a3 + a4 P + a5 L.
#pragma once

#include "platform/export/zyqapi.h"

// Direction 1: pixel and line to map; 0: map to pixel and line; any other
// direction or a count below 1 leaves the points as they are. A singular
// transform has no way back: direction 0 then sets every point to the
// unconvertible marker -12345.0.
ZYQ_API void ApplyAffine(double a0, double a1, double a2, double a3, double a4, double a5, int direction, double* x,
                         double* y, int count);
// 1 with the inverse's coefficients; 0 with the outputs untouched when the
// determinant is exactly 0.
ZYQ_API int InverseAffine(double a0, double a1, double a2, double a3, double a4, double a5, double* b0, double* b1,
                          double* b2, double* b3, double* b4, double* b5);
// Ground length of one pixel step and of one line step.
ZYQ_API double AffineXSize(double a0, double a1, double a2, double a3, double a4, double a5);
ZYQ_API double AffineYSize(double a0, double a1, double a2, double a3, double a4, double a5);
// asin(a2 / pixel size) in degrees; not a number when a2 exceeds the size.
ZYQ_API double AffineRotation(double a0, double a1, double a2, double a3, double a4, double a5);
// Both sizes, measured between the map images of (0, 0), (1, 0), (0, 1).
ZYQ_API void AffinePixelSizes(const double coefficients[6], double* pixelSize, double* lineSize);
