// The histogram panels' rules that need no screen: the miniature's bars
// (one bin, bins sharing columns, an empty histogram or layer), the value
// range of a histogram all in one value, and the exported file's name.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cv/rastertools/histogrampanels.h"

namespace histogrampanels_test {
namespace {

TEST(MiniHistogramBars, OneBinIsOneFullWidthBarOf128Pixels) {
  const int64_t counts[1] = {64};
  // 100 % of 64 pixels in the bin, and 5 % shown: both end at 128 pixels.
  for (double percent : {100.0, 5.0}) {
    const std::vector<XOMRect> bars = TYRNMiniHistogram::Bars(counts, 0, 0, 64, percent);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].x, 1);
    EXPECT_EQ(bars[0].y, 1);
    EXPECT_EQ(bars[0].width, 256);
    EXPECT_EQ(bars[0].height, 128);
  }
}

TEST(MiniHistogramBars, MoreThan256BinsShareColumnsOnePixelWide) {
  std::vector<int64_t> counts(1024, 0);
  for (int i = 100; i < 612; ++i) counts[static_cast<size_t>(i)] = 10;
  const std::vector<XOMRect> bars = TYRNMiniHistogram::Bars(counts.data(), 100, 611, 5120, 1.0);
  ASSERT_EQ(bars.size(), 512u);
  for (size_t i = 0; i < bars.size(); ++i) {
    EXPECT_EQ(bars[i].width, 1);
    EXPECT_EQ(bars[i].x, static_cast<int>(1.0 + 0.5 * static_cast<double>(i))) << i;
    // 10 of 5120 pixels is 0.195 % of the 1 % that makes 128 pixels.
    EXPECT_EQ(bars[i].height, 25);
    EXPECT_EQ(bars[i].y + bars[i].height, 129);
  }
  EXPECT_EQ(bars[0].x, bars[1].x) << "two bins share the first column";
}

TEST(MiniHistogramBars, NothingForAnEmptyHistogramOrLayer) {
  const int64_t counts[4] = {0, 3, 0, 1};
  struct Case {
    const int64_t* counts;
    int first, last;
    int64_t total;
    double percent;
  } const cases[] = {
      {nullptr, 0, 3, 4, 5.0},  // no bins
      {counts, 2, 1, 4, 5.0},   // no non-empty bin
      {counts, 0, 3, 0, 5.0},   // zero-size layer
      {counts, 0, 3, 4, 0.0},   // no percent
  };
  for (const Case& c : cases)
    EXPECT_TRUE(TYRNMiniHistogram::Bars(c.counts, c.first, c.last, c.total, c.percent).empty());
  // Empty bins inside the range draw nothing, the others their share.
  const std::vector<XOMRect> bars = TYRNMiniHistogram::Bars(counts, 0, 3, 4, 100.0);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0].x, 65);
  EXPECT_EQ(bars[0].height, 96);
  EXPECT_EQ(bars[1].x, 193);
  EXPECT_EQ(bars[1].height, 32);
}

TEST(StatHistogramRange, OneValueWidensBy128NotBelowZeroFor8Bit) {
  struct Case {
    double minimum, maximum;
    int dataType;
    double lo, hi;
  } const cases[] = {
      {5, 5, 1, 0, 133}, {200, 200, 1, 72, 328}, {-3, -3, 2, -131, 125}, {0.5, 0.5, 4, -127.5, 128.5}, {1, 9, 1, 1, 9},
  };
  for (const Case& c : cases) {
    double lo = 0, hi = 0;
    TYRNStatHistPanel::ValueRangeFor(c.minimum, c.maximum, c.dataType, &lo, &hi);
    EXPECT_DOUBLE_EQ(lo, c.lo) << c.minimum << " type " << c.dataType;
    EXPECT_DOUBLE_EQ(hi, c.hi) << c.maximum << " type " << c.dataType;
  }
}

TEST(HistogramExport, TheNativeFormatAppendsItsExtensionToABareName) {
  struct Case {
    const char* typed;
    int entry;
    const char* written;
  } const cases[] = {
      {"/tmp/hist", 0, "/tmp/hist.zyq"},
      {"/tmp/hist.zyq", 0, "/tmp/hist.zyq"},
      {"/tmp/my.dir/hist", 0, "/tmp/my.dir/hist.zyq"},
      {"C:\\maps.v2\\hist", 0, "C:\\maps.v2\\hist.zyq"},
      {"/tmp/hist", 1, "/tmp/hist"},
      {"/tmp/hist", 2, "/tmp/hist"},
      {"/tmp/hist", 3, "/tmp/hist"},
  };
  for (const Case& c : cases) EXPECT_EQ(TYRNExportPanel::ExportName(c.typed, c.entry), c.written) << c.typed;
}

}  // namespace
}  // namespace histogrampanels_test
