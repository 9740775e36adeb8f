// The OGDI plug-in module, loaded through its stub driver from a test
// installation: an ADRG image written by gdal_translate read through its
// gltp: URL and compared pixel for pixel with the source GDAL wrote it
// from, layer suffixes, shared clients and the refusals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/gdb/core/deferredstubs.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "base/proj/projinfo.h"
#include "plugininstall.h"
#include "testsupport.h"

namespace ogdilink_test {

plugininstall::PlugInInstallation& Installation() {
  static plugininstall::PlugInInstallation installation(ZYQ_OGDILINK, {"ogdilink"});
  static bool registered = [] {
    OGDIRegister();
    return true;
  }();
  (void)registered;
  return installation;
}

constexpr int kSide = 128;

// An ADRG image of 128 x 128 pixels whose colours are levels of the
// server's 6 x 6 x 6 colour cube, so that each pixel's class colour is
// the source's colour exactly; the source's bands are kept raw beside it.
class ADRGImage : public testing::Test {
 protected:
  void SetUp() override {
    Installation();
    if (system("command -v gdal_translate > /dev/null 2>&1") != 0) GTEST_SKIP() << "gdal_translate is not installed";
    folder = dir.path() + "/adrg";
    const std::string out = GdalPython(dir,
                                       "import numpy as np, os\n"
                                       "os.chdir(os.path.dirname(os.path.abspath(__file__)))\n"
                                       "os.mkdir('adrg')\n"
                                       "levels = np.array([0, 63, 105, 147, 189, 255], dtype=np.uint8)\n"
                                       "d = gdal.GetDriverByName('GTiff').Create('src.tif', 128, 128, 3)\n"
                                       "d.SetGeoTransform([10, 0.01, 0, 50, 0, -0.01])\n"
                                       "s = osr.SpatialReference(); s.ImportFromEPSG(4326)\n"
                                       "d.SetProjection(s.ExportToWkt())\n"
                                       "y, x = np.mgrid[0:128, 0:128]\n"
                                       "raw = b''\n"
                                       "for b in range(3):\n"
                                       "  a = levels[(x * (b + 1) + y * (3 - b) + (x * y) % 5) % 6]\n"
                                       "  d.GetRasterBand(b + 1).WriteArray(a)\n"
                                       "  raw += a.tobytes()\n"
                                       "d = None\n"
                                       "open('src.raw', 'wb').write(raw)\n"
                                       "print('ok')\n");
    ASSERT_EQ(out, "ok\n");
    int status = 0;
    CommandOutput("cd " + ShellWord(folder) + " && gdal_translate -q -of ADRG ../src.tif ABCDEF01.GEN 2>&1", &status);
    ASSERT_EQ(status, 0);
    source = ReadFile(dir.path() + "/src.raw");
    ASSERT_EQ(source.size(), 3u * kSide * kSide);
    url = "gltp:/adrg/" + folder;
  }
  // The class colours of channel 1: class number to "(RGB:r g b)".
  static std::map<int, std::string> Colours(FILE* fp) {
    std::map<int, std::string> colours;
    for (const std::string& entry : TakeList(GDBMetaDataIO(fp, 0, 2, 1, nullptr))) {
      int number = 0;
      char rest[64];
      if (std::sscanf(entry.c_str(), "Class_%d_Color: %63[^\n]", &number, rest) == 2) colours[number] = rest;
    }
    return colours;
  }
  std::string SourceColour(int x, int y) const {
    char text[64];
    auto at = [&](int band) { return static_cast<unsigned char>(source[(band * kSide + y) * kSide + x]); };
    std::snprintf(text, sizeof text, "(RGB:%d %d %d)", at(0), at(1), at(2));
    return text;
  }
  // Pixels of channel 1 whose class colour is not the source's.
  int Mismatches(FILE* fp) const {
    std::map<int, std::string> colours = Colours(fp);
    std::vector<int32_t> pixels(kSide * kSide, -1);
    const int channel = 1;
    GDBIntChanIO(fp, 0, 0, 0, kSide, kSide, pixels.data(), kSide, kSide, 1, &channel);
    int wrong = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        if (colours[pixels[y * kSide + x]] != SourceColour(x, y)) ++wrong;
    return wrong;
  }
  TempDir dir;
  std::string folder, url, source;
};

TEST_F(ADRGImage, ReadsAsTheSourceWithItsClassesAndProjection) {
  FILE* fp = GDBOpen(url.c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  EXPECT_EQ(fp2type(fp), 118);
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, kSide);
  EXPECT_EQ(lines, kSide);
  EXPECT_EQ(channels, 1);
  char text[128] = "";
  GDBChanDescIO(fp, 0, 1, text);
  EXPECT_STREQ(text, "::Matrix:ABCDEF01.IMG");
  EXPECT_GT(Colours(fp).size(), 1u);
  EXPECT_EQ(Mismatches(fp), 0);

  // A window reduced three times takes the middle pixel of each 3 x 3 block.
  std::vector<int32_t> third(32 * 32, -1);
  const int channel = 1;
  GDBIntChanIO(fp, 0, 30, 3, 96, 96, third.data(), 32, 32, 1, &channel);
  std::map<int, std::string> colours = Colours(fp);
  int wrong = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (colours[third[y * 32 + x]] != SourceColour(30 + 3 * x + 1, 3 + 3 * y + 1)) ++wrong;
  EXPECT_EQ(wrong, 0);

  ProjInfo_t projection{};
  GDBProjectionIO(fp, 0, &projection);
  EXPECT_EQ(std::string(projection.geosys).substr(0, 4), "LONG");
  EXPECT_DOUBLE_EQ(projection.ul_x, 10.0);
  EXPECT_DOUBLE_EQ(projection.ul_y, 50.0);
  EXPECT_NEAR(projection.pixel_x, 0.01, 1e-9);
  EXPECT_NEAR(projection.pixel_y, -0.01, 1e-9);
  EXPECT_EQ(GDBSegNext(fp, 116, 0), -1);
  GDBClose(fp);
}

// A suffixed URL opens its one layer on a client of its own; the file
// opened before keeps reading through the client it was opened with.
TEST_F(ADRGImage, SuffixedLayerAndSharedClients) {
  FILE* first = GDBOpen(url.c_str(), "r");
  ASSERT_NE(first, nullptr) << IMPErrString();
  const std::string suffixed = url + "::matrix:ABCDEF01.IMG";
  FILE* second = GDBOpen(suffixed.c_str(), "r");
  ASSERT_NE(second, nullptr) << IMPErrString();
  EXPECT_EQ(std::string(fp2filename(second)), url + "::Matrix:ABCDEF01.IMG");
  EXPECT_EQ(Mismatches(second), 0);
  EXPECT_EQ(Mismatches(first), 0);
  GDBClose(second);
  EXPECT_EQ(Mismatches(first), 0);
  FILE* third = GDBOpen(url.c_str(), "r");
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(Mismatches(third), 0);
  GDBClose(third);
  GDBClose(first);
}

TEST_F(ADRGImage, RefusalsNameTheirCause) {
  FILE* loaded = GDBOpen(url.c_str(), "r");  // loads the plug-in
  ASSERT_NE(loaded, nullptr);
  GDBClose(loaded);
  GDBInfo_s* record = GDBGetFormatInfo(118);
  ASSERT_NE(record, nullptr);
  struct Case {
    std::string name;
    const char* mode;
    int error;
    const char* text;
  } cases[] = {
      {url, "r+", 43, "may not be accessed for update"},
      {dir.path() + "/src.tif", "r", 177, "is not an OGDI GLTP URL"},
      // There is no DTED driver: the client cannot be made.
      {"gltp:/dted/" + folder, "r", -1, "dted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IMPSetErrno(0);
    EXPECT_EQ(record->Open(c.name.c_str(), c.mode), nullptr);
    if (c.error != -1) EXPECT_EQ(IMPErrno(), c.error);
    EXPECT_NE(std::string(IMPErrString()).find(c.text), std::string::npos) << IMPErrString();
  }
}

}  // namespace ogdilink_test
