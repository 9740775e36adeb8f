// The polygon scan-line table: the crossings of a square's lines, the
// vertex rules on integer lines, a ring with a hole and queries outside.
#include <gtest/gtest.h>

#include <vector>

#include "base/raster/polycontainras.h"

namespace polycontainras_test {

namespace {

std::vector<double> Crossings(const PolyContainRas& poly, double y) {
  double* xs = nullptr;
  const int n = poly.GetScanLine(y, &xs);
  std::vector<double> out(xs, xs + n);
  delete[] xs;
  if (n == 0) EXPECT_EQ(xs, nullptr) << y;
  return out;
}

std::vector<GDBVertex> Ring(std::vector<std::pair<double, double>> points) {
  std::vector<GDBVertex> ring;
  for (auto [x, y] : points) ring.push_back({x, y, 0});
  ring.push_back(ring.front());
  return ring;
}

}  // namespace

TEST(PolyContainRasTest, TheLinesOfASquare) {
  const std::vector<GDBVertex> square = Ring({{0.5, 0.5}, {3.5, 0.5}, {3.5, 3.5}, {0.5, 3.5}});
  PolyContainRas poly(square.data(), static_cast<int>(square.size()), nullptr);
  for (double y : {1.0, 2.0, 3.0}) EXPECT_EQ(Crossings(poly, y), (std::vector<double>{0.5, 3.5})) << y;
  for (double y : {0.0, 4.0, -3.0, 9.0}) {
    EXPECT_TRUE(Crossings(poly, y).empty()) << y;
    EXPECT_EQ(poly.IsInside(2.0, y), 0) << y;
  }
  EXPECT_EQ(poly.IsInside(2.0, 2.0), 1);
  EXPECT_EQ(poly.IsInside(0.2, 2.0), 0);
  EXPECT_EQ(poly.IsInside(3.8, 2.0), 0);
}

TEST(PolyContainRasTest, VerticesOnLinesCountByTheirEdges) {
  // A diamond with its four vertices on lines 0, 2 and 4.
  const std::vector<GDBVertex> diamond = Ring({{2, 0}, {4, 2}, {2, 4}, {0, 2}});
  PolyContainRas poly(diamond.data(), static_cast<int>(diamond.size()), nullptr);
  struct Case {
    double y;
    std::vector<double> xs;
  } cases[] = {
      {0, {2, 2}},        // the lowest vertex twice
      {1, {1, 3}},        //
      {2, {0, 4}},        // side vertices once, by their lower edges
      {3, {1, 3}},        //
      {4, {}},            // the highest vertex not at all
      {1.5, {0.5, 3.5}},  // a line between integers uses its integer line's edges
  };
  for (const Case& c : cases) EXPECT_EQ(Crossings(poly, c.y), c.xs) << c.y;
}

TEST(PolyContainRasTest, AHoleGivesFourCrossingsAndTheRingJoinNone) {
  std::vector<GDBVertex> vertices = Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  const std::vector<GDBVertex> hole = Ring({{3, 3}, {6, 3}, {6, 6}, {3, 6}});
  vertices.insert(vertices.end(), hole.begin(), hole.end());
  const int starts[] = {1, 5};
  PolyContainRas poly(vertices.data(), static_cast<int>(vertices.size()), starts);
  EXPECT_EQ(Crossings(poly, 4), (std::vector<double>{0, 3, 6, 10}));
  EXPECT_EQ(Crossings(poly, 1), (std::vector<double>{0, 10}));
  struct Case {
    double x, y;
    int inside;
  } cases[] = {{1, 4, 1}, {4, 4, 0}, {8, 4, 1}, {4, 1, 1}, {11, 4, 0}};
  for (const Case& c : cases) EXPECT_EQ(poly.IsInside(c.x, c.y), c.inside) << c.x << "," << c.y;
}

}  // namespace polycontainras_test
