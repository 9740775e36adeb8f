// Projection, its inverse and the pick and perspective matrices.
#include "torvix/glu.h"

#include <cmath>
#include <utility>

namespace {

// out = a * b (4 x 4, column by column).
void Multiply(const double* a, const double* b, double* out) {
  // Element (row r, column c) is at c * 4 + r. The output must not share storage with either
  // input, as both are still being read while it is written.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a[k * 4 + r] * b[c * 4 + k];
      out[c * 4 + r] = s;
    }
}

// Here too the output must be separate from the input vector, which every row reads in full.
void Transform(const double* m, const double* in, double* out) {
  for (int r = 0; r < 4; ++r) out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * in[3];
}

// Gauss-Jordan with partial pivoting; false for a singular matrix.
bool Invert(const double* m, double* inv) {
  // The left half holds the matrix and the right half the identity; row operations that turn the
  // left into the identity turn the right into the inverse.
  double a[4][8];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      a[r][c] = m[c * 4 + r];
      a[r][c + 4] = r == c ? 1.0 : 0.0;
    }
  for (int c = 0; c < 4; ++c) {
    // Dividing by the largest remaining entry of the column limits rounding error and avoids a
    // zero divisor where another row can serve.
    int pivot = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    if (a[pivot][c] == 0.0) return false;
    if (pivot != c)
      for (int k = 0; k < 8; ++k) std::swap(a[pivot][k], a[c][k]);
    // Copied first, because the loop overwrites the pivot itself when k reaches c.
    const double d = a[c][c];
    for (int k = 0; k < 8; ++k) a[c][k] /= d;
    for (int r = 0; r < 4; ++r)
      if (r != c) {
        const double f = a[r][c];
        for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
      }
  }
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) inv[c * 4 + r] = a[r][c + 4];
  return true;
}

}  // namespace

int TorvixProject(double ox, double oy, double oz, const double* model, const double* proj, const int* view, double* wx,
                  double* wy, double* wz) {
  const double in[4] = {ox, oy, oz, 1.0};
  double eye[4], clip[4];
  Transform(model, in, eye);
  Transform(proj, eye, clip);
  // A zero w has no window position; the outputs are then left untouched.
  if (clip[3] == 0.0) return 0;
  // After this division the visible range is -1 to 1 on each axis. In a viewport 800 wide starting
  // at 0, x = 0 lands at 400 and x = 1 at 800.
  for (int i = 0; i < 3; ++i) clip[i] /= clip[3];
  *wx = view[0] + (1.0 + clip[0]) * view[2] / 2.0;
  *wy = view[1] + (1.0 + clip[1]) * view[3] / 2.0;
  *wz = (1.0 + clip[2]) / 2.0;
  return 1;
}

int TorvixUnProject(double wx, double wy, double wz, const double* model, const double* proj, const int* view,
                    double* ox, double* oy, double* oz) {
  double both[16], inv[16];
  // The model matrix stands on the right because it is applied to the point first.
  Multiply(proj, model, both);
  if (!Invert(both, inv) || view[2] == 0 || view[3] == 0) return 0;
  const double in[4] = {(wx - view[0]) / view[2] * 2.0 - 1.0, (wy - view[1]) / view[3] * 2.0 - 1.0, 2.0 * wz - 1.0,
                        1.0};
  double out[4];
  Transform(inv, in, out);
  if (out[3] == 0.0) return 0;
  *ox = out[0] / out[3];
  *oy = out[1] / out[3];
  *oz = out[2] / out[3];
  return 1;
}

int TorvixPickMatrix(double x, double y, double w, double h, const int* view, double* m) {
  if (w <= 0 || h <= 0) return 0;
  for (int i = 0; i < 16; ++i) m[i] = 0;
  // Scales and shifts so that the w by h region centred on (x, y) fills the clip range. For a
  // viewport 800 wide at 0, x = 400 and w = 8 give scale 100 and shift 0.
  m[0] = view[2] / w;
  m[5] = view[3] / h;
  m[10] = 1;
  m[12] = (view[2] - 2.0 * (x - view[0])) / w;
  m[13] = (view[3] - 2.0 * (y - view[1])) / h;
  m[15] = 1;
  return 1;
}

int TorvixPerspective(double fovy, double aspect, double zNear, double zFar, double* m) {
  // The angle is in degrees; 90 gives a half angle of 45 and so a factor f of 1.
  const double half = fovy / 2.0 * M_PI / 180.0;
  const double depth = zFar - zNear;
  const double s = std::sin(half);
  if (depth == 0 || s == 0 || aspect == 0) return 0;
  const double f = std::cos(half) / s;
  for (int i = 0; i < 16; ++i) m[i] = 0;
  m[0] = f / aspect;
  m[5] = f;
  // With near 1 and far 3 this is -2 and m[14] is -3, so eye depths -1 and -3 come out at -1 and 1
  // after the division by w.
  m[10] = -(zFar + zNear) / depth;
  m[11] = -1;
  m[14] = -2.0 * zNear * zFar / depth;
  return 1;
}
