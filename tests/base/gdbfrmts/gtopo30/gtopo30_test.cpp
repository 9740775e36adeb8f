// GTOPO30 tiles written here: the probe, the corner and pixel size, both byte orders, the projection file and the
// no-data value, and the values GDAL reads from the same tile.
#include "base/gdbfrmts/gtopo30/gtopo30.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace gtopo30_test {

namespace {

std::string ErrText() { return imp_errstring ? imp_errstring : ""; }
// A zero exit status means that python3 ran and could import the module; all output is discarded
// so that a missing package does not clutter the test log.
bool HaveGdal() { return std::system("/usr/bin/python3 -c 'from osgeo import gdal' >/dev/null 2>&1") == 0; }

// Describes a tile of 3 by 2 samples. The row sizes fit 16 bits, 3 * 2 = 6 bytes; another value
// for bits changes the NBITS line alone.
std::string Header(const char* order, int bits = 16) {
  return std::string("BYTEORDER      ") + order +
         "\nLAYOUT       BIL\nNROWS         2\nNCOLS         3\nNBANDS        1\n" + "NBITS         " +
         std::to_string(bits) +
         "\nBANDROWBYTES         6\nTOTALROWBYTES        6\nBANDGAPBYTES         0\nNODATA        -9999\n"
         "ULXMAP        -179.99583333333334\nULYMAP        89.99583333333334\nXDIM          0.00833333333333\n"
         "YDIM          0.00833333333333\n";
}

class Gtopo30Driver : public ::testing::Test {
 protected:
  void SetUp() override { GTORegister(); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.file(name);
    WriteFile(path, bytes);
    return path;
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(Gtopo30Driver, ByteOrdersCornerAndNoData) {
  // The first two data bytes are 01 2c. High byte first they give 1 * 256 + 44 = 300, low byte
  // first 44 * 256 + 1 = 11265, so one data file tells the two orders apart.
  struct Case {
    const char* order;
    int first;
  } cases[] = {{"M", 300}, {"I", 11265}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    const std::string base = std::string("tile") + c.order;
    // The explicit length is needed because the bytes contain zeros, at which a plain C string
    // would end. 12 bytes are 2 lines of 3 samples of 2 bytes.
    Write(base + ".DEM", std::string("\x01\x2c\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12));
    Write(base + ".PRJ", "Projection    GEOGRAPHIC\nDatum         WGS84\nZunits        METERS\n");
    const std::string path = Write(base + ".HDR", Header(c.order));
    // The probe is asked directly first; GDBOpen then has to arrive at the same format by itself,
    // which the fp2type check confirms.
    GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
    EXPECT_EQ(GTOTestOpen(probe), 1);
    GDBTestInfoDestroy(probe);
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    EXPECT_EQ(fp2type(fp), GTO_FORMAT);
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(fp, &pixels, &lines, &channels);
    EXPECT_EQ(pixels, 3);
    EXPECT_EQ(lines, 2);
    int32_t v[3];
    const int one = 1;
    GDBIntChanIO(fp, 0, 0, 0, 3, 1, v, 3, 1, 1, &one);
    EXPECT_EQ(v[0], c.first);
    ProjInfo_t p{};
    GDBProjectionIO(fp, 0, &p);
    EXPECT_EQ(std::string(p.geosys).substr(0, 4), "LONG");
    // The header gives the centre of the first pixel and the projection its outer corner, half a
    // pixel away: -179.9958333 - 0.0041667 = -180, and 89.9958333 + 0.0041667 = 90.
    EXPECT_NEAR(p.ul_x, -180.0, 1e-9);
    EXPECT_NEAR(p.ul_y, 90.0, 1e-9);
    // YDIM is positive in the header, but lines run from north to south, so the pixel height comes
    // back negative.
    EXPECT_NEAR(p.pixel_y, -0.00833333333333, 1e-15);
    // The no-data value is offered as metadata of channel 1. The tile has one channel, so asking
    // for number 2 gives no list.
    const std::vector<std::string> meta = TakeList(GTOMetaDataIO(fp, 0, 2, 1, nullptr));
    EXPECT_EQ(meta, std::vector<std::string>{"NO_DATA_VALUE: -9999"});
    EXPECT_EQ(GTOMetaDataIO(fp, 0, 2, 2, nullptr), nullptr);
    GDBClose(fp);
  }
}

TEST_F(Gtopo30Driver, ProbeRefusals) {
  Write("a.DEM", std::string(12, '\0'));
  Write("b.dem", std::string(12, '\0'));
  Write("c.DEM", std::string(12, '\0'));
  // Each case spoils one thing beside the accepted b.hdr: 8-bit samples (where the data file's
  // extension is also in the other case), a mixed-case extension, a missing data file, and a
  // header that does not begin with BYTEORDER. The accepted pair has both extensions in lower
  // case.
  struct Case {
    const char* name;
    std::string header;
    int taken;
  } cases[] = {{"a.hdr", Header("M", 8), 0},
               {"b.Hdr", Header("M"), 0},
               {"b.hdr", Header("M"), 1},
               {"d.HDR", Header("M"), 0},
               {"c.HDR", "NCOLS 3\n" + Header("M"), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.name, c.header);
    GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
    EXPECT_EQ(GTOTestOpen(probe), c.taken);
    GDBTestInfoDestroy(probe);
  }
  // The loop above has written d.HDR but there is no data file for it, so opening fails even when
  // the probe is bypassed.
  EXPECT_EQ(GTOOpen(dir_.file("d.HDR").c_str(), "r"), nullptr);
  EXPECT_EQ(IMPErrno(), 177);
}

TEST_F(Gtopo30Driver, ValuesAsGdalReadsThem) {
  if (!HaveGdal()) GTEST_SKIP() << "python3-gdal is not installed";
  // High byte first these are 300, -2, 5, 4096, 0 and 32767, which covers the sign and the largest
  // 16-bit value.
  Write("g.DEM", std::string("\x01\x2c\xff\xfe\x00\x05\x10\x00\x00\x00\x7f\xff", 12));
  const std::string path = Write("g.HDR", Header("M"));
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  int32_t v[6];
  const int one = 1;
  GDBIntChanIO(fp, 0, 0, 0, 3, 2, v, 3, 2, 1, &one);
  GDBClose(fp);
  // Builds the text Python prints for a list, "[300, -2, ...]", so the two results compare as
  // strings.
  std::string ours = "[";
  for (int i = 0; i < 6; ++i) ours += (i ? ", " : "") + std::to_string(v[i]);
  EXPECT_EQ(GdalPython(dir_, "d = gdal.Open('" + dir_.file("g.DEM") +
                                 "')\nprint(d.GetRasterBand(1).ReadAsArray().flatten().tolist())\n"),
            ours + "]\n");
}

}  // namespace

}  // namespace gtopo30_test
