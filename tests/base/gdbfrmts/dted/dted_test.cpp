// DTED cells written by GDAL and by the driver: the labels with and without a tape header, the sign-magnitude
// elevations and voids, the corner GDAL reports, elevations written back with checksums GDAL verifies, new cells
// of both levels and their names, and the georeferencing snapped to whole degrees.
#include "base/gdbfrmts/dted/dted.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace dted_test {

namespace {

bool HaveGdal() { return std::system("/usr/bin/python3 -c 'from osgeo import gdal' >/dev/null 2>&1") == 0; }

// A level-0 cell of 121 x 121 posts over 118 W to 117 W, 34 N to 35 N,
// made by GDAL's writer; the value of post (x, y) from the north-west is
// (y * 121 + x) % 3000 - 100, with -5 at the first post and a void at
// (7, 5).
const char kMakeCell[] =
    "import numpy as np\n"
    "n = 121\n"
    "ds = gdal.GetDriverByName('MEM').Create('', n, n, 1, gdal.GDT_Int16)\n"
    "ds.SetGeoTransform((-118 - 0.5 / (n - 1), 1 / (n - 1), 0, 35 + 0.5 / (n - 1), 0, -1 / (n - 1)))\n"
    "sr = osr.SpatialReference(); sr.ImportFromEPSG(4326); ds.SetProjection(sr.ExportToWkt())\n"
    "a = (np.arange(n * n).reshape(n, n) % 3000 - 100).astype(np.int16)\n"
    "a[0, 0] = -5; a[5, 7] = -32767\n"
    "ds.GetRasterBand(1).WriteArray(a)\n"
    "gdal.GetDriverByName('DTED').CreateCopy(sys.argv[0].replace('script.py', 'w118n34.dt0'), ds)\n"
    "print('made')\n";

// The two special posts come first because the script overwrites them after filling the ramp.
// Elsewhere the ramp wraps at 3000: post (60, 60) is 7320 % 3000 - 100 = 1220.
int Expected(int x, int y) {
  if (x == 0 && y == 0) return -5;
  if (x == 7 && y == 5) return -32767;
  return (y * 121 + x) % 3000 - 100;
}

std::vector<int32_t> ReadAll(FILE* fp, int width, int height) {
  std::vector<int32_t> values(static_cast<size_t>(width) * static_cast<size_t>(height));
  const int channel = 1;
  GDBIntChanIO(fp, 0, 0, 0, width, height, values.data(), width, height, 1, &channel);
  return values;
}

class DTEDDriver : public ::testing::Test {
 protected:
  void SetUp() override { DTEDRegister(); }
  // The result is empty both without GDAL and when the script fails; the tests skip on either.
  std::string MakeCell() {
    if (!HaveGdal()) return "";
    if (GdalPython(dir_, kMakeCell) != "made\n") return "";
    return dir_.file("w118n34.dt0");
  }
  // What GDAL reads of a cell, with the record checksums verified.
  std::string Gdal(const std::string& script) {
    // With exceptions on, a record whose checksum does not match stops the script before it
    // prints, so comparing the printed text also tests the checksums of the columns read.
    return GdalPython(dir_,
                      "gdal.SetConfigOption('DTED_VERIFY_CHECKSUM', 'YES')\n"
                      "gdal.UseExceptions()\n" +
                          script);
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(DTEDDriver, AGdalCellReadsWithAndWithoutATapeHeader) {
  const std::string cell = MakeCell();
  if (cell.empty()) GTEST_SKIP() << "python3-gdal is not installed";
  // The same cell behind an 80-byte tape header label.
  const std::string taped = dir_.file("taped.dt0");
  // UHL1 moves from byte 0 to byte 80 and the later labels and columns move with it, so the same
  // checks hold only if the driver allows for the shift.
  WriteFile(taped, "HDR1" + std::string(76, ' ') + ReadFile(cell));
  for (const std::string& path : {cell, taped}) {
    SCOPED_TRACE(path);
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
    EXPECT_EQ(GDBChanXSize(fp), 121);
    EXPECT_EQ(GDBChanYSize(fp), 121);
    EXPECT_EQ(GDBChanType(fp, 1), 2);
    const std::vector<int32_t> values = ReadAll(fp, 121, 121);
    int wrong = 0;
    for (int y = 0; y < 121; ++y)
      for (int x = 0; x < 121; ++x)
        wrong += values[static_cast<size_t>(y) * 121 + static_cast<size_t>(x)] != Expected(x, y);
    EXPECT_EQ(wrong, 0);
    ProjInfo_t georef{};
    GDBProjectionIO(fp, 0, &georef);
    // Whole degrees run through the outer posts, and 121 posts make 120 steps. The corner of the
    // pixel around the first post is therefore half a step, 0.5 / 120 = 0.0041667 degree, west and
    // north of 118 W 35 N.
    EXPECT_NEAR(georef.ul_x, -118 - 0.5 / 120, 1e-9);
    EXPECT_NEAR(georef.ul_y, 35 + 0.5 / 120, 1e-9);
    EXPECT_NEAR(georef.pixel_x, 1.0 / 120, 1e-12);
    EXPECT_NEAR(georef.pixel_y, -1.0 / 120, 1e-12);
    GDBClose(fp);
  }
  // GDAL sees the corner the driver reads.
  EXPECT_EQ(Gdal("t = gdal.Open(sys.argv[0].replace('script.py', 'w118n34.dt0')).GetGeoTransform()\n"
                 "print('%.9f %.9f %.12f' % (t[0], t[3], t[1]))\n"),
            "-118.004166667 35.004166667 0.008333333333\n");
}

TEST_F(DTEDDriver, ElevationsWrittenBackCarryChecksumsGdalVerifies) {
  const std::string cell = MakeCell();
  if (cell.empty()) GTEST_SKIP() << "python3-gdal is not installed";
  FILE* fp = GDBOpen(cell.c_str(), "r+");
  ASSERT_NE(fp, nullptr);
  // Positive, negative and void values in the north-west corner.
  std::vector<int32_t> window = {1234, -5, -32767, 0, 32767, -300};
  const int channel = 1;
  // The window covers posts (10, 20) to (12, 21), so three columns each get two new values and
  // need a new checksum. Post (60, 60), far outside it, is read later to show that it kept its
  // value.
  GDBIntChanIO(fp, 1, 10, 20, 3, 2, window.data(), 3, 2, 1, &channel);
  GDBClose(fp);
  EXPECT_EQ(Gdal("a = gdal.Open(sys.argv[0].replace('script.py', 'w118n34.dt0')).ReadAsArray()\n"
                 "print(a[20, 10:13].tolist(), a[21, 10:13].tolist(), int(a[60, 60]))\n"),
            "[1234, -5, -32767] [0, 32767, -300] " + std::to_string(Expected(60, 60)) + "\n");
}

TEST_F(DTEDDriver, NewCellsOfBothLevelsAndTheirNames) {
  struct Case {
    const char* name;
    int pixels, lines;
    bool made;
    // The edges the name should give: it states the south-west corner of a one-degree cell, so
    // s034 puts the north edge at -33 and n047 puts it at 48.
    double west, north;
  } cases[] = {{"w118s034.dt1", 1201, 1201, true, -118, -33},
               {"e009n047.dt2", 1201, 3601, true, 9, 48},
               {"cell.dt2", 401, 3601, false, 0, 0},
               {"cell.dt1", 1201, 1000, false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.file(c.name);
    // Accepted sizes go through GDBCreate and the registered driver; refused ones call DTEDCreate,
    // so that the null and error 11 are the driver's own.
    FILE* fp = c.made ? GDBCreate(DTED_FORMAT, path.c_str(), c.pixels, c.lines, 1, 2, "")
                      : DTEDCreate(path.c_str(), c.pixels, c.lines, 1, 2, "");
    if (!c.made) {
      EXPECT_EQ(fp, nullptr);
      EXPECT_EQ(imp_errno, 11);
      continue;
    }
    ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
    GDBClose(fp);
    // Two bytes a post and 12 more for each column: 1201 by 1201 posts give 3508 + 1201 * 2414 + 4
    // = 2902726 bytes.
    EXPECT_EQ(DKSize(path.c_str()), 3508 + int64_t{c.pixels} * (2 * c.lines + 12) + 4);
    EXPECT_EQ(ReadFile(path).substr(static_cast<size_t>(DKSize(path.c_str()) - 4)), "EOF1");
    if (!HaveGdal()) continue;
    char expected[128];
    // The corner is half a step out, and the steps can differ: the 1201 by 3601 cell starts 0.5 /
    // 1200 west of 9 and 0.5 / 3600 north of 48. The post read is -32767 because nothing has been
    // written to the new cell and it starts out void.
    std::snprintf(expected, sizeof expected, "%d %d %.6f %.6f -32767\n", c.pixels, c.lines,
                  c.west - 0.5 / (c.pixels - 1), c.north + 0.5 / (c.lines - 1));
    EXPECT_EQ(Gdal(std::string("d = gdal.Open(sys.argv[0].replace('script.py', '") + c.name +
                   "'))\nt = d.GetGeoTransform()\n"
                   "print(d.RasterXSize, d.RasterYSize, '%.6f %.6f' % (t[0], t[3]), "
                   "int(d.ReadAsArray(5, 5, 1, 1)[0, 0]))\n"),
              expected);
  }
}

TEST_F(DTEDDriver, AMovedCellSnapsToWholeDegreesAndRewritesItsLabels) {
  const std::string cell = MakeCell();
  if (cell.empty()) GTEST_SKIP() << "python3-gdal is not installed";
  const std::string before = ReadFile(cell);
  FILE* fp = DTEDOpen(cell.c_str(), "r+");
  ASSERT_NE(fp, nullptr);
  char units[64] = "LONG        D000";
  double x = -118 - 0.5 / 120, width = 1.0 / 120, y = 35 + 0.5 / 120, height = -1.0 / 120;
  // The corner the cell has: nothing to rewrite.
  EXPECT_EQ(DTEDGeorefIO(fp, 1, units, &x, &width, &y, &height), 3);
  DTEDClose(fp);
  EXPECT_EQ(ReadFile(cell), before);
  // 0.4 degree east and north of 20 W 10 N: snapped there with a warning.
  fp = DTEDOpen(cell.c_str(), "r+");
  ASSERT_NE(fp, nullptr);
  // Static because a lambda without captures cannot use an ordinary local. Warnings from both
  // calls below pile up here, so each check looks for its own phrase.
  static std::string warned;
  InstallIMPWarningHandler([](const char* text) { warned += text; });
  // The west posts would be at -19.6 and the north ones at 11.4. Snapping gives -20 and 11, and
  // with half a step added the corner GDAL reports is -20.004167, 11.004167.
  x = -20 + 0.4 - 0.5 / 120;
  y = 11 + 0.4 + 0.5 / 120;
  EXPECT_EQ(DTEDGeorefIO(fp, 1, units, &x, &width, &y, &height), 3);
  EXPECT_NE(warned.find("has been corrected"), std::string::npos) << warned;
  DTEDClose(fp);
  EXPECT_EQ(Gdal("t = gdal.Open(sys.argv[0].replace('script.py', 'w118n34.dt0')).GetGeoTransform()\n"
                 "print('%.6f %.6f' % (t[0], t[3]))\n"),
            "-20.004167 11.004167\n");
  // Other units are refused and change nothing.
  const std::string moved = ReadFile(cell);
  fp = DTEDOpen(cell.c_str(), "r+");
  char utm[64] = "UTM    11 E000";
  x = 400000;
  y = 3800000;
  // The return is 3 for a refusal too, so only the warning and the unchanged bytes tell it from a
  // success.
  EXPECT_EQ(DTEDGeorefIO(fp, 1, utm, &x, &width, &y, &height), 3);
  EXPECT_NE(warned.find("Only LONG coordinates are"), std::string::npos) << warned;
  // Taken off after the last call that should warn, so that later tests do not add to this text.
  PopIMPWarningHandler();
  DTEDClose(fp);
  EXPECT_EQ(ReadFile(cell), moved);
}

TEST_F(DTEDDriver, TheProbeAndDamagedLabels) {
  struct Case {
    std::string header;
    // UHL1 must be at byte 0 or, behind HDR1, at byte 80, with DSI 80 bytes after it. Lower case
    // is refused, and so is the last header: its marks are in place but it ends after 83 bytes.
    int claimed;
  } cases[] = {{"UHL1" + std::string(76, ' ') + "DSI" + std::string(200, ' '), 1},
               {"HDR1" + std::string(76, ' ') + "UHL1" + std::string(76, ' ') + "DSI" + std::string(200, ' '), 1},
               {"uhl1" + std::string(76, ' ') + "DSI" + std::string(200, ' '), 0},
               {"UHL1" + std::string(76, ' ') + "DSI", 0}};
  for (const Case& c : cases) {
    const std::string path = dir_.file("probe.dt0");
    WriteFile(path, c.header);
    GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(DTEDTestOpen(probe), c.claimed) << c.header.size();
    GDBTestInfoDestroy(probe);
  }
  // Labels without the accuracy record in its place.
  const std::string path = dir_.file("broken.dt0");
  // It starts like the first probe case, which was claimed, so the refusal has to come from
  // DTEDOpen's own reading of the labels.
  WriteFile(path, "UHL1" + std::string(76, ' ') + "DSI" + std::string(2000, ' '));
  EXPECT_EQ(DTEDOpen(path.c_str(), "r"), nullptr);
  EXPECT_EQ(imp_errno, 177);
}

}  // namespace

}  // namespace dted_test
