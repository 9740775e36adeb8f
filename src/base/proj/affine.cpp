// The affine transform applied forwards or backwards (a singular transform gives -12345 for each point), its inverse
// coefficients, and the pixel and line sizes and rotation read off the coefficients.
#include "base/proj/affine.h"

#include <cmath>

namespace {
// Moves points through the transform in place, in either direction, and derives sizes and rotation
// from it. The size functions do not read the coefficients directly but send three points through
// ApplyAffine, and the rotation builds on the pixel size. No state is kept between calls.
constexpr double Unconvertible = -12345.0;
constexpr double DegreesPerRadian = 57.29577951308232;
}  // namespace

void ApplyAffine(double a0, double a1, double a2, double a3, double a4, double a5, int direction, double* x, double* y,
                 int count) {
  if (count <= 0 || !x || !y) return;
  if (direction == 1) {
    for (int i = 0; i < count; ++i) {
      // Both inputs are copied first, because x[i] is overwritten before y[i] is computed from it.
      const double p = x[i], l = y[i];
      x[i] = a0 + (a1 * p + a2 * l);
      y[i] = a3 + (a4 * p + a5 * l);
    }
  } else if (direction == 0) {
    const double det = a1 * a5 - a2 * a4;
    for (int i = 0; i < count; ++i) {
      const double dx = x[i] - a0, dy = y[i] - a3;
      if (det != 0.0) {
        x[i] = (a5 * dx - a2 * dy) / det;
        y[i] = (a1 * dy - a4 * dx) / det;
      } else {
        // Offsets from the origin are no pixel positions: say so plainly.
        x[i] = Unconvertible;
        y[i] = Unconvertible;
      }
    }
  }
}

int InverseAffine(double a0, double a1, double a2, double a3, double a4, double a5, double* b0, double* b1, double* b2,
                  double* b3, double* b4, double* b5) {
  const double det = a1 * a5 - a2 * a4;
  if (det == 0.0) return 0;
  *b0 = (a2 * a3 - a5 * a0) / det;
  *b1 = a5 / det;
  *b2 = -a2 / det;
  *b3 = (a4 * a0 - a1 * a3) / det;
  *b4 = -a4 / det;
  *b5 = a1 / det;
  return 1;
}

void AffinePixelSizes(const double c[6], double* pixelSize, double* lineSize) {
  // The origin and one step along each axis; the differences cancel a0 and a3, so the pixel size
  // is the length of (a1, a4).
  double x[3] = {0, 1, 0};
  double y[3] = {0, 0, 1};
  ApplyAffine(c[0], c[1], c[2], c[3], c[4], c[5], 1, x, y, 3);
  *pixelSize = std::hypot(x[1] - x[0], y[1] - y[0]);
  *lineSize = std::hypot(x[2] - x[0], y[2] - y[0]);
}

double AffineXSize(double a0, double a1, double a2, double a3, double a4, double a5) {
  const double c[6] = {a0, a1, a2, a3, a4, a5};
  double pixel = 0, line = 0;
  AffinePixelSizes(c, &pixel, &line);
  return pixel;
}

double AffineYSize(double a0, double a1, double a2, double a3, double a4, double a5) {
  const double c[6] = {a0, a1, a2, a3, a4, a5};
  double pixel = 0, line = 0;
  AffinePixelSizes(c, &pixel, &line);
  return line;
}

double AffineRotation(double a0, double a1, double a2, double a3, double a4, double a5) {
  // An a2 of half the pixel size gives 30 degrees. When a1 and a4 are both 0 the size is 0 and the
  // result is not a number.
  return std::asin(a2 / AffineXSize(a0, a1, a2, a3, a4, a5)) * DegreesPerRadian;
}
