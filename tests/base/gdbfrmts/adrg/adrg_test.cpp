// ADRG distributions written by GDAL: the image chosen by the number after the GEN name, its three channels read
// through the tile map (a missing tile as zeros), its degrees from the general record, the overview in pixels,
// the list of images, and the errors for an image that is not there.
#include "base/gdbfrmts/adrg/adrg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace adrg_test {

namespace {

bool HaveGdal() { return std::system("/usr/bin/python3 -c 'from osgeo import gdal' >/dev/null 2>&1") == 0; }

// A 300 x 200 image over 10 W to 9.7 W, 50 N to 49.8 N; band b of pixel
// (x, y) holds (x * 3 + y * 7 + b * 50) % 256.
const char kMake[] =
    "import numpy as np\n"
    "ds = gdal.GetDriverByName('MEM').Create('', 300, 200, 3, gdal.GDT_Byte)\n"
    "ds.SetGeoTransform((-10.0, 0.001, 0, 50.0, 0, -0.001))\n"
    "sr = osr.SpatialReference(); sr.ImportFromEPSG(4326); ds.SetProjection(sr.ExportToWkt())\n"
    "for b in range(3):\n"
    "    a = (np.arange(300)[None, :] * 3 + np.arange(200)[:, None] * 7 + b * 50) % 256\n"
    "    ds.GetRasterBand(b + 1).WriteArray(a.astype(np.uint8))\n"
    "gdal.GetDriverByName('ADRG').CreateCopy(sys.argv[0].replace('script.py', 'ABCDEF01.GEN'), ds)\n"
    "d = gdal.Open(sys.argv[0].replace('script.py', 'ABCDEF01.GEN'))\n"
    "wrong = 0\n"
    "for b in range(3):\n"
    "    a = d.GetRasterBand(b + 1).ReadAsArray()[:200, :300].astype(int)\n"
    "    e = (np.arange(300)[None, :] * 3 + np.arange(200)[:, None] * 7 + b * 50) % 256\n"
    "    wrong += int((a != e).sum())\n"
    "print('made', wrong)\n";

int WrongValues(FILE* fp, int width, int height) {
  int wrong = 0;
  std::vector<uint8_t> values(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int band = 1; band <= 3; ++band) {
    GDBByteChanIO(fp, 0, 0, 0, width, height, values.data(), width, height, 1, &band);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        wrong += values[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] !=
                 (x * 3 + y * 7 + (band - 1) * 50) % 256;
  }
  return wrong;
}

class ADRGDriver : public ::testing::Test {
 protected:
  void SetUp() override { ADRGRegister(); }
  // GDAL's file, which GDAL reads back as written; "" without GDAL.
  std::string Make() {
    if (!HaveGdal()) return "";
    EXPECT_EQ(GdalPython(dir_, kMake), "made 0\n");
    return dir_.file("ABCDEF01.GEN");
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(ADRGDriver, TheImageOpensByNumberWithItsDegrees) {
  const std::string gen = Make();
  if (gen.empty()) GTEST_SKIP() << "python3-gdal is not installed";
  for (const std::string& name : {gen, gen + "\\1", gen + "/1"}) {
    SCOPED_TRACE(name);
    FILE* fp = GDBOpen(name.c_str(), "r");
    ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
    ASSERT_EQ(GDBChanXSize(fp), 300);
    ASSERT_EQ(GDBChanYSize(fp), 200);
    ASSERT_EQ(GDBChanNum(fp), 3);
    EXPECT_EQ(WrongValues(fp, 300, 200), 0);
    char units[20] = {};
    double x = 0, width = 0, y = 0, height = 0;
    GDBGeorefIO(fp, 0, units, &x, &width, &y, &height);
    EXPECT_EQ(std::string(units).substr(0, 4), "LONG");
    EXPECT_NEAR(x, -10, 1e-9);
    EXPECT_NEAR(y, 50, 1e-9);
    EXPECT_NEAR(width, 0.001, 1e-9);
    EXPECT_NEAR(height, -0.001, 1e-9);
    GDBClose(fp);
  }
  // The overview, in pixel coordinates.
  FILE* fp = GDBOpen((gen + "\\0").c_str(), "r");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  char units[20] = {};
  double x = 5, width = 0, y = 5, height = 0;
  EXPECT_EQ(GDBGeorefIO(fp, 0, units, &x, &width, &y, &height), 5);
  EXPECT_EQ(std::string(units).substr(0, 5), "PIXEL");
  EXPECT_EQ(x, 0);
  EXPECT_EQ(width, 1);
  GDBClose(fp);
  EXPECT_EQ(TakeList(ADRGListNames(gen.c_str(), 0)),
            (std::vector<std::string>{" ADRG:Image 0:Overview", " ADRG:Image 1:ABCDEF01.IMG"}));
}

TEST_F(ADRGDriver, AMissingTileReadsAsZerosAndAMissingImageIsRefused) {
  const std::string gen = Make();
  if (gen.empty()) GTEST_SKIP() << "python3-gdal is not installed";
  // The image's tile map, the last one in the file, loses its first tile.
  std::string bytes = ReadFile(gen);
  const size_t map = bytes.rfind("000010000200003");
  ASSERT_NE(map, std::string::npos);
  bytes.replace(map, 5, "00000");
  WriteFile(gen, bytes);
  FILE* fp = GDBOpen(gen.c_str(), "r");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  // Only the first tile's 128 x 128 pixels of each band differ.
  int zeros = 0;
  std::vector<uint8_t> values(128 * 128);
  for (int band = 1; band <= 3; ++band) {
    GDBByteChanIO(fp, 0, 0, 0, 128, 128, values.data(), 128, 128, 1, &band);
    for (uint8_t v : values) zeros += v == 0;
  }
  EXPECT_EQ(zeros, 3 * 128 * 128);
  int nonZero = 0;
  for (int band = 0; band < 3; ++band)
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) nonZero += (x * 3 + y * 7 + band * 50) % 256 != 0;
  EXPECT_EQ(WrongValues(fp, 300, 200), nonZero);
  GDBClose(fp);
  EXPECT_EQ(ADRGOpen((gen + "\\5").c_str(), "r"), nullptr);
  EXPECT_EQ(IMPErrno(), 34);
  EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find("User requested 5 image.  Only 1 exist"),
            std::string::npos);
}

// GDAL's file with its image record repeated twice after it, the copies
// naming ABCDEF02.IMG (a copy of the image file) and ABCDEF03.IMG (never
// made): the number after the name picks the record, a number past the
// three is refused with their count, and a record whose directory would
// outgrow the buffer it was always read into is refused.
TEST_F(ADRGDriver, ImagesAreCountedByTheirRecordsAndOversizedDirectoriesRefused) {
  const std::string gen = Make();
  if (gen.empty()) GTEST_SKIP() << "python3-gdal is not installed";
  const std::string bytes = ReadFile(gen);
  std::vector<size_t> starts;
  for (size_t at = 0; at + 24 <= bytes.size(); at += std::stoul(bytes.substr(at, 5))) starts.push_back(at);
  ASSERT_GE(starts.size(), 3u);
  const std::string image = bytes.substr(starts.back());
  ASSERT_NE(image.find("GIN"), std::string::npos);
  const size_t name = image.find("ABCDEF01.IMG");
  ASSERT_NE(name, std::string::npos);
  std::string grown = bytes;
  for (const char* other : {"ABCDEF02.IMG", "ABCDEF03.IMG"}) grown += std::string(image).replace(name, 12, other);
  WriteFile(gen, grown);
  WriteFile(dir_.file("ABCDEF02.IMG"), ReadFile(dir_.file("ABCDEF01.IMG")));

  FILE* fp = GDBOpen((gen + "\\2").c_str(), "r");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  EXPECT_EQ(WrongValues(fp, 300, 200), 0);
  GDBClose(fp);
  EXPECT_EQ(ADRGOpen((gen + "\\3").c_str(), "r"), nullptr) << "the third record's image file is missing";
  EXPECT_EQ(ADRGOpen((gen + "\\5").c_str(), "r"), nullptr);
  EXPECT_EQ(IMPErrno(), 34);
  EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find("User requested 5 image.  Only 3 exist"),
            std::string::npos)
      << (imp_errstring ? imp_errstring : "");
  EXPECT_EQ(TakeList(ADRGListNames(gen.c_str(), 0)),
            (std::vector<std::string>{" ADRG:Image 0:Overview", " ADRG:Image 1:ABCDEF01.IMG",
                                      " ADRG:Image 2:ABCDEF02.IMG", " ADRG:Image 3:ABCDEF03.IMG"}));

  // The second record's directory claims 69,976 bytes.
  std::string damaged = bytes;
  damaged.replace(starts[1] + 12, 5, "70000");
  WriteFile(gen, damaged);
  EXPECT_EQ(ADRGOpen(gen.c_str(), "r"), nullptr);
  EXPECT_EQ(IMPErrno(), 34);
  EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find("appears to be 69976"), std::string::npos)
      << (imp_errstring ? imp_errstring : "");
}

}  // namespace

}  // namespace adrg_test
