// Opening a symbol file of 10,000 symbols in 100,000 shapes, which builds
// the sorted symbol index, against the floor of that work: opening the same
// native file and walking its layer once, reading each shape's "GroupId".
//
// The symbols' shapes are spread through the file in a shuffled order, as
// an edited file has them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercache.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artsymbols.h"
#include "benchdir.h"

namespace artsymbols_bench {

namespace {

constexpr int kSymbols = 10000;
constexpr int kShapes = 100000;

const std::string& SymbolFile() {
  static const std::string path = [] {
    IDBRegister();
    ARTInitSystem();
    std::string file = BenchDir() + "/symbols.zyq";
    ARTStyleList_t* list = ARTAllocStyleList();
    if (!ARTCreateSymbolDataSet(list, file.c_str(), GDB_FORMAT_NATIVE)) std::abort();
    GDBLayer_t* layer = ARTGetSymbolDataSet(list, 0)->layer;
    std::vector<int> groups(kShapes);
    for (int i = 0; i < kShapes; ++i) groups[i] = i % kSymbols;
    std::shuffle(groups.begin(), groups.end(), std::mt19937(7));
    for (int i = 0; i < kShapes; ++i) {
      int id = GDBCreateShape(layer, -1);
      GDBVertex v = {double(i), double(i), 0};
      GDBSetVertices(layer, id, 1, &v);
      GDBSetGroupId(layer, id, groups[i]);
    }
    ARTDestroyStyleList(list);
    return file;
  }();
  return path;
}

void BM_WalkGroupIds(benchmark::State& state) {
  const std::string& file = SymbolFile();
  for (auto _ : state) {
    FILE* fp = GDBOpen(file.c_str(), "r");
    GDBLayer_t* layer = GDBGetLayer(fp, GDBSegNext(fp, GDB_SEG_VECTOR, 0));
    GDBEnsureLayerCaches(layer);
    GDBSetGroupIdField(layer, "GroupId");
    long sum = 0;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) sum += GDBGetGroupId(layer, id);
    benchmark::DoNotOptimize(sum);
    GDBClose(fp);
  }
  state.SetItemsProcessed(state.iterations() * kShapes);
}

void BM_OpenSymbolFile(benchmark::State& state) {
  const std::string& file = SymbolFile();
  ARTStyleList_t* list = ARTAllocStyleList();
  for (auto _ : state) {
    if (!ARTOpenSymbolDataSet(list, file.c_str(), "r")) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(ARTGetFirstSymbol(list));
    ARTCloseSymbolDataSet(list);
  }
  ARTDestroyStyleList(list);
  state.SetItemsProcessed(state.iterations() * kShapes);
}

}  // namespace

BENCHMARK(BM_WalkGroupIds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSymbolFile)->Unit(benchmark::kMillisecond);

}  // namespace artsymbols_bench
