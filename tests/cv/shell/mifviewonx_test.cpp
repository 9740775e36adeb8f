// The counties of North Carolina written by GDAL as a MapInfo interchange
// file and opened in the viewer draw as the shapefile they were made from:
// the view shows the same picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "shell/viewpixels.h"

namespace mifviewonx_test {

using viewpixels::ShowAndKeep;

TEST(MIFViewOnX, CountiesFromAnInterchangeFileDrawAsTheShapefile) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  const std::string sf = ZYQ_SF_DIR;
  if (!std::ifstream(sf + "/nc.shp").good()) GTEST_SKIP() << "no nc.shp (tools/install-deps.sh test fetches it)";
  if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0) GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
  // The fresh processes run this body again up to their own step: they
  // find the folder of the first run through the environment.
  const char* kept = std::getenv("ZYQ_MIFVIEWONX_DIR");
  std::unique_ptr<TempDir> own(kept ? nullptr : new TempDir());
  const std::string folder = kept ? kept : own->path();
  if (own) setenv("ZYQ_MIFVIEWONX_DIR", folder.c_str(), 1);
  struct Folder {
    std::string path;
    std::string file(const std::string& name) const { return path + "/" + name; }
  } dir{folder};
  for (const char* ext : {".shp", ".shx", ".dbf", ".prj"}) {
    std::ifstream in(sf + "/nc" + ext, std::ios::binary);
    std::ofstream out(dir.file(std::string("nc") + ext), std::ios::binary);
    out << in.rdbuf();
  }
  CommandOutput("ogr2ogr -f 'MapInfo File' -dsco FORMAT=MIF " + ShellWord(dir.file("counties.mif")) + " " +
                ShellWord(dir.file("nc.shp")));
  ASSERT_FALSE(ReadFile(dir.file("counties.mif")).empty());
  IN_FRESH_PROCESS([&] { ShowAndKeep(dir.file("nc.shp"), dir.file("shp.px")); });
  IN_FRESH_PROCESS([&] { ShowAndKeep(dir.file("counties.mif"), dir.file("mif.px")); });
  const viewpixels::Picture shp = viewpixels::ReadPicture(ReadFile(dir.file("shp.px")));
  const viewpixels::Picture mif = viewpixels::ReadPicture(ReadFile(dir.file("mif.px")));
  ASSERT_FALSE(shp.pixels.empty());
  ASSERT_EQ(shp.pixels.size(), mif.pixels.size());
  // Something is drawn: the counties' outlines and insides differ from
  // the paper.
  EXPECT_GT(viewpixels::Painted(shp), shp.pixels.size() / 100);
  // The shapefile's projection file gives LONG/LAT on the Clarke 1866
  // ellipsoid (E000), the interchange file's CoordSys datum 62 LONG/LAT on
  // the NAD27 datum (D-01): the two views may place the same drawing up
  // to one pixel apart. The drawings themselves must be the same.
  int bestDx = 0, bestDy = 0;
  const size_t best = viewpixels::LeastDifference(shp, mif, &bestDx, &bestDy);
  EXPECT_EQ(best, 0u) << "of " << shp.pixels.size() << " pixels, at the best offset " << bestDx << ", " << bestDy;
  if (own) unsetenv("ZYQ_MIFVIEWONX_DIR");
}

}  // namespace mifviewonx_test
