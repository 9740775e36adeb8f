// Shape grouping against the tools a user would group with.
//
// BM_AttrGrouping: 10^6 attribute records of a memory layer, filled one
// GDBCreateShape + GDBSetShape at a time, grouped by an integer field and
// a text field (3,000 key pairs).
// BM_OgrGroupBy: ogr2ogr's SQLite dialect "GROUP BY A, B" over the same
// table as CSV, which reports "ratio_to_ours" from the same run.
// BM_ArcGrouping: 10^5 segments in shuffled order (1,000 lines of 100
// segments each) into chains of lines. BM_GeosLineMerge: GEOSLineMerge_r
// on the same segments (only with libgeos-dev), with "ratio_to_ours".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/vector/geometry/shapegroup.h"
#include "benchdir.h"
#include "timedcommand.h"

#ifdef ZYQ_HAVE_GEOS
#include <geos_c.h>
#endif

namespace shapegroup_bench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRecords = 1000000;
constexpr int kLines = 1000;
constexpr int kSegments = 100;

double gOursRecords = 0;
double gOursSegments = 0;

// Times one run per iteration (its clean-up included, on both sides); the
// mean seconds of a run.
template <class Run>
double TimedRuns(benchmark::State& state, Run run) {
  double total = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    run();
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    total += s;
    state.SetIterationTime(s);
  }
  return state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
}

FILE* Memory() {
  static FILE* fp = [] {
    MRYRegister();
    return GDBCreate(GDB_FORMAT_MEMORY, "grouping", 10, 10, 0, 1, "");
  }();
  return fp;
}

// In 64 bits: k * 7919 leaves int past 271,183 records.
int KeyA(int k) { return static_cast<int>((int64_t{k} * 7919) % 1000); }
std::string KeyB(int k) { return "k" + std::to_string((k / 3) % 10); }

// The records: an integer A and a text B, no vertices.
GDBLayer_t* Records() {
  static GDBLayer_t* layer = [] {
    GDBLayer_t* l = GDBCreateLayer(Memory(), "Records", "", "");
    const int a = GDBAddField(l, "A", GDB_FIELD_INTEGER, nullptr);
    const int b = GDBAddField(l, "B", GDB_FIELD_STRING, nullptr);
    for (int k = 0; k < kRecords; ++k) {
      GDBShape* s = GDBShapeAlloc(l);
      s->pasRecord[a].i = KeyA(k);
      std::free(s->pasRecord[b].s);
      s->pasRecord[b].s = strdup(KeyB(k).c_str());
      GDBSetShape(l, GDBCreateShape(l, -1), s);
      GDBShapeFree(l, s);
    }
    return l;
  }();
  return layer;
}

void BM_AttrGrouping(benchmark::State& state) {
  GDBLayer_t* layer = Records();
  const int fields[] = {0, 1};
  int groups = 0;
  gOursRecords = TimedRuns(state, [&] {
    ShapeGroup g;
    g.SetShapeIds(layer, 0);
    if (!g.AttrGrouping(fields, 2, nullptr, nullptr)) state.SkipWithError("grouping failed");
    groups = g.GetNumberGroups();
  });
  state.counters["groups"] = groups;
  state.SetItemsProcessed(state.iterations() * int64_t{kRecords});
}
BENCHMARK(BM_AttrGrouping)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_OgrGroupBy(benchmark::State& state) {
  if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0) return state.SkipWithError("no ogr2ogr");
  const std::string csv = BenchDir() + "/t.csv", out = BenchDir() + "/groups.csv";
  {
    std::ofstream f(csv);
    f << "A,B\n";
    for (int k = 0; k < kRecords; ++k) f << KeyA(k) << ',' << KeyB(k) << '\n';
  }
  const double mean = TimedCommand(
      state,
      "ogr2ogr -f CSV '" + out + "' '" + csv + "' -dialect sqlite -sql 'SELECT A, B, COUNT(*) FROM t GROUP BY A, B'",
      out, "ogr2ogr");
  if (mean > 0 && gOursRecords > 0) state.counters["ratio_to_ours"] = mean / gOursRecords;
  state.SetItemsProcessed(state.iterations() * int64_t{kRecords});
}
BENCHMARK(BM_OgrGroupBy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// Segment k of line r runs from (k, 2r) to (k + 1, 2r); the order is
// shuffled so that a chain's members lie far apart.
std::vector<std::pair<int, int>> SegmentOrder() {
  std::vector<std::pair<int, int>> order;
  for (int r = 0; r < kLines; ++r)
    for (int k = 0; k < kSegments; ++k) order.emplace_back(r, k);
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  return order;
}

GDBLayer_t* Segments() {
  static GDBLayer_t* layer = [] {
    GDBLayer_t* l = GDBCreateLayer(Memory(), "Segments", "", "");
    for (auto [r, k] : SegmentOrder()) {
      const GDBVertex v[2] = {{double(k), 2.0 * r, 0}, {k + 1.0, 2.0 * r, 0}};
      GDBSetVertices(l, GDBCreateShape(l, -1), 2, v);
    }
    return l;
  }();
  return layer;
}

void BM_ArcGrouping(benchmark::State& state) {
  GDBLayer_t* layer = Segments();
  int groups = 0;
  gOursSegments = TimedRuns(state, [&] {
    ShapeGroup g;
    g.SetShapeIds(layer, 0);
    if (!g.ArcGrouping(nullptr, nullptr)) state.SkipWithError("grouping failed");
    groups = g.GetNumberGroups();
  });
  if (groups != kLines) state.SkipWithError("not one chain per line");
  state.counters["chains"] = groups;
  state.SetItemsProcessed(state.iterations() * int64_t{kLines * kSegments});
}
BENCHMARK(BM_ArcGrouping)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

#ifdef ZYQ_HAVE_GEOS
void BM_GeosLineMerge(benchmark::State& state) {
  GEOSContextHandle_t ctx = GEOS_init_r();
  std::vector<GEOSGeometry*> lines;
  for (auto [r, k] : SegmentOrder()) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, 2, 2);
    GEOSCoordSeq_setXY_r(ctx, seq, 0, k, 2.0 * r);
    GEOSCoordSeq_setXY_r(ctx, seq, 1, k + 1.0, 2.0 * r);
    lines.push_back(GEOSGeom_createLineString_r(ctx, seq));
  }
  GEOSGeometry* all =
      GEOSGeom_createCollection_r(ctx, GEOS_MULTILINESTRING, lines.data(), static_cast<unsigned>(lines.size()));
  int merged = 0;
  const double mean = TimedRuns(state, [&] {
    GEOSGeometry* result = GEOSLineMerge_r(ctx, all);
    merged = result ? GEOSGetNumGeometries_r(ctx, result) : 0;
    if (result) GEOSGeom_destroy_r(ctx, result);
  });
  GEOSGeom_destroy_r(ctx, all);
  GEOS_finish_r(ctx);
  if (merged != kLines) state.SkipWithError("not one line per chain");
  if (gOursSegments > 0) state.counters["ratio_to_ours"] = mean / gOursSegments;
  state.SetItemsProcessed(state.iterations() * int64_t{kLines * kSegments});
}
BENCHMARK(BM_GeosLineMerge)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
#endif

}  // namespace

}  // namespace shapegroup_bench
