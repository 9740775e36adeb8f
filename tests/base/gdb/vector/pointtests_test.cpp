#include "base/gdb/vector/pointtests.h"

#include <gtest/gtest.h>

#include <vector>

namespace pointtests_test {

namespace {

TEST(PointTests, NearPolylineByEndFootAndSegment) {
  const std::vector<GDBVertex> line = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
  struct Case {
    double x, y, d;
    int near;
  } cases[] = {
      {5, 0, 0, 1},             // on a segment: near at any distance
      {5, 0.9, 1, 1},           // foot on the first segment, closer than d
      {5, 1, 1, 0},             // exactly d from the foot: not strictly closer
      {-0.5, 0, 1, 1},          // beyond the first end, near it
      {-1, 0, 1, 0},            // beyond the first end, exactly d away
      {10.5, 5, 1, 1},          // by the vertical segment
      {12, 12, 1, 0},           // off the far end
      {4.9, 0.0005, 0.001, 1},  // cross product under the tolerance
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsPointNearPolyline(c.x, c.y, line.data(), static_cast<int>(line.size()), c.d, 0.005), c.near)
        << c.x << "," << c.y << " d " << c.d;
  EXPECT_EQ(IsPointNearPolyline(0, 0, line.data(), 1, 5, 0.005), 0);  // no segment
}

TEST(PointTests, PointInRingsCountsBoundaryAndHoles) {
  // An outer square 0..10 with a hole 4..6.
  const std::vector<GDBVertex> v = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0},
                                    {4, 4, 0}, {6, 4, 0},  {6, 6, 0},   {4, 6, 0},  {4, 4, 0}};
  const int32_t rings[] = {1, 5};
  struct Case {
    double x, y;
    int inside;
  } cases[] = {
      {2, 2, 1},
      {5, 5, 0},
      {0, 5, 1} /* on the outer edge */,
      {10, 10, 1} /* a vertex */,
      {11, 5, 0},
      {5, 4, 1} /* on the hole's edge */,
  };
  for (const Case& c : cases)
    EXPECT_EQ(PointInPolygonRings(c.x, c.y, v.data(), static_cast<int>(v.size()), rings), c.inside)
        << c.x << "," << c.y;
  // Without the ring list all ten vertices are one ring, which does not
  // close: skipped, so nothing is inside.
  EXPECT_EQ(PointInPolygonRings(2, 2, v.data(), static_cast<int>(v.size()), nullptr), 0);
  // The first ring alone.
  EXPECT_EQ(PointInPolygonRings(5, 5, v.data(), 5, nullptr), 1);
  // A ring of three vertices is no polygon.
  const std::vector<GDBVertex> open = {{0, 0, 0}, {0, 10, 0}, {10, 0, 0}};
  EXPECT_EQ(PointInPolygonRings(1, 1, open.data(), 3, nullptr), 0);
}

}  // namespace

}  // namespace pointtests_test
