// Topology building of a plain line layer against GEOS in the same run:
// GDBTopoBuilder (cleaning, noding and polygon building) on the county
// boundaries of North Carolina (sf's nc.shp, every ring a line) tiled to
// 50 000 and 200 000 lines, against GEOS's union (noding without repeats)
// and polygonizer on the same lines; each GEOS case reports
// "ours_over_geos". And RemoveDuplicateArcs on 10^3, 10^4 and 10^5 short
// arcs of which a tenth repeat another within the distance, against a loop
// over shapely's STRtree (each arc's box widened by the distance, the
// later unpaired candidates in order, the first within the Hausdorff
// distance taken), timed by itself without the reading of the arcs; the
// ratio case reports "ours_over_strtree" and "growth", the factor our time
// grows by from the size ten times smaller.
// The data file is the one tools/install-deps.sh test fetches; without it
// the county cases are skipped.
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
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/vector/analysis/topoarcedit.h"
#include "base/vector/analysis/vectorclean.h"
#include "benchdir.h"
#include "linework.h"
#include "selftimed.h"

#ifdef ZYQ_HAVE_GEOS
#include "geoslines.h"
#endif

namespace topoarcedit_bench {

namespace {

using Line = std::vector<GDBVertex>;

// The counties' rings side by side on a square grid until there are at
// least `wanted` lines; the copies do not touch.
std::vector<Line> Counties(size_t wanted) {
  static const std::vector<Line> rings = ReadLines(std::string(ZYQ_TESTDATA_DIR) + "/sf/nc.shp");
  return Tiled(rings, wanted, [](const Line&) { return size_t{1}; });
}

const std::vector<Line>& CountiesOf(size_t n) {
  static std::map<size_t, std::vector<Line>> cache;
  auto at = cache.find(n);
  if (at == cache.end()) at = cache.emplace(n, Counties(n)).first;
  return at->second;
}

struct MemoryLayer {
  FILE* fp;
  GDBLayer_t* layer;
  explicit MemoryLayer(const std::vector<Line>& lines, bool geographic) {
    MRYRegister();
    fp = GDBCreate(GDB_FORMAT_MEMORY, "bench", 10, 10, 0, 1, "");
    layer = GDBCreateLayer(fp, "L", "", "");
    if (geographic) {
      ProjInfo_t p{};
      Geosys2ProjInfo(&p, "LONG/LAT    D000", 0, 0, 1, 1);
      layer->psInfo->SetProjectionInfo(layer, &p);
    }
    for (const Line& l : lines) GDBSetVertices(layer, GDBCreateShape(layer, -1), static_cast<int>(l.size()), l.data());
  }
  ~MemoryLayer() {
    GDBUnlinkTopoLayers(layer);
    GDBClose(fp);
  }
};

std::map<size_t, double> gOurs;

void BM_TopoBuilderCounties(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<Line>& lines = CountiesOf(n);
  if (lines.empty()) return state.SkipWithError("no nc.shp (tools/install-deps.sh test fetches it)");
  double total = 0;
  for (auto _ : state) {
    MemoryLayer m(lines, true);
    const auto from = BenchClock::now();
    const int built = GDBTopoBuilder(m.layer, 1, nullptr, nullptr);
    const double s = SecondsSince(from);
    if (built != 2) state.SkipWithError("the build failed");
    state.SetIterationTime(s);
    total += s;
  }
  state.counters["lines"] = static_cast<double>(lines.size());
  gOurs[n] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TopoBuilderCounties)
    ->Arg(50000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

#ifdef ZYQ_HAVE_GEOS
void BM_GeosPolygonizeCounties(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<Line>& lines = CountiesOf(n);
  if (lines.empty()) return state.SkipWithError("no nc.shp (tools/install-deps.sh test fetches it)");
  GEOSContextHandle_t h = GEOS_init_r();
  double total = 0;
  for (auto _ : state) {
    GEOSGeometry* all = GeosMultiLine(h, lines);
    const auto from = BenchClock::now();
    GEOSGeometry* noded = GEOSUnaryUnion_r(h, all);
    const GEOSGeometry* input[] = {noded};
    GEOSGeometry* faces = GEOSPolygonize_r(h, input, 1);
    const double s = SecondsSince(from);
    benchmark::DoNotOptimize(faces);
    GEOSGeom_destroy_r(h, faces);
    GEOSGeom_destroy_r(h, noded);
    GEOSGeom_destroy_r(h, all);
    state.SetIterationTime(s);
    total += s;
  }
  GEOS_finish_r(h);
  if (gOurs.count(n) && total > 0)
    state.counters["ours_over_geos"] = gOurs[n] / (total / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_GeosPolygonizeCounties)
    ->Arg(50000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
#endif

// n arcs of three vertices and length about 3 scattered over a square, the
// last tenth each a copy of an earlier one shifted by 0.1.
std::vector<Line> ShortArcs(int n) {
  std::mt19937 rng(static_cast<unsigned>(n));
  const double side = 10.0 * std::sqrt(static_cast<double>(n));
  std::uniform_real_distribution<double> at(0, side);
  std::vector<Line> arcs;
  const int copies = n / 10;
  for (int i = 0; i < n - copies; ++i) {
    const double x = at(rng), y = at(rng);
    arcs.push_back({{x, y, 0}, {x + 1, y + 1, 0}, {x + 2, y, 0}});
  }
  for (int i = 0; i < copies; ++i) {
    Line l = arcs[static_cast<size_t>(i) * 9];
    for (GDBVertex& v : l) v.y += 0.1;
    arcs.push_back(l);
  }
  return arcs;
}

std::map<int, double> gDupOurs, gDupStrtree;

void DupSizes(benchmark::internal::Benchmark* b) { b->Arg(1000)->Arg(10000)->Arg(100000); }

void BM_RemoveDuplicateArcs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<Line> arcs = ShortArcs(n);
  double total = 0;
  for (auto _ : state) {
    MemoryLayer m(arcs, false);
    const auto from = BenchClock::now();
    RemoveDuplicateArcs(m.layer, 0.5, nullptr, nullptr);
    const double s = SecondsSince(from);
    state.SetIterationTime(s);
    total += s;
    state.counters["left"] = GDBGetNumShapes(m.layer);
  }
  gDupOurs[n] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RemoveDuplicateArcs)->Apply(DupSizes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_StrtreeDuplicateArcs(benchmark::State& state) {
  if (std::system("/usr/bin/python3 -c 'import shapely' >/dev/null 2>&1") != 0)
    return state.SkipWithError("shapely is not installed");
  const int n = static_cast<int>(state.range(0));
  const std::string lines = BenchDir() + "/arcs" + std::to_string(n) + ".wkt", script = BenchDir() + "/duparcs.py";
  FILE* f = std::fopen(lines.c_str(), "w");
  if (!f) return state.SkipWithError("the arcs could not be written");
  for (const Line& arc : ShortArcs(n))
    std::fprintf(f, "LINESTRING (%.17g %.17g, %.17g %.17g, %.17g %.17g)\n", arc[0].x, arc[0].y, arc[1].x, arc[1].y,
                 arc[2].x, arc[2].y);
  std::fclose(f);
  FILE* py = std::fopen(script.c_str(), "w");
  if (!py) return state.SkipWithError("the script could not be written");
  std::fputs(
      "import sys, time, warnings\n"
      "warnings.simplefilter('ignore')\n"
      "from shapely import wkt\n"
      "from shapely.geometry import box\n"
      "from shapely.strtree import STRtree\n"
      "lines = [wkt.loads(l) for l in open(sys.argv[1])]\n"
      "d = 0.5\n"
      "start = time.perf_counter()\n"
      "tree = STRtree(lines)\n"
      "paired = [False] * len(lines)\n"
      "for k, a in enumerate(lines):\n"
      "    if paired[k]:\n"
      "        continue\n"
      "    x0, y0, x1, y1 = a.bounds\n"
      "    for m in sorted(tree.query_items(box(x0 - d, y0 - d, x1 + d, y1 + d))):\n"
      "        if m > k and not paired[m] and a.hausdorff_distance(lines[m]) < d:\n"
      "            paired[k] = paired[m] = True\n"
      "            break\n"
      "print(time.perf_counter() - start)\n",
      py);
  std::fclose(py);
  gDupStrtree[n] = SelfTimedCommand(state, "/usr/bin/python3 '" + script + "' '" + lines + "'", "shapely");
}
BENCHMARK(BM_StrtreeDuplicateArcs)->Apply(DupSizes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_DuplicateArcsOverStrtree(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ReportRatio(state, gDupOurs[n], gDupStrtree[n], "ours_over_strtree");
  if (gDupOurs.count(n / 10) && gDupOurs[n / 10] > 0) state.counters["growth"] = gDupOurs[n] / gDupOurs[n / 10];
}
BENCHMARK(BM_DuplicateArcsOverStrtree)->Apply(DupSizes)->Iterations(1);

}  // namespace

}  // namespace topoarcedit_bench
