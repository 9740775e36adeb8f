// Rendering a 4,096 x 4,096 8-bit class raster of 20 classes at 1:1
// through the thematic renderer (one solid fill per class from a style
// table) into red, green and blue tiles, against gdaldem color-relief
// -exact_color_entry colouring the same pixels, read from a GeoTIFF, with
// the same colours (gdal-bin). The ratio is "gdaldem_over_ours".
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/omxrst/artregistry.h"
#include "base/omxrst/repbuilders.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnmask.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/renderers/renderport.h"
#include "base/xom/omxcolor.h"
#include "base/xom/rect.h"
#include "benchdir.h"
#include "cv/display/thematicrenderer.h"
#include "cv/mapmodel/rst.h"

namespace thematicrender_bench {

namespace {

// kTile must divide kSize exactly; here each layer has 16 x 16 tiles.
constexpr int kSize = 4096, kTile = 256, kTiles = kSize / kTile, kClasses = 20;

// Patches of 37 x 53 pixels, with classes from 1 to 20. Pixel (100, 60) is in patch (2, 1): 3 * 7
// = 21, 21 % 20 = 1, plus 1 gives class 2. Class 0 never occurs, which leaves 0 free as the
// background value of the masks.
uint8_t ClassAt(int x, int y) { return static_cast<uint8_t>(1 + ((x / 37 + y / 53) * 7) % kClasses); }
// Packed as red, green, blue from the high byte down: class 5 gives 9, 229, 155. The odd factors
// give every class its own value in each channel, so a wrong class shows as a wrong pixel, and no
// channel of classes 1 to 20 is 0, the masks' background.
uint32_t ColourOf(int c) {
  return static_cast<uint32_t>((c * 53) % 256) << 16 | ((c * 97) % 256) << 8 | ((c * 31) % 256);
}

TYRNTileLayer* NewLayer(const char* name) {
  auto* g = new TYRNGeoref(nullptr, "G");
  g->SetXYSize(kSize, kSize);
  auto* layer = new TYRNTileLayer(nullptr, name, g, 1, 3, 0, kTile, kTile);
  // Let go only after the layer has been constructed with it.
  g->DestroyNow();
  for (int r = 0; r < kTiles; ++r)
    for (int c = 0; c < kTiles; ++c) {
      TYRNTile* t = layer->GetTileRef2(c, r);
      t->SetMaskByBGValue(0);
      t->SetValid(1);
    }
  return layer;
}

struct Scene {
  TYRNTileLayer* classes;
  TYRNTileLayer* out[3];
  TYRNThematicRenderer* renderer;
};

Scene& GetScene() {
  static Scene scene = [] {
    // The calls below use the default manager, so it must exist first.
    if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
    // Both limits are set to 2^40 bytes before any layer is made, far above the 64 MiB of pixels
    // in the four layers.
    TYRNMemoryManager::SetTotalMemLimit(int64_t{1} << 40, 1);
    TYRNTileManager::GetDefaultManager()->SetMemQuota(int64_t{1} << 40);
    ARTInitSystem();
    Scene s;
    s.classes = NewLayer("Classes");
    for (int r = 0; r < kTiles; ++r)
      for (int c = 0; c < kTiles; ++c) {
        unsigned char* d = s.classes->GetTileRef2(c, r)->GetDataRef();
        // Tile positions are turned into raster positions, so patches run on across tile edges: x
        // 5, y 3 in tile column 2, row 1 is pixel (517, 259), class 20.
        for (int y = 0; y < kTile; ++y)
          for (int x = 0; x < kTile; ++x) d[y * kTile + x] = ClassAt(c * kTile + x, r * kTile + y);
      }
    for (int k = 0; k < 3; ++k) s.out[k] = NewLayer("Out");
    RST* table = new RST(0, "Classes", 0);
    table->CreateGroup("Group", 0, 0);
    for (int c = 1; c <= kClasses; ++c) {
      OMXColor2_t colour{};
      colour.space = OMX_RGB;
      const uint32_t rgb = ColourOf(c);
      colour.c.byte[0] = static_cast<uint8_t>(rgb >> 16);
      colour.c.byte[1] = static_cast<uint8_t>(rgb >> 8);
      colour.c.byte[2] = static_cast<uint8_t>(rgb);
      // The class number in decimal is the style's key, so there is one style for each value
      // ClassAt can give.
      const std::string key = std::to_string(c);
      table->AddStyle(REPCreateRasterFill(key.c_str(), c, 0, 1, 0, nullptr, &colour, 100), key.c_str(), 0);
    }
    s.renderer = new TYRNThematicRenderer(nullptr, "Thematic");
    // The renderer takes its input through named ports; both must be set before RenderImage is
    // called.
    s.renderer->GetPortInfoRef("PCTImage")->SetLayer(s.classes, 0);
    s.renderer->GetPortInfoRef("RSTIndirect")->SetLayer(table, 0);
    return s;
  }();
  return scene;
}

double gOurs = 0;
int64_t gWrong = -1;

void BM_ThematicRenderer(benchmark::State& state) {
  Scene& s = GetScene();
  // In pixels of a tile, not of the raster, so the same rectangle serves every tile.
  const XOMRect all(0, 0, kTile, kTile);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < kTiles; ++r)
      for (int c = 0; c < kTiles; ++c)
        s.renderer->RenderImage(s.out[0]->GetTileRef2(c, r), s.out[1]->GetTileRef2(c, r), s.out[2]->GetTileRef2(c, r),
                                &all);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  gOurs = seconds / double(state.iterations());
  // The check runs after timing and sees the last iteration's output, as each iteration writes the
  // same tiles. Until it has run the count is -1.
  gWrong = 0;
  for (int r = 0; r < kTiles; ++r)
    for (int c = 0; c < kTiles; ++c)
      for (int i = 0; i < kTile * kTile; ++i) {
        // The index runs row by row through a tile: i = 1,000 is x 232, y 3.
        const uint32_t want = ColourOf(ClassAt(c * kTile + i % kTile, r * kTile + i / kTile));
        const uint32_t got = uint32_t{s.out[0]->GetTileRef2(c, r)->GetDataRef()[i]} << 16 |
                             uint32_t{s.out[1]->GetTileRef2(c, r)->GetDataRef()[i]} << 8 |
                             s.out[2]->GetTileRef2(c, r)->GetDataRef()[i];
        gWrong += got != want;
      }
  state.counters["wrong_pixels"] = static_cast<double>(gWrong);
  state.SetItemsProcessed(state.iterations() * int64_t{kSize} * kSize);
}
BENCHMARK(BM_ThematicRenderer)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_GdaldemColorRelief(benchmark::State& state) {
  const std::string dir = BenchDir();
  const std::string pgm = dir + "/classes.pgm", tif = dir + "/classes.tif", colours = dir + "/colours.txt",
                    out = dir + "/relief.tif";
  FILE* f = std::fopen(pgm.c_str(), "wb");
  if (!f) return state.SkipWithError("cannot write the class image");
  // A binary grey PGM holds one byte a pixel with no row padding, so rows are written as they are.
  // Writing it and converting it to GeoTIFF are not timed.
  std::fprintf(f, "P5\n%d %d\n255\n", kSize, kSize);
  std::vector<uint8_t> row(kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) row[x] = ClassAt(x, y);
    std::fwrite(row.data(), 1, row.size(), f);
  }
  std::fclose(f);
  if (std::system(("gdal_translate -q -of GTiff " + pgm + " " + tif).c_str()) != 0)
    return state.SkipWithError("gdal_translate failed (gdal-bin)");
  f = std::fopen(colours.c_str(), "w");
  for (int c = 1; c <= kClasses; ++c) {
    const uint32_t rgb = ColourOf(c);
    // One line per class, value then red, green and blue: class 5 becomes "5 9 229 155".
    std::fprintf(f, "%d %u %u %u\n", c, rgb >> 16, (rgb >> 8) & 255, rgb & 255);
  }
  std::fclose(f);
  // Exact entries stop gdaldem from blending between neighbouring classes; every class is listed,
  // so every pixel finds its colour.
  const std::string command = "gdaldem color-relief -q -exact_color_entry " + tif + " " + colours + " " + out;
  double seconds = 0;
  for (auto _ : state) {
    // Each run then creates its output anew; the removal is not timed.
    std::remove(out.c_str());
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return state.SkipWithError("gdaldem failed");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // Here the reference is divided by ours, so above 1 we are faster. Its time also holds starting
  // the program, reading the input and writing the output.
  if (gOurs > 0) state.counters["gdaldem_over_ours"] = seconds / double(state.iterations()) / gOurs;
  state.SetItemsProcessed(state.iterations() * int64_t{kSize} * kSize);
}
// Registered after BM_ThematicRenderer, because the ratio needs gOurs.
BENCHMARK(BM_GdaldemColorRelief)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

}  // namespace thematicrender_bench
