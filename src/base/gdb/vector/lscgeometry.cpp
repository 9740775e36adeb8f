#include "base/gdb/vector/lscgeometry.h"

#include <cmath>

namespace {

constexpr double kEqual = 1e-9;
constexpr double kSlope = 1e-10;

bool SameXY(const GDBVertex& a, const GDBVertex& b) {
  double dx = a.x - b.x;
  double dy = a.y - b.y;
  return dx > -kEqual && dx < kEqual && dy > -kEqual && dy < kEqual;
}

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

}  // namespace

int LSCEqualOrLessThan(double a, double b) { return a - b < kEqual ? 1 : 0; }

int LSCEqualOrGreaterThan(double a, double b) { return a - b > -kEqual ? 1 : 0; }

double GetDistance(const GDBVertex* a, const GDBVertex* b) {
  double dx = a->x - b->x;
  double dy = a->y - b->y;
  return std::sqrt(dx * dx + dy * dy);
}

int IsOnTheLine(const GDBVertex* a, const GDBVertex* b, const GDBVertex* q) {
  return InRange(q->x, a->x, b->x) && InRange(q->y, a->y, b->y) ? 1 : 0;
}

int GetPointPerpendicularVector(GDBVertex* out, const GDBVertex* p, const GDBVertex* a, const GDBVertex* b) {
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
  return IsOnTheLine(&a1, &a2, out) && IsOnTheLine(&b1, &b2, out) ? 1 : 0;
}

int IsPointOnEntity(const GDBVertex* vertices, int count, const GDBVertex* p, double tolerance) {
  if (!vertices || !p || count < 1) return 0;
  if (count == 1) return GetDistance(&vertices[0], p) <= tolerance ? 1 : 0;
  for (int i = 0; i + 1 < count; ++i) {
    GDBVertex foot = {0, 0, 0};
    if (GetPointPerpendicularVector(&foot, p, &vertices[i], &vertices[i + 1]) && GetDistance(&foot, p) <= tolerance)
      return 1;
  }
  return 0;
}

int IsEntityOnEntity(const GDBVertex* vertices1, int count1, const GDBVertex* vertices2, int count2, double tolerance) {
  if (AllOn(vertices1, count1, vertices2, count2, tolerance)) return 1;
  return AllOn(vertices2, count2, vertices1, count1, tolerance) ? 1 : 0;
}
