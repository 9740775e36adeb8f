// Converting vertices from ground to pixel units.
//
// BM_MapVecToPix: MAPaVec2aPix over 10^6 vertices of one map layer (paper,
// window and layer scales, reverse y on).
// BM_PlainAffine: the same vertices through a hand-written loop of one
// multiply and one add per axis, the floor any conversion can reach.
// Compare the two times.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "base/omxrst/mapscale.h"

namespace mapscale_bench {

namespace {

constexpr int kVertices = 1000000;

std::vector<GDBVertex> Vertices() {
  std::vector<GDBVertex> v(kVertices);
  for (int i = 0; i < kVertices; ++i) v[i] = {1000.0 + (i % 1000), 1000.0 + (i / 1000), 0};
  return v;
}

void BM_MapVecToPix(benchmark::State& state) {
  const double paper[4] = {0, 0, 100, 100}, vector[4] = {1000, 1000, 2000, 2000};
  MAPScaleInfo_t* info = MAPScaleBuildInfo(paper, paper, 1000, 1000);
  MAPSetLayerExtents(info, 0, paper, vector);
  const std::vector<GDBVertex> in = Vertices();
  std::vector<GDBVertex> out(kVertices);
  for (auto _ : state) {
    MAPaVec2aPix(info, 0, kVertices, in.data(), out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  MAPScaleDestroyInfo(info);
  state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_MapVecToPix)->Unit(benchmark::kMillisecond);

void BM_PlainAffine(benchmark::State& state) {
  const std::vector<GDBVertex> in = Vertices();
  std::vector<GDBVertex> out(kVertices);
  volatile double ax = 1, bx = -1000, ay = -1, by = 2000;
  const double xa = ax, xb = bx, ya = ay, yb = by;
  for (auto _ : state) {
    for (int i = 0; i < kVertices; ++i) out[i] = {in[i].x * xa + xb, in[i].y * ya + yb, 0};
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_PlainAffine)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace mapscale_bench
