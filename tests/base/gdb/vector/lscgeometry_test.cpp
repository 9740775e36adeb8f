/*
 * Checks the plane geometry helpers: where two segments cross, the foot of a perpendicular, and
 * whether one polyline lies on another. The first two give a point through an output argument and
 * a separate result that says whether the point is within the segments, so a point can be written
 * although the result is 0. The polyline checks take a tolerance and give 1 or 0.
 */
#include "base/gdb/vector/lscgeometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace lscgeometry_test {

namespace {

GDBVertex V(double x, double y) { return {x, y, 0}; }

}  // namespace

TEST(LSCGeometryTest, SegmentIntersection) {
  struct Case {
    const char* what;
    GDBVertex a1, a2, b1, b2;
    int want;
    bool written;
    GDBVertex point;
  } cases[] = {
      {"crossing diagonals", V(0, 0), V(10, 10), V(0, 10), V(10, 0), 1, true, V(5, 5)},
      {"lines meet beyond the first segment", V(0, 0), V(1, 1), V(0, 10), V(10, 0), 0, true, V(5, 5)},
      {"two vertical segments", V(0, 0), V(0, 10), V(5, 0), V(5, 10), 0, false, V(0, 0)},
      {"parallel sloped segments", V(0, 0), V(10, 10), V(0, 1), V(10, 11), 0, false, V(0, 0)},
      {"first vertical", V(5, -5), V(5, 5), V(0, 0), V(10, 0), 1, true, V(5, 0)},
      {"second vertical", V(0, 2), V(10, 2), V(3, 0), V(3, 9), 1, true, V(3, 2)},
      {"touching at a shared end", V(0, 0), V(4, 4), V(4, 4), V(8, 0), 1, true, V(4, 4)},
  };
  // The lines y = x and y = 10 - x meet at (5, 5). That is past the end of a first segment running
  // from (0, 0) to (1, 1), so the result is 0 but the point is still written.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A value that no case yields shows whether the output was left alone, as it must be for
    // parallel lines.
    GDBVertex out = V(-99, -99);
    EXPECT_EQ(c.want, GetIntersectioOfLines(&out, c.a1, c.a2, c.b1, c.b2));
    GDBVertex want = c.written ? c.point : V(-99, -99);
    EXPECT_NEAR(want.x, out.x, 1e-9);
    EXPECT_NEAR(want.y, out.y, 1e-9);
  }
}

TEST(LSCGeometryTest, PerpendicularFoot) {
  GDBVertex a = V(0, 0), b = V(10, 0), out = V(0, 0);
  GDBVertex p = V(5, 5);
  EXPECT_EQ(1, GetPointPerpendicularVector(&out, &p, &a, &b));
  EXPECT_NEAR(5, out.x, 1e-12);
  EXPECT_NEAR(0, out.y, 1e-12);
  p = V(15, 5);
  // The foot (15, 0) is past the end at x = 10, so the result is 0, yet the foot is still stored.
  EXPECT_EQ(0, GetPointPerpendicularVector(&out, &p, &a, &b));
  EXPECT_NEAR(15, out.x, 1e-12);
  EXPECT_NEAR(0, out.y, 1e-12);
  // A steep line goes through the x-of-y branch.
  GDBVertex c = V(0, 0), d = V(1, 10);
  p = V(1, 0);
  // Projecting (1, 0) on the direction (1, 10) gives 1 / (1 + 100) = 1/101 of the segment, hence
  // the foot (1/101, 10/101).
  EXPECT_EQ(1, GetPointPerpendicularVector(&out, &p, &c, &d));
  EXPECT_NEAR(1.0 / 101, out.x, 1e-12);
  EXPECT_NEAR(10.0 / 101, out.y, 1e-12);
}

TEST(LSCGeometryTest, PolylineOnPolyline) {
  const std::vector<GDBVertex> line = {V(0, 0), V(10, 0), V(10, 10)};
  const std::vector<GDBVertex> piece = {V(2, 0.05), V(10, 0), V(10, 4)};
  const std::vector<GDBVertex> beyond = {V(10.5, 0), V(10, 0)};
  const std::vector<GDBVertex> offside = {V(5, 1), V(6, 1)};
  struct Case {
    const char* what;
    const std::vector<GDBVertex>& first;
    const std::vector<GDBVertex>& second;
    int want;
  } cases[] = {
      {"second lies along the first", line, piece, 1},
      {"first lies along the second (reversed test)", piece, line, 1},
      {"point beyond an end is not on it", line, beyond, 0},
      {"parallel but off by more than the tolerance", line, offside, 0},
  };
  // In the second case (0, 0) of the first polyline is not on the shorter one, so the match has to
  // come from testing the other way round. The vertex (2, 0.05) passes because it is 0.05 off,
  // within the tolerance of 0.1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.want, IsEntityOnEntity(c.first.data(), static_cast<int>(c.first.size()), c.second.data(),
                                       static_cast<int>(c.second.size()), 0.1));
  }
  GDBVertex single = V(1, 1), near = V(1.05, 1);
  EXPECT_EQ(1, IsPointOnEntity(&single, 1, &near, 0.1));
  // A null vertex array gives 0 even with a count of 3.
  EXPECT_EQ(0, IsPointOnEntity(nullptr, 3, &near, 0.1));
}

}  // namespace lscgeometry_test
