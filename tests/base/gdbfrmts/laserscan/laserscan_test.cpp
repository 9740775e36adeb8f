// Laser-Scan files made here: compressed lines as stored bytes and read
// back, lines written out of order and completed at close, creation
// options, the bitmap width and the colour table beside the image.
#include "base/gdbfrmts/laserscan/laserscan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace laserscan_test {

namespace {

class LaserScan : public ::testing::Test {
 protected:
  void SetUp() override { LSCRegister(); }
  TempDir dir_;
  IMPFatalScope trappable_;
};

uint32_t Word(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return v;
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

}  // namespace

TEST_F(LaserScan, RunLengthLinesAsStoredAndReadBack) {
  struct Case {
    std::vector<uint8_t> line;
    std::vector<uint8_t> stored;
  } cases[] = {{std::vector<uint8_t>(10, 7), {7, 10, 255, 1}},
               {{255, 255, 0}, {254, 2, 0, 1, 255, 1}},
               {std::vector<uint8_t>(300, 9), {9, 255, 9, 45, 255, 1}}};
  for (const Case& c : cases) EXPECT_EQ(LSCEncodeLine(c.line.data(), static_cast<int>(c.line.size())), c.stored);

  // Three lines of three pixels written through the channel, read back
  // with 255 as 254, and the bytes after the header as encoded.
  const std::string path = dir_.file("runs.lsc");
  FILE* fp = LSCCreateFromOptions(path.c_str(), 3, 3, 1, 1, "COMPRESS PCT");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  const int one = 1;
  uint8_t rows[3][3] = {{255, 255, 0}, {1, 2, 3}, {5, 5, 5}};
  for (int y = 0; y < 3; ++y) GDBByteChanIO(fp, 1, 0, y, 3, 1, rows[y], 3, 1, 1, &one);
  uint8_t back[9] = {};
  GDBByteChanIO(fp, 0, 0, 0, 3, 3, back, 3, 3, 1, &one);
  const uint8_t want[9] = {254, 254, 0, 1, 2, 3, 5, 5, 5};
  EXPECT_EQ(std::vector<uint8_t>(back, back + 9), std::vector<uint8_t>(want, want + 9));
  GDBClose(fp);
  const std::string bytes = ReadFile(path);
  ASSERT_GE(bytes.size(), 512u);
  EXPECT_EQ(bytes.substr(0, 4), "LSLI");
  EXPECT_EQ(bytes[4], 3);
  EXPECT_EQ(Word(bytes, 5), 3u);
  EXPECT_EQ(Word(bytes, 9), 3u);
  EXPECT_EQ(bytes[13], 3);
  EXPECT_EQ(bytes[14], 2);
  EXPECT_EQ(Word(bytes, 18), 512u);
  EXPECT_EQ(Bytes(bytes.substr(512)),
            std::vector<uint8_t>({254, 2, 0, 1, 255, 1, 1, 1, 2, 1, 3, 1, 255, 1, 5, 3, 255, 1}));
}

TEST_F(LaserScan, LinesNotWrittenOrPastACutReadAsZeros) {
  const std::string path = dir_.file("sparse.lsc");
  FILE* fp = LSCCreate(path.c_str(), 20, 100, 3);
  ASSERT_NE(fp, nullptr) << IMPErrString();
  std::vector<uint8_t> line(20, 42);
  const int one = 1;
  GDBByteChanIO(fp, 1, 0, 10, 20, 1, line.data(), 20, 1, 1, &one);
  GDBClose(fp);
  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  EXPECT_EQ(fp2type(fp), LSC_FORMAT);
  std::vector<uint8_t> all(20 * 100, 1);
  GDBByteChanIO(fp, 0, 0, 0, 20, 100, all.data(), 20, 100, 1, &one);
  for (int y = 0; y < 100; ++y) {
    SCOPED_TRACE(y);
    EXPECT_EQ(all[static_cast<size_t>(y) * 20 + 5], y == 10 ? 42 : 0);
  }
  GDBClose(fp);
  // Every line is stored: 99 lines of zeros (0, 20, 255, 1) and line 10.
  EXPECT_EQ(ReadFile(path).size(), 512u + 99 * 4 + 4);

  // Cut short, inside an end pair, and claiming a million lines: the lines
  // still stored read as written and every line after the cut reads as
  // zeros without each being decoded from the byte left over.
  std::string bytes = ReadFile(path).substr(0, 512 + 11 * 4 - 1);
  const uint32_t million = 1u << 20;
  for (int i = 0; i < 4; ++i) bytes[9 + static_cast<size_t>(i)] = static_cast<char>(million >> (8 * i));
  WriteFile(path, bytes);
  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  std::vector<uint8_t> row(20, 1);
  for (int y : {10, 11, static_cast<int>(million) - 1}) {
    SCOPED_TRACE(y);
    GDBByteChanIO(fp, 0, 0, y, 20, 1, row.data(), 20, 1, 1, &one);
    EXPECT_EQ(row, std::vector<uint8_t>(20, y == 10 ? 42 : 0));
  }
  GDBClose(fp);
}

TEST_F(LaserScan, OptionsTypesBitmapWidthAndColourTable) {
  struct Case {
    int channels;
    const char* options;
    int type;  // -1: refused
  } cases[] = {{1, "", 2}, {1, "PCT", 7}, {1, "COMPRESS PCT", 3}, {1, "comp pct", 3}, {1, "COMPRESS", -1},
               {3, "", 4}, {0, "", 5},    {3, "PCT", -1},         {1, "TILED", -1}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string path = dir_.file("made" + std::to_string(n++) + ".lsc");
    FILE* fp = LSCCreateFromOptions(path.c_str(), 100, 4, c.channels, 1, c.options);
    if (c.type < 0) {
      EXPECT_EQ(fp, nullptr);
      EXPECT_EQ(IMPErrno(), 11);
      continue;
    }
    ASSERT_NE(fp, nullptr) << IMPErrString();
    GDBClose(fp);
    const std::string bytes = ReadFile(path);
    EXPECT_EQ(bytes[4], c.type);
    EXPECT_EQ(Word(bytes, 5), c.type == 5 ? 104u : 100u);
  }
  EXPECT_EQ(LSCCreate(dir_.file("made0.lsc").c_str(), 10, 10, 2), nullptr);
  EXPECT_EQ(IMPErrno(), 2);
  EXPECT_EQ(LSCCreate(dir_.file("odd.lsc").c_str(), 10, 10, 6), nullptr);

  // The colour table beside an image: listed indexes, the grey ramp else.
  const std::string image = dir_.file("made1.lsc");
  WriteFile(dir_.file("made1.pal"), "1 255 0 0\n2 300 0 0\nnot a line\n");
  FILE* fp = GDBOpen(image.c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  EXPECT_EQ(LSCSegNext(fp, 171, 0), 1);
  EXPECT_EQ(LSCSegNext(fp, 171, 1), -1);
  uint8_t table[768] = {};
  EXPECT_EQ(LSCPctIO(fp, 0, 1, table), 0);
  EXPECT_EQ(table[1], 255);
  EXPECT_EQ(table[256 + 1], 0);
  EXPECT_EQ(table[2], 2);
  EXPECT_EQ(table[256 + 2], 2);
  EXPECT_EQ(table[512 + 2], 2);
  EXPECT_EQ(LSCPctIO(fp, 0, 2, table), -1);
  EXPECT_EQ(IMPErrno(), 23);
  GDBClose(fp);
  // A header of another type is refused.
  std::string bad = ReadFile(image);
  bad[4] = 6;
  WriteFile(dir_.file("six.lsc"), bad);
  EXPECT_EQ(LSCOpen(dir_.file("six.lsc").c_str(), "r"), nullptr);
  EXPECT_EQ(IMPErrno(), 19);
}

}  // namespace laserscan_test
