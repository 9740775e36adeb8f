// The raster export device: a page drawn in bands read back from the
// native file it made, the options a TIFF export hands its driver, and an
// export whose file cannot be made.

#include "bandpage.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/prndevice.h"
#include "base/render/objects/tyrnfile.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rasterexport_test {

namespace {

// Takes the export device from opening through drawing to closing, then checks what reached the
// other end: the finished file read back, or the arguments that the format's Create slot received.
// SetUp registers the hooks, the native format and the device before it makes the VDS that the
// tests open. The recorder adds to one shared list, which SetUp empties so that no test sees
// another's calls. Each open is paired with a close, even when no file came of it.
std::vector<std::string> gCreated;

// Returns null, so the device sees a failed creation and no file is made. The brackets around the
// options make an empty string or a leading blank visible, as in "[ DPI72]".
FILE* RecordCreate(const char* name, int pixels, int lines, int bands, int type, const char* options) {
  gCreated.push_back(std::string(name) + " " + std::to_string(pixels) + "x" + std::to_string(lines) + " " +
                     std::to_string(bands) + " " + std::to_string(type) + " [" + options + "]");
  return nullptr;
}

// Puts the recorder in the Create slot of a format for the test's length.
class FakeCreate {
 public:
  explicit FakeCreate(int format) {
    // The format may not have an entry yet; it is registered then, so that there is a slot to
    // replace.
    info_ = GDBGetFormatInfo(format);
    if (!info_) info_ = GDBRegister(format);
    saved_ = info_->Create;
    info_->Create = RecordCreate;
  }
  // The entry belongs to the whole process, so the old function must go back or later exports
  // would reach the recorder.
  ~FakeCreate() { info_->Create = saved_; }
  FakeCreate(const FakeCreate&) = delete;
  FakeCreate& operator=(const FakeCreate&) = delete;

 private:
  GDBInfo_s* info_;
  decltype(GDBInfo_s::Create) saved_;
};

class GDBExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TYRNInstallDataAccessHooks();
    IDBRegister();
    RegisterOMXDevice();
    gCreated.clear();
    vds_ = OMXCreateVDS();
  }
  void TearDown() override { OMXDestroyVDS(vds_); }
  // Opens at 24 bits and 72 dots per inch. band is the number of lines in one band and page the
  // height of the whole picture, which is what Create receives.
  int Open(int format, const std::string& path, int width, int band, int page, const char* options) {
    return OMXOpenDevice(vds_, "GDBExportFormat", format, path.c_str(), 24, width, band, page, 72.0, 0, options, 0);
  }
  VDS_t* vds_ = nullptr;
  TempDir dir_;
};

}  // namespace

TEST_F(GDBExportTest, APageReadsBackAsAThreeChannelPixelImage) {
  const std::string path = dir_.file("page.zyq");
  // With bands of 8 lines, the 20 lines fall into rows 0 to 7, 8 to 15 and a short last band of 16
  // to 19.
  ASSERT_EQ(Open(GDB_FORMAT_NATIVE, path, 24, 8, 20, ""), 1);
  EXPECT_STREQ(vds_->funcs->name, "GDBExport24");
  EXPECT_EQ(OMXGetDeviceCaps(vds_), 12u);
  OMXSetRgbColor(vds_, 255, 0, 0);
  bandpage::DrawPage(vds_, [this] {
    // A bar across all three bands and a filled disc.
    const GDBVertex bar[] = {{2, -1, 0}, {5, -1, 0}, {5, -19, 0}, {2, -19, 0}};
    OMXFilledPolygon(vds_, bar, 4);
    const GDBVertex centre{15, -10, 0};
    OMXFilledEllipse(vds_, &centre, 4, 4);
    OMXSetPixel(vds_, 20, -2);  // no single-pixel slot on this device
  });
  // The file is closed before it is opened again for reading, so the checks see the finished page.
  OMXCloseDevice(vds_);

  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(GDBChanNum(fp), 3);
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(GDBChanType(fp, c), 1);
  GDBClose(fp);
  const bandpage::PageFile page = bandpage::ReadPage(path, 24, 20);
  EXPECT_EQ(page.descriptions, (std::vector<std::string>{"Red Channel", "Green Channel", "Blue Channel"}));
  EXPECT_EQ(page.units, "PIXEL");
  EXPECT_EQ(page.georef, std::vector<double>({0, 1, 0, 1}));
  ASSERT_EQ(page.rgb.size(), 24u * 20 * 3);
  auto at = [&page](int x, int y) { return page.At(x, y); };
  const std::vector<int> red{255, 0, 0}, white{255, 255, 255};
  // The bar covers rows 1 to 18 of columns 2 to 4, across band edges.
  for (int y : {1, 7, 8, 15, 16, 18}) EXPECT_EQ(at(3, y), red) << y;
  for (int y : {0, 19}) EXPECT_EQ(at(3, y), white) << y;
  EXPECT_EQ(at(1, 10), white);
  EXPECT_EQ(at(5, 10), white);
  // The disc is filled, its centre included.
  EXPECT_EQ(at(15, 10), red);
  // This pixel is about 2.2 from the centre, so it is red only if 4 is the radius and not the
  // diameter.
  EXPECT_EQ(at(13, 11), red);
  EXPECT_EQ(at(20, 2), white);
  EXPECT_EQ(at(23, 0), white);
}

TEST_F(GDBExportTest, TiffExportsCarryTheirResolutionInTheOptions) {
  IMPFatalScope trappable(0);
  {
    FakeCreate tiff(7);
    Open(7, dir_.file("page.tif"), 30, 10, 40, "COMPRESS=LZW");
    OMXCloseDevice(vds_);
    // Without options of its own the text still gets the blank before DPI72, hence the leading
    // space expected below.
    Open(7, dir_.file("bare.tif"), 30, 10, 40, "");
    OMXCloseDevice(vds_);
  }
  {
    // The same options go to another format to show that the resolution is added for TIFF and not
    // here.
    FakeCreate other(GDB_FORMAT_NATIVE);
    Open(GDB_FORMAT_NATIVE, dir_.file("page.zyq"), 30, 10, 40, "COMPRESS=LZW");
    OMXCloseDevice(vds_);
  }
  ASSERT_EQ(gCreated.size(), 3u);
  EXPECT_EQ(gCreated[0], dir_.file("page.tif") + " 30x40 3 1 [COMPRESS=LZW DPI72]");
  EXPECT_EQ(gCreated[1], dir_.file("bare.tif") + " 30x40 3 1 [ DPI72]");
  EXPECT_EQ(gCreated[2], dir_.file("page.zyq") + " 30x40 3 1 [COMPRESS=LZW]");
}

TEST_F(GDBExportTest, AFileThatCannotBeMadeLeavesADeviceThatWritesNothing) {
  IMPFatalScope trappable(0);
  // The parent directories do not exist, so creation fails.
  const std::string path = dir_.file("no/such/dir/page.zyq");
  EXPECT_EQ(Open(GDB_FORMAT_NATIVE, path, 16, 4, 10, ""), 0);
  EXPECT_EQ(PRNGetFP(vds_), nullptr);
  OMXSetRgbColor(vds_, 0, 0, 0);
  bandpage::DrawPage(vds_, [this] {
    // The box covers the whole page, so every band gets drawing calls although there is no file to
    // take the rows.
    const GDBVertex box[] = {{0, 0, 0}, {16, 0, 0}, {16, -10, 0}, {0, -10, 0}};
    OMXFilledPolygon(vds_, box, 4);
  });
  // Closing still reports success and clears the printer state and the first plane, leaving the
  // VDS for TearDown to destroy.
  EXPECT_EQ(OMXCloseDevice(vds_), 1);
  EXPECT_EQ(vds_->printerState, nullptr);
  EXPECT_EQ(vds_->planes[0], nullptr);
}

}  // namespace rasterexport_test
