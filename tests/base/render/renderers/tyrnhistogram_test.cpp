// Histograms: binning by data type, counting (no-data, clamping, masks and
// transparency, classes, running statistics), bin statistics, generation
// over tile layers, and the contrast stretches built from them (raster
// layers and the stored form: tyrnhistogram_raster_test.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "../objects/tile_testutil.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/renderers/tyrnenhance.h"
#include "base/render/renderers/tyrnenhancement.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "histogram_testutil.h"
#include "testsupport.h"

namespace tyrnhistogram_test {

namespace {

using tiletest::Background;
using tiletest::Owner;
using tiletest::TileTest;

using histtest::Bins;
using histtest::CountValues;

// One breakpoint of a stretch: the data value and the output value assigned to it.
struct Point {
  double in, out;
};

std::vector<Point> Entries(const TYRNLUT* lut) {
  std::vector<Point> out;
  for (int i = 0; i < lut->GetSize(); ++i)
    out.push_back({lut->GetEntriesRef()[i].dfBoundary, lut->GetEntriesRef()[i].dfValue});
  return out;
}

// The ASSERT leaves this helper when the sizes differ, which keeps the loop from indexing past the
// shorter list. The calling test goes on, so the label has to say which case failed.
void ExpectPoints(const std::vector<Point>& got, const std::vector<Point>& want, const std::string& label) {
  ASSERT_EQ(got.size(), want.size()) << label;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].in, want[i].in, 1e-9) << label << " point " << i;
    EXPECT_NEAR(got[i].out, want[i].out, 1e-9) << label << " point " << i;
  }
}

// ---- tile layers -------------------------------------------------------------------------------

class HistogramTileTest : public TileTest {
 protected:
  void SetUp() override {
    TileTest::SetUp();
    TYRNInstallHistogramHooks();
  }
  // Destroys what TileHistogram made.
  void Drop(TYRNHistogram* h) {
    // Accepts null, so a test can pass on whatever TileHistogram returned.
    if (h) h->DestroyNow();
  }
};

// Integer types have fixed bins, one per value, whatever the pixels hold; signed 16-bit starts at
// -32768. For 32-bit reals the range comes from the data: the pattern runs from 2 to 2 + 6 * 0.5 =
// 5, so the width is 3 / 65536.
TEST_F(HistogramTileTest, BinsByDataType) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    int type;
    std::function<double(int, int)> pattern;
    int bins;
    double first, width;
  } cases[] = {
      {1, [](int x, int) { return x; }, 256, 0, 1},
      {2, [](int x, int) { return -x; }, 65536, -32768, 1},
      {3, [](int x, int) { return x; }, 65536, 0, 1},
      {10, [](int x, int) { return x % 2; }, 2, 0, 1},
      // The no-data value (-100), NaN and infinities are not part of the
      // range.
      {4,
       [=](int x, int y) {
         // Four pixels in the first row that must not stretch the range. One infinity let through
         // would make the width useless, and -100 would move the first bin.
         if (x == 0 && y == 0) return -100.0;
         if (x == 1 && y == 0) return nan;
         if (x == 2 && y == 0) return inf;
         if (x == 3 && y == 0) return -inf;
         return 2 + ((x + y) % 7) * 0.5;
       },
       65536, 2, 3.0 / 65536},
      {4, [](int, int) { return 7.5; }, 65536, 7.5, 0},
  };
  Background background(-100, {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    TYRNTileLayer* layer = MakeLayer(40, 30, c.type, 16);
    layer->SetTileBGValue2(&background);
    Owner owner(layer);
    owner.pattern = c.pattern;
    TYRNHistogram h(nullptr, "H", c.type, 0);
    h.ConfigureBinning(layer, nullptr);
    EXPECT_TRUE(h.IsConfigured());
    EXPECT_EQ(h.GetBinCount(), c.bins);
    EXPECT_DOUBLE_EQ(h.GetFirstBin(), c.first);
    EXPECT_DOUBLE_EQ(h.GetBinWidth(), c.width);
    ASSERT_EQ(h.GenerateHistogram(layer, nullptr, nullptr, nullptr, nullptr, 0, 0), 1);
    // A constant image has no range, so the width is 0 and a division by it would give no bin. All
    // 1200 pixels must still be counted.
    if (c.width == 0) {
      EXPECT_EQ(Bins(h)[0], 40 * 30) << "every value lands in bin 0";
    }
    // The layer refers to the background by pointer, so it is detached before the background goes
    // out of scope.
    layer->SetTileBGValue2(nullptr);
  }
  // A type without a binning.
  TYRNTileLayer* other = MakeLayer(8, 8, 7, 8);
  // Type 7 leaves the histogram unconfigured. Generation then reports 0, and TileHistogram returns
  // null instead of an empty histogram.
  TYRNHistogram h(nullptr, "H", 7, 0);
  h.ConfigureBinning(other, nullptr);
  EXPECT_FALSE(h.IsConfigured());
  EXPECT_EQ(h.GenerateHistogram(other, nullptr, nullptr, nullptr, nullptr, 0, 0), 0);
  EXPECT_EQ(TYRNHistogram::TileHistogram(other, nullptr, 0, nullptr, nullptr, 0), nullptr);
}

TEST_F(HistogramTileTest, CountsOnlyValuesAwayFromNoData) {
  // The bins start at -5, so values around 0 fall well inside the range and a missing count can
  // only come from the no-data test.
  TYRNHistogram h(nullptr, "H", 4, 10, -5.0, 1.0, 0);
  // With 0 as no-data, 0 and the two values 0.5e-9 away are skipped; 1e-9, -1e-9 and 3 remain,
  // which makes 3.
  CountValues(h, {0.0, 0.5e-9, -0.5e-9, 1e-9, -1e-9, 3.0}, 0.0);
  EXPECT_EQ(h.GetTotalPixelCount(), 3) << "1e-9 away is counted, closer is not";
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  TYRNHistogram g(nullptr, "G", 4, 10, 0.0, 1.0, 0);
  // No no-data value is given here: NaN and infinities are dropped regardless, and must not reach
  // the minimum and maximum either.
  CountValues(g, {nan, inf, -inf, 2.0});
  EXPECT_EQ(g.GetTotalPixelCount(), 1);
  EXPECT_EQ(g.GetMinDataValue(), 2.0);
  EXPECT_EQ(g.GetMaxDataValue(), 2.0);
}

TEST_F(HistogramTileTest, OutOfRangeValuesLandInEndBins) {
  // Both settings of the flag must give the same bins: -5 and -1e200 in the first, 20 and 1e200 in
  // the last, 3.5 in bin 3. A quotient of 1e200 fits no integer type, so it has to be limited
  // before it is converted to a bin number.
  for (int clamp : {0, 1}) {
    TYRNHistogram h(nullptr, "H", 4, 10, 0.0, 1.0, clamp);
    CountValues(h, {-5, 20, 3.5, 1e200, -1e200});
    const std::vector<int64_t> want = {2, 0, 0, 1, 0, 0, 0, 0, 0, 2};
    EXPECT_EQ(Bins(h), want) << "clamp " << clamp;
  }
}

TEST_F(HistogramTileTest, MaskedPixelsCountWhenTransparent) {
  const uint8_t values[] = {1, 2, 3, 4};
  const unsigned char mask[] = {0x80};  // only the first pixel holds data
  // No-data is 4; 2 and 4 are transparent.
  Background object(4, {2, 4});
  TYRNHistogram h(nullptr, "H", 1, 256, 0.0, 1.0, 0);
  const XOMRect row(0, 0, 4, 1);
  // The highest mask bit belongs to the first pixel, so 1 counts by its mask bit. The other three
  // have clear bits: 2 counts because it is transparent, 3 does not, and 4 is rejected as no-data
  // before transparency can help it.
  h.AnalyzeMoreData(values, &row, 4, 1, TYRNHistogram::ReadByte, mask, &object);
  const std::vector<int64_t> bins = Bins(h);
  EXPECT_EQ(bins[1], 1);
  EXPECT_EQ(bins[2], 1) << "transparent pixel counted under a clear mask bit";
  EXPECT_EQ(bins[3], 0);
  EXPECT_EQ(bins[4], 0) << "the no-data value is transparent but not counted";
}

TEST_F(HistogramTileTest, RunningStatisticsMatchTwoPass) {
  std::mt19937_64 random(57);
  // A spread of 1 on an offset of a million. A sum of squares would reach about 1e18 here while
  // the variance is about 1/12, so subtracting two such sums would lose the digits that the
  // tolerance below asks for.
  std::uniform_real_distribution<double> uniform(1e6, 1e6 + 1);
  std::vector<double> values(1000000);
  for (double& v : values) v = uniform(random);
  TYRNHistogram h(nullptr, "H", 4, 65536, 1e6, 1.0 / 65536, 0);
  CountValues(h, values);
  h.ComputeStandardDevAndMean();
  // The reference: the mean first, then squared differences from it, divided by the count less
  // one.
  double mean = 0;
  for (double v : values) mean += v;
  mean /= values.size();
  double squares = 0;
  for (double v : values) squares += (v - mean) * (v - mean);
  const double deviation = std::sqrt(squares / (values.size() - 1));
  EXPECT_NEAR(h.GetMean(), mean, 1e-9 * mean);
  EXPECT_NEAR(h.GetStandardDeviation(), deviation, 1e-9 * deviation);
  EXPECT_EQ(h.GetTotalPixelCount(), 1000000);
}

TEST_F(HistogramTileTest, ByteTilesGiveTheBinsAndStatisticsOfCountingEachPixel) {
  // Partial tiles at the right and bottom edges; the value 7 is the no-data
  // value when the layer has a background (then the tiles carry masks).
  const auto pattern = [](int x, int y) { return static_cast<double>((x * 7 + y * y * 3) % 200 + (x == y ? 55 : 0)); };
  for (bool withBackground : {false, true}) {
    SCOPED_TRACE(withBackground);
    // 43 by 29 in tiles of 16 gives a last column 11 wide and a last row 13 high.
    TYRNTileLayer* layer = MakeLayer(43, 29, 1, 16);
    Background background(7, {});
    if (withBackground) layer->SetTileBGValue2(&background);
    Owner owner(layer);
    owner.pattern = pattern;
    TYRNHistogram* tiles = TYRNHistogram::TileHistogram(layer, nullptr, 0, nullptr, nullptr, 0);
    ASSERT_NE(tiles, nullptr);

    // The same pixels as a flat list, without the 7s when 7 is no-data. Counting them one by one
    // gives the reference for the tile path.
    std::vector<double> values;
    for (int y = 0; y < 29; ++y)
      for (int x = 0; x < 43; ++x)
        if (!withBackground || pattern(x, y) != 7) values.push_back(pattern(x, y));
    TYRNHistogram each(nullptr, "Each", 1, 256, 0.0, 1.0, 0);
    CountValues(each, values);
    tiles->ComputeStandardDevAndMean();
    each.ComputeStandardDevAndMean();
    EXPECT_EQ(Bins(*tiles), Bins(each));
    EXPECT_EQ(tiles->GetTotalPixelCount(), static_cast<int64_t>(values.size()));
    EXPECT_EQ(tiles->GetMinDataValue(), each.GetMinDataValue());
    EXPECT_EQ(tiles->GetMaxDataValue(), each.GetMaxDataValue());
    EXPECT_NEAR(tiles->GetMean(), each.GetMean(), 1e-12 * each.GetMean());
    EXPECT_NEAR(tiles->GetStandardDeviation(), each.GetStandardDeviation(), 1e-12 * each.GetStandardDeviation());
    tiles->DestroyNow();
    // The background ends with this pass of the loop while the layer lives on, so the pointer must
    // not stay behind.
    layer->SetTileBGValue2(nullptr);
  }
}

TEST_F(HistogramTileTest, ClassLayerSelectsPixels) {
  TYRNTileLayer* layer = MakeLayer(30, 20, 1, 16, 3, 0, "Data");
  TYRNTileLayer* classes = MakeLayer(30, 20, 1, 16, 3, 0, "Classes");
  Owner data(layer), classOwner(classes);
  // Columns cycle through classes 0, 1 and 2. Asking for class 1 keeps columns 1, 4 up to 28: ten
  // columns of 20 rows.
  classOwner.pattern = [](int x, int) { return x % 3; };
  TYRNHistogram h(nullptr, "H", 1, 0);
  h.ConfigureBinning(layer, nullptr);
  ASSERT_EQ(h.GenerateHistogram(layer, nullptr, nullptr, nullptr, classes, 1, 0), 1);
  // The data layer keeps the owner's default pattern, (x + 3 * y) % 251. The sum confirms that the
  // right columns were taken, which the count alone would not show.
  double sum = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 1; x < 30; x += 3) sum += (x + 3 * y) % 251;
  EXPECT_EQ(h.GetTotalPixelCount(), 10 * 20);
  EXPECT_DOUBLE_EQ(h.GetSum(), sum);
}

TEST_F(HistogramTileTest, ProgressStopKeepsFinishedColumns) {
  TYRNTileLayer* layer = MakeLayer(40, 10, 1, 16);
  Owner owner(layer);
  struct Calls {
    std::vector<double> fractions;
  } calls;
  // Captures nothing, so it converts to a plain function pointer; its state travels through the
  // last argument. It asks to stop at a fraction strictly between 0 and 1, that is, after a column
  // but not at the start or the final call.
  auto stopAfterFirstColumn = [](double f, const char*, void* d) {
    static_cast<Calls*>(d)->fractions.push_back(f);
    return f > 0 && f < 1 ? 0 : 1;
  };
  TYRNHistogram h(nullptr, "H", 1, 0);
  h.ConfigureBinning(layer, nullptr);
  EXPECT_EQ(h.GenerateHistogram(layer, nullptr, stopAfterFirstColumn, &calls, nullptr, 0, 0), 0);
  // Tiles of 16 divide the 40 columns into 16, 16 and 8. The stop comes after the first, so 160
  // pixels are counted and kept although the result is 0.
  EXPECT_EQ(h.GetTotalPixelCount(), 16 * 10) << "the first column of tiles";
  ASSERT_EQ(calls.fractions.size(), 3u);
  // The closing call is made even after a stop.
  EXPECT_DOUBLE_EQ(calls.fractions.back(), 1.00001);
  // TileHistogram hands out no partial result: stopped the same way, it returns null.
  EXPECT_EQ(TYRNHistogram::TileHistogram(layer, nullptr, 0, stopAfterFirstColumn, &calls, 0), nullptr);
}

TEST_F(HistogramTileTest, TileLayerOfNoRasterLayerGivesApproxHistogram) {
  TYRNTileLayer* layer = MakeLayer(20, 10, 1, 16);
  Owner owner(layer);
  // Columns 0 to 4 hold 9, the rest 200. The rectangle covers just the former, 5 by 10 pixels, so
  // any pixel taken from outside would raise the total above 50.
  owner.pattern = [](int x, int) { return x < 5 ? 9 : 200; };
  const XOMRect left(0, 0, 5, 10);
  TYRNHistogram* h = TYRNHistogram::TileHistogram(layer, &left, 0, nullptr, nullptr, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_STREQ(h->GetNameRef(), "ApproxHistogram");
  EXPECT_EQ(h->GetTotalPixelCount(), 50);
  EXPECT_EQ(Bins(*h)[9], 50);
  Drop(h);
}

// ---- bin statistics ------------------------------------------------------------------------------

TEST(HistogramStatistics, CountsModeAndTails) {
  // Bins start at 10, 12, 14, 16 and 18.
  TYRNHistogram h(nullptr, "H", 4, 5, 10.0, 2.0, 0);
  CountValues(h, {10, 10, 10, 12, 16, 16, 18});  // counts 3 1 0 2 1
  EXPECT_EQ(h.GetMinValue(), 0) << "a count, not a pixel value";
  EXPECT_EQ(h.GetMaxValue(), 3);
  EXPECT_DOUBLE_EQ(h.GetMode(), 10.0) << "the largest count in the range's first bin";
  EXPECT_EQ(h.GetStatisticsRef(0, 5).total, 7);
  // The total of 7 was already asked for and may be remembered, so counting more has to make the
  // histogram work it out again.
  CountValues(h, {18, 18, 18});
  EXPECT_EQ(h.GetStatisticsRef(0, 5).total, 10) << "the same range again after more counting";
  // The second argument is an end that is not included: bins 1 to 3 hold 1 + 0 + 2 = 3, and the 4
  // pixels in bin 4 are left out.
  EXPECT_EQ(h.GetStatisticsRef(1, 4).total, 3);
  // Bin 4 now holds 4 pixels against 3 in bin 0, so the mode moves to 18, the start of that bin.
  EXPECT_DOUBLE_EQ(h.GetMode(), 18.0);
  TYRNHistogram g(nullptr, "G", 4, 5, 10.0, 2.0, 0);
  CountValues(g, {10, 12, 12, 12, 16});
  EXPECT_DOUBLE_EQ(g.GetMode(), 12.0);

  // Bins of 10, 80 and 10 pixels, 100 in all, so a percentage is also a pixel count.
  TYRNHistogram t(nullptr, "T", 4, 3, 0.0, 1.0, 0);
  std::vector<double> values(10, 0.0);
  values.insert(values.end(), 80, 1.0);
  values.insert(values.end(), 10, 2.0);
  CountValues(t, values);
  // Values no bin can have, so a tail that is not written shows up.
  int left = -7, right = -7;
  // Two percent is 2 pixels, fewer than the 10 in either end bin, so neither tail moves inward.
  t.GetPercentTails(2, &left, &right, 0, 0);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(right, 2);
  t.GetPercentTails(0, &left, &right, 1, 2);
  EXPECT_EQ(left, 0) << "percent 0: whatever the range";
  EXPECT_EQ(right, 2);
  int64_t total = 0;
  // The running counts are 10, 90 and 100. The array is allocated for the caller, who frees it
  // with delete[].
  int64_t* cdf = t.GetCumulativeDistribution(&total);
  EXPECT_EQ(cdf[0], 10);
  EXPECT_EQ(cdf[2], 100);
  EXPECT_EQ(total, 100);
  delete[] cdf;
}

TEST(HistogramStatistics, CombineRefusesUnrelatedBins) {
  // The bins agree in number, start and width with those of the reals; the data type alone
  // differs, and that is enough to refuse. A refused Combine leaves bins and count untouched.
  TYRNHistogram bytes(nullptr, "A", 1, 4, 0.0, 1.0, 0);
  CountValues(bytes, {0, 1, 1});
  TYRNHistogram reals(nullptr, "B", 4, 4, 0.0, 1.0, 0);
  CountValues(reals, {3, 3, 3});
  EXPECT_EQ(bytes.Combine(&reals), 0);
  EXPECT_EQ(Bins(bytes), (std::vector<int64_t>{1, 2, 0, 0}));
  EXPECT_EQ(bytes.GetTotalPixelCount(), 3);

  TYRNHistogram shifted(nullptr, "C", 4, 4, 100.0, 1.0, 0);
  CountValues(shifted, {100});
  EXPECT_EQ(reals.Combine(&shifted), 0) << "bins of other values";
  TYRNHistogram longer(nullptr, "D", 4, 8, 0.0, 1.0, 0);
  CountValues(longer, {7});
  EXPECT_EQ(reals.Combine(&longer), 0) << "another bin count";
  EXPECT_EQ(Bins(reals), (std::vector<int64_t>{0, 0, 0, 3}));

  TYRNHistogram more(nullptr, "E", 4, 4, 0.0, 1.0, 0);
  CountValues(more, {0, 3});
  // Bins 0 0 0 3 and 1 0 0 1 combine to 1 0 0 3. The count and the mean become those of the
  // histogram passed in, 2 pixels and (0 + 3) / 2, so after a Combine the bins need not add up to
  // the pixel count.
  ASSERT_EQ(reals.Combine(&more), 1);
  EXPECT_EQ(Bins(reals), (std::vector<int64_t>{1, 0, 0, 3})) << "per-bin maximum";
  EXPECT_EQ(reals.GetTotalPixelCount(), 2);
  EXPECT_DOUBLE_EQ(reals.GetMean(), 1.5) << "mean of the same pixels as the count";

  // A copy under a new name takes over the bins and also the statistics.
  TYRNHistogram copy(nullptr, &more, "Copy");
  EXPECT_EQ(Bins(copy), Bins(more));
  EXPECT_DOUBLE_EQ(copy.GetMean(), 1.5);
}

// ---- contrast stretches ----------------------------------------------------------------------------

TEST(HistogramEnhancement, StretchesOfTheKinds) {
  TYRNHistogram wide(nullptr, "Wide", 1, 256, 0.0, 1.0, 0);
  // One pixel for each value from 10 to 200, so the ends are known exactly and leaving out the
  // extremes moves each by one bin, to 11 and 199.
  std::vector<double> values;
  for (int v = 10; v <= 200; ++v) values.push_back(v);
  CountValues(wide, values);
  TYRNHistogram single(nullptr, "Single", 1, 256, 0.0, 1.0, 0);
  CountValues(single, {40, 40});
  TYRNHistogram tails(nullptr, "Tails", 1, 256, 0.0, 1.0, 0);
  {
    // Bins 0 to 4 hold 28, 1, 70, 1, 5 (the right bin's own 5 not part of
    // the trim): a 29 percent trim moves the left bin to 1, 28 would leave
    // it at 0; 2 percent moves the right bin to 2, 1 would leave it at 3.
    std::vector<double> t(28, 0.0);
    t.push_back(1);
    t.insert(t.end(), 70, 2.0);
    t.push_back(3);
    t.insert(t.end(), 5, 4.0);
    // The trim is taken from the first 100 pixels. For 0.29 the left tail needs 29: bin 0 has 28
    // and bin 1 completes it. For 0.02 the right tail needs 2: bin 3 has 1, so it goes on to bin
    // 2.
    CountValues(tails, t);
  }
  // Two values and a few extremes, as a checkerboard with white lines:
  // within the extremes one bin holds everything, so both tails meet there.
  TYRNHistogram twoValues(nullptr, "TwoValues", 1, 256, 0.0, 1.0, 0);
  {
    std::vector<double> t(480, 40.0);
    t.insert(t.end(), 480, 200.0);
    t.insert(t.end(), 40, 255.0);
    // Without the extremes, bins 41 to 254 remain and only 200 is filled. Both tails would stop
    // there and give a stretch of no width, so the expected result is the untrimmed 41 to 254.
    CountValues(twoValues, t);
  }
  struct Case {
    const char* label;
    TYRNHistogram* h;
    // With whole numbers at the end, the arguments are the trim share, a flag to apply it and two
    // flags that leave out the lowest and highest bin. With reals they are two points, as in
    // "bounds": 50 maps to 10 and 100 to 90.
    TYRNEnhancement e;
    std::vector<Point> want;
  } cases[] = {
      {"linear", &wide, TYRNEnhancement(2, nullptr, 0.0, 0, 0, 0), {{10, 0}, {200, 255}}},
      {"linear without extremes", &wide, TYRNEnhancement(2, nullptr, 0.0, 0, 1, 1), {{11, 0}, {199, 255}}},
      {"single bin", &single, TYRNEnhancement(2, nullptr, 0.0, 0, 1, 1), {{40, 0}, {40, 255}}},
      {"trim 0.29", &tails, TYRNEnhancement(2, nullptr, 0.29, 1, 0, 0), {{1, 0}, {2, 255}}},
      {"trim 0.02", &tails, TYRNEnhancement(2, nullptr, 0.02, 1, 0, 0), {{0, 0}, {2, 255}}},
      {"trim meeting in one bin", &twoValues, TYRNEnhancement(2, nullptr, 0.02, 1, 1, 1), {{41, 0}, {254, 255}}},
      {"none", &single, TYRNEnhancement(1, nullptr, 0.0, 0, 0, 0), {{0, 0}, {255, 255}}},
      {"bounds", &wide, TYRNEnhancement(2, nullptr, 50.0, 10.0, 100.0, 90.0), {{50, 10}, {100, 90}}},
      {"equalization, one bin", &single, TYRNEnhancement(3, nullptr, 0.0, 0, 0, 0), {{40, 0}}},
      {"root, one bin", &single, TYRNEnhancement(4, nullptr, 0.0, 0, 0, 0), {{40, 0}, {40, 255}}},
      {"adaptive, one bin", &single, TYRNEnhancement(11, nullptr, 0.0, 0, 0, 0), {{40, 0}}},
      {"square", &wide, TYRNEnhancement(7, nullptr, 0.0, 0, 0, 0), {}},
      {"default", &wide, TYRNEnhancement(10, nullptr, 0.0, 0, 0, 0), {}},
  };
  for (Case& c : cases) {
    // With no table given, a new one is returned, and the caller destroys it. Kinds 7 and 10 give
    // an empty table rather than null.
    TYRNLUT* lut = c.h->ComputeEnhancement(c.e);
    ASSERT_NE(lut, nullptr);
    EXPECT_STREQ(lut->GetNameRef(), "EnhancementLUT") << c.label;
    ExpectPoints(Entries(lut), c.want, c.label);
    lut->DestroyNow();
  }
}

TEST(HistogramEnhancement, GivenTableIsFilled) {
  TYRNHistogram h(nullptr, "H", 1, 256, 0.0, 1.0, 0);
  CountValues(h, {10, 200});
  TYRNLUT lut(nullptr, "Given");
  // Returns the table it was given. That one lives on the stack here, so it is not destroyed by
  // hand.
  EXPECT_EQ(h.ComputeEnhancement(TYRNEnhancement(2, &lut, 0.0, 0, 0, 0)), &lut);
  ExpectPoints(Entries(&lut), {{10, 0}, {200, 255}}, "given");
}

TEST(HistogramEnhancement, CurvesOverSixBins) {
  // Bins of width 10 from 0 holding 0, 2, 3, 1, 0, 4; stretched from bin 1
  // to bin 5 onto 0 .. 100. Cumulative counts 0, 2, 5, 6, 6, 10; median
  // bin 2.
  TYRNHistogram h(nullptr, "H", 4, 6, 0.0, 10.0, 0);
  CountValues(h, {10, 10, 20, 20, 20, 30, 50, 50, 50, 50});
  struct Case {
    int type;
    // For type 3 the counts 2, 5 and 6 out of 10 give 20, 50 and 60, and the empty bin 4 adds no
    // point. Type 5 gives (4 - count) * 25, so rarer bins come out higher. Type 11 at bin 1 is 0.3
    // * 20 + 0.7 * 25 = 23.5. Type 12 would end at 101 and is held to 100.
    std::vector<Point> want;
  } cases[] = {
      {3, {{10, 0}, {10, 20}, {20, 50}, {30, 60}}},
      // Square roots of 0..4 times 50; the first (0) is dropped against 0.0.
      {4, {{10, 0}, {20, 50}, {30, 70.71067811865476}, {40, 86.60254037844386}, {50, 100}}},
      // Maximum count 4, step 25: counts 2, 3, 1, 0 give 50, 25, 75, 100.
      {5, {{10, 0}, {10, 50}, {20, 25}, {30, 75}, {40, 100}}},
      // S-curve of 0.2, 0.5, 0.6, 0.6 (dropped), 1.0.
      {9, {{10, 29}, {20, 50}, {30, 56}, {50, 100}}},
      // 0.3 * 100 * cdf / 10 + 0.7 * 25 * (b - 1 + 1); the empty bin 4
      // closes the curve at its own end, 18 + 70.
      {11, {{10, 0}, {10, 23.5}, {20, 50}, {30, 70.5}, {40, 88}}},
      // h = 0.5; m = f for these values, times 101; bin 4 repeats 60.
      {12, {{10, 20.2}, {20, 50.5}, {30, 60.6}, {50, 100}}},
  };
  for (const Case& c : cases) {
    // The numbers after the table are bin 1 with its output 0, and bin 5 with its output 100. The
    // table holds data values rather than bin numbers: bin 2 appears as 20.
    TYRNLUT* lut = h.Enhance(c.type, nullptr, 1, 0.0, 5, 100.0);
    ExpectPoints(Entries(lut), c.want, "type " + std::to_string(c.type));
    lut->DestroyNow();
  }
}

TEST(HistogramEnhancement, KindsBuiltElsewhereAreTraced) {
  // Static, because the handler is a plain function and cannot capture a local. It outlives the
  // test, so it is emptied in case the test runs again in the same process.
  static std::string traced;
  traced.clear();
  // The debug mode and the handler are global. Both are restored straight after the call, before
  // any check, so later tests do not write into this string.
  const int mode = DebugMode;
  DebugMode = 1;
  DebugHandler former = InstallDebugHandler([](const char* text) { traced += text; });
  TYRNHistogram h(nullptr, "H", 1, 256, 0.0, 1.0, 0);
  CountValues(h, {5});
  TYRNLUT* lut = h.Enhance(7, nullptr, 5, 0, 5, 255);
  InstallDebugHandler(former);
  DebugMode = mode;
  // An unsupported kind still returns a table, only without entries; the trace is the one sign
  // that nothing was computed.
  EXPECT_EQ(lut->GetSize(), 0);
  EXPECT_NE(traced.find("The requested enhancement has not been implemented.\n"), std::string::npos);
  lut->DestroyNow();
}

}  // namespace

}  // namespace tyrnhistogram_test
