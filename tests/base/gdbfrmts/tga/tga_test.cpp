// TARGA images: files of netpbm, ImageMagick and Pillow read as their
// source, files we write read back by netpbm, and the header's cases.
#include "base/gdbfrmts/tga/tga.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/low/imperror.h"
#include "imagefiletools.h"
#include "testsupport.h"

namespace tga_test {

namespace {

constexpr int kW = 7, kH = 3;

std::vector<uint8_t> Source(int channels) { return SampleRamp(kW * kH * channels, 37, 11); }
std::string AnyMap(int channels, const std::vector<uint8_t>& v) {
  return std::string(channels == 3 ? "P6" : "P5") + "\n" + std::to_string(kW) + " " + std::to_string(kH) + "\n255\n" +
         std::string(v.begin(), v.end());
}

// A TARGA header and what follows it.
std::string TgaFile(int type, int w, int h, int depth, int descriptor, const std::string& rest, int idLength = 0) {
  // The fields not set here stay zero, among them the colour map's and the image origin. Sizes go
  // low byte first: a width of 65535 becomes FF FF, one of 1 becomes 01 00.
  uint8_t head[18] = {static_cast<uint8_t>(idLength), 0, static_cast<uint8_t>(type)};
  head[12] = static_cast<uint8_t>(w);
  head[13] = static_cast<uint8_t>(w >> 8);
  head[14] = static_cast<uint8_t>(h);
  head[15] = static_cast<uint8_t>(h >> 8);
  head[16] = static_cast<uint8_t>(depth);
  head[17] = static_cast<uint8_t>(descriptor);
  // The length of 18 is given because the header holds zero bytes, at which a C string would end.
  // The id text lies between header and pixels, so 10 id bytes move the pixels to offset 28.
  return std::string(reinterpret_cast<char*>(head), 18) + std::string(static_cast<size_t>(idLength), 'i') + rest;
}

class Tga : public ::testing::Test {
 protected:
  void SetUp() override { TGARegister(); }
  std::string Path(const std::string& name) const { return dir_.file(name); }
  // Each call writes the same case.tga, so a test closes one handle before it opens the next.
  // TGAOpen is called directly, without GDBOpen's choice of driver.
  FILE* Open(const std::string& bytes, const char* mode = "r") {
    WriteFile(Path("case.tga"), bytes);
    return TGAOpen(Path("case.tga").c_str(), mode);
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(Tga, FilesOfOtherProgramsReadAsTheirSource) {
  const char* const pil = "/usr/bin/python3 -c \"from PIL import Image; ";
  struct Case {
    int channels;  // of the source
    std::string command;
    bool flipped = false;  // netpbm and Pillow read the file upside down too
  } cases[] = {
      {3, "pamtotga -norle -rgb source.pnm > out.tga"},
      {1, "pamtotga -norle source.pnm > out.tga"},
      {3, "convert source.pnm -compress none out.tga", true},
      {3, std::string(pil) + "Image.open('source.pnm').save('out.tga')\""},
      {1, std::string(pil) + "Image.open('source.pnm').save('out.tga')\""},
      {3, std::string(pil) + "Image.open('source.pnm').convert('RGBA').save('out.tga')\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    std::vector<uint8_t> source = Source(c.channels);
    WriteFile(Path("source.pnm"), AnyMap(c.channels, source));
    std::remove(Path("out.tga").c_str());
    if (c.flipped)
      for (int y = 0; y < kH / 2; ++y)
        std::swap_ranges(source.begin() + y * kW * 3, source.begin() + (y + 1) * kW * 3,
                         source.begin() + (kH - 1 - y) * kW * 3);
    ASSERT_TRUE(Make("cd '" + dir_.path() + "' && " + c.command));
    FILE* fp = GDBOpen(Path("out.tga").c_str(), "r");
    ASSERT_NE(fp, nullptr) << IMPErrString();
    int channels = 0;
    EXPECT_EQ(ReadAll(fp, nullptr, nullptr, &channels), source);
    // The RGBA file counts as three channels too: its alpha is not handed on.
    EXPECT_EQ(channels, c.channels);
    GDBClose(fp);
  }
}

TEST_F(Tga, RunLengthAndColourMappedFilesFailWithTheirKind) {
  WriteFile(Path("source.pnm"), AnyMap(3, Source(3)));
  struct Case {
    const char* options;
    // pamtotga run-length codes unless told -norle, so the first two cases are RLE files. The
    // third turns that off, which leaves the colour map as the cause.
    const char* kind;
  } cases[] = {{"-rgb", "RLE"}, {"", "RLE"}, {"-cmap -norle", "ColorMap"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_TRUE(Make("cd '" + dir_.path() + "' && pamtotga " + c.options + " source.pnm > out.tga"));
    // Cleared so that 177 must come from this open and not from the case before. Both kinds give
    // the same number, and only the text tells them apart.
    IMPSetErrno(0);
    EXPECT_EQ(GDBOpen(Path("out.tga").c_str(), "r"), nullptr);
    EXPECT_EQ(IMPErrno(), 177);
    const std::string text = IMPErrString();
    EXPECT_NE(text.find(c.kind), std::string::npos) << text;
  }
}

TEST_F(Tga, FilesWeCreateReadBackInNetpbm) {
  for (int channels : {1, 3}) {
    SCOPED_TRACE(channels);
    const std::string path = Path("ours" + std::to_string(channels) + ".tga");
    FILE* fp = TGACreate(path.c_str(), kW, kH, channels, 1, "");
    ASSERT_NE(fp, nullptr) << IMPErrString();
    std::vector<uint8_t> v = Source(channels);
    const int list[3] = {1, 2, 3};
    GDBByteChanIO(fp, 1, 0, 0, kW, kH, v.data(), kW, kH, channels, list);
    EXPECT_EQ(ReadAll(fp), v);
    GDBClose(fp);
    const std::string bytes = ReadFile(path);
    ASSERT_GE(bytes.size(), 18u + v.size());
    // Type 3 is uncompressed grey and type 2 uncompressed true colour. Descriptor 0x20 says the
    // first stored line is the top one.
    EXPECT_EQ(bytes[2], channels == 1 ? 3 : 2);
    EXPECT_EQ(bytes[17], 0x20);
    if (channels == 1) {
      // The last line starts at offset 18 + 14 = 32 when lines are stored top-down. Grey alone is
      // compared, since colour pixels are stored blue first.
      EXPECT_EQ(bytes.substr(18 + 2 * kW, kW), std::string(v.begin() + 2 * kW, v.begin() + 3 * kW));
    }
    std::vector<uint8_t> rgb;
    for (uint8_t s : v) rgb.insert(rgb.end(), channels == 1 ? 3 : 1, s);
    EXPECT_EQ(AnyMapPixels(CommandOutput("tgatoppm '" + path + "' 2>/dev/null")), rgb);
  }
}

TEST_F(Tga, PixelLayouts) {
  struct Case {
    const char* name;
    std::string bytes;
    // Five-bit samples move up three bits: 31 becomes 31 * 8 = 248, not 255. The 0x001F case gives
    // its string a length because its second byte is zero. Four-byte pixels lose their last byte
    // whether or not the descriptor counts it as attribute bits.
    std::vector<uint8_t> rgb;  // the one pixel
  } cases[] = {
      {"16 bits 0x7FFF", TgaFile(2, 1, 1, 16, 1, "\xFF\x7F"), {248, 248, 248}},
      {"16 bits 0x001F", TgaFile(2, 1, 1, 16, 1, std::string("\x1F\0", 2)), {0, 0, 248}},
      {"32 bits, 8 attribute bits", TgaFile(2, 1, 1, 32, 8, "\x01\x02\x03\x04"), {3, 2, 1}},
      {"32 bits, none", TgaFile(2, 1, 1, 32, 0, "\x01\x02\x03\x04"), {3, 2, 1}},
      {"id of 10 bytes", TgaFile(2, 1, 1, 24, 0, "\x05\x06\x07", 10), {7, 6, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FILE* fp = Open(c.bytes);
    ASSERT_NE(fp, nullptr) << IMPErrString();
    EXPECT_EQ(ReadAll(fp), c.rgb);
    TGAClose(fp);
  }
  // Bottom-up lines: image line 0 is the file's last line, red its third byte.
  FILE* fp = Open(TgaFile(2, 2, 2, 24, 0, "abcdefABCDEF"));
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(ReadAll(fp), (std::vector<uint8_t>{'C', 'B', 'A', 'F', 'E', 'D', 'c', 'b', 'a', 'f', 'e', 'd'}));
  TGAClose(fp);
}

TEST_F(Tga, UpdateAccess) {
  const std::string sixteen = TgaFile(2, 1, 1, 16, 1, "\xFF\x7F");
  IMPSetErrno(0);
  EXPECT_EQ(Open(sixteen, "r+"), nullptr);
  EXPECT_EQ(IMPErrno(), 177);
  EXPECT_NE(std::string(IMPErrString()).find("ImageType 2 not supported for update access."), std::string::npos);
  // The same bytes open for reading, so the mode and not the layout caused the refusal.
  FILE* fp = Open(sixteen, "r");
  ASSERT_NE(fp, nullptr);
  TGAClose(fp);

  // Line 0 of a bottom-up file is its last line; nothing else changes.
  fp = Open(TgaFile(2, 2, 2, 24, 0, "abcdefABCDEF"), "r+");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  // Given as red, green, blue; the file holds blue first, so 1 2 3 is found as 3 2 1.
  uint8_t line[6] = {1, 2, 3, 4, 5, 6};
  const int list[3] = {1, 2, 3};
  GDBByteChanIO(fp, 1, 0, 0, 2, 1, line, 2, 1, 3, list);
  TGAClose(fp);
  EXPECT_EQ(ReadFile(Path("case.tga")).substr(18), std::string("abcdef\3\2\1\6\5\4"));
}

TEST_F(Tga, DamagedFilesFailClearlyOrReadZeros) {
  struct Case {
    const char* name;
    std::string bytes;
    int error;  // 0: opens and reads zeros past the end
  } cases[] = {
      {"truncated header", TgaFile(2, 1, 1, 24, 0, "").substr(0, 10), 19},
      {"width 0", TgaFile(2, 0, 1, 24, 0, "abc"), 19},
      {"height 0", TgaFile(3, 4, 0, 8, 0, "abc"), 19},
      {"15 attribute bits", TgaFile(2, 1, 1, 16, 15, "ab"), 177},
      {"8-bit colour", TgaFile(2, 1, 1, 8, 0, "a"), 177},
      {"16-bit grey", TgaFile(3, 1, 1, 16, 0, "ab"), 177},
      {"cut pixels", TgaFile(2, 3, 2, 24, 0x20, "\1\2\3"), 0},
      {"largest sizes, no pixels", TgaFile(3, 65535, 65535, 8, 0, ""), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IMPSetErrno(0);
    FILE* fp = Open(c.bytes);
    if (c.error) {
      EXPECT_EQ(fp, nullptr);
      EXPECT_EQ(IMPErrno(), c.error) << IMPErrString();
      continue;
    }
    ASSERT_NE(fp, nullptr) << IMPErrString();
    // Three pixels of up to three channels, filled with 99 so that a zero must have been put there
    // by the read.
    std::vector<uint8_t> v(9, 99);
    const int list[3] = {1, 2, 3};
    int channels = 0, w = 0, h = 0;
    GDBSizeInfo(fp, &w, &h, &channels);
    GDBByteChanIO(fp, 0, 0, h - 1, 3, 1, v.data(), 3, 1, channels, list);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[channels * 3 - 1], 0);
    TGAClose(fp);
  }
}

}  // namespace

}  // namespace tga_test
