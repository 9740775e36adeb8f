// Arc/Info ASCII grids written by GDAL in their corner and centre forms, of integers and reals, with and without
// a no-data line, read as GDAL reads them; grids created here written row by row and read back by GDAL; the
// fixed layout of the rows; headers and rows that fall short; update of another program's file refused.
#include "base/gdbfrmts/aigrid/aigrid.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace aigrid_test {

namespace {

// Asks by importing the bindings in the same kind of Python the scripts use; exit status 0 means
// they are there.
bool HaveGdal() { return std::system("/usr/bin/python3 -c 'from osgeo import gdal' >/dev/null 2>&1") == 0; }

// Reads channel 1 in one call. The window and the buffer have the same size, so each cell comes
// back as it is, without resampling, in rows from the top.
std::vector<float> ReadAll(FILE* fp, int width, int height) {
  std::vector<float> values(static_cast<size_t>(width) * static_cast<size_t>(height));
  const int channel = 1;
  GDBRealChanIO(fp, 0, 0, 0, width, height, values.data(), width, height, 1, &channel);
  return values;
}

// Uses the same two decimals and single blanks as the Python script's print, so the two texts can
// be compared directly: -20 and -17 give "-20.00 -17.00".
std::string Joined(const std::vector<float>& values) {
  std::string text;
  char v[32];
  for (float f : values) {
    std::snprintf(v, sizeof v, "%.2f", f);
    text += (text.empty() ? "" : " ") + std::string(v);
  }
  return text;
}

class ASCIIGrid : public ::testing::Test {
 protected:
  void SetUp() override { GRDRegister(); }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(ASCIIGrid, GdalGridsReadAsGdalReadsThem) {
  if (!HaveGdal()) GTEST_SKIP() << "python3-gdal is not installed";
  // Integer and real grids, with a no-data value or without, in the
  // corner form; a real grid in the centre form with its keys in capitals
  // behind two comment lines.
  const std::string made = GdalPython(
      dir_,
      "import numpy as np\n"
      "def grid(name, dtype, nodata, extra):\n"
      "    ds = gdal.GetDriverByName('MEM').Create('', 7, 5, 1, dtype)\n"
      "    ds.SetGeoTransform((1000, 30, 0, 2150, 0, -30))\n"
      "    a = np.arange(35).reshape(5, 7) * 3 - 20\n"
      "    ds.GetRasterBand(1).WriteArray(a + extra)\n"
      "    if nodata is not None: ds.GetRasterBand(1).SetNoDataValue(nodata)\n"
      "    gdal.GetDriverByName('AAIGrid').CreateCopy(sys.argv[0].replace('script.py', name), ds)\n"
      "grid('int.asc', gdal.GDT_Int16, -9999, 0)\n"
      "grid('plain.asc', gdal.GDT_Int16, None, 0)\n"
      "grid('real.asc', gdal.GDT_Float32, -9999, 0.25)\n"
      "t = open(sys.argv[0].replace('script.py', 'real.asc')).read()\n"
      "t = t.replace('xllcorner    1000.000000000000', 'XLLCENTER 1015').replace('yllcorner    2000.000000000000', "
      "'YLLCENTER 2015')\n"
      "open(sys.argv[0].replace('script.py', 'centre.asc'), 'w').write('/* made here\\n/* for a test\\n' + t)\n"
      "open(sys.argv[0].replace('script.py', 'centre_gdal.asc'), 'w').write(t)\n"
      "for n in ('int.asc', 'plain.asc', 'real.asc', 'centre_gdal.asc'):\n"
      "    d = gdal.Open(sys.argv[0].replace('script.py', n)); t = d.GetGeoTransform()\n"
      "    a = d.GetRasterBand(1).ReadAsArray().astype(float).flatten()\n"
      "    print(n, d.RasterXSize, d.RasterYSize, '%.3f %.3f %.3f' % (t[0], t[3], t[1]), ' '.join('%.2f' % v for v in "
      "a))\n");
  const std::vector<std::string> lines = TextLines(made);
  // One line per grid, in the order of the cases below, which are matched to them by index.
  // Printing the whole output on failure shows a Python error if there was one.
  ASSERT_EQ(lines.size(), 4u) << made;
  struct Case {
    const char* name;
    int type;
  } cases[] = {{"int.asc", 2}, {"plain.asc", 2}, {"real.asc", 4}, {"centre.asc", 4}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].name);
    FILE* fp = GDBOpen(dir_.file(cases[i].name).c_str(), "r");
    ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
    EXPECT_EQ(GDBChanType(fp, 1), cases[i].type);
    ProjInfo_t georef{};
    // All four grids must give the corner 1000, 2150. For the centre form that takes a step of
    // half a cell: 1015 - 15 = 1000, and 2015 - 15 = 2000 at the bottom, plus 5 rows of 30 for the
    // top.
    GDBProjectionIO(fp, 0, &georef);
    char ours[96];
    std::snprintf(ours, sizeof ours, "%s %d %d %.3f %.3f %.3f ", cases[i].name, GDBChanXSize(fp), GDBChanYSize(fp),
                  georef.ul_x, georef.ul_y, georef.pixel_x);
    // GDAL takes no comment lines: it reads the same grid without them.
    std::string expected = lines[i];
    // Only the file name at the start of the line differs for the last grid; it is exchanged so
    // that size, place and values can be compared as one text.
    if (i == 3) expected.replace(0, std::string("centre_gdal.asc").size(), "centre.asc");
    EXPECT_EQ(ours + Joined(ReadAll(fp, 7, 5)), expected);
    GDBClose(fp);
  }
}

TEST_F(ASCIIGrid, CreatedGridsKeepTheirLayoutAndGdalReadsThem) {
  const std::string path = dir_.file("new.asc");
  FILE* fp = GDBCreate(AIGRID_FORMAT, path.c_str(), 3, 2, 1, 1, "");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  EXPECT_EQ(GDBChanType(fp, 1), 2);
  std::vector<int32_t> row = {5, -17, 300};
  const int channel = 1;
  // Writes one row at y 1, the second of two, and nothing at y 0.
  GDBIntChanIO(fp, 1, 0, 1, 3, 1, row.data(), 3, 1, 1, &channel);
  GDBClose(fp);
  // Row 0 was never written: it is there as zeros, before row 1.
  const std::string text = ReadFile(path);
  // The header takes 200 bytes and each row 22: three columns of 7 characters and a line break.
  // Row n therefore starts at 200 + 22 * n, which is what allows rows to be written out of order.
  ASSERT_EQ(text.size(), 200u + 2 * 22);
  EXPECT_EQ(text.substr(180, 6), "NODATA");
  EXPECT_EQ(text.substr(200, 22), "      0      0      0\n");
  EXPECT_EQ(text.substr(222, 22), "      5    -17    300\n");
  // Reopened for update it takes a new place and cell size.
  fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  // The present values are read first so that the fields not set below keep what the file had.
  ProjInfo_t georef{};
  GDBProjectionIO(fp, 0, &georef);
  georef.ul_x = 500;
  georef.ul_y = 900;
  georef.pixel_x = 25;
  // The height is negative because rows run from north to south; the cell stays square at 25.
  georef.pixel_y = -25;
  GRDProjectionIO(fp, 1, &georef);
  GDBClose(fp);
  // The layout checks above need no GDAL and have already run; a skip here leaves out the rest,
  // including the real grid.
  if (!HaveGdal()) GTEST_SKIP() << "python3-gdal is not installed";
  EXPECT_EQ(
      GdalPython(dir_,
                 "d = gdal.Open(sys.argv[0].replace('script.py', 'new.asc')); t = d.GetGeoTransform()\n"
                 "print(d.RasterXSize, d.RasterYSize, t[0], t[3], t[1], d.GetRasterBand(1).ReadAsArray().tolist())\n"),
      "3 2 500.0 900.0 25.0 [[0, 0, 0], [5, -17, 300]]\n");
  // A real grid written in order.
  fp = GDBCreate(AIGRID_FORMAT, dir_.file("real.asc").c_str(), 2, 2, 1, 4, "");
  ASSERT_NE(fp, nullptr);
  // These are sums of halves, quarters and eighths, which a float holds exactly, so the text GDAL
  // prints can be compared exactly. The value 1000.125 also needs three decimals to survive in the
  // file.
  std::vector<float> reals = {1.5f, -2.25f, 1000.125f, 0};
  GDBRealChanIO(fp, 1, 0, 0, 2, 2, reals.data(), 2, 2, 1, &channel);
  GDBClose(fp);
  EXPECT_EQ(GdalPython(dir_,
                       "d = gdal.Open(sys.argv[0].replace('script.py', 'real.asc'))\n"
                       "print(d.GetRasterBand(1).ReadAsArray().tolist())\n"),
            "[[1.5, -2.25], [1000.125, 0.0]]\n");
}

TEST_F(ASCIIGrid, ShortGridsAndForeignUpdatesAreClearErrors) {
  const std::string header = "ncols 3\nnrows 3\nxllcorner 0\nyllcorner 0\ncellsize 1\n";
  // The last row has two values of three. The next file lacks yllcorner, and the third is
  // complete, so each one isolates a single cause of refusal.
  WriteFile(dir_.file("short.asc"), header + "1 2 3\n4 5 6\n7 8\n");
  WriteFile(dir_.file("nokey.asc"), "ncols 3\nnrows 3\nxllcorner 0\ncellsize 1\n1 2 3\n");
  WriteFile(dir_.file("other.asc"), header + "1 2 3\n4 5 6\n7 8 9\n");
  // Opening succeeds although the data falls short; the shortage comes up only when the last row
  // is read.
  FILE* fp = GDBOpen(dir_.file("short.asc").c_str(), "r");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  std::vector<float> row(3);
  const int channel = 1;
  // Row 1 first reads row 0 to find where it starts.
  GDBRealChanIO(fp, 0, 0, 1, 3, 1, row.data(), 3, 1, 1, &channel);
  EXPECT_EQ(row, (std::vector<float>{4, 5, 6}));
  // Clears the error number so that the 54 below can only come from the next read.
  IMPSetErrno(0);
  GDBRealChanIO(fp, 0, 0, 2, 3, 1, row.data(), 3, 1, 1, &channel);
  EXPECT_EQ(IMPErrno(), 54);
  // The message counts from 1, so the row at y 2 is scanline 3.
  EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find("appears to be truncated around scanline 3"),
            std::string::npos);
  GDBClose(fp);
  EXPECT_EQ(GRDOpen(dir_.file("nokey.asc").c_str(), "r"), nullptr);
  EXPECT_EQ(IMPErrno(), 177);
  EXPECT_EQ(GRDOpen(dir_.file("other.asc").c_str(), "r+"), nullptr);
  EXPECT_EQ(IMPErrno(), 19);
  // Asks for two channels, while a grid of this kind holds one.
  EXPECT_EQ(GRDCreate(dir_.file("two.asc").c_str(), 3, 3, 2, 2, ""), nullptr);
  EXPECT_EQ(IMPErrno(), 6);
  EXPECT_EQ(GDBCreate(AIGRID_FORMAT, dir_.file("other.asc").c_str(), 3, 3, 1, 2, ""), nullptr);
  // The file must still be as it was written, after both the refused update and the refused
  // creation under its name.
  EXPECT_EQ(ReadFile(dir_.file("other.asc")), header + "1 2 3\n4 5 6\n7 8 9\n");
}

}  // namespace

}  // namespace aigrid_test
