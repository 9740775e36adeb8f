// Cost spreading of the cost-distance engine over a 5,000 x 5,000 random
// cost raster from 100 starts, against scikit-image's MCP_Geometric over
// the same costs and starts in the same run (timed inside Python, reading
// included in neither). BM_Ratio reports ours/reference.
// ZYQ_BENCH_COSTDIST_SIZE sets another size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "model/sprparams.h"

namespace costdistance_bench {

namespace {

// The cases run in the order they are registered and hand state on through globals and files in
// /tmp. The spreading case draws the costs and start cells, times the engine and leaves gOurs,
// gStarts and the raw cost file behind. The Python case reads those, stores gReference and deletes
// the raw file, and the ratio case divides the two times. The later cases therefore need the first
// to have run in the same process, with the same size.
double gOurs = 0, gReference = 0;

// atoi yields 0 for text that is not a number, so "abc", "0" and "-5" fall back to 5000 just as an
// unset variable does.
int Size() {
  const char* given = std::getenv("ZYQ_BENCH_COSTDIST_SIZE");
  return given && std::atoi(given) > 0 ? std::atoi(given) : 5000;
}

// The process id keeps simultaneous runs apart, while equal arguments give the same path
// throughout one process, which is how a later case finds an earlier one's files.
std::string Name(const char* what, const char* extension = ".zyq") {
  return "/tmp/costdistance_bench_" + std::to_string(getpid()) + "_" + what + extension;
}

// Start cells as (column, row), counted from 0. They are drawn independently, so a cell may occur
// twice.
std::vector<std::pair<int, int>> gStarts;

// The cost raster (also as raw reals for the reference), the start raster
// and an empty distance raster.
void MakeInputs(int size) {
  IDBRegister();
  // The fixed seed repeats the same costs and starts from run to run. The starts are drawn first,
  // so changing their number also changes the costs.
  std::mt19937 random(55);
  std::uniform_real_distribution<float> cost(0.5f, 10.0f);
  std::uniform_int_distribution<int> place(0, size - 1);
  gStarts.clear();
  for (int k = 0; k < 100; ++k) gStarts.emplace_back(place(random), place(random));
  // Every line of the cost raster is written below, but the start raster gets only its start
  // cells, so the rest of it keeps what creation put there.
  FILE* costs = GDBCreate(3, Name("cost").c_str(), size, size, 1, 4, "BAND NOZERO");
  FILE* starts = GDBCreate(3, Name("start").c_str(), size, size, 1, 4, "BAND");
  FILE* raw = std::fopen(Name("cost", ".f32").c_str(), "wb");
  std::vector<float> line(static_cast<size_t>(size)), zero(static_cast<size_t>(size));
  int channel = 1;
  for (int y = 0; y < size; ++y) {
    for (float& v : line) v = cost(random);
    GDBRealChanIO(costs, 1, 0, y, size, 1, line.data(), size, 1, 1, &channel);
    // Both sides get the same floats: the raw file is the rows one after another without a header,
    // which the script reshapes to size by size.
    std::fwrite(line.data(), sizeof(float), line.size(), raw);
  }
  std::fclose(raw);
  for (auto [x, y] : gStarts) {
    float one = 1;
    GDBRealChanIO(starts, 1, x, y, 1, 1, &one, 1, 1, 1, &channel);
  }
  GDBClose(costs);
  GDBClose(starts);
}

void BM_SPRCostSpreading(benchmark::State& state) {
  const int size = Size();
  MakeInputs(size);
  for (auto _ : state) {
    // A new distance raster for each iteration, made before the clock starts, keeps earlier
    // results and the cost of creation out of the measurement.
    GDBClose(GDBCreate(3, Name("distance").c_str(), size, size, 1, 4, "BAND"));
    FILE* start = GDBOpen(Name("start").c_str(), "r");
    FILE* cost = GDBOpen(Name("cost").c_str(), "r");
    FILE* distance = GDBOpen(Name("distance").c_str(), "r+");
    SPRDistanceParams* params = SPRCreateDistanceParams();
    params->startFile = start;
    params->startLayer = 1;
    params->weightingFile = cost;
    params->weightingLayer = 1;
    params->distanceFile = distance;
    params->distanceLayer = 1;
    const auto begin = std::chrono::steady_clock::now();
    const int ok = SPRCalcDistance(params);
    // Syncing before the clock is read charges the engine for output that is still waiting to be
    // written.
    GDBSync(distance);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    state.SetIterationTime(seconds);
    gOurs = seconds;
    std::free(params);
    GDBClose(start);
    GDBClose(cost);
    GDBClose(distance);
    unlink(Name("distance").c_str());
    if (!ok) state.SkipWithError("the spreading failed");
  }
  // The raw cost file stays, because the Python reference has yet to read it.
  unlink(Name("start").c_str());
  unlink(Name("cost").c_str());
}

void BM_MCPGeometricReference(benchmark::State& state) {
  const int size = Size();
  std::string starts;
  // numpy indexes by row and then column, so the pair is swapped: the start (12, 7) becomes
  // "(7,12),". Python accepts the trailing comma in the list.
  for (auto [x, y] : gStarts) starts += "(" + std::to_string(y) + "," + std::to_string(x) + "),";
  const std::string script = Name("mcp", ".py");
  if (FILE* f = std::fopen(script.c_str(), "w")) {
    // Building the MCP_Geometric object is timed along with find_costs, the imports and the
    // conversion to float64 are not. The seconds are all the script prints, as the fscanf below
    // expects.
    std::fprintf(f,
                 "import time, numpy as n, skimage.graph as g\n"
                 "c = n.fromfile('%s', n.float32).astype(n.float64).reshape(%d, %d)\n"
                 "t = time.perf_counter()\n"
                 "m = g.MCP_Geometric(c, fully_connected=True)\n"
                 "d, _ = m.find_costs([%s])\n"
                 "print(time.perf_counter() - t)\n",
                 Name("cost", ".f32").c_str(), size, size, starts.c_str());
    std::fclose(f);
  }
  for (auto _ : state) {
    FILE* run = popen(("/usr/bin/python3 '" + script + "' 2>/dev/null").c_str(), "r");
    double seconds = 0;
    // With stderr discarded, a failed import leaves no output at all, so fscanf converts nothing
    // and the case is reported as skipped.
    if (!run || std::fscanf(run, "%lf", &seconds) != 1) state.SkipWithError("scikit-image did not run");
    if (run) pclose(run);
    // The benchmark gets a tiny positive time after a failure, while gReference stays 0 and so
    // tells BM_Ratio that there is no reference.
    state.SetIterationTime(seconds > 0 ? seconds : 1e-9);
    gReference = seconds;
  }
  unlink(script.c_str());
  unlink(Name("cost", ".f32").c_str());
}

void BM_Ratio(benchmark::State& state) {
  for (auto _ : state) {
  }
  state.counters["engine/MCP_Geometric"] = gReference > 0 ? gOurs / gReference : 0;
}

}  // namespace

BENCHMARK(BM_SPRCostSpreading)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MCPGeometricReference)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace costdistance_bench
