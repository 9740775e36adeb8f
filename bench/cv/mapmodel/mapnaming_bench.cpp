// Naming new areas: NewArea on one map, 1,000 and 10,000 times, against
// CreateArea of the same areas under a name given by the caller. Each new
// name reads the descriptions of every area before it, so the ratio tells
// how much the naming adds as the map grows.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "base/render/objects/tyrnobject.h"
#include "base/xom/dispatcher.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/tyrnmap.h"

namespace mapnaming_bench {

namespace {

// The program runs the dispatcher between two user actions: the relays
// queued for one area are delivered before the next area is made.
void DeliverQueued() {
  static const bool installed = [] {
    gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
    return true;
  }();
  (void)installed;
  gpoDispatcher->DispatchLoop(EvAllButLowest);
}

void BM_NewAreaNamed(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    TYRNOwned<TYRNMap> map(new TYRNMap(nullptr, "Map"));
    state.ResumeTiming();
    for (int i = 0; i < count; ++i) {
      if (map->NewArea(-1, -1) == -1) std::abort();
      DeliverQueued();
    }
    state.PauseTiming();
    map.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_NewAreaNamed)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same areas (the paper and ground of NewArea's defaults) with the
// caller's name, centred and prioritised as NewArea does: everything
// but the naming scan.
void BM_CreateAreaGivenName(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const double paper[4] = {6.35, 6.35, 209.55, 273.05};
  const double ground[4] = {6.35, 6.35, 4070.35, 5340.35};
  for (auto _ : state) {
    state.PauseTiming();
    TYRNOwned<TYRNMap> map(new TYRNMap(nullptr, "Map"));
    state.ResumeTiming();
    for (int i = 0; i < count; ++i) {
      if (map->CreateArea(paper, ground, 20000, "Area") == -1) std::abort();
      auto* area = static_cast<TYRNMapArea*>(map->GetChild(map->GetChildCount() - 1));
      area->SetFitToFirstLayer(1);
      area->CentreOnPaper();
      area->SetPriority(map->GetLastVisibleAreaNumber() + 1, 1);
      DeliverQueued();
    }
    state.PauseTiming();
    map.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CreateAreaGivenName)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace mapnaming_bench
