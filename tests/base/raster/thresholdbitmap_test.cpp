// Bitmap windows scaled into bit arrays by a coverage threshold: the
// parameter errors, the block shares of a reduction, the repetition of an
// enlargement and regions narrower than a byte.
#include "base/raster/thresholdbitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/low/imperror.h"
#include "filter_testutil.h"

namespace thresholdbitmap_test {

namespace {

using filtertest::FilterFile;

// The bits of a w x h array, one text row per line.
std::string Rows(const std::vector<uint8_t>& bits, int w, int h) {
  std::string text;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int k = y * w + x;
      text += (bits[k / 8] & (0x80 >> (k % 8))) ? '1' : '0';
    }
    text += '\n';
  }
  return text;
}

}  // namespace

TEST(ThresholdBitmapTest, ParameterErrorsWriteNothing) {
  FilterFile file(8, 8);
  const int s = file.Mask({{0, 0}});
  struct Case {
    int offX, offY, sizeX, sizeY, bitsX, bitsY;
    double threshold;
    bool noDestination;
    int error;
    const char* name;
  } cases[] = {
      {0, 0, 4, 4, 8, 8, 0.5, true, 88, "Bitmap"},         {0, 0, 4, 4, 0, 8, 0.5, false, 105, "BitmapSizeX"},
      {0, 0, 4, 4, 8, -1, 0.5, false, 105, "BitmapSizeY"}, {0, 0, 4, 4, 8, 8, 1.5, false, 309, "Threshold"},
      {0, 0, 4, 4, 8, 8, -0.1, false, 309, "Threshold"},   {8, 0, 0, 4, 8, 8, 0.5, false, 62, "DestOffsetX"},
      {-1, 0, 4, 4, 8, 8, 0.5, false, 62, "DestOffsetX"},  {5, 0, 4, 4, 8, 8, 0.5, false, 133, "DestSizeX"},
      {0, 0, -1, 4, 8, 8, 0.5, false, 133, "DestSizeX"},   {0, 8, 4, 0, 8, 8, 0.5, false, 62, "DestOffsetY"},
      {0, 6, 4, 3, 8, 8, 0.5, false, 133, "DestSizeY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bits(8, 0xA5);
    LoadThresholdBitmap(file.fp(), 0, 0, 8, 8, s, c.noDestination ? nullptr : bits.data(), c.offX, c.offY, c.sizeX,
                        c.sizeY, c.bitsX, c.bitsY, c.threshold);
    EXPECT_EQ(c.error, IMPErrno());
    // Parameter reports show the first 8 characters of the name.
    EXPECT_NE(std::string(IMPErrString()).find(std::string(c.name).substr(0, 8)), std::string::npos) << IMPErrString();
    EXPECT_EQ(std::vector<uint8_t>(8, 0xA5), bits);
  }
  // A source window reaching past the file's lines is refused, not read
  // beyond them.
  std::vector<uint8_t> bits(8, 0xA5);
  LoadThresholdBitmap(file.fp(), 4, 0, 8, 8, s, bits.data(), 0, 0, 4, 4, 8, 8, 0.5);
  EXPECT_EQ(133, IMPErrno());
  LoadThresholdBitmap(file.fp(), 0, 6, 8, 4, s, bits.data(), 0, 0, 4, 4, 8, 8, 0.5);
  EXPECT_EQ(133, IMPErrno());
  EXPECT_EQ(std::vector<uint8_t>(8, 0xA5), bits);
}

TEST(ThresholdBitmapTest, ReductionCountsEachBlockAgainstTheThreshold) {
  EXPECT_EQ((std::vector<int>{2, 3, 3, 2}), SpreadUnits(10, 4));
  FilterFile file(10, 2);
  struct Case {
    std::vector<std::pair<int, int>> set;
    double threshold;
    const char* expected;  // 4 x 1
  } cases[] = {
      {{{4, 0}}, 0.0, "0100\n"},  // columns 2-4 are the second block
      {{{5, 1}}, 0.0, "0010\n"},
      {{{8, 0}}, 0.0, "0001\n"},
      {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 1.0, "0000\n"},  // full, never above 1
      {{{0, 0}, {1, 0}, {0, 1}}, 0.5, "1000\n"},          // 3 of 4 above 2
      {{{0, 0}, {1, 0}}, 0.5, "0000\n"},                  // 2 of 4 not above 2
  };
  for (const Case& c : cases) {
    const int s = file.Mask(c.set);
    std::vector<uint8_t> bits(1, 0);
    LoadThresholdBitmap(file.fp(), 0, 0, 10, 2, s, bits.data(), 0, 0, 4, 1, 4, 1, c.threshold);
    EXPECT_EQ(0, IMPErrno()) << IMPErrString();
    EXPECT_EQ(c.expected, Rows(bits, 4, 1)) << c.set.size() << " set, threshold " << c.threshold;
  }
}

TEST(ThresholdBitmapTest, EnlargementRepeatsAndNarrowRegionsKeepTheirNeighbours) {
  FilterFile file(4, 4);
  const int s = file.Mask({{1, 1}, {2, 2}});
  std::vector<uint8_t> bits(2, 0);
  LoadThresholdBitmap(file.fp(), 1, 1, 2, 2, s, bits.data(), 0, 0, 4, 4, 4, 4, 0.5);
  EXPECT_EQ("1100\n1100\n0011\n0011\n", Rows(bits, 4, 4));

  // Two clear pixels into bits 3 and 4 of a set row of 16.
  std::vector<uint8_t> row = {0xFF, 0xFF};
  LoadThresholdBitmap(file.fp(), 0, 0, 2, 1, s, row.data(), 3, 0, 2, 1, 16, 1, 0.0);
  EXPECT_EQ((std::vector<uint8_t>{0xE7, 0xFF}), row);
}

}  // namespace thresholdbitmap_test
