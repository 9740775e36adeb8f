/*
 * Tests the layer that opens displays by name and checks arguments before requests go to the
 * server. Each test calls Serve, defines a name with its value and entry, and then lets VDOpen
 * look the name up. Errors are told apart by their number in imp_errno, and ErrorOf runs a call
 * under IMPTrap so that the test carries on after an error is raised.
 */
#include "base/gdbfrmts/videodisplay/vddevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "devicefixture.h"

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/videodisplay/videodisplay.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"

namespace vddevice_test {

namespace {

// The error number of a call that reports one (0 when none), with the
// text checked for the argument's name.
int ErrorOf(const std::function<void()>& call, const char* name = nullptr) {
  // Cleared first, since a number left by an earlier call would otherwise be returned when this
  // call reports nothing.
  imp_errno = 0;
  IMPTrap(call);
  // The text is looked at only when there was an error; a call that wrongly succeeds returns 0 and
  // fails the caller's comparison instead.
  if (name && imp_errno) {
    EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find(name), std::string::npos) << imp_errstring;
  }
  return imp_errno;
}

// Counts vector segments by walking SegNext from 0, passing each number back in until the answer
// is no longer above 0.
int VectorSegments(FILE* handle) {
  int n = 0;
  for (int s = GDBGetFormatInfo(GDB_FORMAT_VIDEO_DISPLAY)->SegNext(handle, GDB_SEG_VECTOR, 0); s > 0;
       s = GDBGetFormatInfo(GDB_FORMAT_VIDEO_DISPLAY)->SegNext(handle, GDB_SEG_VECTOR, s))
    n++;
  return n;
}

TEST_F(DeviceTest, OpensOverALinkAndRegistersTheDriverOnce) {
  Serve();
  DefineDisplay("DISPLAY", "VD1:");
  DefineDisplay("SECOND", "VD2:", 64, 32, 1, 1);
  // The name may be followed by a blank and a host address; the second display below is opened by
  // name alone.
  FILE* first = VDOpen("DISPLAY 127.0.0.1");
  ASSERT_NE(first, nullptr) << imp_errstring;
  EXPECT_EQ(fp2type(first), GDB_FORMAT_VIDEO_DISPLAY);
  GDBInfo_s* info = GDBGetFormatInfo(GDB_FORMAT_VIDEO_DISPLAY);
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(info->Description, "Video Display");
  EXPECT_STREQ(info->ShortName, "DSP");
  // Opening the display has already registered the driver, so registering again gives null, and
  // the second open must find the same table.
  EXPECT_EQ(VDRegister(), nullptr);

  FILE* second = VDOpen("SECOND");
  ASSERT_NE(second, nullptr) << imp_errstring;
  EXPECT_EQ(GDBGetFormatInfo(GDB_FORMAT_VIDEO_DISPLAY), info);
  int x = 0, y = 0, images = 0, graphics = 0;
  ASSERT_EQ(RawSizeInfo(first, &x, &y, &images), 0);
  EXPECT_EQ(std::vector<int>({x, y, images}), std::vector<int>({200, 100, 3}));
  VDSizeInfo(second, &x, &y, &images, &graphics);
  EXPECT_EQ(std::vector<int>({x, y, images, graphics}), std::vector<int>({64, 32, 1, 1}));
  EXPECT_EQ(VDFlags(first), 0);

  EXPECT_EQ(VDClose(first), 0);
  // The pointer outlives its display: VDPromote answers 0 for it, and calls that need a device
  // raise error 12 naming vd_fp. The second display is unaffected and still closes normally.
  EXPECT_EQ(VDPromote(first), 0);
  EXPECT_EQ(ErrorOf([&] { VDSizeInfo(first, &x, &y, &images, &graphics); }, "vd_fp"), 12);
  EXPECT_EQ(VDClose(second), 0);
}

TEST_F(DeviceTest, DescriptionComesFromTheServerOnlyWithItsFlag) {
  struct Case {
    int flags;
    std::vector<int> expected;  // x, y, image planes, graphic planes, vector segments
  } cases[] = {
      {0, {200, 100, 3, 2, 0}},
      {1, {640, 480, 4, 3, 0}},  // vector segments need flag 8
      {9, {640, 480, 4, 3, 5}},
      {8, {200, 100, 3, 2, 0}},
  };
  for (const Case& c : cases) {
    // The server holds the same figures in every round and only the flags differ. Bit 1 lets its
    // sizes replace those of the definition, and the five segments show only when bit 8 is set as
    // well (9 = 8 + 1).
    Serve({"--flags", std::to_string(c.flags), "--width", "640", "--height", "480", "--images", "4", "--graphics", "3",
           "--segments", "5"});
    DefineDisplay("DISPLAY", "VD1:");
    FILE* d = VDOpen("DISPLAY");
    ASSERT_NE(d, nullptr) << c.flags;
    int x = 0, y = 0, images = 0, graphics = 0;
    VDSizeInfo(d, &x, &y, &images, &graphics);
    EXPECT_EQ(std::vector<int>({x, y, images, graphics, VectorSegments(d)}), c.expected) << c.flags;
    EXPECT_EQ(VDFlags(d), c.flags);
    VDClose(d);
  }
}

TEST_F(DeviceTest, BadNamesAndEntriesFailToOpen) {
  Serve();
  struct Case {
    const char* value;
    std::vector<float> entry;
    int error;
  } cases[] = {
      {"VD12:", {}, 4},                     // two characters between "VD" and ":"
      {"XD1:", {}, 4},                      // not a display value
      {"VD1:", {19, 0, 100, 3, 2, 0}, 11},  // a size not above 0
      {"VD1:", {19, 100, -4, 3, 2, 0}, 11},
      {"VD1:", {7, 100, 100, 3, 2, 0}, 169},  // a kind not served over a link
      {"VD1:", {19, 100, 100, 3, 2, 1}, 4},   // nothing listens on port 1
  };
  for (const Case& c : cases) {
    std::vector<float> entry = c.entry;
    // A port of 0 in a row stands for the running server's port, known only now; the row with port
    // 1 keeps it. The size test skips rows with an empty entry.
    if (entry.size() > 5 && entry[5] == 0) entry[5] = static_cast<float>(port());
    Define("DISPLAY", c.value, entry);
    imp_errno = 0;
    EXPECT_EQ(VDOpen("DISPLAY"), nullptr) << c.value;
    EXPECT_EQ(imp_errno, c.error) << c.value;
  }
  imp_errno = 0;
  // A name that was never defined gives the same error 4 as a malformed value.
  EXPECT_EQ(VDOpen("NOSUCH"), nullptr);
  EXPECT_EQ(imp_errno, 4);
}

TEST_F(DeviceTest, ArgumentChecksNameTheArgument) {
  Serve();
  DefineDisplay("DISPLAY", "VD1:", 200, 100, 3, 2);
  FILE* d = VDOpen("DISPLAY");
  ASSERT_NE(d, nullptr);
  // y is valid and x is not, so the cursor error must name x. The scroll of 200 equals the width
  // and is already out of range.
  int x = 0, y = 5, scroll = 200, zero = 0;
  float zoom = 1;
  uint8_t lut[256] = {};
  int bogus = 0;
  // The address of a plain int, which no open ever returned, so it must be refused as a device.
  FILE* notADevice = reinterpret_cast<FILE*>(&bogus);
  // Each row expects the error of one argument. The bitmap window starts at 190 and is 20 wide, so
  // it ends at 210, past the width of 200. The histogram row passes null for the counts, yet the
  // error must be the one for the plane.
  struct Case {
    const char* what;
    std::function<void()> call;
    int error;
    const char* name;
  } cases[] = {
      {"clear function 2", [&] { VDClear(d, 2, 1); }, 43, "func"},
      {"clear graphic plane 0", [&] { VDClear(d, 1, 0); }, 72, "plane"},
      {"clear image plane 4", [&] { VDClear(d, 0, 4); }, 71, "plane"},
      {"arithmetic function 9", [&] { VDArithmetic(d, 9, 1, 1, 1, 0); }, 43, "func"},
      {"arithmetic past the image planes", [&] { VDArithmetic(d, 1, 1, 4, 1, 0); }, 71, "image1"},
      {"arithmetic negative constant", [&] { VDArithmetic(d, 1, 1, 1, 1, -1); }, 11, "constant"},
      {"cursor x 0", [&] { VDCursorPos(d, 1, &x, &y); }, 181, "x"},
      {"lookup table 0", [&] { VDLutIO(d, 0, 0, lut); }, 73, "lutnum"},
      {"scroll equal to the size", [&] { VDView(d, 1, &zoom, &zoom, &scroll, &zero); }, 11, "xscroll"},
      {"bitmap window outside", [&] { VDBitmapIO(d, 0, 1, 190, 0, 20, 1, lut); }, 133, nullptr},
      {"histogram graphic plane 3", [&] { VDHistogram(d, 1, 3, nullptr); }, 72, "graphicp"},
      {"no device", [&] { VDReset(notADevice); }, 12, "vd_fp"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.call, c.name), c.error) << c.what;
  // The driver's slots trap the error themselves.
  imp_errno = 0;
  // Called without IMPTrap, so the slot has to turn the error into -1 itself. The number differs
  // too: 11 here, where VDReset gives 12 for the same pointer.
  EXPECT_EQ(GDBGetFormatInfo(GDB_FORMAT_VIDEO_DISPLAY)->SegNext(notADevice, GDB_SEG_PCT, 0), -1);
  EXPECT_EQ(imp_errno, 11);
  EXPECT_NE(std::string(imp_errstring).find("vd_fp"), std::string::npos);
  // A valid request still goes through after all that.
  EXPECT_EQ(VDReset(d), 1);
  VDClose(d);
}

}  // namespace

}  // namespace vddevice_test
