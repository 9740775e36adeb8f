// Drawing a map, end to end:
//  - the first complete 1,280 x 1,024 frame of a 10,000 x 10,000 three-band
//    8-bit native file: the application opens it (layer factory, new map
//    and area), the map's view layer builds its chain (RGB renderer over
//    three warpers), the default stretch takes its histograms from what the
//    view shows, and the frame's pixels come back. Without and with stored
//    overview levels. Baseline a user would compare with: gdal_translate
//    -outsize 1280 1024 of a GeoTIFF of the same pixels (its levels built by
//    gdaladdo for the second case; skipped without gdal-bin);
//  - 1,000 visibility toggles among 200 layers: each toggle reaches the
//    view as a map change, which rebuilds the chain only when the drawing
//    queue changed; the rebuilds are counted. Baseline: the same toggles
//    with a rebuild after each.
// The files lie in the run's folder under $TMPDIR and are removed at exit
// (about 1.3 GB); ZYQ_MAPVIEW_BENCH_SIDE sets a smaller side.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnmemory.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/renderers/renderer.h"
#include "base/render/renderers/renderport.h"
#include "base/xom/dispatcher.h"
#include "benchdir.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprasterlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tkvviewlayer.h"
#include "cv/mapmodel/tyrnmap.h"

namespace mapview_bench {

namespace {

char gProgram[] = "brisel";
char* gArgv[] = {gProgram, nullptr};

const int kSide = [] {
  const char* side = std::getenv("ZYQ_MAPVIEW_BENCH_SIDE");
  return side && std::atoi(side) > 0 ? std::atoi(side) : 10000;
}();
const int kStrip = 256;
const int kFrameW = 1280, kFrameH = 1024;

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }
bool HaveGdal() { return Run("command -v gdal_translate >/dev/null && command -v gdaladdo >/dev/null"); }

std::string Native(bool levels) { return BenchDir() + (levels ? "/levels.zyq" : "/plain.zyq"); }
std::string Tiff(bool levels) { return BenchDir() + (levels ? "/levels.tif" : "/plain.tif"); }

uint8_t Sample(int c, int64_t x, int64_t y) { return static_cast<uint8_t>((x * 3 + y * 5) / 17 + 60 * c); }

// The drivers and a tile quota that holds a whole frame's sources.
void InitLibrary() {
  static const bool done = [] {
    ALLRegister();
    if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
    TYRNMemoryManager::SetTotalMemLimit(int64_t{4} << 30, 1);
    TYRNTileManager::GetDefaultManager()->SetMemQuota(int64_t{4} << 30);
    return true;
  }();
  (void)done;
}

// The two native files (with and without levels) and their GeoTIFF twins;
// made once.
bool MakeFiles() {
  static const bool made = [] {
    InitLibrary();
    const bool gdal = HaveGdal();
    const std::string raw = BenchDir() + "/image.raw";
    FILE* copy = gdal ? std::fopen(raw.c_str(), "wb") : nullptr;
    std::vector<uint8_t> strip(static_cast<size_t>(kSide) * kStrip);
    FILE* files[2] = {GDBCreate(3, Native(false).c_str(), kSide, kSide, 3, 1, "BAND"),
                      GDBCreate(3, Native(true).c_str(), kSide, kSide, 3, 1, "BAND")};
    if (!files[0] || !files[1]) return false;
    ProjInfo_t p;
    Geosys2ProjInfo(&p, "UTM 11 N D000", 500000, 4000000, 10, -10);
    for (FILE* fp : files) GDBProjectionIO(fp, 1, &p);
    for (int c = 1; c <= 3; ++c)
      for (int y = 0; y < kSide; y += kStrip) {
        const int lines = std::min(kStrip, kSide - y);
        for (size_t i = 0; i < static_cast<size_t>(kSide) * lines; ++i)
          strip[i] = Sample(c - 1, int64_t(i % kSide), y + int64_t(i / kSide));
        for (FILE* fp : files) GDBByteChanIO(fp, 1, 0, y, kSide, lines, strip.data(), kSide, lines, 1, &c);
        if (copy) std::fwrite(strip.data(), 1, static_cast<size_t>(kSide) * lines, copy);
      }
    const int channels[3] = {1, 2, 3};
    GDBBuildOverviews(files[1], 3, channels, 0, 0, "NEAREST", nullptr, nullptr);
    for (FILE* fp : files) GDBClose(fp);
    if (!copy) return true;
    std::fclose(copy);
    WriteEnviHeader(BenchDir() + "/image.hdr", kSide, kSide, 3);
    const std::string corners = " -a_srs EPSG:32611 -a_ullr 500000 4000000 " + std::to_string(500000 + 10 * kSide) +
                                " " + std::to_string(4000000 - 10 * kSide) + " ";
    for (bool levels : {false, true})
      if (!Run("gdal_translate -q -of GTiff -co TILED=YES" + corners + raw + " " + Tiff(levels))) return false;
    std::remove(raw.c_str());
    return Run("gdaladdo -q -r nearest " + Tiff(true) + " 2 4 8 16 32");
  }();
  return made;
}

// The viewer of later work in small: the active view shows the view layer
// being drawn, and a layer's histogram is taken from what that view layer
// shows of it (the warper's output behind the layer's renderer).
TYRNTKVViewLayer* gShown = nullptr;
TYRNObject gActiveView(nullptr, "View");

const TKVAppHooks kViewerLinks = [] {
  TKVAppHooks links{};
  links.activeView = [](TKVApp*) { return &gActiveView; };
  return links;
}();

const TYRNMapRasterLayerHooks kViewerSeams = [] {
  TYRNMapRasterLayerHooks seams{};
  seams.visibleTileLayer = [](TYRNObject*, TYRNMapLayer* layer, const char* port, XOMRect* rect) -> TYRNTileLayer* {
    TYRNRenderer* renderer = gShown ? gShown->GetAssociatedRenderer(layer) : nullptr;
    TYRNRenderPort* input = renderer ? renderer->GetPortInfoRef(port) : nullptr;
    auto* tiles = input ? dynamic_cast<TYRNTileLayer*>(input->GetLayerRef(0)) : nullptr;
    if (tiles) *rect = XOMRect(0, 0, static_cast<int>(gShown->GetXSize()), static_cast<int>(gShown->GetYSize()));
    return tiles;
  };
  return seams;
}();

TKVApp* App() {
  static TKVApp* app = [] {
    auto* made = new TKVApp("Bench", 1, gArgv);
    SetTKVApp(made);
    gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
    TKVAppInstallMapModel();
    TKVSetAppHooks(&kViewerLinks);
    TYRNSetMapRasterLayerHooks(&kViewerSeams);
    return made;
  }();
  return app;
}

// The whole road for one file: open, add, draw the first frame. Answers
// the bytes of the frame, 0 when something failed.
int64_t FirstFrame(const std::string& path) {
  TKVApp* app = App();
  app->OpenFile(path.c_str());
  gpoDispatcher->DispatchLoop(EvAllButLowest);
  TYRNProject* project = app->GetProject(0);
  auto* map = project ? dynamic_cast<TYRNMap*>(project->GetCurrentMap()) : nullptr;
  TYRNMapArea* area = map ? map->GetCurrentArea() : nullptr;
  int64_t bytes = 0;
  if (area) {
    // The window shows the whole image, as gdal_translate's frame does.
    const ANCRect paper = area->GetPaperRect();
    map->SetPaperSize(0, 0, paper.x1 - paper.x0, paper.y1 - paper.y0);
    const ANCRect now = area->GetPaperRect();
    area->MoveBy(-now.x0, -now.y0, 0, 0);
    gpoDispatcher->DispatchLoop(EvAllButLowest);
    auto* view = static_cast<TYRNTKVViewLayer*>(map->CreateViewLayer(nullptr, nullptr, kFrameW, kFrameH, 0));
    gShown = view;
    XOMRect frame(0, 0, kFrameW, kFrameH);
    unsigned char* planes[3] = {nullptr, nullptr, nullptr};
    view->GetRenderedBuffers(&frame, &planes[0], &planes[1], &planes[2]);
    // A frame left in the background colour was not drawn.
    int64_t background = 0;
    if (planes[0] && planes[1] && planes[2])
      for (int64_t i = 0; i < int64_t(frame.width) * frame.height; ++i)
        background += planes[0][i] == 255 && planes[1][i] == 255 && planes[2][i] == 255;
    for (unsigned char* plane : planes) {
      if (plane && background < int64_t(frame.width) * frame.height / 100) bytes += int64_t(frame.width) * frame.height;
      std::free(plane);
    }
    gShown = nullptr;
    view->DestroyNow();
  }
  // The next iteration starts from a new project with nothing open.
  app->SetProject(nullptr);
  gpoDispatcher->DispatchLoop(EvAllButLowest);
  return bytes;
}

void BM_FirstFrame(benchmark::State& state) {
  const bool levels = state.range(0) != 0;
  if (!MakeFiles()) {
    state.SkipWithError("the native files could not be made");
    return;
  }
  int64_t bytes = 0;
  for (auto _ : state) {
    const int64_t got = FirstFrame(Native(levels));
    if (got != int64_t{3} * kFrameW * kFrameH) {
      state.SkipWithError("the frame was not drawn");
      return;
    }
    bytes += got;
  }
  state.SetBytesProcessed(bytes);
  state.SetLabel(levels ? "with overview levels" : "without overview levels");
}
BENCHMARK(BM_FirstFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_GdalTranslateFrame(benchmark::State& state) {
  const bool levels = state.range(0) != 0;
  if (!MakeFiles() || !HaveGdal()) {
    state.SkipWithError("gdal-bin not installed (tools/install-deps.sh bench)");
    return;
  }
  const std::string out = BenchDir() + "/frame.tif";
  const std::string command =
      "GDAL_PAM_ENABLED=NO gdal_translate -q -r nearest -outsize 1280 1024 " + Tiff(levels) + " " + out;
  for (auto _ : state) {
    if (!Run(command)) {
      state.SkipWithError("gdal_translate failed");
      return;
    }
  }
  std::remove(out.c_str());
  state.SetBytesProcessed(int64_t(state.iterations()) * 3 * kFrameW * kFrameH);
  state.SetLabel(levels ? "with overview levels" : "without overview levels");
}
BENCHMARK(BM_GdalTranslateFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// ---- visibility toggles ----

const int kLayers = 200;
const int kToggles = 1000;

// 200 RGB layers on one small file in one area of a map, and the view
// layer that draws them with its chain built.
struct ToggleScene {
  TYRNMap* map = nullptr;
  TYRNTKVViewLayer* view = nullptr;
  std::vector<TYRNMapRGBLayer*> layers;

  ToggleScene() {
    InitLibrary();
    TKVApp* app = App();
    static const std::string path = [] {
      const std::string made = BenchDir() + "/small.zyq";
      FILE* fp = GDBCreate(3, made.c_str(), 64, 64, 3, 1, "BAND");
      if (!fp) std::abort();
      ProjInfo_t p;
      Geosys2ProjInfo(&p, "UTM 11 N D000", 500000, 4000000, 10, -10);
      GDBProjectionIO(fp, 1, &p);
      GDBClose(fp);
      return made;
    }();
    TYRNProject* project = app->GetProject(1);
    FMFileManager* files = project->GetFileManager();
    const int id = files->OpenFile(path.c_str(), "r");
    map = new TYRNMap(project, "Toggles");
    TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
    auto channel = [&](int c) { return static_cast<TYRNRasterLayer*>(files->GetTYRNFile(id)->GetLayerRef(2, c)); };
    for (int i = 0; i < kLayers; ++i) {
      auto* layer = new TYRNMapRGBLayer(channel(1), channel(2), channel(3), -1);
      map->AddLayer(layer, area, 0, 0, 0);
      // Every fourth layer lets the ones below show through.
      if (i % 4 == 0) layer->SetOpacity(50.0);
      layers.push_back(layer);
    }
    view = static_cast<TYRNTKVViewLayer*>(map->CreateViewLayer(nullptr, nullptr, 256, 256, 0));
    view->CreateRenderingChain();
    gpoDispatcher->DispatchLoop(EvAllButLowest);
  }
  ~ToggleScene() {
    view->DestroyNow();
    map->DestroyNow();
    App()->SetProject(nullptr);
    gpoDispatcher->DispatchLoop(EvAllButLowest);
  }
  // One toggle as a user makes it: the layer's visibility flips, the map's
  // change reaches the view, and a view without chain builds it again at
  // its next drawing. Answers 1 when the chain was rebuilt.
  int Toggle(int step, bool forceRebuild) {
    TYRNMapRGBLayer* layer = layers[(step * 37) % kLayers];
    layer->SetDisplayable(!layer->IsDisplayable());
    gpoDispatcher->DispatchLoop(EvAllButLowest);
    if (forceRebuild && view->GetHeadRenderer()) view->ResetRenderingChain();
    if (view->GetHeadRenderer()) return 0;
    view->CreateRenderingChain();
    return 1;
  }
};

void Toggles(benchmark::State& state, bool forceRebuild) {
  ToggleScene scene;
  int64_t rebuilds = 0, toggles = 0;
  for (auto _ : state) {
    for (int i = 0; i < kToggles; ++i) rebuilds += scene.Toggle(i, forceRebuild);
    toggles += kToggles;
  }
  state.counters["rebuilds_per_1000"] = benchmark::Counter(1000.0 * rebuilds / toggles);
  state.counters["per_toggle"] =
      benchmark::Counter(double(toggles), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_VisibilityToggles(benchmark::State& state) { Toggles(state, false); }
BENCHMARK(BM_VisibilityToggles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_VisibilityTogglesRebuildingAlways(benchmark::State& state) { Toggles(state, true); }
BENCHMARK(BM_VisibilityTogglesRebuildingAlways)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

}  // namespace mapview_bench
