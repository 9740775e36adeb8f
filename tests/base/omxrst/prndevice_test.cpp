// The banded printer framework through a test device registered the way a
// printer device would be: band sizes, the order of the page steps, the
// output writers and a device whose output cannot be opened.

#include "base/omxrst/prndevice.h"

#include "base/low/imperror.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/llrgeometry.h"
#include "base/omxrst/llrprims.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace prndevice_test {

namespace {

// The steps in the order the framework called them. It is global because the callbacks get nothing
// but the context; SetUp empties it for each test.
std::vector<std::string> gSteps;

// The device's own opening step, which chooses the drawing set and then has the framework allocate
// the planes. OpenTest passes this function; inside the fixture the name Open means the member
// instead.
int Open(VDS_t* vds) {
  gSteps.push_back("open");
  LLRInstallSet(vds, kLLRPlanar24, true);
  PRNAllocatePlanes(vds, false);
  return 1;
}
int PageStart(VDS_t*) {
  gSteps.push_back("start");
  return 1;
}
// Records the line count the framework reports, which is how the shorter last band of a page
// becomes visible.
int Band(VDS_t* vds) {
  gSteps.push_back("band " + std::to_string(PRNBandLines(vds)));
  return 1;
}
int PageEnd(VDS_t*) {
  gSteps.push_back("end");
  return 1;
}
int Close(VDS_t*) {
  gSteps.push_back("close");
  return 1;
}

// Supplies the five steps and passes the open arguments on as they came, for the framework to
// read.
int OpenTest(VDS_t* vds, va_list* args) { return PRNOpenDevice(vds, Open, PageStart, Band, PageEnd, Close, args); }

void Fill(OMXDeviceFuncs_t* t) {
  t->name = strdup("PRNTest");
  t->Open = OpenTest;
  t->Close = PRNCloseDevice;
  t->Redraw = PRNRedraw;
  t->Flush = PRNFlush;
  t->GetResolution = PRNGetResolution;
}

// "PRN File" opens its output through the framework, "PRN Own" (flag 8)
// makes it itself and here makes none.
void Register() {
  // Registration outlasts a single test while SetUp runs before each one, so the flag keeps the
  // devices from being registered again.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterOMXDevice();
  OMXRegister("PRN File", OMX_CAPS_HARDCOPY, Fill);
  OMXRegister("PRN Own", OMX_CAPS_HARDCOPY | OMX_CAPS_OWNFILE, Fill);
}

class PRNDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Register();
    gSteps.clear();
    vds_ = OMXCreateVDS();
  }
  // Also covers tests that end with the device still open.
  void TearDown() override { OMXDestroyVDS(vds_); }
  int Open(const char* device, const std::string& path, int width, int band, int page) {
    // The arguments after the device name are variadic, so each must keep its exact type and
    // place: 72.0, for example, has to stay a double.
    return OMXOpenDevice(vds_, device, 0, path.c_str(), 24, width, band, page, 72.0, 0, "", 0);
  }
  VDS_t* vds_ = nullptr;
  TempDir dir_;
};

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST_F(PRNDeviceTest, PagesAreWrittenBandByBandWithTheirStepsInOrder) {
  ASSERT_EQ(Open("PRN Own", dir_.file("page"), 40, 300, 1000), 1);
  // 72 dots per inch over 25.4 millimetres per inch, about 2.83 dots per millimetre.
  EXPECT_DOUBLE_EQ(PRNGetResolution(vds_), 72 * 0.03937007874015748);
  EXPECT_DOUBLE_EQ(OMXGetResolution(vds_), 72 * 0.03937007874015748);
  EXPECT_EQ(vds_->pixWidth, 40);
  EXPECT_EQ(vds_->pixHeight, 300);
  // A page of 1000 lines in bands of 300 takes four rounds: 300, 300, 300 and the remaining 100.
  // The fifth round starts a second page.
  for (int band = 0; band < 5; ++band) {
    OMXRedraw(vds_);
    OMXFlush(vds_);
  }
  OMXCloseDevice(vds_);
  // The second page is closed after its first band, so no "end" is recorded for it.
  EXPECT_EQ(gSteps, (std::vector<std::string>{"open", "start", "band 300", "band 300", "band 300", "band 100", "end",
                                              "start", "band 300", "close"}));
}

TEST_F(PRNDeviceTest, EachBandStartsClearedToTheBackground) {
  ASSERT_EQ(Open("PRN Own", dir_.file("page"), 4, 2, 4), 1);
  OMXSetRgbColor(vds_, 0, 0, 255);
  OMXRedraw(vds_);
  // The box covers the whole band of 4 by 2 pixels, so all 8 samples of the red plane change from
  // the background's 255 to blue's 0 and must change back with the next band.
  const GDBVertex box[] = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}};
  LLRFilledPolygon(vds_, box, 4);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(vds_->planes[0][k], 0) << k;
  OMXFlush(vds_);
  OMXRedraw(vds_);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(vds_->planes[0][k], 255) << k;
}

TEST_F(PRNDeviceTest, WritersUseTheOutputAndAnswerMinusOneWithoutIt) {
  ASSERT_EQ(Open("PRN Own", dir_.file("none"), 4, 2, 4), 1);
  // The device is registered as making its own output, so the framework opens none although a path
  // was given.
  EXPECT_EQ(PRNGetFP(vds_), nullptr);
  EXPECT_EQ(PRNOutTXT(vds_, "%d", 5), -1);
  EXPECT_EQ(PRNOutBIN(vds_, "ab", 2), -1);
  OMXCloseDevice(vds_);

  const std::string path = dir_.file("out.prn");
  ASSERT_EQ(Open("PRN File", path, 4, 2, 4), 1);
  ASSERT_NE(PRNGetFP(vds_), nullptr);
  // The binary writer answers the number of bytes written, and successive calls append to the same
  // output.
  EXPECT_EQ(PRNOutBIN(vds_, "abc", 3), 3);
  EXPECT_EQ(PRNOutBIN(vds_, "de", 2), 2);
  EXPECT_EQ(PRNOutBIN(vds_, "f", 1), 1);
  OMXCloseDevice(vds_);
  // The file is read after the device is closed, when buffered output has reached it.
  EXPECT_EQ(Contents(path), "abcdef");

  const std::string text = dir_.file("out.txt");
  ASSERT_EQ(Open("PRN File", text, 4, 2, 4), 1);
  // Formatted like printf, with the count of characters as the answer: "page 12" and the line
  // break make 8.
  EXPECT_EQ(PRNOutTXT(vds_, "%s %d\n", "page", 12), 8);
  OMXCloseDevice(vds_);
  EXPECT_EQ(Contents(text), "page 12\n");
}

TEST_F(PRNDeviceTest, AnOutputThatCannotBeOpenedLeavesAHarmlessDevice) {
  IMPFatalScope trappable(0);
  // Opening still answers 1, so a caller learns of the failure from the null output or from the
  // writers' -1.
  ASSERT_EQ(Open("PRN File", dir_.file("no/such/dir/out.prn"), 4, 2, 4), 1);
  EXPECT_EQ(PRNGetFP(vds_), nullptr);
  EXPECT_EQ(PRNOutTXT(vds_, "x"), -1);
  EXPECT_EQ(PRNOutBIN(vds_, "x", 1), -1);
  // Drawing steps must run on planes that exist even though nothing can be written; closing then
  // releases those planes and the printer state.
  OMXRedraw(vds_);
  OMXFlush(vds_);
  EXPECT_EQ(OMXCloseDevice(vds_), 1);
  EXPECT_EQ(vds_->printerState, nullptr);
  EXPECT_EQ(vds_->planes[0], nullptr);
}

}  // namespace prndevice_test
