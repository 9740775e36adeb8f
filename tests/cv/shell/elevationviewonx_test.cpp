// A USGS DEM and a VICAR image, each a left-to-right ramp written by GDAL, opened in the program as a user
// opens a file and drawn in the viewer: the view's grey rises from its left side to its right.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cv/mapmodel/maprasterlayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/pixmap.h"
#include "wux/window.h"

// Last: it brings Xlib, whose macros clash with names of the program.
#include "screenperson.h"

namespace elevationviewonx_test {

namespace {

using screenperson::Person;

// The view's pixels once the file's raster layer is drawn, written to
// `out` (width, height, pixels).
void ShowAndKeep(const std::string& file, const std::string& out) {
  TempDir home;
  ASSERT_TRUE(programstart::StartLikeTheProgram(home, "", file));
  ASSERT_TRUE(programstart::PumpUntil([&] {
    TYRNMap* map = ViewerWindow() ? ViewerCurrentMap() : nullptr;
    auto* layer = map ? dynamic_cast<TYRNMapRasterLayer*>(map->GetCurrentLayer("TYRNMapRasterLayer")) : nullptr;
    return layer && ViewerWindow()->GetView() && ViewerWindow()->GetView()->GetPixmap() &&
           NWTestNativeWindow(static_cast<NWHWND>(ViewerWindow()->GetToolkitWindow()->GetNTVElement()));
  }));
  programstart::Settle();
  screenperson::WithPerson([&](const Person& p) {
    NWPoint at{};
    int width = 0, height = 0;
    ASSERT_TRUE(screenperson::OnProgramOr(
        [&] {
          WUXPixmap* pixmap = ViewerWindow()->GetView()->GetPixmap();
          width = pixmap->GetXSize();
          height = pixmap->GetYSize();
          return screenperson::ElementOnScreen(pixmap, 0, 0, &at);
        },
        false));
    ASSERT_GT(width, 0);
    std::vector<uint32_t> seen, again = p.Pixels(at.x, at.y, width, height);
    Person::WaitUntil(
        [&] {
          seen = again;
          again = p.Pixels(at.x, at.y, width, height);
          return seen == again && !seen.empty();
        },
        std::chrono::seconds(5));
    std::ofstream keep(out, std::ios::binary);
    keep.write(reinterpret_cast<const char*>(&width), sizeof width);
    keep.write(reinterpret_cast<const char*>(&height), sizeof height);
    keep.write(reinterpret_cast<const char*>(again.data()), static_cast<std::streamsize>(again.size() * 4));
  });
}

// The mean grey of the columns in [from, to) of the view's kept pixels,
// over the rows where the image is drawn (those not all of one colour).
double Grey(const std::string& kept, double from, double to) {
  int width = 0, height = 0;
  std::memcpy(&width, kept.data(), 4);
  std::memcpy(&height, kept.data() + 4, 4);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  std::memcpy(pixels.data(), kept.data() + 8, pixels.size() * 4);
  double sum = 0;
  int count = 0;
  const int row = height / 2;
  for (int x = static_cast<int>(from * width); x < static_cast<int>(to * width); ++x) {
    const uint32_t c = pixels[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    sum += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF);
    ++count;
  }
  return count ? sum / count / 3 : 0;
}

}  // namespace

TEST(ElevationViewOnX, DemAndVicarRampsDrawDarkToLight) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  if (std::system("/usr/bin/python3 -c 'from osgeo import gdal' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3-gdal is not installed";
  // The fresh processes find the folder of the first run through the
  // environment.
  const char* folderKept = std::getenv("ZYQ_ELEVATIONVIEWONX_DIR");
  std::unique_ptr<TempDir> own(folderKept ? nullptr : new TempDir());
  const std::string folder = folderKept ? folderKept : own->path();
  if (own) {
    setenv("ZYQ_ELEVATIONVIEWONX_DIR", folder.c_str(), 1);
    TempDir scripts;
    const std::string made = GdalPython(
        scripts,
        "import numpy as np\n"
        "out = '" +
            folder +
            "/'\n"
            "ramp = (np.arange(200)[None, :] * 5 + np.zeros((150, 1))).astype(np.int16)\n"
            "ds = gdal.GetDriverByName('MEM').Create('', 200, 150, 1, gdal.GDT_Int16)\n"
            "ds.SetGeoTransform((400020, 30, 0, 3800010, 0, -30))\n"
            "sr = osr.SpatialReference(); sr.ImportFromEPSG(32611); ds.SetProjection(sr.ExportToWkt())\n"
            "ds.GetRasterBand(1).WriteArray(ramp)\n"
            "gdal.GetDriverByName('USGSDEM').CreateCopy(out + 'ramp.dem', ds, options=['PRODUCT=DEFAULT'])\n"
            "v = gdal.GetDriverByName('VICAR').Create(out + 'ramp.vic', 200, 150, 1, gdal.GDT_Byte)\n"
            "v.GetRasterBand(1).WriteArray((np.arange(200)[None, :] + np.zeros((150, 1))).astype(np.uint8))\n"
            "v = None\n"
            "print('made')\n");
    ASSERT_EQ(made, "made\n");
  }
  const std::string dem = folder + "/ramp.dem", vicar = folder + "/ramp.vic";
  IN_FRESH_PROCESS([&] { ShowAndKeep(dem, folder + "/dem.px"); });
  IN_FRESH_PROCESS([&] { ShowAndKeep(vicar, folder + "/vic.px"); });
  for (const char* kept : {"/dem.px", "/vic.px"}) {
    SCOPED_TRACE(kept);
    const std::string pixels = ReadFile(folder + kept);
    ASSERT_GT(pixels.size(), 8u);
    // The drawn image fills the middle of the view: its left quarter is
    // darker than its middle, which is darker than its right quarter.
    const double left = Grey(pixels, 0.30, 0.40), middle = Grey(pixels, 0.45, 0.55), right = Grey(pixels, 0.60, 0.70);
    EXPECT_LT(left + 10, middle);
    EXPECT_LT(middle + 10, right);
  }
  if (own) unsetenv("ZYQ_ELEVATIONVIEWONX_DIR");
}

}  // namespace elevationviewonx_test
