// Segment primitives and measures: headings and turns, offsets and arcs,
// crossings, points on and near segments, rectangles, interval points,
// triangle areas, and the Douglas-Peucker kernel with the segment walker.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "base/vector/geometry/linefilters.h"
#include "base/vector/geometry/segments.h"
#include "base/vector/geometry/worklists.h"

namespace segments_test {

namespace {

using Line = std::vector<GDBVertex>;

// Builds vertices with z set to 0, in the order given; a closed ring must repeat its first point
// itself.
Line Make(std::initializer_list<std::pair<double, double>> xy) {
  Line l;
  for (auto& p : xy) l.push_back(GDBVertex{p.first, p.second, 0});
  return l;
}

// The handler receives only the text, so what it gathers has to live outside the tests. Each test
// clears it before installing the handler, or an earlier message could satisfy the search.
std::string gWarnings;
void Collect(const char* text) { gWarnings += text; }

}  // namespace

TEST(SegmentsTest, HeadingsAndTurns) {
  struct Case {
    double x2, y2, heading;
  } cases[] = {{1, 0, 0}, {1, -1, 5.4977871}, {-1, 0, 3.1415926}, {0, 1, 1.5707963}, {0, -1, 4.7123889}};
  // Headings are radians counterclockwise from the x axis, kept from 0 up to a full turn: (1, -1)
  // gives 7/4 pi, not a negative angle.
  for (auto& c : cases) EXPECT_NEAR(GetSegmentHeading(0, 0, c.x2, c.y2, 1e-6), c.heading, 1e-7) << c.x2 << c.y2;
  EXPECT_EQ(CompareHeadings(1, 1), 0);
  // The codes are 0 for equal, 1 for opposite, 2 when the second heading lies counterclockwise of
  // the first and 3 when clockwise. The constant falls about 5e-8 short of pi, so opposite is
  // judged with a tolerance.
  EXPECT_EQ(CompareHeadings(0.5, 0.5 + 3.1415926), 1);
  EXPECT_EQ(CompareHeadings(0, 1), 2);
  EXPECT_EQ(CompareHeadings(1, 0), 3);
  EXPECT_EQ(ClassifyTurn(0, 0.05), 0);
  // The turn goes through zero: 6.25 is 0.033 short of a full circle, so the real change is about
  // 0.083 clockwise. A plain subtraction would see a turn of 6.2 the other way.
  EXPECT_EQ(ClassifyTurn(0.05, 6.25), 3);
  EXPECT_GT(GetTurnAngle(0, 0, 1, 0, 1, 0, 1, 1, 1e-6), 0);
  EXPECT_LT(GetTurnAngle(0, 0, 1, 0, 1, 0, 1, -1, 1e-6), 0);
  // The second segment runs straight back over the first. The answer 100.0 is no possible angle in
  // radians, so callers can tell a reversal from a left or right turn.
  EXPECT_EQ(GetTurnAngle(0, 0, 1, 0, 1, 0, 0, 0, 1e-6), 100.0);
}

TEST(SegmentsTest, RingOrientationByTurns) {
  Line cw = Make({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
  Line ccw(cw.rbegin(), cw.rend());
  EXPECT_EQ(IsRingClockwiseByTurns(cw.data(), 5), 1);
  EXPECT_EQ(IsRingClockwiseByTurns(ccw.data(), 5), 0);
  gWarnings.clear();
  InstallIMPWarningHandler(Collect);
  // Three vertices of a closed ring enclose nothing. The result is 0, the same as for a
  // counterclockwise ring, so only the warning tells the two apart.
  EXPECT_EQ(IsRingClockwiseByTurns(cw.data(), 3), 0);
  PopIMPWarningHandler();
  EXPECT_NE(gWarnings.find("Shape Buffer Error: Not valid polygon."), std::string::npos) << gWarnings;
}

TEST(SegmentsTest, OffsetsAndArcs) {
  double o[8];
  ASSERT_EQ(OffsetSegment(0, 0, 10, 0, 2, o, 1e-6), 1);
  // The output order is left of the start, right of the start, left of the end, right of the end,
  // each as x then y. Left is meant along the walk, so the reversed segment below swaps the signs.
  EXPECT_EQ(std::vector<double>(o, o + 8), (std::vector<double>{0, 2, 0, -2, 10, 2, 10, -2}));
  ASSERT_EQ(OffsetSegment(10, 0, 0, 0, 2, o, 1e-6), 1);
  EXPECT_EQ(std::vector<double>(o, o + 8), (std::vector<double>{10, -2, 10, 2, 0, -2, 0, 2}));
  // A slanted segment: the left point lies left of the walk, at distance d.
  ASSERT_EQ(OffsetSegment(0, 0, 3, 4, 5, o, 1e-6), 1);
  // The direction is (0.6, 0.8), its left normal (-0.8, 0.6), and five times that is (-4, 3).
  EXPECT_NEAR(o[0], -4, 1e-9);
  EXPECT_NEAR(o[1], 3, 1e-9);
  // A segment without length has no direction to offset from, so it is refused.
  EXPECT_EQ(OffsetSegment(0, 0, 0, 0, 2, o, 1e-6), 0);
  gWarnings.clear();
  InstallIMPWarningHandler(Collect);
  EXPECT_EQ(OffsetSegment(0, 0, 10, 0, -1, o, 1e-6), 0);
  PopIMPWarningHandler();
  EXPECT_NE(gWarnings.find("Shape Buffer Error: The distance is less than zero."), std::string::npos) << gWarnings;

  GDBVertex* arc = nullptr;
  // The quarter circle is 1.5708 radians long. Steps of 0.5 give points at 0, 0.5, 1.0 and 1.5,
  // and the exact end point makes five.
  ASSERT_EQ(MakeArcPoints(0, 0, 1, 0, 0, 1, 1, 0.5, &arc), 5);
  double expect[5][2] = {
      {1, 0}, {std::cos(0.5), std::sin(0.5)}, {std::cos(1.0), std::sin(1.0)}, {std::cos(1.5), std::sin(1.5)}, {0, 1}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(arc[i].x, expect[i][0], 1e-12) << i;
    EXPECT_NEAR(arc[i].y, expect[i][1], 1e-12) << i;
  }
  // The points are allocated by the call and belong to the caller, who releases them with free.
  std::free(arc);
  arc = nullptr;
  // An arc of 0.1 radian is shorter than one step: no points are made and the pointer stays null.
  EXPECT_EQ(MakeArcPoints(0, 0, 1, 0, std::cos(0.1), std::sin(0.1), 1, 0.5, &arc), 0);
  EXPECT_EQ(arc, nullptr);
}

TEST(SegmentsTest, Crossings) {
  // The eight numbers are the two segments, start and end of each. For collinear segments that
  // share an end, order matters: the pair that meets at (1, 0) gives 1, and the same pair swapped
  // gives 0.
  struct Case {
    double s[8];
    int crosses;
    double x, y;
  } cases[] = {
      {{0, 0, 2, 2, 0, 2, 2, 0}, 1, 1, 1},
      {{0, 0, 1, 0, 1, 0, 2, 0}, 0, 0, 0},
      {{0, 0, 1, 0, 2, 0, 1, 0}, 1, 1, 0},
      {{2, 0, 1, 0, 0, 0, 1, 0}, 0, 0, 0},
      // Within t of the end point (2,0) of the second segment: snapped there.
      {{2.0005, -1, 2.0005, 1, 0, 0, 2, 0}, 1, 2, 0},
      {{0, 0, 1, 1, 3, 0, 4, -1}, 0, 0, 0},
  };
  for (auto& c : cases) {
    double x = 0, y = 0;
    const double* s = c.s;
    EXPECT_EQ(GetSegmentCrossing(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], &x, &y, 0.001), c.crosses) << s[0];
    if (c.crosses) {
      // Compared exactly, because a snapped crossing must be the end point itself, 2 and not
      // 2.0005.
      EXPECT_EQ(x, c.x);
      EXPECT_EQ(y, c.y);
    }
  }
  Line square = Make({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
  Line eight = Make({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}});
  // Neighbouring sides share a corner, and the ring closes on its first one; neither counts as a
  // crossing. In the eight, the first and third segments really cross, at (5, 5).
  EXPECT_EQ(IsPolylineSelfCrossing(square.data(), 5), 0);
  EXPECT_EQ(IsPolylineSelfCrossing(eight.data(), 5), 1);
  EXPECT_EQ(AreSegmentsParallel(0, 0, 1, 1, 0, 1, 1, 2, 1e-6), 1);
  EXPECT_EQ(AreSegmentsParallel(0, 0, 1, 1, 0, 1, 1, 3, 1e-6), 0);
  double x, y;
  // The lines are extended without limit: y = x and y = 4 - x meet at (2, 2), beyond both given
  // pieces.
  GetLineIntersection(0, 0, 1, 1, 0, 4, 1, 3, &x, &y, 1e-6);
  EXPECT_DOUBLE_EQ(x, 2);
  EXPECT_DOUBLE_EQ(y, 2);
}

TEST(SegmentsTest, PointsOnAndNearSegments) {
  EXPECT_EQ(IsPointOnSegmentExact(5, 5, 0, 0, 10, 10), 1);
  EXPECT_EQ(IsPointOnSegmentExact(5, 5.0000001, 0, 0, 10, 10), 0);
  EXPECT_EQ(IsPointOnSegment(5, 5.0000001, 0, 0, 10, 10, 0.01), 1);
  // The slope form counts the second end point but not the first, as the next check shows. The
  // vertical segment after it is a case where no slope can be computed.
  EXPECT_EQ(IsPointOnSegmentBySlope(10, 10, 0, 0, 10, 10), 1);
  EXPECT_EQ(IsPointOnSegmentBySlope(0, 0, 0, 0, 10, 10), 0);
  EXPECT_EQ(IsPointOnSegmentBySlope(0, 5, 0, 0, 0, 10), 1);
  EXPECT_DOUBLE_EQ(GetPointSegmentDistance(5, 3, 0, 0, 10, 0, 1e-6), 3);
  // The point projects beyond the segment, so the distance is to the end (10, 0): legs 3 and 4
  // give 5.
  EXPECT_DOUBLE_EQ(GetPointSegmentDistance(13, 4, 0, 0, 10, 0, 1e-6), 5);
  Line bend = Make({{0, 0}, {4, 0}, {4, 4}});
  EXPECT_EQ(GetPointPolylineDistance(4, 2, bend.data(), 3, 1e-6), 0);
  EXPECT_DOUBLE_EQ(GetPointPolylineDistance(6, 2, bend.data(), 3, 1e-6), 2);
  EXPECT_EQ(IsPointNearSegment(5, 0.5, 0, 0, 10, 1e-3, 1e-6, 1), 1);
  // The point is only 2 past the end, less than the last argument, yet it is refused because it
  // does not lie beside the segment.
  EXPECT_EQ(IsPointNearSegment(12, 0, 0, 0, 10, 0, 1e-6, 5), 0);
  // The code tells which segment lies along the other: 1 for the first, 2 for the second, 0 for
  // neither.
  EXPECT_EQ(GetSegmentOverlapCase(2, 0.1, 8, 0.1, 0, 0, 10, 0.001, 0.5, 1e-6), 1);
  EXPECT_EQ(GetSegmentOverlapCase(0, 0, 10, 0.001, 2, 0.1, 8, 0.1, 0.5, 1e-6), 2);
  EXPECT_EQ(GetSegmentOverlapCase(0, 0, 10, 0, 20, 5, 30, 5, 0.5, 1e-6), 0);
}

TEST(SegmentsTest, RectanglesIntervalsAndTriangles) {
  EXPECT_EQ(DoesSegmentCrossRect(-5, 5, 15, 5, 0, 0, 10, 10), 1);
  // Running along the rectangle's border counts as crossing it.
  EXPECT_EQ(DoesSegmentCrossRect(-5, 0, 15, 0, 0, 0, 10, 10), 1);
  EXPECT_EQ(DoesSegmentCrossRect(-5, 20, 20, 11, 0, 0, 10, 10), 0);
  // Both ends lie outside, but the segment enters at (0, 9) and leaves at (1, 10). The next one
  // likewise cuts the corner from (0, 7) to (7, 0).
  EXPECT_EQ(DoesSegmentCrossRect(-1, 8, 2, 11, 0, 0, 10, 10), 1);
  EXPECT_EQ(DoesSegmentCrossRect(-5, 12, 12, -5, 0, 0, 10, 10), 1);
  struct Case {
    Line line;
    double interval;
    Line points;
  } cases[] = {
      {Make({{0, 0}, {10, 0}}), 3, Make({{3, 0}, {6, 0}, {9, 0}})},
      {Make({{0, 0}, {10, 0}}), 5, Make({{5, 0}, {10, 0}})},
      {Make({{0, 0}, {4, 0}, {4, 4}}), 3, Make({{3, 0}, {4, 2}})},
      {Make({{0, 0}, {1, 0}}), 3, {}},
  };
  for (auto& c : cases) {
    GDBVertex* out = nullptr;
    // Distance is carried across bends. On the bent line the second point is 6 from the start: 4
    // on the first segment and 2 up the second, giving (4, 2). The start is left out, and the end
    // appears only when a step lands on it.
    int n = GetIntervalPoints(c.line.data(), static_cast<int>(c.line.size()), c.interval, &out);
    ASSERT_EQ(n, static_cast<int>(c.points.size())) << c.interval;
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(out[i].x, c.points[i].x, 1e-12);
      EXPECT_NEAR(out[i].y, c.points[i].y, 1e-12);
    }
    if (n == 0) {
      EXPECT_EQ(out, nullptr);
    }
    std::free(out);
  }
  const double sides[6][3] = {{3, 4, 5}, {3, 5, 4}, {4, 3, 5}, {4, 5, 3}, {5, 3, 4}, {5, 4, 3}};
  for (auto& s : sides) EXPECT_DOUBLE_EQ(GetTriangleAreaFromSides(s[0], s[1], s[2]), 6) << s[0] << s[1] << s[2];
  // Sides 1, 2 and 3 collapse onto a line, so the area is exactly 0.
  EXPECT_EQ(GetTriangleAreaFromSides(1, 2, 3), 0);
}

TEST(SegmentsTest, DouglasKernelAndWalker) {
  // Exactly collinear vertices go at tolerance 0, a bend stays.
  Line l = Make({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {3, 2}});
  // The array is thinned in place: the kept vertices move to the front and the result is their
  // number. Here (1, 0) and (2, 1) go.
  ASSERT_EQ(VCTDouglasVertexArray(l.data(), 6, 0), 4);
  EXPECT_EQ(l[1].x, 2);
  EXPECT_EQ(l[1].y, 0);
  EXPECT_EQ(l[2].y, 2);
  Line straight;
  for (int i = 0; i < 50; ++i) straight.push_back(GDBVertex{double(i), 2.0 * i, 7});
  ASSERT_EQ(VCTDouglasVertexArray(straight.data(), 50, 0.1), 2);
  EXPECT_EQ(straight[1].x, 49);
  // A kept vertex moves as a whole, with its z.
  EXPECT_EQ(straight[1].z, 7);
  // Two vertices at the same largest distance: the higher index is kept.
  Line tie = Make({{0, 0}, {1, 1}, {2, 0.5}, {3, 1}, {4, 0}});
  // Vertices 1 and 3 both lie 1 from the base line. Once index 3 is kept, vertex 1 is only about
  // 0.63 from the line (0, 0) to (3, 1), below 0.9, so it goes.
  ASSERT_EQ(VCTDouglasVertexArray(tie.data(), 5, 0.9), 3);
  EXPECT_EQ(tie[1].x, 3);
  // A long spiral nests the work deeply; no recursion may exhaust the stack.
  Line spiral;
  for (int i = 0; i < 20000; ++i) spiral.push_back(GDBVertex{i * std::cos(i * 0.01), i * std::sin(i * 0.01), 0});
  EXPECT_GT(VCTDouglasVertexArray(spiral.data(), 20000, 0.5), 2);

  Line near = Make({{0, 0}, {0.1, 0.1}, {0.2, 0}, {0.3, 0.1}});
  SegmentWalker w(near.data(), 4, 1);
  double s[4];
  // No vertex is as far as 1 from the first, so the walker joins the first vertex straight to the
  // last instead of returning nothing.
  ASSERT_EQ(w.NextSegment(&s[0], &s[1], &s[2], &s[3]), 1);
  EXPECT_EQ(s[2], 0.3);
  EXPECT_EQ(w.NextSegment(&s[0], &s[1], &s[2], &s[3]), 0);
  SegmentWalker one(near.data(), 1, 1);
  EXPECT_EQ(one.NextSegment(&s[0], &s[1], &s[2], &s[3]), 0);
}

TEST(SegmentsTest, SignificantDigitComparison) {
  // The result is the sign of a - b, or 0 when they agree to the given digits. 123456 has six
  // digits before the point, so 13 digits leave seven after it and one unit is 1e-7.
  struct Case {
    double a, b;
    int digits, expected;
  } cases[] = {
      {123456.0, 123456.00000005, 13, 0},  // half a unit of the 13th digit
      {123456.0, 123456.0000002, 13, -1},  // two units
      {123456.0000002, 123456.0, 13, 1},
      {0.5, 0.6, 13, -1},
      {0.5, 0.5, 13, 0},
      {-250.0, -250.00000000001, 13, 0},  // the digits of |a| set the scale
      {1e-14, 0.0, 13, 0},                // below 1 the scale is 10^digits
      {2e-13, 0.0, 13, 1},
      {1e14, 1e14 + 0.5, 13, 0},  // past the digits the scale stays 1
      {1e14, 1e14 + 2.0, 13, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(CompareSignificantDigits(c.a, c.b, c.digits), c.expected) << c.a << " " << c.b;
}

}  // namespace segments_test
