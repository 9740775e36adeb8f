// A strip-wise copy of one 20,000 x 20,000 32R channel (1.6 GB) from one
// ZYQDSK file to another, against dd copying the source file's bytes with
// 1 MiB blocks in the same run. Both write to a new file (the copy's made
// with "NOZERO", so neither pays for a zero fill); the source is read warm
// from the page cache by both. The files lie in the run's folder under
// $TMPDIR and are removed at exit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/raster/multichancopy.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "benchdir.h"

namespace multichancopy_bench {

namespace {

const int kSide = 20000;
const int kStrip = 52;
const int64_t kBytes = int64_t{kSide} * kSide * 4;

std::string PathOf(const char* what) { return BenchDir() + "/" + what + ".zyq"; }

FILE* CreateEmpty(const std::string& path) {
  std::remove(path.c_str());
  gbSuppressIDBCreateGeoref = 1;
  return IDBCreate(path.c_str(), kSide, kSide, 0, 0, 0, 1, "BAND NOZERO");
}

// The source, written once per run.
const std::string& Source() {
  static const std::string path = [] {
    std::string p = PathOf("source");
    FILE* fp = CreateEmpty(p);
    std::vector<float> strip(static_cast<size_t>(kSide) * kStrip);
    const int channel = 1;
    for (int y = 0; y < kSide; y += kStrip) {
      const int rows = std::min(kStrip, kSide - y);
      for (size_t i = 0; i < strip.size(); ++i) strip[i] = static_cast<float>(y + i % 9973);
      IDBRealChanIO(fp, 1, 0, y, kSide, rows, strip.data(), kSide, rows, 1, &channel);
    }
    IDBClose(fp);
    return p;
  }();
  return path;
}

void BM_MultiChanCopy(benchmark::State& state) {
  FILE* source = IDBOpen(Source().c_str(), "r");
  const int channel = 1;
  for (auto _ : state) {
    state.PauseTiming();
    FILE* destination = CreateEmpty(PathOf("copy"));
    state.ResumeTiming();
    if (!GDBMultiChanCopy(source, nullptr, &channel, destination, nullptr, &channel, 1, 0, nullptr, nullptr, nullptr,
                          nullptr))
      std::abort();
    IDBClose(destination);
  }
  IDBClose(source);
  std::remove(PathOf("copy").c_str());
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_Dd(benchmark::State& state) {
  const std::string command = "dd if=" + Source() + " of=" + PathOf("dd") + " bs=1M status=none";
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(PathOf("dd").c_str());
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) std::abort();
  }
  std::remove(PathOf("dd").c_str());
  state.SetBytesProcessed(state.iterations() * kBytes);
}

#define ZYQ_RUNS \
  ->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(BM_Dd) ZYQ_RUNS;
BENCHMARK(BM_MultiChanCopy) ZYQ_RUNS;

}  // namespace

}  // namespace multichancopy_bench

#undef ZYQ_RUNS
