// Across-track brightness correction on native files: flat column means
// after order 0, the column count an order needs, inputs corrected into
// the first channels with their history, and the channel lists refused.
#include "spekra/hybrdfco.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/low/imperror.h"
#include "hytestutil.h"

namespace hybrdfco_test {

using hytest::Created;
using hytest::DataSetOwner;
using hytest::Failure;
using hytest::Window;

using Fill = std::function<float(int x, int y, int chan)>;

// A closed native file of `chans` bands (band i on channel i + 1, centres
// 1, 2, ...) holding fill(x, y, channel).
std::string Made(const TempDir& dir, const char* name, int width, int height, int chans, const Fill& fill) {
  const std::string path = dir.file(name);
  DataSetOwner ds = Created(path, width, height, chans);
  ds->Sensor.pBandResp = static_cast<HYBandResp*>(std::calloc(chans, sizeof(HYBandResp)));
  EXPECT_EQ(HYDummyBandResp(ds.get()), 0);
  ds->Sensor.peBandQual = static_cast<int32_t*>(std::calloc(chans, sizeof(int32_t)));
  HYMission& m = ds->Mission;
  m.nYear = m.nMonth = m.nDay = m.nHour = m.nMinute = m.nSecond = -1;
  std::vector<int> map;
  for (int b = 0; b < chans; ++b) map.push_back(b);
  Window w(HY_PIXEL_INTLV, 0, 0, width, height, map);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int b = 0; b < chans; ++b) w.papafStart[y][x * chans + b] = fill(x, y, b + 1);
  EXPECT_EQ(HYWriteWinEx(ds.get(), &w), 0);
  EXPECT_EQ(HYClose(ds.release()), 0);
  return path;
}

// Channel `chan` of the file as rows of values.
std::vector<std::vector<float>> Channel(const std::string& path, int chan) {
  DataSetOwner ds(HYOpen(path.c_str(), "r"));
  std::vector<std::vector<float>> rows;
  if (!ds) return rows;
  Window w(HY_PIXEL_INTLV, 0, 0, ds->nXSize, ds->nYSize, {HYChanToBand(ds.get(), chan)});
  EXPECT_EQ(HYReadWinEx(ds.get(), &w), 0);
  for (int y = 0; y < ds->nYSize; ++y) rows.emplace_back(w.papafStart[y], w.papafStart[y] + ds->nXSize);
  return rows;
}

double ColumnMean(const std::vector<std::vector<float>>& rows, int x) {
  double sum = 0;
  for (const auto& r : rows) sum += r[x];
  return sum / rows.size();
}

// Order 1 takes a linear brightening out: every column then has the band
// mean. A band whose columns share one mean is left as it was. Order 0
// fits a constant, the band mean itself, and so changes nothing.
TEST(BRDFCorrectionTest, TheFittedTrendIsRemovedAboutTheBandMean) {
  TempDir dir;
  const Fill fill = [](int x, int y, int c) { return c == 1 ? 10.0f + 3.0f * x + y : 5.0f + (x % 2 ? y : 3 - y); };
  const std::string path = Made(dir, "flat.pix", 6, 4, 2, fill);
  const auto before1 = Channel(path, 1), before2 = Channel(path, 2);
  const int chans[] = {1, 2};
  ASSERT_EQ(Failure([&] { BRDFCorrection(path.c_str(), chans, 2, 0); }), "");
  EXPECT_EQ(Channel(path, 1), before1);
  ASSERT_EQ(Failure([&] { BRDFCorrection(path.c_str(), chans, 2, 1); }), "");
  const auto band1 = Channel(path, 1);
  ASSERT_EQ(band1.size(), 4u);
  for (int x = 0; x < 6; ++x) EXPECT_NEAR(ColumnMean(band1, x), 10.0 + 7.5 + 1.5, 1e-4) << x;
  const auto band2 = Channel(path, 2);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_NEAR(band2[y][x], before2[y][x], 1e-4);
}

// A quadratic trend is removed exactly by order 2, which needs 4 columns.
TEST(BRDFCorrectionTest, AnOrderNeedsMoreColumnsThanTerms) {
  TempDir dir;
  auto quad = [](int x, int y, int) { return 100.0f + 2.0f * x * x - 3.0f * x + 0.5f * y; };
  const std::string narrow = Made(dir, "narrow.pix", 3, 2, 1, quad);
  const int chans[] = {1};
  EXPECT_NE(Failure([&] {
              BRDFCorrection(narrow.c_str(), chans, 1, 2);
            }).find("Only 3 columns were sampled.\nThere must be more than 3 columns sampled for ORDER = 2\n"),
            std::string::npos);
  const std::string wide = Made(dir, "wide.pix", 4, 2, 1, quad);
  ASSERT_EQ(Failure([&] { BRDFCorrection(wide.c_str(), chans, 1, 2); }), "");
  const auto rows = Channel(wide, 1);
  // Column means 100.25 + 2x^2 - 3x for x = 0..3, whose mean is 102.75:
  // each value becomes 102.75 - 0.25 + 0.5y.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_NEAR(rows[y][x], 102.5f + 0.5f * y, 1e-3) << x << y;
}

TEST(BRDFCorrectionTest, InputsAreCorrectedIntoTheFirstChannels) {
  hytest::OneLineStrips strips;
  TempDir dir;
  const std::string path = Made(dir, "six.pix", 5, 3, 6, [](int x, int y, int c) { return 10.0f * c + x + y; });
  const int chans[] = {5, 6};
  ASSERT_EQ(Failure([&] { BRDFCorrection(path.c_str(), chans, 2, 3); }), "");
  for (int c : {1, 2}) {
    const auto rows = Channel(path, c);
    // Channel 4 + c's values, each column brought to the band mean.
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_NEAR(rows[y][x], 10.0f * (4 + c) + 2 + y, 1e-3) << c << x << y;
  }
  for (int c : {5, 6}) EXPECT_EQ(Channel(path, c)[1][4], 10.0f * c + 5) << "inputs stay as they were";
  for (int c : {3, 4}) EXPECT_EQ(Channel(path, c)[2][0], 10.0f * c + 2);
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  std::string history;
  for (int r = 0; r < 16; ++r)
    if (const char* h = GDBReadHistory(fp, 2, 2, r)) history += std::string(h) + "\n";
  // The history layer stamps its records with the running task's name.
  EXPECT_NE(history.find(": DBIC=6, ORDER=3"), std::string::npos) << history;
  char desc[64] = {};
  GDBChanDescIO(fp, 0, 1, desc);
  EXPECT_STREQ(desc, "BRDFCOR: DBIC=5, ORDER=3");
  GDBClose(fp);
}

// Channel lists: at most 16, no repeats, every channel a band.
TEST(BRDFCorrectionTest, ChannelListsAreChecked) {
  TempDir dir;
  const std::string path = Made(dir, "few.pix", 4, 2, 3, [](int x, int, int c) { return 1.0f * x + c; });
  const auto before = Channel(path, 1);
  std::vector<int> many(17, 1);
  EXPECT_NE(Failure([&] { BRDFCorrection(path.c_str(), many.data(), 17, 0); }).find("DBIC must hold 1 to 16 channels"),
            std::string::npos);
  const int repeated[] = {2, 2};
  EXPECT_NE(Failure([&] { BRDFCorrection(path.c_str(), repeated, 2, 0); }), "");
  const int outside[] = {4};
  EXPECT_NE(Failure([&] { BRDFCorrection(path.c_str(), outside, 1, 0); }), "");
  EXPECT_NE(Failure([&] { BRDFCorrection(dir.file("none.pix").c_str(), outside, 1, 0); }), "");
  EXPECT_EQ(Channel(path, 1), before) << "a refused list changes nothing";
}

}  // namespace hybrdfco_test
