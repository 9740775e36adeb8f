// ERDAS images: files that GDAL writes read pixel for pixel, files we write
// read back in GDAL, and the header's cases one by one.
#include "base/gdbfrmts/erdas/erdas.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "testsupport.h"

namespace erdas_test {

namespace {

// The sample of band b (from 1) at (x, y) of the images of these tests;
// 16-bit values stay below 32768, where GDAL's signed samples and ours
// agree.
int Sample(int bits, int b, int x, int y) {
  // The largest 16-bit value in the 37 x 5 images is at band 3, x 36, y 4: 4428 + 1828 + 3000 =
  // 9256, so those never wrap. The 8-bit values do: the same place gives 454 % 256 = 198.
  return bits == 8 ? (x * 7 + y * 13 + b * 50) % 256 : (x * 123 + y * 457 + b * 1000) % 32768;
}
// The same as a Python expression over x, y and b.
std::string SampleExpr(int bits) {
  // Has to change together with Sample. No operand is negative, so the remainder is the same in
  // Python and in C++.
  return bits == 8 ? "(x * 7 + y * 13 + b * 50) % 256" : "(x * 123 + y * 457 + b * 1000) % 32768";
}

// Samples come back line by line, then pixel by pixel, with the channels of a pixel side by side.
// Expected uses the same order, so the two vectors compare directly.
std::vector<int32_t> ReadAll(FILE* fp, int pixels, int lines, int channels) {
  std::vector<int32_t> v(static_cast<size_t>(pixels) * lines * channels, -1);
  // The list names three channels, so callers may ask for three at most.
  const int list[3] = {1, 2, 3};
  GDBIntChanIO(fp, 0, 0, 0, pixels, lines, v.data(), pixels, lines, channels, list);
  return v;
}

// The channel loop is innermost to match the interleaved buffer that ReadAll fills.
std::vector<int32_t> Expected(int bits, int pixels, int lines, int channels) {
  std::vector<int32_t> v;
  for (int y = 0; y < lines; ++y)
    for (int x = 0; x < pixels; ++x)
      for (int b = 1; b <= channels; ++b) v.push_back(Sample(bits, b, x, y));
  return v;
}

// A header written byte by byte, little-endian unless told otherwise.
struct Header {
  // Must be six characters, or the replacement in Bytes would shift the fields and change the
  // length of 128. The exact text "HEADER" also switches the sizes to reals.
  std::string magic = "HEAD74";
  // In these tests a pack of 0 goes with 8-bit pixels, 1 with 4-bit pixels, which are refused, and
  // 2 with 16-bit pixels.
  int pack = 0, channels = 1, mapType = 1;
  int32_t pixels = 4, lines = 2;
  float realPixels = 0, realLines = 0;  // "HEADER" files
  float x = 0, y = 0, xSize = 1, ySize = 1;
  // Applies to every number in the header, the reals included; the text of the magic is not
  // affected.
  bool big = false;

  // Writes the lowest bytes of v, from the least significant up, and mirrors their places for
  // big-endian. A channel count of 3 in two bytes becomes 03 00, or 00 03 when big is set.
  void Put(std::string& s, size_t at, uint32_t v, int bytes) const {
    for (int i = 0; i < bytes; ++i) s[at + (big ? bytes - 1 - i : i)] = static_cast<char>(v >> (8 * i));
  }
  // The bit pattern is copied out with memcpy, which avoids reading a float through an integer
  // pointer, and then takes the same byte order as the integers.
  void PutReal(std::string& s, size_t at, float f) const {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    Put(s, at, bits, 4);
  }
  std::string Bytes() const {
    // Fields that are not set below stay blanks, not zeros.
    std::string s(128, ' ');
    s.replace(0, 6, magic);
    Put(s, 6, static_cast<uint32_t>(pack), 2);
    Put(s, 8, static_cast<uint32_t>(channels), 2);
    if (magic == "HEADER") {
      PutReal(s, 16, realPixels);
      PutReal(s, 20, realLines);
    } else {
      Put(s, 16, static_cast<uint32_t>(pixels), 4);
      Put(s, 20, static_cast<uint32_t>(lines), 4);
    }
    Put(s, 88, static_cast<uint32_t>(mapType), 2);
    PutReal(s, 112, x);
    PutReal(s, 116, y);
    PutReal(s, 120, xSize);
    PutReal(s, 124, ySize);
    return s;
  }
};

// The library's string may be null before any error, and a std::string must not be built from a
// null pointer.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

class ErdasDriver : public ::testing::Test {
 protected:
  // GDBOpen and GDBCreate reach the driver through its registration, so this has to precede every
  // test body.
  void SetUp() override { ERDRegister(); }
  // Returns the path so that a call can stand directly inside an open.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.file(name);
    WriteFile(path, bytes);
    return path;
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(ErdasDriver, FilesThatGdalWritesReadAsTheirSource) {
  for (int bits : {8, 16})
    for (int channels : {1, 3}) {
      SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(channels) + " bands");
      const std::string path = dir_.file("gdal.lan");
      // All four rounds use one name, so the file of the round before is removed and GDAL starts
      // from nothing.
      std::remove(path.c_str());
      // The script lists the samples row by row and flattens them into bytes. A 16-bit value is
      // split low byte first, so 9256 becomes 40, 36; WriteRaster takes the host's order, which
      // makes this fit little-endian machines. Setting d to None closes the file before it is
      // opened here.
      GdalPython(dir_, "d = gdal.GetDriverByName('LAN').Create('" + path + "', 37, 5, " + std::to_string(channels) +
                           ", " + (bits == 8 ? "gdal.GDT_Byte" : "gdal.GDT_Int16") +
                           ")\n"
                           "for b in range(1, d.RasterCount + 1):\n"
                           "  d.GetRasterBand(b).WriteRaster(0, 0, 37, 5, bytes(bytearray(sum(([v & 255, v >> 8] if " +
                           (bits == 16 ? "True" : "False") + " else [v] for v in (" + SampleExpr(bits) +
                           " for y in range(5) for x in range(37))), []))))\n"
                           "d = None\n");
      FILE* fp = GDBOpen(path.c_str(), "r");
      ASSERT_NE(fp, nullptr) << ErrText();
      // Shows that the probe chose this driver and not another that might accept the file.
      EXPECT_EQ(fp2type(fp), ERD_FORMAT);
      int pixels = 0, lines = 0, count = 0;
      GDBSizeInfo(fp, &pixels, &lines, &count);
      ASSERT_EQ(pixels, 37);
      ASSERT_EQ(lines, 5);
      ASSERT_EQ(count, channels);
      // GDAL writes signed 16-bit samples, but the file is read back as type 3, unsigned.
      EXPECT_EQ(GDBChanType(fp, 1), bits == 8 ? 1 : 3);
      EXPECT_EQ(ReadAll(fp, 37, 5, channels), Expected(bits, 37, 5, channels));
      GDBClose(fp);
    }
}

TEST_F(ErdasDriver, AGdalUtmFileReadsAsUtmWithoutZoneAtItsCorner) {
  const std::string path = dir_.file("utm.lan");
  GdalPython(dir_,
             "from osgeo import osr\n"
             "d = gdal.GetDriverByName('LAN').Create('" +
                 path +
                 "', 10, 10, 1)\n"
                 "s = osr.SpatialReference(); s.SetWellKnownGeogCS('WGS84'); s.SetUTM(11, 1)\n"
                 "d.SetProjection(s.ExportToWkt()); d.SetGeoTransform((500000, 30, 0, 4000000, 0, -30)); d = None\n");
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  char units[20] = {};
  double x = 0, xSize = 0, y = 0, ySize = 0;
  EXPECT_EQ(ERDGeorefIO(fp, 0, units, &x, &xSize, &y, &ySize), 1);
  // Only the first three characters are compared; what follows them in the units string is left
  // open.
  EXPECT_EQ(std::string(units).substr(0, 3), "UTM");
  EXPECT_DOUBLE_EQ(x, 500000);
  EXPECT_DOUBLE_EQ(y, 4000000);
  EXPECT_DOUBLE_EQ(xSize, 30);
  EXPECT_DOUBLE_EQ(ySize, -30);
  GDBClose(fp);
}

// The opposite direction: we write through the general GDB calls and GDAL judges the result. Both
// byte orders must give the same checksums and the same corner.
TEST_F(ErdasDriver, FilesWeWriteGiveGdalTheChecksumsAndCornerOfTheirSource) {
  for (const char* option : {"SWAP", "NOSWAP"}) {
    SCOPED_TRACE(option);
    const std::string path = dir_.file(std::string(option) + ".lan");
    FILE* fp = GDBCreate(ERD_FORMAT, path.c_str(), 37, 5, 3, 3, option);
    ASSERT_NE(fp, nullptr) << ErrText();
    // The samples are interleaved by pixel, as the write call below expects with its channel list
    // 1, 2, 3.
    std::vector<int32_t> values = Expected(16, 37, 5, 3);
    const int list[3] = {1, 2, 3};
    GDBIntChanIO(fp, 1, 0, 0, 37, 5, values.data(), 37, 5, 3, list);
    char units[20] = "UTM";
    double x = 300000, xSize = 10, y = 5000000, ySize = -10;
    EXPECT_EQ(GDBGeorefIO(fp, 1, units, &x, &xSize, &y, &ySize), 1);
    // Closing comes before the script runs, because another process sees only what has reached the
    // file.
    GDBClose(fp);
    // GDAL fills an image in memory with the same samples and compares checksums band by band, so
    // no checksum has to be stored in this test.
    const std::string said = GdalPython(
        dir_, "d = gdal.Open('" + path +
                  "')\n"
                  "m = gdal.GetDriverByName('MEM').Create('', 37, 5, 3, gdal.GDT_Int16)\n"
                  "for b in range(1, 4):\n"
                  "  m.GetRasterBand(b).WriteRaster(0, 0, 37, 5, bytes(bytearray(sum(([v & 255, v >> 8] for v in (" +
                  SampleExpr(16) +
                  " for y in range(5) for x in range(37))), []))))\n"
                  "print([d.GetRasterBand(b).Checksum() == m.GetRasterBand(b).Checksum() for b in range(1, 4)])\n"
                  "print(d.GetGeoTransform())\n");
    // GDAL's transform lists x, pixel width, a rotation, y, a rotation and pixel height, and so
    // repeats the four values written above.
    EXPECT_EQ(said, "[True, True, True]\n(300000.0, 10.0, 0.0, 5000000.0, 0.0, -10.0)\n");
  }
}

TEST_F(ErdasDriver, HeaderCases) {
  // Accepted by the probe and opened as told.
  Header lower;
  lower.magic = "head74";
  Header real;
  real.magic = "HEADER";
  real.realPixels = 512.0f;
  real.realLines = 480.0f;
  struct Case {
    const char* name;
    Header header;
    // These files are the bare 128 bytes with no image data, so opening them also shows that
    // missing pixels are no reason for refusal.
    int pixels, lines;
  } opened[] = {{"lower-case magic", lower, 4, 2}, {"sizes as reals", real, 512, 480}};
  for (const Case& c : opened) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("case.lan", c.header.Bytes());
    // The probe works on a separate description of the file, which is released before the real
    // open.
    GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
    EXPECT_EQ(ERDTestOpen(probe), 1);
    GDBTestInfoDestroy(probe);
    FILE* fp = ERDOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    int pixels = 0, lines = 0, channels = 0;
    RawSizeInfo(fp, &pixels, &lines, &channels);
    EXPECT_EQ(pixels, c.pixels);
    EXPECT_EQ(lines, c.lines);
    ERDClose(fp);
  }

  // Channel k of a 3-channel, 100-pixel, 16-bit file.
  Header wide;
  wide.pack = 2;
  wide.channels = 3;
  wide.pixels = 100;
  FILE* fp = ERDOpen(Write("wide.lan", wide.Bytes()).c_str(), "r");
  ASSERT_NE(fp, nullptr);
  for (int k = 1; k <= 3; ++k) {
    char name[256];
    int64_t start = 0, pixelStride = 0, lineStride = 0;
    int swapped = -1;
    ASSERT_EQ(RawGetChanInfo(fp, k, name, sizeof name, &start, &pixelStride, &lineStride, &swapped), 1);
    // Channels alternate line by line. One channel's line takes 100 * 2 = 200 bytes and a line of
    // all three takes 600, so channel 3 starts at 128 + 400 = 528.
    EXPECT_EQ(start, 128 + (k - 1) * 200);
    EXPECT_EQ(pixelStride, 2);
    EXPECT_EQ(lineStride, 600);
    EXPECT_EQ(swapped, 1);
  }
  ERDClose(fp);

  // Pixel sizes that cannot be: a width of 0 or below reads as 1.
  for (float width : {0.0f, -2.0f}) {
    Header h;
    h.xSize = width;
    // The height is 0 in both rounds and must come back as -1, the sign it has when y decreases
    // down the image.
    h.ySize = 0;
    fp = ERDOpen(Write("size.lan", h.Bytes()).c_str(), "r");
    ASSERT_NE(fp, nullptr);
    char units[20] = {};
    double x = 0, xSize = 0, y = 0, ySize = 0;
    EXPECT_EQ(ERDGeorefIO(fp, 0, units, &x, &xSize, &y, &ySize), 1);
    EXPECT_DOUBLE_EQ(xSize, 1.0);
    EXPECT_DOUBLE_EQ(ySize, -1.0);
    ERDClose(fp);
  }
}

TEST_F(ErdasDriver, BigEndianHeaderReadsItsPixelsMostSignificantByteFirst) {
  Header h;
  h.big = true;
  h.pack = 2;
  h.pixels = 3;
  h.lines = 1;
  // The length of 6 is given explicitly because the data holds zero bytes, at which a string built
  // from the literal alone would end. The pairs read as 258, 32512 and 5.
  const std::string path = Write("big.lan", h.Bytes() + std::string("\x01\x02\x7f\x00\x00\x05", 6));
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  // The pixel order is not told to the reader; it has to follow from the byte order of the header.
  EXPECT_EQ(ReadAll(fp, 3, 1, 1), (std::vector<int32_t>{0x0102, 0x7f00, 5}));
  GDBClose(fp);
}

TEST_F(ErdasDriver, CreationFollowsItsArgumentsAndOptions) {
  // Data types 2 and 4 are stored as 16-bit unsigned.
  for (int type : {2, 4}) {
    const std::string path = dir_.file("t" + std::to_string(type) + ".lan");
    FILE* fp = ERDGDBCreate(path.c_str(), 3, 2, 1, type, "");
    ASSERT_NE(fp, nullptr) << ErrText();
    EXPECT_EQ(RawChanType(fp, 1), 3);
    ERDClose(fp);
    // The header and 3 x 2 pixels of two bytes each make 140 bytes. The size is read only after
    // the close.
    EXPECT_EQ(ReadFile(path).size(), 128u + 12);
  }
  // "noswap" in any case: the channel count most significant byte first.
  const std::string big = dir_.file("noswap.lan");
  FILE* fp = ERDGDBCreate(big.c_str(), 2, 2, 3, 1, "noswap");
  ASSERT_NE(fp, nullptr);
  ERDClose(fp);
  const std::string bytes = ReadFile(big);
  EXPECT_EQ(bytes[8], 0);
  EXPECT_EQ(bytes[9], 3);

  // A new 10 x 10 x 1 file: its length and georeferencing.
  const std::string small = dir_.file("small.lan");
  fp = ERDCreate(small.c_str(), 10, 10, 1, 1);
  ASSERT_NE(fp, nullptr);
  // The file already has its full length, 128 + 100 bytes, while it is still open and before any
  // pixel is written.
  EXPECT_EQ(ReadFile(small).size(), 228u);
  char units[20] = {};
  double x = 0, xSize = 0, y = 0, ySize = 0;
  EXPECT_EQ(ERDGeorefIO(fp, 0, units, &x, &xSize, &y, &ySize), 1);
  // The corner lies half a pixel to the left of and above the point (0, 0).
  EXPECT_DOUBLE_EQ(x, -0.5);
  EXPECT_DOUBLE_EQ(y, 0.5);
  EXPECT_DOUBLE_EQ(xSize, 1);
  EXPECT_DOUBLE_EQ(ySize, -1);
  // A zone is not kept; "METRE" cannot be written although it is read.
  char zone[20] = "UTM    11 D000";
  x = 100, xSize = 2, y = 200, ySize = -2;
  // The result 2 tells a write that dropped something from a complete one, which returns 1. The
  // read that follows shows that the numbers were stored all the same.
  EXPECT_EQ(ERDGeorefIO(fp, 1, zone, &x, &xSize, &y, &ySize), 2);
  EXPECT_EQ(ERDGeorefIO(fp, 0, units, &x, &xSize, &y, &ySize), 1);
  EXPECT_DOUBLE_EQ(x, 100);
  EXPECT_DOUBLE_EQ(ySize, -2);
  char metre[20] = "METRE";
  EXPECT_EQ(ERDGeorefIO(fp, 1, metre, &x, &xSize, &y, &ySize), -1);
  EXPECT_EQ(IMPErrno(), 177);
  EXPECT_NE(ErrText().find("Unsupported projection type"), std::string::npos) << ErrText();
  // The first argument after the file is 0 for reading and 1 for writing; 2 is neither and gets
  // its own error.
  EXPECT_EQ(ERDGeorefIO(fp, 2, units, &x, &xSize, &y, &ySize), -1);
  EXPECT_EQ(IMPErrno(), 43);
  ERDClose(fp);
  // The map type is still 1, little-endian, so the refused "METRE" did not replace what the UTM
  // write left there. The length of 2 keeps the zero byte in the string.
  EXPECT_EQ(ReadFile(small).substr(88, 2), std::string("\x01\x00", 2));

  // Refusals, each with its number and what it names.
  struct Refusal {
    const char* path;
    int pixels, lines, channels;
    const char* options;
    int error;
    const char* names;
  } refusals[] = {
      {"small.lan", 1, 1, 1, "", 2, "small.lan"},
      {"p.lan", 0, 1, 1, "", 11, "pixels"},
      {"l.lan", 1, -1, 1, "", 11, "lines"},
      {"c.lan", 1, 1, 0, "", 11, "channels"},
      {"o.lan", 1, 1, 1, "SWAPPED", 11, "Illegal file creation option: SWAPPED."},
      {"huge.lan", 2000000000, 2000000000, 30000, "", 11, "pixels"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.names);
    const std::string path = dir_.file(r.path);
    // Cleared in each round so that a number left by the round before cannot satisfy the check.
    IMPSetErrno(0);
    EXPECT_EQ(ERDGDBCreate(path.c_str(), r.pixels, r.lines, r.channels, 1, r.options), nullptr);
    EXPECT_EQ(IMPErrno(), r.error);
    EXPECT_NE(ErrText().find(r.names), std::string::npos) << ErrText();
  }
  // The refused creation left the existing file at its full length.
  EXPECT_EQ(ReadFile(small).size(), 228u);
  struct stat status;
  // The oversized request must be refused before anything is created, so not even an empty file
  // may exist.
  EXPECT_NE(stat(dir_.file("huge.lan").c_str(), &status), 0);

  StringList keys = ERDGetOptionKeywords();
  EXPECT_EQ(TakeList(keys), std::vector<std::string>{"Swapping"});
  // Keywords are matched in any case, here and for the default value; an unknown one gives null
  // and not an empty list.
  EXPECT_EQ(TakeList(ERDGetOptionKeywordValues("swapping")), (std::vector<std::string>{"SWAP", "NOSWAP"}));
  EXPECT_EQ(ERDGetOptionKeywordValues("Order"), nullptr);
  EXPECT_STREQ(ERDGetOptionKeywordDefaultValue("SWAPPING"), "SWAP");
}

TEST_F(ErdasDriver, BadHeadersAreRefusedWithAClearError) {
  Header four;
  four.pack = 1;
  Header noPixels;
  noPixels.pixels = 0;
  Header noChannels;
  noChannels.channels = 0;
  noChannels.big = true;  // byte 8 is then 0 either way
  Header huge;
  huge.pixels = huge.lines = 2000000000;
  huge.channels = 30000;
  // The cut file also has the 4-bit pack, yet error 19 is expected and not 22, so the length must
  // be checked before the pixel type. The case without a magic has the full 128 bytes, so only its
  // first six are wrong.
  struct Case {
    const char* name;
    std::string bytes;
    int error;
    const char* says;
  } cases[] = {
      {"4-bit pixels", four.Bytes(), 22, "contains 4 bit pixels"},
      {"cut short", four.Bytes().substr(0, 100), 19, "cut short"},
      {"no magic", "HEAD75" + std::string(122, ' '), 19, "filename"},
      {"no pixels", noPixels.Bytes(), 19, "0 pixels"},
      {"no channels", noChannels.Bytes(), 19, "0 channels"},
      {"larger than any file", huge.Bytes(), 19, "larger than any file"},
  };
  // Taken before the loop, so each failed open is held to the same count and a single stream left
  // open fails its own case.
  const int streams = DKOpenStreams();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("bad.lan", c.bytes);
    IMPSetErrno(0);
    EXPECT_EQ(ERDOpen(path.c_str(), "r"), nullptr);
    EXPECT_EQ(IMPErrno(), c.error);
    EXPECT_NE(ErrText().find(c.says), std::string::npos) << ErrText();
    // Nothing of the open is left behind.
    EXPECT_EQ(DKOpenStreams(), streams);
  }
  // A file shorter than its header says reads zeros past its end.
  Header h;
  // The header asks for 4 x 2 pixels of one byte, and only three bytes follow it.
  const std::string path = Write("short.lan", h.Bytes() + "\x09\x08\x07");
  FILE* fp = ERDOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  uint8_t line[8];
  // Filled with a value that is neither data nor zero, so the five zeros expected at the end must
  // have been written by the read.
  std::memset(line, 0xEE, sizeof line);
  const int list[1] = {1};
  RawByteChanIO(fp, 0, 0, 0, 4, 2, line, 4, 2, 1, list);
  EXPECT_EQ(std::vector<uint8_t>(line, line + 8), (std::vector<uint8_t>{9, 8, 7, 0, 0, 0, 0, 0}));
  ERDClose(fp);
}

}  // namespace

}  // namespace erdas_test
