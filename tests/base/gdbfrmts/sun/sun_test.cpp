// Sun raster images: files of netpbm and ImageMagick read as their source,
// files we write read back by netpbm, and the header's cases.
#include "base/gdbfrmts/sun/sun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdbfrmts/common/colourmaps.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "imagefiletools.h"
#include "testsupport.h"

namespace sun_test {

namespace {

// An RGB image of w x h whose pixel i has colour i % colours.
std::vector<uint8_t> Source(int w, int h, int colours) {
  // Colours repeat after the given number. Index 39 gives red 273 - 256 = 17, green 216 and blue
  // 101. The 300 pixels of a 20 x 15 image stay distinct even with 300 colours, because blue still
  // differs where red and green have wrapped.
  std::vector<uint8_t> v;
  for (int i = 0; i < w * h; ++i) {
    const int c = i % colours;
    v.push_back(static_cast<uint8_t>(c * 7));
    v.push_back(static_cast<uint8_t>(255 - c));
    v.push_back(static_cast<uint8_t>(c * 13 / 5));
  }
  return v;
}
std::string Ppm(int w, int h, const std::vector<uint8_t>& rgb) {
  return "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n" + std::string(rgb.begin(), rgb.end());
}

// A Sun header with its map and pixel bytes.
std::string SunFile(int32_t w, int32_t h, int depth, int type, int mapType, int32_t mapLength,
                    const std::string& rest = "") {
  uint8_t head[32];
  // The words are magic, width, height, depth, data length, type, map type and map length, most
  // significant byte first. The data length stays 0, and files made this way still open. A
  // negative size keeps its bits, so INT32_MIN is stored as 2^31.
  const uint32_t words[8] = {
      0x59A66A95, static_cast<uint32_t>(w),    static_cast<uint32_t>(h),       static_cast<uint32_t>(depth),
      0,          static_cast<uint32_t>(type), static_cast<uint32_t>(mapType), static_cast<uint32_t>(mapLength)};
  for (int i = 0; i < 8; ++i) PutOrdered(head + 4 * i, words[i], 4, true);
  return std::string(reinterpret_cast<char*>(head), 32) + rest;
}

class Sun : public ::testing::Test {
 protected:
  void SetUp() override { SUNRegister(); }
  std::string Path(const char* name) const { return dir_.file(name); }
  TempDir dir_;
  IMPFatalScope trappable_;
};

// With 40 colours the image fits a map of 256 entries and is stored in 8 bits; with 300 it cannot,
// and pnmtorast writes 24 bits.
TEST_F(Sun, FilesOfOtherProgramsReadAsTheirSource) {
  struct Case {
    const char* command;  // source.ppm to out.ras
    int colours;
    int depth;
  } cases[] = {
      {"pnmtorast -standard source.ppm > out.ras", 40, 8},
      {"pnmtorast -standard source.ppm > out.ras", 300, 24},
      {"convert source.ppm -type Palette SUN:out.ras", 40, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const std::vector<uint8_t> source = Source(20, 15, c.colours);
    WriteFile(Path("source.ppm"), Ppm(20, 15, source));
    ASSERT_TRUE(Make("cd '" + dir_.path() + "' && " + c.command));
    const std::string bytes = ReadFile(Path("out.ras"));
    ASSERT_GT(bytes.size(), 32u);
    // Byte 15 is the low byte of the depth word. Checking it makes sure the tool wrote the kind of
    // file this case is about.
    ASSERT_EQ(static_cast<uint8_t>(bytes[15]), c.depth);
    FILE* fp = GDBOpen(Path("out.ras").c_str(), "r");
    ASSERT_NE(fp, nullptr) << IMPErrString();
    EXPECT_EQ(fp2type(fp), SUN_FORMAT);
    // The comparison is made on colours after the map is applied, since another program may order
    // its map as it likes and the raw indices would then differ.
    EXPECT_EQ(ShownAsRgb(fp, SUNPctIO), source);
    GDBClose(fp);
  }
}

TEST_F(Sun, TrueColourAndRunLengthFilesOfImageMagickFindNoDriver) {
  WriteFile(Path("source.ppm"), Ppm(20, 15, Source(20, 15, 300)));
  for (const char* command : {"convert source.ppm -type TrueColor SUN:out.ras",
                              "convert source.ppm -compress RLE "
                              "SUN:out.ras"}) {
    SCOPED_TRACE(command);
    ASSERT_TRUE(Make("cd '" + dir_.path() + "' && " + command));
    const std::string bytes = ReadFile(Path("out.ras"));
    // The probe declines, so the general open finds no driver; GDBTestRefusal must still name this
    // format and give a reason.
    EXPECT_EQ(SUNTestOpen(ProbeOf(bytes).get()), 0);
    EXPECT_EQ(GDBOpen(Path("out.ras").c_str(), "r"), nullptr);
    // The driver knows them all the same, and says why it does not read
    // them.
    char* reason = nullptr;
    EXPECT_EQ(GDBTestRefusal(Path("out.ras").c_str(), &reason), SUN_FORMAT);
    // Copied first, because the reason is the caller's to free.
    const std::string told = reason ? reason : "";
    std::free(reason);
    // The type is taken from bytes 20 to 23 of the file, so the expected message follows whatever
    // the tool wrote. The first byte is widened to unsigned before its shift by 24, which could
    // otherwise reach the sign bit.
    const uint32_t type =
        uint32_t(uint8_t(bytes[20])) << 24 | uint8_t(bytes[21]) << 16 | uint8_t(bytes[22]) << 8 | uint8_t(bytes[23]);
    EXPECT_NE(told.find("Sun raster images of type " + std::to_string(type)), std::string::npos) << told;
  }
}

// Width 5 needs padding at either depth (5 bytes to 6, 15 to 16), so the agreement with rasttopnm
// covers the padded lines too.
TEST_F(Sun, FilesWeCreateReadBackInNetpbm) {
  for (int channels : {1, 3}) {
    SCOPED_TRACE(channels);
    const std::string path = Path(channels == 1 ? "grey.ras" : "rgb.ras");
    FILE* fp = SUNCreate(path.c_str(), 5, 3, channels);
    ASSERT_NE(fp, nullptr) << IMPErrString();
    std::vector<uint8_t> v(15 * channels);
    // 17 is odd, so the up to 45 bytes all differ even after wrapping, and a misplaced sample
    // cannot go unnoticed.
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 17);
    const int list[3] = {1, 2, 3};
    GDBByteChanIO(fp, 1, 0, 0, 5, 3, v.data(), 5, 3, channels, list);
    if (channels == 3)
      for (int segment = 1; segment <= 3; ++segment) {
        uint8_t lut[256];
        // A new three-channel file starts with tables that map each value to itself, so its
        // samples show unchanged.
        EXPECT_EQ(SUNLutIO(fp, 0, segment, lut), 0);
        for (int i = 0; i < 256; ++i) ASSERT_EQ(lut[i], i);
      }
    // A one-channel file has a colour table and a three-channel file has none. The temporary
    // vector lives until the call is over.
    EXPECT_EQ(SUNPctIO(fp, 0, 1, std::vector<uint8_t>(768).data()), channels == 1 ? 0 : -1);
    // Closed before the file is read back, so that what was written is on disk.
    GDBClose(fp);
    const std::string bytes = ReadFile(path);
    // Type 1, map type 1 and map length 0x300 = 768, three tables of 256. The literal contains
    // zero bytes, so its length of 12 has to be given.
    EXPECT_EQ(bytes.substr(20, 12), std::string("\0\0\0\1\0\0\0\1\0\0\3\0", 12));
    const std::string out = CommandOutput("rasttopnm '" + path + "' 2>/dev/null");
    std::vector<uint8_t> expected;
    for (uint8_t s : v) expected.push_back(s);  // a grey map shows the index
    EXPECT_EQ(AnyMapPixels(out), expected);
  }
}

TEST_F(Sun, HeaderCases) {
  // A map of 16 colours: the table holds them and zeros; pixels from 80.
  std::string map(48, '\0');
  // The map holds 16 reds, then 16 greens, then 16 blues, while the table read back has 256 places
  // for each. Green 2 is byte 18 of the map, value 118, and must appear at table[258].
  for (int i = 0; i < 48; ++i) map[i] = static_cast<char>(100 + i);
  WriteFile(Path("m16.ras"), SunFile(4, 1, 8, 1, 1, 48, map + "\5\6\7\10"));
  FILE* fp = SUNOpen(Path("m16.ras").c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  uint8_t table[768];
  ASSERT_EQ(SUNPctIO(fp, 0, 1, table), 0);
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i) ASSERT_EQ(table[c * 256 + i], i < 16 ? 100 + c * 16 + i : 0) << c << " " << i;
  EXPECT_EQ(ReadAll(fp), (std::vector<uint8_t>{5, 6, 7, 8}));
  EXPECT_EQ(SUNSegNext(fp, GDB_SEG_PCT, 0), 1);
  // A one-channel file offers its map as a colour table, not as a lookup table.
  EXPECT_EQ(SUNSegNext(fp, GDB_SEG_LUT, 0), -1);
  EXPECT_EQ(SUNPctIO(fp, 1, 1, table), -1);  // opened "r"
  EXPECT_EQ(IMPErrno(), 46);
  SUNClose(fp);

  // Map type 0: no table, but the pixels still follow the map.
  WriteFile(Path("m0.ras"), SunFile(2, 1, 8, 1, 0, 768, std::string(768, '\1') + "\11\12"));
  fp = SUNOpen(Path("m0.ras").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(SUNSegNext(fp, GDB_SEG_PCT, 0), -1);
  // The octal escapes are 9 and 10, found at byte 32 + 768 = 800. Had the unused map not been
  // skipped, ones would be read.
  EXPECT_EQ(ReadAll(fp), (std::vector<uint8_t>{9, 10}));
  SUNClose(fp);

  // Padded lines: 24 bits of width 3 take 10 bytes, 8 bits of width 5 take 6.
  struct Lines {
    int width, depth, lineBytes;
  } lines[] = {{3, 24, 10}, {5, 8, 6}};
  for (const Lines& l : lines) {
    std::string pixels(2 * l.lineBytes, '\0');
    // Each byte holds its own position, so a value read back tells where in the file it came from.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<char>(i);
    WriteFile(Path("pad.ras"), SunFile(l.width, 2, l.depth, 1, 0, 0, pixels));
    fp = SUNOpen(Path("pad.ras").c_str(), "r");
    ASSERT_NE(fp, nullptr);
    // Half of the values belong to each line, without padding. For width 3 that is 18 values, and
    // number 9 must be 10 + 2 = 12; for width 5, value 5 must be 6.
    const std::vector<uint8_t> v = ReadAll(fp);
    // Line 1's first sample: red of a 24-bit pixel is its third byte.
    EXPECT_EQ(v[v.size() / 2], l.depth == 24 ? l.lineBytes + 2 : l.lineBytes);
    SUNClose(fp);
  }
}

TEST_F(Sun, DamagedFilesFailClearlyOrReadZeros) {
  const std::string good = SunFile(4, 2, 8, 1, 0, 0, "abcdefgh");
  // Bad headers must fail the open with their error, while missing data must not. The huge case
  // would need about 1.4 * 10^19 bytes, more than a signed 64-bit size can hold. The cut file
  // keeps three of its eight pixels.
  struct Case {
    const char* name;
    std::string bytes;
    int error;  // 0: opens
    bool table;
  } cases[] = {
      {"truncated header", good.substr(0, 20), 177, false},
      {"width 0", SunFile(0, 2, 8, 1, 0, 0), 19, false},
      {"width 2^31", SunFile(INT32_MIN, 2, 8, 1, 0, 0), 19, false},
      {"huge sizes", SunFile(INT32_MAX, INT32_MAX, 24, 1, 0, 0), 19, false},
      {"cut pixels", good.substr(0, 35), 0, false},
      {"map of 10^6 bytes", SunFile(4, 2, 8, 1, 1, 1000000, "xyz"), 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(Path("bad.ras"), c.bytes);
    // Cleared so that the error checked below comes from this open and not from the case before.
    IMPSetErrno(0);
    FILE* fp = SUNOpen(Path("bad.ras").c_str(), "r");
    if (c.error) {
      EXPECT_EQ(fp, nullptr);
      EXPECT_EQ(IMPErrno(), c.error);
      continue;
    }
    ASSERT_NE(fp, nullptr) << IMPErrString();
    std::vector<uint8_t> v = ReadAll(fp);
    // The header decides the size, 4 * 2 = 8, even where the file ends within the pixels or
    // already within the map.
    EXPECT_EQ(v.size(), 8u);
    uint8_t table[768];
    // A table is offered because the header declares a map, although only three bytes of it are
    // there.
    EXPECT_EQ(SUNPctIO(fp, 0, 1, table), c.table ? 0 : -1);
    SUNClose(fp);
  }
}

}  // namespace

}  // namespace sun_test
