// Checksums of shapes and image windows: the hash arithmetic on the values
// scripts compare, the strips an image checksum reads and its wrong-hash
// report.
#include "base/gdb/core/checksums.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../raster/chanfakes.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/utilities.h"
#include "testsupport.h"

namespace checksums_test {

namespace {

TEST(Checksums, FloatAndStringHashes) {
  // The hash stays within 0 to 100000: 250000 leaves 50000, and a negative result is lifted by
  // 100000, so -0.5 becomes 99999.5 and -250000 goes from -50000 to 50000.
  struct Case {
    double value, hash;
  } cases[] = {{250000, 50000}, {-250000, 50000}, {-0.5, 99999.5}, {0.5, 0.5}, {1, 1}, {100001, 1}};
  for (const Case& c : cases) {
    double hash = 0;
    IMPUpdateFloatHash(&hash, c.value);
    EXPECT_DOUBLE_EQ(hash, c.hash) << c.value;
  }
  // Each character code is weighted by its zero-based position: 0 * 97 + 1 * 98 = 98. The first
  // character therefore adds nothing, and "z" hashes like the empty string.
  EXPECT_EQ(IMPStringHash("ab"), 98);
  EXPECT_EQ(IMPStringHash("z"), 0);
  EXPECT_EQ(IMPStringHash(""), 0);
  // Codes above 127 count as negative: 1 * -23 (0xE9).
  EXPECT_EQ(IMPStringHash("a\xE9"), -23);
}

TEST(Checksums, ShapeHashAndItsReport) {
  GDBVertex vertex{1, 2, 3};
  GDBShape point{&vertex, 1, nullptr};
  EXPECT_DOUBLE_EQ(GDBShapeHash(nullptr, &point, GDB_HASH_VERTICES), 14);
  EXPECT_DOUBLE_EQ(GDBShapeHash(nullptr, &point, GDB_HASH_ATTRIBUTES), 0);

  TempDir dir;
  const std::string log = dir.file("test.log");
  ASSERT_NE(CCLStartTest(log.c_str()), 0);
  // A difference of 0.005 passes as equal and returns 0; a difference of 1 returns 1 and writes
  // the one error the log is expected to hold.
  EXPECT_EQ(GDBReportWrongHash("shape test", nullptr, &point, GDB_HASH_VERTICES, 14.005), 0);
  EXPECT_EQ(GDBReportWrongHash("shape test", nullptr, &point, GDB_HASH_VERTICES, 15), 1);
  CCLEndTest();
  EXPECT_EQ(ReadFile(log), "ERROR in shape test\nGot Hash of 14, expecting 15\n");
}

class ImageHash : public chanfakes::ChanTest {};

TEST_F(ImageHash, SumsPrimeRemaindersInStrips) {
  FILE* fp = Open(chanfakes::kInts, 3, 2, 1);
  const double values[] = {0, 1, 2, 3, 4, 5};
  for (int i = 0; i < 6; ++i) chanfakes::Images()[fp].at(1, i % 3, i / 3) = values[i];
  // 0*3 + 1*7 + 2*11 + 3*13 + 4*17 + 5*19
  EXPECT_EQ(HashGDBImage(fp, 1, 0, 0, 3, 2), 231);
  // A negative remainder wraps the unsigned sum: 2^32 - 3 modulo 32767.
  chanfakes::Images()[fp].at(1, 0, 0) = -5;
  // As 32767 is 2^15 - 1, 2^30 leaves 1 and 2^32 leaves 4, so 2^32 - 3 leaves 1.
  EXPECT_EQ(HashGDBImage(fp, 1, 0, 0, 1, 1), 1);

  // 250 lines of 1000 pixels make 250000 pixels, so 600 lines are read as 250, 250 and 100. A line
  // of 250001 pixels exceeds that amount by itself and is still read whole, one line per strip.
  struct Case {
    int width, height;
    std::vector<int> strips;
  } cases[] = {{1000, 600, {250, 250, 100}}, {250001, 3, {1, 1, 1}}};
  for (const Case& c : cases) {
    FILE* big = Open(chanfakes::kInts, c.width, c.height, 1);
    chanfakes::Calls().clear();
    HashGDBImage(big, 1, 0, 0, c.width, c.height);
    std::vector<int> strips;
    for (const chanfakes::Call& call : chanfakes::Calls()) strips.push_back(call.h);
    EXPECT_EQ(strips, c.strips) << c.width;
  }
}

}  // namespace

}  // namespace checksums_test
