// Noding and shared stretches against GEOS in the same run: GDBIntersect of
// 10^5 and 10^6 random short segments and of the storm tracks of sf tiled
// to 10^5 segments, against GEOSNode of the same lines; FindDupArcs on the
// New York tract boundaries tiled to 10^5 rings, against GEOSSharedPaths
// over the pairs whose boxes meet (found by an STRtree, timed with it).
// Each ratio case reports "ours_over_geos". The data files are those
// tools/install-deps.sh test fetches; without them those cases are skipped.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/layerdef.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/overlay.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/vector/geometry/duparcs.h"
#include "linework.h"

#ifdef ZYQ_HAVE_GEOS
#include "geoslines.h"
#endif

namespace intersections_bench {

namespace {

using Line = std::vector<GDBVertex>;

// The lines as a vector layer of an in-memory file. The layer is made inside fp, and closing fp is
// the only cleanup, so layer must not be used after the object goes out of scope.
struct MemoryLayer {
  FILE* fp;
  GDBLayer_t* layer;
  explicit MemoryLayer(const std::vector<Line>& lines) {
    MRYRegister();
    fp = GDBCreate(GDB_FORMAT_MEMORY, "bench", 10, 10, 0, 1, "");
    layer = GDBCreateLayer(fp, "L", "", "");
    // Each line becomes one new shape, in the order of the input.
    for (const Line& l : lines) GDBSetVertices(layer, GDBCreateShape(layer, -1), static_cast<int>(l.size()), l.data());
  }
  ~MemoryLayer() { GDBClose(fp); }
};

// Mean seconds per iteration of our side, keyed by case name. The GEOS cases read it for their
// ratio, so our case of the same name has to run first; Google Benchmark runs cases in the order
// of registration, which the order of the BENCHMARK lines below provides.
std::map<std::string, double> gOurs;

// Times GDBIntersect alone: the layer is rebuilt in every iteration, before the clock starts, so
// that each run begins from the input lines and not from what an earlier run left in the layer.
void Ours(benchmark::State& state, const std::string& name, const std::vector<Line>& lines) {
  if (lines.empty()) return state.SkipWithError("no data (tools/install-deps.sh test fetches it)");
  double total = 0;
  for (auto _ : state) {
    MemoryLayer m(lines);
    const auto from = BenchClock::now();
    GDBIntersect(&m.layer, 1, nullptr, nullptr);
    const double s = SecondsSince(from);
    state.SetIterationTime(s);
    total += s;
  }
  gOurs[name] = total / static_cast<double>(state.iterations());
}

#ifdef ZYQ_HAVE_GEOS
// The GEOS side of Ours, with the same split: building and freeing the geometries stay outside the
// measured time. The name must equal the one given to Ours, or no ratio is reported.
void Geos(benchmark::State& state, const std::string& name, const std::vector<Line>& lines) {
  if (lines.empty()) return state.SkipWithError("no data (tools/install-deps.sh test fetches it)");
  GEOSContextHandle_t h = GEOS_init_r();
  double total = 0;
  for (auto _ : state) {
    GEOSGeometry* all = GeosMultiLine(h, lines);
    const auto from = BenchClock::now();
    GEOSGeometry* noded = GEOSNode_r(h, all);
    const double s = SecondsSince(from);
    benchmark::DoNotOptimize(noded);
    GEOSGeom_destroy_r(h, noded);
    GEOSGeom_destroy_r(h, all);
    state.SetIterationTime(s);
    total += s;
  }
  GEOS_finish_r(h);
  // The count check keeps operator[] from inserting a zero for a case that did not run. With 0.5 s
  // stored for ours and a total of 6 s over 3 iterations here, the ratio is 0.5 / 2 = 0.25; below
  // 1 means ours is faster.
  if (gOurs.count(name) && total > 0)
    state.counters["ours_over_geos"] = gOurs[name] / (total / static_cast<double>(state.iterations()));
}
#endif

// Read once and kept, so both sides get the same lines. A line counts as its segments, vertices
// less one (5 vertices count 4), so the 100000 is in segments.
const std::vector<Line>& Storms() {
  static const std::vector<Line> lines = Tiled(ReadLines(std::string(ZYQ_TESTDATA_DIR) + "/sf/storms_xyz.shp"), 100000,
                                               [](const Line& l) { return l.size() - 1; });
  return lines;
}

// Here each line counts as 1, so the 100000 is in rings, whatever their vertex counts.
const std::vector<Line>& Tracts() {
  static const std::vector<Line> lines = Tiled(ReadLines(std::string(ZYQ_TESTDATA_DIR) + "/spdata/NY8_utm18.shp"),
                                               100000, [](const Line&) { return size_t{1}; });
  return lines;
}

// One set per size, made on first use and shared by both sides. The returned reference stays valid
// when other sizes are added, because std::map does not move its elements.
const std::vector<Line>& Segments(int n) {
  static std::map<int, std::vector<Line>> cache;
  auto at = cache.find(n);
  if (at == cache.end()) at = cache.emplace(n, RandomSegments(n)).first;
  return at->second;
}

void BM_IntersectRandom(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Ours(state, "random" + std::to_string(n), Segments(n));
}
BENCHMARK(BM_IntersectRandom)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_IntersectStorms(benchmark::State& state) { Ours(state, "storms", Storms()); }
BENCHMARK(BM_IntersectStorms)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_FindDupArcsTracts(benchmark::State& state) {
  if (Tracts().empty()) return state.SkipWithError("no data (tools/install-deps.sh test fetches it)");
  double total = 0;
  for (auto _ : state) {
    MemoryLayer m(Tracts());
    // The clock covers setting up the finder as well as the search, but not building the layer.
    // The finder is declared after m and so is destroyed before the file is closed.
    const auto from = BenchClock::now();
    CheckDupArcs finder;
    finder.SetLayer(LayerDef(m.fp, LAYERDEF_VECTOR, GDBLayer2Segment(m.layer), 0));
    finder.FindDupArcs();
    const double s = SecondsSince(from);
    benchmark::DoNotOptimize(finder.GetResult().size());
    state.SetIterationTime(s);
    total += s;
  }
  gOurs["tracts"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FindDupArcsTracts)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

#ifdef ZYQ_HAVE_GEOS
void BM_GeosNodeRandom(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Geos(state, "random" + std::to_string(n), Segments(n));
}
BENCHMARK(BM_GeosNodeRandom)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_GeosNodeStorms(benchmark::State& state) { Geos(state, "storms", Storms()); }
BENCHMARK(BM_GeosNodeStorms)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_GeosSharedPathsTracts(benchmark::State& state) {
  if (Tracts().empty()) return state.SkipWithError("no data (tools/install-deps.sh test fetches it)");
  GEOSContextHandle_t h = GEOS_init_r();
  double total = 0;
  for (auto _ : state) {
    std::vector<GEOSGeometry*> lines;
    for (const Line& l : Tracts()) lines.push_back(GeosLineString(h, l));
    const auto from = BenchClock::now();
    GEOSSTRtree* tree = GEOSSTRtree_create_r(h, 10);
    // The stored item is the index itself cast to a pointer, not an address: it must be cast back
    // and never dereferenced, and index 0 is a null pointer.
    for (size_t i = 0; i < lines.size(); ++i) GEOSSTRtree_insert_r(h, tree, lines[i], reinterpret_cast<void*>(i));
    // GEOS takes a plain function pointer, so the callback cannot capture; what it needs travels
    // through this struct as the user data.
    struct Query {
      GEOSContextHandle_t h;
      std::vector<GEOSGeometry*>* lines;
      size_t self;
      size_t shared;
    } q{h, &lines, 0, 0};
    for (size_t i = 0; i < lines.size(); ++i) {
      q.self = i;
      GEOSSTRtree_query_r(
          h, tree, lines[i],
          [](void* item, void* data) {
            auto* q = static_cast<Query*>(data);
            const size_t j = reinterpret_cast<size_t>(item);
            if (j <= q->self) return;
            GEOSGeometry* paths = GEOSSharedPaths_r(q->h, (*q->lines)[q->self], (*q->lines)[j]);
            if (paths) {
              // Counts the calls that returned a geometry, which may be an empty collection, so
              // this is not the number of pairs that share a stretch.
              ++q->shared;
              GEOSGeom_destroy_r(q->h, paths);
            }
          },
          &q);
    }
    GEOSSTRtree_destroy_r(h, tree);
    const double s = SecondsSince(from);
    benchmark::DoNotOptimize(q.shared);
    for (GEOSGeometry* g : lines) GEOSGeom_destroy_r(h, g);
    state.SetIterationTime(s);
    total += s;
  }
  GEOS_finish_r(h);
  if (gOurs.count("tracts") && total > 0)
    state.counters["ours_over_geos"] = gOurs["tracts"] / (total / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_GeosSharedPathsTracts)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
#endif

}  // namespace

}  // namespace intersections_bench
