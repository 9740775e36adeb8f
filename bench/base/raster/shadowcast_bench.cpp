// Shaded relief of a 10,000 x 10,000 DEM of 32-bit reals in a native file
// against gdaldem's Zevenbergen-Thorne hillshade of the same elevations
// (an ENVI copy, which GDAL reads), timed in the same run with the same
// spacing, light and elevation step. The last case gives our wall time
// over gdaldem's. Needs gdal-bin; the reference is skipped without it.
// ZYQ_SHADE_BENCH_SIDE makes the DEM smaller for a quick run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/raster/shadedrelief.h"
#include "benchdir.h"
#include "commandtext.h"

namespace shadowcast_bench {

namespace {

int Side() {
  const char* e = std::getenv("ZYQ_SHADE_BENCH_SIDE");
  return e && std::atoi(e) > 2 ? std::atoi(e) : 10000;
}

float Elevation(int x, int y) {
  return static_cast<float>(500 + 120 * std::sin(x / 97.0) * std::cos(y / 131.0) + 0.02 * x + ((x * 7 + y * 13) % 5));
}

// The DEM once, in both files; the native file also takes the result.
FILE* Dem() {
  static FILE* fp = [] {
    IDBRegister();
    const int side = Side();
    FILE* dem = IDBCreate((BenchDir() + "/dem.zyq").c_str(), side, side, 0, 0, 0, 2, "BAND");
    std::FILE* raw = std::fopen((BenchDir() + "/dem.raw").c_str(), "wb");
    if (!dem || !raw) std::abort();
    std::vector<float> row(side);
    const int channel = 1;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) row[x] = Elevation(x, y);
      GDBRealChanIO(dem, 1, 0, y, side, 1, row.data(), side, 1, 1, &channel);
      std::fwrite(row.data(), sizeof(float), side, raw);
    }
    std::fclose(raw);
    std::FILE* hdr = std::fopen((BenchDir() + "/dem.hdr").c_str(), "w");
    std::fprintf(hdr,
                 "ENVI\nsamples = %d\nlines = %d\nbands = 1\nheader offset = 0\nfile type = ENVI Standard\n"
                 "data type = 4\ninterleave = bsq\nbyte order = 0\n"
                 "map info = {Arbitrary, 1, 1, 0, 0, 30, 30, 0, North}\n",
                 side, side);
    std::fclose(hdr);
    return dem;
  }();
  return fp;
}

double gOurs = 0, gGdal = 0;

void BM_ShadowCast(benchmark::State& state) {
  FILE* dem = Dem();
  for (auto _ : state) {
    ShadowCastParams p{};
    p.inputFile = p.outputFile = dem;
    p.inputChannel = 1;
    p.outputChannel = 2;
    p.azimuth = 315;
    p.elevation = 45;
    p.z = 1;
    p.p = p.q = 60;
    p.columns = p.height = Side();
    const auto start = std::chrono::steady_clock::now();
    ShadowCast(&p, nullptr, nullptr);
    gOurs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
}

void BM_Gdaldem(benchmark::State& state) {
  Dem();
  if (CommandText("command -v gdaldem").empty()) return state.SkipWithError("gdaldem is not installed");
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    CommandText("gdaldem hillshade -q -alg ZevenbergenThorne -z 1 -az 315 -alt 45 '" + BenchDir() + "/dem.raw' '" +
                BenchDir() + "/hs.tif'");
    gGdal = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
}

// Our wall time over gdaldem's.
void BM_Ratio(benchmark::State& state) {
  for (auto _ : state) {
  }
  if (gGdal > 0) state.counters["ShadowCast/gdaldem"] = gOurs / gGdal;
}

}  // namespace

BENCHMARK(BM_ShadowCast)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Gdaldem)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace shadowcast_bench
