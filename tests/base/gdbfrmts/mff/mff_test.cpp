// Atlantis MFF data sets written here with plain and complex band files, and one written by GDAL read back.
#include "base/gdbfrmts/mff/mff.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace mff_test {

namespace {

std::string ErrText() { return imp_errstring ? imp_errstring : ""; }
bool HaveGdal() { return std::system("/usr/bin/python3 -c 'from osgeo import gdal' >/dev/null 2>&1") == 0; }

// The bytes keep the machine's own order, so they fit the LSBF header below on a little-endian
// machine.
std::string Floats(const std::vector<float>& values) {
  std::string s(values.size() * 4, '\0');
  std::memcpy(&s[0], values.data(), s.size());
  return s;
}

// A header and its band files must share a base name in dir_, since the driver finds the bands by
// the header's name.
class MffDriver : public ::testing::Test {
 protected:
  void SetUp() override { MFFRegister(); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.file(name);
    WriteFile(path, bytes);
    return path;
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(MffDriver, PlainAndComplexBands) {
  const std::string path =
      Write("scene.hdr", "IMAGE_FILE_FORMAT = MFF\nIMAGE_LINES = 1\nLINE_SAMPLES = 2\nBYTE_ORDER = LSBF\n");
  Write("scene.b00", "\x07\x09");
  // Two complex pixels, 3 + 4i and -6 + 8i, whose magnitudes are 5 and 10.
  Write("scene.X01", Floats({3, 4, -6, 8}));
  Write("scene.b03", "\x01\x02");  // after a gap: not found
  GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
  EXPECT_EQ(MFFTestOpen(probe), 1);
  GDBTestInfoDestroy(probe);
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(fp2type(fp), MFF_FORMAT);
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, 2);
  // One channel for the byte band and three for the complex one: real, imaginary and the computed
  // magnitude. Reading scene.b03 as well would have made five.
  EXPECT_EQ(channels, 4);
  EXPECT_EQ(GDBChanType(fp, 1), 1);
  EXPECT_EQ(GDBChanType(fp, 4), 4);
  float v[8];
  const int all[4] = {1, 2, 3, 4};
  GDBRealChanIO(fp, 0, 0, 0, 2, 1, v, 2, 1, 4, all);
  // Values are interleaved by pixel: the first four are pixel 0 in channels 1 to 4 (7, 3, 4, 5),
  // the next four pixel 1.
  EXPECT_EQ(std::vector<float>(v, v + 8), (std::vector<float>{7, 3, 4, 5, 9, -6, 8, 10}));
  char text[80] = {};
  EXPECT_EQ(GDBChanDescIO(fp, 0, 4, text), 1);
  EXPECT_STREQ(text, "scene.X01: Computed Magnitude");
  GDBChanDescIO(fp, 0, 3, text);
  EXPECT_STREQ(text, "scene.X01: Imaginary Component");
  GDBClose(fp);

  // This header has no IMAGE_FILE_FORMAT line and still opens through MFFOpen; the line and sample
  // counts are what it cannot do without, as the bad header below shows.
  const std::string long_ = Write("a-band-file-with-a-long-name.hdr", "IMAGE_LINES = 1\nLINE_SAMPLES = 2\n");
  Write("a-band-file-with-a-long-name.B00", "ab");
  fp = MFFOpen(long_.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  MFFChanDescIO(fp, 0, 1, text);
  // The file name is cut to 21 characters and an ellipsis before the component is added.
  EXPECT_STREQ(text, "a-band-file-with-a-lo...: Real Component");
  MFFClose(fp);

  const std::string bad = Write("bad.hdr", "IMAGE_FILE_FORMAT = MFF\nIMAGE_LINES = 1\n");
  EXPECT_EQ(MFFOpen(bad.c_str(), "r"), nullptr);
  EXPECT_NE(ErrText().find("Could not find IMAGE_LINES or LINE_SAMPLES values"), std::string::npos) << ErrText();
}

TEST_F(MffDriver, DataSetsThatGdalWritesRead) {
  if (!HaveGdal()) GTEST_SKIP() << "python3-gdal is not installed";
  const std::string path = dir_.file("gdal.hdr");
  // Pixel i of band b holds 1.5 i - b, so swapped bands or rows would show; the values are
  // multiples of a half, which floats hold exactly, so they can be compared for equality.
  const std::string said = GdalPython(dir_,
                                      "d = gdal.GetDriverByName('MEM').Create('', 4, 3, 2, gdal.GDT_Float32)\n"
                                      "import array\n"
                                      "for b in (1, 2):\n"
                                      "  d.GetRasterBand(b).WriteRaster(0, 0, 4, 3, "
                                      "array.array('f', [i * 1.5 - b for i in range(12)]).tobytes())\n"
                                      "gdal.GetDriverByName('MFF').CreateCopy('" +
                                          path + "', d)\n");
  // Text here is Python's complaint, so the test stops before opening a file that was not written.
  ASSERT_EQ(said, "");
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, 4);
  EXPECT_EQ(lines, 3);
  ASSERT_EQ(channels, 2);
  for (int b = 1; b <= 2; ++b) {
    float v[12];
    GDBRealChanIO(fp, 0, 0, 0, 4, 3, v, 4, 3, 1, &b);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(v[i], i * 1.5f - b) << b << " " << i;
  }
  GDBClose(fp);
}

}  // namespace

}  // namespace mff_test
