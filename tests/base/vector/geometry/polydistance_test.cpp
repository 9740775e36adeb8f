// The signed cutline distance and the polyline distance on the cases a
// warp's cutline meets: inside, outside, on the boundary, level with a
// vertex, and the malformed polygons.
#include <gtest/gtest.h>

#include <vector>

#include "base/low/imperror.h"
#include "base/vector/geometry/polydistance.h"

namespace polydistance_test {

namespace {

constexpr double kFar = -9999999.0;
const std::vector<double> kSquare = {0, 0, 1, 0, 1, 1, 0, 1, 0, 0};

TEST(PointInPoly, SignedDistancesToTheUnitSquare) {
  struct Case {
    double x, y, distance;
    int flag;
  } cases[] = {
      {0.5, 0.5, 0.5, 0},                        // inside: half way to every side
      {2.0, 0.5, -1.0, 0},                       // outside: one unit from the right side
      {0.25, 0.5, 0.25, 0}, {1.0, 1.0, 0.0, 0},  // on a vertex
      {0.5, 0.0, 0.0, 0},                        // on an edge
      {-1.0, 0.0, -1.0, 0},                      // level with two vertices: decided by the tilted ray
      {1.5, 1.0, -0.5, 0},                       // level with the top side: the tilted ray crosses two sides
  };
  for (const auto& c : cases) {
    double d = 99;
    int flag = 99;
    PointInPoly(c.x, c.y, kSquare.data(), static_cast<int>(kSquare.size()), kFar, kFar, &d, &flag);
    EXPECT_NEAR(d, c.distance, 1e-12) << c.x << "," << c.y;
    EXPECT_EQ(flag, c.flag) << c.x << "," << c.y;
  }
}

TEST(PointInPoly, OddCountsAndOpenPolygonsAreError11) {
  const std::vector<double> open = {0, 0, 1, 0, 1, 1, 0, 1};
  struct Case {
    std::vector<double> polygon;
    int count;
  } cases[] = {{kSquare, 9}, {open, 8}};
  for (const auto& c : cases) {
    double d = 0;
    int flag = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(IMPTrap([&] { PointInPoly(0.5, 0.5, c.polygon.data(), c.count, kFar, kFar, &d, &flag); }), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(IMPErrno(), 11);
    EXPECT_NE(out.find("Error in PointInPoly()"), std::string::npos) << out;
  }
}

TEST(Proximity, DistanceToAPolylineAndToOnePoint) {
  const std::vector<double> segment = {0, 0, 4, 0};
  struct Case {
    double x, y, distance;
    int points;
  } cases[] = {{2, 3, 3, 2}, {7, 4, 5, 2}, {-3, -4, 5, 2}, {3, 4, 5, 1}};
  for (const auto& c : cases) {
    double d = 0;
    Proximity(c.x, c.y, &d, c.points, segment.data());
    EXPECT_NEAR(d, c.distance, 1e-12) << c.x << "," << c.y;
  }
}

}  // namespace

}  // namespace polydistance_test
