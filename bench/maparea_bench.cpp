// 100,000 property changes of a map area recorded for undo, then undone
// and redone, against the same changes with undo off: the difference is
// what recording and replaying the deltas costs.
#include <benchmark/benchmark.h>

#include "base/render/tyrnundo.h"
#include "base/xom/dispatcher.h"
#include "cv/cvbase/maparea.h"
#include "cv/cvbase/tyrnmap.h"
#include "cv/tkvapp.h"

namespace {

constexpr int kChanges = 100000;
constexpr int kChangesPerStep = 100;

char gProgram[] = "brisel";
char* gArgv[] = {gProgram, nullptr};

void Pump() { gpoDispatcher->DispatchLoop(EvAllButLowest); }

// A map with one area, made once.
TYRNMapArea* Area() {
  static TYRNMapArea* area = [] {
    SetTKVApp(new TKVApp("Bench", 1, gArgv));
    gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
    auto* map = new TYRNMap(nullptr, "Bench");
    auto* made = new TYRNMapArea(map, 10, 20, 0, 0, 0, 0, 2000, 1000, 10000, "Bench", 1);
    map->AdoptArea(made);
    return made;
  }();
  return area;
}

// Change i of the run: a scale, a factor or a priority, each different
// from the value before.
void Change(TYRNMapArea* area, int i) {
  switch (i % 3) {
    case 0:
      area->SetScale(10000 + i);
      break;
    case 1:
      area->SetScaleFactor(1 + i * 1e-3);
      break;
    default:
      area->SetPriority(i % 32000);
      break;
  }
}

void BM_AreaChangesUndoOff(benchmark::State& state) {
  TYRNMapArea* area = Area();
  area->EnableUndo(0);
  for (auto _ : state) {
    for (int i = 0; i < kChanges; ++i) Change(area, i);
    Pump();
  }
  state.SetItemsProcessed(state.iterations() * kChanges);
}
BENCHMARK(BM_AreaChangesUndoOff)->Unit(benchmark::kMillisecond);

void BM_AreaChangesUndoOnUndoneAndRedone(benchmark::State& state) {
  TYRNMapArea* area = Area();
  area->EnableUndo(1);
  TYRNUndoManager* manager = TYRNUndoManager::Get();
  manager->EnableUndo();
  // Keep every step: the run measures recording, not discarding.
  manager->SetMemQuota(int64_t{1} << 40);
  for (auto _ : state) {
    for (int i = 0; i < kChanges; ++i) {
      if (i % kChangesPerStep == 0) manager->StartNewUndoStep("@Bench:Bench");
      Change(area, i);
    }
    while (manager->CanUndo()) manager->Undo();
    while (manager->CanRedo()) manager->Redo();
    Pump();
    state.PauseTiming();
    while (manager->CanUndo()) manager->RemoveUndoStep();
    manager->RemoveRedoSteps();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kChanges);
}
BENCHMARK(BM_AreaChangesUndoOnUndoneAndRedone)->Unit(benchmark::kMillisecond);

}  // namespace
