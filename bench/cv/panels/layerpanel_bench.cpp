// Opening, loading and closing the image-layer properties panel of an RGB
// layer, against creating and destroying a bare properties panel with the
// same tab pages: what the panel's loading of the layer's settings, its
// file and layer menus and its widgets cost over the window itself. The
// ratio case prints ours / bare.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/low/vocabulary.h"
#include "benchdir.h"
#include "benchscreen.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/imagelayerpanel.h"
#include "shellproject.h"
#include "wux/parent.h"
#include "wux/yxt/yxttabcontrol.h"

namespace layerpanel_bench {

namespace {

constexpr int kRounds = 1000;

// The pages the image-layer panel of an RGB layer has, empty.
class BarePanel : public PropertiesPanel {
 public:
  explicit BarePanel(WUXParent* parent) : PropertiesPanel(parent, "Bare", 0, "Layer_Properties", 1) {}
  void Update(XOMEvent*) override {}
  void BuildPages() override {
    const char* const pages[][2] = {{"GeneralA", "@@General"},
                                    {"Imagery", "@maplayer_source_images:Source Images"},
                                    {"LUTs", "@maplayer_source_luts:Source LUTs"},
                                    {"DisplayTabA", "@@Display"}};
    for (const auto& page : pages) new WUXArea(GetTabs(), page[0], wuxText, page[1], wuxEnd);
  }
};

struct Scene {
  BenchScreen screen;
  TYRNMapRGBLayer* layer = nullptr;
  Scene() {
    TYRNProject* project = StartShellProject();
    const std::string path = BenchDir() + "/panel.zyq";
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 256, 256, 3, 1, "BAND");
    if (!fp) std::abort();
    GDBClose(fp);
    auto* map = new TYRNMap(project, "Sheet");
    map->NewArea(-1, -1);
    FMFileManager* files = project->GetFileManager();
    FILE* handle = files->GetFileHandle(files->OpenFile(path.c_str(), "r"));
    if (!handle || project->AddFileToMap(handle, 1, 0, 0, nullptr, nullptr) != 0) std::abort();
    layer = dynamic_cast<TYRNMapRGBLayer*>(map->GetCurrentLayer("TYRNMapRGBLayer"));
    if (!layer) std::abort();
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

template <class Open>
double Rounds(Open open) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    PropertiesPanel* panel = open();
    panel->Popup();
    panel->DestroyNow();
    // The windows go through deferred deletion: each round clears its own.
    while (gpoDispatcher->Dispatch(EvAllButLowest)) {
    }
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double OursOnce() {
  Scene& scene = TheScene();
  return Rounds([&] {
    return new TYRNMapImageLayerPropertiesPanel(scene.layer, scene.screen.window, "Layer", 0, "Layer_Properties");
  });
}

double BareOnce() {
  Scene& scene = TheScene();
  return Rounds([&] { return new BarePanel(scene.screen.window); });
}

void BM_ImageLayerPanel(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(OursOnce());
  state.SetItemsProcessed(state.iterations() * kRounds);
}
BENCHMARK(BM_ImageLayerPanel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BarePropertiesPanel(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(BareOnce());
  state.SetItemsProcessed(state.iterations() * kRounds);
}
BENCHMARK(BM_BarePropertiesPanel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Ratio(benchmark::State& state) {
  double ours = 0, bare = 0;
  for (auto _ : state) {
    ours = OursOnce();
    bare = BareOnce();
    state.SetIterationTime(ours);
  }
  state.counters["ratio_ours_to_bare"] = bare > 0 ? ours / bare : 0;
}
BENCHMARK(BM_Ratio)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

}  // namespace layerpanel_bench
