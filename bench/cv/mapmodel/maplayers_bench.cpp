// Adding then removing many layers in one area through the map, against
// making and destroying the same layers in the area without the map. The
// difference is the map's watching, its events and finding each layer by
// id when it leaves.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/render/objects/tyrnregistry.h"
#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/tyrnmap.h"

namespace maplayers_bench {

namespace {

char gProgram[] = "brisel";
char* gArgv[] = {gProgram, nullptr};

// Reports a class name that NewMap has registered beneath TYRNMapLayer, so this class needs no
// registration of its own. It has no ports and no projection, which keeps the layer's own cost
// small beside the map's work.
class PlainLayer : public TYRNMapLayer {
 public:
  explicit PlainLayer(TYRNObject* parent) : TYRNMapLayer(parent) {}
  const char* GetClassName() const override { return "TYRNMapRGBLayer"; }
  const char* GetTypeDescription() const override { return "Plain layer"; }
  const char* const* GetSourcePortNames() const override { return nullptr; }
  ProjInfo_t* GetProjection() override { return nullptr; }
};

TYRNMap* NewMap(TYRNMapArea** area) {
  // The registration and the application are made on the first call only; later calls just add a
  // map. The base class is registered before the class that names it as parent.
  static TKVApp* app = [] {
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNMapLayer", "TYRNObject", nullptr);
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNMapRGBLayer", "TYRNMapLayer", nullptr);
    auto* made = new TKVApp("Bench", 1, gArgv);
    SetTKVApp(made);
    gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
    return made;
  }();
  (void)app;
  // The map has no parent, so the benchmark that asked for it must destroy it.
  auto* map = new TYRNMap(nullptr, "Map");
  *area = map->FindAreaByIndex(map->NewArea(-1, -1));
  return map;
}

void BM_AddRemoveThroughMap(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  TYRNMapArea* area = nullptr;
  TYRNMap* map = NewMap(&area);
  std::vector<PlainLayer*> layers(count);
  for (auto _ : state) {
    for (auto& layer : layers) {
      layer = new PlainLayer(area);
      map->AddLayer(layer, area, 1, 1, 0);
    }
    // Newest first: each lookup walks the whole remaining list.
    for (int i = count - 1; i >= 0; --i) {
      // The id is read while the layer still exists. Removal only takes the layer out of the map;
      // destroying it is a separate step, as in the reference benchmark.
      map->RemoveLayersOfSource(layers[i]->GetLayerId());
      layers[i]->DestroyNow();
    }
    // Run inside the timed loop, so delivering the events counts towards the result and none pile
    // up from one pass to the next.
    gpoDispatcher->DispatchLoop(EvAllButLowest);
  }
  map->DestroyNow();
  gpoDispatcher->DispatchLoop(EvAllButLowest);
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_AddRemoveReference(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  TYRNMapArea* area = nullptr;
  TYRNMap* map = NewMap(&area);
  std::vector<PlainLayer*> layers(count);
  for (auto _ : state) {
    for (auto& layer : layers) layer = new PlainLayer(area);
    // The same newest-first order as in BM_AddRemoveThroughMap, so that the order of removal does
    // not add to the difference between the two.
    for (int i = count - 1; i >= 0; --i) {
      area->RemoveChild(layers[i]);
      layers[i]->DestroyNow();
    }
    gpoDispatcher->DispatchLoop(EvAllButLowest);
  }
  // The map goes only after the last pass, and the events its destruction leaves are run before
  // the next benchmark starts.
  map->DestroyNow();
  gpoDispatcher->DispatchLoop(EvAllButLowest);
  state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

// Two sizes show how the cost grows. Where every removal walks the remaining list, 1,000 layers
// take about 500,500 steps and 10,000 about 50 million, so the rate per layer drops as the count
// rises.
BENCHMARK(BM_AddRemoveReference)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddRemoveThroughMap)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace maplayers_bench
