// X window dumps: dumps of netpbm and ImageMagick read as their source,
// dumps we write read back by netpbm, and the header's cases.
#include "base/gdbfrmts/xwd/xwd.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdbfrmts/common/colourmaps.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "imagefiletools.h"
#include "testsupport.h"

namespace xwd_test {

namespace {

constexpr int kW = 10, kH = 3;

std::vector<uint8_t> Source(int colours) {
  std::vector<uint8_t> v;
  for (int i = 0; i < kW * kH; ++i) {
    const int c = i % colours;
    v.push_back(static_cast<uint8_t>(c * 9));
    v.push_back(static_cast<uint8_t>(255 - c * 3));
    v.push_back(static_cast<uint8_t>(c * 5 + 1));
  }
  return v;
}
std::string Ppm(const std::vector<uint8_t>& rgb) {
  return "P6\n" + std::to_string(kW) + " " + std::to_string(kH) + "\n255\n" + std::string(rgb.begin(), rgb.end());
}

// The header of a colour dump of w x 1 in 4-byte pixels: its words in the
// given byte order, a name filling it to `size` bytes, then `rest`.
std::string Dump(bool bigEndian, uint32_t size, int byteOrder, uint32_t redMask, const std::string& rest, int w = 1) {
  uint32_t words[25] = {size,
                        7,
                        2,
                        24,
                        static_cast<uint32_t>(w),
                        1,
                        0,
                        static_cast<uint32_t>(byteOrder),
                        32,
                        1,
                        32,
                        32,
                        4u * w,
                        4,
                        redMask,
                        0xFF00,
                        0xFF,
                        8,
                        0,
                        0,
                        static_cast<uint32_t>(w),
                        1,
                        0,
                        0,
                        0};
  std::string head(size < 100 ? 100 : size, '\0');
  for (int i = 0; i < 25; ++i) PutOrdered(reinterpret_cast<uint8_t*>(&head[4 * i]), words[i], 4, bigEndian);
  return head + rest;
}

class Xwd : public ::testing::Test {
 protected:
  void SetUp() override { XWDRegister(); }
  std::string Path(const std::string& name) const { return dir_.file(name); }
  FILE* Open(const std::string& bytes) {
    WriteFile(Path("case.xwd"), bytes);
    return XWDOpen(Path("case.xwd").c_str(), "r");
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(Xwd, DumpsOfOtherProgramsReadAsTheirSource) {
  struct Case {
    const char* command;  // source.ppm to out.xwd
    int colours;
    int depth, pixelBits;  // what the writer must have made
  } cases[] = {
      {"pnmtoxwd source.ppm > out.xwd", 20, 8, 8},
      {"pnmtoxwd -directcolor source.ppm > out.xwd", 30, 24, 32},
      {"convert source.ppm out.xwd", 30, 24, 24},
      {"convert source.ppm -type Palette out.xwd", 20, 8, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const std::vector<uint8_t> source = Source(c.colours);
    WriteFile(Path("source.ppm"), Ppm(source));
    ASSERT_TRUE(Make("cd '" + dir_.path() + "' && " + c.command));
    const std::string bytes = ReadFile(Path("out.xwd"));
    ASSERT_GT(bytes.size(), 100u);
    EXPECT_EQ(GetOrdered(reinterpret_cast<const uint8_t*>(bytes.data()) + 12, 4, true), uint32_t(c.depth));
    EXPECT_EQ(GetOrdered(reinterpret_cast<const uint8_t*>(bytes.data()) + 44, 4, true), uint32_t(c.pixelBits));
    FILE* fp = GDBOpen(Path("out.xwd").c_str(), "r");
    ASSERT_NE(fp, nullptr) << IMPErrString();
    EXPECT_EQ(ShownAsRgb(fp, XWDPctIO), source);
    GDBClose(fp);
  }
}

TEST_F(Xwd, DumpsWeCreateReadBackInNetpbm) {
  struct Case {
    int channels;
    const char* options;
    int lineBytes;
    size_t start;
  } cases[] = {{1, "", 12, 3183}, {1, "nolut", 12, 111}, {3, "", 40, 3183}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.channels) + c.options);
    const std::string path = Path("ours" + std::to_string(c.channels) + c.options + ".xwd");
    FILE* fp = XWDGDBCreate(path.c_str(), kW, kH, c.channels, 1, c.options);
    ASSERT_NE(fp, nullptr) << IMPErrString();
    std::vector<uint8_t> v(kW * kH * c.channels);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 7 + 3);
    const int list[3] = {1, 2, 3};
    GDBByteChanIO(fp, 1, 0, 0, kW, kH, v.data(), kW, kH, c.channels, list);
    const bool grey = c.channels == 1, tables = *c.options == '\0';
    EXPECT_EQ(XWDSegNext(fp, GDB_SEG_PCT, 0), grey && tables ? 1 : -1);
    EXPECT_EQ(XWDSegNext(fp, GDB_SEG_LUT, 2), !grey && tables ? 3 : -1);
    uint8_t table[768];
    if (tables) {
      ASSERT_EQ(grey ? XWDPctIO(fp, 0, 1, table) : XWDLutIO(fp, 0, 3, table), 0);
      for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], i);
    }
    GDBClose(fp);
    const std::string bytes = ReadFile(path);
    ASSERT_GE(bytes.size(), c.start + c.lineBytes * kH);
    EXPECT_EQ(GetOrdered(reinterpret_cast<const uint8_t*>(bytes.data()) + 48, 4, true), uint32_t(c.lineBytes));
    // The first pixel's bytes: grey, or blue, green, red and a spare byte.
    EXPECT_EQ(static_cast<uint8_t>(bytes[c.start]), grey ? v[0] : v[2]);
    if (!tables) continue;  // netpbm reads no dump without a colour map
    const std::string out = CommandOutput("xwdtopnm '" + path + "' 2>/dev/null");
    // Grey comes out in 16-bit samples, whose high byte is the colour's.
    std::vector<uint8_t> shown = AnyMapPixels(out);
    if (out.find("\n65535\n") != std::string::npos)
      for (size_t i = 0; i < shown.size() / 2; ++i) shown[i] = shown[2 * i];
    shown.resize(v.size());
    EXPECT_EQ(shown, v);
  }
}

TEST_F(Xwd, HeaderCases) {
  // A big-endian header: its size read least significant byte first is
  // far above any header's.
  FILE* fp = Open(Dump(true, 111, 1, 0xFF0000, "\1\2\3\4"));
  ASSERT_NE(fp, nullptr) << IMPErrString();
  EXPECT_EQ(ReadAll(fp), (std::vector<uint8_t>{2, 3, 4}));
  XWDClose(fp);
  // The red mask 00 FF 00 00 as stored: byte 1 of a pixel stored most
  // significant byte first, byte 2 of one stored least significant first.
  for (int order : {1, 0}) {
    fp = Open(Dump(true, 104, order, 0xFF0000, "\1\2\3\4"));
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(ReadAll(fp)[0], order == 1 ? 2 : 3);
    XWDClose(fp);
  }
  // The same in a little-endian header.
  fp = Open(Dump(false, 104, 0, 0xFF0000, "\1\2\3\4"));
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(ReadAll(fp), (std::vector<uint8_t>{3, 2, 1}));
  XWDClose(fp);
}

TEST_F(Xwd, DamagedDumpsFailClearly) {
  struct Case {
    const char* name;
    std::string bytes;
    int error;
  } cases[] = {
      {"truncated header", Dump(true, 104, 1, 0xFF0000, "").substr(0, 60), 177},
      {"header without a name", Dump(true, 100, 1, 0xFF0000, "\1\2\3\4"), 177},
      {"header of 209 bytes", Dump(true, 209, 1, 0xFF0000, "\1\2\3\4"), 177},
      {"width 0", Dump(true, 104, 1, 0xFF0000, "", 0), 19},
      {"width 2^31", Dump(true, 104, 1, 0xFF0000, "", INT32_MIN), 19},
      {"zero mask", Dump(true, 104, 1, 0, "\1\2\3\4"), 19},
      {"mask across bytes", Dump(true, 104, 1, 0xFFF000, "\1\2\3\4"), 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IMPSetErrno(0);
    EXPECT_EQ(Open(c.bytes), nullptr);
    EXPECT_EQ(IMPErrno(), c.error) << IMPErrString();
  }
  // Pixels cut short read zeros past the end.
  FILE* fp = Open(Dump(true, 104, 1, 0xFF0000, "\1\2", 2));
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(ReadAll(fp), (std::vector<uint8_t>{2, 0, 0, 0, 0, 0}));
  XWDClose(fp);
}

}  // namespace

}  // namespace xwd_test
