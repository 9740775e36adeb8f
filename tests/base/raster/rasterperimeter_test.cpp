// Class perimeters measured through the windows of consecutive lines: the
// cut corners of single pixels and blocks, lengths shared between two
// classes, the totals-only option and pixel sizes of 0.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/raster/rasterperimeter.h"

namespace rasterperimeter_test {

namespace {

// Drives ComputeRasterPerimeter with tiny grids whose boundary lengths can be worked out by hand.
// Each test sets the create option, then the grid size, pixel sizes and no-data value, feeds the
// lines from the top and only then asks for lengths. Boundaries run through the middles of pixel
// sides, so a lone corner of a unit pixel adds half a diagonal, about 0.707.
constexpr float kNd = -1.0f;

// Feeds the lines in turn, the first against a line of no-data.
void Feed(ComputeRasterPerimeter& p, const std::vector<std::vector<float>>& lines) {
  std::vector<float> previous(lines.front().size(), kNd);
  for (size_t l = 0; l < lines.size(); ++l) {
    p.Process(static_cast<int>(l), previous.data(), lines[l].data());
    // A shape's lower edge is measured only when another line follows, so a grid that must be
    // closed ends with a line of no-data.
    previous = lines[l];
  }
}

}  // namespace

TEST(RasterPerimeterTest, CutCornersOfPixelsAndBlocks) {
  const double r2 = std::sqrt(2.0);
  struct Case {
    const char* what;
    std::vector<std::vector<float>> lines;
    double perimeter;
  } cases[] = {
      {"single pixel closed", {{1}, {kNd}}, 2 * r2},
      {"single pixel, no closing line", {{1}}, r2},
      {"2 x 2 block closed", {{5, 5}, {5, 5}, {kNd, kNd}}, 4 + 2 * r2},
  };
  // In the 2 x 2 block the cuts take 0.5 off both ends of each side of 2, which leaves 4 * 1 + 4 *
  // 0.707 = 4 + 2 * r2.
  for (const Case& c : cases) {
    ComputeRasterPerimeter p;
    p.SetCreateOption(PERI_TOTALS_ONLY);
    p.SetParameters(static_cast<int>(c.lines[0].size()), static_cast<int>(c.lines.size()), 1.0, -1.0, kNd);
    Feed(p, c.lines);
    const float value = c.lines[0][0];
    EXPECT_NEAR(p.GetPerimeter(value), c.perimeter, 1e-12) << c.what;
    // This counts classes, not cells: the block of four equal pixels also gives 1.
    EXPECT_EQ(p.GetNumPixels(), 1) << c.what;
    EXPECT_EQ(p.GetFirstPixel(value), 0) << c.what;
    EXPECT_EQ(p.GetFirstLine(value), 0) << c.what;
  }
}

TEST(RasterPerimeterTest, TwoClassesShareTheirCommonSide) {
  ComputeRasterPerimeter p;
  p.SetCreateOption(PERI_WITH_NEIGHBOURS);
  p.SetParameters(2, 2, 1.0, 1.0, kNd);
  Feed(p, {{1, 2}, {kNd, kNd}});
  // Two cut outer corners give 2 * 0.707, the halves of the top and bottom sides 2 * 0.5, and the
  // common side 1.
  const double expected = 2 + std::sqrt(2.0);
  EXPECT_NEAR(p.GetPerimeter(1.0f), expected, 1e-12);
  EXPECT_NEAR(p.GetPerimeter(2.0f), expected, 1e-12);
  EXPECT_NEAR(p.GetPerimeter(1.0f, 2.0f), 1.0, 1e-12);
  EXPECT_NEAR(p.GetPerimeter(2.0f, 1.0f), 1.0, 1e-12);
  EXPECT_EQ(p.GetPerimeter(1.0f, 7.0f), 0.0);
  EXPECT_EQ(p.GetPerimeter(7.0f), 0.0);
  EXPECT_EQ(p.GetNumEntries(), 2);
  ASSERT_EQ(p.GoToPixel(2.0f), 1);
  ASSERT_EQ(p.GotoFirstNeighbor(), 1);
  EXPECT_EQ(p.GetNgbrPixel(), 1.0f);
  EXPECT_NEAR(p.GetNgbrPixelPerimeter(), 1.0, 1e-12);
  // The no-data around class 2 is not listed as a neighbour, so the walk ends after class 1.
  EXPECT_EQ(p.GotoNextNeighbor(), -1);
  EXPECT_EQ(p.GoToPixel(3.0f), -1);
}

TEST(RasterPerimeterTest, TotalsOnlyKeepNoNeighboursAndWalkInValueOrder) {
  ComputeRasterPerimeter p;
  p.SetCreateOption(PERI_TOTALS_ONLY);
  p.SetParameters(3, 1, 1.0, 1.0, kNd);
  Feed(p, {{9, 2, 4}});
  // 9 and 2 touch, but without neighbour entries the shared length reads as 0.
  EXPECT_EQ(p.GetPerimeter(9.0f, 2.0f), 0.0);
  EXPECT_EQ(p.GetNumEntries(), 0);
  std::vector<float> order;
  for (int r = p.GoToFirstPixel(); r == 1; r = p.GoToNextPixel()) {
    order.push_back(p.GetPixel());
    EXPECT_EQ(p.GotoFirstNeighbor(), -1);
  }
  EXPECT_EQ(order, (std::vector<float>{2, 4, 9}));
}

TEST(RasterPerimeterTest, PixelSizesOfZeroCountAsHalf) {
  ComputeRasterPerimeter p;
  p.SetCreateOption(PERI_TOTALS_ONLY);
  // With sides of 0.5 each cut is sqrt(0.25^2 + 0.25^2) = 0.354, and four of them give 1.414.
  p.SetParameters(1, 2, 0.0, 0.0, kNd);
  Feed(p, {{1}, {kNd}});
  // The diamond of a pixel of 0.5 x 0.5.
  EXPECT_NEAR(p.GetPerimeter(1.0f), 2 * std::sqrt(0.5), 1e-12);
}

}  // namespace rasterperimeter_test
