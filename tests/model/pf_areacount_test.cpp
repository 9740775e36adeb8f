// The area and perimeter accumulator on small rasters of polygon numbers
// whose outlines can be measured by hand.
#include "model/pf_areacount.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pf_areacount_test {

namespace {

// Feeds the rows (top first) and a closing row of zeros, so that the
// bottom border of the last row is measured too.
void Feed(PolygonAreaCounter* counter, const std::vector<std::vector<float>>& rows) {
  const size_t w = rows.empty() ? 0 : rows[0].size();
  const std::vector<float> zeros(w, 0.0f);
  for (size_t r = 0; r <= rows.size(); ++r) {
    const float* above = r > 0 ? rows[r - 1].data() : zeros.data();
    const float* here = r < rows.size() ? rows[r].data() : zeros.data();
    counter->AddRow(static_cast<int32_t>(r + 1), above, here, nullptr);
  }
}

}  // namespace

TEST(PolygonAreaCounter, SinglePixelAndBlockOutlines) {
  {
    PolygonAreaCounter counter(0, 300, 300, 0, 1, 1);
    counter.Setup(100, 100, 3, 3, 1);
    Feed(&counter, {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}});
    double area = -1, perimeter = -1;
    int64_t x = 0, y = 0;
    counter.Report(1, &area, &perimeter, &x, &y);
    EXPECT_NEAR(perimeter, 4 * std::sqrt(20000.0) * 0.5 * 0.01, 1e-12);
    EXPECT_NEAR(area, 0.0001, 1e-15);
    // The centre of the middle pixel.
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 150);
  }
  {
    PolygonAreaCounter counter(0, 5, 5, 0, 1, 1);
    counter.Setup(1, 1, 5, 5, 1);
    Feed(&counter, {{0, 0, 0, 0, 0}, {0, 1, 1, 1, 0}, {0, 1, 1, 1, 0}, {0, 1, 1, 1, 0}, {0, 0, 0, 0, 0}});
    double area = 0, perimeter = 0;
    int64_t x = 0, y = 0;
    counter.Report(1, &area, &perimeter, &x, &y);
    EXPECT_NEAR(perimeter * 100, 8 + 2 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(area, 9e-8, 1e-20);
  }
}

TEST(PolygonAreaCounter, NeighboursBordersAndNegativeWindow) {
  // Two polygons side by side filling a 2 x 2 raster of pixels wider than
  // high, in a window west of 0: the shared side counts for both, the
  // raster's border for each, and the half sides are not mixed up.
  PolygonAreaCounter counter(-200, 0, -1000, -1100, 1, 1);
  counter.Setup(100, 50, 2, 2, 2);
  Feed(&counter, {{1, 2}, {1, 2}});
  double area = 0, perimeter = 0;
  int64_t x = 0, y = 0;
  counter.Report(1, &area, &perimeter, &x, &y);
  const double hd = std::sqrt(100.0 * 100 + 50.0 * 50) * 0.5, hx = 50, hy = 25;
  // Two outer corners (HD each), the top and bottom sides (HX each) and
  // six half sides upright: the middle of the left border (2 HY) and the
  // shared side (4 HY).
  EXPECT_NEAR(perimeter, (2 * hd + 2 * hx + 6 * hy) * 0.01, 1e-9);
  EXPECT_NEAR(area, 0.0001, 1e-15);
  EXPECT_EQ(x, -150);
  EXPECT_EQ(y, -1025);
  counter.Report(2, &area, &perimeter, &x, &y);
  EXPECT_NEAR(perimeter, (2 * hd + 2 * hx + 6 * hy) * 0.01, 1e-9);
  EXPECT_EQ(x, -50);
  EXPECT_NEAR(area, 0.0001, 1e-15);

  // Numbers of 0 or below are never counted; a polygon without a pixel
  // reports zeros.
  PolygonAreaCounter none(0, 200, 200, 0, 1, 1);
  none.Setup(100, 100, 2, 1, 2);
  Feed(&none, {{-1, 0}});
  none.Report(1, &area, &perimeter, &x, &y);
  EXPECT_EQ(area, 0);
  EXPECT_EQ(perimeter, 0);

  // Nothing asked for: zeros, and the point is left as the caller had it.
  PolygonAreaCounter idle(0, 200, 200, 0, 0, 0);
  idle.Setup(100, 100, 2, 1, 1);
  Feed(&idle, {{1, 1}});
  x = 7;
  y = 9;
  idle.Report(1, &area, &perimeter, &x, &y);
  EXPECT_EQ(area, 0);
  EXPECT_EQ(perimeter, 0);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 9);
}

}  // namespace pf_areacount_test
