// The calculation table of a layer of 2,000 fields: built, sorted
// ascending and sorted back to the layer's order, against std::stable_sort
// of the same names ascending and back to their first order (the floor of
// any sort that keeps each field's choices). The reference case reports
// ratio_to_ours (reference time / our time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/xom/dispatcher.h"
#include "cv/panels/caltable.h"
#include "wux/display.h"
#include "wux/window.h"

namespace caltable_bench {

namespace {

const int kFields = 2000;

// Names in no order: a hash of the index, half of them upper case.
std::string FieldName(int i) {
  char name[32];
  const unsigned h = (static_cast<unsigned>(i) * 2654435761u) % 1000003u;
  std::snprintf(name, sizeof name, i % 2 ? "F%07u_%d" : "f%07u_%d", h, i);
  return name;
}

GDBLayer_t* Layer() {
  static GDBLayer_t* layer = [] {
    MRYRegister();
    GDBLayer_t* made = GDBCreateLayer(GDBCreate(GDB_FORMAT_MEMORY, "bench", 10, 10, 0, 1, ""), "L", "D", "");
    for (int i = 0; i < kFields; ++i)
      GDBAddField(made, FieldName(i).c_str(), i % 3 ? GDB_FIELD_DOUBLE : GDB_FIELD_STRING, nullptr);
    return made;
  }();
  return layer;
}

WUXWindow* Window() {
  static WUXWindow* window = [] {
    if (!XOMGetDispatcher()) new XOMDispatcher;
    auto* display = new WUXDisplay("Screen", wuxEnd);
    return new WUXWindow(display, "W", wuxEnd);
  }();
  return window;
}

double gOurs = 0, gReference = 0;

void BM_CalTableBuildSortAndBack(benchmark::State& state) {
  GDBLayer_t* layer = Layer();
  WUXWindow* window = Window();
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto* table =
        new YXTCalTable(window, "CalT", layer, 0, 0, WUXResList(wuxKeyFromList, wuxXSize, 400, wuxYSize, 300, wuxEnd));
    table->Sort(1);
    table->Sort(0);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(table->RowFieldIndex.data());
    table->DestroyNow();
  }
  gOurs = total / state.iterations();
}
BENCHMARK(BM_CalTableBuildSortAndBack)->Unit(benchmark::kMillisecond);

void BM_StableSortOfTheNames(benchmark::State& state) {
  std::vector<std::string> names;
  for (int i = 0; i < kFields; ++i) names.push_back(FieldName(i));
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<int> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return std::strcmp(names[a].c_str(), names[b].c_str()) < 0; });
    std::stable_sort(order.begin(), order.end());
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(order.data());
  }
  gReference = total / state.iterations();
  if (gOurs > 0) state.counters["ratio_to_ours"] = gReference / gOurs;
}
BENCHMARK(BM_StableSortOfTheNames)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace caltable_bench
