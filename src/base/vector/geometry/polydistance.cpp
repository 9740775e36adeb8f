// The point-in-polygon test by crossings of rays tilted towards a far point, with the signed distance to the nearest
// edge, and the distance of a point to a polyline.
#include "base/vector/geometry/polydistance.h"

#include <cmath>
#include <cstdio>

#include "base/low/imperror.h"

namespace {

constexpr double kTolerance = 1e-7;

struct Pt {
  double x, y;
};

// The side of q against the line from a to b (a cross product).
double Side(Pt a, Pt b, Pt q) { return (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x); }

bool OnVertex(Pt p, Pt v) { return std::fabs(p.x - v.x) <= kTolerance && std::fabs(p.y - v.y) <= kTolerance; }

bool InBox(Pt p, Pt u, Pt v) {
  return p.x >= std::fmin(u.x, v.x) && p.x <= std::fmax(u.x, v.x) && p.y >= std::fmin(u.y, v.y) &&
         p.y <= std::fmax(u.y, v.y);
}

Pt Point(const double* polygon, int i) { return Pt{polygon[2 * i], polygon[2 * i + 1]}; }

// The crossing count along rays tilted down towards (farX, yr): 1 when p is
// on the boundary. An edge end on the ray's line lowers the ray by one
// unit and counts again, until the ray is as low as the far point allows;
// then the edge is passed over and flagged.
int TiltedCount(Pt p, const double* polygon, int n, double farX, double farY, int* flag) {
  *flag = 0;
  double yr = farY;
  for (;;) {
    const Pt r{farX, yr};
    int count = 0;
    bool again = false;
    for (int i = 0; i < n && !again; ++i) {
      const Pt v = Point(polygon, i);
      const Pt u = Point(polygon, i == 0 ? n - 1 : i - 1);
      const double f = Side(u, v, r) * Side(u, v, p);
      if (OnVertex(p, v) || (std::fabs(f) < kTolerance && InBox(p, u, v))) {
        *flag = 0;
        return 1;
      }
      const double c = Side(p, r, v) * Side(p, r, u);
      if (f < -kTolerance && c < -kTolerance) {
        ++count;
      } else if (std::fabs(c) <= kTolerance) {
        if (yr <= -farY) {
          *flag = 1;
        } else {
          yr -= 1.0;
          again = true;
        }
      }
    }
    if (!again) return count;
  }
}

}  // namespace

void PointInPoly(double x, double y, const double* polygon, int count, double farX, double farY, double* distance,
                 int* flag) {
  if (count % 2 != 0) {
    std::fputs("Error in PointInPoly() !\n", stdout);
    std::fputs("No. of points in input array must be even no.\n", stdout);
    IMPErrInt(11, IMP_ERROR, "NXY", count, -1);
    return;
  }
  if (count < 2 || polygon[0] != polygon[count - 2] || polygon[1] != polygon[count - 1]) {
    std::fputs("Error in PointInPoly()!  Polygon not closed\n", stdout);
    IMPErrReal(11, IMP_ERROR, "XY", count > 0 ? polygon[count - 1] : 0.0, count);
    return;
  }
  *distance = 0.0;
  *flag = 0;
  const int n = count / 2;
  const Pt p{x, y};
  const Pt r{farX, y};
  int crossings = 0;
  for (int i = 0; i < n; ++i) {
    const Pt v = Point(polygon, i);
    const Pt u = Point(polygon, i == 0 ? n - 1 : i - 1);
    if (OnVertex(p, v)) {
      crossings = 1;
      break;
    }
    const double f = Side(u, v, r) * Side(u, v, p);
    if (std::fabs(f) < kTolerance && InBox(p, u, v)) {
      crossings = 1;
      break;
    }
    const double g = (farX - x) * (farX - x) * (u.y - y) * (v.y - y);
    if (f < -kTolerance && g < -kTolerance) {
      ++crossings;
    } else if (std::fabs(g) <= kTolerance) {
      crossings = TiltedCount(p, polygon, n, farX, farY, flag);
      break;
    }
  }
  Proximity(x, y, distance, n, polygon);
  if (crossings % 2 == 0) *distance = -*distance;
}

void Proximity(double x, double y, double* distance, int pointCount, const double* points) {
  if (pointCount <= 0) {
    *distance = 0.0;
    return;
  }
  if (pointCount == 1) {
    *distance = std::hypot(x - points[0], y - points[1]);
    return;
  }
  double best = 0.0;
  for (int k = 0; k + 1 < pointCount; ++k) {
    const Pt a = Point(points, k);
    const Pt b = Point(points, k + 1);
    const double e = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
    const double h = (x - a.x) * (x - a.x) + (y - a.y) * (y - a.y);
    const double g = (x - b.x) * (x - b.x) + (y - b.y) * (y - b.y);
    double squared = h;
    double l = h + e - g;
    if (e != 0.0 && l >= 0.0) {
      l = l * l / (4.0 * e);
      squared = e < l ? g : h - l;
    }
    if (k == 0 || squared < best) best = squared;
  }
  *distance = std::sqrt(std::fabs(best));
}
