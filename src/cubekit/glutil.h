// The cube viewer's small vector functions, the linear map between two
// ranges and the choice of sampling intervals that keep a cube in bounds.
#pragma once

#include "cubekit/cbkapi.h"

class CBK_API GLUtil {
 public:
  GLUtil() = delete;

  static double Distance(double ax, double ay, double az, double bx, double by, double bz);
  static double VectorLength(double x, double y, double z);
  static void CrossProduct(double ax, double ay, double az, double bx, double by, double bz, double* x, double* y,
                           double* z);
  static double ScalarProduct(double ax, double ay, double az, double bx, double by, double bz);
  // The axis (unit vectors' cross product) and the angle in radians that
  // turn a - o into b - o; the zero axis and 0 when either is a point.
  static double GetAxisAndAngle(const double* o, const double* a, const double* b, double* x, double* y, double* z);
  // The factor and offset of the linear map taking a to c and b to d; the
  // outputs are left alone when a and b (nearly) coincide.
  static void LinearTransform(double a, double b, double c, double d, double* factor, double* offset);
  // Sampling intervals that bring a cube of x by y by z to at most a x b
  // samples; ties grow z before y before x.
  static void ReduceImage(int x, int y, int z, int* xi, int* yi, int* zi, int a, int b);
};
