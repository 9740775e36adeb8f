// The near-a-polyline test (distance to the foot of the perpendicular or an end) and the point-in-rings test.
#include "base/gdb/vector/pointtests.h"

#include <algorithm>
#include <cmath>

#include "base/gdb/vector/ringvertices.h"

namespace {

// Bounds are inclusive and have no tolerance: for an exactly horizontal segment the point's y must
// equal the segment's.
bool InSegmentBox(double px, double py, const GDBVertex& a, const GDBVertex& b) {
  return px >= std::min(a.x, b.x) && px <= std::max(a.x, b.x) && py >= std::min(a.y, b.y) && py <= std::max(a.y, b.y);
}

// The cross product, not a distance, is held against the tolerance.
bool IsPointOnSegment(double px, double py, const GDBVertex& a, const GDBVertex& b, double t) {
  // The box is needed because the cross product is also 0 beyond the ends: for (0,0) to (2,0), the
  // point (5,0) gives 0.
  if (!InSegmentBox(px, py, a, b)) return false;
  return std::fabs((b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x)) < t;
}

void Foot(double px, double py, const GDBVertex& a, const GDBVertex& b, double t, double* fx, double* fy) {
  // Tested first, so a segment short in both directions counts as horizontal; the two tests also
  // keep the slope's divisor from being 0 when t is positive.
  if (std::fabs(b.y - a.y) < t) {
    *fx = px;
    *fy = a.y;
  } else if (std::fabs(b.x - a.x) < t) {
    *fx = a.x;
    *fy = py;
  } else {
    // From (0,0) to (4,4) with the point (4,0), m is 1 and the foot is (2,2).
    const double m = (b.y - a.y) / (b.x - a.x);
    *fx = (px + m * (m * a.x + py - a.y)) / (m * m + 1);
    *fy = a.y + m * (*fx - a.x);
  }
}

double Distance(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

}  // namespace

int IsPointNearPolyline(double px, double py, const GDBVertex* vertices, int count, double d, double t) {
  if (!vertices) return 0;
  for (int i = 0; i + 1 < count; ++i) {
    const GDBVertex& a = vertices[i];
    const GDBVertex& b = vertices[i + 1];
    // Comes before the distances, which are strict, so a point on the chain is found even when d
    // is 0.
    if (IsPointOnSegment(px, py, a, b, t)) return 1;
    if (Distance(px, py, a.x, a.y) < d || Distance(px, py, b.x, b.y) < d) return 1;
    double fx = 0, fy = 0;
    Foot(px, py, a, b, t, &fx, &fy);
    // The foot lies on the endless line, so it must pass the segment test before its distance
    // counts.
    if (IsPointOnSegment(fx, fy, a, b, t) && Distance(px, py, fx, fy) < d) return 1;
  }
  return 0;
}

int PointInPolygonRings(double x, double y, const GDBVertex* vertices, int count, const int32_t* ringStarts) {
  return IsPointInVertexRings(x, y, vertices, count, ringStarts, 0);
}
