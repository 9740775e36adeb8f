// Creating a new native file as the creation panel does (four 8-bit
// channels of 20,000 x 20,000 pixels, band interleaved, zero filled)
// against gdal_create making an ENVI file of the same size in the same
// run; each repetition reports both times and their ratio (native / ENVI).
// ZYQ_BENCH_CREATE_SIDE sets a smaller side for a quick run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "benchdir.h"

namespace createnative_bench {

namespace {

int Side() {
  const char* side = std::getenv("ZYQ_BENCH_CREATE_SIDE");
  const int asked = side ? std::atoi(side) : 0;
  return asked > 0 ? asked : 20000;
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_NativeAgainstEnvi(benchmark::State& state) {
  const int side = Side();
  const std::string native = BenchDir() + "/created.zyq", envi = BenchDir() + "/created.img";
  const std::string command = "gdal_create -q -of ENVI -ot Byte -bands 4 -outsize " + std::to_string(side) + " " +
                              std::to_string(side) + " '" + envi + "'";
  double nativeTotal = 0, enviTotal = 0;
  for (auto _ : state) {
    std::filesystem::remove(native);
    std::filesystem::remove(envi);
    std::filesystem::remove(BenchDir() + "/created.hdr");
    auto start = std::chrono::steady_clock::now();
    FILE* made = IDBCreate(native.c_str(), side, side, 4, 0, 0, 0, "BAND");
    if (!made) return state.SkipWithError("IDBCreate failed");
    GDBClose(made);
    const double nativeSeconds = Seconds(start);
    start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return state.SkipWithError("gdal_create failed");
    const double enviSeconds = Seconds(start);
    nativeTotal += nativeSeconds;
    enviTotal += enviSeconds;
    state.SetIterationTime(nativeSeconds);
  }
  std::filesystem::remove(native);
  std::filesystem::remove(envi);
  state.counters["native_s"] = nativeTotal / static_cast<double>(state.iterations());
  state.counters["envi_s"] = enviTotal / static_cast<double>(state.iterations());
  state.counters["ratio"] = enviTotal > 0 ? nativeTotal / enviTotal : 0;
}

}  // namespace

BENCHMARK(BM_NativeAgainstEnvi)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace createnative_bench
