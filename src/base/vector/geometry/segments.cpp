// The primitives, with the truncated constants that keep headings and turns as stored results have them, and the
// tolerance tests, feet of perpendiculars and extent checks they share.
#include "base/vector/geometry/segments.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/vector/geometry/worklists.h"

namespace {

// Headings and turns agree with stored results only with these truncated
// constants, not with the full double-precision ones.
constexpr double kPi = 3.1415926;
// The constants are exact multiples of kHalfPi: twice 1.5707963 is 3.1415926, three times is
// 4.7123889 and four times is 6.2831852. Changing one alone would leave headings from different
// quadrants out of step.
constexpr double k2Pi = 6.2831852;
constexpr double kHalfPi = 1.5707963;
constexpr double k3HalfPi = 4.7123889;

bool Degenerate(double x1, double y1, double x2, double y2, double t) {
  return std::fabs(x2 - x1) < t && std::fabs(y2 - y1) < t;
}

bool InBox(double px, double py, double x1, double y1, double x2, double y2) {
  return px >= std::fmin(x1, x2) && px <= std::fmax(x1, x2) && py >= std::fmin(y1, y2) && py <= std::fmax(y1, y2);
}

// Compares each axis on its own, strictly below t, so the region of agreement is a square and not
// a circle.
bool Agree(double ax, double ay, double bx, double by, double t) {
  return std::fabs(ax - bx) < t && std::fabs(ay - by) < t;
}

// Sorts the counter-clockwise sweep from a1 to a2: 1 for a reversal, 2 for a left turn, 3 for a
// right turn. From 6.0 to 0.2 the sweep wraps to 0.4831852, giving 2. Equal headings sweep a full
// circle and would come out as 3, so callers must deal with equality first.
int TurnCode(double a1, double a2) {
  double d = a2 > a1 ? a2 - a1 : a2 + k2Pi - a1;
  if (std::fabs(d - kPi) < 0.005) return 1;
  return d < kPi ? 2 : 3;
}

// The foot lies on the infinite line, perhaps beyond the ends, so callers test it against the
// segment before using it. For the line (0,0)-(2,2) and the point (2,0), m is 1 and the foot is
// (1,1).
void Foot(double px, double py, double x1, double y1, double x2, double y2, double t, double* fx, double* fy) {
  if (std::fabs(y2 - y1) < t) {
    *fx = px;
    *fy = y1;
  } else if (std::fabs(x2 - x1) < t) {
    *fx = x1;
    *fy = py;
  } else {
    double m = (y2 - y1) / (x2 - x1);
    *fx = (px + m * (m * x1 + py - y1)) / (m * m + 1);
    *fy = y1 + m * (*fx - x1);
  }
}

bool InRange(double v, double a, double b, double t) { return v >= std::fmin(a, b) - t && v <= std::fmax(a, b) + t; }

// The crossing point must lie on the segment: a vertical one is checked
// in y only, a horizontal one in x only.
bool OnExtent(double x, double y, double x1, double y1, double x2, double y2, double t) {
  // The caller takes the x of a vertical segment as the crossing's x, so only y can put the
  // crossing off that segment.
  bool vertical = std::fabs(x1 - x2) < t;
  if (vertical) return InRange(y, y1, y2, t);
  if (!InRange(x, x1, x2, t)) return false;
  return std::fabs(y1 - y2) < t || InRange(y, y1, y2, t);
}

bool InsideOpen(double x, double y, double xmin, double ymin, double xmax, double ymax) {
  return x > xmin && x < xmax && y > ymin && y < ymax;
}

}  // namespace

// The heading runs counter-clockwise from the positive x axis. atan covers only the right half
// plane, so leftward segments gain kPi, and rightward falling ones gain k2Pi to stay positive:
// (0,0) to (1,-1) gives about 5.497787. Runs below t in x count as vertical, which also keeps the
// slope from dividing by zero.
double GetSegmentHeading(double x1, double y1, double x2, double y2, double t) {
  if (std::fabs(x1 - x2) < t) return y1 < y2 ? kHalfPi : k3HalfPi;
  double h = std::atan((y2 - y1) / (x2 - x1));
  if (x2 > x1) return y2 < y1 ? h + k2Pi : h;
  return h + kPi;
}

// Only exactly equal headings give 0; the slightest difference already counts as a left or right
// turn.
int CompareHeadings(double a1, double a2) {
  if (a2 == a1) return 0;
  return TurnCode(a1, a2);
}

int ClassifyTurn(double a1, double a2) {
  if (std::fabs(a2 - a1) < 0.1) return 0;
  return TurnCode(a1, a2);
}

// Returns the signed turn from the first segment to the second, left positive and right negative.
// Headings 0.2 then 6.0 give 5.8 - 6.2831852 = -0.4831852. A reversal has no side and returns
// 100.0, far outside the range of real turns, which callers must test for before adding angles up.
double GetTurnAngle(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, double t) {
  double a1 = GetSegmentHeading(x1, y1, x2, y2, t);
  double a2 = GetSegmentHeading(x3, y3, x4, y4, t);
  switch (CompareHeadings(a1, a2)) {
    case 0:
      return 0.0;
    case 2:
      return a1 < a2 ? a2 - a1 : (k2Pi - a1) + a2;
    case 3:
      return a1 <= a2 ? a2 - a1 - k2Pi : a2 - a1;
    default:
      return 100.0;
  }
}

// Both sweeps are measured clockwise from a, and b counts as between when it is reached no later
// than c. With a = 1, b = 6 and c = 5 the sweeps are 1.2831852 and 2.2831852, so the answer is 1.
int IsAngleBetween(double a, double b, double c) {
  double sb = a < b ? a + k2Pi - b : a - b;
  double sc = a < c ? a + k2Pi - c : a - c;
  return sb <= sc ? 1 : 0;
}

// Sums the signed turns between successive segments; a negative total means clockwise. Three
// right-angled right turns, for example, add up to -4.7123889. A result of 0 also covers a null
// ring, too few vertices or no usable segment, so it does not prove a counter-clockwise ring.
int IsRingClockwiseByTurns(const GDBVertex* ring, int count) {
  if (!ring || count <= 3) {
    IMPError(100, IMP_WARNING, "%s", NLSLookup("@ShapeBuffErrNotValidPoly:Shape Buffer Error: Not valid polygon."));
    return 0;
  }
  const double t = 1e-6;
  SegmentWalker walker(ring, count, t);
  double s[4], p[4];
  if (!walker.NextSegment(&p[0], &p[1], &p[2], &p[3])) return 0;
  double sum = 0;
  while (walker.NextSegment(&s[0], &s[1], &s[2], &s[3])) {
    double turn = GetTurnAngle(p[0], p[1], p[2], p[3], s[0], s[1], s[2], s[3], t);
    // A reversal's 100.0 would swamp the sum and decide the sign by itself.
    if (turn != 100.0) sum += turn;
    for (int i = 0; i < 4; ++i) p[i] = s[i];
  }
  return sum < 0 ? 1 : 0;
}

// Fills out with the left and right points at distance d from the first end, then the same for the
// second end, left being seen along the direction of travel. For (0,0) to (3,4) with d = 5, m is
// -0.75 and h is 4, so the first end yields (-4,3) and (4,-3). When 0 is returned, out is
// untouched.
int OffsetSegment(double x1, double y1, double x2, double y2, double d, double out[8], double t) {
  if (Degenerate(x1, y1, x2, y2, t)) return 0;
  if (d < 0) {
    IMPError(100, IMP_WARNING, "%s",
             NLSLookup("@ShapeBuffErrDistanceLessThanZero:Shape Buffer Error: The distance is less than zero."));
    return 0;
  }
  auto put = [&](double lx1, double ly1, double rx1, double ry1, double lx2, double ly2, double rx2, double ry2) {
    out[0] = lx1, out[1] = ly1, out[2] = rx1, out[3] = ry1;
    out[4] = lx2, out[5] = ly2, out[6] = rx2, out[7] = ry2;
    return 1;
  };
  if (d == 0) return put(x1, y1, x1, y1, x2, y2, x2, y2);
  // Level segments are handled before the sloping case, because the perpendicular's slope divides
  // by the segment's own slope.
  if (std::fabs(y1 - y2) < t) {
    double s = x1 < x2 ? d : -d;
    return put(x1, y1 + s, x1, y1 - s, x2, y2 + s, x2, y2 - s);
  }
  if (std::fabs(x1 - x2) >= t) {
    double m = -1 / ((y2 - y1) / (x2 - x1));
    double h = std::sqrt(d * d / (m * m + 1));
    // The perpendicular has two directions; a rising segment has its left side towards smaller x,
    // a falling one towards larger x.
    double s = y2 > y1 ? -1 : 1;
    return put(x1 + s * h, y1 + s * m * h, x1 - s * h, y1 - s * m * h, x2 + s * h, y2 + s * m * h, x2 - s * h,
               y2 - s * m * h);
  }
  double s = y1 < y2 ? -d : d;
  return put(x1 + s, y1, x1 - s, y1, x2 + s, y2, x2 - s, y2);
}

// Builds the arc counter-clockwise from the first point to the second. Inner points sit at whole
// multiples of s measured from angle zero, not from the start: a start of 0.3 with s = 0.5 puts
// the first one at 0.5. The ends are copied as given, even if they are not at distance r. The
// caller owns the calloc'd array; on 0, out is not written.
int MakeArcPoints(double cx, double cy, double x1, double y1, double x2, double y2, double r, double s,
                  GDBVertex** out) {
  // A point on the positive x axis is angle 0 as a start but k2Pi as an end, so an arc closing
  // there keeps its full sweep.
  auto angle = [&](double x, double y, bool end) {
    double dx = x - cx, dy = y - cy;
    if (dx == 0) return dy <= 0 ? k3HalfPi : kHalfPi;
    if (dx < 0) return std::atan(dy / dx) + kPi;
    double a = std::atan(dy / dx);
    return (end ? dy <= 0 : dy < 0) ? a + k2Pi : a;
  };
  double start = angle(x1, y1, false), end = angle(x2, y2, true);
  // Equal start and end angles become a full circle.
  if (end <= start) end += k2Pi;
  if (!(s > 0)) return 0;
  double steps = std::trunc((end - start) / s);
  // The negated test also stops NaN, and the upper limit keeps the conversion to int and the
  // allocation within bounds.
  if (!(steps >= 1) || steps > 1e8) return 0;
  int n = static_cast<int>(steps);
  // Room for the start, up to n + 3 inner points and the end; the loop's limit on k leaves the
  // last slot free for that end.
  GDBVertex* v = static_cast<GDBVertex*>(std::calloc(static_cast<size_t>(n) + 5, sizeof(GDBVertex)));
  int k = 0;
  v[k].x = x1, v[k++].y = y1;
  double a = 0;
  while (a <= start) a += s;
  while (a < end && k < n + 4) {
    // Past a full turn the angle restarts at 0 so that points stay on multiples of s. The end
    // moves back with it and remains above 0, since a was still below it.
    if (a > k2Pi) {
      a = 0;
      end -= k2Pi;
    }
    v[k].x = cx + r * std::cos(a);
    v[k++].y = cy + r * std::sin(a);
    a += s;
  }
  v[k].x = x2, v[k++].y = y2;
  *out = v;
  return k;
}

// Works on the infinite lines, so the point may lie outside both segments. The lines must not be
// parallel, because the difference of their slopes is the divisor.
void GetLineIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                         double* x, double* y, double t) {
  if (std::fabs(x2 - x1) < t) {
    *x = x1;
    *y = y3 + (x1 - x3) * (y4 - y3) / (x4 - x3);
    return;
  }
  double m1 = (y2 - y1) / (x2 - x1);
  if (std::fabs(x4 - x3) < t) {
    *x = x3;
    *y = y1 + (x3 - x1) * m1;
    return;
  }
  double m2 = (y4 - y3) / (x4 - x3);
  *x = (m1 * x1 - m2 * x3 - y1 + y3) / (m1 - m2);
  *y = y1 + m1 * (*x - x1);
}

// Returns 1 when the segments cross or touch at one point. x and y mean something only then: they
// are also written for a line crossing that turns out to lie beyond a segment's end.
int GetSegmentCrossing(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                       double* x, double* y, double t) {
  if (Degenerate(x1, y1, x2, y2, t) || Degenerate(x3, y3, x4, y4, t)) return 0;
  if (std::fmin(x1, x2) > std::fmax(x3, x4) + t || std::fmax(x1, x2) < std::fmin(x3, x4) - t) return 0;
  if (std::fmin(y1, y2) > std::fmax(y3, y4) + t || std::fmax(y1, y2) < std::fmin(y3, y4) - t) return 0;
  double a1 = GetSegmentHeading(x1, y1, x2, y2, t), a2 = GetSegmentHeading(x3, y3, x4, y4, t);
  // This comes before the shared-end tests, so collinear segments joined end to end in one
  // direction, such as (0,0)-(1,0) and (1,0)-(2,0), give 0.
  if (std::fabs(a1 - a2) < 0.005 || std::fabs(a1 - a2 - kPi) < 0.005) return 0;
  if (Agree(x1, y1, x3, y3, t) || Agree(x1, y1, x4, y4, t)) {
    *x = x1, *y = y1;
    return 1;
  }
  if (Agree(x2, y2, x3, y3, t) || Agree(x2, y2, x4, y4, t)) {
    *x = x2, *y = y2;
    return 1;
  }
  bool v1 = std::fabs(x2 - x1) < t, v2 = std::fabs(x4 - x3) < t;
  if (v1 && v2) return 0;
  double px, py;
  if (!v1 && !v2) {
    double m1 = (y2 - y1) / (x2 - x1), m2 = (y4 - y3) / (x4 - x3);
    if (std::fabs(m1 - m2) < 0.005) return 0;
    px = (m1 * x1 - m2 * x3 - y1 + y3) / (m1 - m2);
    py = y1 + m1 * (px - x1);
  } else if (v2) {
    px = x3;
    py = y1 + (y2 - y1) / (x2 - x1) * (x3 - x1);
  } else {
    px = x1;
    py = y3 + (y4 - y3) / (x4 - x3) * (x1 - x3);
  }
  *x = px, *y = py;
  if (!OnExtent(px, py, x1, y1, x2, y2, t) || !OnExtent(px, py, x3, y3, x4, y4, t)) return 0;
  const double ends[4][2] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
  // Snapping to a nearby end returns the vertex's own coordinates, free of the rounding in the
  // computed crossing.
  for (const auto& e : ends)
    if (Agree(px, py, e[0], e[1], t)) {
      *x = e[0], *y = e[1];
      break;
    }
  return 1;
}

// Here t limits both the lengths and the difference in slope. A vertical segment is parallel only
// to another vertical one, however steep the other is.
int AreSegmentsParallel(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                        double t) {
  if (Degenerate(x1, y1, x2, y2, t) || Degenerate(x3, y3, x4, y4, t)) return 0;
  bool v1 = std::fabs(x2 - x1) < t, v2 = std::fabs(x4 - x3) < t;
  if (v1 && v2) return 1;
  if (v1 || v2) return 0;
  return std::fabs((y2 - y1) / (x2 - x1) - (y4 - y3) / (x4 - x3)) < t ? 1 : 0;
}

// Tests each pair of segments that are not neighbours, since neighbours share a vertex and would
// count as crossing. Touching counts too.
int IsPolylineSelfCrossing(const GDBVertex* v, int count) {
  double x, y;
  for (int i = 0; i + 3 <= count; ++i)
    for (int j = i + 2; j <= count - 2; ++j) {
      // In a closed ring the first and last segments meet at the closing vertex. The pair is
      // skipped for open lines as well.
      if (i == 0 && j == count - 2) continue;
      if (GetSegmentCrossing(v[i].x, v[i].y, v[i + 1].x, v[i + 1].y, v[j].x, v[j].y, v[j + 1].x, v[j + 1].y, &x, &y,
                             1e-9))
        return 1;
    }
  return 0;
}

// Comparing cross products avoids a division, so vertical segments need no case of their own.
int IsPointOnSegmentExact(double px, double py, double x1, double y1, double x2, double y2) {
  if (!InBox(px, py, x1, y1, x2, y2)) return 0;
  return (y2 - y1) * (px - x1) == (x2 - x1) * (py - y1) ? 1 : 0;
}

// The cross product is the distance from the line times the segment's length, so t is not a plain
// distance: with t = 0.01 and length 100, the point may be off by less than 0.0001. The box check
// has no tolerance at all.
int IsPointOnSegment(double px, double py, double x1, double y1, double x2, double y2, double t) {
  if (!InBox(px, py, x1, y1, x2, y2)) return 0;
  return std::fabs((x2 - x1) * (py - y1) - (y2 - y1) * (px - x1)) < t ? 1 : 0;
}

int IsPointOnSegmentBySlope(double px, double py, double x1, double y1, double x2, double y2) {
  if (!InBox(px, py, x1, y1, x2, y2)) return 0;
  if (x1 == x2 && y1 == y2) return 0;
  if (px == x1 && x1 == x2) return 1;
  if (x1 == x2 || px == x1) return 0;
  return (y2 - y1) / (x2 - x1) == (py - y1) / (px - x1) ? 1 : 0;
}

// When the foot falls beyond an end, the nearer end decides: from (5,3) to the segment (0,0)-(2,0)
// the foot is (5,0), and the distance is that to (2,0), about 4.243.
double GetPointSegmentDistance(double px, double py, double x1, double y1, double x2, double y2, double t) {
  if (IsPointOnSegment(px, py, x1, y1, x2, y2, t)) return 0;
  double fx, fy;
  Foot(px, py, x1, y1, x2, y2, t, &fx, &fy);
  if (IsPointOnSegment(fx, fy, x1, y1, x2, y2, t)) return std::hypot(px - fx, py - fy);
  return std::fmin(std::hypot(px - x1, py - y1), std::hypot(px - x2, py - y2));
}

// A null or empty line returns 0, the same as a point lying on it, so callers must tell these
// apart. Starting from the first vertex makes a single-vertex line work.
double GetPointPolylineDistance(double px, double py, const GDBVertex* v, int count, double t) {
  if (!v || count < 1) return 0;
  double best = std::hypot(px - v[0].x, py - v[0].y);
  for (int i = 0; i + 1 < count; ++i) {
    const GDBVertex &a = v[i], &b = v[i + 1];
    if (IsPointOnSegment(px, py, a.x, a.y, b.x, b.y, t)) return 0;
    double fx, fy;
    Foot(px, py, a.x, a.y, b.x, b.y, t, &fx, &fy);
    if (IsPointOnSegment(fx, fy, a.x, a.y, b.x, b.y, t))
      best = std::fmin(best, std::hypot(px - fx, py - fy));
    else
      best = std::fmin(best, std::fmin(std::hypot(px - a.x, py - a.y), std::hypot(px - b.x, py - b.y)));
  }
  return best;
}

// Nearness is measured at the foot only: a point beyond an end gives 0 even when that end is
// closer than d.
int IsPointNearSegment(double px, double py, double x1, double y1, double x2, double y2, double t, double d) {
  if (IsPointOnSegment(px, py, x1, y1, x2, y2, t)) return 1;
  if (std::fabs(y2 - y1) < t && (px < std::fmin(x1, x2) || px > std::fmax(x1, x2))) return 0;
  if (std::fabs(x2 - x1) < t && (py < std::fmin(y1, y2) || py > std::fmax(y1, y2))) return 0;
  if (x2 == x1) return 0;
  double m = (y2 - y1) / (x2 - x1);
  double fx = (px + m * (m * x1 + py - y1)) / (m * m + 1), fy = y1 + m * (fx - x1);
  return IsPointOnSegment(fx, fy, x1, y1, x2, y2, t) && std::hypot(px - fx, py - fy) < d ? 1 : 0;
}

// Four bits record which ends lie near the other segment. Cases 1 and 2 are the first within the
// second and the reverse; 3 and 5 overlap partly in the same direction, 4 and 6 in opposite ones.
// For (0,0)-(4,0) and (2,0)-(6,0) the second and third bits are set, key 0x6, case 3. Other
// patterns give 0, including 0xF, where all four ends match.
int GetSegmentOverlapCase(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                          double d, double t) {
  if (Degenerate(x3, y3, x4, y4, t)) return 0;
  auto beyond = [d](double a1, double a2, double b1, double b2) {
    double lo = std::fmin(b1, b2) - d, hi = std::fmax(b1, b2) + d;
    return (a1 < lo && a2 < lo) || (a1 > hi && a2 > hi);
  };
  if (beyond(x1, x2, x3, x4) || beyond(y1, y2, y3, y4)) return 0;
  int e1 = IsPointNearSegment(x1, y1, x3, y3, x4, y4, t, d), e2 = IsPointNearSegment(x2, y2, x3, y3, x4, y4, t, d);
  int f1 = IsPointNearSegment(x3, y3, x1, y1, x2, y2, t, d), f2 = IsPointNearSegment(x4, y4, x1, y1, x2, y2, t, d);
  int key = e1 << 3 | e2 << 2 | f1 << 1 | f2;
  switch (key) {
    case 0xC:
      return 1;
    case 0x3:
      return 2;
    case 0x6:
      return 3;
    case 0x5:
      return 4;
    case 0x9:
      return 5;
    case 0xA:
      return 6;
    default:
      return 0;
  }
}

int DoesSegmentCrossRect(double x1, double y1, double x2, double y2, double xmin, double ymin, double xmax,
                         double ymax) {
  if (InsideOpen(x1, y1, xmin, ymin, xmax, ymax) || InsideOpen(x2, y2, xmin, ymin, xmax, ymax)) return 1;
  if ((x1 < xmin && x2 < xmin) || (x1 > xmax && x2 > xmax)) return 0;
  if ((y1 < ymin && y2 < ymin) || (y1 > ymax && y2 > ymax)) return 0;
  // An axis-parallel segment that survived the rejections above must reach the rectangle, its edge
  // included. Returning here also keeps m from being zero or infinite below.
  if (x1 == x2 || y1 == y2) return 1;
  double m = (y2 - y1) / (x2 - x1);
  // The sides can be tested against the infinite line, because the extents of segment and
  // rectangle are already known to overlap.
  double at = y1 + (xmin - x1) * m;
  if (at > ymin && at < ymax) return 1;
  at = y1 + (xmax - x1) * m;
  if (at > ymin && at < ymax) return 1;
  at = x1 + (ymin - y1) / m;
  if (at > xmin && at < xmax) return 1;
  at = x1 + (ymax - y1) / m;
  return at > xmin && at < xmax ? 1 : 0;
}

int DoesPolylineCrossRect(const GDBVertex* v, int count, double xmin, double ymin, double xmax, double ymax) {
  for (int i = 0; v && i + 1 < count; ++i)
    if (DoesSegmentCrossRect(v[i].x, v[i].y, v[i + 1].x, v[i + 1].y, xmin, ymin, xmax, ymax)) return 1;
  return 0;
}

// Places points at every interval along the line, the first one interval after the start, which is
// not itself listed. The distance left over at a vertex carries on: with vertices at x = 0, 5 and
// 10 and interval 3, the first segment yields 3 and carries 2, the second yields 6 and 9. The
// caller frees the array; out stays null when 0 is returned.
int GetIntervalPoints(const GDBVertex* v, int count, double interval, GDBVertex** out) {
  *out = nullptr;
  if (interval == 0 || count < 2 || !v) return 0;
  // Points are counted first, so one allocation of the right size serves.
  for (int pass = 0; pass < 2; ++pass) {
    int n = 0;
    double carried = 0;
    for (int i = 0; i + 1 < count; ++i) {
      double dx = v[i + 1].x - v[i].x, dy = v[i + 1].y - v[i].y, len = std::hypot(dx, dy);
      // Repeated vertices add no distance and would make the fractions divide by zero.
      if (!(len > 0)) continue;
      if (carried + len < interval) {
        carried += len;
        continue;
      }
      double f = (interval - carried) / len, last = f;
      for (; f <= 1; f += interval / len) {
        if (pass == 1) (*out)[n] = GDBVertex{v[i].x + f * dx, v[i].y + f * dy, 0};
        ++n;
        last = f;
      }
      // What remains after the last point placed is the head start for the next segment.
      carried = (1 - last) * len;
    }
    if (n == 0) return 0;
    if (pass == 1) return n;
    *out = static_cast<GDBVertex*>(std::calloc(static_cast<size_t>(n), sizeof(GDBVertex)));
  }
  return 0;
}

double GetTriangleAreaFromSides(double a, double b, double c) {
  // Heron in its stable form over the sides sorted longest first, so that
  // a needle triangle does not lose its area to cancellation.
  if (a < b) std::swap(a, b);
  // Three swaps sort the sides into a >= b >= c, which the grouping of the brackets below depends
  // on.
  if (b < c) std::swap(b, c);
  if (a < b) std::swap(a, b);
  // Sides 5, 4, 3 give 12 * 2 * 4 * 6 = 576, and a quarter of its root is 6. Lengths that cannot
  // form a triangle make the product zero or negative, and the area 0.
  double p = (a + (b + c)) * (c - (a - b)) * (c + (a - b)) * (a + (b - c));
  return p > 0 ? 0.25 * std::sqrt(p) : 0;
}

// Counts the digits before the point in a, then scales the difference so that one unit is the last
// digit compared. For a = 123.4 and 5 digits the scale is 100, so differences under 0.01 are
// equal. Below 1 the digits count as decimal places. Only a sets the scale, so swapping the
// arguments near a power of ten can change the answer.
int CompareSignificantDigits(double a, double b, int digits) {
  int integerDigits = 0;
  for (double m = std::fabs(a); m >= 1.0; m *= 0.1) ++integerDigits;
  const double scaled = PowInt(10.0, digits - integerDigits) * (a - b);
  if (std::fabs(scaled) < 1.0) return 0;
  return scaled >= 0.0 ? 1 : -1;
}
