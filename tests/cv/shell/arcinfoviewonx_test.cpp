// An interchange file of arcs and a binary coverage opened in the viewer
// draw their lines where the shapefiles GDAL makes of the same data draw
// theirs, and the viewer's layer holds as many shapes as GDAL's reader
// finds.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/vector/shapes.h"
#include "shell/viewpixels.h"

namespace arcinfoviewonx_test {

namespace {

std::string Be32(int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  return {static_cast<char>(u >> 24), static_cast<char>(u >> 16 & 0xFF), static_cast<char>(u >> 8 & 0xFF),
          static_cast<char>(u & 0xFF)};
}

std::string BeFloat(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return Be32(static_cast<int32_t>(u));
}

// The lines of both data sets: a frame, a diagonal and a bent line.
const std::vector<std::vector<float>> kLines = {
    {0, 0, 100, 0, 100, 60, 0, 60, 0, 0}, {0, 0, 100, 60}, {20, 50, 50, 10, 80, 50}};

std::string Interchange() {
  std::string s = "EXP  0 /tmp/LINES.E00\nARC  2\n";
  char text[128];
  for (size_t k = 0; k < kLines.size(); ++k) {
    const std::vector<float>& xy = kLines[k];
    std::snprintf(text, sizeof text, "%10d%10d%10d%10d%10d%10d%10d\n", int(k + 1), int(k + 1), 0, 0, 0, 0,
                  int(xy.size() / 2));
    s += text;
    for (size_t i = 0; i < xy.size(); i += 2) {
      std::snprintf(text, sizeof text, "%14.7E%14.7E", xy[i], xy[i + 1]);
      s += text;
      if (i % 4 == 2 || i + 2 == xy.size()) s += "\n";
    }
  }
  return s + "        -1         0         0         0         0         0         0\nEOS\n";
}

// The arcs file of a coverage: a single-precision header and one record
// per line, big-endian.
std::string ArcFile() {
  std::string records;
  for (size_t k = 0; k < kLines.size(); ++k) {
    const int id = static_cast<int>(k + 1);
    std::string body = Be32(id) + Be32(0) + Be32(0) + Be32(0) + Be32(0) + Be32(int(kLines[k].size() / 2));
    for (float v : kLines[k]) body += BeFloat(v);
    records += Be32(id) + Be32(static_cast<int32_t>(body.size() / 2)) + body;
  }
  std::string header = Be32(9993) + Be32(1) + std::string(16, '\0') + Be32(int32_t((100 + records.size()) / 2));
  header.resize(100, '\0');
  return header + records;
}

// The painted pixels of one picture that have no painted pixel of the
// other within one pixel either way.
size_t StrayPixels(const viewpixels::Picture& a, const viewpixels::Picture& b) {
  auto painted = [](const viewpixels::Picture& p, int x, int y) {
    return x >= 0 && y >= 0 && x < p.width && y < p.height &&
           p.pixels[static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)] != p.pixels[0];
  };
  size_t stray = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (!painted(a, x, y)) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) near = painted(b, x + dx, y + dy);
      stray += !near;
    }
  return stray;
}

// A picture as a PPM file for a person to look at.
void KeepPicture(const viewpixels::Picture& p, const std::string& path) {
  std::string ppm = "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
  for (uint32_t c : p.pixels)
    ppm += {static_cast<char>(c >> 16 & 0xFF), static_cast<char>(c >> 8 & 0xFF), static_cast<char>(c & 0xFF)};
  WriteFile(path, ppm);
}

}  // namespace

TEST(ArcInfoViewOnX, CoveragesDrawAsTheirShapefilesWithTheirShapes) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  const std::string formats = CommandOutput("ogrinfo --formats 2>/dev/null");
  if (formats.find("AVCE00") == std::string::npos || formats.find("AVCBin") == std::string::npos)
    GTEST_SKIP() << "ogr2ogr with the AVCE00 and AVCBin readers is not installed";
  // The fresh processes run this body again up to their own step: they
  // find the folder of the first run through the environment.
  const char* kept = std::getenv("ZYQ_ARCINFOVIEWONX_DIR");
  std::unique_ptr<TempDir> own(kept ? nullptr : new TempDir());
  const std::string folder = kept ? kept : own->path();
  if (own) setenv("ZYQ_ARCINFOVIEWONX_DIR", folder.c_str(), 1);
  auto file = [&](const std::string& name) { return folder + "/" + name; };
  struct Case {
    const char* name;
    std::string opened;  // what the viewer opens
  } cases[] = {{"interchange", file("lines.e00")}, {"coverage", file("lines/arc.adf")}};
  if (!kept) {
    WriteFile(file("lines.e00"), Interchange());
    mkdir(file("lines").c_str(), 0755);
    WriteFile(file("lines/arc.adf"), ArcFile());
    // GDAL's reader wants the workspace's INFO folder beside the coverage.
    mkdir(file("info").c_str(), 0755);
    WriteFile(file("info/arc.dir"), "");
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = std::string(c.name) == "coverage" ? file("lines") : c.opened;
    const std::string shapes = file(std::string(c.name) + "_shp");
    if (!kept)
      CommandOutput("ogr2ogr -f 'ESRI Shapefile' " + ShellWord(shapes) + " " + ShellWord(source) + " ARC 2>/dev/null");
    const std::string shapefile = shapes + "/ARC.shp";
    ASSERT_FALSE(ReadFile(shapefile).empty()) << shapefile;
    const std::string ours = file(std::string(c.name) + "-ours.px"), theirs = file(std::string(c.name) + "-shp.px");
    const std::string count = file(std::string(c.name) + ".count");
    IN_FRESH_PROCESS([&] {
      viewpixels::ShowAndKeep(c.opened, ours);
      TYRNMap* map = ViewerCurrentMap();
      auto* layer = map ? dynamic_cast<TYRNMapVectorLayer*>(map->GetCurrentLayer("TYRNMapVectorLayer")) : nullptr;
      ASSERT_TRUE(layer && layer->GetGDBLayer());
      WriteFile(count, std::to_string(GDBGetNumShapes(layer->GetGDBLayer())));
    });
    IN_FRESH_PROCESS([&] { viewpixels::ShowAndKeep(shapefile, theirs); });
    const std::string listing = CommandOutput("ogrinfo -ro -so " + ShellWord(source) + " ARC 2>/dev/null");
    EXPECT_NE(listing.find("Feature Count: " + ReadFile(count) + "\n"), std::string::npos)
        << "the viewer's layer holds " << ReadFile(count) << " shapes\n"
        << listing;
    EXPECT_EQ(ReadFile(count), std::to_string(kLines.size()));
    const viewpixels::Picture a = viewpixels::ReadPicture(ReadFile(ours));
    const viewpixels::Picture b = viewpixels::ReadPicture(ReadFile(theirs));
    ASSERT_FALSE(a.pixels.empty());
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    EXPECT_GT(viewpixels::Painted(a), 100u);
    // The same lines in the same places: a sloping line may step on the
    // other side of a tie (a few hundred pixels here), never further.
    const size_t ours_stray = StrayPixels(a, b), theirs_stray = StrayPixels(b, a);
    EXPECT_EQ(ours_stray, 0u) << "of our " << viewpixels::Painted(a) << " line pixels";
    EXPECT_EQ(theirs_stray, 0u) << "of GDAL's " << viewpixels::Painted(b) << " line pixels";
    if (ours_stray || theirs_stray) {
      const char* pictures = std::getenv("ZYQ_TEST_PICTURES");
      const std::string kept = pictures && *pictures ? pictures : folder;
      KeepPicture(a, kept + "/arcinfo-" + c.name + "-ours.ppm");
      KeepPicture(b, kept + "/arcinfo-" + c.name + "-gdal.ppm");
    }
  }
  if (own) unsetenv("ZYQ_ARCINFOVIEWONX_DIR");
}

}  // namespace arcinfoviewonx_test
