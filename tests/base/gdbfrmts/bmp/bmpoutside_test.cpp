// Bitmaps of other programs read as their source, and bitmaps we write
// read in GDAL and ImageMagick as theirs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/bmp/bmp.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "testsupport.h"

namespace bmpoutside_test {

namespace {

// A width of 21 needs row padding at each depth tested: 3 bytes become 4 at 1 bit, 11 become 12 at
// 4 bits, 21 become 24 at 8 bits and 63 become 64 at 24 bits.
constexpr int kWidth = 21, kHeight = 6;

// An RGB image of `colours` colours (at most 64), red, green, blue per
// pixel, top line first.
std::vector<uint8_t> Source(int colours) {
  std::vector<uint8_t> v;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // The sum goes no higher than 20 + 15 = 35, so a count of 40 or 64 gives 36 different
      // colours, too many for a 4-bit table, while 12 gives 12, which fit.
      const int c = (x + 3 * y) % colours;
      // Two colours means pure black and white, so that the picture survives conversion to one bit
      // and its inverse is simply 255 minus each value.
      if (colours == 2) {
        v.insert(v.end(), 3, static_cast<uint8_t>(c ? 255 : 0));
        continue;
      }
      v.push_back(static_cast<uint8_t>(c * 4));
      v.push_back(static_cast<uint8_t>(255 - c * 3));
      v.push_back(static_cast<uint8_t>((c * 37) % 256));
    }
  return v;
}

// The binary form of the format: a text header, here "21 6" and a maximum of 255, then the samples
// as raw bytes.
std::string Ppm(const std::vector<uint8_t>& rgb) {
  return "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n" +
         std::string(rgb.begin(), rgb.end());
}

// Gives 0 only when the command ran and succeeded. Its output is dropped, so a missing program
// shows merely as a nonzero result.
int Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

class BmpOutside : public ::testing::Test {
 protected:
  void SetUp() override { BMPDBRegister(); }
  TempDir dir_;
  IMPFatalScope trappable_;
};

// What the file shows: channels as RGB, or one channel through its colour
// table; a bitmap as 0 and 255 (set bits 255).
std::vector<uint8_t> Shown(FILE* fp, int* bits) {
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, kWidth);
  EXPECT_EQ(lines, kHeight);
  const size_t n = static_cast<size_t>(kWidth) * kHeight;
  std::vector<uint8_t> rgb;
  if (channels == 0) {
    std::vector<uint8_t> packed((kWidth + 7) / 8 * kHeight);
    RawBitmapIO(fp, 0, 1, 0, 0, kWidth, kHeight, packed.data(), kWidth, kHeight);
    for (size_t i = 0; i < n; ++i) rgb.insert(rgb.end(), 3, (packed[i / 8] >> (7 - i % 8) & 1) ? 255 : 0);
    *bits = 1;
    return rgb;
  }
  const int list[3] = {1, 2, 3};
  std::vector<uint8_t> v(n * channels);
  GDBByteChanIO(fp, 0, 0, 0, kWidth, kHeight, v.data(), kWidth, kHeight, channels, list);
  // Three channels already come interleaved as red, green, blue; what remains is a single channel
  // of table indexes.
  if (channels == 3) return v;
  std::vector<uint8_t> table(768);
  // The general call is expected to return 1 here, whereas the driver's own BMPPctIO is expected
  // to return 0.
  EXPECT_EQ(GDBPctIO(fp, 0, 1, table.data()), 1);
  // The table holds 256 reds, then the greens, then the blues, so index 5 takes its colour from
  // positions 5, 261 and 517.
  for (uint8_t index : v)
    for (int c = 0; c < 3; ++c) rgb.push_back(table[c * 256 + index]);
  return rgb;
}

TEST_F(BmpOutside, BitmapsOfOtherProgramsReadAsTheirSource) {
  struct Case {
    const char* name;
    int colours;
    std::string command;  // from source.ppm to out.bmp
    int bits;             // what the writer must have made
  } cases[] = {
      {"ImageMagick, 24 bits", 64, "convert source.ppm -type TrueColor BMP3:out.bmp", 24},
      {"ImageMagick, 8 bits", 40, "convert source.ppm -type Palette -compress None BMP3:out.bmp", 8},
      {"ImageMagick, 4 bits", 12, "convert source.ppm -type Palette -compress None BMP3:out.bmp", 4},
      {"ImageMagick, 1 bit", 2, "convert source.ppm -type Bilevel -compress None BMP3:out.bmp", 1},
      {"GDAL, 24 bits", 64, "gdal_translate -q -of BMP source.ppm out.bmp", 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> source = Source(c.colours);
    WriteFile(dir_.file("source.ppm"), Ppm(source));
    // Without this, a command that wrote nothing would leave the previous case's file to be read
    // in its place.
    std::remove(dir_.file("out.bmp").c_str());
    ASSERT_EQ(Shell("cd '" + dir_.path() + "' && " + c.command), 0);
    const std::string bytes = ReadFile(dir_.file("out.bmp"));
    ASSERT_GT(bytes.size(), 30u);
    // Byte 28 is the low byte of the depth field. Checking it makes sure the other program really
    // chose the depth that the case is meant to cover.
    ASSERT_EQ(static_cast<uint8_t>(bytes[28]), c.bits);
    FILE* fp = GDBOpen(dir_.file("out.bmp").c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    int bits = 0;
    // Colours are compared, not indexes, because the writer may order its colour table as it
    // likes.
    const std::vector<uint8_t> shown = Shown(fp, &bits);
    if (c.bits == 1) {
      // A bitmap's set bits are one of the two colours, the same one
      // everywhere.
      EXPECT_EQ(bits, 1);
      // Swaps black and white, which works because the two-colour source holds nothing but 0 and
      // 255.
      std::vector<uint8_t> inverse(source);
      for (uint8_t& v : inverse) v = static_cast<uint8_t>(255 - v);
      EXPECT_TRUE(shown == source || shown == inverse);
    } else {
      EXPECT_EQ(shown, source);
    }
    GDBClose(fp);
  }
}

TEST_F(BmpOutside, RunLengthBitmapsAreRefused) {
  WriteFile(dir_.file("source.ppm"), Ppm(Source(40)));
  ASSERT_EQ(Shell("cd '" + dir_.path() + "' && convert source.ppm -type Palette -compress RLE BMP3:rle.bmp"), 0);
  IMPSetErrno(0);
  // Opened through the general layer, which must still pass on the driver's own error number and
  // message.
  EXPECT_EQ(GDBOpen(dir_.file("rle.bmp").c_str(), "r"), nullptr);
  EXPECT_EQ(IMPErrno(), 19);
  EXPECT_NE(ErrText().find("Compression not supported for BMP files."), std::string::npos) << ErrText();
}

TEST_F(BmpOutside, BitmapsWeWriteReadInGdalAndImageMagickAsTheirSource) {
  for (int channels : {1, 3}) {
    SCOPED_TRACE(channels);
    const std::string path = dir_.file("ours" + std::to_string(channels) + ".bmp");
    FILE* fp = GDBCreate(GDB_FORMAT_BMP, path.c_str(), kWidth, kHeight, channels, 1, "");
    ASSERT_NE(fp, nullptr) << ErrText();
    const std::vector<uint8_t> rgb = Source(64);
    std::vector<uint8_t> values;
    // With one channel just the red sample of each pixel is kept; with three the values are the
    // source unchanged.
    for (size_t i = 0; i < rgb.size(); i += 3)
      for (int c = 0; c < channels; ++c) values.push_back(rgb[i + c]);
    const int list[3] = {1, 2, 3};
    GDBByteChanIO(fp, 1, 0, 0, kWidth, kHeight, values.data(), kWidth, kHeight, channels, list);
    // The file must be closed before the other programs read it, so that they see it complete.
    GDBClose(fp);
    // GDAL's checksums of ours against those of the same samples in memory.
    const std::string script = dir_.file("sums.py");
    // The samples are written into the script as a list of numbers, and Python accepts the
    // trailing comma. In the script, v[b::n] then picks every nth value from b on, which is one
    // band of the interleaved data.
    std::string samples = "[";
    for (uint8_t v : values) samples += std::to_string(v) + ",";
    WriteFile(script,
              "from osgeo import gdal\n"
              "d = gdal.Open('" +
                  path + "')\nv = bytes(" + samples + "])\nn = " + std::to_string(channels) +
                  "\nm = gdal.GetDriverByName('MEM').Create('', " + std::to_string(kWidth) + ", " +
                  std::to_string(kHeight) +
                  ", n)\n"
                  "for b in range(n):\n"
                  "  m.GetRasterBand(b + 1).WriteRaster(0, 0, m.RasterXSize, m.RasterYSize, v[b::n])\n"
                  "ok = d.RasterCount == n and all(d.GetRasterBand(b).Checksum() == m.GetRasterBand(b)."
                  "Checksum() for b in range(1, n + 1))\n"
                  "raise SystemExit(0 if ok else 1)\n");
    // The script exits with 0 only if the band count and each checksum agree. A failed import of
    // the GDAL module also gives a nonzero status and fails here.
    EXPECT_EQ(Shell("/usr/bin/python3 '" + script + "'"), 0);
    // ImageMagick's pixels, as grey or RGB bytes.
    const std::string raw = dir_.file("im.raw");
    // The output has no header, just one byte per sample, so it can be compared directly. For one
    // channel this also depends on the grey colour table, which makes the shown colour equal to
    // the stored value.
    ASSERT_EQ(Shell("convert '" + path + "' -depth 8 " + (channels == 1 ? "gray:'" : "rgb:'") + raw + "'"), 0);
    const std::string got = ReadFile(raw);
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.end()), values);
  }
}

}  // namespace

}  // namespace bmpoutside_test
