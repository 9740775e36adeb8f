/*
 * Checks the functions that turn an enhancement kind and a histogram into a 256-entry lookup
 * table. TYRNGetEnhancement gives the kind for a name; TYRNEnhanceCompute takes a kind with the
 * counts, works on the caller's table and returns 1 when it changed something. A table is carried
 * from call to call within a test, so what one call left decides what the next one reports.
 */
#include "base/render/renderers/tyrnenhance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport.h"

namespace tyrnenhance_test {

TEST(Enhancement, NamesGiveKindsAndUnknownNamesAreTraced) {
  TraceCapture trace(1);
  EXPECT_EQ(TYRNGetEnhancement("EQUALIZATION"), 3);
  EXPECT_EQ(TYRNGetEnhancement("Adaptive"), 11);
  EXPECT_EQ(TYRNGetEnhancement("default"), 10);
  // Searched before the failing lookup below, which adds the message to the same captured text.
  // That lookup falls back to 10, the kind of "default".
  EXPECT_EQ(trace.text().find("Unknown"), std::string::npos);
  EXPECT_EQ(TYRNGetEnhancement("gamma"), 10);
  EXPECT_NE(trace.text().find("Unknown enhancement type: gamma\n"), std::string::npos) << trace.text();
}

TEST(Enhancement, IdentityHoldAndSlave) {
  std::vector<int> histogram(256, 3);
  unsigned char table[256] = {};
  EXPECT_EQ(TYRNEnhanceCompute(1, histogram.data(), table, 256), 1);
  for (int k = 0; k < 256; ++k) ASSERT_EQ(table[k], k);
  EXPECT_EQ(TYRNEnhanceCompute(1, histogram.data(), table, 256), 0) << "nothing changed the second time";
  // A marker that differs from the identity's 5 shows that kinds 6 and 8 leave the table as it
  // stood.
  table[5] = 99;
  EXPECT_EQ(TYRNEnhanceCompute(6, histogram.data(), table, 256), 0);
  EXPECT_EQ(TYRNEnhanceCompute(8, histogram.data(), table, 256), 0);
  EXPECT_EQ(table[5], 99);
}

TEST(Enhancement, LinearStretchRunsBetweenTheTails) {
  std::vector<int> histogram(256, 0);
  for (int k = 50; k <= 150; ++k) histogram[k] = 100;
  unsigned char table[256] = {};
  TraceCapture trace(1);
  EXPECT_EQ(TYRNEnhanceCompute(2, histogram.data(), table, 256), 1);
  // 2 % of 10,100 counts is 202: reached at bin 52 from below and 148
  // from above.
  EXPECT_NE(trace.text().find("<Tails:52 - 148, Median: 100>"), std::string::npos) << trace.text();
  for (int k = 0; k <= 52; ++k) EXPECT_EQ(table[k], 0) << k;
  for (int k = 148; k < 256; ++k) EXPECT_EQ(table[k], 255) << k;
  for (int k = 53; k < 148; ++k) {
    EXPECT_NEAR(table[k], 255.0 * (k - 52) / 96, 1.0) << k;
    EXPECT_GE(table[k], table[k - 1]) << k;
  }
}

TEST(Enhancement, SingleCountHistogramEqualizesToBlack) {
  int histogram[1] = {1000};
  unsigned char table[256];
  // Starting from the identity shows that all 256 entries are overwritten, although the histogram
  // has a single bin.
  for (int k = 0; k < 256; ++k) table[k] = static_cast<unsigned char>(k);
  EXPECT_EQ(TYRNEnhanceCompute(3, histogram, table, 1), 1);
  for (int k = 0; k < 256; ++k) ASSERT_EQ(table[k], 0) << k;
}

// Beyond 8,388,608 counts the bin index no longer fits 32 bits.
TEST(Enhancement, LongHistogramsBinWithoutOverflow) {
  std::vector<int> histogram(9000000, 1);
  unsigned char table[256] = {};
  EXPECT_EQ(TYRNEnhanceCompute(3, histogram.data(), table, static_cast<int>(histogram.size())), 1);
  EXPECT_EQ(table[0], 0);
  EXPECT_NEAR(table[128], 128, 2);
  for (int k = 1; k < 255; ++k) ASSERT_GE(table[k], table[k - 1]) << k;
}

}  // namespace tyrnenhance_test
