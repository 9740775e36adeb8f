// Portable any-maps: maps of netpbm, Pillow, GDAL and ImageMagick read as
// their source, maps we write read back by Pillow, and the header's cases.
#include "base/gdbfrmts/ppm/ppm.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanio.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "imagefiletools.h"
#include "testsupport.h"

namespace ppm_test {

namespace {

// The commands below spell out the same 11 and 3, so both must change together. Eleven is no
// multiple of eight, so a line of bits ends inside a byte.
constexpr int kW = 11, kH = 3;

std::vector<uint8_t> Samples(int channels) { return SampleRamp(kW * kH * channels, 41, 10); }

class Ppm : public ::testing::Test {
 protected:
  void SetUp() override { PPMDBRegister(); }
  std::string Path(const std::string& name) const { return dir_.file(name); }
  FILE* Open(const std::string& bytes) {
    WriteFile(Path("case.pnm"), bytes);
    return PPMDBOpen(Path("case.pnm").c_str(), "r");
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(Ppm, MapsOfOtherProgramsReadAsTheirSource) {
  // The shell quote and the call to frombytes are left open; each case supplies the mode, the size
  // and the data, then closes both.
  const std::string pil = "/usr/bin/python3 -c \"from PIL import Image; i = Image.frombytes(";
  struct Case {
    int channels;
    std::string command;  // source.raw (samples) to out.pnm
  } cases[] = {
      {3, "rawtoppm 11 3 source.raw > out.pnm"},
      {1, "rawtopgm 11 3 source.raw > out.pnm"},
      {3, pil + "'RGB', (11, 3), open('source.raw', 'rb').read()); i.save('out.pnm')\""},
      {1, pil + "'L', (11, 3), open('source.raw', 'rb').read()); i.save('out.pnm')\""},
      {3, "convert -size 11x3 -depth 8 rgb:source.raw out.ppm && gdal_translate -q -of PNM out.ppm out.pnm"},
      {1, "convert -size 11x3 -depth 8 gray:source.raw out.pgm && gdal_translate -q -of PNM out.pgm out.pnm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const std::vector<uint8_t> source = Samples(c.channels);
    WriteFile(Path("source.raw"), std::string(source.begin(), source.end()));
    ASSERT_TRUE(Make("cd '" + dir_.path() + "' && " + c.command));
    FILE* fp = GDBOpen(Path("out.pnm").c_str(), "r");
    ASSERT_NE(fp, nullptr) << IMPErrString();
    int channels = 0;
    // The samples have no palette between them and the picture, so they are compared with the raw
    // source byte for byte.
    EXPECT_EQ(ReadAll(fp, nullptr, nullptr, &channels), source);
    EXPECT_EQ(channels, c.channels);
    GDBClose(fp);
  }
  // Bitmaps of netpbm and Pillow: their set bits are their black pixels.
  WriteFile(Path("bits.pbm"), std::string("P1\n11 1\n1 0 1 1 0 0 0 0 0 0 1\n"));
  for (const char* command :
       {"pnmtopnm bits.pbm > out.pnm",
        "/usr/bin/python3 -c \"from PIL import Image; Image.open('bits.pbm').save('out.pnm')\""}) {
    SCOPED_TRACE(command);
    ASSERT_TRUE(Make("cd '" + dir_.path() + "' && " + command));
    FILE* fp = GDBOpen(Path("out.pnm").c_str(), "r");
    ASSERT_NE(fp, nullptr) << IMPErrString();
    uint8_t bits[2] = {};
    GDBBitmapIO(fp, 0, 1, 0, 0, 11, 1, bits, 11, 1);
    // The first eight bits, 1 0 1 1 0 0 0 0, are B0 with the leftmost pixel in the highest bit.
    // The last three, 0 0 1, are 20 in the top of the second byte, and the mask leaves out the
    // five bits that belong to no pixel.
    EXPECT_EQ(bits[0], 0xB0);
    EXPECT_EQ(bits[1] & 0xE0, 0x20);
    GDBClose(fp);
  }
}

TEST_F(Ppm, SixteenBitMapsReadAsSixteenBitSamples) {
  struct Case {
    const char* command;
    int channels;
  } cases[] = {
      {"convert -size 11x3 -depth 8 rgb:source.raw -depth 16 out.pnm", 3},
      {"gdal_create -q -of PNM -ot UInt16 -outsize 11 3 -bands 1 -burn 777 out.pnm", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const std::vector<uint8_t> source = Samples(3);
    WriteFile(Path("source.raw"), std::string(source.begin(), source.end()));
    // An output left by the first case would hide a failure of the second command, so it is
    // removed.
    std::remove(Path("out.pnm").c_str());
    ASSERT_TRUE(Make("cd '" + dir_.path() + "' && " + c.command));
    FILE* fp = GDBOpen(Path("out.pnm").c_str(), "r");
    ASSERT_NE(fp, nullptr) << IMPErrString();
    EXPECT_EQ(GDBChanType(fp, 1), 3);
    std::vector<int32_t> v(kW * kH * c.channels);
    const int list[3] = {1, 2, 3};
    GDBIntChanIO(fp, 0, 0, 0, kW, kH, v.data(), kW, kH, c.channels, list);
    // Going from 8 to 16 bits multiplies by 257, so 255 becomes 65535 and both bytes of a sample
    // are equal. Such samples cannot show a wrong byte order; 777 can, as its bytes 03 09 would
    // read as 2307 when swapped.
    for (size_t i = 0; i < v.size(); ++i) ASSERT_EQ(v[i], c.channels == 3 ? source[i] * 257 : 777) << i;
    GDBClose(fp);
  }
}

TEST_F(Ppm, MapsWeCreateReadBackInPillow) {
  FILE* fp = PPMDBCreate(Path("ours.ppm").c_str(), 3, 2, 3, 1, "");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  std::vector<uint8_t> v(18);
  // The values run from 10 to 231 without wrapping, so all 18 differ and a misplaced sample shows.
  // The first is 10, the code of a newline, right after the header's own newline.
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 13 + 10);
  const int list[3] = {1, 2, 3};
  GDBByteChanIO(fp, 1, 0, 0, 3, 2, v.data(), 3, 2, 3, list);
  GDBClose(fp);
  const std::string bytes = ReadFile(Path("ours.ppm"));
  const std::string header = "P6\n# Created by a ZYQ GDB method\n3 2\n255\n";
  // The header is compared as exact text, with its comment line, which Pillow then has to skip to
  // get at the samples.
  EXPECT_EQ(bytes.substr(0, header.size()), header);
  EXPECT_EQ(CommandOutput("/usr/bin/python3 -c \"from PIL import Image; print(list(Image.open('" + Path("ours.ppm") +
                          "').tobytes()))\""),
            "[10, 23, 36, 49, 62, 75, 88, 101, 114, 127, 140, 153, 166, 179, 192, 205, 218, 231]\n");

  IMPSetErrno(0);
  EXPECT_EQ(PPMDBCreate(Path("two.ppm").c_str(), 3, 2, 2, 1, ""), nullptr);
  // Two channels fit neither the grey nor the colour map, so the creation is refused with a
  // message that names the count.
  EXPECT_EQ(IMPErrno(), 49);
  EXPECT_NE(std::string(IMPErrString()).find("PNM files cannot have 2 channels"), std::string::npos);
}

TEST_F(Ppm, HeaderCases) {
  // A comment line; channel 2 of pixel (1, 0) is the fifth data byte.
  FILE* fp = Open("P6\n# made by hand\n3 2\n255\n" + std::string("abcdefghijklmnopqr"));
  ASSERT_NE(fp, nullptr) << IMPErrString();
  EXPECT_EQ(ReadAll(fp)[4], 'e');
  PPMDBClose(fp);
  // A first sample of 10 is data, not the newline after the maximum.
  fp = Open("P5\n2 1\n255\n\n\x07");
  ASSERT_NE(fp, nullptr);
  // Just one white-space byte parts the maximum from the samples. Skipping all of them would lose
  // the 10 and move the 7 to the first pixel.
  EXPECT_EQ(ReadAll(fp), (std::vector<uint8_t>{10, 7}));
  PPMDBClose(fp);
  // A comment after the width, the height on the next line.
  fp = Open("P5\n2 # two wide\n1\n255\nxy");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  EXPECT_EQ(ReadAll(fp), (std::vector<uint8_t>{'x', 'y'}));
  PPMDBClose(fp);
  // A bitmap of width 10 takes 2 bytes a line and offers segment 1.
  fp = Open("P4\n10 2\n" + std::string("\xFF\xC0\x80\x00", 4));
  ASSERT_NE(fp, nullptr);
  // The last argument is the segment to continue after: 0 finds segment 1, and after 1 there is
  // nothing more.
  EXPECT_EQ(PPMDBSegNext(fp, GDB_SEG_BITMAP, 0), 1);
  EXPECT_EQ(PPMDBSegNext(fp, GDB_SEG_BITMAP, 1), -1);
  uint8_t bits[3] = {};
  GDBBitmapIO(fp, 0, 1, 0, 0, 10, 2, bits, 10, 2);
  // In the file each line starts on a new byte, but the buffer packs 20 bits without a gap. Ten
  // set bits from the first line are followed at once by the single one of the second: FF, then 11
  // and 1 as E0, then 00.
  EXPECT_EQ(std::vector<uint8_t>(bits, bits + 3), (std::vector<uint8_t>{0xFF, 0xE0, 0x00}));
  PPMDBClose(fp);
  // Text samples are not ours, but their user learns why.
  EXPECT_EQ(PPMDBTestOpen(ProbeOf("P3\n2 1\n255\n1 2 3 4 5 6\n").get()), 0);
  EXPECT_EQ(PPMDBTestOpen(ProbeOf("P6\n2 1\n255\nabcdef").get()), 1);
  WriteFile(Path("plain.ppm"), "P3\n2 1\n255\n1 2 3 4 5 6\n");
  char* reason = nullptr;
  EXPECT_EQ(GDBTestRefusal(Path("plain.ppm").c_str(), &reason), PPM_FORMAT);
  const std::string told = reason ? reason : "";
  // The reason is allocated for the caller, so it is copied into a string first and then released
  // with free; it may also be null.
  std::free(reason);
  EXPECT_NE(told.find("Plain any-maps (P3)"), std::string::npos) << told;
}

TEST_F(Ppm, DamagedMapsFailClearly) {
  struct Case {
    const char* name;
    std::string bytes;
    // The two huge maps differ in whether their size fits a signed 64-bit offset. With three
    // channels 3 * 2147483647 * 2147483647 is about 1.4e19, above the limit of 9.2e18, and is
    // refused; with one channel it is about 4.6e18 and opens.
    int error;  // 0: opens and reads zeros past the end
  } cases[] = {
      {"cut in the header", "P6\n3 2", 34},
      {"width 0", "P6\n0 2\n255\nabc", 34},
      {"width 2^31", "P5\n2147483648 2\n255\nabc", 34},
      {"width not a number", "P5\nabc 2\n255\nabc", 34},
      {"header past 256 bytes", "P5\n#" + std::string(300, 'c') + "\n2 1\n255\nab", 34},
      {"not a map", "P9\n2 1\n255\nab", 19},
      {"cut samples", "P5\n4 1\n255\nab", 0},
      {"past any file", "P6\n2147483647 2147483647\n255\n", 19},
      {"largest sizes", "P5\n2147483647 2147483647\n255\n", 0},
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
    // The 9s make sure that the zeros come from the read and were not there before.
    uint8_t v[2] = {9, 9};
    const int list[1] = {1};
    GDBByteChanIO(fp, 0, 2, 0, 2, 1, v, 2, 1, 1, list);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 0);
    PPMDBClose(fp);
  }
}

}  // namespace

}  // namespace ppm_test
