// The pop-up menus of a large file's rows in the files tree: a native file
// of 500 image channels and 50 vector segments. Timed are the file node's
// own menu, the rasters folder's menu over all 500 channels selected, and
// every layer row's own menu built once each (550 menus). The reference a
// user would compare with is building 550 plain menu entries in one menu;
// each case reports its time against that ("ratio_to_plain").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/vocabulary.h"
#include "benchdir.h"
#include "benchfiletree.h"
#include "benchscreen.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/project.h"
#include "cv/shell/widgetfactories.h"
#include "cv/viewer/filetreeitems.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/treepopups.h"
#include "wux/menu.h"
#include "wux/pixmap.h"

namespace layermenus_bench {

namespace {

constexpr int kChannels = 500;
constexpr int kVectors = 50;
// One plain entry for each layer row, so the reference and the rows' menus are counted alike.
constexpr int kEntries = kChannels + kVectors;

// Written on first use and shared by the cases; a failure aborts, since no case can run without
// the file.
const std::string& LargeFile() {
  static const std::string path = [] {
    ALLRegister();
    std::string made = BenchDir() + "/menus.zyq";
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, made.c_str(), 16, 16, kChannels, 1, "BAND");
    if (!fp) std::abort();
    for (int i = 0; i < kVectors; ++i)
      if (GDBSegCreate(fp, "vec", "Vectors", 116) <= 0) std::abort();
    GDBClose(fp);
    return made;
  }();
  return path;
}

// The files tree with the large file open in it.
struct Files : BenchFileTree {
  TYRNFileNodeTI* node = nullptr;
  Files() {
    FMGDBFile* entry = Manager()->FindById(Manager()->OpenFile(LargeFile().c_str(), "r+"));
    node = entry ? dynamic_cast<TYRNFileNodeTI*>(root->FindFileItem(entry)) : nullptr;
    // Folder slot 0 must hold the channels and slot 3 the vector segments. The counts are checked
    // here because the cases below rely on both slots being full.
    if (!node || node->GetFolderSlot(0)->GetCount() != kChannels || node->GetFolderSlot(3)->GetCount() != kVectors)
      std::abort();
  }
};

// Mean of 20 builds, measured once and kept. Destroying each menu falls outside the clock, as it
// does in BM_PlainEntries.
double PlainSeconds() {
  static const double seconds = [] {
    BenchScreen screen;
    const int rounds = 20;
    double spent = 0;
    for (int r = 0; r < rounds; ++r) {
      const auto start = std::chrono::steady_clock::now();
      auto* menu = new WUXPopupItem(screen.window, "Plain", wuxEnd);
      for (int i = 0; i < kEntries; ++i) AddPopupEntry(menu, "Entry", "@@Save");
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      spent += took.count();
      menu->DestroyNow();
    }
    return spent / rounds;
  }();
  return seconds;
}

// Called after the timing loop, when the iteration count is final. The first call may also run
// PlainSeconds, which therefore does not disturb the case's own time.
void Report(benchmark::State& state, double spent) {
  state.counters["ratio_to_plain"] = spent / static_cast<double>(state.iterations()) / PlainSeconds();
}

// Sums its own clock readings for the ratio, while the framework times the same loop for the
// figure it prints.
template <class Build>
void Time(benchmark::State& state, Build build) {
  double spent = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    build();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    spent += took.count();
  }
  Report(state, spent);
}

void BM_PlainEntries(benchmark::State& state) {
  BenchScreen screen;
  for (auto _ : state) {
    auto* menu = new WUXPopupItem(screen.window, "Plain", wuxEnd);
    for (int i = 0; i < kEntries; ++i) AddPopupEntry(menu, "Entry", "@@Save");
    // Paused so that only building the menu is timed, not taking it down.
    state.PauseTiming();
    menu->DestroyNow();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PlainEntries)->Unit(benchmark::kMillisecond);

void BM_FileNodeMenu(benchmark::State& state) {
  Files files;
  Time(state, [&] { files.node->BuildPopupMenu(); });
}
BENCHMARK(BM_FileNodeMenu)->Unit(benchmark::kMillisecond);

void BM_AllChannelsSelectedMenu(benchmark::State& state) {
  Files files;
  TYRNTypesTI* rasters = files.node->GetFolderSlot(0);
  // The folder is expanded and the tree remade before its rows are selected.
  rasters->SetState(YXTExpanded, 0);
  files.tree->RemakeTree();
  // The first row is selected without a modifier and the others with Control, which adds to the
  // selection. The count check below proves that all 500 were taken before anything is timed.
  for (int i = 0; i < rasters->GetCount(); ++i)
    files.tree->SelectAndHighligth(rasters->GetItem(i), i ? WUXModControl : 0);
  if (files.tree->GetSelectionCount() != kChannels) std::abort();
  Time(state, [&] { rasters->BuildMultiSelectionPopupMenu(); });
}
BENCHMARK(BM_AllChannelsSelectedMenu)->Unit(benchmark::kMillisecond);

void BM_EveryLayerRowsMenu(benchmark::State& state) {
  Files files;
  // One iteration builds 500 channel menus and 50 vector menus. The ratio thus sets 550 whole
  // menus against 550 entries in a single menu.
  Time(state, [&] {
    for (int slot : {0, 3}) {
      TYRNTypesTI* folder = files.node->GetFolderSlot(slot);
      for (int i = 0; i < folder->GetCount(); ++i) static_cast<GenericItem*>(folder->GetItem(i))->BuildPopupMenu();
    }
  });
}
BENCHMARK(BM_EveryLayerRowsMenu)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

}  // namespace layermenus_bench
