// A linear stretch of a colour layer (a histogram of each gun's channel and
// the lookup table made from it) on a 10,000 x 10,000 three-channel 8-bit
// native file, against what a user would run on the same pixels:
// "gdalinfo -hist" on a GeoTIFF copy (gdal-bin, no side file kept between
// runs). Each of our runs opens the file afresh, so that no tile cached by
// an earlier run is counted. Without gdal-bin ("tools/install-deps.sh
// bench") the reference is skipped.
//
// ZYQ_RGBSTRETCH_BENCH_SIDE sets another side length for a quick run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/renderers/tyrnenhance.h"
#include "base/render/renderers/tyrnenhancement.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "base/xom/dispatcher.h"
#include "base/xom/rect.h"
#include "benchdir.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"

namespace rgbstretch_bench {

namespace {

char gProgram[] = "brisel";
char* gArgv[] = {gProgram, nullptr};
TYRNProject* gCurrent = nullptr;
TYRNObject gView(nullptr, "View");

const TYRNProjectAppHooks kAppLinks = [] {
  TYRNProjectAppHooks links{};
  links.getProject = [](TKVApp*) { return gCurrent; };
  links.setProject = [](TKVApp*, TYRNProject* project) { gCurrent = project; };
  return links;
}();

// The stretch takes its histograms from the active view; this one stands
// for a viewer showing the whole image (see kSeams).
const TKVAppHooks kViewLinks = [] {
  TKVAppHooks links{};
  links.activeView = [](TKVApp*) -> TYRNObject* { return &gView; };
  return links;
}();

// The view shows the whole of every channel, as after "zoom to extents"
// at full resolution.
const TYRNMapRasterLayerHooks kSeams = [] {
  TYRNMapRasterLayerHooks seams{};
  seams.visibleTileLayer = [](TYRNObject*, TYRNMapLayer* layer, const char* port, XOMRect* rect) -> TYRNTileLayer* {
    TYRNMapLayerPort* bound = layer->FindPort(port);
    auto* raster = bound ? dynamic_cast<TYRNRasterLayer*>(bound->GetObject()) : nullptr;
    if (!raster) return nullptr;
    rect->Set(0, 0, raster->GetXSize(), raster->GetYSize());
    return raster->GetTileLayerRef();
  };
  return seams;
}();

int Side() {
  const char* text = std::getenv("ZYQ_RGBSTRETCH_BENCH_SIDE");
  const int side = text ? std::atoi(text) : 0;
  return side > 0 ? side : 10000;
}

std::string Path(const char* name) { return BenchDir() + "/" + name; }

// The native file, and the GeoTIFF of the same pixels made from a raw
// band-interleaved copy; made once.
const std::string& Files() {
  static const std::string native = [] {
    IDBRegister();
    TYRNInstallDataAccessHooks();
    TYRNInstallRasterLayerHooks();
    TYRNInstallHistogramHooks();
    if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
    TYRNSetProjectAppHooks(&kAppLinks);
    TKVSetAppHooks(&kViewLinks);
    SetTKVApp(new TKVApp("Bench", 1, gArgv));
    gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
    gCurrent = new TYRNProject(GetTKVApp(), "<unnamed project>");
    TYRNSetMapRasterLayerHooks(&kSeams);

    const int side = Side();
    const std::string path = Path("rgb.zyq");
    FILE* fp = IDBCreate(path.c_str(), side, side, 3, 0, 0, 0, "BAND");
    if (!fp) std::abort();
    std::FILE* raw = std::fopen(Path("rgb.bil").c_str(), "wb");
    const int rows = 256;
    std::vector<uint8_t> bands[3];
    for (auto& band : bands) band.resize(static_cast<size_t>(side) * rows);
    uint32_t noise = 2026;
    for (int y = 0; y < side; y += rows) {
      const int n = std::min(rows, side - y);
      for (size_t i = 0; i < static_cast<size_t>(side) * n; ++i) {
        noise = noise * 1664525u + 1013904223u;
        // Different humps with noise in each band, as in a scene: the
        // tails the stretch trims are thin and uneven.
        const int x = static_cast<int>(i % side), row = y + static_cast<int>(i / side);
        bands[0][i] = static_cast<uint8_t>(40 + ((x + row) / 97) % 120 + (noise >> 28));
        bands[1][i] = static_cast<uint8_t>(60 + (x / 53) % 90 + (noise >> 27));
        bands[2][i] = static_cast<uint8_t>(20 + (row / 41) % 180 + (noise >> 29));
      }
      for (int c = 0; c < 3; ++c) {
        const int channel = c + 1;
        GDBByteChanIOLow(fp, 1, 0, y, side, n, bands[c].data(), side, n, 1, &channel);
      }
      for (int r = 0; r < n; ++r)
        for (auto& band : bands) std::fwrite(band.data() + static_cast<size_t>(r) * side, 1, side, raw);
    }
    std::fclose(raw);
    IDBClose(fp);
    std::FILE* header = std::fopen(Path("rgb.hdr").c_str(), "w");
    std::fprintf(header, "BYTEORDER I\nLAYOUT BIL\nNROWS %d\nNCOLS %d\nNBANDS 3\nNBITS 8\nPIXELTYPE UNSIGNEDINT\n",
                 side, side);
    std::fclose(header);
    const std::string translate = "gdal_translate -q -of GTiff -co TILED=YES -co INTERLEAVE=BAND " + Path("rgb.bil") +
                                  " " + Path("rgb.tif") + " > /dev/null 2>&1";
    if (std::system(translate.c_str()) != 0) std::remove(Path("rgb.tif").c_str());
    return path;
  }();
  return native;
}

void BM_LinearStretch(benchmark::State& state) {
  const std::string& path = Files();
  FMFileManager* manager = GetProjectFileManager();
  for (auto _ : state) {
    const int id = manager->OpenFile(path.c_str(), "r");
    TYRNFile* file = manager->GetTYRNFile(id);
    auto* red = static_cast<TYRNRasterLayer*>(file->GetLayerRef(2, 1));
    auto* green = static_cast<TYRNRasterLayer*>(file->GetLayerRef(2, 2));
    auto* blue = static_cast<TYRNRasterLayer*>(file->GetLayerRef(2, 3));
    auto* layer = new TYRNMapRGBLayer(red, green, blue, -1);
    TYRNEnhancement linear(TYRN_ENHANCE_LINEAR, nullptr, 0.02, 1, 1, 1);
    layer->ApplyEnhancement(&linear, 0, nullptr);
    if (layer->GetAppliedEnhancement() != TYRN_ENHANCE_LINEAR || !layer->FindPort("BlueLUT")->GetObject()) {
      state.SkipWithError("no stretch");
      return;
    }
    layer->DestroyNow();
    manager->CloseFile(id, 1);
  }
  state.counters["pixels"] = 3.0 * Side() * Side();
  // Every pixel of a channel is counted, as gdalinfo counts them.
  const int id = manager->OpenFile(path.c_str(), "r");
  auto* red = static_cast<TYRNRasterLayer*>(manager->GetTYRNFile(id)->GetLayerRef(2, 1));
  XOMRect all(0, 0, Side(), Side());
  if (TYRNHistogram* h = TYRNHistogram::TileHistogram(red->GetTileLayerRef(), &all, 0, nullptr, nullptr, 0)) {
    state.counters["red_counted"] = static_cast<double>(h->GetTotalPixelCount());
    h->DestroyNow();
  }
  manager->CloseFile(id, 1);
}

void BM_GdalinfoHist(benchmark::State& state) {
  Files();
  const std::string tif = Path("rgb.tif");
  if (!std::filesystem::exists(tif)) {
    state.SkipWithError("gdal-bin not installed (tools/install-deps.sh bench)");
    return;
  }
  // No side file: every run computes from the pixels.
  const std::string command = "GDAL_PAM_ENABLED=NO gdalinfo -hist " + tif + " > /dev/null 2>&1";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("gdalinfo failed");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

}  // namespace

BENCHMARK(BM_LinearStretch)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GdalinfoHist)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace rgbstretch_bench
