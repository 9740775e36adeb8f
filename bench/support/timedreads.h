// Times opening a vector file, reading every shape of its first layer
// through GDBGetShape and closing it, once per benchmark iteration.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"

// The mean seconds of one pass, or 0 (the benchmark then skipped with an
// error) when the file does not open or holds other than `shapes` shapes.
inline double TimedShapeReads(benchmark::State& state, const std::string& path, int64_t shapes) {
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    FILE* fp = GDBOpen(path.c_str(), "r");
    if (!fp) {
      state.SkipWithError(imp_errstring ? imp_errstring : "open failed");
      return 0;
    }
    GDBLayer_t* layer = GDBGetLayer(fp, 1);
    double sum = 0;
    int64_t read = 0;
    for (int id = GDBGetNext(layer, -1); id != -1; id = GDBGetNext(layer, id), ++read) {
      GDBShape* shape = GDBGetShape(layer, id);
      if (shape && shape->nVertices > 0) sum += shape->pasVertices[0].x;
      if (shape && shape->pasRecord) sum += shape->pasRecord[0].i;
      GDBShapeFree(layer, shape);
    }
    benchmark::DoNotOptimize(sum);
    GDBClose(fp);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    total += s;
    state.SetIterationTime(s);
    if (read != shapes) {
      state.SkipWithError("not every shape was read");
      return 0;
    }
  }
  state.SetItemsProcessed(state.iterations() * shapes);
  return state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
}
