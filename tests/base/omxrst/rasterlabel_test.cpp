#include "base/omxrst/rasterlabel.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace rasterlabel_test {

namespace {

using Raster = std::vector<unsigned char>;

// Blocks of 255 in one row of a raster, each two pixels wide, three apart.
Raster Blocks(int count, int* width, int* height) {
  *width = 3 * count + 2;
  *height = 5;
  Raster r(static_cast<size_t>(*width) * *height, 0);
  for (int b = 0; b < count; ++b)
    for (int y = 1; y <= 3; ++y)
      for (int x = 1 + 3 * b; x <= 2 + 3 * b; ++x) r[y * *width + x] = 255;
  return r;
}

TEST(LabelRegion, LabelsCycleThroughTheCountAndTheFrameIsCleared) {
  int w = 0, h = 0;
  Raster r = Blocks(5, &w, &h);
  // A 255 on the frame is cleared, not labelled.
  r[0] = 255;
  r[w * h - 1] = 255;
  LabelRegion(w, h, r.data(), 4, 0);
  EXPECT_EQ(r[0], 0);
  EXPECT_EQ(r[w * h - 1], 0);
  const int expected[] = {1, 2, 3, 4, 1};
  for (int b = 0; b < 5; ++b)
    for (int y = 1; y <= 3; ++y)
      for (int x = 1 + 3 * b; x <= 2 + 3 * b; ++x) EXPECT_EQ(r[y * w + x], expected[b]) << "block " << b;
}

TEST(LabelRegion, RegionsTouchingAtACornerStayApart) {
  // (1, 1) alone, an L from (2, 2) down and right, and a bar at (4, 1..2).
  const int w = 6, h = 5;
  Raster r(w * h, 0);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {2, 3}, {3, 3}, {4, 1}, {4, 2}})
    r[y * w + x] = 255;
  LabelRegion(w, h, r.data(), 10, 0);
  EXPECT_EQ(r[1 * w + 1], 1);
  EXPECT_EQ(r[1 * w + 4], 2) << "met second in raster order";
  EXPECT_EQ(r[2 * w + 4], 2);
  EXPECT_EQ(r[2 * w + 2], 3) << "only a corner joins it to (1, 1)";
  EXPECT_EQ(r[3 * w + 2], 3);
  EXPECT_EQ(r[3 * w + 3], 3);
}

TEST(LabelRegion, APixelBelowTheStartOfARunJoinsItsRegion) {
  // 255 at (1, 1), (2, 1) and (1, 2): the fill runs right from (1, 1) and
  // must still look below (1, 1).
  const int w = 5, h = 5;
  Raster r(w * h, 0);
  r[1 * w + 1] = r[1 * w + 2] = r[2 * w + 1] = 255;
  LabelRegion(w, h, r.data(), 10, 0);
  EXPECT_EQ(r[1 * w + 1], 1);
  EXPECT_EQ(r[1 * w + 2], 1);
  EXPECT_EQ(r[2 * w + 1], 1);
}

TEST(LabelRegion, LargeRegionsAndRandomLabelsFillWholeRegions) {
  // A snake through a 60 x 60 raster needs a deep fill; random labels stay
  // within the count and never split a region.
  const int w = 60, h = 60;
  Raster r(w * h, 0);
  for (int y = 1; y < h - 1; ++y)
    for (int x = 1; x < w - 1; ++x)
      if (y % 4 != 0 || x == (y % 8 == 0 ? 1 : w - 2)) r[y * w + x] = 255;
  LabelRegion(w, h, r.data(), 3, 1);
  std::set<int> labels;
  for (int y = 1; y < h - 1; ++y)
    for (int x = 1; x < w - 1; ++x)
      if (r[y * w + x]) labels.insert(r[y * w + x]);
  ASSERT_EQ(labels.size(), 1u) << "one region, one label";
  EXPECT_GE(*labels.begin(), 1);
  EXPECT_LE(*labels.begin(), 3);
}

TEST(LabelRegion, DegenerateCountsAndSizesStayInside) {
  struct Case {
    int w, h, count;
  } cases[] = {{5, 5, 0}, {5, 5, -3}, {5, 5, 1000}, {2, 2, 4}, {1, 7, 4}, {7, 1, 4}, {0, 0, 4}};
  for (const Case& c : cases) {
    Raster r(static_cast<size_t>(c.w) * c.h + 1, 255);
    LabelRegion(c.w, c.h, r.data(), c.count, 0);
    LabelRegion(c.w, c.h, r.data(), c.count, 1);
    EXPECT_EQ(r.back(), 255) << "nothing written past the raster";
    if (c.w == 5) {
      EXPECT_EQ(r[2 * 5 + 2], 1) << "count " << c.count << ": every region gets label 1";
    }
    if (c.w > 0 && c.h > 0 && (c.w < 3 || c.h < 3)) {
      EXPECT_EQ(r[0], 0) << "all frame";
    }
  }
}

TEST(BitmapSignedDistance, DistancesOnBothSidesOfTheThreshold) {
  struct Case {
    const char* what;
    int w, h;
    Raster in, out;
  } cases[] = {
      {"3 x 3 centre", 3, 3, {0, 0, 0, 0, 255, 0, 0, 0, 0}, {199, 199, 198, 199, 200, 199, 199, 199, 199}},
      {"all outside", 3, 2, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
      {"inside with no outside in sight", 1, 1, {255}, {255}},
  };
  for (const Case& c : cases) {
    Raster r = c.in;
    EXPECT_EQ(BitmapSignedDistance(c.w, c.h, r.data(), 200), r.data());
    EXPECT_EQ(r, c.out) << c.what;
  }
  // One 255 pixel in a 7 x 7 field of 0: 200 at the pixel, 199 beside it,
  // and the distance falls away from it.
  Raster r(49, 0);
  r[3 * 7 + 3] = 255;
  BitmapSignedDistance(7, 7, r.data(), 200);
  EXPECT_EQ(r[3 * 7 + 3], 200);
  for (int at : {2 * 7 + 3, 4 * 7 + 3, 3 * 7 + 2, 3 * 7 + 4}) EXPECT_EQ(r[at], 199) << at;
  EXPECT_LT(r[3 * 7 + 0], r[3 * 7 + 1]);
  EXPECT_LT(r[3 * 7 + 1], r[3 * 7 + 2]);
}

}  // namespace

}  // namespace rasterlabel_test
