// The matching and editing pieces of the DEM extraction: the best shift
// with its sub-pixel column, holes in template and candidates, the slope
// test, the row despeckling and the in-place filters.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/geomodel/autodemmatch.h"

namespace autodemmatch_test {

namespace {

double Pattern(double x, double y) { return 100 + 60 * std::sin(0.7 * x + 0.3 * y) + 40 * std::cos(0.4 * y - 0.9 * x); }

// An image of the pattern moved right by shift columns.
AutoDemImage Image(double shift) {
  AutoDemImage im;
  im.width = 60;
  im.height = 40;
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) im.v.push_back(static_cast<float>(Pattern(x - shift, y)));
  im.hole.assign(im.v.size(), 0);
  return im;
}

AutoDemGrid Grid(int width, int height, const std::vector<float>& v) {
  AutoDemGrid g;
  g.width = width;
  g.height = height;
  g.v = v;
  g.failed = -100;
  g.background = -150;
  g.x1 = width;
  g.y1 = height;
  return g;
}

}  // namespace

TEST(AutoDemMatchTemplate, FindsTheShiftAndSkipsHoles) {
  const AutoDemImage left = Image(0);
  for (double shift : {3.0, 3.3, -2.6}) {
    const AutoDemMatch m = AutoDemMatchTemplate(left, 25, 20, 6, Image(shift), 15, 35, 19, 21);
    ASSERT_TRUE(m.found);
    EXPECT_NEAR(m.column, 25 + shift, 0.2) << shift;
    EXPECT_EQ(m.row, 20);
    EXPECT_GT(m.score, 95);
  }
  // One pixel without data in the template: no match at all.
  AutoDemImage holed = left;
  holed.hole[static_cast<size_t>(22) * left.width + 27] = 1;
  const AutoDemMatch none = AutoDemMatchTemplate(holed, 25, 20, 6, Image(3), 15, 35, 20, 20);
  EXPECT_TRUE(none.templateHole);
  EXPECT_FALSE(none.found);
  // A hole in the right image drops the candidates that cover it, and
  // candidates off the image are dropped too.
  AutoDemImage right = Image(3);
  right.hole[static_cast<size_t>(20) * right.width + 28] = 1;
  const AutoDemMatch moved = AutoDemMatchTemplate(left, 25, 20, 6, right, 15, 70, 20, 20);
  ASSERT_TRUE(moved.found);
  EXPECT_GT(std::fabs(moved.column - 28), 6);
  EXPECT_FALSE(AutoDemMatchTemplate(left, 25, 20, 6, right, 55, 70, 20, 20).found);
}

TEST(AutoDemReduce, BlockMeansAndHoles) {
  AutoDemImage im;
  im.width = 8;
  im.height = 4;
  for (int k = 0; k < 32; ++k) im.v.push_back(static_cast<float>(k % 8 < 4 ? 16 : 32));
  im.hole.assign(32, 0);
  im.hole[7] = 1;
  const AutoDemImage r = AutoDemReduce(im, 4);
  ASSERT_EQ(r.width, 2);
  ASSERT_EQ(r.height, 1);
  EXPECT_EQ(r.v[0], 16.0f);
  EXPECT_FALSE(r.Hole(0, 0));
  EXPECT_TRUE(r.Hole(1, 0));
}

TEST(AutoDemSlopeOk, AgainstTheNearestElevationWithinSeven) {
  const float F = -100, B = -150;
  struct Case {
    std::vector<float> row;
    double z;
    bool ok;
  } cases[] = {
      {{100, F, F}, 100 + 2 * 16.9 * 3, true},       // two cells past the failures: k = 3
      {{100, F, F}, 100 + 2 * 16.9 * 3 + 1, false},  // just over
      {{100, B, F, F, F, F, F, F}, 900, true},       // more than 7 back: no neighbour
      {{}, 5000, true},
  };
  for (const Case& c : cases) {
    std::vector<float> row = c.row;
    row.push_back(0);
    EXPECT_EQ(AutoDemSlopeOk(row.data(), static_cast<int>(row.size()) - 1, c.z, F, B, 2.0), c.ok) << c.z;
  }
}

TEST(AutoDemDespeckle, RunsOfThreeBetweenFailuresVanish) {
  const float F = -1;
  struct Case {
    std::vector<float> in, out;
  } cases[] = {
      {{F, 5, F}, {F, F, F}},
      {{F, 5, 6, F, 7}, {F, F, F, F, 7}},
      {{F, 5, 6, 7, F}, {F, F, F, F, F}},
      {{F, 5, 6, 7, 8, F}, {F, 5, 6, 7, 8, F}},  // four: no cell has failures within 2 on both sides
      {{5, 6, F, 7, 8, 9, 10}, {5, 6, F, 7, 8, 9, 10}},
  };
  for (const Case& c : cases) {
    std::vector<float> row = c.in;
    AutoDemDespeckle(row.data(), static_cast<int>(row.size()), F);
    EXPECT_EQ(row, c.out);
  }
}

TEST(AutoDemGrid, FiltersWorkInPlaceOnValidCells) {
  const float F = -100, B = -150;
  // Across: linear from the left neighbour to the next valid cell.
  AutoDemGrid across = Grid(5, 1, {10, F, F, 40, B});
  AutoDemGapFill(&across, 15);
  EXPECT_EQ(across.v, (std::vector<float>{10, 20, 30, 40, B}));
  // Along: between the valid cells above and below; both: their mean.
  AutoDemGrid along = Grid(3, 4, {B, 10, B, B, F, B, B, F, B, B, 40, B});
  AutoDemGapFill(&along, 15);
  EXPECT_EQ(along.v[4], 20.0f);
  EXPECT_EQ(along.v[7], 30.0f);
  AutoDemGrid both = Grid(3, 3, {B, 20, B, 10, F, 30, B, 40, B});
  AutoDemGapFill(&both, 15);
  EXPECT_EQ(both.v[4], 25.0f);  // across 20, along 30
  // A failure with a valid cell on one side only stays.
  AutoDemGrid alone = Grid(3, 1, {F, F, 40});
  AutoDemGapFill(&alone, 15);
  EXPECT_EQ(alone.v, (std::vector<float>{F, F, 40}));

  // The median needs more than 5 valid neighbours; 16-bit rounds half away from 0.
  AutoDemGrid few = Grid(3, 3, {1, 2, 3, 4, 100, F, F, F, B});
  AutoDemMedian(&few);
  EXPECT_EQ(few.v[4], 100.0f);  // 5 valid cells are not enough
  AutoDemGrid median = Grid(3, 3, {1, 2, 3, 4, 100, 6, 7, F, B});
  AutoDemMedian(&median);
  EXPECT_EQ(median.v[1], 3.5f);  // changed first, and counted so
  EXPECT_EQ(median.v[4], 4.0f);  // 1 3 3.5 4 6 7 100
  AutoDemGrid mean = Grid(3, 3, {-2, -3, -2, -3, -2, -3, F, F, F});
  mean.integers = true;
  AutoDemMean(&mean, 3);
  EXPECT_EQ(mean.v[4], -3.0f);  // six of nine valid, -2.5 rounds to -3
  AutoDemGrid sparse = Grid(3, 3, {-2, -3, -2, -3, -2, F, F, F, F});
  AutoDemMean(&sparse, 3);
  EXPECT_EQ(sparse.v[4], -2.0f);  // five of nine: unchanged
  EXPECT_EQ(sparse.v[8], F);
}

}  // namespace autodemmatch_test
