// A Land-Line and a Boundary-Line volume opened in the viewer draw as the
// shapefiles GDAL makes of the same volumes: the view shows the same
// picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "shell/viewpixels.h"

namespace ntfviewonx_test {

TEST(NTFViewOnX, LandLineAndBoundaryLineDrawAsTheirShapefiles) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0) GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
  // The fresh processes run this body again up to their own step: they
  // find the folder of the first run through the environment.
  const char* kept = std::getenv("ZYQ_NTFVIEWONX_DIR");
  std::unique_ptr<TempDir> own(kept ? nullptr : new TempDir());
  const std::string folder = kept ? kept : own->path();
  if (own) setenv("ZYQ_NTFVIEWONX_DIR", folder.c_str(), 1);
  auto file = [&](const std::string& name) { return folder + "/" + name; };
  // The first layer of each volume is the one the viewer shows: the
  // Land-Line points (spanning the tile) and the Boundary-Line lines.
  struct Case {
    const char* kind;
    const char* volume;
    const char* layer;
  } cases[] = {{"landline_view", "tile.ntf", "LANDLINE99_POINT"}, {"boundary", "bound.ntf", "GENERIC_LINE"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string volume = file(c.volume), shapes = file(std::string(c.kind) + "_shp");
    if (!kept) {
      CommandOutput("/usr/bin/python3 " + ShellWord(ZYQ_NTF_WRITER) + " " + c.kind + " " + ShellWord(volume));
      CommandOutput("ogr2ogr -f 'ESRI Shapefile' " + ShellWord(shapes) + " " + ShellWord(volume) + " " + c.layer +
                    " 2>/dev/null");
    }
    const std::string shapefile = shapes + "/" + c.layer + ".shp";
    ASSERT_FALSE(ReadFile(shapefile).empty()) << shapefile;
    const std::string ntfPixels = file(std::string(c.kind) + "-ntf.px"),
                      shpPixels = file(std::string(c.kind) + "-shp.px");
    IN_FRESH_PROCESS([&] { viewpixels::ShowAndKeep(volume, ntfPixels); });
    IN_FRESH_PROCESS([&] { viewpixels::ShowAndKeep(shapefile, shpPixels); });
    const viewpixels::Picture ntf = viewpixels::ReadPicture(ReadFile(ntfPixels));
    const viewpixels::Picture shp = viewpixels::ReadPicture(ReadFile(shpPixels));
    ASSERT_FALSE(ntf.pixels.empty());
    ASSERT_EQ(ntf.pixels.size(), shp.pixels.size());
    EXPECT_GT(viewpixels::Painted(ntf), 10u);
    int dx = 0, dy = 0;
    const size_t best = viewpixels::LeastDifference(ntf, shp, &dx, &dy);
    EXPECT_EQ(best, 0u) << "of " << ntf.pixels.size() << " pixels, at the best offset " << dx << ", " << dy;
  }
  if (own) unsetenv("ZYQ_NTFVIEWONX_DIR");
}

}  // namespace ntfviewonx_test
