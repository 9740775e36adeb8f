// The tolerant planar tests and constructions on vertices, and the 3-D matrices of three rows of four that build
// and apply moves, rotations and scalings.
#include "base/gdb/vector/lscgeometry.h"

#include <cmath>
#include <cstring>

namespace {

// Decides with small tolerances where points and segments lie relative to each other, and builds
// and applies 3-D affine matrices. The polyline tests rest on one chain: each vertex is dropped as
// a perpendicular onto each segment, the foot must fall in the segment's bounding box, and its
// distance is then compared with the caller's tolerance. The matrix half writes single steps with
// the Evaluate functions and joins them through Accumulate3D, which puts the newest step last in
// effect. Nothing is kept between calls.
constexpr double kEqual = 1e-9;
constexpr double kSlope = 1e-10;

bool SameXY(const GDBVertex& a, const GDBVertex& b) {
  double dx = a.x - b.x;
  double dy = a.y - b.y;
  return dx > -kEqual && dx < kEqual && dy > -kEqual && dy < kEqual;
}

// The ends may come in either order, since segments run in any direction. Both are widened by
// kEqual, so a value that rounding pushed just outside still counts.
bool InRange(double value, double a, double b) {
  if (a > b) {
    double t = a;
    a = b;
    b = t;
  }
  return LSCEqualOrGreaterThan(value, a) && LSCEqualOrLessThan(value, b);
}

// Every vertex of `points` lies on the polyline `line`.
bool AllOn(const GDBVertex* line, int lineCount, const GDBVertex* points, int pointCount, double tolerance) {
  for (int i = 0; i < pointCount; ++i) {
    if (!IsPointOnEntity(line, lineCount, &points[i], tolerance)) return false;
  }
  return true;
}

// matrix := step . matrix for 3-D matrices of three rows of four.
void Prepend3D(const double* step, double* matrix) { Accumulate3D(step, matrix, matrix); }

}  // namespace

int LSCEqualOrLessThan(double a, double b) { return a - b < kEqual ? 1 : 0; }

int LSCEqualOrGreaterThan(double a, double b) { return a - b > -kEqual ? 1 : 0; }

double GetDistance(const GDBVertex* a, const GDBVertex* b) {
  double dx = a->x - b->x;
  double dy = a->y - b->y;
  return std::sqrt(dx * dx + dy * dy);
}

void LSCReverseArrayOfVertices(GDBVertex* vertices, int count) {
  if (!vertices) return;
  for (int i = 0, j = count - 1; i < j; ++i, --j) {
    GDBVertex t = vertices[i];
    vertices[i] = vertices[j];
    vertices[j] = t;
  }
}

int IsOnTheLine(const GDBVertex* a, const GDBVertex* b, const GDBVertex* q) {
  return InRange(q->x, a->x, b->x) && InRange(q->y, a->y, b->y) ? 1 : 0;
}

int GetPointPerpendicularVector(GDBVertex* out, const GDBVertex* p, const GDBVertex* a, const GDBVertex* b) {
  // Answering the ends first avoids a rounded foot that might fall just outside the segment.
  if (SameXY(*p, *a)) {
    *out = *a;
    return 1;
  }
  if (SameXY(*p, *b)) {
    *out = *b;
    return 1;
  }
  double dx = b->x - a->x;
  double dy = b->y - a->y;
  double x;
  double y;
  // The slope is taken along the longer axis, so it never exceeds 1 in size. For a = (0, 0), b =
  // (4, 2), p = (1, 3): m = 0.5, h = -2, x = (5 - 0) / 2.5 = 2 and y = 1, the foot (2, 1).
  if (std::fabs(dx) > std::fabs(dy)) {
    if (std::fabs(dy) > kSlope) {
      double m = dy / dx;
      double h = -dx / dy;
      x = (p->y - h * p->x - (b->y - m * b->x)) / (m - h);
      y = b->y - m * b->x + m * x;
    } else {
      x = p->x;
      y = a->y;
    }
  } else if (std::fabs(dx) > kSlope) {
    // Steep line: work with x as a function of y so the slope stays finite.
    double h = dx / dy;
    double m = -dy / dx;
    y = (p->x - m * p->y - (b->x - h * b->y)) / (h - m);
    x = b->x - h * b->y + h * y;
  } else {
    x = a->x;
    y = p->y;
  }
  // Results wait in locals until here, so out may be the same vertex as p.
  out->x = x;
  out->y = y;
  return IsOnTheLine(a, b, out);
}

int GetIntersectioOfLines(GDBVertex* out, GDBVertex a1, GDBVertex a2, GDBVertex b1, GDBVertex b2) {
  double dxA = a2.x - a1.x;
  double dxB = b2.x - b1.x;
  bool verticalA = std::fabs(dxA) < kSlope;
  bool verticalB = std::fabs(dxB) < kSlope;
  double x;
  double y;
  if (!verticalA) {
    double sA = (a2.y - a1.y) / dxA;
    if (verticalB) {
      x = b2.x;
      y = a2.y - sA * a2.x + sA * b2.x;
    } else {
      double sB = (b2.y - b1.y) / dxB;
      // Only exactly equal slopes count as parallel here. The lines (0, 0)-(4, 4) and (0, 4)-(4,
      // 0) have slopes 1 and -1 and intercepts 0 and 4, so x = 4 / 2 = 2 and y = 2.
      if (sA == sB) return 0;
      x = (b2.y - sB * b2.x - (a2.y - sA * a2.x)) / (sA - sB);
      y = a2.y - sA * a2.x + sA * x;
    }
  } else {
    if (verticalB) return 0;
    double sB = (b2.y - b1.y) / dxB;
    x = a2.x;
    y = b2.y - sB * b2.x + sB * a2.x;
  }
  out->x = x;
  out->y = y;
  // The point solves both line equations, so two bounding box tests are enough to place it on the
  // segments.
  return IsOnTheLine(&a1, &a2, out) && IsOnTheLine(&b1, &b2, out) ? 1 : 0;
}

int IsPointOnEntity(const GDBVertex* vertices, int count, const GDBVertex* p, double tolerance) {
  if (!vertices || !p || count < 1) return 0;
  if (count == 1) return GetDistance(&vertices[0], p) <= tolerance ? 1 : 0;
  for (int i = 0; i + 1 < count; ++i) {
    // The foot's z is not written by the call unless p is an end, hence the zeros.
    GDBVertex foot = {0, 0, 0};
    if (GetPointPerpendicularVector(&foot, p, &vertices[i], &vertices[i + 1]) && GetDistance(&foot, p) <= tolerance)
      return 1;
  }
  return 0;
}

// Two polylines that merely overlap give 0, because one must lie on the other with all its
// vertices. An empty polyline counts as lying on the other.
int IsEntityOnEntity(const GDBVertex* vertices1, int count1, const GDBVertex* vertices2, int count2, double tolerance) {
  if (AllOn(vertices1, count1, vertices2, count2, tolerance)) return 1;
  return AllOn(vertices2, count2, vertices1, count1, tolerance) ? 1 : 0;
}

int GetPreciseLineIntersection(double tolerance, GDBVertex* out, GDBVertex a1, GDBVertex a2, GDBVertex b1,
                               GDBVertex b2) {
  double dax = a2.x - a1.x, day = a2.y - a1.y;
  double dbx = b2.x - b1.x, dby = b2.y - b1.y;
  // t is the cross product of the two directions, so the parallel test depends on the segment
  // lengths as well as on the angle.
  double t = dax * dby - day * dbx;
  if (std::fabs(t) < kEqual) return 0;
  double ex = b1.x - a1.x, ey = b1.y - a1.y;
  // s and r are the positions along the two lines, 0 at the first point and 1 at the second. For
  // (0, 0)-(2, 0) and (5, -1)-(5, 1), t = 4, s = 2.5 and r = 0.5, which gives (5, 0), beyond the
  // first segment.
  double s = (ex * dby - ey * dbx) / t;
  double r = (ex * day - ey * dax) / t;
  double xa = a1.x + s * dax, ya = a1.y + s * day;
  double xb = b1.x + r * dbx, yb = b1.y + r * dby;
  // Both lines give the same point but for rounding. The negated test also turns away NaN.
  if (!(std::fabs(xa - xb) < tolerance && std::fabs(ya - yb) < tolerance)) return 0;
  if (!out) return 0;
  *out = {xa, ya, 0};
  return 1;
}

// ---- 3-D matrices ----

void CopyMatrix3D(const double* source, double* destination) { std::memmove(destination, source, 12 * sizeof(double)); }

void Evaluate_Translate3D(double tx, double ty, double tz, double* out) {
  const double m[12] = {1, 0, 0, tx, 0, 1, 0, ty, 0, 0, 1, tz};
  CopyMatrix3D(m, out);
}

// Angles are in radians. A positive one turns +y toward +z.
void Evaluate_Rotate3DX(double angle, double* out) {
  double c = std::cos(angle), s = std::sin(angle);
  const double m[12] = {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0};
  CopyMatrix3D(m, out);
}

// A positive angle turns +x toward +z: a quarter turn takes (1, 0, 0) to (0, 0, 1).
void Evaluate_Rotate3DY(double angle, double* out) {
  double c = std::cos(angle), s = std::sin(angle);
  const double m[12] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0};
  CopyMatrix3D(m, out);
}

// A positive angle turns +x toward +y.
void Evaluate_Rotate3DZ(double angle, double* out) {
  double c = std::cos(angle), s = std::sin(angle);
  const double m[12] = {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0};
  CopyMatrix3D(m, out);
}

void Evaluate_Scale3D(double sx, double sy, double sz, double* out) {
  const double m[12] = {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0};
  CopyMatrix3D(m, out);
}

void Accumulate3D(const double* a, const double* b, double* out) {
  double r[12];
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 4; ++col) {
      // The missing fourth row stands for 0 0 0 1, so a's own translation is added once to b's
      // transformed one. Scaling by 2 after a move by 3 gives 2 * 3 + 0 = 6.
      double v = col == 3 ? a[row * 4 + 3] : 0;
      for (int k = 0; k < 3; ++k) v += a[row * 4 + k] * b[k * 4 + col];
      r[row * 4 + col] = v;
    }
  }
  CopyMatrix3D(r, out);
}

// The matrix must already hold a transform. On a scaling by 2, a move by 3 takes x = 1 to 5, not
// to 8.
void Accumulate_Translate3D(double tx, double ty, double tz, double* matrix) {
  double step[12];
  Evaluate_Translate3D(tx, ty, tz, step);
  Prepend3D(step, matrix);
}

void Accumulate_Rotate3DX(double angle, double* matrix) {
  double step[12];
  Evaluate_Rotate3DX(angle, step);
  Prepend3D(step, matrix);
}

void Accumulate_Rotate3DY(double angle, double* matrix) {
  double step[12];
  Evaluate_Rotate3DY(angle, step);
  Prepend3D(step, matrix);
}

void Accumulate_Rotate3DZ(double angle, double* matrix) {
  double step[12];
  Evaluate_Rotate3DZ(angle, step);
  Prepend3D(step, matrix);
}

void Accumulate_Scale3D(double sx, double sy, double sz, double* matrix) {
  double step[12];
  Evaluate_Scale3D(sx, sy, sz, step);
  Prepend3D(step, matrix);
}

void TransformPoint3D(const double* matrix, const GDBVertex* in, GDBVertex* out) {
  // The copy lets in and out be the same vertex.
  double v[3] = {in->x, in->y, in->z};
  double r[3];
  for (int row = 0; row < 3; ++row)
    r[row] = matrix[row * 4] * v[0] + matrix[row * 4 + 1] * v[1] + matrix[row * 4 + 2] * v[2] + matrix[row * 4 + 3];
  *out = {r[0], r[1], r[2]};
}
