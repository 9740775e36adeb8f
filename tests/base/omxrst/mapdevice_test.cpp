/*
 * Checks the lookup that turns a plotter name into a code, mode, resolution and size, and the
 * hardcopy channel that plot bytes are written to. Lookup failures arrive as trapped errors, read
 * from imp_errno and imp_errstring. The channel is state shared between calls: mapopc_ opens it,
 * mapwrc_ writes to it and mapclc_ closes it, while a replaceable writer function lets a test see
 * the single writes.
 */
#include "base/omxrst/mapdevice.h"

#include "base/low/imperror.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "testsupport.h"

namespace mapdevice_test {

namespace {

struct Device {
  // The value -7 marks what the lookup has not written, since no expected result uses it.
  int code = -7, mode = -7;
  double xDpi = -7, yDpi = -7, width = -7, height = -7;
};

// Runs MapDevice inside a trap: true when it returned.
bool Map(const char* name, Device* d) {
  return IMPTrapHere([&] { MapDevice(name, &d->code, &d->mode, &d->xDpi, &d->yDpi, &d->width, &d->height); });
}

}  // namespace

TEST(MapDeviceTest, TableAndGenericNames) {
  // The sizes are in pixels: 2400 at 300 per inch, 4800 at 600 and 960 at 120 all make 8 inches.
  // In the generic names the first letter picks the mode, and a single number, as in C300, serves
  // both directions.
  struct Case {
    const char* name;
    int code, mode;
    double xDpi, yDpi, width, height;
  } cases[] = {
      {"DESKJET500", 13, 1, 300, 300, 2400, 3000},
      {"DESKJET500C", 12, 2, 300, 300, 2400, 3000},
      {"HPLASERIV", 16, 1, 600, 600, 4800, 6360},
      {"hplaser 4", 4, 1, 300, 300, 2400, 3180},
      {"TEK4695", 6, 2, 120, 120, 960, 1200},
      {"DESIGNJET650", 17, 2, 300, 300, 2400, 3000},
      // Generic descriptions leave the code and size the caller set.
      {"G150X100", -7, 3, 150, 100, -7, -7},
      {"C300", -7, 2, 300, 300, -7, -7},
      {"I72X600", -7, 4, 72, 600, -7, -7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Device d;
    // A writable copy that must come back unchanged.
    char name[32];
    std::strcpy(name, c.name);
    ASSERT_TRUE(Map(name, &d)) << imp_errstring;
    EXPECT_STREQ(name, c.name);
    EXPECT_EQ(d.code, c.code);
    EXPECT_EQ(d.mode, c.mode);
    EXPECT_EQ(d.xDpi, c.xDpi);
    EXPECT_EQ(d.yDpi, c.yDpi);
    EXPECT_EQ(d.width, c.width);
    EXPECT_EQ(d.height, c.height);
  }
}

TEST(MapDeviceTest, UnknownNamesAndLowResolutionsAreErrors) {
  // Matching respects case: "HPLASERIV" and "C300" are known, their lower case forms are not. A
  // generic name also needs a known letter and complete numbers, so "C300X" fails for want of the
  // second one.
  for (const char* name : {"hplaseriv", "DESKJET", "X300", "C", "Cfast", "C300X", "c300"}) {
    SCOPED_TRACE(name);
    Device d;
    EXPECT_FALSE(Map(name, &d));
    EXPECT_EQ(imp_errno, 4);
    EXPECT_NE(std::string(imp_errstring).find("MAPDEVIC"), std::string::npos) << imp_errstring;
    EXPECT_NE(std::string(imp_errstring).find(name), std::string::npos) << imp_errstring;
  }
  Device d;
  EXPECT_FALSE(Map("G50", &d));
  EXPECT_EQ(imp_errno, 11);
  // Mode and resolution are stored before the resolution is judged, so they are set even though
  // the call fails.
  EXPECT_EQ(d.mode, 3);
  EXPECT_EQ(d.xDpi, 50);
  EXPECT_EQ(d.yDpi, 50);
  // One low direction is enough to fail. 60 is refused here while I72X600 passes above.
  EXPECT_FALSE(Map("B300X60", &d));
  EXPECT_EQ(imp_errno, 11);
}

namespace {

// A device that takes one byte per call and keeps what it was given.
std::string gTaken;
int gCalls = 0;
// Stands in for a system write that accepts less than it was offered, so the caller has to go on
// with the remainder until all is taken.
ssize_t OneByteAtATime(int, const void* data, size_t size) {
  ++gCalls;
  if (size == 0) return 0;
  gTaken.push_back(*static_cast<const char*>(data));
  return 1;
}

}  // namespace

TEST(HardcopyChannelTest, WritesSubstitutedCopyToFile) {
  TempDir dir;
  const std::string path = dir.file("plot.out");
  ASSERT_GE(mapopc_(path.c_str()), 0);
  const char bytes[] = {0x1A, 0x41};
  char buffer[2];
  std::memcpy(buffer, bytes, 2);
  int count = 2;
  EXPECT_EQ(mapwrc_(buffer, &count), 2);
  // The byte 0x1A goes out as 0x19, but the change is made in a copy and the caller's buffer stays
  // as it was.
  EXPECT_EQ(std::memcmp(buffer, bytes, 2), 0);
  count = 0;
  EXPECT_EQ(mapwrc_(buffer, &count), 0);
  mapclc_();
  EXPECT_EQ(ReadFile(path), std::string("\x19\x41", 2));

  // Reopening replaces the earlier contents.
  ASSERT_GE(mapopc_(path.c_str()), 0);
  mapclc_();
  EXPECT_EQ(ReadFile(path), "");
}

TEST(HardcopyChannelTest, ShortWritesAreCompleted) {
  gTaken.clear();
  gCalls = 0;
  MAPSetHardcopyWriter(OneByteAtATime, 0);
  int count = 5;
  // The literal is split because c and d are hex digits and would otherwise be read as part of the
  // \x1A escape.
  EXPECT_EQ(mapwrc_("ab\x1A"
                    "cd",
                    &count),
            5);
  // The default writer goes back in before the checks, so later tests do not write into the fake.
  MAPSetHardcopyWriter(nullptr, 0);
  EXPECT_EQ(gTaken,
            "ab\x19"
            "cd");
  // Five bytes take exactly five calls, with no empty call at the end.
  EXPECT_EQ(gCalls, 5);
}

TEST(HardcopyChannelTest, UnopenablePathWarnsAndCarriesOn) {
  TempDir dir;
  Warnings warnings;
  EXPECT_EQ(mapopc_(dir.file("no/such/folder/plot.out").c_str()), -1);
  ASSERT_EQ(warnings.seen.size(), 1u);
  EXPECT_NE(warnings.seen[0].find("Unable to open hardcopy file/device"), std::string::npos);
  // Writing to the channel that did not open fails, and says so.
  int count = 1;
  EXPECT_EQ(mapwrc_("x", &count), -1);
  mapclc_();
}

}  // namespace mapdevice_test
