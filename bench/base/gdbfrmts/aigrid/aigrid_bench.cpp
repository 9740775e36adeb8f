// Reading a 4000 x 4000 ASCII grid of reals through the data access layer's real transfer, in strips, against
// python3-gdal reading the same file whole (ReadAsArray), timed in the same run. The counter "over_gdal" of the
// ratio case gives our time over GDAL's (its interpreter's start included).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/aigrid/aigrid.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "benchdir.h"
#include "timedcommand.h"

namespace aigrid_bench {

namespace {

const int kSize = 4000;
const int kStrip = 200;

double gGdal = 0;

const std::string& GridFile() {
  static std::string path;
  if (path.empty()) {
    RawRegister();
    GRDRegister();
    path = BenchDir() + "/grid.asc";
    std::remove(path.c_str());
    FILE* fp = GRDCreate(path.c_str(), kSize, kSize, 1, 4, "");
    std::vector<float> strip(static_cast<size_t>(kSize) * kStrip);
    const int channel = 1;
    for (int y = 0; fp && y < kSize; y += kStrip) {
      for (size_t i = 0; i < strip.size(); ++i) strip[i] = static_cast<float>((i * 7 + y) % 20000) * 0.25f - 900;
      GDBRealChanIO(fp, 1, 0, y, kSize, kStrip, strip.data(), kSize, kStrip, 1, &channel);
    }
    if (fp) GDBClose(fp);
  }
  return path;
}

void ReadOurs() {
  std::vector<float> strip(static_cast<size_t>(kSize) * kStrip);
  const int channel = 1;
  FILE* fp = GDBOpen(GridFile().c_str(), "r");
  for (int y = 0; fp && y < kSize; y += kStrip)
    GDBRealChanIO(fp, 0, 0, y, kSize, kStrip, strip.data(), kSize, kStrip, 1, &channel);
  if (fp) GDBClose(fp);
}

void BM_GdalReadAsArray(benchmark::State& state) {
  gGdal = TimedCommand(
      state,
      "/usr/bin/python3 -c \"from osgeo import gdal; gdal.Open('" + GridFile() + "').ReadAsArray()\" > /dev/null 2>&1",
      BenchDir() + "/none", "gdal");
}

void BM_Ratio(benchmark::State& state) {
  GridFile();
  std::vector<double> times;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    ReadOurs();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  if (!times.empty() && gGdal > 0) state.counters["over_gdal"] = times[times.size() / 2] / gGdal;
}

BENCHMARK(BM_GdalReadAsArray)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Ratio)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace aigrid_bench
