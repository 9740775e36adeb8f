// The epipolar mappings on a rational-function stereo pair whose parallax
// runs along the image lines: round trips through the epipolar images, the
// limits and missing rows that fail, and the vertical pair's axes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "base/geomodel/satepipolar.h"
#include "base/geomodel/sensorconv.h"
#include "base/geomodel/srit.h"
#include "base/low/imperror.h"
#include "base/proj/gcpmodel.h"
#include "base/proj/projinfo.h"
#include "rfscene.h"
#include "sritscene.h"

namespace satepipolar_test {

namespace {

// The pair, its line table and the raw-to-epipolar transform of the
// second image fitted to points on the table's lines.
struct Pair {
  rfscene::Rational left, right{0.2, 0.02, 0.01};
  static constexpr int kRows = 1000;
  std::vector<SatEpLine> table = std::vector<SatEpLine>(kRows);
  GCPPolyModel transform{};
  Pair() {
    const double h = left.m->parameters[4];
    const double elevations[3] = {h - 500, h, h + 500};
    EXPECT_EQ(SatEpBuildTable(SENSOR_RF, left.m, right.m, 1000, 1000, 1, 0, elevations, kRows, table.data()), kRows);
    std::vector<double> sx, sy, ex, ey;
    for (int r = 0; r < kRows; r += 37)
      for (double x = 5; x < 1000; x += 90) {
        sx.push_back(x);
        sy.push_back((table[r][0] * x + table[r][1]) * x + table[r][2]);
        ex.push_back(x);
        ey.push_back(r + 0.5);
      }
    int order = 2;
    double rx = 0, ry = 0;
    EXPECT_EQ(IMPTrap([&] {
                GCPRegression(&transform, sx.data(), sy.data(), ex.data(), ey.data(), static_cast<int>(sx.size()),
                              &order, &rx, &ry);
              }),
              1);
  }
};

}  // namespace

TEST(SatEpipolar, RawToEpipolarAndBackRoundTrips) {
  Pair pair;
  double worst2 = 0, worst1 = 0;
  int checked = 0;
  for (double x = 40.25; x < 960; x += 73.5)
    for (double y = 40.75; y < 960; y += 61.25) {
      // Second image.
      double ex = 0, ey = 0, bx = 0, by = 0;
      int failed = 1;
      SatImgToEp2(x, y, &ex, &ey, Pair::kRows, pair.table.data(), &pair.transform, &failed, 1);
      ASSERT_EQ(failed, 0) << x << " " << y;
      ASSERT_EQ(SatEp2ToImg(ex, ey, &bx, &by, Pair::kRows, pair.table.data(), 1), 1);
      worst2 = std::max({worst2, std::fabs(bx - x), std::fabs(by - y)});
      // First image, through the ground at the reference elevation.
      SatImgToEp1(SENSOR_RF, pair.left.m, pair.right.m, x, y, &ex, &ey, Pair::kRows, pair.table.data(), &pair.transform,
                  &failed, 1);
      // Near the left edge the reference elevation puts the point before the second image.
      if (failed || ex < 1) continue;
      SatEp1ToImg(SENSOR_RF, pair.left.m, pair.right.m, ex, ey, &bx, &by,
                  SatEpReferenceElevation(SENSOR_RF, pair.left.m), Pair::kRows, pair.table.data(), 1000, 1000, &failed,
                  1);
      ASSERT_EQ(failed, 0) << x << " " << y;
      worst1 = std::max({worst1, std::fabs(bx - x), std::fabs(by - y)});
      ++checked;
    }
  EXPECT_LT(worst2, 0.01);
  EXPECT_LT(worst1, 0.01);
  EXPECT_GT(checked, 100);
}

TEST(SatEpipolar, EpipolarToRawFailsAtTheLimitsAndOnMissingRows) {
  Pair pair;
  const double ref = SatEpReferenceElevation(SENSOR_RF, pair.left.m);
  struct Case {
    double x, y;
    int missingRow, missingCoefficient;  // -1: the table as built
    bool fails;
  } cases[] = {
      {0, 300.5, -1, 0, true},    {1000, 300.5, -1, 0, true}, {500, 0, -1, 0, true},
      {500, 1000, -1, 0, true},   {1.5, 300.5, -1, 0, false}, {500, 300.5, 300, 0, true},
      {500, 300.5, 300, 1, true}, {500, 300.5, 300, 2, true}, {500, 300.5, 301, 0, false},
  };
  for (const Case& c : cases) {
    Pair p;
    if (c.missingRow >= 0) p.table[c.missingRow][c.missingCoefficient] = -9999.0;
    double ox = 1, oy = 1;
    int failed = 0;
    SatEp1ToImg(SENSOR_RF, p.left.m, p.right.m, c.x, c.y, &ox, &oy, ref, Pair::kRows, p.table.data(), 1000, 1000,
                &failed, 1);
    EXPECT_EQ(failed, c.fails ? 1 : 0) << c.x << " " << c.y << " row " << c.missingRow;
    if (c.fails) {
      EXPECT_EQ(ox, -9999.0);
      EXPECT_EQ(oy, -9999.0);
    }
  }
}

TEST(SatEpipolar, SecondImageMappingsStayInsideTheTable) {
  Pair pair;
  // Epipolar to raw: a y outside the rows reads nothing.
  for (double y : {-0.5, -1e12, 1000.0, 5e9, std::nan("")}) {
    double ox = 1, oy = 1;
    EXPECT_EQ(SatEp2ToImg(500, y, &ox, &oy, Pair::kRows, pair.table.data(), 1), 0) << y;
    EXPECT_EQ(ox, -9999.0);
    EXPECT_EQ(oy, -9999.0);
  }
  // Raw to epipolar: the transformed line needs rows two either side.
  GCPPolyModel identity{};
  identity.nterms_x = identity.nterms_y = 3;
  identity.coef_x[1] = identity.coef_y[2] = 1;
  struct Case {
    double y;
    bool fails;
  } cases[] = {{1.9, true}, {2.0, false}, {997.9, false}, {998.0, true}, {-5, true}};
  for (const Case& c : cases) {
    double ox = 7, oy = 7;
    int failed = -1;
    SatImgToEp2(500, c.y, &ox, &oy, Pair::kRows, pair.table.data(), &identity, &failed, 1);
    EXPECT_EQ(failed, c.fails ? 1 : 0) << c.y;
    if (c.fails) EXPECT_EQ(ox, 7.0);
  }
}

TEST(SatEpipolar, VerticalPairSwapsTheAxes) {
  // Row 4 is the second image's column x = 0.001 y2 + 2 y + 10.
  std::vector<SatEpLine> table(10);
  for (auto& t : table) t[0] = t[1] = t[2] = -9999.0;
  table[4][0] = 0.001;
  table[4][1] = 2;
  table[4][2] = 10;
  double ox = 0, oy = 0;
  ASSERT_EQ(SatEp2ToImg(100, 4.75, &ox, &oy, 10, table.data(), 0), 1);
  EXPECT_DOUBLE_EQ(oy, 100.0);
  EXPECT_DOUBLE_EQ(ox, 0.25 + 10 + 200 + 10);
  ASSERT_EQ(SatEp2ToImg(100, 4.75, &ox, &oy, 10, table.data(), 1), 1);
  EXPECT_DOUBLE_EQ(ox, 100.0);
  EXPECT_DOUBLE_EQ(oy, 220.25);
}

TEST(SatEpipolar, SlopeOfExactlyOneIsHorizontal) {
  struct Case {
    double sampleByHeight, lineByHeight;
    int horizontal;
  } cases[] = {{0.1, 0.1, 1}, {0.1, -0.1, 1}, {0.1, 0.0, 1}, {0.1, 0.101, 0}, {0.0, 0.1, 0}};
  const double trial[3] = {0, 5000, 10000};
  for (const Case& c : cases) {
    rfscene::Rational left, right(c.sampleByHeight, 0, c.lineByHeight);
    double anchor = -1;
    EXPECT_EQ(SatEpDirection(SENSOR_RF, left.m, right.m, 1000, 1000, trial, &anchor), c.horizontal)
        << c.sampleByHeight << " " << c.lineByHeight;
  }
}

TEST(SatEpipolar, SatelliteModelsCarryPointsInTheirOwnFrame) {
  // With a map scaling on both models the first image's point reaches the
  // same second-image position as through map coordinates.
  sritscene::SritModel first(25, 0.1), second(25, -0.2);
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  projection.ul_x = 400000;
  projection.ul_y = 4100000;
  projection.pixel_x = 2.5;
  projection.pixel_y = -2.5;
  first.m.Projection = second.m.Projection = &projection;
  first.m.MinElevation = 250;
  GCPPolyModel identity{};
  identity.nterms_x = identity.nterms_y = 3;
  identity.coef_x[1] = identity.coef_y[2] = 1;
  // Straight lines one row apart, so the epipolar y is the raw line.
  std::vector<SatEpLine> table(7000);
  for (size_t r = 0; r < table.size(); ++r) {
    table[r][0] = table[r][1] = 0;
    table[r][2] = r + 0.5;
  }
  for (double x : {1500.25, 3100.5}) {
    double gx = 0, gy = 0, x2 = 0, y2 = 0, ex = 0, ey = 0;
    ASSERT_EQ(GenImg2Geo(SENSOR_SRIT, &first.m, x, 2900.75, 250, &gx, &gy), 1);
    ASSERT_EQ(GenGeo2Img(SENSOR_SRIT, &second.m, gx, gy, 250, &x2, &y2), 1);
    int failed = 1;
    SatImgToEp1(SENSOR_SRIT, &first.m, &second.m, x, 2900.75, &ex, &ey, 7000, table.data(), &identity, &failed, 1);
    ASSERT_EQ(failed, 0);
    EXPECT_NEAR(ex, x2, 1e-6);
    EXPECT_NEAR(ey, y2, 1e-6);
  }
  first.m.Projection = second.m.Projection = nullptr;
}

}  // namespace satepipolar_test
