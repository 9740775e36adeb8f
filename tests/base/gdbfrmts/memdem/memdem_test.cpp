// MEM DEM files written here: the header's marks, size and bounds, rows read forward and again from the start, the
// georeferencing, and writes refused.
#include "base/gdbfrmts/memdem/memdem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace memdem_test {

namespace {

std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// A 120 x 100 grid from 10 to 11 degrees east and 49 to 50 north; row k,
// pixel i holds 7 k + i.
std::string Dem(const char* mark = "19") {
  char header[80];
  std::snprintf(header, sizeof header, "HEADER     %s  %s  %s  %3d%3d%3d%02d%02d%3d%02d%02d%3d%02d%02d%3d%02d%02d\n",
                mark, mark, mark, 120, 100, 49, 0, 0, 10, 0, 0, 50, 0, 0, 11, 0, 0);
  std::string s = header;
  for (int k = 0; k < 100; ++k) {
    char row[16];
    std::snprintf(row, sizeof row, "ROW%6d", k);
    std::string line = row;
    for (int i = 0; i < 120; ++i) {
      char v[8];
      std::snprintf(v, sizeof v, "%5d", 7 * k + i - 50);
      line += v;
    }
    s += line + "\n";
  }
  return s;
}

class MemDemDriver : public ::testing::Test {
 protected:
  void SetUp() override { MEMRegister(); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.file(name);
    WriteFile(path, bytes);
    return path;
  }
  std::vector<int32_t> Line(FILE* fp, int line) {
    std::vector<int32_t> v(120);
    const int one = 1;
    GDBIntChanIO(fp, 0, 0, line, 120, 1, v.data(), 120, 1, 1, &one);
    return v;
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(MemDemDriver, GridBoundsAndRows) {
  const std::string path = Write("grid.dem", Dem());
  GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
  EXPECT_EQ(MEMTestOpen(probe), 1);
  GDBTestInfoDestroy(probe);
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(fp2type(fp), MEM_DEM_FORMAT);
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, 120);
  EXPECT_EQ(lines, 100);
  EXPECT_EQ(GDBChanType(fp, 1), 2);
  // Line 5 after line 7 reads the file again from the start.
  for (int line : {7, 5, 6, 99, 0}) {
    SCOPED_TRACE(line);
    const std::vector<int32_t> v = Line(fp, line);
    EXPECT_EQ(v[0], 7 * line - 50);
    EXPECT_EQ(v[119], 7 * line + 69);
  }
  char units[20] = {};
  double x = 0, width = 0, y = 0, height = 0;
  EXPECT_GE(MEMGeorefIO(fp, 0, units, &x, &width, &y, &height), 0);
  EXPECT_EQ(std::string(units).substr(0, 4), "LONG");
  EXPECT_EQ(x, 10.0);
  EXPECT_DOUBLE_EQ(width, 1.0 / 120);
  EXPECT_EQ(y, 50.0);
  EXPECT_DOUBLE_EQ(height, -1.0 / 100);
  // No writer: writing the channel is refused.
  std::vector<int32_t> row(120, 1);
  const int one = 1;
  GDBIntChanIO(fp, 1, 0, 0, 120, 1, row.data(), 120, 1, 1, &one);
  EXPECT_NE(IMPErrno(), 0);
  EXPECT_EQ(Line(fp, 0)[0], -50);
  GDBClose(fp);
}

TEST_F(MemDemDriver, UnmarkedFilesAreRefused) {
  const std::string path = Write("other.dem", Dem("20"));
  GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
  EXPECT_EQ(MEMTestOpen(probe), 0);
  GDBTestInfoDestroy(probe);
  EXPECT_EQ(MEMOpen(path.c_str(), "r"), nullptr);
  EXPECT_EQ(IMPErrno(), 177);
  // A header claiming far more rows than the file holds.
  std::string big = Dem();
  big.replace(26, 3, "999");
  big.replace(23, 3, "999");
  big.resize(200);
  const std::string cut = Write("cut.dem", big);
  FILE* fp = MEMOpen(cut.c_str(), "r");
  if (fp) {
    std::vector<int16_t> row(999);
    EXPECT_EQ(MEMReadLine(fp, 0, 500, 999, row.data()), 1);
    EXPECT_EQ(row[0], 0);
    MEMClose(fp);
  }
}

}  // namespace

}  // namespace memdem_test
