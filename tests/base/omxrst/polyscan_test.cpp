// The polygon scan converter against the pixel centres an independent
// even-odd test puts inside.

#include "base/omxrst/polyscan.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

namespace polyscan_test {

namespace {

using Pixel = std::pair<int, int>;  // column, row
// The callback receives just a row and a run of columns, so its results go through these globals.
// Scan points gPixels at a local set for the length of one call and resets it to null.
std::set<Pixel>* gPixels = nullptr;
int gOverlaps = 0;

// Both ends of the run are included. A pixel already in the set is counted as an overlap, because
// the set alone would hide a double delivery.
int Collect(int y, int x0, int x1) {
  for (int x = x0; x <= x1; ++x)
    if (!gPixels->insert({x, y}).second) ++gOverlaps;
  return 0;
}

// The window is left, top, right, bottom, with all four limits included.
std::set<Pixel> Scan(const std::vector<GDBVertex>& v, std::vector<int32_t> window = {0, 0, 99, 99}) {
  std::set<Pixel> pixels;
  gPixels = &pixels;
  gOverlaps = 0;
  LLRScanPolygon(nullptr, static_cast<int>(v.size()), v.data(), window.data(), Collect);
  gPixels = nullptr;
  EXPECT_EQ(gOverlaps, 0) << "a pixel was delivered twice";
  return pixels;
}

std::set<Pixel> Block(int x0, int y0, int x1, int y1) {
  std::set<Pixel> out;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) out.insert({x, y});
  return out;
}

// Crossing count of a ray to the right from (px, py), written apart from
// the converter's active edge table.
bool InsideEvenOdd(const std::vector<GDBVertex>& v, double px, double py) {
  bool inside = false;
  // j trails i by one and starts at the last vertex, so the closing edge is covered without
  // repeating the first vertex.
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    // Comparing strictly on both ends counts a vertex lying on the ray for one side only, and
    // skips horizontal edges, which would divide by zero below.
    if ((v[i].y > py) != (v[j].y > py)) {
      const double x = v[j].x + (py - v[j].y) * (v[i].x - v[j].x) / (v[i].y - v[j].y);
      if (px < x) inside = !inside;
    }
  }
  return inside;
}

}  // namespace

TEST(LLRScanPolygonTest, FillsThePixelsWhoseCentresAreInside) {
  struct Case {
    const char* what;
    std::vector<GDBVertex> polygon;
    std::set<Pixel> expected;
  };
  // In row 1 of the bow tie the centre line y = 1.5 crosses the edges at 0, 2.25, 3.75 and 6,
  // which fills columns 0, 1, 4 and 5. A polygon that holds no centre still draws one pixel: the
  // corners of the small square all round to (3, 4).
  const std::vector<Case> cases = {
      {"square (1,1)-(4,4)", {{1, 1, 0}, {4, 1, 0}, {4, 4, 0}, {1, 4, 0}}, Block(1, 1, 3, 3)},
      {"between centres", {{2.6, 3.6, 0}, {2.9, 3.6, 0}, {2.9, 3.9, 0}, {2.6, 3.9, 0}}, {{3, 4}}},
      // A bow tie crossing itself: the two lobes fill, nothing doubles.
      {"bow tie",
       {{0, 0, 0}, {6, 4, 0}, {6, 0, 0}, {0, 4, 0}},
       {{0, 0}, {5, 0}, {0, 1}, {1, 1}, {4, 1}, {5, 1}, {0, 2}, {1, 2}, {4, 2}, {5, 2}, {0, 3}, {5, 3}}},
      {"outside the window", {{-20, -20, 0}, {-10, -20, 0}, {-10, -10, 0}}, {}},
      {"beside the window, between centres", {{-0.8, 3.6, 0}, {0.2, 3.6, 0}, {0.2, 3.9, 0}}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Scan(c.polygon), c.expected) << c.what;
  // gPixels is null here, so the empty polygon has to return without delivering a run.
  EXPECT_EQ(LLRScanPolygon(nullptr, 0, nullptr, nullptr, Collect), 0);
}

TEST(LLRScanPolygonTest, RunsAreClippedToTheWindowOnBothAxes) {
  const std::vector<GDBVertex> big = {{-50, -50, 0}, {150, -50, 0}, {150, 150, 0}, {-50, 150, 0}};
  // The polygon passes the window on all four sides, so exactly its 5 columns by 3 rows must
  // arrive.
  EXPECT_EQ(Scan(big, {10, 20, 14, 22}), Block(10, 20, 14, 22));
}

TEST(LLRScanPolygonTest, RandomPolygonsMatchAnIndependentEvenOddTest) {
  // The fixed seed makes a failing trial repeatable.
  std::mt19937 random(108);
  // The range reaches past the window of 0 to 23 on both sides, so many polygons are clipped as
  // well as filled.
  std::uniform_real_distribution<double> coordinate(-6.0, 30.0);
  std::uniform_int_distribution<int> vertices(3, 12);
  const std::vector<int32_t> window = {0, 0, 23, 23};
  for (int trial = 0; trial < 150; ++trial) {
    std::vector<GDBVertex> polygon(static_cast<size_t>(vertices(random)));
    for (GDBVertex& p : polygon) p = {coordinate(random), coordinate(random), 0};
    std::set<Pixel> expected;
    for (int y = window[1]; y <= window[3]; ++y)
      for (int x = window[0]; x <= window[2]; ++x)
        if (InsideEvenOdd(polygon, x + 0.5, y + 0.5)) expected.insert({x, y});
    ASSERT_EQ(Scan(polygon, window), expected) << "trial " << trial;
  }
}

}  // namespace polyscan_test
