// The layer manager of a project of 500 layers: its rows set up, its cells
// filled from the items and the table drawn, against a bare table of the
// same 500 x 15 cells given the same texts and drawn. The bare case reports
// ours / bare in "x_bare".
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "benchscreen.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/layermanager.h"
#include "platform/nw/nwtest.h"
#include "shellproject.h"
#include "wux/window.h"
#include "wux/yxt/yxtresources.h"
#include "wux/yxt/yxttable.h"

namespace layermanager_bench {

namespace {

// The column count comes from the manager itself, so the bare table and the text indexing follow
// it when a column is added.
const int kLayers = 500, kColumns = LayerManager::kColumns;

struct Scene {
  // Declared before the other members, so the screen is up before the constructor body makes the
  // project and opens the panel.
  BenchScreen screen{1280, 1024};
  LayerManager* panel = nullptr;
  // The texts the manager's cells hold, read back for the bare table.
  std::vector<std::string> texts;
  // Taken from the table after the popup rather than assumed to equal kLayers; the bare table is
  // given the same number.
  int rows = 0;
  Scene() {
    TYRNProject* project = StartShellProject();
    auto* map = new TYRNMap(project, "Sheet");
    TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
    for (int i = 0; i < kLayers; ++i) {
      auto* layer = new TYRNMapRGBLayer();
      char name[32];
      std::snprintf(name, sizeof name, "Layer %d", i);
      layer->SetName(name);
      layer->SetDescription(name);
      area->AddLayer(layer, 0, 1);
    }
    panel = LayerManager::Instance();
    if (!panel) std::abort();
    panel->Popup();
    // Pending events are run before the cells are read, so the texts come from a panel that has
    // settled.
    NWTestPumpUntilIdle(10000);
    YXTTable* table = panel->GetTable();
    rows = table->GetRows();
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < kColumns; ++c) {
        const char* text = static_cast<const char*>(table->GetCellValue(c, r, wuxText));
        // A cell without text still adds an empty string. The list therefore has one entry per
        // cell, row by row, and cell (c, r) sits at r * kColumns + c; with 15 columns, row 2
        // column 3 is entry 33.
        texts.push_back(text ? text : "");
      }
  }
};

// Built on the first call, outside the timed loops, and shared by both cases; it is never deleted,
// so no window is torn down during static destruction.
Scene& TheScene() {
  static Scene* scene = new Scene;
  return *scene;
}

// Seconds per round of the manager's case, read by the bare case; it stays 0 when that case is
// filtered out.
double gOurs = 0;

void BM_LayerManagerSetupFillAndDraw(benchmark::State& state) {
  Scene& scene = TheScene();
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // The rows must be in place before the items fill them, and the draw comes last so that it
    // shows the new contents.
    scene.panel->SetupRows();
    scene.panel->RefreshItems();
    scene.panel->GetTable()->Draw(1);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  gOurs = total / static_cast<double>(state.iterations());
  state.counters["rows"] = scene.rows;
}
BENCHMARK(BM_LayerManagerSetupFillAndDraw)->Unit(benchmark::kMillisecond);

void BM_BareTableFillAndDraw(benchmark::State& state) {
  Scene& scene = TheScene();
  // The bare table copies the managed table's pixel size, so both draws cover an equal area.
  YXTTable* managed = scene.panel->GetTable();
  auto* table = new YXTTable(scene.screen.window, "Bare", wuxXOff, 0, wuxYOff, 0, wuxXSize, managed->GetXSize(),
                             wuxYSize, managed->GetYSize(), YXTResColumns, kColumns, YXTResRows, scene.rows);
  scene.screen.window->Popup(0, static_cast<const WUXArray*>(nullptr));
  NWTestPumpUntilIdle(10000);
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // Sizing is repeated in each round as the counterpart of SetupRows; the popup and first event
    // run above stay untimed.
    table->SetSize(kColumns, scene.rows);
    for (int r = 0; r < scene.rows; ++r)
      for (int c = 0; c < kColumns; ++c)
        table->SetCellValues(c, r, wuxText, scene.texts[static_cast<size_t>(r) * kColumns + c].c_str(), wuxEnd);
    table->Draw(1);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double bare = total / static_cast<double>(state.iterations());
  // Left out unless both cases have run: 30 ms against 10 ms would give 3.
  if (bare > 0 && gOurs > 0) state.counters["x_bare"] = gOurs / bare;
  table->DestroyNow();
}
BENCHMARK(BM_BareTableFillAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace layermanager_bench
