// X bitmaps: files of netpbm, ImageMagick and Pillow read as their source,
// bitmaps we write read back by netpbm, and the text's cases.
#include "base/gdbfrmts/xbm/xbm.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "imagefiletools.h"
#include "testsupport.h"

namespace xbm_test {

namespace {

// 13 isn't a multiple of eight, so each line of a file ends in a partly used byte and any mistake
// in the padding shows.
constexpr int kW = 13, kH = 4;

// One line on adds 5 * 13 + 1 = 66, a multiple of three, so all lines are alike with columns 0, 3,
// 6, 9 and 12 set.
std::vector<uint8_t> Pixels() {
  std::vector<uint8_t> v;
  for (int i = 0; i < kW * kH; ++i) v.push_back((i * 5 + i / kW) % 3 == 0 ? 1 : 0);
  return v;
}
// A P4 of the pixels (1 black), each line padded to whole bytes.
std::string Pbm(const std::vector<uint8_t>& v) {
  std::string bytes;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; x += 8) {
      uint8_t b = 0;
      // The leftmost pixel takes the highest bit. A line here becomes 0x92, 0x48, with the last
      // three bits left zero as padding.
      for (int k = 0; k < 8 && x + k < kW; ++k) b |= v[y * kW + x + k] << (7 - k);
      bytes.push_back(static_cast<char>(b));
    }
  return "P4\n" + std::to_string(kW) + " " + std::to_string(kH) + "\n" + bytes;
}

// The set pixels of an open bitmap, one per pixel.
std::vector<uint8_t> Bits(FILE* fp, int w, int h) {
  std::vector<uint8_t> packed((static_cast<size_t>(w) * h + 7) / 8);
  GDBBitmapIO(fp, 0, 1, 0, 0, w, h, packed.data(), w, h);
  std::vector<uint8_t> v;
  for (int i = 0; i < w * h; ++i) v.push_back((packed[i / 8] >> (7 - i % 8)) & 1);
  return v;
}

class Xbm : public ::testing::Test {
 protected:
  void SetUp() override { XBMRegister(); }
  std::string Path(const std::string& name) const { return dir_.file(name); }
  FILE* Open(const std::string& text) {
    // Every call reuses the same file name, so a test closes one bitmap before it opens the next.
    WriteFile(Path("case.xbm"), text);
    return XBMOpen(Path("case.xbm").c_str(), "r");
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(Xbm, FilesOfOtherProgramsReadAsTheirSource) {
  const std::string pil = "/usr/bin/python3 -c \"from PIL import Image; Image.open('source.pbm').save('out.xbm')\"";
  struct Case {
    std::string command;
    bool inverted;  // Pillow's bits are its white pixels
  } cases[] = {{"pbmtoxbm source.pbm > out.xbm", false},
               {"pbmtoxbm -x10 source.pbm > out.xbm", false},
               {"convert source.pbm out.xbm", false},
               {pil, true}};
  for (const Case& c : cases) {
    const std::string& command = c.command;
    SCOPED_TRACE(command);
    WriteFile(Path("source.pbm"), Pbm(Pixels()));
    // The tools run inside the temporary folder, so their relative names work. A tool that fails
    // stops the test here and not at the read.
    ASSERT_TRUE(Make("cd '" + dir_.path() + "' && " + command));
    FILE* fp = GDBOpen(Path("out.xbm").c_str(), "r");
    ASSERT_NE(fp, nullptr) << IMPErrString();
    int w = 0, h = 0, channels = -1;
    GDBSizeInfo(fp, &w, &h, &channels);
    // A bitmap is a segment of its own and doesn't count as an image channel.
    EXPECT_EQ(channels, 0);
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
    std::vector<uint8_t> want = Pixels();
    if (c.inverted)
      for (uint8_t& b : want) b ^= 1;
    EXPECT_EQ(Bits(fp, w, h), want);
    GDBClose(fp);
  }
}

TEST_F(Xbm, BitmapsWeCreateReadBackInNetpbmAndAsText) {
  const std::string path = Path("ours.xbm");
  FILE* fp = XBMCreate(path.c_str(), kW, kH, 0, 1, "");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  std::vector<uint8_t> packed((kW * kH + 7) / 8);
  const std::vector<uint8_t> v = Pixels();
  // Uses the unpadded layout that Bits unpacks. The bytes must start at zero because the pixels
  // are only OR-ed in.
  for (size_t i = 0; i < v.size(); ++i) packed[i / 8] |= v[i] << (7 - i % 8);
  GDBBitmapIO(fp, 1, 1, 0, 0, kW, kH, packed.data(), kW, kH);
  StringList hot = AddStringToList(nullptr, "HOTSPOT_PIXEL: 3 2");
  // The hot spot is set after the pixels, yet must appear in the text ahead of the array.
  XBMMetaDataIO(fp, 1, GDB_SEG_BITMAP, 1, hot);
  DestroyStringList(hot);
  EXPECT_EQ(XBMClose(fp), 0);
  // netpbm's plain form: one digit a pixel after the size.
  std::string digits = CommandOutput("xbmtopbm '" + path + "' | pnmtoplainpnm | tail -n +3 | tr -d ' \\n'");
  std::string expected;
  for (uint8_t b : v) expected += b ? '1' : '0';
  EXPECT_EQ(digits, expected);
  const std::vector<std::string> lines = TextLines(ReadFile(path));
  // Four defines, the opening of the array and one line of values: 13 pixels need 2 bytes, and
  // four lines of them make 8 values. The prefix "ours" is taken from the file name.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "#define ours_width 13");
  EXPECT_EQ(lines[2], "#define ours_x_hot 3");
  EXPECT_EQ(lines[4], "static char ours_bits[] = {");
}

TEST_F(Xbm, TextCases) {
  // 10 x 2 holds 2 bytes a line; 0x01 is the leftmost pixel of line 0.
  FILE* fp = Open("#define a_width 10\n#define a_height 2\nstatic char a_bits[] = {\n   0x01, 0x00, 0x00, 0x02};\n");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  std::vector<uint8_t> want(20, 0);
  want[0] = want[10 + 9] = 1;
  EXPECT_EQ(Bits(fp, 10, 2), want);
  EXPECT_EQ(XBMSegNext(fp, GDB_SEG_BITMAP, 0), 1);
  EXPECT_EQ(XBMSegNext(fp, GDB_SEG_BITMAP, 1), -1);
  EXPECT_EQ(XBMMetaDataIO(fp, 0, GDB_SEG_BITMAP, 1, nullptr), nullptr);
  // Its bits live in memory only: a write would be lost.
  uint8_t ones[3] = {0xFF, 0xFF, 0xFF};
  // Cleared first, so the 46 below must come from the write.
  IMPSetErrno(0);
  GDBBitmapIO(fp, 1, 1, 0, 0, 10, 2, ones, 10, 2);
  EXPECT_EQ(IMPErrno(), 46);
  XBMClose(fp);

  // 16-bit words, low byte first; a hot spot out of the bitmap becomes 0.
  fp = Open(
      "#define b_width 16\n#define b_height 1\n#define b_x_hot 20\n#define b_y_hot 0\n"
      "static short b_bits[] = {\n   0x0201};\n");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  // The low byte of 0x0201 comes first and sets pixel 0. The high byte, 0x02, then sets pixel 8 +
  // 1 = 9.
  const std::vector<uint8_t> bits = Bits(fp, 16, 1);
  EXPECT_EQ(std::vector<uint8_t>(bits.begin(), bits.begin() + 10),
            (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(TakeList(XBMMetaDataIO(fp, 0, GDB_SEG_BITMAP, 1, nullptr)),
            std::vector<std::string>{"HOTSPOT_PIXEL:   0   0"});
  XBMClose(fp);

  // Only an x hot spot: none at all.
  fp = Open("#define c_width 16\n#define c_height 1\n#define c_x_hot 2\nstatic char c_bits[] = {\n   0x01, 0x02};\n");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(XBMMetaDataIO(fp, 0, GDB_SEG_BITMAP, 1, nullptr), nullptr);
  XBMClose(fp);

  // Thirteen bytes: twelve values on the first line, the last on the next.
  fp = XBMCreate(Path("d.xbm").c_str(), 8, 13, 0, 1, "");
  ASSERT_NE(fp, nullptr);
  XBMClose(fp);
  const std::vector<std::string> lines = TextLines(ReadFile(Path("d.xbm")));
  // Two defines, the opening and two lines of values: without a hot spot there are no lines for
  // it.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[3], "   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,");
  EXPECT_EQ(lines[4], "   0x00};");

  IMPSetErrno(0);
  // Asks for one image channel besides the bitmap, which the format can't hold.
  EXPECT_EQ(XBMCreate(Path("e.xbm").c_str(), 8, 8, 1, 1, ""), nullptr);
  EXPECT_EQ(IMPErrno(), 19);
}

TEST_F(Xbm, DamagedTextsFailClearly) {
  const std::string head = "#define a_width 10\n#define a_height 2\n";
  // Error 34 is for a text that is recognised but can't be used. The one that is too short fails
  // earlier with 177, as not being an X bitmap at all.
  struct Case {
    const char* name;
    std::string text;
    int error;  // 0: opens, the missing values zero
  } cases[] = {
      {"cut before the array", head + "#define a_x_hot 1\n/* nothing else here, just padding */\n", 34},
      {"width 0", "#define a_width 0\n#define a_height 2\nstatic char a_bits[] = {\n   0x01};\n", 34},
      {"10^9 pixels", "#define a_width 1000000\n#define a_height 1000\nstatic char a_bits[] = {\n 0x01};\n", 34},
      {"too short to probe", "#define a_width 10\n", 177},
      {"values cut short", head + "static char a_bits[] = {\n   0x01, 0x", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IMPSetErrno(0);
    FILE* fp = Open(c.text);
    if (c.error) {
      EXPECT_EQ(fp, nullptr);
      EXPECT_EQ(IMPErrno(), c.error) << IMPErrString();
      continue;
    }
    ASSERT_NE(fp, nullptr) << IMPErrString();
    // The only complete value, 0x01, sets pixel 0. The broken "0x" and the two values after it
    // count as zero, so the other 19 pixels stay clear.
    std::vector<uint8_t> want(20, 0);
    want[0] = 1;
    EXPECT_EQ(Bits(fp, 10, 2), want);
    XBMClose(fp);
  }
}

}  // namespace

}  // namespace xbm_test
