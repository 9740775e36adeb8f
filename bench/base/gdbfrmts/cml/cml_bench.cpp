// Compressed memory data sets: GDBCreateCompMemCopy of a layer of 10^6
// lines (four vertices and an integer field each) held in a memory file,
// with double and with single-precision ("FLOAT") storage, against
// copying the same vertex arrays with memcpy; and reading every shape of
// such a copy in order, with the id cache and without it ("NOCACHE").
// ZYQ_BENCH_SHAPES sets a smaller count for a quick run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/cml/cml.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "benchshapes.h"

namespace cml_bench {

namespace {

int Shapes() { return BenchShapes(); }

// The source layer, made once: line k runs through four vertices near a
// UTM position.
GDBLayer_t* Source() {
  static GDBLayer_t* layer = [] {
    MRYRegister();
    FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, "source", 512, 512, 0, 1, "");
    if (!fp) std::abort();
    GDBLayer_t* l = GDBCreateLayer(fp, "LINES", "bench", "");
    GDBAddField(l, "ID", GDB_FIELD_INTEGER, nullptr);
    GDBField record[1];
    GDBVertex v[4];
    for (int k = 0; k < Shapes(); ++k) {
      for (int j = 0; j < 4; ++j) v[j] = {500000.0 + k % 1000 + j * 0.25, 4000000.0 + k / 1000 + j * 0.5, 0};
      record[0].i = k;
      GDBShape shape = {v, 4, record};
      GDBSetShape(l, GDBCreateShape(l, -1), &shape);
    }
    return l;
  }();
  return layer;
}

void BM_CompMemCopy(benchmark::State& state, const char* options) {
  GDBLayer_t* source = Source();
  for (auto _ : state) {
    FILE* copy = GDBCreateCompMemCopy(source, options);
    if (!copy) std::abort();
    state.PauseTiming();
    GDBClose(copy);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * Shapes());
}
BENCHMARK_CAPTURE(BM_CompMemCopy, Double, "")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_CompMemCopy, Float, "FLOAT 2D")->Unit(benchmark::kMillisecond)->Iterations(3);

// The baseline: the same vertex arrays copied one after another into one
// array of the right size.
void BM_MemcpyVertices(benchmark::State& state) {
  GDBLayer_t* source = Source();
  std::vector<const GDBVertex*> arrays;
  std::vector<size_t> counts;
  size_t total = 0;
  for (int id = GDBGetFirst(source); id != -1; id = GDBGetNext(source, id)) {
    GDBShape* shape = GDBGetShapeRef(source, id);
    arrays.push_back(shape->pasVertices);
    counts.push_back(static_cast<size_t>(shape->nVertices));
    total += counts.back();
  }
  for (auto _ : state) {
    GDBVertex* target = static_cast<GDBVertex*>(std::malloc(total * sizeof(GDBVertex)));
    size_t used = 0;
    for (size_t i = 0; i < arrays.size(); ++i) {
      std::memcpy(target + used, arrays[i], counts[i] * sizeof(GDBVertex));
      used += counts[i];
    }
    benchmark::DoNotOptimize(target);
    benchmark::ClobberMemory();
    std::free(target);
  }
  state.SetItemsProcessed(state.iterations() * Shapes());
}
BENCHMARK(BM_MemcpyVertices)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadCopy(benchmark::State& state, const char* options) {
  FILE* copy = GDBCreateCompMemCopy(Source(), options);
  if (!copy) std::abort();
  GDBLayer_t* layer = GDBGetLayer(copy, GDBSegNext(copy, GDB_SEG_VECTOR, 0));
  for (auto _ : state) {
    double sum = 0;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
      GDBShape* shape = GDBGetShapeRef(layer, id);
      sum += shape->pasVertices[0].x;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * Shapes());
  GDBClose(copy);
}
BENCHMARK_CAPTURE(BM_ReadCopy, IdCache, "")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_ReadCopy, NoCache, "NOCACHE")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

}  // namespace cml_bench
