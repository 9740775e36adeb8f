// Adding arcs to a topology one at a time against writing the same lines
// as plain shapes.
//
// The lines are the edges of a grid of n x n unit cells (2n(n+1) arcs;
// n = 22 gives 1 012, n = 45 gives 4 140, n = 70 gives 9 940, n = 224
// gives 100 800), horizontal
// edges first, so that the cells close one by one while the vertical edges
// go in.
//
// BM_AddTopoArc: GDBAddTopoArc on a linked arc, node and area layer of an
// in-memory driver; every addition finds its nodes, traces the areas on
// both sides, and walks the arcs and areas to move islands and collect
// holes. BM_PlainShapes: GDBCreateShape and GDBSetVertices of the same
// lines on a layer of the same driver. BM_AddTopoArc also writes the
// same lines as plain shapes after its run and reports the ratio of the
// two ("topo/plain").
//
// BM_AddTopoArcToHeld: the layer already holds a grid of n x n cells,
// built as a topology from its lines (as a layer opened with arcs in it
// and built); a second grid as large is added beside it one arc at a
// time, closing its first column of cells against the held grid.
// BM_AddTopoArcAroundDelete: the same, with one held arc deleted halfway
// through the additions. Both report the ratio to the added lines written
// as plain shapes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "base/gdb/topo/topoarea.h"
#include "base/gdb/topo/topobuild.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "memvector.h"

namespace topoedit_bench {

namespace {

constexpr int kFormat = 175;

using namespace memvector;

std::vector<std::vector<GDBVertex>> Grid(int n) {
  std::vector<std::vector<GDBVertex>> lines;
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x < n; ++x) lines.push_back({{double(x), double(y), 0}, {x + 1.0, double(y), 0}});
  for (int x = 0; x <= n; ++x)
    for (int y = 0; y < n; ++y) lines.push_back({{double(x), double(y), 0}, {double(x), y + 1.0, 0}});
  return lines;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Writes the lines as plain shapes on a fresh layer; the seconds it took.
double PlainShapes(FILE* fp, const std::vector<std::vector<GDBVertex>>& lines) {
  Clear();
  GDBLayer_t* layer = GetLayer(fp, 1);
  auto start = std::chrono::steady_clock::now();
  for (const auto& line : lines) {
    int id = GDBCreateShape(layer, -1);
    GDBSetVertices(layer, id, 2, line.data());
  }
  return Seconds(start);
}

struct Layers {
  GDBLayer_t* arcs;
  GDBLayer_t* nodes;
  GDBLayer_t* areas;
};

// The driver's arc, node and area layers, emptied.
Layers Fresh(FILE* fp) {
  Clear();
  return {GetLayer(fp, 1), GetLayer(fp, 2), GetLayer(fp, 3)};
}

// The reference: the same lines as plain shapes, the best of three,
// against the topology's seconds per run.
void ReportAgainstPlain(benchmark::State& state, FILE* fp, const std::vector<std::vector<GDBVertex>>& lines,
                        double topo) {
  state.counters["arcs"] = static_cast<double>(lines.size());
  double plain = PlainShapes(fp, lines);
  for (int again = 0; again < 2; ++again) plain = std::min(plain, PlainShapes(fp, lines));
  state.counters["topo/plain"] = plain > 0 ? topo / static_cast<double>(state.iterations()) / plain : 0;
  Clear();
}

void BM_AddTopoArc(benchmark::State& state) {
  FILE* fp = Handle(kFormat, "topology edit");
  int n = static_cast<int>(state.range(0));
  std::vector<std::vector<GDBVertex>> lines = Grid(n);
  double topo = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Layers t = Fresh(fp);
    // Building an empty layer gives it the fields and links of a topology.
    if (GDBPolig(t.arcs, t.nodes, t.areas, nullptr, nullptr) != 2) state.SkipWithError("no topology");
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    for (const auto& line : lines)
      if (GDBAddTopoArc(t.arcs, 2, line.data()) == -1) state.SkipWithError("arc not added");
    topo += Seconds(start);
    state.PauseTiming();
    if (GDBGetNumShapes(t.areas) != n * n) state.SkipWithError("cells missing");
    state.ResumeTiming();
  }
  ReportAgainstPlain(state, fp, lines, topo);
}
BENCHMARK(BM_AddTopoArc)->Arg(22)->Arg(45)->Arg(70)->Arg(224)->Unit(benchmark::kMillisecond)->Iterations(1);

// The edges of n x n unit cells from x = n to 2 n, without those on
// x = n that the first grid has.
std::vector<std::vector<GDBVertex>> GridBeside(int n) {
  std::vector<std::vector<GDBVertex>> lines;
  for (const auto& line : Grid(n))
    if (line[0].x != 0 || line[1].x != 0)
      lines.push_back({{line[0].x + n, line[0].y, 0}, {line[1].x + n, line[1].y, 0}});
  return lines;
}

void AddToHeld(benchmark::State& state, bool deleteOne) {
  FILE* fp = Handle(kFormat, "topology edit");
  const int n = static_cast<int>(state.range(0));
  const std::vector<std::vector<GDBVertex>> held = Grid(n), added = GridBeside(n);
  double topo = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Layers t = Fresh(fp);
    for (const auto& line : held) GDBSetVertices(t.arcs, GDBCreateShape(t.arcs, -1), 2, line.data());
    if (GDBPolig(t.arcs, t.nodes, t.areas, nullptr, nullptr) != 2 || GDBGetNumShapes(t.areas) != n * n)
      state.SkipWithError("no topology");
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    for (size_t k = 0; k < added.size(); ++k) {
      if (deleteOne && k == added.size() / 2 && !TARC_DeleteTopoArcAndArea(t.arcs, GDBGetFirst(t.arcs)))
        state.SkipWithError("arc not deleted");
      if (GDBAddTopoArc(t.arcs, 2, added[k].data()) == -1) state.SkipWithError("arc not added");
    }
    topo += Seconds(start);
    state.PauseTiming();
    if (GDBGetNumShapes(t.areas) != 2 * n * n - (deleteOne ? 1 : 0)) state.SkipWithError("cells missing");
    state.ResumeTiming();
  }
  ReportAgainstPlain(state, fp, added, topo);
}

void BM_AddTopoArcToHeld(benchmark::State& state) { AddToHeld(state, false); }
BENCHMARK(BM_AddTopoArcToHeld)->Arg(22)->Arg(70)->Arg(224)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AddTopoArcAroundDelete(benchmark::State& state) { AddToHeld(state, true); }
BENCHMARK(BM_AddTopoArcAroundDelete)->Arg(22)->Arg(70)->Arg(224)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PlainShapes(benchmark::State& state) {
  FILE* fp = Handle(kFormat, "topology edit");
  std::vector<std::vector<GDBVertex>> lines = Grid(static_cast<int>(state.range(0)));
  for (auto _ : state) state.SetIterationTime(PlainShapes(fp, lines));
  state.counters["arcs"] = static_cast<double>(lines.size());
  Clear();
}
BENCHMARK(BM_PlainShapes)->Arg(22)->Arg(45)->Arg(70)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

}  // namespace topoedit_bench
