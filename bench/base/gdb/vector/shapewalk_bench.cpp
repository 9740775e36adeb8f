// Walking the shape ids of a layer of 10^6 shapes through GDBGetFirst and
// GDBGetNext, against walking the same ids through the driver alone.
//
// The driver is an in-memory one whose ids run from 0 to 10^6 - 1. In the
// populated case the layer holds changes till commit: every 10th shape has
// a pending change and every 100th a pending deletion in its modification
// cache (110,000 entries), so every step looks its id up there and the
// walk skips the deleted ones.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/cchcache.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"

namespace shapewalk_bench {

namespace {

constexpr int kShapes = 1000000;
constexpr int kFormat = 175;

int NextId(GDBLayer_t*, int previous) { return previous + 1 < kShapes ? previous + 1 : -1; }
int CreateShape(GDBLayer_t*, int wanted) { return wanted; }
int DeleteShape(GDBLayer_t*, int) { return 1; }
int SetShape(GDBLayer_t*, int, const GDBShape*) { return 1; }
GDBShape gEmpty = {};
GDBShape* GetShape(GDBLayer_t*, int) { return &gEmpty; }

FILE* Handle() {
  static FILE* fp = [] {
    if (GDBInfo_s* r = GDBRegister(kFormat)) {
      r->GetNextShapeId = NextId;
      r->CreateShape = CreateShape;
      r->DeleteShape = DeleteShape;
      r->SetShape = SetShape;
      r->GetShape = GetShape;
    }
    FILE* f = static_cast<FILE*>(fpAlloc("shape walk", kFormat, nullptr));
    fpSETflag(f, FPF_WRITE);
    return f;
  }();
  return fp;
}

GDBLayer_t* Layer(bool populated) {
  GDBLayer_t* layer = GDBLayerAlloc(Handle());
  GDBAddAttInfo(layer, "Value", GDB_FIELD_INTEGER, nullptr);
  if (!populated) return layer;
  layer->nModifyCacheFlags = 1;  // unbounded: changes wait for commit
  GDBShape* shape = GDBShapeAlloc(layer);
  for (int id = 0; id < kShapes; id += 10) {
    shape->pasRecord[0].i = id;
    GDBSetShape(layer, id, shape);
  }
  GDBShapeFree(layer, shape);
  for (int id = 5; id < kShapes; id += 100) GDBDeleteShape(layer, id);
  return layer;
}

void BM_DriverWalk(benchmark::State& state) {
  GDBLayer_t* layer = Layer(false);
  // Through the driver's slot, as the layer calls it.
  auto next = layer->psInfo->GetNextShapeId;
  benchmark::DoNotOptimize(next);
  for (auto _ : state) {
    int n = 0;
    for (int id = next(layer, -1); id != -1; id = next(layer, id)) ++n;
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * kShapes);
  GDBLayerFree(layer);
}

void Walk(benchmark::State& state, bool populated) {
  GDBLayer_t* layer = Layer(populated);
  int expected = populated ? kShapes - kShapes / 100 : kShapes;
  for (auto _ : state) {
    int n = 0;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) ++n;
    if (n != expected) state.SkipWithError("wrong number of shapes walked");
    benchmark::DoNotOptimize(n);
  }
  state.counters["pending"] = layer->psModifyCache ? CCHGetNumEntries(layer->psModifyCache) : 0;
  state.SetItemsProcessed(state.iterations() * kShapes);
  GDBLayerFree(layer);
}

void BM_WalkEmptyCache(benchmark::State& state) { Walk(state, false); }
void BM_WalkPopulatedCache(benchmark::State& state) { Walk(state, true); }

BENCHMARK(BM_DriverWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkEmptyCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkPopulatedCache)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace shapewalk_bench
