// Band statistics: empty and single-sample regions, sizes checked before
// reading, thinned sampling across strips, difference statistics, and the
// mean and covariance against numpy.
#include "spekra/hystats.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "hytestutil.h"

namespace hystats_test {

using hytest::Created;
using hytest::DataSetOwner;
using hytest::Failure;
using hytest::OneLineStrips;
using hytest::Window;

using Fill = std::function<float(int x, int y, int b)>;

// A data set whose band b holds fill(x, y, b).
DataSetOwner Filled(const TempDir& dir, int width, int height, int bands, const Fill& fill) {
  static int made = 0;
  DataSetOwner ds = Created(dir.file("stats" + std::to_string(++made) + ".pix"), width, height, bands);
  std::vector<int> map;
  for (int b = 0; b < bands; ++b) map.push_back(b);
  Window w(HY_PIXEL_INTLV, 0, 0, width, height, map);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int b = 0; b < bands; ++b) w.papafStart[y][x * bands + b] = fill(x, y, b);
  EXPECT_TRUE(IMPTrap([&] { EXPECT_EQ(HYWriteWinEx(ds.get(), &w), 0); }));
  return ds;
}

// A record with every member, freed on leaving.
struct Stats : HYBandStats {
  Stats(int bands, int mask = 31) {
    nNumSamples = 7;
    EXPECT_EQ(HYAllocMembsBandStats(this, mask, bands), 0);
  }
  ~Stats() { HYFreeMembsBandStats(this); }
};

TEST(HYBandStatsTest, EmptyRegionSingleSampleAndNegativeData) {
  TempDir dir;
  DataSetOwner ds = Filled(dir, 6, 5, 2, [](int x, int y, int b) { return -1.0f - x - 10.0f * y - 100.0f * b; });
  HYROI* roi = HYCreateROI();
  roi->eROIType = HY_ROI_BITMAP;
  roi->nXOff = 1;
  roi->nYOff = 1;
  roi->nXSize = 3;
  roi->nYSize = 3;
  ASSERT_EQ(HYAllocROIBitmap(roi), 0);
  {
    Stats s(2);
    ASSERT_EQ(HYEvalBandStats(ds.get(), 0, nullptr, roi, &s), 0);
    EXPECT_EQ(s.nNumSamples, 0u);
    EXPECT_EQ(s.pMin->ve[1], static_cast<double>(3.402823466e+38f));
    EXPECT_EQ(s.pMax->ve[0], static_cast<double>(-3.402823466e+38f));
    EXPECT_EQ(s.pMean->ve[0], 0.0);
    EXPECT_EQ(s.pSD->ve[1], 0.0);
    EXPECT_EQ(s.pCov->me[0][1], 0.0);
  }
  {
    // One set bit: minimum, maximum and mean are that vector.
    HYSetROIBit(roi, 2, 1);
    Stats s(2);
    ASSERT_EQ(HYEvalBandStats(ds.get(), 0, nullptr, roi, &s), 0);
    EXPECT_EQ(s.nNumSamples, 1u);
    for (int b = 0; b < 2; ++b) {
      const double v = -1.0 - 3 - 20 - 100 * b;
      EXPECT_EQ(s.pMin->ve[b], v);
      EXPECT_EQ(s.pMax->ve[b], v);
      EXPECT_EQ(s.pMean->ve[b], v);
      EXPECT_EQ(s.pSD->ve[b], 0.0);
      EXPECT_EQ(s.pCov->me[b][1 - b], 0.0);
    }
  }
  HYFreeROI(roi);
  {
    // The whole image, all negative: the true maximum, not the start value.
    Stats s(2);
    ASSERT_EQ(HYEvalBandStats(ds.get(), 0, nullptr, nullptr, &s), 0);
    EXPECT_EQ(s.nNumSamples, 30u);
    EXPECT_EQ(s.pMax->ve[0], -1.0);
    EXPECT_EQ(s.pMin->ve[1], -1.0 - 5 - 40 - 100);
    EXPECT_EQ(s.pCov->me[0][1], s.pCov->me[1][0]);
  }
  {
    // Only the deviation asked for: it comes through a work vector.
    Stats s(2, HY_BS_SD);
    EXPECT_EQ(s.pMean, nullptr);
    ASSERT_EQ(HYEvalBandStats(ds.get(), 0, nullptr, nullptr, &s), 0);
    EXPECT_GT(s.pSD->ve[0], 0.0);
    EXPECT_EQ(s.pMean, nullptr);
  }
  {
    // A constant band has deviation 0, never the root of a rounding error.
    DataSetOwner flat = Filled(dir, 7, 3, 1, [](int, int, int) { return 0.1f; });
    Stats s(1);
    ASSERT_EQ(HYEvalBandStats(flat.get(), 0, nullptr, nullptr, &s), 0);
    EXPECT_EQ(s.pSD->ve[0], 0.0);
    EXPECT_FALSE(std::isnan(s.pSD->ve[0]));
  }
}

TEST(HYBandStatsTest, ChecksComeBeforeReading) {
  TempDir dir;
  DataSetOwner ds = Filled(dir, 3, 3, 2, [](int x, int, int) { return static_cast<float>(x); });
  struct Case {
    int mask;
    int bands;
    const char* message;
  } cases[] = {{HY_BS_MIN, 3, "HYEvalBandStats (): pMin->dim is 3, should be 2\n"},
               {HY_BS_SD, 1, "HYEvalBandStats (): pSD->dim is 1, should be 2\n"},
               {HY_BS_COV, 4, "HYEvalBandStats (): pCov->m is 4, should be 2\n"}};
  for (const Case& c : cases) {
    Stats s(c.bands, c.mask);
    EXPECT_NE(Failure([&] { HYEvalBandStats(ds.get(), 0, nullptr, nullptr, &s); }).find(c.message), std::string::npos);
    EXPECT_EQ(s.nNumSamples, 7u) << "nothing was started";
  }
  Stats s(2);
  EXPECT_NE(Failure([&] { HYEvalBandStats(ds.get(), 1, nullptr, nullptr, &s); }).find("nRadTransLev > pDataSet"),
            std::string::npos);
  EXPECT_NE(Failure([&] { HYAllocMembsBandStats(&s, 31, 0); }).find("HYAllocMembsBandStats (): nNumBands <= 0\n"),
            std::string::npos);
  // A description without bands computes nothing and succeeds.
  HYSampDesc none{1, 1, 0, nullptr};
  EXPECT_EQ(HYEvalBandStats(ds.get(), 0, &none, nullptr, &s), 0);
  HYFreeMembsBandStats(nullptr);
}

// Intervals 2 and 2 over one-line strips: every second column of every
// second line, none missed where strips meet; the band map picks bands.
TEST(HYBandStatsTest, ThinnedSamplingAcrossStrips) {
  OneLineStrips strips;
  TempDir dir;
  DataSetOwner ds = Filled(dir, 8, 9, 3, [](int x, int y, int b) { return x + 100.0f * y + 1000.0f * b; });
  int map[] = {2, 0};
  HYSampDesc desc{2, 2, 2, map};
  Stats s(2);
  ASSERT_EQ(HYEvalBandStats(ds.get(), 0, &desc, nullptr, &s), 0);
  // A window samples the middle of each 2 x 2 cell: columns 1, 3, 5, 7
  // of lines 1, 3, 5, 7 (line 8 starts a cell the image does not finish).
  EXPECT_EQ(s.nNumSamples, 16u);
  EXPECT_EQ(s.pMin->ve[0], 2000.0 + 1 + 100);
  EXPECT_EQ(s.pMax->ve[1], 7.0 + 700.0);
  EXPECT_DOUBLE_EQ(s.pMean->ve[1], 4.0 + 400.0);
}

// Differences at shift 1, 0 over a 10-column image: columns 0 to 7.
TEST(HYBandStatsTest, DifferencesAtAShift) {
  TempDir dir;
  DataSetOwner ds = Filled(dir, 10, 2, 1, [](int x, int, int) { return static_cast<float>(x * x); });
  Stats s(1);
  ASSERT_EQ(HYEvalDiffBandStats(ds.get(), 0, 1, 0, nullptr, nullptr, &s), 0);
  // |x^2 - (x+1)^2| = 2x + 1 for x = 0 ... 7 on line 0 only (line 1 is
  // the last sample line and has no partner within the window).
  EXPECT_EQ(s.nNumSamples, 8u);
  EXPECT_EQ(s.pMin->ve[0], 1.0);
  EXPECT_EQ(s.pMax->ve[0], 15.0);
}

TEST(HYBandStatsTest, MeanAndCovarianceEqualNumpy) {
  if (!hytest::HavePython(false)) GTEST_SKIP() << "/usr/bin/python3 has no numpy";
  OneLineStrips strips;
  TempDir dir;
  auto fill = [](int x, int y, int b) {
    return static_cast<float>(std::sin(0.7 * x + 1.3 * y + b) * (b + 1) + 0.01 * x * b + std::cos(y * b));
  };
  const int w = 13, h = 11, bands = 4;
  DataSetOwner ds = Filled(dir, w, h, bands, fill);
  Stats s(bands);
  ASSERT_EQ(HYEvalBandStats(ds.get(), 0, nullptr, nullptr, &s), 0);
  std::string values;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int b = 0; b < bands; ++b) values += std::to_string(fill(x, y, b)) + " ";
  WriteFile(dir.file("v.txt"), values);
  std::string out = CommandOutput(
      "/usr/bin/python3 -c 'import numpy as np, sys; v = np.loadtxt(sys.argv[1], "
      "dtype=np.float32).astype(np.float64).reshape(-1, 4); "
      "print(*v.mean(axis=0), *np.cov(v.T, bias=True).ravel())' " +
      ShellWord(dir.file("v.txt")));
  std::vector<double> want;
  for (char *p = out.data(), *end; (want.push_back(std::strtod(p, &end)), end != p); p = end) {
  }
  want.pop_back();
  ASSERT_EQ(want.size(), static_cast<size_t>(bands + bands * bands)) << out;
  auto near = [](double got, double expect) {
    return std::fabs(got - expect) <= 1e-6 * std::max(1.0, std::fabs(expect));
  };
  for (int b = 0; b < bands; ++b) EXPECT_TRUE(near(s.pMean->ve[b], want[b])) << b;
  for (int b = 0; b < bands; ++b)
    for (int c = 0; c < bands; ++c) {
      EXPECT_TRUE(near(s.pCov->me[b][c], want[bands + b * bands + c])) << b << c;
      EXPECT_EQ(s.pCov->me[b][c], s.pCov->me[c][b]);
    }
}

}  // namespace hystats_test
