// NLAPS scenes written here: band files found by their number, the projection and control points of the header,
// the header as text and the refusals.
#include "base/gdbfrmts/nlaps/nlaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace nlaps_test {

namespace {

// Runs the NLAPS driver over small scenes written into a temporary folder. Header builds the
// header text and Bands writes the pixel files beside it under the same base name, which is how
// the driver pairs them. The scene is opened through GDBOpen, which relies on the registration in
// SetUp, or directly through NDFOpen. After a refused open the error number and text are read at
// once; ErrText turns an unset message into an empty string so it can be searched and printed.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// The corners lie 120 m apart across 4 pixels and 90 m apart down 3 lines, which gives 30 m
// pixels. With reference false the REFERENCE_POSITION entry is left out.
std::string Header(const std::string& interleaving, const std::string& bands, const std::string& projection,
                   bool reference = true) {
  return "NDF_REVISION=1;\nDATA_FILE_INTERLEAVING=" + interleaving +
         ";\nPIXELS_PER_LINE=4;\nLINES_PER_DATA_FILE=3;\nNUMBER_OF_BANDS_IN_VOLUME=3;\n" + bands + projection +
         "UPPER_LEFT_CORNER=0771530.5000W,0390000.0000N,300000.000,4300000.000;\n"
         "UPPER_RIGHT_CORNER=0770000.0000W,0390000.0000N,300120.000,4300000.000;\n"
         "LOWER_LEFT_CORNER=0771530.5000W,0385959.0000N,300000.000,4299910.000;\n"
         "LOWER_RIGHT_CORNER=0770000.0000W,0385959.0000N,300120.000,4299910.000;\n" +
         (reference ? "REFERENCE_POSITION=0770500.0000W,0385959.5000N,300060.000,4299955.000,3,2;\n" : "");
}

class NlapsDriver : public ::testing::Test {
 protected:
  void SetUp() override { NDFRegister(); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.file(name);
    WriteFile(path, bytes);
    return path;
  }
  // Band files I1, I2 and I4 of 4 x 3 pixels, band b holding 10 b + i.
  void Bands(const std::string& base) {
    // Number 3 is skipped on purpose, so a reader that takes the channel number for the band
    // number finds no file.
    for (int b : {1, 2, 4}) {
      std::string data;
      for (int i = 0; i < 12; ++i) data += static_cast<char>(10 * b + i);
      Write(base + ".I" + std::to_string(b), data);
    }
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(NlapsDriver, BandsByNumberProjectionAndControlPoints) {
  Bands("scene");
  const std::string path = Write("scene.H1", Header("BSQ", "BAND1_NAME=a;\nBAND2_NAME=b;\nBAND4_NAME=d;\n",
                                                    "MAP_PROJECTION_NAME=Geographic;\nHORIZONTAL_DATUM=NAD83;\n"));
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(fp2type(fp), NDF_FORMAT);
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, 4);
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(channels, 3);
  uint8_t got[12 * 3];
  const int all[3] = {1, 2, 3};
  GDBByteChanIO(fp, 0, 0, 0, 4, 3, got, 4, 3, 3, all);
  EXPECT_EQ(got[0], 10);
  EXPECT_EQ(got[1], 20);
  EXPECT_EQ(got[2], 40);  // the third band is band 4
  // The last pixel of band 4: 10 * 4 + 11 = 51, at byte 3 * 11 + 2 = 35 of the pixel-interleaved
  // buffer.
  EXPECT_EQ(got[3 * 11 + 2], 51);

  int count = 0, ids[5];
  char raster[20], ground[20], u1[20], u2[20];
  double pixel[5], line[5], rz[5], x[5], y[5], z[5];
  EXPECT_EQ(NDFGcpIO(fp, 0, 1, &count, raster, ground, u1, u2, ids, pixel, line, rz, x, y, z), 0);
  ASSERT_EQ(count, 5);
  EXPECT_STREQ(ground, "LONG/LAT E008");
  // 0771530.5000W is 77 degrees 15 minutes 30.5 seconds west: -(77 + 15/60 + 30.5/3600) =
  // -77.258472.
  EXPECT_NEAR(x[0], -77.258472, 1e-6);
  // Corner points sit at pixel centres: the right edge of 4 pixels gives 3.5 and the bottom of 3
  // lines gives 2.5.
  EXPECT_EQ(pixel[1], 3.5);
  EXPECT_EQ(line[2], 2.5);
  // The header's "3,2" counts from 1, so its centre is 3 - 0.5 = 2.5 across and 2 - 0.5 = 1.5
  // down.
  EXPECT_EQ(pixel[4], 2.5);
  EXPECT_EQ(line[4], 1.5);
  EXPECT_EQ(NDFGcpIO(fp, 1, 1, &count, raster, ground, u1, u2, ids, pixel, line, rz, x, y, z), -1);
  EXPECT_EQ(IMPErrno(), 20);

  GDBTextHandle text{};
  ASSERT_EQ(NDFTextAccess(fp, &text, "r", 1), 0);
  char buffer[100];
  ASSERT_EQ(NDFTextRead(&text, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "NDF_REVISION=1");
  GDBClose(fp);
}

TEST_F(NlapsDriver, RefusalsAndMissingPoints) {
  Bands("bad");
  struct Case {
    const char* name;
    std::string header;
    const char* message;
  } cases[] = {
      {"BIL", Header("BIL", "BAND1_NAME=a;\nBAND2_NAME=b;\nBAND4_NAME=d;\n", ""), "FILE"},
      {"two band names", Header("BSQ", "BAND1_NAME=a;\nBAND2_NAME=b;\n", ""), "Unable to find 3 `BANDn_NAME='"},
      {"missing band file", Header("BSQ", "BAND1_NAME=a;\nBAND2_NAME=b;\nBAND5_NAME=d;\n", ""),
       "Unable to find expected band file"},
  };
  // Each case overwrites bad.H1 while the files for bands 1, 2 and 4 stay, so only the header
  // decides the outcome.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("bad.H1", c.header);
    EXPECT_EQ(NDFOpen(path.c_str(), "r"), nullptr);
    EXPECT_EQ(IMPErrno(), 19);
    EXPECT_NE(ErrText().find(c.message), std::string::npos) << ErrText();
  }
  const std::string path =
      Write("bad.H1", Header("BSQ", "BAND1_NAME=a;\nBAND2_NAME=b;\nBAND4_NAME=d;\n",
                             "MAP_PROJECTION_NAME=UTM;\nUSGS_MAP_ZONE=18;\nHORIZONTAL_DATUM=NAD27;\n", false));
  // The same header opens with "r" below, so error 43 comes from the mode alone.
  EXPECT_EQ(NDFOpen(path.c_str(), "r+"), nullptr);
  EXPECT_EQ(IMPErrno(), 43);
  Warnings warnings;
  FILE* fp = NDFOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  ASSERT_EQ(warnings.seen.size(), 1u);
  EXPECT_NE(warnings.seen[0].find("Unable to find `REFERENCE_POSITION' control point"), std::string::npos);
  // Starting at -1 shows that the call itself stores the 0. Without the reference position the
  // four corners are not returned either, and the null arrays are left alone.
  int count = -1;
  char ground[20];
  NDFGcpIO(fp, 0, 1, &count, nullptr, ground, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
           nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_STREQ(ground, "UTM 18 E000");
  NDFClose(fp);
}

}  // namespace

}  // namespace nlaps_test
