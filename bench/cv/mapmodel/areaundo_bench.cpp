// The cost of undo on an area's setters: 10^5 changes of the scale factor,
// one undo step each, then all undone and all redone, against the same
// 10^5 changes with undo switched off. The ratio is what recording and
// replaying deltas add to an editing run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "base/render/objects/tyrnmemory.h"
#include "base/render/objects/tyrnobject.h"
#include "base/render/objects/tyrnundo.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/tyrnmap.h"

namespace areaundo_bench {

namespace {

constexpr int kChanges = 100000;

// A map with one area, its undo on, under a manager whose quota keeps
// every step.
struct UndoBench {
  UndoBench() {
    savedLimit = TYRNMemoryManager::SetTotalMemLimit(int64_t{1} << 62, 1);
    TYRNUndoManager::SetCurrent("AreaUndoBench");
    manager = TYRNUndoManager::Get();
    manager->TYRNMemoryManager::SetMemQuota(int64_t{1} << 40);
    map.reset(new TYRNMap(nullptr, "Map"));
    if (map->NewArea(-1, -1) == -1) std::abort();
    area = static_cast<TYRNMapArea*>(map->GetChild(map->GetChildCount() - 1));
    area->EnableUndo(1);
  }
  ~UndoBench() {
    map.reset();
    manager->DestroyNow();
    TYRNMemoryManager::SetTotalMemLimit(savedLimit, 1);
  }
  void Changes(int withSteps) {
    for (int i = 0; i < kChanges; ++i) {
      if (withSteps) manager->StartNewUndoStep("@Edit:Edit");
      area->SetScaleFactor(1.5 + (i % 2));
    }
  }
  int64_t savedLimit;
  TYRNUndoManager* manager;
  TYRNOwned<TYRNMap> map;
  TYRNMapArea* area;
};

void BM_AreaChangesUndoneAndRedone(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      UndoBench bench;
      state.ResumeTiming();
      bench.Changes(1);
      while (bench.manager->Undo()) {
      }
      while (bench.manager->Redo()) {
      }
      state.PauseTiming();
      if (bench.area->GetScaleFactor() != 2.5) std::abort();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kChanges);
}
BENCHMARK(BM_AreaChangesUndoneAndRedone)->Unit(benchmark::kMillisecond);

// The reference: the same setters with the manager's undo off.
void BM_AreaChangesWithoutUndo(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      UndoBench bench;
      bench.manager->DisableUndo();
      state.ResumeTiming();
      bench.Changes(0);
      state.PauseTiming();
      bench.manager->EnableUndo();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kChanges);
}
BENCHMARK(BM_AreaChangesWithoutUndo)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace areaundo_bench
