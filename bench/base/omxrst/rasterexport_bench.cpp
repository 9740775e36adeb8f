// A 10,000 x 10,000 page of 10^4 filled polygons exported in bands of 512
// lines to a native file through "GDBExportFormat", against gdal_rasterize
// burning the same polygons into a three-band GeoTIFF of the same size
// (gdal-bin, "tools/install-deps.sh bench"); and 10^4 texts of twenty
// characters drawn with LLRDrawPSText in NimbusSans, against a bare
// FreeType loop loading and rendering the same glyphs. Each reference
// reports the ratio of its time to ours.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/fonts.h"
#include "base/omxrst/prndevice.h"
#include "base/omxrst/textseams.h"
#include "base/render/objects/tyrnfile.h"
#include "benchdir.h"
#include "timedcommand.h"

namespace rasterexport_bench {

namespace {

// Runs four cases in two pairs, each pair giving the same work to this library and to an outside
// tool. The library's case leaves its mean seconds in a global, gOurExport or gOurText, and the
// reference case divides its own mean by it, or gives no ratio while it is zero. The registrations
// at the end therefore have to keep each library case ahead of its reference. Both sides draw
// their input from Polygons() or Text().
constexpr int kSide = 10000;
constexpr int kBand = 512;
constexpr int kPolygons = 10000;
constexpr int kTexts = 10000;
const char* const kFont = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

uint32_t gSeed = 12345;
// Steps a linear congruential generator that relies on unsigned 32-bit wrap-around, then drops the
// low 8 bits and scales the other 24 into [0, range). The seed is fixed, so each run gets the same
// polygons.
double Next(double range) {
  gSeed = gSeed * 1664525u + 1013904223u;
  return (gSeed >> 8) / double(1 << 24) * range;
}

// Quadrilaterals of up to 150 pixels across in page pixels, y downwards.
const std::vector<std::vector<GDBVertex>>& Polygons() {
  static const std::vector<std::vector<GDBVertex>> all = [] {
    std::vector<std::vector<GDBVertex>> v;
    for (int i = 0; i < kPolygons; ++i) {
      // The corner stays below 9,850 and no vertex lies more than 150 beyond it, so the polygons
      // stay on the page. Vertex 0 is the topmost, which the band test in BM_ExportBanded relies
      // on.
      const double x = Next(kSide - 150), y = Next(kSide - 150);
      v.push_back({{x + Next(40), y, 0},
                   {x + 150, y + Next(60), 0},
                   {x + 110 + Next(40), y + 150, 0},
                   {x, y + 90 + Next(60), 0}});
    }
    return v;
  }();
  return all;
}

double gOurExport = 0;

void BM_ExportBanded(benchmark::State& state) {
  TYRNInstallDataAccessHooks();
  IDBRegister();
  RegisterOMXDevice();
  const std::string path = BenchDir() + "/page.zyq";
  // The caller's vertices in vector units: page pixel (x, y) is (x, -y).
  std::vector<std::vector<GDBVertex>> vector = Polygons();
  for (auto& polygon : vector)
    for (GDBVertex& p : polygon) p.y = -p.y;
  double total = 0;
  for (auto _ : state) {
    std::filesystem::remove(path);
    // Removing the old file is not timed; opening the device and destroying the context are.
    const auto start = std::chrono::steady_clock::now();
    VDS_t* vds = OMXCreateVDS();
    OMXOpenDevice(vds, "GDBExportFormat", GDB_FORMAT_NATIVE, path.c_str(), 24, kSide, kBand, kSide, 72.0, 0, "", 0);
    OMXSetRgbColor(vds, 255, 0, 0);
    for (int offset = 0; offset < kSide; offset += kBand) {
      // The origin is the band's lower edge in vector units: -512 for the first band, -10,240 for
      // the last of the twenty, which reaches past the page's 10,000 lines.
      vds->originY = -kBand - offset;
      OMXRedraw(vds);
      // Vertex 0 gives the top line and the shape ends within 150 lines of it, so at offset 512
      // tops from 362 to 1,174 are drawn. The lower limit is exact, the upper one generous. A
      // polygon across a band edge is drawn in both bands.
      for (const auto& polygon : vector) {
        // The band's own polygons only, as a printing caller's window does.
        if (-polygon[0].y > offset + kBand + 150 || -polygon[0].y < offset - 150) continue;
        OMXFilledPolygon(vds, polygon.data(), static_cast<int>(polygon.size()));
      }
      OMXFlush(vds);
    }
    OMXDestroyVDS(vds);
    const double s = Seconds(start);
    total += s;
    state.SetIterationTime(s);
  }
  gOurExport = total / state.iterations();
  std::error_code ignored;
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path, ignored));
}

void BM_GdalRasterizeTiff(benchmark::State& state) {
  if (std::system("command -v gdal_rasterize > /dev/null 2>&1") != 0) {
    state.SkipWithError("gdal-bin not installed (tools/install-deps.sh bench)");
    return;
  }
  const std::string json = BenchDir() + "/polygons.geojson", out = BenchDir() + "/page.tif";
  {
    // The stream has its own block so that the file is closed and complete before gdal_rasterize
    // opens it.
    std::ofstream f(json);
    // The default six significant digits would cut 9876.54321 to 9876.54.
    f.precision(10);
    f << R"({"type":"FeatureCollection","features":[)";
    bool first = true;
    for (const auto& polygon : Polygons()) {
      f << (first ? "" : ",") << R"({"type":"Feature","properties":{},"geometry":{"type":"Polygon","coordinates":[[)";
      first = false;
      // GeoJSON rings repeat their first position at the end: four vertices give five positions,
      // the last from index 4 % 4 = 0.
      for (size_t i = 0; i <= polygon.size(); ++i) {
        const GDBVertex& p = polygon[i % polygon.size()];
        f << (i ? "," : "") << "[" << p.x << "," << kSide - p.y << "]";
      }
      f << "]]}}";
    }
    f << "]}\n";
  }
  const std::string side = std::to_string(kSide);
  // One -burn per band gives red on white, the colour the export draws in. The extent equals the
  // size in pixels, so one unit is one pixel.
  const std::string command = "gdal_rasterize -q -ot Byte -of GTiff -init 255 -burn 255 -burn 0 -burn 0 -ts " + side +
                              " " + side + " -te 0 0 " + side + " " + side + " " + json + " " + out +
                              " > /dev/null 2>&1";
  const double mean = TimedCommand(state, command, out, "gdal_rasterize");
  if (mean < 0) return;
  if (gOurExport > 0) state.counters["ratio_to_ours"] = mean / gOurExport;
}

// Twenty printable characters for text i.
std::string Text(int i) {
  std::string t;
  // Codes run from 65 to 122, 'A' to 'z' with the six signs between the cases. Texts repeat after
  // 58, as 7 * 58 is a multiple of 58.
  for (int k = 0; k < 20; ++k) t += static_cast<char>('A' + (i * 7 + k * 13) % 58);
  return t;
}

double gOurText = 0;

void BM_LLRDrawPSText(benchmark::State& state) {
  RegisterOMXDevice();
  OMXFont_t* font = OMXAddFontParamsInList("Bench NimbusSans", kFont, 0, nullptr, 1, 0);
  VDS_t* vds = OMXCreateVDS();
  OMXOpenDevice(vds, "Memory", 1000, 1000, 1);
  OMXSetRgbColor(vds, 0, 0, 0);
  vds->font = font;
  vds->fontSize = 12;
  std::vector<std::string> texts;
  for (int i = 0; i < kTexts; ++i) texts.push_back(Text(i));
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // Starting points stay within x 0 to 799 and y 20 to 979; text 30 goes to (310, 650).
    for (int i = 0; i < kTexts; ++i) LLRDrawPSText(vds, texts[i].c_str(), (i * 37) % 800, 20 + (i * 53) % 960);
    const double s = Seconds(start);
    total += s;
    state.SetIterationTime(s);
  }
  gOurText = total / state.iterations();
  OMXDestroyVDS(vds);
}

void BM_FreeTypeLoadAndRender(benchmark::State& state) {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  // FreeType returns zero on success, and the || keeps FT_New_Face from using a library that did
  // not start.
  if (FT_Init_FreeType(&lib) || FT_New_Face(lib, kFont, 0, &face)) {
    state.SkipWithError("the font cannot be read");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, 12);
  std::vector<std::string> texts;
  for (int i = 0; i < kTexts; ++i) texts.push_back(Text(i));
  double total = 0;
  int64_t ink = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& t : texts)
      for (unsigned char c : t)
        if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING) == 0)
          ink += face->glyph->bitmap.rows;
    const double s = Seconds(start);
    total += s;
    state.SetIterationTime(s);
  }
  benchmark::DoNotOptimize(ink);
  if (gOurText > 0) state.counters["ratio_to_ours"] = total / state.iterations() / gOurText;
  // The face goes first, since FT_Done_FreeType also frees the faces still open in the library.
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

}  // namespace

BENCHMARK(BM_ExportBanded)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_GdalRasterizeTiff)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_LLRDrawPSText)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_FreeTypeLoadAndRender)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace rasterexport_bench
