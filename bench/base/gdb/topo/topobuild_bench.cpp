// Polygon building on a noded line network against GEOS's polygonizer.
//
// The network is a grid of n x n unit cells drawn as single segments
// (2n(n+1) arcs; n = 316 gives 200 344 arcs, n = 707 gives 1 001 112), so
// both sides build n^2 faces from the same lines.
//
// BM_Polig: GDBPolig with areas on an in-memory driver (arcs, nodes and
// areas kept in vectors). BM_GeosPolygonize: GEOSPolygonize_r on the same
// lines as GEOS line strings (only when libgeos-dev was found). Each run
// reports the process's peak resident size in MB as "peak_mb".
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/gdb/topo/topobuild.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "memvector.h"

#ifdef ZYQ_HAVE_GEOS
#include <geos_c.h>
#endif

namespace topobuild_bench {

namespace {

constexpr int kFormat = 174;

using namespace memvector;

FILE* Handle() { return memvector::Handle(kFormat, "topology build"); }

// The grid's segments: horizontal, then vertical.
std::vector<std::vector<GDBVertex>> Grid(int n) {
  std::vector<std::vector<GDBVertex>> lines;
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x < n; ++x) lines.push_back({{double(x), double(y), 0}, {x + 1.0, double(y), 0}});
  for (int x = 0; x <= n; ++x)
    for (int y = 0; y < n; ++y) lines.push_back({{double(x), double(y), 0}, {double(x), y + 1.0, 0}});
  return lines;
}

double PeakMegabytes() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

void BM_Polig(benchmark::State& state) {
  FILE* fp = Handle();
  std::vector<std::vector<GDBVertex>> lines = Grid(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    Clear();
    GDBLayer_t* arcs = GetLayer(fp, 1);
    GDBLayer_t* nodes = GetLayer(fp, 2);
    GDBLayer_t* areas = GetLayer(fp, 3);
    for (size_t i = 0; i < lines.size(); ++i) {
      GDBShape* s = GDBShapeAlloc(arcs);
      s->nVertices = 2;
      s->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * 2));
      std::memcpy(s->pasVertices, lines[i].data(), sizeof(GDBVertex) * 2);
      Of(arcs).shapes.push_back(s);
    }
    state.ResumeTiming();
    int result = GDBPolig(arcs, nodes, areas, nullptr, nullptr);
    if (result != 2) state.SkipWithError("polygon building failed");
  }
  state.counters["arcs"] = static_cast<double>(lines.size());
  state.counters["peak_mb"] = PeakMegabytes();
  Clear();
}
BENCHMARK(BM_Polig)->Arg(316)->Arg(707)->Unit(benchmark::kMillisecond)->Iterations(1);

#ifdef ZYQ_HAVE_GEOS
void BM_GeosPolygonize(benchmark::State& state) {
  std::vector<std::vector<GDBVertex>> lines = Grid(static_cast<int>(state.range(0)));
  GEOSContextHandle_t ctx = GEOS_init_r();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<GEOSGeometry*> geoms;
    geoms.reserve(lines.size());
    for (const auto& line : lines) {
      GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, 2, 2);
      for (int k = 0; k < 2; ++k) GEOSCoordSeq_setXY_r(ctx, seq, k, line[k].x, line[k].y);
      geoms.push_back(GEOSGeom_createLineString_r(ctx, seq));
    }
    state.ResumeTiming();
    GEOSGeometry* result = GEOSPolygonize_r(ctx, geoms.data(), static_cast<unsigned>(geoms.size()));
    state.PauseTiming();
    if (!result || GEOSGetNumGeometries_r(ctx, result) != state.range(0) * state.range(0))
      state.SkipWithError("polygonize failed");
    if (result) GEOSGeom_destroy_r(ctx, result);
    for (GEOSGeometry* g : geoms) GEOSGeom_destroy_r(ctx, g);
    state.ResumeTiming();
  }
  GEOS_finish_r(ctx);
  state.counters["arcs"] = static_cast<double>(lines.size());
  state.counters["peak_mb"] = PeakMegabytes();
}
BENCHMARK(BM_GeosPolygonize)->Arg(316)->Arg(707)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

}  // namespace

}  // namespace topobuild_bench
