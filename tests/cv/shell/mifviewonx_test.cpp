// The counties of North Carolina written by GDAL as a MapInfo interchange
// file and opened in the viewer draw as the shapefile they were made from:
// the view shows the same picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cv/mapmodel/mapvectorlayer.h"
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

namespace mifviewonx_test {

namespace {

using screenperson::Person;

// The pixels of the viewer's view as the screen shows them, once the layer
// of the file has been drawn, written to `out` (width, height, pixels).
void ShowAndKeep(const std::string& file, const std::string& out) {
  TempDir home;
  ASSERT_TRUE(programstart::StartLikeTheProgram(home, "", file));
  ASSERT_TRUE(programstart::PumpUntil([&] {
    TYRNMap* map = ViewerWindow() ? ViewerCurrentMap() : nullptr;
    auto* layer = map ? dynamic_cast<TYRNMapVectorLayer*>(map->GetCurrentLayer("TYRNMapVectorLayer")) : nullptr;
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
    // The drawing is done when two looks a moment apart agree.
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

}  // namespace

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
  const std::string shp = ReadFile(dir.file("shp.px")), mif = ReadFile(dir.file("mif.px"));
  ASSERT_GT(shp.size(), 8u);
  ASSERT_EQ(shp.size(), mif.size());
  // Something is drawn: the counties' outlines and insides differ from
  // the paper.
  std::vector<uint32_t> pixels(shp.size() / 4 - 2);
  std::memcpy(pixels.data(), shp.data() + 8, pixels.size() * 4);
  size_t painted = 0;
  for (uint32_t c : pixels) painted += c != pixels[0];
  EXPECT_GT(painted, pixels.size() / 100);
  // The shapefile's projection file gives LONG/LAT on the Clarke 1866
  // ellipsoid (E000), the interchange file's CoordSys datum 62 LONG/LAT on
  // the NAD27 datum (D-01): the two views may place the same drawing up
  // to one pixel apart. The drawings themselves must be the same.
  std::vector<uint32_t> other(pixels.size());
  std::memcpy(other.data(), mif.data() + 8, other.size() * 4);
  int width = 0, height = 0;
  std::memcpy(&width, shp.data(), 4);
  std::memcpy(&height, shp.data() + 4, 4);
  size_t best = pixels.size();
  int bestDx = 0, bestDy = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      size_t differ = 0;
      for (int y = 1; y + 1 < height; ++y)
        for (int x = 1; x + 1 < width; ++x)
          differ += pixels[static_cast<size_t>(y) * width + x] != other[static_cast<size_t>(y + dy) * width + x + dx];
      if (differ < best) best = differ, bestDx = dx, bestDy = dy;
    }
  EXPECT_EQ(best, 0u) << "of " << pixels.size() << " pixels, at the best offset " << bestDx << ", " << bestDy;
  if (own) unsetenv("ZYQ_MIFVIEWONX_DIR");
}

}  // namespace mifviewonx_test
