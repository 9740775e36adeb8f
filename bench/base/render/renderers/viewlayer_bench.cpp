// A view's pixels from a file: GetRenderedBuffers of a 1920 x 1080
// viewport (clipped to the raster where it is smaller) in the middle of a
// 20,000 x 20,000 x 3 8U native file with stored levels, through three
// warpers, an RGB renderer and the view layers of a map, at 1:1, 1:4 and
// 1:30:
//  - cold: a new view layer (new warpers, every tile rendered);
//  - warm: the same view layer again (every tile already rendered);
//  - unpacked (three planes) and packed (one 4-byte top-down pixmap).
// Baselines a user would compare with: gdal_translate -srcwin ... -outsize
// of the same window of a GeoTIFF of the same pixels (nearest, its levels
// built by gdaladdo; skipped without gdal-bin), and for the warm case
// memcpy of the bytes handed back. The files lie in the run's folder under
// $TMPDIR and are removed at exit (about 4 GB); ZYQ_VIEW_BENCH_SIDE sets
// a smaller side for a machine without that much room.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/omxrst/pixmap.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnaffine.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnmemory.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/renderers/abstractmap.h"
#include "base/render/renderers/layerrenderers.h"
#include "base/render/renderers/rasterview.h"
#include "base/render/renderers/tyrnwarper.h"
#include "base/render/renderers/viewlayer.h"
#include "benchdir.h"

namespace viewlayer_bench {

namespace {

const int kSide = [] {
  const char* side = std::getenv("ZYQ_VIEW_BENCH_SIDE");
  return side && std::atoi(side) > 0 ? std::atoi(side) : 20000;
}();
const int kStrip = 256;
const int kViewW = 1920, kViewH = 1080;

std::string Native() { return BenchDir() + "/image.zyq"; }
std::string Tiff() { return BenchDir() + "/image.tif"; }

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }
bool HaveGdal() { return std::system("command -v gdal_translate >/dev/null && command -v gdaladdo >/dev/null") == 0; }

uint8_t Sample(int c, int64_t x, int64_t y) { return static_cast<uint8_t>(x / 7 + y / 5 + 60 * c); }

// The native file with stored levels, and its GeoTIFF twin when GDAL is
// there; made once.
bool MakeFiles() {
  static const bool made = [] {
    IDBRegister();
    if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
    TYRNMemoryManager::SetTotalMemLimit(int64_t{8} << 30, 1);
    TYRNTileManager::GetDefaultManager()->SetMemQuota(int64_t{8} << 30);
    FILE* fp = GDBCreate(3, Native().c_str(), kSide, kSide, 3, 1, "BAND");
    if (!fp) return false;
    ProjInfo_t p;
    Geosys2ProjInfo(&p, "UTM 11 N D000", 500000, 4000000, 10, -10);
    GDBProjectionIO(fp, 1, &p);
    const std::string raw = BenchDir() + "/image.raw";
    FILE* copy = HaveGdal() ? std::fopen(raw.c_str(), "wb") : nullptr;
    std::vector<uint8_t> strip(static_cast<size_t>(kSide) * kStrip);
    for (int c = 1; c <= 3; ++c)
      for (int y = 0; y < kSide; y += kStrip) {
        const int lines = std::min(kStrip, kSide - y);
        for (size_t i = 0; i < strip.size(); ++i) strip[i] = Sample(c - 1, int64_t(i % kSide), y + int64_t(i / kSide));
        GDBByteChanIO(fp, 1, 0, y, kSide, lines, strip.data(), kSide, lines, 1, &c);
        if (copy) std::fwrite(strip.data(), 1, static_cast<size_t>(kSide) * lines, copy);
      }
    const int channels[3] = {1, 2, 3};
    GDBBuildOverviews(fp, 3, channels, 0, 0, "NEAREST", nullptr, nullptr);
    GDBClose(fp);
    if (!copy) return true;
    std::fclose(copy);
    WriteEnviHeader(BenchDir() + "/image.hdr", kSide, kSide, 3);
    return Run("gdal_translate -q -of GTiff -co TILED=YES -a_srs EPSG:32611 -a_ullr 500000 4000000 " +
               std::to_string(500000 + 10 * kSide) + " " + std::to_string(4000000 - 10 * kSide) + " " + raw + " " +
               Tiff()) &&
           Run("gdaladdo -q -r nearest " + Tiff() + " 3 9 27");
  }();
  return made;
}

// The main program's view layer in small: three warpers of the file's
// channels into outputs of the view layer's raster, under an RGB renderer.
class RoadLayer : public TYRNViewLayer {
 public:
  RoadLayer(TYRNAbstractMap* map, PMHPreferPixmap* pixmap, TYRNObject* view, double x, double y,
            TYRNRasterLayer* const* channels)
      : TYRNViewLayer(map, nullptr, pixmap, view, x, y, 0, 255, 255, 255, 0), channels(channels) {}
  void CreateRenderingChain() override {
    const double sx = GetXSize(), sy = GetYSize();
    TYRNGeoref* g = new TYRNGeoref(nullptr, "Grid");
    g->SetXYSize(sx, sy);
    ProjInfo_t p;
    Geosys2ProjInfo(&p, "UTM 11 N D000", 0, 0, 1, 1);
    g->SetProjection(&p);
    TYRNScopedTransform t(
        new TYRNAffineTransform(nullptr, "T", 10.0 * kSide / sx, 0, 500000, 0, -10.0 * kSide / sy, 4000000));
    g->SetAffineTransform(t.t);
    auto* rgb = new TYRNRGBRenderer(this, "RGB");
    TYRNTileLayer* outs[3];
    for (int c = 0; c < 3; ++c) {
      auto* warper = new TYRNRasterWarper(this, "Warper");
      warper->SetSourceData(channels[c]);
      outs[c] = new TYRNTileLayer(warper, "WarperOutputTileLayer", g, 1, 3, 0, 127, 127);
      warper->SetOutputData(outs[c]);
    }
    g->DestroyNow();
    rgb->SetRedData(outs[0]);
    rgb->SetGreenData(outs[1]);
    rgb->SetBlueData(outs[2]);
    SetRenderingChain(rgb);
  }

 private:
  TYRNRasterLayer* const* channels;
};

class RoadMap : public TYRNAbstractMap {
 public:
  TYRNViewLayer* CreateViewLayer(TYRNObject* view, XOMEvObject*, double x, double y, int) override {
    return new RoadLayer(this, pixmap, view, x, y, channels);
  }
  double GetXSize() override { return kSide; }
  double GetYSize() override { return kSide; }
  PMHPreferPixmap* pixmap = nullptr;
  TYRNRasterLayer* channels[3] = {};
};

class RoadView : public TYRNRasterView {
 public:
  explicit RoadView(TYRNAbstractMap* map) : TYRNRasterView(nullptr, "View", map, nullptr) {}
};

PMHPreferPixmap Packed() {
  PMHPreferPixmap l{};
  l.bytesPerPixel = 4;
  l.depth = 24;
  l.rowAlignment = 4;
  l.redShift = 16;
  l.greenShift = 8;
  l.rowsTopDown = 1;
  return l;
}

// The viewport in the middle of the raster at the scale, clipped to it.
XOMRect Viewport(int scale) {
  const int side = (kSide + scale - 1) / scale;
  const int w = std::min(kViewW, side), h = std::min(kViewH, side);
  return XOMRect((side - w) / 2, (side - h) / 2, w, h);
}

struct Road {
  FILE* fp = nullptr;
  RoadMap* map = nullptr;
  RoadView* view = nullptr;
  PMHPreferPixmap pixmap = Packed();
  Road(int scale, bool packed) {
    fp = GDBOpen(Native().c_str(), "r");
    map = new RoadMap;
    if (packed) map->pixmap = &pixmap;
    for (int c = 0; c < 3; ++c)
      map->channels[c] = static_cast<TYRNRasterLayer*>(fp2TYRNFile(fp)->GetLayerRef(2, c + 1));
    view = new RoadView(map);
    view->SetRasterSize(static_cast<double>((kSide + scale - 1) / scale), 0);
    const XOMRect v = Viewport(scale);
    view->SetViewport(v.x, v.y, v.width, v.height);
  }
  ~Road() {
    view->DestroyNow();
    map->DestroyNow();
    GDBCloseTYRNFile(fp);
    GDBClose(fp);
  }
  // The viewport's pixels; the bytes handed back.
  int64_t Get() {
    XOMRect r = view->GetViewport();
    unsigned char *red = nullptr, *green = nullptr, *blue = nullptr;
    view->GetRenderedBuffers(&r, &red, &green, &blue);
    benchmark::DoNotOptimize(red);
    for (unsigned char* p : {red, green, blue}) std::free(p);
    return int64_t{r.width} * r.height * (map->pixmap ? 4 : 3);
  }
};

// range(0): scale; range(1): packed.
void BM_ViewCold(benchmark::State& state) {
  if (!MakeFiles()) return state.SkipWithError("the native file could not be made");
  int64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      Road road(static_cast<int>(state.range(0)), state.range(1) != 0);
      state.ResumeTiming();
      bytes += road.Get();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ViewCold)->ArgsProduct({{1, 4, 30}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ViewWarm(benchmark::State& state) {
  if (!MakeFiles()) return state.SkipWithError("the native file could not be made");
  Road road(static_cast<int>(state.range(0)), state.range(1) != 0);
  road.Get();
  int64_t bytes = 0;
  for (auto _ : state) bytes += road.Get();
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ViewWarm)->ArgsProduct({{1, 4, 30}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GdalTranslate(benchmark::State& state) {
  if (!HaveGdal()) return state.SkipWithError("gdal-bin is not installed");
  if (!MakeFiles()) return state.SkipWithError("the files could not be made");
  const int scale = static_cast<int>(state.range(0));
  const XOMRect v = Viewport(scale);
  const std::string command = "gdal_translate -q -r nearest -srcwin " + std::to_string(int64_t{v.x} * scale) + " " +
                              std::to_string(int64_t{v.y} * scale) + " " + std::to_string(int64_t{v.width} * scale) +
                              " " + std::to_string(int64_t{v.height} * scale) + " -outsize " + std::to_string(v.width) +
                              " " + std::to_string(v.height) + " " + Tiff() + " " + BenchDir() + "/window.tif";
  for (auto _ : state)
    if (!Run(command)) return state.SkipWithError("gdal_translate failed");
  state.SetBytesProcessed(state.iterations() * int64_t{v.width} * v.height * 3);
}
BENCHMARK(BM_GdalTranslate)->Arg(1)->Arg(4)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Memcpy(benchmark::State& state) {
  const XOMRect v = Viewport(static_cast<int>(state.range(0)));
  const size_t n = size_t(v.width) * v.height * (state.range(1) ? 4 : 3);
  std::vector<unsigned char> from(n, 7), to(n);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), n);
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(n));
}
BENCHMARK(BM_Memcpy)->ArgsProduct({{1, 4, 30}, {0, 1}})->UseRealTime();

}  // namespace

}  // namespace viewlayer_bench
