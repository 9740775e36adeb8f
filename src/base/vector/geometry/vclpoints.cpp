// Points, rectangles, direction classes and the point, segment and point
// list predicates of the vector cleaning library.
#include "base/vector/geometry/vclpoints.h"

#include <cfloat>
#include <cmath>

#include "base/vector/geometry/segments.h"

namespace {

constexpr double kTwoPi = 2.0 * M_PI;
// Serves as a distance in operator== and Near, and as the area and denominator tolerance that
// VCLIntersectShape passes on.
constexpr double kEqual = 1e-11;

double Length(const CVCLPoint& a, const CVCLPoint& b) { return std::hypot(b.m_x - a.m_x, b.m_y - a.m_y); }

}  // namespace

int VCLCompare13(double a, double b) { return CompareSignificantDigits(a, b, 13); }

int CVCLPoint::operator<(const CVCLPoint& o) const {
  const int y = VCLCompare13(m_y, o.m_y);
  if (y != 0) return y < 0;
  return VCLCompare13(m_x, o.m_x) < 0;
}

int CVCLPoint::operator==(const CVCLPoint& o) const {
  // From 65536 upwards neighbouring doubles lie more than 1e-11 apart, so there only identical
  // coordinates pass.
  return std::fabs(m_x - o.m_x) < kEqual && std::fabs(m_y - o.m_y) < kEqual;
}

bool VCLNodeGroupLess::operator()(const CVCLPoint& a, const CVCLPoint& b) const {
  const int y = CompareSignificantDigits(a.m_y, b.m_y, 12);
  if (y != 0) return y < 0;
  return CompareSignificantDigits(a.m_x, b.m_x, 12) < 0;
}

int VCLPointEquivalent(const CVCLPoint& a, const CVCLPoint& b) { return !(a < b) && !(b < a); }

CVCLRect::CVCLRect(double x1, double y1, double x2, double y2)
    : m_xMin(std::fmin(x1, x2)), m_xMax(std::fmax(x1, x2)), m_yMin(std::fmin(y1, y2)), m_yMax(std::fmax(y1, y2)) {}

int CVCLRect::PointInRect(double x, double y) const { return m_xMin <= x && x <= m_xMax && m_yMin <= y && y <= m_yMax; }

int CVCLRect::Intersects(const CVCLRect& o) const {
  return m_xMin <= o.m_xMax && o.m_xMin <= m_xMax && m_yMin <= o.m_yMax && o.m_yMin <= m_yMax;
}

CVCLPoint CVCLRect::ComputeCenter() const { return CVCLPoint((m_xMin + m_xMax) / 2, (m_yMin + m_yMax) / 2, 0); }

CVCLRect CVCLRect::ComputeIntersection(const CVCLRect& o) const {
  // For disjoint input the bounds come out reversed and the constructor swaps them: x ranges 0..1
  // and 3..5 give 3 and 1, stored as 1..3.
  return CVCLRect(std::fmax(m_xMin, o.m_xMin), std::fmax(m_yMin, o.m_yMin), std::fmin(m_xMax, o.m_xMax),
                  std::fmin(m_yMax, o.m_yMax));
}

_Orientation_tp VCLGetOrientation(const CVCLPoint& p, const CVCLPoint& q) {
  // A height difference lost at 13 digits makes the segment horizontal, and x then decides between
  // right and left.
  const int y = VCLCompare13(p.m_y, q.m_y);
  if (y < 0) return ORIENT_UP;
  if (y > 0) return ORIENT_DOWN;
  return VCLCompare13(p.m_x, q.m_x) < 0 ? ORIENT_RIGHT : ORIENT_LEFT;
}

double VCLArea2(const CVCLPoint& a, const CVCLPoint& b, const CVCLPoint& c) {
  // For a (0,0), b (4,0), c (0,3) this gives 12, twice the triangle's area of 6.
  return (b.m_x - a.m_x) * (c.m_y - a.m_y) - (c.m_x - a.m_x) * (b.m_y - a.m_y);
}

int VCLIsLeft(const CVCLPoint& a, const CVCLPoint& b, const CVCLPoint& c) { return VCLArea2(a, b, c) > 0; }

int VCLIsCollinear(const CVCLPoint& a, const CVCLPoint& b, const CVCLPoint& c, double tolerance) {
  if (c == a || c == b) return 1;
  // The tolerance bounds the doubled area, not a distance, so the permitted offset shrinks as ab
  // grows: at 1e-11 and a length of 10, c may be about 1e-12 off the line.
  return std::fabs(VCLArea2(a, b, c)) <= std::fabs(tolerance);
}

int VCLIsLeftOn(const CVCLPoint& a, const CVCLPoint& b, const CVCLPoint& c, double tolerance) {
  return VCLIsLeft(a, b, c) || VCLIsCollinear(a, b, c, tolerance);
}

// Negating first reduces each value to 0 or 1, so two different non-zero values count as the same.
int VCLXor(int a, int b) { return (!a) != (!b); }

int VCLIntersectProp(const CVCLPoint& a, const CVCLPoint& b, const CVCLPoint& c, const CVCLPoint& d, double tolerance) {
  if (VCLIsCollinear(a, b, c, tolerance) || VCLIsCollinear(a, b, d, tolerance) || VCLIsCollinear(c, d, a, tolerance) ||
      VCLIsCollinear(c, d, b, tolerance))
    return 0;
  // With collinear triples ruled out above, the segments cross exactly when each one has its ends
  // on opposite sides of the other.
  return VCLXor(VCLIsLeft(a, b, c), VCLIsLeft(a, b, d)) && VCLXor(VCLIsLeft(c, d, a), VCLIsLeft(c, d, b));
}

int VCLIntersection(const CVCLPoint& a, const CVCLPoint& b, const CVCLPoint& c, const CVCLPoint& d, CVCLPoint& out,
                    double tolerance) {
  // The cross product of the two directions up to sign, so it is zero for parallel segments and
  // grows with both lengths. For (0,0)-(4,4) and (0,4)-(4,0) it is 32, s and t are both 0.5 and
  // out is (2,2).
  const double denominator =
      a.m_x * (d.m_y - c.m_y) + b.m_x * (c.m_y - d.m_y) + c.m_x * (a.m_y - b.m_y) + d.m_x * (b.m_y - a.m_y);
  if (std::fabs(denominator) <= tolerance) return 0;
  const double s = (a.m_x * (d.m_y - c.m_y) + c.m_x * (a.m_y - d.m_y) + d.m_x * (c.m_y - a.m_y)) / denominator;
  out = CVCLPoint(a.m_x + s * (b.m_x - a.m_x), a.m_y + s * (b.m_y - a.m_y), 0);
  if (s < 0 || s > 1) return 0;
  const double t = -(a.m_x * (c.m_y - b.m_y) + b.m_x * (a.m_y - c.m_y) + c.m_x * (b.m_y - a.m_y)) / denominator;
  return 0 <= t && t <= 1;
}

int VCLEuclidianDistance(const CVCLPoint& p1, const CVCLPoint& p2, const CVCLPoint& q, double& distance,
                         CVCLPoint& foot) {
  // Putting the ends in point order makes the result independent of the direction in which the
  // segment is given.
  const CVCLPoint& lo = (p1 < p2) ? p1 : p2;
  const CVCLPoint& hi = (p1 > p2) ? p1 : p2;
  const double ux = hi.m_x - lo.m_x, uy = hi.m_y - lo.m_y;
  // The two dot products reject a q that projects before lo or beyond hi; a zero product passes,
  // so the foot may be an end itself.
  if ((q.m_x - lo.m_x) * ux + (q.m_y - lo.m_y) * uy < 0) return 0;
  if ((hi.m_x - q.m_x) * ux + (hi.m_y - q.m_y) * uy < 0) return 0;
  const double length = std::hypot(ux, uy);
  if (length == 0) return 0;
  distance = std::fabs((q.m_x - lo.m_x) * uy - (q.m_y - lo.m_y) * ux) / length;
  // The second line runs through q at right angles to the segment. The result is ignored on
  // purpose: the foot may lie off the short helper segment, and VCLIntersection writes the point
  // before it checks the ranges.
  VCLIntersection(lo, hi, q, CVCLPoint(q.m_x - uy, q.m_y + ux, 0), foot, 0.0);
  return 1;
}

CVCLPoint VCLInterpolatePoint(CVCLPoint a, CVCLPoint b, double length, double distance) {
  if (length == 0) return CVCLPoint((a.m_x + b.m_x) / 2, (a.m_y + b.m_y) / 2, 0);
  // The caller supplies the length, and the ratio is not clamped: a distance greater than the
  // length gives a point beyond b.
  return CVCLPoint(a.m_x + distance * (b.m_x - a.m_x) / length, a.m_y + distance * (b.m_y - a.m_y) / length, 0);
}

CVCLRect VCLComputeRangeRect(const VCLPointList& points) {
  // The bounds start inverted so that the first point replaces all four.
  double xMin = DBL_MAX, yMin = DBL_MAX, xMax = -DBL_MAX, yMax = -DBL_MAX;
  for (const CVCLPoint& p : points) {
    xMin = std::fmin(xMin, p.m_x);
    xMax = std::fmax(xMax, p.m_x);
    yMin = std::fmin(yMin, p.m_y);
    yMax = std::fmax(yMax, p.m_y);
  }
  return CVCLRect(xMin, yMin, xMax, yMax);
}

double VCLComputeLength(const VCLPointList& points) {
  double length = 0;
  for (size_t i = 1; i < points.size(); ++i) length += Length(points[i - 1], points[i]);
  return length;
}

int VCLIsMonotonic(const VCLPointList& points) {
  if (points.size() < 2) return 0;
  // A repeated point forms a zero-length segment, which is classed ORIENT_LEFT and so breaks an
  // otherwise rising list.
  const _Orientation_tp first = VCLGetOrientation(points[0], points[1]);
  for (size_t i = 2; i < points.size(); ++i)
    if (VCLGetOrientation(points[i - 1], points[i]) != first) return 0;
  return 1;
}

namespace {

// The first segment whose ends span the height of p (ends included), or 0.
size_t SpanningSegment(const CVCLPoint& p, const VCLPointList& points) {
  // Heights are inclusive, so a p level with an inner vertex gets the lower of the two segments.
  // Falling segments cannot match, which is why the list must rise. Segments are numbered from 1,
  // leaving 0 free to mean none.
  for (size_t j = 1; j < points.size(); ++j)
    if (VCLCompare13(points[j - 1].m_y, p.m_y) <= 0 && VCLCompare13(p.m_y, points[j].m_y) <= 0) return j;
  return 0;
}

}  // namespace

int VCLIsLeftOfShape(const CVCLPoint& p, const VCLPointList& points) {
  const size_t j = SpanningSegment(p, points);
  return j ? VCLIsLeft(points[j - 1], points[j], p) : 0;
}

int VCLIsLeftOnShape(const CVCLPoint& p, const VCLPointList& points) {
  const size_t j = SpanningSegment(p, points);
  return j ? VCLIsLeftOn(points[j - 1], points[j], p, 0.0) : 0;
}

// Being a plain negation, this answers 1 also when no segment spans the height of p.
int VCLIsRightOfShape(const CVCLPoint& p, const VCLPointList& points) { return !VCLIsLeftOnShape(p, points); }

void VCLUniqueVertex(VCLPointList& points) {
  if (points.empty()) return;
  size_t kept = 1;
  // Each point is compared with the last one kept, not with its direct predecessor, so a run of
  // tiny steps cannot swallow a longer distance. Since kept never exceeds i, the list can be
  // compacted in place.
  for (size_t i = 1; i < points.size(); ++i)
    if (!VCLPointEquivalent(points[i], points[kept - 1])) points[kept++] = points[i];
  points.resize(kept);
}

void VCLUniqueVertex(GDBVertex* vertices, int& count) {
  if (count < 1) return;
  int kept = 1;
  // A vertex that differs only in z is dropped. The array itself keeps its size, and entries from
  // count on are leftovers.
  for (int i = 1; i < count; ++i)
    if (vertices[i].x != vertices[kept - 1].x || vertices[i].y != vertices[kept - 1].y) vertices[kept++] = vertices[i];
  count = kept;
}

double VCLDistanceFrom(CVCLPoint& nearest, const VCLPointList& points, const CVCLPoint& q) {
  if (points.empty()) return DBL_MAX;
  nearest = points[0];
  double best = Length(q, points[0]);
  for (size_t j = 1; j < points.size(); ++j) {
    // The vertices need their own test because a point beyond a corner may project onto no
    // segment: for (0,0)-(10,0) and q (13,4) there is no foot, and the nearest point is (10,0) at
    // distance 5.
    const double d = Length(q, points[j]);
    if (d < best) {
      best = d;
      nearest = points[j];
    }
    double along = 0;
    CVCLPoint foot;
    if (VCLEuclidianDistance(points[j - 1], points[j], q, along, foot) && along < best) {
      best = along;
      nearest = foot;
    }
  }
  return best;
}

namespace {

// Whether q lies within 1e-11 of the segment, with the foot in out. A
// point that projects just past an end can still be that end: a vertex of
// one line on a vertex of the other would otherwise fall between the two
// segments' projections and the lines would not be cut there.
bool Near(const CVCLPoint& a, const CVCLPoint& b, const CVCLPoint& q, CVCLPoint& out) {
  double distance = 0;
  if (VCLEuclidianDistance(a, b, q, distance, out) && distance <= kEqual) return true;
  if (q == a || q == b) {
    // Hands back the segment's own end instead of q, which may differ from it slightly.
    out = (q == a) ? a : b;
    return true;
  }
  return false;
}

}  // namespace

// Walks both lists together like a merge, with j and i the upper ends of the current segments.
// Both lists must run in the point order. Near may write out even when the final answer is 0, so
// use out only after a 1.
int VCLIntersectShape(CVCLPoint& out, const VCLPointList& a, const VCLPointList& b) {
  const size_t na = a.size(), nb = b.size();
  if (na < 2 || nb < 2) return 0;
  size_t j = 1, i = 1;
  for (;;) {
    // One list is used up, and only its last point is still untested against the other's current
    // segment. The other index is still valid, since only one advances per round. A touch at an
    // end of the other list is not reported.
    if (j == na) {
      if (!Near(b[i - 1], b[i], a[na - 1], out)) return 0;
      if (VCLPointEquivalent(out, b[0])) return 0;
      return !VCLPointEquivalent(out, b[nb - 1]);
    }
    if (i == nb) {
      if (!Near(a[j - 1], a[j], b[nb - 1], out)) return 0;
      if (VCLPointEquivalent(out, a[0])) return 0;
      return !VCLPointEquivalent(out, a[na - 1]);
    }
    if (VCLIntersectProp(a[j - 1], a[j], b[i - 1], b[i], kEqual) &&
        VCLIntersection(a[j - 1], a[j], b[i - 1], b[i], out, kEqual))
      return 1;
    // Tests the lower end of each current segment against the other segment, which catches the
    // touches that the proper crossing test excludes. A hit on the other list's first point is
    // passed over.
    if (Near(a[j - 1], a[j], b[i - 1], out) && !VCLPointEquivalent(out, a[0])) return 1;
    if (Near(b[i - 1], b[i], a[j - 1], out) && !VCLPointEquivalent(out, b[0])) return 1;
    // The segment that ends first in the point order is finished, because the rest of the other
    // list lies beyond it.
    if (a[j] < b[i])
      ++j;
    else
      ++i;
  }
}

double VCLComputeAngle(const CVCLPoint& a, const CVCLPoint& b, const CVCLPoint& c) {
  // Adding a full turn before fmod keeps a negative difference in range: a at direction 0 and c at
  // -pi/2 give 3 pi/2.
  double angle =
      std::fmod(std::atan2(c.m_y - b.m_y, c.m_x - b.m_x) - std::atan2(a.m_y - b.m_y, a.m_x - b.m_x) + kTwoPi, kTwoPi);
  // Rounding can leave equal directions just below a full turn; these are folded to 0.
  if (CompareSignificantDigits(angle, kTwoPi, 8) == 0) angle = 0;
  return angle;
}

int VCLTurnSign(const GDBVertex& a, const GDBVertex& b, const GDBVertex& c) {
  // The dead band applies to this cross product, so it depends on the length of ab: c at (0, 0.4)
  // is collinear with (0,0)-(1,0), where the value is 0.4, but not with (0,0)-(10,0), where it is
  // 4.
  const double area = (c.y - a.y) * (b.x - a.x) - (b.y - a.y) * (c.x - a.x);
  if (area > 0.5) return 1;
  if (area < -0.5) return -1;
  return 0;
}

int VCLCollinear(const GDBVertex& a, const GDBVertex& b, const GDBVertex& c) { return VCLTurnSign(a, b, c) == 0; }

int VCLBetween(const GDBVertex& a, const GDBVertex& b, const GDBVertex& c) {
  // With equal x the x range shrinks to a single value and would say nothing, so y is used.
  if (a.x != b.x) return (a.x <= c.x && c.x <= b.x) || (a.x >= c.x && c.x >= b.x);
  return (a.y <= c.y && c.y <= b.y) || (a.y >= c.y && c.y >= b.y);
}

char VCLParallelInt(const GDBVertex& a, const GDBVertex& b, const GDBVertex& c, const GDBVertex& d, GDBVertex& p) {
  // Testing c alone is enough when the segments are already known to be parallel, as they are when
  // VCLSegSegInt calls this.
  if (!VCLCollinear(a, b, c)) return '0';
  // The order settles which end is reported: for (0,0)-(10,0) and (4,0)-(20,0) it is c, (4,0).
  // Where cd contains ab, neither c nor d fits and a is taken.
  if (VCLBetween(a, b, c)) {
    p = c;
  } else if (VCLBetween(a, b, d)) {
    p = d;
  } else if (VCLBetween(c, d, a)) {
    p = a;
  } else if (VCLBetween(c, d, b)) {
    p = b;
  } else {
    return '0';
  }
  return 'e';
}

char VCLSegSegInt(const GDBVertex& a, const GDBVertex& b, const GDBVertex& c, const GDBVertex& d, GDBVertex& p) {
  const double denominator = (b.y - a.y) * d.x + (d.y - c.y) * a.x + (a.y - b.y) * c.x + (c.y - d.y) * b.x;
  if (denominator == 0) return VCLParallelInt(a, b, c, d, p);
  // These four tests look at the other segment's whole line, not its extent: for (0,0)-(10,0) and
  // (50,0)-(50,10) the answer is 'v' with p at (50,0), although ab ends at 10. They run before the
  // crossing test, so a near touch within the dead band also gives 'v'.
  if (VCLCollinear(c, d, a)) {
    p = a;
    return 'v';
  }
  if (VCLCollinear(c, d, b)) {
    p = b;
    return 'v';
  }
  if (VCLCollinear(a, b, c)) {
    p = c;
    return 'v';
  }
  if (VCLCollinear(a, b, d)) {
    p = d;
    return 'v';
  }
  const double sNum = a.x * (d.y - c.y) + c.x * (a.y - d.y) + d.x * (c.y - a.y);
  const double tNum = -(a.x * (c.y - b.y) + b.x * (a.y - c.y) + c.x * (b.y - a.y));
  const char code = (sNum == 0 || sNum == denominator || tNum == 0 || tNum == denominator) ? 'v' : '?';
  const double s = sNum / denominator, t = tNum / denominator;
  if (0 < s && s < 1 && 0 < t && t < 1) {
    p.x = a.x + s * (b.x - a.x);
    p.y = a.y + s * (b.y - a.y);
    return '1';
  }
  // Here p has not been written, and the same holds for the return of code below.
  if (s < 0 || s > 1 || t < 0 || t > 1) return '0';
  return code;
}
