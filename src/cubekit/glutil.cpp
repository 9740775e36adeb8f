// The cube viewer's vector functions and interval choice.
#include "cubekit/glutil.h"

#include <cmath>

// Plain double-precision vector arithmetic, a mapping between ranges and a search for sampling
// steps. Distance and GetAxisAndAngle build on VectorLength, and GetAxisAndAngle on both products
// too. The functions keep no state; multiple results go out through pointers that must not be
// null.
double GLUtil::VectorLength(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

double GLUtil::Distance(double ax, double ay, double az, double bx, double by, double bz) {
  return VectorLength(ax - bx, ay - by, az - bz);
}

void GLUtil::CrossProduct(double ax, double ay, double az, double bx, double by, double bz, double* x, double* y,
                          double* z) {
  *x = ay * bz - az * by;
  *y = az * bx - ax * bz;
  *z = ax * by - ay * bx;
}

double GLUtil::ScalarProduct(double ax, double ay, double az, double bx, double by, double bz) {
  return ax * bx + ay * by + az * bz;
}

// The axis is not normalised: its length is the sine of the angle, so parallel or opposite vectors
// give a zero axis.
double GLUtil::GetAxisAndAngle(const double* o, const double* a, const double* b, double* x, double* y, double* z) {
  double u[3] = {a[0] - o[0], a[1] - o[1], a[2] - o[2]};
  double v[3] = {b[0] - o[0], b[1] - o[1], b[2] - o[2]};
  double lu = VectorLength(u[0], u[1], u[2]), lv = VectorLength(v[0], v[1], v[2]);
  if (lu == 0 || lv == 0) {
    *x = *y = *z = 0;
    return 0;
  }
  CrossProduct(u[0] / lu, u[1] / lu, u[2] / lu, v[0] / lv, v[1] / lv, v[2] / lv, x, y, z);
  double c = ScalarProduct(u[0], u[1], u[2], v[0], v[1], v[2]) / (lu * lv);
  // Rounding may carry the cosine a hair past 1.
  if (c > 1) c = 1;
  if (c < -1) c = -1;
  return std::acos(c);
}

void GLUtil::LinearTransform(double a, double b, double c, double d, double* factor, double* offset) {
  // The outputs stay unset here, so the caller gives them usable values beforehand.
  if (std::fabs(b - a) < 1e-9) return;
  *factor = (d - c) / (b - a);
  *offset = (b * c - a * d) / (b - a);
}

// Each round raises the interval of the axis with the most samples left: 4 x 4 x 4 into 4 x 4 goes
// 64, 32, 16 and ends at 1, 2, 2.
void GLUtil::ReduceImage(int x, int y, int z, int* xi, int* yi, int* zi, int a, int b) {
  *xi = *yi = *zi = 1;
  const double limit = double(a) * double(b);
  if (limit <= 0) return;
  for (;;) {
    int qx = x / *xi, qy = y / *yi, qz = z / *zi;
    if (double(qx) * double(qy) * double(qz) / limit <= 1) return;
    if (qx > qy && qx > qz)
      ++*xi;
    else if (qy > qz)
      ++*yi;
    else
      ++*zi;
  }
}
