// Aries images written by the independent fixture writer beside this file: the file lengths the probe takes, 8-
// and 16-bit pixels, and the UTM corner with its warning.
#include "base/gdbfrmts/aries/aries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace aries_test {

namespace {

const std::string kWriter = std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/')) + "/aries_fixture.py";

class Aries : public ::testing::Test {
 protected:
  void SetUp() override { ARSRegister(); }
  std::string Image(const std::string& name, const std::string& options) {
    const std::string path = dir_.file(name);
    CommandOutput("/usr/bin/python3 " + ShellWord(kWriter) + " " + ShellWord(path) + " " + options);
    return path;
  }
  int Probe(const std::string& path) {
    std::string bytes = ReadFile(path);
    const int32_t length = static_cast<int32_t>(std::min<size_t>(bytes.size(), 2048));
    bytes.resize(2049, '\0');
    GDBTestInfo probe{GDB_PROBE_FILE, path.c_str(), bytes.data(), length, nullptr, 0};
    return ARSTestOpen(&probe);
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(Aries, TheFileLengthMustFitTheHeader) {
  struct Case {
    const char* options;
    int accepted;
  };
  // 6 x 8 pixels: 48 bytes of image after the header.
  const Case cases[] = {{"", 1},        {"extra=144", 1}, {"extra=145", 0},   {"bytes=2", 1},
                        {"bytes=3", 0}, {"lines=0", 0},   {"lines=100001", 0}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string path = Image("a" + std::to_string(n++) + ".img", c.options);
    EXPECT_EQ(c.accepted, Probe(path));
    FILE* fp = ARSOpen(path.c_str(), "r");
    EXPECT_EQ(c.accepted != 0, fp != nullptr);
    if (fp) ARSClose(fp);
  }
  // One byte short of the image.
  std::string bytes = ReadFile(Image("short.img", ""));
  bytes.pop_back();
  WriteFile(dir_.file("short.img"), bytes);
  EXPECT_EQ(0, Probe(dir_.file("short.img")));
}

TEST_F(Aries, PixelsOfBothSizesRead) {
  for (int size : {1, 2}) {
    SCOPED_TRACE(size);
    FILE* fp = GDBOpen(Image("p.img", "bytes=" + std::to_string(size)).c_str(), "r");
    ASSERT_NE(nullptr, fp) << IMPErrString();
    EXPECT_EQ(size == 1 ? 1 : 3, GDBChanType(fp, 1));
    std::vector<int32_t> v(48);
    const int one = 1;
    GDBIntChanIO(fp, 0, 0, 0, 8, 6, v.data(), 8, 6, 1, &one);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) EXPECT_EQ(x + 5 * y, v[static_cast<size_t>(y * 8 + x)]);
    GDBClose(fp);
  }
}

TEST_F(Aries, AZoneWithACornerGeoreferencesInOneMetrePixels) {
  struct Case {
    const char* options;
    bool georeferenced;
    size_t warnings;
  };
  const Case cases[] = {{"zone=17 east=600000 north=4500000", true, 1},
                        {"zone=17", false, 1},
                        {"zone=61 east=600000 north=4500000", false, 0},
                        {"", false, 0}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string path = Image("g" + std::to_string(n++) + ".img", c.options);
    Warnings w;
    FILE* fp = ARSOpen(path.c_str(), "r");
    ASSERT_NE(nullptr, fp) << IMPErrString();
    EXPECT_EQ(c.warnings, w.seen.size());
    char units[64] = "untouched";
    double ulx = -1, px = -1, uly = -1, py = -1;
    const int kind = ARSGeorefIO(fp, 0, units, &ulx, &px, &uly, &py);
    if (c.georeferenced) {
      EXPECT_EQ(0, std::strncmp(units, "UTM    17", 9)) << units;
      EXPECT_DOUBLE_EQ(600000, ulx);
      EXPECT_DOUBLE_EQ(4500000, uly);
      EXPECT_DOUBLE_EQ(1, px);
      EXPECT_DOUBLE_EQ(-1, py);
    } else {
      EXPECT_EQ(5, kind);
      EXPECT_STREQ("untouched", units);
    }
    EXPECT_FALSE(IMPTrapHere([&] { ARSGeorefIO(fp, 1, units, &ulx, &px, &uly, &py); }));
    EXPECT_EQ(43, IMPErrno());
    ARSClose(fp);
  }
  EXPECT_EQ(nullptr, ARSOpen(Image("w.img", "").c_str(), "w"));
  EXPECT_EQ(43, IMPErrno());
}

}  // namespace

}  // namespace aries_test
