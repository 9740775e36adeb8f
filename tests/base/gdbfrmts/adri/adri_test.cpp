// ADRI headers and images written by the independent fixture writer beside this file: keyword values after tabs
// and without their ";", the pixels, the geographic georeferencing, the header as text, and the headers refused.
#include "base/gdbfrmts/adri/adri.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace adri_test {

namespace {

// The script is looked for in this source file's own folder, taken from __FILE__. If the compiler
// was given a relative path, the tests must run from a directory where that path still holds.
const std::string kWriter = std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/')) + "/adri_fixture.py";

// Each test has its headers and images made by the Python script in a temporary folder, so the
// driver is checked against files its own code had no part in.
class Adri : public ::testing::Test {
 protected:
  void SetUp() override { DRIRegister(); }
  std::string Header(const std::string& name, const std::string& options) {
    const std::string path = dir_.file(name);
    // The two paths are quoted, but the options are passed bare so that the shell splits "tabs=3
    // semicolons=1" into two arguments.
    CommandOutput("/usr/bin/python3 " + ShellWord(kWriter) + " " + ShellWord(path) + " " + options);
    return path;
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(Adri, KeywordsAfterTabsAndWithoutSemicolonsDescribeTheImage) {
  for (const char* options : {"", "semicolons=1", "tabs=3 semicolons=1"}) {
    SCOPED_TRACE(options);
    const std::string path = Header("scene.hdr", options);
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(nullptr, fp) << IMPErrString();
    EXPECT_EQ(10, GDBChanXSize(fp));
    EXPECT_EQ(4, GDBChanYSize(fp));
    std::vector<uint8_t> v(40);
    const int one = 1;
    GDBByteChanIO(fp, 0, 0, 0, 10, 4, v.data(), 10, 4, 1, &one);
    // The largest value is 3 * 9 + 3 = 30, so the remainder changes nothing at this size; pixel
    // (4, 2) holds 14.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 10; ++x) EXPECT_EQ((3 * x + y) % 256, v[static_cast<size_t>(y * 10 + x)]);
    ProjInfo_t p{};
    EXPECT_NE(0, DRIProjectionIO(fp, 0, &p));
    EXPECT_EQ(0, std::strncmp(p.geosys, "LONG", 4)) << p.geosys;
    EXPECT_NE(nullptr, std::strstr(p.geosys, "E012")) << p.geosys;
    EXPECT_DOUBLE_EQ(-10.0, p.ul_x);
    EXPECT_DOUBLE_EQ(50.0, p.ul_y);
    EXPECT_DOUBLE_EQ(0.1, p.pixel_x);
    // Negative because lines run south from 50 degrees.
    EXPECT_NEAR(-0.1, p.pixel_y, 1e-12);
    // The header as text, the ";" gone.
    EXPECT_EQ(1, DRISegNext(fp, 140, 0));
    GDBTextHandle t{};
    // Opening the text reports success as 0, while each line read reports 1.
    ASSERT_EQ(0, DRITextAccess(fp, &t, "R", 1));
    char line[100];
    ASSERT_EQ(1, DRITextRead(&t, line, sizeof line));
    EXPECT_STREQ("ADRI header of a test scene", line);
    ASSERT_EQ(1, DRITextRead(&t, line, sizeof line));
    // The tabs stay in the text as written. Only the option string starting with "t" asks for
    // three; the empty one has its terminating zero at index 0 and counts as one tab.
    EXPECT_EQ(std::string("_BASENAME") + std::string(static_cast<size_t>(options[0] == 't' ? 3 : 1), '\t') + "scene",
              line);
    GDBClose(fp);
  }
}

TEST_F(Adri, HeadersWithoutTheirKeywordsOrImageAreRefused) {
  // The header is complete but names an image that is not made. The message must give the path
  // beside the header, not the bare name.
  const std::string missing = Header("missing.hdr", "image=gone.img write=0");
  EXPECT_EQ(nullptr, DRIOpen(missing.c_str(), "r"));
  EXPECT_EQ(19, IMPErrno());
  EXPECT_NE(std::string::npos, std::string(IMPErrString()).find("`" + dir_.file("gone.img") + "'")) << IMPErrString();
  // Here the keywords are at fault: only a base name and a width are given, and the error is the
  // same 19.
  WriteFile(dir_.file("bare.hdr"), "_BASENAME\tscene\n_FR_WIDTH\t10\n");
  EXPECT_EQ(nullptr, DRIOpen(dir_.file("bare.hdr").c_str(), "r"));
  EXPECT_EQ(19, IMPErrno());
  EXPECT_EQ(nullptr, DRIOpen(dir_.file("none.hdr").c_str(), "r"));
  EXPECT_EQ(3, IMPErrno());
  // The header is a good one, so only the update mode can be refused; the probe below uses the
  // same file again.
  EXPECT_EQ(nullptr, DRIOpen(Header("s.hdr", "").c_str(), "r+"));
  EXPECT_EQ(43, IMPErrno());
  std::string bytes = ReadFile(dir_.file("s.hdr"));
  // Zeros fill the buffer past the text, while the probe is given the file's own length.
  bytes.resize(2049, '\0');
  GDBTestInfo probe{GDB_PROBE_FILE, "s.hdr", bytes.data(), static_cast<int32_t>(ReadFile(dir_.file("s.hdr")).size()),
                    nullptr,        0};
  EXPECT_EQ(1, DRITestOpen(&probe));
  // The buffer still holds the whole header, so the probe has to go by the stated length and not
  // find keywords beyond it.
  probe.headerLength = 60;
  EXPECT_EQ(0, DRITestOpen(&probe));
}

}  // namespace

}  // namespace adri_test
