/*
 * Tests a point against a line or a polygon, using x and y only. The polyline test accepts a point
 * on a segment, near a vertex or near its foot on a segment; the polygon test counts edge
 * crossings over all rings.
 */
#include "base/gdb/pointtests.h"

#include <algorithm>
#include <cmath>

namespace {

bool InSegmentBox(double px, double py, const GDBVertex& a, const GDBVertex& b) {
  return px >= std::min(a.x, b.x) && px <= std::max(a.x, b.x) && py >= std::min(a.y, b.y) &&
         py <= std::max(a.y, b.y);
}

// The cross product, not a distance, is held against the tolerance.
bool IsPointOnSegment(double px, double py, const GDBVertex& a, const GDBVertex& b, double t) {
  if (!InSegmentBox(px, py, a, b)) return false;
  return std::fabs((b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x)) < t;
}

// Drops a perpendicular onto the endless line through a and b. For a (0,0), b (2,2) and the point
// (2,0), m is 1 and the foot is (1,1). Nearly level or upright segments are handled first, which
// keeps the slope division away from zero.
void Foot(double px, double py, const GDBVertex& a, const GDBVertex& b, double t, double* fx, double* fy) {
  if (std::fabs(b.y - a.y) < t) {
    *fx = px;
    *fy = a.y;
  } else if (std::fabs(b.x - a.x) < t) {
    *fx = a.x;
    *fy = py;
  } else {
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
    if (IsPointOnSegment(px, py, a, b, t)) return 1;
    if (Distance(px, py, a.x, a.y) < d || Distance(px, py, b.x, b.y) < d) return 1;
    double fx = 0, fy = 0;
    Foot(px, py, a, b, t, &fx, &fy);
    // The foot may lie beyond the segment's ends, so it counts only if it is on the segment
    // itself.
    if (IsPointOnSegment(fx, fy, a, b, t) && Distance(px, py, fx, fy) < d) return 1;
  }
  return 0;
}

int PointInPolygonRings(double x, double y, const GDBVertex* vertices, int count, const int32_t* ringStarts) {
  if (!vertices || count <= 0) return 0;
  double minX = vertices[0].x, maxX = minX, minY = vertices[0].y, maxY = minY;
  for (int i = 1; i < count; ++i) {
    minX = std::min(minX, vertices[i].x);
    maxX = std::max(maxX, vertices[i].x);
    minY = std::min(minY, vertices[i].y);
    maxY = std::max(maxY, vertices[i].y);
  }
  if (x < minX || x > maxX || y < minY || y > maxY) return 0;

  // The first element counts the rings after the first one, and the rest are their start indexes.
  // With {1, 5} and 10 vertices, the rings are 0 to 4 and 5 to 9.
  const int rings = ringStarts && ringStarts[0] > 0 ? ringStarts[0] + 1 : 1;
  int crossings = 0;
  for (int r = 0; r < rings; ++r) {
    const int first = r == 0 ? 0 : ringStarts[r];
    const int end = r + 1 < rings ? ringStarts[r + 1] : count;
    // A ring needs at least a triangle plus its repeated first vertex; shorter or unclosed rings
    // are passed over.
    if (first < 0 || end > count || end - first < 4) continue;
    const GDBVertex& head = vertices[first];
    const GDBVertex& tail = vertices[end - 1];
    if (head.x != tail.x || head.y != tail.y) continue;
    for (int i = first; i + 1 < end; ++i) {
      const GDBVertex& a = vertices[i];
      const GDBVertex& b = vertices[i + 1];
      // A point on an edge is on the boundary, which counts as inside.
      if (InSegmentBox(x, y, a, b) && (b.x - a.x) * (y - a.y) == (b.y - a.y) * (x - a.x)) return 1;
      // A vertex exactly at height y counts as not above, so a line passing through it is not
      // counted twice. Level edges never pass this test, so the division below cannot be by zero.
      if ((a.y > y) != (b.y > y)) {
        const double crossX = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x < crossX) ++crossings;
      }
    }
  }
  // Odd means inside. A point in a hole crosses the hole and the outer ring once each to its
  // right, giving 2 and so 0.
  return crossings % 2;
}
