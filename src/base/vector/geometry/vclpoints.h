// The geometry the vector cleaning library rests on: its point with a
// total order at 13 significant digits and an absolute equality at 1e-11,
// its rectangle, the four direction classes of a segment, and the
// predicates and measures on points, segments and point lists.
//
// The two tolerances stay apart on purpose: the order decides which node a
// point belongs to (relative to the coordinate's size), equality decides
// whether two points are the same place (absolute).
#pragma once

#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

class ZYQ_API CVCLPoint {
 public:
  CVCLPoint() = default;
  CVCLPoint(double x, double y, double z) : m_x(x), m_y(y), m_z(z) {}
  explicit CVCLPoint(const GDBVertex& v) : m_x(v.x), m_y(v.y), m_z(v.z) {}
  CVCLPoint(const CVCLPoint&) = default;
  CVCLPoint& operator=(const CVCLPoint&) = default;
  virtual ~CVCLPoint() = default;

  // The point order: y first, then x, each at 13 significant digits.
  int operator<(const CVCLPoint& o) const;
  // Absolute: both coordinates within 1e-11.
  int operator==(const CVCLPoint& o) const;
  int operator!=(const CVCLPoint& o) const { return !(*this == o); }
  int operator>(const CVCLPoint& o) const { return !(*this == o) && !(*this < o); }
  int operator>=(const CVCLPoint& o) const { return (*this > o) || (*this == o); }
  int operator<=(const CVCLPoint& o) const { return (*this < o) || (*this == o); }

  double m_x = 0.0;
  double m_y = 0.0;
  double m_z = 0.0;  // carried along; never compared
};

using VCLPointList = std::vector<CVCLPoint>;

class ZYQ_API CVCLRect {
 public:
  CVCLRect() = default;
  CVCLRect(double x1, double y1, double x2, double y2);
  CVCLRect(const GDBVertex& a, const GDBVertex& b) : CVCLRect(a.x, a.y, b.x, b.y) {}

  double GetXMin() const { return m_xMin; }
  double GetXMax() const { return m_xMax; }
  double GetYMin() const { return m_yMin; }
  double GetYMax() const { return m_yMax; }
  void SetXMin(double v) { m_xMin = v; }
  void SetXMax(double v) { m_xMax = v; }
  void SetYMin(double v) { m_yMin = v; }
  void SetYMax(double v) { m_yMax = v; }

  // Closed: the border is inside.
  int PointInRect(double x, double y) const;
  int PointInRect(const CVCLPoint& p) const { return PointInRect(p.m_x, p.m_y); }
  // Closed: touching rectangles intersect.
  int Intersects(const CVCLRect& o) const;
  CVCLPoint GetLowerLeft() const { return CVCLPoint(m_xMin, m_yMin, 0); }
  CVCLPoint GetUpperRight() const { return CVCLPoint(m_xMax, m_yMax, 0); }
  CVCLPoint ComputeCenter() const;
  // For disjoint rectangles this is the box between them, not an empty one.
  CVCLRect ComputeIntersection(const CVCLRect& o) const;

  double m_xMin = 0.0;
  double m_xMax = 0.0;
  double m_yMin = 0.0;
  double m_yMax = 0.0;
};

// The direction class of a segment from p to q. A zero-length segment is
// ORIENT_LEFT.
enum _Orientation_tp { ORIENT_UP = 0, ORIENT_DOWN = 1, ORIENT_RIGHT = 2, ORIENT_LEFT = 3 };

// The point order as a functor for ordered containers and sorting.
struct ZYQ_API VCLPointLess {
  bool operator()(const CVCLPoint& a, const CVCLPoint& b) const { return (a < b) != 0; }
};
// The same order at 12 significant digits; orders only the nodes of points
// that are equal.
struct ZYQ_API VCLNodeGroupLess {
  bool operator()(const CVCLPoint& a, const CVCLPoint& b) const;
};
// Neither point precedes the other.
ZYQ_API int VCLPointEquivalent(const CVCLPoint& a, const CVCLPoint& b);
// 0 when a and b agree at 13 significant digits (of a), else -1 or 1.
int VCLCompare13(double a, double b);

ZYQ_API _Orientation_tp VCLGetOrientation(const CVCLPoint& p, const CVCLPoint& q);
// Twice the signed area of abc; positive when c lies left of a->b.
ZYQ_API double VCLArea2(const CVCLPoint& a, const CVCLPoint& b, const CVCLPoint& c);
ZYQ_API int VCLIsLeft(const CVCLPoint& a, const CVCLPoint& b, const CVCLPoint& c);
ZYQ_API int VCLIsCollinear(const CVCLPoint& a, const CVCLPoint& b, const CVCLPoint& c, double tolerance);
ZYQ_API int VCLIsLeftOn(const CVCLPoint& a, const CVCLPoint& b, const CVCLPoint& c, double tolerance);
ZYQ_API int VCLXor(int a, int b);
// A proper crossing of ab and cd: no three of the points collinear.
ZYQ_API int VCLIntersectProp(const CVCLPoint& a, const CVCLPoint& b, const CVCLPoint& c, const CVCLPoint& d,
                             double tolerance);
// 1 with the crossing point of ab and cd. Parallel segments leave out
// untouched; a crossing of the lines off the segments writes out and
// answers 0.
ZYQ_API int VCLIntersection(const CVCLPoint& a, const CVCLPoint& b, const CVCLPoint& c, const CVCLPoint& d,
                            CVCLPoint& out, double tolerance);
// 1 with the distance of q from the segment and its foot when q projects
// onto the segment; 0 with both untouched otherwise.
ZYQ_API int VCLEuclidianDistance(const CVCLPoint& p1, const CVCLPoint& p2, const CVCLPoint& q, double& distance,
                                 CVCLPoint& foot);
// The point at the distance from a towards b (length |ab|); the midpoint
// when the length is 0.
ZYQ_API CVCLPoint VCLInterpolatePoint(CVCLPoint a, CVCLPoint b, double length, double distance);
// The bounding box; an empty list gives the box from -DBL_MAX to DBL_MAX.
ZYQ_API CVCLRect VCLComputeRangeRect(const VCLPointList& points);
ZYQ_API double VCLComputeLength(const VCLPointList& points);
// Every segment has the direction class of the first (at least two points).
ZYQ_API int VCLIsMonotonic(const VCLPointList& points);
// Whether p lies left of the first segment of a rising list that spans its
// height; 0 when none does.
ZYQ_API int VCLIsLeftOfShape(const CVCLPoint& p, const VCLPointList& points);
ZYQ_API int VCLIsLeftOnShape(const CVCLPoint& p, const VCLPointList& points);
ZYQ_API int VCLIsRightOfShape(const CVCLPoint& p, const VCLPointList& points);
// Keeps the first point of each run of equivalent points.
ZYQ_API void VCLUniqueVertex(VCLPointList& points);
// Keeps the first vertex and each one whose x or y differs exactly from the
// last kept; count becomes the number kept.
ZYQ_API void VCLUniqueVertex(GDBVertex* vertices, int& count);
// The distance from q to the polyline, with the nearest point.
ZYQ_API double VCLDistanceFrom(CVCLPoint& nearest, const VCLPointList& points, const CVCLPoint& q);
// Where two rising lines meet other than at the ends they share: 1 with the
// point, else 0.
ZYQ_API int VCLIntersectShape(CVCLPoint& out, const VCLPointList& a, const VCLPointList& b);
// The counter-clockwise angle at b from b->a to b->c, in [0, 2 pi).
ZYQ_API double VCLComputeAngle(const CVCLPoint& a, const CVCLPoint& b, const CVCLPoint& c);

// Segment crossing of ab and cd: '1' a proper crossing (p set), 'e' a
// collinear overlap (p an end within the other), 'v' an end on the other's
// line, '0' none, '?' an end touch of uncertain kind.
ZYQ_API char VCLSegSegInt(const GDBVertex& a, const GDBVertex& b, const GDBVertex& c, const GDBVertex& d, GDBVertex& p);
ZYQ_API char VCLParallelInt(const GDBVertex& a, const GDBVertex& b, const GDBVertex& c, const GDBVertex& d,
                            GDBVertex& p);
// c within the closed range of a and b along x (along y for a vertical ab);
// collinearity is not tested.
ZYQ_API int VCLBetween(const GDBVertex& a, const GDBVertex& b, const GDBVertex& c);
// The side of c from a->b with a dead band of 0.5 square units: 1, 0 or -1.
ZYQ_API int VCLTurnSign(const GDBVertex& a, const GDBVertex& b, const GDBVertex& c);
ZYQ_API int VCLCollinear(const GDBVertex& a, const GDBVertex& b, const GDBVertex& c);
