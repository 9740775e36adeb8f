// Resampling onto a georeferenced grid, through the in-memory drivers:
// straight reads at the file's own pixel size, the three methods at their
// edges, no-data handling, storing of out-of-range results, and how often
// each source row is read.
#include "base/gdb/raster/resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/gdb/core/infoseams.h"
#include "base/proj/projinfo.h"
#include "chanfakes.h"

namespace resample_test {

namespace {

using chanfakes::Calls;

// Every file has its upper-left corner at (1000, 2000) and pixels of 10
// by -10.
const double kX = 1000, kY = 2000, kPixel = 10;

class ResampleTest : public chanfakes::ChanTest {
 protected:
  void SetUp() override {
    ChanTest::SetUp();
    GDBFileServiceHooks s = {};
    s.HasFileObject = [](FILE*) { return 1; };
    s.GetGeoref = [](FILE*, ProjInfo_t* georef) {
      InitProjInfo(georef, 0);
      georef->ul_x = kX;
      georef->ul_y = kY;
      georef->pixel_x = kPixel;
      georef->pixel_y = -kPixel;
      return 1;
    };
    GDBSetFileServiceHooks(&s);
  }
  void TearDown() override {
    GDBSetFileServiceHooks(nullptr);
    ChanTest::TearDown();
  }
  // A one-channel image whose sample at (x, y) is value(x, y).
  template <class F>
  FILE* Image(int format, int width, int height, F value) {
    FILE* fp = Open(format, width, height, 1);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) chanfakes::Images()[fp].at(1, x, y) = value(x, y);
    return fp;
  }
};

const int kOne[] = {1};

TEST_F(ResampleTest, OwnPixelSizeReadsTheWindowStraightForAnyMethod) {
  FILE* fp = Image(chanfakes::kBytes, 6, 5, [](int x, int y) { return 10 * y + x; });
  for (int method : {1, 2, 3, 4}) {
    Calls().clear();
    std::vector<uint8_t> out(6, 0);
    ASSERT_EQ(GDBResampleByteImage(fp, kX + 20, kY - 10, kPixel, -kPixel, out.data(), 3, 2, 1, kOne, method, 0, 0,
                                   nullptr, 0, 1),
              1)
        << method << imp_errstring;
    EXPECT_EQ(out, (std::vector<uint8_t>{12, 13, 14, 22, 23, 24})) << method;
    ASSERT_EQ(Calls().size(), 2u);
    EXPECT_EQ(Calls()[0].x, 2);
    EXPECT_EQ(Calls()[0].w, 3);
  }
  // A grid reaching a pixel past the left and top edges keeps every pixel
  // in its place, the edge repeated outside.
  std::vector<uint8_t> out(6, 99);
  ASSERT_EQ(
      GDBResampleByteImage(fp, kX - 10, kY + 10, kPixel, -kPixel, out.data(), 3, 2, 1, kOne, 2, 0, 0, nullptr, 0, 1),
      1);
  EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 1, 0, 0, 1}));
}

TEST_F(ResampleTest, BilinearIsExactOnAPlaneAndRepeatsTheEdges) {
  // A plane: bilinear gives it back inside and its edge values outside.
  FILE* fp = Image(chanfakes::kReals, 5, 4, [](int x, int y) { return 10.0 * y + x; });
  const int pixels = 9, lines = 7;
  std::vector<float> out(pixels * lines);
  // Pixels of 0.7 source pixels, the first centre a quarter pixel inside.
  const double step = 0.7 * kPixel, x0 = kX + 0.25 * kPixel - step / 2, y0 = kY - 0.25 * kPixel + step / 2;
  ASSERT_EQ(GDBResampleRealImage(fp, x0, y0, step, -step, out.data(), pixels, lines, 1, kOne, 2, 0, 0, nullptr, 0, 1),
            1)
      << imp_errstring;
  for (int j = 0; j < lines; ++j)
    for (int i = 0; i < pixels; ++i) {
      const double t = std::clamp(0.25 + 0.7 * i - 0.5, 0.0, 4.0), s = std::clamp(0.25 + 0.7 * j - 0.5, 0.0, 3.0);
      EXPECT_NEAR(out[static_cast<size_t>(j * pixels + i)], 10 * s + t, 1e-4) << i << "," << j;
    }
  // At pixel centres every method gives the pixel itself.
  for (int method : {1, 2, 3}) {
    std::vector<float> centres(6);
    ASSERT_EQ(
        GDBResampleRealImage(fp, kX - 5, kY + 5, 20, -20, centres.data(), 3, 2, 1, kOne, method, 0, 0, nullptr, 0, 1),
        1);
    EXPECT_EQ(centres, (std::vector<float>{0, 2, 4, 20, 22, 24})) << method;
  }
}

TEST_F(ResampleTest, ByteResultsAreClampedAndTruncated) {
  // Rows all alike; halfway between columns the cubic kernel weighs its
  // four columns -1/8, 5/8, 5/8, -1/8.
  const int row[] = {25, 0, 0, 0, 255, 255, 255, 208, 7, 20, 10, 0};
  FILE* fp = Image(chanfakes::kBytes, 12, 4, [&](int x, int) { return row[x]; });
  std::vector<uint8_t> out(3);
  ASSERT_EQ(
      GDBResampleByteImage(fp, kX, kY, 4 * kPixel, -4 * kPixel, out.data(), 3, 1, 1, kOne, 3, 0, 0, nullptr, 0, 1), 1)
      << imp_errstring;
  // -3.125, 260.875 and 17.875.
  EXPECT_EQ(out, (std::vector<uint8_t>{0, 255, 17}));
  std::vector<int32_t> ints(3);
  ASSERT_EQ(
      GDBResampleIntImage(fp, kX, kY, 4 * kPixel, -4 * kPixel, ints.data(), 3, 1, 1, kOne, 3, 0, 0, nullptr, 0, 1), 1);
  EXPECT_EQ(ints, (std::vector<int32_t>{-3, 260, 17}));
}

TEST_F(ResampleTest, NoDataNearestPixelDecides) {
  FILE* fp = Image(chanfakes::kBytes, 3, 2, [](int x, int y) { return x == 2 && y == 0 ? 0 : 10; });
  // Two single samples a quarter of a pixel below the first row's centre:
  // one nearest to (1, 0) with the 0 as a neighbour, one nearest to the 0.
  struct Case {
    int noDataOn;
    double noData;
    uint8_t first, second;
  } cases[] = {{1, 0, 10, 0}, {0, 0, 8, 4}, {1, 300, 8, 4}};
  for (const Case& c : cases) {
    uint8_t first = 99, second = 99;
    ASSERT_EQ(
        GDBResampleByteImage(fp, kX + 15, kY - 5, 5, -5, &first, 1, 1, 1, kOne, 2, c.noDataOn, c.noData, nullptr, 0, 1),
        1);
    ASSERT_EQ(GDBResampleByteImage(fp, kX + 20, kY - 5, 5, -5, &second, 1, 1, 1, kOne, 2, c.noDataOn, c.noData, nullptr,
                                   0, 1),
              1);
    EXPECT_EQ(first, c.first) << c.noDataOn << " " << c.noData;
    EXPECT_EQ(second, c.second) << c.noDataOn << " " << c.noData;
  }
}

TEST_F(ResampleTest, EachSourceRowIsReadOncePerStretch) {
  FILE* fp = Image(chanfakes::kBytes, 30, 40, [](int x, int y) { return (x + y) % 200; });
  struct Case {
    int method;
    double scale;
  } cases[] = {{1, 1.5}, {2, 1.5}, {3, 1.5}, {1, 0.4}, {2, 0.4}, {3, 0.4}};
  for (const Case& c : cases) {
    Calls().clear();
    const int pixels = static_cast<int>(30 / c.scale), lines = static_cast<int>(40 / c.scale);
    std::vector<uint8_t> out(static_cast<size_t>(pixels) * lines);
    ASSERT_EQ(GDBResampleByteImage(fp, kX, kY, c.scale * kPixel, -c.scale * kPixel, out.data(), pixels, lines, 1, kOne,
                                   c.method, 0, 0, nullptr, 0, 1),
              1);
    std::set<int> rows;
    for (const chanfakes::Call& call : Calls()) {
      EXPECT_TRUE(rows.insert(call.y).second) << "row " << call.y << " read again, method " << c.method;
      EXPECT_EQ(call.h, 1);
    }
    EXPECT_LE(rows.size(), 40u);
  }
}

TEST_F(ResampleTest, ProgressAndRefusals) {
  FILE* fp = Image(chanfakes::kBytes, 4, 4, [](int, int) { return 1; });
  static std::vector<double> told;
  told.clear();
  std::vector<uint8_t> out(4);
  ASSERT_EQ(GDBResampleByteImage(
                fp, kX, kY, 20, -20, out.data(), 2, 2, 1, kOne, 1, 0, 0, [](double v) { told.push_back(v); }, 0.2, 0.6),
            1);
  ASSERT_EQ(told.size(), 4u);
  EXPECT_DOUBLE_EQ(told[0], 0.2);
  EXPECT_DOUBLE_EQ(told[1], 0.4);
  EXPECT_DOUBLE_EQ(told[3], 0.6);

  EXPECT_EQ(GDBResampleByteImage(fp, kX, kY, 20, -20, out.data(), 2, 2, 1, kOne, 4, 0, 0, nullptr, 0, 1), 0);
  EXPECT_EQ(imp_errno, 11);
  EXPECT_NE(std::string(imp_errstring).find("GDBResample_NUM_ByteImage: Resampling type 4 not implemented."),
            std::string::npos)
      << imp_errstring;
  std::vector<float> reals(4);
  EXPECT_EQ(GDBResampleRealImage(fp, kX, kY, 20, -20, reals.data(), 2, 2, 1, kOne, 0, 0, 0, nullptr, 0, 1), 0);
  EXPECT_NE(std::string(imp_errstring).find("GDBResampleRealImage: Resampling type 0"), std::string::npos);
  EXPECT_EQ(GDBResampleByteImage(stdin, kX, kY, 20, -20, out.data(), 2, 2, 1, kOne, 1, 0, 0, nullptr, 0, 1), 0);
  EXPECT_EQ(imp_errno, 11);
}

}  // namespace

}  // namespace resample_test
