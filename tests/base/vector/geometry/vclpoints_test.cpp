// The cleaning library's points, rectangles and predicates: the two
// tolerances of its point, direction classes, crossings, distances, the
// walk that finds where two rising lines meet, and the vertex codes of the
// segment crossing.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "base/vector/geometry/vclpoints.h"

namespace vclpoints_test {

CVCLPoint P(double x, double y) { return CVCLPoint(x, y, 0); }
// Builds a vertex list from x,y pairs with z at 0, in the order given. Functions that expect
// rising lines get them only if the caller lists them that way.
VCLPointList L(std::initializer_list<std::pair<double, double>> xy) {
  VCLPointList l;
  for (auto& p : xy) l.push_back(P(p.first, p.second));
  return l;
}

TEST(VclPointsTest, EqualityIsAbsoluteAndTheOrderRelative) {
  struct Case {
    CVCLPoint a, b;
    // Expected results of ==, < and VCLPointEquivalent. Equivalence follows the 13-digit order: it
    // holds where neither point comes before the other, and z plays no part. Two points can thus
    // be equal and still ordered, as 0 and 5e-12 are, or equivalent without being equal, as 1000
    // and 1000 + 1e-10 are.
    int equal, less, equivalent;
  } cases[] = {
      // Equal, yet 13 digits of a zero x see 5e-12.
      {P(0, 0), P(5e-12, 0), 1, 1, 0},
      // 13 digits of 1000 do not see 1e-10, the absolute test does.
      {P(1000, 0), P(1000 + 1e-10, 0), 0, 0, 1},
      // y decides first.
      {P(5, 1), P(0, 2), 0, 1, 0},
      {P(0, 2), P(5, 1), 0, 0, 0},
      {P(1, 3), P(2, 3), 0, 1, 0},
      {CVCLPoint(1, 3, 9), P(1, 3), 1, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.a.m_x << "," << c.a.m_y;
    EXPECT_EQ(c.a != c.b, !c.equal);
    EXPECT_EQ(c.a < c.b, c.less) << c.a.m_x << "," << c.a.m_y;
    EXPECT_EQ(VCLPointEquivalent(c.a, c.b), c.equivalent);
    // Greater means neither equal nor less, which is not the mirror of <. In the second case it
    // holds although the two points are equivalent in the order.
    EXPECT_EQ(c.a > c.b, !c.equal && !c.less);
  }
}

TEST(VclPointsTest, DirectionClasses) {
  struct Case {
    CVCLPoint p, q;
    _Orientation_tp want;
  } cases[] = {{P(0, 0), P(-3, 1), ORIENT_UP},   {P(0, 1), P(4, 0), ORIENT_DOWN},
               {P(0, 1), P(4, 1), ORIENT_RIGHT}, {P(4, 1), P(0, 1), ORIENT_LEFT},
               {P(2, 2), P(2, 2), ORIENT_LEFT},  {P(0, 1), P(4, 1 + 1e-14), ORIENT_RIGHT}};
  // The change in y decides first, so (0,0) to (-3,1) is up although it runs far to the left. Left
  // and right are for level segments, a rise of 1e-14 still counts as level, and two identical
  // points give left.
  for (const Case& c : cases) EXPECT_EQ(VCLGetOrientation(c.p, c.q), c.want) << c.q.m_x << "," << c.q.m_y;
  EXPECT_TRUE(VCLIsMonotonic(L({{0, 0}, {1, 2}, {0, 3}})));
  // A level segment after a rising one ends the run, because up and right are different classes.
  EXPECT_FALSE(VCLIsMonotonic(L({{0, 0}, {1, 2}, {2, 2}})));
}

TEST(VclPointsTest, RectanglesAreClosedAndNormalised) {
  // Corners may come in any order; the constructor sorts them into minimum and maximum.
  const CVCLRect r(3, 4, 1, 2);
  EXPECT_EQ(r.GetXMin(), 1);
  EXPECT_EQ(r.GetYMax(), 4);
  EXPECT_TRUE(r.PointInRect(1, 4));
  EXPECT_FALSE(r.PointInRect(0.5, 3));
  EXPECT_TRUE(r.Intersects(CVCLRect(3, 4, 5, 6))) << "touching at a corner";
  EXPECT_FALSE(r.Intersects(CVCLRect(3.1, 0, 5, 6)));
  // For rectangles that do not meet, the larger minimum is 2 and the smaller maximum is 1. Sorted
  // again, they give the gap from 1 to 2, which looks like any valid rectangle, so Intersects must
  // be asked first.
  const CVCLRect between = CVCLRect(0, 0, 1, 1).ComputeIntersection(CVCLRect(2, 2, 3, 3));
  EXPECT_EQ(between.GetXMin(), 1);
  EXPECT_EQ(between.GetYMin(), 1);
  EXPECT_EQ(between.GetXMax(), 2);
  EXPECT_EQ(between.GetYMax(), 2);
  // An empty list yields the range of the whole plane, not an empty rectangle.
  const CVCLRect none = VCLComputeRangeRect({});
  EXPECT_EQ(none.GetXMin(), -DBL_MAX);
  EXPECT_EQ(none.GetXMax(), DBL_MAX);
}

TEST(VclPointsTest, CrossingsOfSegments) {
  // A marker value that shows whether a call wrote to its output.
  CVCLPoint out(9, 9, 0);
  EXPECT_EQ(VCLIntersection(P(0, 0), P(1, 0), P(0, 1), P(1, 1), out, 0), 0);
  EXPECT_EQ(out.m_x, 9) << "parallel segments leave out as it was";
  // The carrier lines meet at (3,3), which is on the second segment but past (1,1), the end of the
  // first. The result is 0 and yet the point is overwritten, so a caller must test the result
  // before using the point.
  EXPECT_EQ(VCLIntersection(P(0, 0), P(1, 1), P(3, 0), P(3, 5), out, 0), 0);
  EXPECT_DOUBLE_EQ(out.m_x, 3) << "a crossing beyond ab is written";
  EXPECT_DOUBLE_EQ(out.m_y, 3);
  EXPECT_EQ(VCLIntersection(P(0, 0), P(2, 2), P(0, 2), P(2, 0), out, 0), 1);
  EXPECT_DOUBLE_EQ(out.m_x, 1);

  EXPECT_EQ(VCLIntersectProp(P(0, 0), P(2, 2), P(0, 2), P(2, 0), 0), 1);
  EXPECT_EQ(VCLIntersectProp(P(0, 0), P(2, 2), P(1, 1), P(2, 0), 0), 0) << "an end on the other is no proper crossing";

  double d = -1;
  CVCLPoint foot(7, 7, 0);
  // The point projects to x = 5, beyond the segment's end at 4. The call returns 0 and leaves the
  // distance at its marker of -1.
  EXPECT_EQ(VCLEuclidianDistance(P(0, 0), P(4, 0), P(5, 1), d, foot), 0);
  EXPECT_EQ(d, -1);
  EXPECT_EQ(VCLEuclidianDistance(P(4, 0), P(0, 0), P(1, 2), d, foot), 1);
  EXPECT_DOUBLE_EQ(d, 2);
  EXPECT_NEAR(foot.m_x, 1, 1e-12);
  EXPECT_NEAR(foot.m_y, 0, 1e-12);

  CVCLPoint nearest;
  // The top segment is nearest, 1 below the point. The left one comes no closer than its end
  // (0,4), about 2.24 away.
  EXPECT_DOUBLE_EQ(VCLDistanceFrom(nearest, L({{0, 0}, {0, 4}, {4, 4}}), P(2, 5)), 1);
  EXPECT_DOUBLE_EQ(nearest.m_x, 2);
  EXPECT_DOUBLE_EQ(nearest.m_y, 4);
}

TEST(VclPointsTest, MeetingPointOfTwoRisingLines) {
  struct Case {
    const char* what;
    VCLPointList a, b;
    // 0 also covers lines that merely share their first or their last point, since those already
    // meet at an end and need no cut. The coordinates are compared only when a meeting is
    // expected.
    int found;
    double x, y;
  } cases[] = {
      {"an X", L({{0, 0}, {2, 2}}), L({{2, 0}, {0, 2}}), 1, 1, 1},
      {"sharing the first point only", L({{0, 0}, {2, 2}}), L({{0, 0}, {-2, 2}}), 0, 0, 0},
      {"sharing the last point only", L({{0, 0}, {2, 2}}), L({{4, 0}, {2, 2}}), 0, 0, 0},
      {"a end inside b", L({{1, 0}, {1, 1}}), L({{0, 0}, {2, 2}}), 1, 1, 1},
      {"b's start inside a", L({{0, 0}, {0, 4}}), L({{0, 2}, {3, 5}}), 1, 0, 2},
      {"apart", L({{0, 0}, {0, 4}}), L({{1, 0}, {1, 4}}), 0, 0, 0},
      // Found in a soup: a's start a rounding error short of b's vertex
      // projects onto neither of b's segments there.
      {"a starting on b's vertex", L({{1.9999999999999998, 3}, {7, 3}}),
       L({{2.1724137931034488, 2.9310344827586206}, {2, 3}, {2.3999999999999999, 3.1999999999999997}}), 1, 2, 3},
      {"bent lines crossing at their second segments", L({{0, 0}, {1, 1}, {3, 3}}), L({{3, 0}, {2.5, 1}, {1, 3}}), 1,
       13.0 / 7, 13.0 / 7},
  };
  for (const Case& c : cases) {
    CVCLPoint out;
    // Both lists must rise, as all in the table do. In the last case (2.5,1) to (1,3) meets y = x
    // at 3/7 of its length: x = 2.5 - 1.5 * 3/7 = 13/7.
    EXPECT_EQ(VCLIntersectShape(out, c.a, c.b), c.found) << c.what;
    if (c.found) {
      EXPECT_NEAR(out.m_x, c.x, 1e-9) << c.what;
      EXPECT_NEAR(out.m_y, c.y, 1e-9) << c.what;
    }
  }
}

TEST(VclPointsTest, AnglesSidesAndRepeatedPoints) {
  // The angle is measured at the middle argument, so a straight run gives pi and going back to the
  // same point gives 0.
  EXPECT_NEAR(VCLComputeAngle(P(0, 0), P(1, 0), P(2, 0)), M_PI, 1e-12);
  EXPECT_EQ(VCLComputeAngle(P(5, 3), P(1, 0), P(5, 3)), 0);
  EXPECT_NEAR(VCLComputeAngle(P(1, 0), P(0, 0), P(0, 1)), M_PI / 2, 1e-12);
  const CVCLPoint mid = VCLInterpolatePoint(P(0, 0), P(2, 4), 0, 123);
  EXPECT_EQ(mid.m_x, 1);
  EXPECT_EQ(mid.m_y, 2);

  const VCLPointList rising = L({{0, 0}, {0, 10}});
  EXPECT_TRUE(VCLIsLeftOfShape(P(-1, 5), rising));
  // A false answer does not put the point on the right: at height 11 the line, which ends at 10,
  // has no side at all.
  EXPECT_FALSE(VCLIsLeftOfShape(P(-1, 11), rising)) << "no segment spans the height";
  EXPECT_TRUE(VCLIsLeftOnShape(P(0, 5), rising));
  EXPECT_TRUE(VCLIsRightOfShape(P(1, 5), rising));
  EXPECT_TRUE(VCLIsCollinear(P(0, 0), P(2, 0), P(2, 5e-12), 0)) << "equal to an end is collinear whatever";

  // The list version drops neighbours that agree to 13 digits. The second (0,0) goes, and so does
  // 1000 + 1e-10, though == would tell it from 1000; three points stay.
  VCLPointList repeated = L({{0, 0}, {0, 0}, {1000, 1}, {1000 + 1e-10, 1}, {2, 2}});
  VCLUniqueVertex(repeated);
  EXPECT_EQ(repeated.size(), 3u);
  GDBVertex v[] = {{0, 0, 0}, {0, 0, 5}, {0, 1e-15, 0}, {1, 1, 0}};
  int n = 4;
  // The array version shortens the count through its reference argument. The second vertex goes
  // because only its z differs, while a y of 1e-15 is enough to keep the third.
  VCLUniqueVertex(v, n);
  EXPECT_EQ(n, 3) << "exact comparison, z ignored";
  n = 1;
  VCLUniqueVertex(v, n);
  EXPECT_EQ(n, 1);
  n = 0;
  VCLUniqueVertex(v, n);
  EXPECT_EQ(n, 0);
}

TEST(VclPointsTest, SegmentCrossingCodes) {
  struct Case {
    const char* what;
    GDBVertex a, b, c, d;
    char code;
    double x, y;
  } cases[] = {
      {"proper", {0, 0, 0}, {10, 10, 0}, {0, 10, 0}, {10, 0, 0}, '1', 5, 5},
      {"a on cd's line beyond d", {0, 0, 0}, {0, 10, 0}, {10, 0, 0}, {5, 0, 0}, 'v', 0, 0},
      {"apart", {0, 0, 0}, {10, 10, 0}, {20, 0, 0}, {30, -5, 0}, '0', 0, 0},
      {"collinear overlap", {0, 0, 0}, {10, 0, 0}, {5, 0, 0}, {20, 0, 0}, 'e', 5, 0},
      {"parallel apart", {0, 0, 0}, {10, 0, 0}, {0, 5, 0}, {10, 5, 0}, '0', 0, 0},
  };
  for (const Case& c : cases) {
    GDBVertex p{-1, -1, 42};
    // Code 'v' does not prove that the segments touch. In the second case a lies on the line
    // through c and d but past d, and still comes back as the point.
    EXPECT_EQ(VCLSegSegInt(c.a, c.b, c.c, c.d, p), c.code) << c.what;
    if (c.code != '0') {
      EXPECT_DOUBLE_EQ(p.x, c.x) << c.what;
      EXPECT_DOUBLE_EQ(p.y, c.y) << c.what;
    }
    if (c.code == '1') EXPECT_EQ(p.z, 42) << "z untouched";
  }
  // The point (3,4) is far from the segment and passes because 4 lies between 0 and 10. The test
  // therefore means something only for points already known to be collinear.
  EXPECT_TRUE(VCLBetween({0, 0, 0}, {0, 10, 0}, {3, 4, 0})) << "a vertical range is tested on y only";
  // Base times height is 10 * 0.04 = 0.4, inside the band; at 0.2 it is 2, outside. The band is an
  // area, so the height it tolerates shrinks as the segment grows longer.
  EXPECT_TRUE(VCLCollinear({0, 0, 0}, {10, 0, 0}, {5, 0.04, 0})) << "the dead band is 0.5 square units";
  EXPECT_FALSE(VCLCollinear({0, 0, 0}, {10, 0, 0}, {5, 0.2, 0}));
}

}  // namespace vclpoints_test
