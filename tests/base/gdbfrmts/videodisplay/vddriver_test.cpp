/*
 * Reaches displays through the slots of the registered driver, and in the last test through
 * GDBOpen, instead of calling the device functions directly. Driver fetches the table, which is
 * registered by VDOpen, so each test opens a display before it uses a slot. What a slot did is
 * then checked by listing segments, by looking at the requests the server received, or by reading
 * the plane back with VDBitmapIO.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devicefixture.h"

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/videodisplay/vddevice.h"
#include "base/gdbfrmts/videodisplay/videodisplay.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"

namespace vddriver_test {

namespace {

GDBInfo_s* Driver() { return GDBGetFormatInfo(GDB_FORMAT_VIDEO_DISPLAY); }

// Every segment number the driver lists for a type.
std::vector<int> Segments(FILE* d, int type) {
  std::vector<int> found;
  // The cap of 20 ends the walk even if SegNext keeps returning numbers, so a fault shows as a
  // wrong list and not as an endless loop.
  for (int s = Driver()->SegNext(d, type, 0); s > 0 && found.size() < 20; s = Driver()->SegNext(d, type, s))
    found.push_back(s);
  return found;
}

TEST_F(DeviceTest, NextSegmentListsEachKindUpToItsCount) {
  Serve();
  DefineDisplay("DISPLAY", "VD1:", 200, 100, 3, 2);
  FILE* d = VDOpen("DISPLAY");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Segments(d, GDB_SEG_PCT), std::vector<int>({1}));
  EXPECT_EQ(Driver()->SegNext(d, GDB_SEG_PCT, 1), -1);
  // Lookup tables go with the three image planes and bitmaps with the two graphic planes, while
  // there is a single colour table.
  EXPECT_EQ(Segments(d, GDB_SEG_LUT), std::vector<int>({1, 2, 3}));
  EXPECT_EQ(Segments(d, GDB_SEG_BITMAP), std::vector<int>({1, 2}));
  EXPECT_EQ(Segments(d, GDB_SEG_VECTOR), std::vector<int>());
  EXPECT_EQ(Segments(d, GDB_SEG_GCP), std::vector<int>());
  VDClose(d);
}

TEST_F(DeviceTest, VectorSegmentsNeedTheServersFlag) {
  Serve();
  DefineDisplay("DISPLAY", "VD1:");
  FILE* d = VDOpen("DISPLAY");
  ASSERT_NE(d, nullptr);
  GDBVecInfo info{};
  imp_errno = 0;
  EXPECT_EQ(Driver()->VectorInfo(d, 0, 1, &info), -1);
  EXPECT_EQ(imp_errno, 23);
  EXPECT_NE(std::string(imp_errstring).find("Segment"), std::string::npos);
  VDClose(d);

  // Flags 9 is 8 + 1: vector segments are allowed, and the server's own description supplies the
  // count of 1.
  Serve({"--flags", "9", "--segments", "1"});
  DefineDisplay("DISPLAY", "VD1:");
  d = VDOpen("DISPLAY");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Segments(d, GDB_SEG_VECTOR), std::vector<int>({1}));
  EXPECT_NE(Driver()->CreateLayer(d, "roads", "", ""), nullptr);
  EXPECT_EQ(Segments(d, GDB_SEG_VECTOR), std::vector<int>({1, 2}));
  // The new segment's description went out with its units.
  bool written = false;
  // Creating a layer may send other requests after the description, so the last eight are searched
  // for request 24 with write set and segment 2.
  for (int back = 0; back < 8 && !written; back++) {
    Received r = LastReceived(VDLinkOf(d), back);
    // The header's size is tested first, so a record without a full header is not indexed.
    if (r.header.size() == 8 && r.header[0] == 24 && r.header[1] == 1 && r.header[2] == 2) {
      written = true;
      EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.begin() + 6), std::string("METER\0", 6));
    }
  }
  EXPECT_TRUE(written);
  ASSERT_EQ(Driver()->VectorInfo(d, 0, 2, &info), 0);
  EXPECT_STREQ(info.geosys, "METER");
  // The server cannot know this pointer, so the slot has to fill it in on the caller's side.
  EXPECT_EQ(info.fp, d);
  VDClose(d);
}

// A 100 x 100 window of a graphic plane meets a 50 x 50 buffer by nearest
// row, and each row is bit-sampled to the other width.
TEST_F(DeviceTest, BitmapSlotResamplesBothWays) {
  Serve();
  DefineDisplay("DISPLAY", "VD1:", 200, 200, 1, 1);
  FILE* d = VDOpen("DISPLAY");
  ASSERT_NE(d, nullptr);
  // Rows are packed without padding, highest bit first. With a width of 50, pixel (0, 1) is bit 50
  // overall: byte 6, shifted down by 5.
  auto bit = [](const std::vector<uint8_t>& b, int width, int x, int y) {
    const int n = y * width + x;
    return (b[n / 8] >> (7 - n % 8)) & 1;
  };
  auto set = [](std::vector<uint8_t>& b, int width, int x, int y) {
    const int n = y * width + x;
    b[n / 8] |= static_cast<uint8_t>(0x80 >> (n % 8));
  };
  // Buffer rows 0, 2, 4, ... set in their left half.
  std::vector<uint8_t> small(50 * 50 / 8 + 1, 0);
  for (int y = 0; y < 50; y += 2)
    for (int x = 0; x < 25; x++) set(small, 50, x, y);
  ASSERT_EQ(Driver()->BitmapIO(d, 1, 1, 10, 20, 100, 100, small.data(), 50, 50), 0);
  std::vector<uint8_t> window(100 * 100 / 8, 0);
  // Read at the window's own size, so nothing is resampled on the way back and the plane itself is
  // seen.
  ASSERT_EQ(VDBitmapIO(d, 0, 1, 10, 20, 100, 100, window.data()), 1);
  for (int y : {0, 1, 2, 3, 50, 98, 99}) {
    // Window row y takes buffer row y / 2, so rows 0 and 1 are set, rows 2 and 3 are not, and row
    // 50 comes from the clear row 25. Columns 48 and 52 lie on either side of the edge at 50
    // without touching it.
    const int expected = (y / 2) % 2 == 0;
    EXPECT_EQ(bit(window, 100, 0, y), expected) << y;
    EXPECT_EQ(bit(window, 100, 48, y), expected) << y;
    EXPECT_EQ(bit(window, 100, 52, y), 0) << y;
    EXPECT_EQ(bit(window, 100, 99, y), 0) << y;
  }
  // Window rows 0, 1, 4, 5, ... set in their right half come back as
  // every other buffer row.
  std::fill(window.begin(), window.end(), 0);
  // Set rows come in pairs, so buffer row y gets the same answer whether window row 2y or 2y + 1
  // is taken: row 1 meets 2 or 3, both clear, and row 2 meets 4 or 5, both set.
  for (int y = 0; y < 100; y++)
    for (int x = 50; x < 100 && y % 4 < 2; x++) set(window, 100, x, y);
  ASSERT_EQ(VDBitmapIO(d, 1, 1, 10, 20, 100, 100, window.data()), 1);
  // Starts with all bits set, so the zeros expected below have to be written by the slot.
  std::vector<uint8_t> back(50 * 50 / 8 + 1, 0xFF);
  ASSERT_EQ(Driver()->BitmapIO(d, 0, 1, 10, 20, 100, 100, back.data(), 50, 50), 0);
  for (int y : {0, 1, 2, 25, 48, 49}) {
    const int expected = y % 2 == 0;
    EXPECT_EQ(bit(back, 50, 49, y), expected) << y;
    EXPECT_EQ(bit(back, 50, 26, y), expected) << y;
    EXPECT_EQ(bit(back, 50, 0, y), 0) << y;
    EXPECT_EQ(bit(back, 50, 23, y), 0) << y;
  }
  VDClose(d);
}

TEST_F(DeviceTest, ProbeTakesShortDisplayNamesThatAreNoFiles) {
  Serve();
  DefineDisplay("VD0", "VD1:");
  FILE* d = VDOpen("VD0");  // registers the driver
  ASSERT_NE(d, nullptr);
  VDClose(d);
  WriteFile(dir_.file("VD9"), "a file");
  // VD and VD123 are taken although this test defines only VD0, so the probe goes by the form of
  // the name. VD123456 is too long, and VD9 is refused because a file of that name exists.
  struct Case {
    int kind;
    const char* path;
    int taken;
  } cases[] = {
      {GDB_PROBE_MISSING, "VD0", 1},      {GDB_PROBE_MISSING, "VD", 1},  {GDB_PROBE_MISSING, "VD123", 1},
      {GDB_PROBE_MISSING, "VD123456", 0}, {GDB_PROBE_MISSING, "XD0", 0}, {GDB_PROBE_FILE, "VD9", 0},
      {GDB_PROBE_DIRECTORY, "VD1", 0},
  };
  for (const Case& c : cases) {
    // Only the kind and the path are filled in, so the answer cannot depend on file contents.
    GDBTestInfo probe{c.kind, c.path, nullptr, 0, nullptr, 0};
    EXPECT_EQ(Driver()->Test(&probe), c.taken) << c.path;
  }
  // Opened as a data set by its name, the display is a raster of its
  // image planes.
  FILE* opened = GDBOpen("VD0", "r");
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(fp2type(opened), GDB_FORMAT_VIDEO_DISPLAY);
  int x = 0, y = 0, channels = 0;
  Driver()->SizeInfo(opened, &x, &y, &channels);
  EXPECT_EQ(std::vector<int>({x, y, channels}), std::vector<int>({200, 100, 3}));
  GDBClose(opened);
  // GDBClose has to end the display too, so the old pointer no longer counts as a device.
  EXPECT_EQ(VDPromote(opened), 0);
}

}  // namespace

}  // namespace vddriver_test
