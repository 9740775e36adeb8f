// The raster-file devices: a printed page read back from its native file,
// as three 8-bit channels or as three bitmap segments.

#include "bandpage.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/low/imperror.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/llrprims.h"
#include "base/omxrst/prndevice.h"
#include "base/render/objects/tyrnfile.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dskdevices_test {

namespace {

std::vector<int> gBands;

class DSKDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TYRNInstallDataAccessHooks();
    IDBRegister();
    RegisterOMXDevice();
    gBands.clear();
    vds_ = OMXCreateVDS();
  }
  void TearDown() override { OMXDestroyVDS(vds_); }
  int Open(const char* device, const std::string& path, int width, int band, int page, int blackWhite) {
    return OMXOpenDevice(vds_, device, 0, path.c_str(), 24, width, band, page, 72.0, blackWhite, "", 0);
  }
  // Draws a bar over columns 2..4 and rows 1..98, and an ellipse around
  // (15, 50) of radius 6, recording each band's lines.
  void DrawPage() {
    bandpage::DrawPage(vds_, [this] {
      gBands.push_back(PRNBandLines(vds_));
      const GDBVertex bar[] = {{2, -1, 0}, {5, -1, 0}, {5, -99, 0}, {2, -99, 0}};
      OMXFilledPolygon(vds_, bar, 4);
      const GDBVertex centre{15, -50, 0};
      OMXFilledEllipse(vds_, &centre, 6, 6);
    });
  }
  VDS_t* vds_ = nullptr;
  TempDir dir_;
};

}  // namespace

TEST_F(DSKDeviceTest, ThreeChannelPagesReadBackWithTheirPixels) {
  const std::string path = dir_.file("page.zyq");
  ASSERT_EQ(Open("ZYQDSK file", path, 24, 64, 100, 0), 1);
  EXPECT_STREQ(vds_->funcs->name, "ZYQDSK24");
  OMXSetRgbColor(vds_, 0, 128, 255);
  DrawPage();
  OMXCloseDevice(vds_);
  EXPECT_EQ(gBands, (std::vector<int>{64, 36}));

  const bandpage::PageFile page = bandpage::ReadPage(path, 24, 100);
  EXPECT_EQ(page.descriptions, (std::vector<std::string>{"RED", "GREEN", "BLUE"}));
  EXPECT_EQ(page.units, "PIXEL");
  EXPECT_EQ(page.georef, std::vector<double>({0, 1, 0, 1}));
  ASSERT_EQ(page.rgb.size(), 24u * 100 * 3);
  auto at = [&page](int x, int y) { return page.At(x, y); };
  const std::vector<int> drawn{0, 128, 255}, white{255, 255, 255};
  for (int y : {1, 63, 64, 98}) EXPECT_EQ(at(3, y), drawn) << y;
  for (int y : {0, 99}) EXPECT_EQ(at(3, y), white) << y;
  // The ellipse is an outline on this device.
  EXPECT_EQ(at(15, 50), white);
  EXPECT_EQ(at(21, 50), drawn);
  EXPECT_EQ(at(15, 44), drawn);
}

TEST_F(DSKDeviceTest, PlanePagesGoToThreeBitmapSegments) {
  struct Case {
    int blackWhite;
    uint8_t red, green, blue;
    bool planes[3];  // the planes that record the colour as absent
  };
  // Colour output: red lacks green and blue. Black and white: a dark red
  // is grey 76, well under the dither thresholds of most pixels, so all
  // three planes carry it.
  const Case cases[] = {{0, 255, 0, 0, {false, true, true}}, {1, 255, 0, 0, {true, true, true}}};
  for (const Case& c : cases) {
    const std::string path = dir_.file("rtl" + std::to_string(c.blackWhite) + ".zyq");
    ASSERT_EQ(Open("HP RTL", path, 24, 64, 100, c.blackWhite), 1);
    EXPECT_STREQ(vds_->funcs->name, "ZYQDSK3");
    EXPECT_EQ(vds_->convert, c.blackWhite ? LLRCCRgb2Grey : LLRCC2RGB);
    OMXSetRgbColor(vds_, c.red, c.green, c.blue);
    DrawPage();
    OMXCloseDevice(vds_);

    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(GDBChanNum(fp), 0);
    std::vector<int> segments;
    for (int s = IDBSegNext(fp, 101, 0); s > 0; s = IDBSegNext(fp, 101, s)) segments.push_back(s);
    ASSERT_EQ(segments.size(), 3u);
    for (int p = 0; p < 3; ++p) {
      std::vector<uint8_t> bits(24 * 100 / 8);
      IDBBitmapIO(fp, 0, segments[p], 0, 0, 24, 100, bits.data(), 24, 100);
      auto bit = [&bits](int x, int y) {
        const int k = y * 24 + x;
        return (bits[k / 8] >> (7 - k % 8)) & 1;
      };
      int inBar = 0;
      for (int y = 1; y <= 98; ++y)
        for (int x = 2; x <= 4; ++x) inBar += bit(x, y);
      if (c.planes[p])
        EXPECT_GT(inBar, 98 * 3 / 2) << c.blackWhite << " plane " << p;
      else
        EXPECT_EQ(inBar, 0) << c.blackWhite << " plane " << p;
      // Nothing outside what was drawn; the ellipse's inside stays empty.
      EXPECT_EQ(bit(0, 0) + bit(10, 20) + bit(15, 50) + bit(23, 99), 0);
    }
    GDBClose(fp);
  }
}

TEST_F(DSKDeviceTest, AFileThatCannotBeMadeLeavesADeviceThatWritesNothing) {
  IMPFatalScope trappable(0);
  for (const char* device : {"ZYQDSK file", "HP RTL"}) {
    EXPECT_EQ(Open(device, dir_.file("no/such/dir/page.zyq"), 24, 64, 100, 0), 0);
    OMXSetRgbColor(vds_, 0, 0, 0);
    DrawPage();
    EXPECT_EQ(OMXCloseDevice(vds_), 1);
    EXPECT_EQ(vds_->printerState, nullptr);
  }
}

}  // namespace dskdevices_test
