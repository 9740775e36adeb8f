// The GDI raster-file devices: the HP RTL dithers, and pages drawn band by
// band into a bitmap read by an outside reader, a native three-channel file
// and three native one-bit bitmaps.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/bmp/bmp.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/prndevice.h"
#include "base/render/objects/tyrnfile.h"
#include "gearkit/gdidevice.h"
#include "platform/nw/nwtest.h"
#include "testsupport.h"

namespace gdifile_test {

namespace {

// A DIB of one colour, rows padded as the device's.
std::vector<uint8_t> SolidDib(int width, int rows, uint8_t r, uint8_t g, uint8_t b) {
  const int stride = GDIDibStride(width);
  // The 0xEE fill stays in the padding bytes of each row, so a dither that took padding for pixels
  // would see 238 there and not the colour under test.
  std::vector<uint8_t> dib(static_cast<size_t>(stride) * rows, 0xEE);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < width; ++x) {
      // Rows are stride bytes apart, not 3 x width: at width 5 pixel (4, 1) starts at 16 + 12 =
      // 28. The bytes go blue, green, red.
      uint8_t* p = &dib[static_cast<size_t>(y) * stride + 3 * x];
      p[0] = b, p[1] = g, p[2] = r;
    }
  return dib;
}

// One bit plane per ink, each byte preset to 0x5A so that a byte the dither leaves unwritten
// matches neither an empty nor a full plane.
struct Planes {
  explicit Planes(size_t bytes) : red(bytes, 0x5A), green(bytes, 0x5A), blue(bytes, 0x5A) {}
  std::vector<uint8_t> red, green, blue;
  // Fills the array from the vectors on each call. A copied Planes still holds the old addresses
  // in it, so call this again and do not read the array directly.
  uint8_t* const* pointers() {
    all[0] = red.data(), all[1] = green.data(), all[2] = blue.data();
    return all;
  }
  uint8_t* all[3] = {};
};

Planes Dither(int width, int rows, uint8_t r, uint8_t g, uint8_t b, int blackWhite, int dithering) {
  const std::vector<uint8_t> dib = SolidDib(width, rows, r, g, b);
  // Bits are packed across row ends, so the size is rounded up once for the whole plane: 24 x 24
  // pixels are 576 bits, 72 bytes.
  Planes p((static_cast<size_t>(width) * rows + 7) / 8);
  GDIDitherPlanes(dib.data(), GDIDibStride(width), width, rows, blackWhite, dithering, p.pointers());
  return p;
}

}  // namespace

TEST(GdiFileDither, PlanesOfSolidColours) {
  // Five pixels take 15 bytes, padded to 16; four take 12, already a multiple of 4.
  EXPECT_EQ(GDIDibStride(5), 16);
  EXPECT_EQ(GDIDibStride(4), 12);
  // 5 x 8 pixels: 40 bits, five bytes a plane, the rows' bits run on.
  const std::vector<uint8_t> full(5, 0xFF), none(5, 0);
  struct Case {
    uint8_t value;
    int dithering;
    // A reference to one of the two vectors above, which must outlive the table.
    const std::vector<uint8_t>& expected;
  } cases[] = {
      {0, 0, full},   {255, 0, none}, {0, 1, full},
      {255, 1, none}, {0, 2, none},  // a type without a pattern puts no ink
      {0, -1, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " type " + std::to_string(c.dithering));
    Planes p = Dither(5, 8, c.value, c.value, c.value, 0, c.dithering);
    EXPECT_EQ(p.red, c.expected);
    EXPECT_EQ(p.green, c.expected);
    EXPECT_EQ(p.blue, c.expected);
  }
}

// Red's share of grey is 0.299 x 255 = 76.2, hence 76. The grey page is dithered without the flag,
// so it serves as an independent reference.
TEST(GdiFileDither, BlackAndWhiteRedIsGrey76InEveryPlane) {
  for (int dithering : {0, 1}) {
    SCOPED_TRACE(dithering);
    Planes red = Dither(24, 24, 255, 0, 0, 1, dithering);
    Planes grey = Dither(24, 24, 76, 76, 76, 0, dithering);
    EXPECT_EQ(red.red, grey.red);
    EXPECT_EQ(red.green, grey.red);
    EXPECT_EQ(red.blue, grey.red);
    // Without the flag each plane dithers its own value.
    Planes colour = Dither(24, 24, 255, 0, 0, 0, dithering);
    // A plane's ink is the inverse of its value: red at 255 stays empty, green at 0 fills up.
    EXPECT_EQ(colour.red, std::vector<uint8_t>(72, 0));
    EXPECT_EQ(colour.green, std::vector<uint8_t>(72, 0xFF));
  }
  // Grey 76 in the ordered dither: ink where 4 x B(column, row) >= 76.
  Planes grey = Dither(8, 8, 76, 76, 76, 0, 0);
  for (int row = 0; row < 8; ++row)
    for (int column = 0; column < 8; ++column) {
      const int k = column + 8 * row;
      // The leftmost pixel is the highest bit of a byte: column 3 of row 2 is k = 19, so byte 2
      // under mask 0x10.
      const bool ink = grey.red[k >> 3] & (0x80 >> (k & 7));
      EXPECT_EQ(ink, 4 * GDIBayer[row][column] >= 76) << row << "," << column;
    }
}

class GdiFilePage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* why = MissingDisplay()) GTEST_SKIP() << why;
    NWTestReset(1280, 1024, 24);
    // The static runs the registrations once per process, however many tests use the fixture; the
    // comma expression ends in true to give it a value.
    static bool registered = (TYRNInstallDataAccessHooks(), IDBRegister(), BMPDBRegister(), GDIRegisterDevices(), true);
    (void)registered;
  }
  // A page 5 wide and 1000 high drawn in bands of 256, each band cleared to
  // its own background colour: (40 k, 255 - 40 k, 7) for band k.
  static void DrawPage(const char* device, int format, const std::string& path, int blackWhite = 0) {
    VDS_t* vds = OMXCreateVDS();
    // A failed ASSERT returns from this function only, and the calling test goes on. The 256 is
    // the band height, the 1000 the page height.
    ASSERT_EQ(OMXOpenDevice(vds, device, format, path.c_str(), 24, 5, 256, 1000, 72.0, blackWhite, "", 0), 1);
    EXPECT_EQ(vds->stride, 16);
    std::vector<int> lines;
    for (int band = 0; band < 4; ++band) {
      const OMXColor_t back{static_cast<uint8_t>(40 * band), static_cast<uint8_t>(255 - 40 * band), 7};
      OMXSetBackColor(vds, &back);
      OMXRedraw(vds);
      lines.push_back(PRNBandLines(vds));
      OMXFlush(vds);
    }
    // Three full bands cover 768 rows, which leaves 232 for the last.
    EXPECT_EQ(lines, (std::vector<int>{256, 256, 256, 232}));
    EXPECT_EQ(PRNGetOffsetLine(vds), 0);
    OMXCloseDevice(vds);
    OMXDestroyVDS(vds);
  }
  TempDir dir_;
};

TEST_F(GdiFilePage, ABitmapReadsBackInAnOutsideReaderBandByBand) {
  const std::string path = dir_.file("page map.bmp");
  DrawPage("GDIGDB file", GDB_FORMAT_BMP, path);
  // The rows read lie on both sides of band borders, 255 | 256 and 767 | 768, so a band written at
  // the wrong offset shows. Column 4 is the last of the width and shows a wrong row stride as
  // well.
  const std::string out = GdalPython(dir_, R"(
d = gdal.Open(')" + path + R"(')
print(d.RasterXSize, d.RasterYSize, d.RasterCount, gdal.GetDataTypeName(d.GetRasterBand(1).DataType))
for row in (0, 255, 256, 767, 768, 999):
    print(row, ' '.join(str(d.GetRasterBand(b).ReadAsArray(4, row, 1, 1)[0][0]) for b in (1, 2, 3)))
)");
  // Row 767 is in band 767 / 256 = 2, hence 80, 255 - 80 = 175 and 7.
  EXPECT_EQ(out, "5 1000 3 Byte\n0 0 255 7\n255 0 255 7\n256 40 215 7\n767 80 175 7\n768 120 135 7\n999 120 135 7\n");
}

TEST_F(GdiFilePage, ANativeFileHoldsThreeChannelsOfTheBands) {
  const std::string path = dir_.file("page.zyq");
  DrawPage("GDIZYQDSK file", 0, path);
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  struct Case {
    int row;
    uint8_t rgb[3];
  } cases[] = {{0, {0, 255, 7}}, {511, {40, 215, 7}}, {768, {120, 135, 7}}, {999, {120, 135, 7}}};
  for (const Case& c : cases)
    for (int channel = 1; channel <= 3; ++channel) {
      uint8_t row[5] = {};
      // Reads one whole row of a single channel; channels count from 1, so the colour table is
      // indexed with channel - 1.
      GDBByteChanIO(fp, 0, 0, c.row, 5, 1, row, 5, 1, 1, &channel);
      EXPECT_EQ(row[4], c.rgb[channel - 1]) << "row " << c.row << " channel " << channel;
    }
  GDBClose(fp);
}

TEST_F(GdiFilePage, HpRtlWritesThreeDitheredBitmapSegments) {
  const std::string path = dir_.file("plot.zyq");
  DrawPage("GDI HPRTL", 0, path);
  FILE* fp = IDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  // Green is 255 in the first band (no ink), 135 in the last; blue 7 takes
  // ink wherever 4 x B >= 7.
  std::vector<uint8_t> bits(5 * 1000 / 8);
  std::vector<int> segments;
  // The search starts from 0 and goes on from the segment last found, until the result is no
  // longer positive.
  for (int segment = IDBSegNext(fp, 101, 0); segment > 0; segment = IDBSegNext(fp, 101, segment))
    segments.push_back(segment);
  ASSERT_EQ(segments.size(), 3u);
  // Reads the whole bitmap into the shared buffer at every call, then picks one bit. Rows are not
  // padded: column 2 of row 3 is k = 17, byte 2 under mask 0x40.
  auto ink = [&](int segment, int column, int row) {
    IDBBitmapIO(fp, 0, segment, 0, 0, 5, 1000, bits.data(), 5, 1000);
    const int k = column + 5 * row;
    return (bits[k >> 3] & (0x80 >> (k & 7))) != 0;
  };
  // The segments follow the order red, green, blue, so index 1 is green.
  for (int row : {0, 3, 255})
    for (int column = 0; column < 5; ++column) EXPECT_FALSE(ink(segments[1], column, row));
  for (int row : {768, 999})
    for (int column = 0; column < 5; ++column) {
      // Bands start at multiples of 256, which 8 divides, so the page row and the row within the
      // band give the same pattern row: 999 % 8 and 231 % 8 are both 7. Green 135 takes ink from B
      // = 34 on, as 4 x 34 = 136.
      EXPECT_EQ(ink(segments[1], column, row), !(4 * GDIBayer[row % 8][column % 8] < 135)) << row;
      // Blue 7 stays without ink just where B is 0 or 1, since 4 x 2 = 8 already reaches it.
      EXPECT_EQ(ink(segments[2], column, row), !(4 * GDIBayer[row % 8][column % 8] < 7)) << row;
    }
  IDBClose(fp);
}

}  // namespace gdifile_test
