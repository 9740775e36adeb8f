// A million geographic points through the projection engine into UTM and
// into Lambert Conformal Conic, one engine call per point as the
// transformation layer makes them. Compare by hand with PROJ's cs2cs over
// the same points (see the README of this benchmark's results).
#include <benchmark/benchmark.h>

#include <vector>

#include "base/proj/gctpconv.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"

namespace proj_bench {

namespace {

const int kPoints = 1000000;

// 1000 x 1000 points over 120 W - 114 W and 30 N - 40 N.
const std::vector<double>& Points() {
  static std::vector<double> pts = [] {
    std::vector<double> v;
    v.reserve(2 * kPoints);
    for (int i = 0; i < 1000; i++)
      for (int j = 0; j < 1000; j++) {
        v.push_back(-120 + 6.0 * j / 1000);
        v.push_back(30 + 10.0 * i / 1000);
      }
    return v;
  }();
  return pts;
}

void Run(benchmark::State& state, ProjInfo_t target) {
  ProjInfo_t geo;
  Geosys2ProjInfo(&geo, "LONG/LAT    E012", 0, 0, 1, 1);
  const std::vector<double>& pts = Points();
  for (auto _ : state) {
    double sx = 0, sy = 0;
    for (int k = 0; k < kPoints; k++) {
      double x, y;
      GCTPEngineTransform(&geo, 1000, pts[2 * k], pts[2 * k + 1], &target, 1001, &x, &y);
      sx += x;
      sy += y;
    }
    benchmark::DoNotOptimize(sx);
    benchmark::DoNotOptimize(sy);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_GeographicToUTM(benchmark::State& state) {
  ProjInfo_t utm;
  Geosys2ProjInfo(&utm, "UTM    11   E012", 0, 0, 1, 1);
  Run(state, utm);
}

void BM_GeographicToLCC(benchmark::State& state) {
  ProjInfo_t lcc;
  Geosys2ProjInfo(&lcc, "LCC         E012", 0, 0, 1, 1);
  lcc.parms[2] = -117;
  lcc.parms[3] = 23;
  lcc.parms[4] = 33;
  lcc.parms[5] = 45;
  Run(state, lcc);
}

}  // namespace

BENCHMARK(BM_GeographicToUTM)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeographicToLCC)->Unit(benchmark::kMillisecond);

}  // namespace proj_bench
