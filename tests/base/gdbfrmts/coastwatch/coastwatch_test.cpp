// CoastWatch image maps written by the independent fixture writer beside this file, and compressed lines made by
// hand: the delta decoding across lines, lines read out of order, the plain layouts, the channel description, and
// the headers refused.
#include "base/gdbfrmts/coastwatch/coastwatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace coastwatch_test {

namespace {

const std::string kWriter =
    std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/')) + "/coastwatch_fixture.py";

int Value(int x, int y) { return 100 * y + 3 * x - 40 * (y % 3) * x; }

class CoastWatch : public ::testing::Test {
 protected:
  void SetUp() override { CIMRegister(); }
  std::string Map(const std::string& name, const std::string& options) {
    const std::string path = dir_.file(name);
    CommandOutput("/usr/bin/python3 " + ShellWord(kWriter) + " " + ShellWord(path) + " " + options);
    return path;
  }
  std::vector<int32_t> Line(FILE* fp, int line, int pixels) {
    std::vector<int32_t> v(static_cast<size_t>(pixels), -9999);
    const int one = 1;
    GDBIntChanIO(fp, 0, 0, line, pixels, 1, v.data(), pixels, 1, 1, &one);
    return v;
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(CoastWatch, CompressedAndPlainMapsReadTheSameValues) {
  for (const char* compression : {"1", "2", "0", "3"}) {
    SCOPED_TRACE(compression);
    FILE* fp =
        GDBOpen(Map(std::string("m") + compression + ".cwf", std::string("compression=") + compression).c_str(), "r");
    ASSERT_NE(nullptr, fp) << IMPErrString();
    EXPECT_EQ(9, GDBChanXSize(fp));
    EXPECT_EQ(12, GDBChanYSize(fp));
    EXPECT_EQ(2, GDBChanType(fp, 1));
    // Line 10 first: the lines before it are decoded on the way; then
    // back to earlier lines and on to the last.
    for (int line : {10, 3, 0, 11, 10}) {
      const std::vector<int32_t> v = Line(fp, line, 9);
      for (int x = 0; x < 9; ++x) EXPECT_EQ(Value(x, line), v[static_cast<size_t>(x)]) << line << "," << x;
    }
    GDBClose(fp);
  }
}

TEST_F(CoastWatch, AnAbsoluteValueThenDeltasDecodeInOrder) {
  // v = -300 absolute, then +3, then -2; the next line starts from the
  // running value with a delta of +10.
  std::string bytes = ReadFile(Map("hand.cwf", "pixels=3 lines=2")).substr(0, CIM_HEADER_SIZE);
  bytes += std::string("\x89\x2c\x03\x42\x0a\x00\x41", 7);
  WriteFile(dir_.file("hand.cwf"), bytes);
  FILE* fp = CIMOpen(dir_.file("hand.cwf").c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  int16_t line[3] = {};
  EXPECT_EQ(1, CIMReadLine(fp, 0, 0, 3, line));
  EXPECT_EQ((std::vector<int16_t>{-300, -297, -299}), std::vector<int16_t>(line, line + 3));
  EXPECT_EQ(1, CIMReadLine(fp, 0, 1, 3, line));
  EXPECT_EQ((std::vector<int16_t>{-289, -289, -290}), std::vector<int16_t>(line, line + 3));
  CIMClose(fp);
  // A file that ends inside a line reads the rest as zeros.
  WriteFile(dir_.file("cut.cwf"), bytes.substr(0, CIM_HEADER_SIZE + 2));
  fp = CIMOpen(dir_.file("cut.cwf").c_str(), "r");
  ASSERT_NE(nullptr, fp);
  EXPECT_EQ(0, CIMReadLine(fp, 0, 0, 3, line));
  EXPECT_EQ((std::vector<int16_t>{-300, 0, 0}), std::vector<int16_t>(line, line + 3));
  CIMClose(fp);
}

TEST_F(CoastWatch, TheDescriptionNamesProductAndResolution) {
  struct Case {
    const char* options;
    const char* text;
  };
  const Case cases[] = {{"product=201 resolution=2", "MCSST Split Window Eqn, GAC"},
                        {"product=3 resolution=1", "AVHRR Channel 3, LAC"},
                        {"product=401 resolution=3", "Cloud Mask, HRPT"},
                        {"product=9 resolution=3", ", HRPT"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    FILE* fp = CIMOpen(Map("d" + std::to_string(n++) + ".cwf", c.options).c_str(), "r");
    ASSERT_NE(nullptr, fp) << IMPErrString();
    char text[GDB_DESCRIPTION_SIZE] = "";
    EXPECT_EQ(1, CIMChanDescIO(fp, 0, 1, text));
    EXPECT_STREQ(c.text, text);
    EXPECT_EQ(0, CIMChanDescIO(fp, 1, 1, text));
    CIMClose(fp);
  }
}

TEST_F(CoastWatch, HeadersOutOfRangeAreRefused) {
  for (const char* options : {"resolution=4", "product=211", "product=1000", "lines=0"}) {
    SCOPED_TRACE(options);
    const std::string path = Map("bad.cwf", options);
    std::string bytes = ReadFile(path);
    bytes.resize(2049, '\0');
    GDBTestInfo probe{GDB_PROBE_FILE, path.c_str(), bytes.data(), 1024, nullptr, 0};
    EXPECT_EQ(std::string(options) == "lines=0" ? 1 : 0, CIMTestOpen(&probe));
    EXPECT_EQ(nullptr, CIMOpen(path.c_str(), "r"));
    EXPECT_EQ(19, IMPErrno());
  }
}

}  // namespace

}  // namespace coastwatch_test
