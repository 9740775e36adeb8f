// Bitmap segments: windows through the raw engine, the cached set-bit
// count and its reset on every write, and a bitmap that moved in the file.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/low/imperror.h"
#include "testsupport.h"
#include "zyqdsk_reader.h"
#include "zyqdsk_testutil.h"

namespace zyqdsk_bitmaps_test {

namespace {

// The count field of the bitmap's format-dependent area, as stored.
std::string CountField(const std::string& path, int segment) {
  const zyqtest::File f(path);
  return f.bytes.substr(f.Block(f.entry(segment).start) + 160 + 64, 16);
}

int64_t Count(FILE* fp, int segment) {
  int64_t n = -99;
  EXPECT_TRUE(IMPTrap([&] { IDBBitCount(fp, segment, &n); })) << imp_errstring;
  return n;
}

TEST(ZyqdskBitmaps, WindowsAndTheCachedCount) {
  TempDir dir;
  const std::string path = dir.file("b.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 100, 100, 1);
  ASSERT_NE(fp, nullptr);
  const int s = IDBSegCreate(fp, "MASK", "", 101, 0);
  std::vector<uint8_t> ones(100 * 100 / 8, 0xFF);
  ASSERT_TRUE(IMPTrap([&] { IDBBitmapIO(fp, 1, s, 0, 0, 100, 100, ones.data(), 100, 100); })) << imp_errstring;
  EXPECT_EQ(Count(fp, s), 10000);
  IDBSync(fp);
  EXPECT_EQ(zyqtest::File(path).entry(s).size, 5);
  EXPECT_EQ(CountField(path, s), "           10000");
  // Any write forgets the count; the next count is taken from the bits.
  uint8_t zero[4] = {};
  ASSERT_TRUE(IMPTrap([&] { IDBBitmapIO(fp, 1, s, 7, 9, 2, 2, zero, 2, 2); })) << imp_errstring;
  IDBSync(fp);
  EXPECT_EQ(CountField(path, s), "              -1");
  EXPECT_EQ(Count(fp, s), 9996);
  // Buffers hold one bit per pixel, lines following each other.
  std::vector<uint8_t> window(2, 0);
  ASSERT_TRUE(IMPTrap([&] { IDBBitmapIO(fp, 0, s, 6, 9, 4, 3, window.data(), 4, 3); }));
  EXPECT_EQ(window, (std::vector<uint8_t>{0x99, 0xF0}));
  IDBClose(fp);

  // A read-only file counts without storing.
  fp = IDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(Count(fp, s), 9996);
  IDBClose(fp);
}

TEST(ZyqdskBitmaps, PartialLastByteCountsFromItsTopBit) {
  TempDir dir;
  const std::string path = dir.file("b.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 3, 3, 1);
  ASSERT_NE(fp, nullptr);
  const int s = IDBSegCreate(fp, "MASK", "", 101, 0);
  // Nine pixels: one whole byte and the top bit of the next; the bits
  // after the image must not count.
  std::vector<char> block(512, '\0');
  block[0] = static_cast<char>(0xFF);
  block[1] = static_cast<char>(0xFF);
  block[2] = static_cast<char>(0xFF);
  IDBSegIO(fp, s, 1, 1, block.data(), 1);
  EXPECT_EQ(Count(fp, s), 9);
  IDBClose(fp);
}

TEST(ZyqdskBitmaps, MovedBitmapIsWrittenWhereItNowLies) {
  TempDir dir;
  const std::string path = dir.file("m.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 100, 100, 1);
  ASSERT_NE(fp, nullptr);
  const int before = IDBSegCreate(fp, "BIN", "", 180, 12);
  const int s = IDBSegCreate(fp, "MASK", "", 101, 0);
  uint8_t one = 0x80;
  ASSERT_TRUE(IMPTrap([&] { IDBBitmapIO(fp, 1, s, 0, 0, 1, 1, &one, 1, 1); }));
  int oldStart = 0, newStart = 0;
  IDBSegInfo(fp, s, nullptr, nullptr, nullptr, &oldStart, nullptr);
  // The deleted blocks are given back when the next segment is made.
  IDBSegDelete(fp, before);
  const int after = IDBSegCreate(fp, "BIN2", "", 180, 13);
  ASSERT_GT(after, 0);
  IDBSegInfo(fp, s, nullptr, nullptr, nullptr, &newStart, nullptr);
  ASSERT_NE(newStart, oldStart);
  std::vector<uint8_t> ones(100 * 100 / 8, 0xFF);
  ASSERT_TRUE(IMPTrap([&] { IDBBitmapIO(fp, 1, s, 0, 0, 100, 100, ones.data(), 100, 100); })) << imp_errstring;
  IDBClose(fp);
  const zyqtest::File f(path);
  EXPECT_EQ(f.dataArea(after), std::string(11 * 512, '\0'));
  fp = IDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(Count(fp, s), 10000);
  IDBClose(fp);
}

TEST(ZyqdskBitmaps, Refusals) {
  TempDir dir;
  const std::string path = dir.file("e.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 10, 10, 1);
  ASSERT_NE(fp, nullptr);
  const int s = IDBSegCreate(fp, "MASK", "", 101, 0);
  const int lut = IDBSegCreate(fp, "LUT", "", 170, 0);
  IDBClose(fp);
  fp = IDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  uint8_t buffer[400] = {};
  int64_t n = 0;
  zyqtest::ExpectFailures({
      {"past the width", [&] { IDBBitmapIO(fp, 0, s, 5, 0, 6, 1, buffer, 6, 1); }, 133, ""},
      {"past the height", [&] { IDBBitmapIO(fp, 0, s, 0, 9, 1, 2, buffer, 1, 2); }, 133, ""},
      {"negative x", [&] { IDBBitmapIO(fp, 0, s, -1, 0, 1, 1, buffer, 1, 1); }, 133, ""},
      {"mode", [&] { IDBBitmapIO(fp, 2, s, 0, 0, 1, 1, buffer, 1, 1); }, 43, "func"},
      {"read-only", [&] { IDBBitmapIO(fp, 1, s, 0, 0, 1, 1, buffer, 1, 1); }, 46, "idb_fp"},
      {"not a bitmap", [&] { IDBBitmapIO(fp, 0, lut, 0, 0, 1, 1, buffer, 1, 1); }, 20, "segnum"},
      {"count of a table", [&] { IDBBitCount(fp, lut, &n); }, 20, "SEGNUM"},
      {"count without a file", [&] { IDBBitCount(stdout, s, &n); }, 12, "fileptr"},
  });
  IDBClose(fp);
}

}  // namespace

}  // namespace zyqdsk_bitmaps_test
