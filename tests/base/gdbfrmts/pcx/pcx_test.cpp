// PCX images: files of netpbm, ImageMagick and Pillow read as their
// source, files we write read back by netpbm, and the run-length cases.
#include "base/gdbfrmts/pcx/pcx.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "imagefiletools.h"
#include "testsupport.h"

namespace pcx_test {

namespace {

// A width of 13 leaves three unused bits at the end of a one-bit line of 2 bytes, so a reader that
// runs lines together or shows the padding gives a wrong picture.
constexpr int kW = 13, kH = 4;

// An RGB image of `colours` colours; grey when `grey`.
std::vector<uint8_t> Source(int colours, bool grey) {
  std::vector<uint8_t> v;
  for (int i = 0; i < kW * kH; ++i) {
    // Adding the row number shifts the pattern: pixel 13, the first of row 1, gets 91 + 1 = 92 of
    // 200 colours, not 91. Two colours are a case apart because the formulas below would give
    // green and near-yellow instead of black and white.
    const int c = (i * 7 + i / kW) % colours;
    if (colours == 2) {
      v.insert(v.end(), 3, static_cast<uint8_t>(c ? 255 : 0));
      continue;
    }
    // The first channel spreads the colours over 0 to 255 and alone keeps them distinct up to 256
    // colours. The other two may wrap: colour 60 gives 255 - 300 = -45, stored as 211.
    v.push_back(static_cast<uint8_t>(c * 255 / (colours - 1)));
    v.push_back(grey ? v.back() : static_cast<uint8_t>(255 - c * 5));
    v.push_back(grey ? v.back() : static_cast<uint8_t>(c * 3));
  }
  return v;
}
std::string Ppm(const std::vector<uint8_t>& rgb) {
  // The samples are appended as a byte range, so zero samples survive, and they start right after
  // the one newline behind 255.
  return "P6\n" + std::to_string(kW) + " " + std::to_string(kH) + "\n255\n" + std::string(rgb.begin(), rgb.end());
}

// A PCX header: `planes` planes of `bits` bits, `lineBytes` a plane line.
std::string Header(int w, int h, int bits, int planes, int lineBytes, int version = 5,
                   const std::string& palette16 = "") {
  std::string head(128, '\0');
  head[0] = 10;
  head[1] = static_cast<char>(version);
  head[2] = 1;
  head[3] = static_cast<char>(bits);
  // The header holds the last coordinate, not the size, low byte first, with the first coordinate
  // left at 0. Width 32767 is stored as 32766, bytes FE 7F; width 0 becomes -1, bytes FF FF, which
  // the damaged cases use.
  head[8] = static_cast<char>(w - 1);
  head[9] = static_cast<char>((w - 1) >> 8);
  head[10] = static_cast<char>(h - 1);
  head[11] = static_cast<char>((h - 1) >> 8);
  // As many bytes are replaced as are inserted, so the header stays 128 bytes long. A palette may
  // take up to 48 bytes, from 16 to 63, before it would run into the fields that follow.
  head.replace(16, palette16.size(), palette16);
  head[65] = static_cast<char>(planes);
  head[66] = static_cast<char>(lineBytes);
  head[67] = static_cast<char>(lineBytes >> 8);
  return head;
}

class Pcx : public ::testing::Test {
 protected:
  void SetUp() override { PCXRegister(); }
  std::string Path(const std::string& name) const { return dir_.file(name); }
  // Each call rewrites the same case.pcx, so a test closes one handle before it opens the next. A
  // null result is passed on, as the damaged cases expect it.
  FILE* Open(const std::string& bytes) {
    WriteFile(Path("case.pcx"), bytes);
    return PCXOpen(Path("case.pcx").c_str(), "r");
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(Pcx, FilesOfOtherProgramsReadAsTheirSource) {
  // The shell quote opened here stays open: each case appends its own save statement and the
  // closing quote.
  const std::string pil = "/usr/bin/python3 -c \"from PIL import Image; i = Image.open('source.ppm'); ";
  struct Case {
    std::string command;  // source.ppm to out.pcx
    int colours;
    bool grey;
    int planes, bits;  // what the writer must have made
  } cases[] = {
      {"ppmtopcx -24bit source.ppm > out.pcx", 200, false, 3, 8},
      {"ppmtopcx -8bit source.ppm > out.pcx", 40, false, 1, 8},
      {"ppmtopcx source.ppm > out.pcx", 12, false, 4, 1},
      {"ppmtopcx -packed source.ppm > out.pcx", 2, true, 1, 1},
      {"convert source.ppm -type TrueColor out.pcx", 200, false, 3, 8},
      {"convert source.ppm -type Palette out.pcx", 40, false, 1, 8},
      {pil + "i.save('out.pcx')\"", 200, false, 3, 8},
      {pil + "i.convert('L').save('out.pcx')\"", 50, true, 1, 8},
      {pil + "i.convert('P', palette=Image.ADAPTIVE).save('out.pcx')\"", 40, false, 1, 8},
      {pil + "i.convert('1').save('out.pcx')\"", 2, true, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const std::vector<uint8_t> source = Source(c.colours, c.grey);
    WriteFile(Path("source.ppm"), Ppm(source));
    // The output of the case before is removed, so that a command that writes nothing cannot pass
    // with an old picture.
    std::remove(Path("out.pcx").c_str());
    ASSERT_TRUE(Make("cd '" + dir_.path() + "' && " + c.command));
    const std::string bytes = ReadFile(Path("out.pcx"));
    ASSERT_GT(bytes.size(), 128u);
    // These two bytes show that the tool really made the layout the case is meant to cover.
    // Without them a tool that chose another depth would leave a reading path untested while the
    // pixels still matched.
    EXPECT_EQ(bytes[65], c.planes);
    EXPECT_EQ(bytes[3], c.bits);
    FILE* fp = GDBOpen(Path("out.pcx").c_str(), "r");
    ASSERT_NE(fp, nullptr) << IMPErrString();
    // Colours are compared rather than palette indices, because each writer is free to order its
    // palette as it likes.
    EXPECT_EQ(ShownAsRgb(fp, PCXPctIO), source);
    GDBClose(fp);
  }
}

TEST_F(Pcx, FilesWeCreateReadBackInNetpbm) {
  for (int channels : {1, 3}) {
    SCOPED_TRACE(channels);
    const std::string path = Path("ours" + std::to_string(channels) + ".pcx");
    FILE* fp = PCXCreate(path.c_str(), kW, kH, channels, 1, "");
    ASSERT_NE(fp, nullptr) << IMPErrString();
    std::vector<uint8_t> v(kW * kH * channels);
    // The first 20 samples are 200, which is above 191 and so must be written as a run even where
    // it stands alone. After them the values step by 29 and wrap, 20 * 29 = 580 giving 68, so
    // neighbours differ and no runs form.
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i < 20 ? 200 : i * 29);
    const int list[3] = {1, 2, 3};
    GDBByteChanIO(fp, 1, 0, 0, kW, kH, v.data(), kW, kH, channels, list);
    // The file is examined only after the close, and the close itself must report success.
    EXPECT_EQ(PCXClose(fp), 0);
    const std::string bytes = ReadFile(path);
    if (channels == 1) {
      // No palette given: a grey ramp after the marker.
      ASSERT_GT(bytes.size(), 769u);
      // The palette block is 769 bytes, one marker and 256 triples, counted back from the end
      // because the length of the coded pixels varies.
      EXPECT_EQ(bytes[bytes.size() - 769], 12);
      // The + 1 picks the second byte of each triple. The cast matters from entry 128 on, where a
      // signed char would compare as negative.
      for (int i = 0; i < 256; ++i) ASSERT_EQ(static_cast<uint8_t>(bytes[bytes.size() - 768 + 3 * i + 1]), i);
    }
    std::vector<uint8_t> rgb;
    // The netpbm tool gives three samples a pixel, so a grey sample is expected three times;
    // three-channel data is already in that order.
    for (uint8_t s : v) rgb.insert(rgb.end(), channels == 1 ? 3 : 1, s);
    EXPECT_EQ(AnyMapPixels(CommandOutput("pcxtoppm '" + path + "' 2>/dev/null")), rgb);
  }
}

TEST_F(Pcx, RunLengthCodes) {
  // Reading: a run of three 7s and a literal 191.
  FILE* fp = Open(Header(4, 1, 8, 1, 4, 3) + "\xC3\x07\xBF");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  // C3 has its two top bits set, so its low six bits are a count of 3 for the byte that follows.
  // BF is 191, the largest byte without both bits, and stands for itself.
  EXPECT_EQ(ReadAll(fp), (std::vector<uint8_t>{7, 7, 7, 191}));
  PCXClose(fp);

  // Writing: runs, a literal that looks like a run, and a long run split.
  struct Case {
    std::vector<uint8_t> line;
    // C3 05 is three 5s, C1 C8 is a run of one for 200, which would otherwise read as a count, and
    // 09 is literal. A count has six bits, so seventy 4s become FF 04 for 63 and C7 04 for the
    // other 7.
    std::string encoded;
  } cases[] = {
      {{5, 5, 5, 200, 9}, "\xC3\x05\xC1\xC8\x09"},
      {std::vector<uint8_t>(70, 4), "\xFF\x04\xC7\x04"},
  };
  for (const Case& c : cases) {
    const int w = static_cast<int>(c.line.size());
    const std::string path = Path("w" + std::to_string(w) + ".pcx");
    // Three channels are used because such a file ends with its pixels: the whole rest after the
    // header can be compared, with no palette behind it.
    fp = PCXCreate(path.c_str(), w, 1, 3, 1, "");
    ASSERT_NE(fp, nullptr);
    std::vector<uint8_t> pixels;
    // The same value goes to all three channels, so each plane must give the same code.
    for (uint8_t s : c.line) pixels.insert(pixels.end(), 3, s);
    const int list[3] = {1, 2, 3};
    GDBByteChanIO(fp, 1, 0, 0, w, 1, pixels.data(), w, 1, 3, list);
    PCXClose(fp);
    // Three separate copies show that a run ends with its plane: seventy 4s in each plane are not
    // joined into one run of 210. The odd width 5 also gets no padding byte.
    EXPECT_EQ(ReadFile(path).substr(128), c.encoded + c.encoded + c.encoded);
  }
}

TEST_F(Pcx, PalettesAndPlanes) {
  // A bit file whose header palette is black twice reads black and white.
  FILE* fp = Open(Header(8, 1, 1, 1, 1) + "\x0F");
  ASSERT_NE(fp, nullptr);
  uint8_t table[768];
  ASSERT_EQ(PCXPctIO(fp, 0, 1, table), 0);
  // The table holds 256 reds, then 256 greens, then 256 blues, so entries 0 and 1 of each part are
  // the colours of a clear and a set bit.
  EXPECT_EQ(std::vector<uint8_t>({table[0], table[1], table[256], table[257], table[512], table[513]}),
            std::vector<uint8_t>({0, 255, 0, 255, 0, 255}));
  // The leftmost pixel is the highest bit: 0F gives four 0s, then four 1s.
  EXPECT_EQ(ReadAll(fp), (std::vector<uint8_t>{0, 0, 0, 0, 1, 1, 1, 1}));
  // The last argument is the segment to continue after, so 0 asks for the first one and -1 says
  // that there are no more.
  EXPECT_EQ(PCXSegNext(fp, GDB_SEG_PCT, 0), 1);
  EXPECT_EQ(PCXSegNext(fp, GDB_SEG_PCT, 1), -1);
  PCXClose(fp);

  // An 8-bit palette from the file's end after the marker 12, else from 16.
  const std::string header16 = std::string("\x01\x02\x03", 3) + std::string(45, '\x09');
  std::string end(768, '\0');
  // The file stores its palette as triples, so bytes 0, 1 and 2 are the three parts of entry 0 and
  // come out at table positions 0, 256 and 512.
  end[0] = 40, end[256 * 0 + 1] = 41, end[2] = 42;
  for (bool marked : {true, false}) {
    SCOPED_TRACE(marked);
    // The explicit length 2 keeps the leading zero pixel, which would end a plain literal. Only
    // the marker byte differs between the two files, so it alone decides which palette is taken.
    fp = Open(Header(2, 1, 8, 1, 2, 5, header16) + std::string("\x00\x01", 2) + (marked ? "\x0C" : "\x0D") + end);
    ASSERT_NE(fp, nullptr) << IMPErrString();
    ASSERT_EQ(PCXPctIO(fp, 0, 1, table), 0);
    EXPECT_EQ(table[0], marked ? 40 : 1);
    EXPECT_EQ(table[256], marked ? 41 : 2);
    PCXClose(fp);
  }

  // Three planes of odd width 5 in 6-byte lines: channel 2 is bytes 6 to 10.
  fp = Open(Header(5, 1, 8, 3, 6) +
            std::string("\x01\x02\x03\x04\x05\x00\x0A\x0B\x0C\x0D\x0E\x00\x15\x16\x17\x18\x19\x00", 18));
  ASSERT_NE(fp, nullptr);
  const std::vector<uint8_t> v = ReadAll(fp);
  // Pixels come back interleaved, so channel 2 of pixel x is at 3x + 1. The sixth byte of each
  // plane line is padding and must not shift the next plane.
  EXPECT_EQ(std::vector<uint8_t>({v[1], v[4], v[7], v[10], v[13]}), std::vector<uint8_t>({10, 11, 12, 13, 14}));
  EXPECT_EQ(PCXSegNext(fp, GDB_SEG_PCT, 0), -1);
  PCXClose(fp);

  // Four bit planes make 16 colours: plane p gives bit p.
  fp = Open(Header(8, 1, 1, 4, 1) + std::string("\x80\x80\x00\x80", 4));
  ASSERT_NE(fp, nullptr);
  // The first pixel is the top bit of each plane byte, set in planes 0, 1 and 3 but not in 2. The
  // byte 80 is below C0, so it is read as a literal.
  EXPECT_EQ(ReadAll(fp)[0], 1 + 2 + 8);
  PCXClose(fp);
}

TEST_F(Pcx, CreationAndWritesRefusedWhereTheyWouldBeLost) {
  IMPSetErrno(0);
  EXPECT_EQ(PCXCreate(Path("two.pcx").c_str(), 4, 4, 2, 1, ""), nullptr);
  EXPECT_NE(std::string(IMPErrString()).find("PCX only supports 1 or 3 bands"), std::string::npos);

  // Lines out of order would land in the wrong place.
  FILE* fp = PCXCreate(Path("order.pcx").c_str(), 4, 3, 1, 1, "");
  ASSERT_NE(fp, nullptr);
  uint8_t line[4] = {1, 2, 3, 4};
  const int list[1] = {1};
  IMPSetErrno(0);
  GDBByteChanIO(fp, 1, 0, 1, 4, 1, line, 4, 1, 1, list);
  EXPECT_EQ(IMPErrno(), 19);
  GDBByteChanIO(fp, 1, 0, 0, 4, 1, line, 4, 1, 1, list);
  PCXClose(fp);
  // One line of four literals is all the pixel data: the refused line left no bytes, and the lines
  // never written are not filled in on closing.
  EXPECT_EQ(ReadFile(Path("order.pcx")).size(), 128u + 4 + 769);

  // A file that was opened takes no lines: they would follow its palette.
  fp = PCXOpen(Path("order.pcx").c_str(), "r+");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  IMPSetErrno(0);
  GDBByteChanIO(fp, 1, 0, 0, 4, 1, line, 4, 1, 1, list);
  EXPECT_EQ(IMPErrno(), 46);
  PCXClose(fp);
}

TEST_F(Pcx, DamagedFilesFailClearlyOrReadZeros) {
  struct Case {
    const char* name;
    std::string bytes;
    bool opens;  // and reads zeros past the end
  } cases[] = {
      {"truncated header", Header(4, 1, 8, 1, 4).substr(0, 60), false},
      {"0 bits", Header(4, 1, 0, 1, 4), false},
      {"3 planes of 4 bits", Header(4, 1, 4, 3, 2), false},
      {"width 0", Header(0, 1, 8, 1, 4), false},
      {"lines too short", Header(9, 1, 8, 1, 4), false},
      {"cut data", Header(6, 3, 8, 1, 6) + "\xC2", true},
      {"largest sizes", Header(32767, 32767, 8, 3, 32767), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IMPSetErrno(0);
    FILE* fp = Open(c.bytes);
    if (!c.opens) {
      EXPECT_EQ(fp, nullptr);
      // The error number was cleared before this open, so the 19 belongs to this case and not to
      // the one before.
      EXPECT_EQ(IMPErrno(), 19) << IMPErrString();
      continue;
    }
    ASSERT_NE(fp, nullptr) << IMPErrString();
    int w = 0, h = 0, channels = 0;
    GDBSizeInfo(fp, &w, &h, &channels);
    // The buffer starts at 99 so that zeros can only come from the read, and its size follows the
    // channels the file reports, 1 or 3.
    std::vector<uint8_t> v(6 * channels, 99);
    const int list[3] = {1, 2, 3};
    GDBByteChanIO(fp, 0, 0, 2, 6, 1, v.data(), 6, 1, channels, list);
    EXPECT_EQ(v, std::vector<uint8_t>(v.size(), 0));
    PCXClose(fp);
  }
}

}  // namespace

}  // namespace pcx_test
