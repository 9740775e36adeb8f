// Flow routing and cost surfaces over a 10,000 x 10,000 DEM: flow
// directions and flow accumulation of the DEM raster against a vectorised
// numpy D8 pass, and an accumulated cost surface of a weight raster
// (a cheapest-path spreading over the weighting's step costs from the
// centre) against skimage's MCP_Geometric, timed in the same run by
// flowrouting_bench.py beside it. The last case gives our processor time
// over each reference's. Needs numpy and python3-skimage; the reference
// cases are skipped without them. ZYQ_FLOW_BENCH_SIDE makes the rasters
// smaller for a quick run.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "base/raster/ratcost.h"
#include "benchdir.h"
#include "commandtext.h"

namespace flowrouting_bench {

namespace {

int Side() {
  const char* e = std::getenv("ZYQ_FLOW_BENCH_SIDE");
  return e && std::atoi(e) > 0 ? std::atoi(e) : 10000;
}

double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Rolling hills with a little noise, so that flow paths are long and
// ties are few.
float Height(int x, int y) {
  uint32_t noise = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u;
  noise ^= noise >> 15;
  return static_cast<float>(500 + 80 * std::sin(x / 97.0) * std::cos(y / 131.0) - 0.01 * (x + y) +
                            (noise & 255) / 512.0);
}

std::map<std::string, double>& Seconds() {
  static std::map<std::string, double> seconds;
  return seconds;
}

void WriteArrays() {
  static bool written = false;
  if (written) return;
  written = true;
  const int side = Side();
  std::FILE* dem = std::fopen((BenchDir() + "/dem.f32").c_str(), "wb");
  std::FILE* weights = std::fopen((BenchDir() + "/weights.f32").c_str(), "wb");
  if (!dem || !weights) std::abort();
  std::vector<float> line(static_cast<size_t>(side)), weight(static_cast<size_t>(side));
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      line[static_cast<size_t>(x)] = Height(x, y);
      weight[static_cast<size_t>(x)] = 1 + (line[static_cast<size_t>(x)] - 400) / 100;
    }
    std::fwrite(line.data(), 4, line.size(), dem);
    std::fwrite(weight.data(), 4, weight.size(), weights);
  }
  std::fclose(dem);
  std::fclose(weights);
}

// A memory DEM of the heights, buffered by lines.
void FillDEM(RATProcessingImage& dem) {
  for (int y = 0; y < dem.ChanYSize(); ++y)
    for (int x = 0; x < dem.ChanXSize(); ++x) dem.SetValue(x, y, Height(x, y));
}

void BM_FlowDirections(benchmark::State& state) {
  const int side = Side();
  double seconds = 0;
  for (auto _ : state) {
    RATDEM dem(side, side, 10, 10, RAT_BUFFER_LINES, 64, nullptr, "dem");
    FillDEM(dem);
    RATDirection directions(side, side, 10, 10, RAT_NEIGHBOR, RAT_BUFFER_LINES, 64, nullptr, "directions");
    RATNeighbor mask(side, side, 10, 10, 1.0, nullptr, "mask");
    const double start = ProcessSeconds();
    benchmark::DoNotOptimize(dem.CreateFlowDirectionRaster(directions, mask));
    seconds += ProcessSeconds() - start;
  }
  Seconds()["directions"] = seconds / state.iterations();
  state.SetItemsProcessed(state.iterations() * int64_t{side} * side);
}

void BM_FlowAccumulation(benchmark::State& state) {
  const int side = Side();
  double seconds = 0;
  for (auto _ : state) {
    RATDEM dem(side, side, 10, 10, RAT_BUFFER_LINES, 64, nullptr, "dem");
    FillDEM(dem);
    RATNeighbor amounts(4, side, side, 10, 10, RAT_BUFFER_LINES, 64, nullptr, "amounts");
    RATNeighbor cumulative(4, side, side, 10, 10, RAT_BUFFER_LINES, 64, nullptr, "cumulative");
    RATNeighbor mask(side, side, 10, 10, 1.0, nullptr, "mask");
    amounts.FillTheImage(1);
    cumulative.CopyValues(amounts);
    const double start = ProcessSeconds();
    if (dem.SumRaster(amounts, cumulative, mask) != RAT_SUM_OK) return state.SkipWithError("the run failed");
    seconds += ProcessSeconds() - start;
  }
  // Against the same reference as the directions: the D8 pass that an
  // accumulation starts from.
  Seconds()["accumulation"] = seconds / state.iterations();
  state.SetItemsProcessed(state.iterations() * int64_t{side} * side);
}

void BM_AccumulatedCost(benchmark::State& state) {
  const int side = Side();
  double seconds = 0;
  for (auto _ : state) {
    RATNeighbor weights(4, side, side, 1, 1, RAT_BUFFER_LINES, 64, nullptr, "weights");
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) weights.SetValue(x, y, 1 + (Height(x, y) - 400) / 100);
    RATPlanimetricDistance distance(weights, nullptr, "distance");
    RATWeighting cost(weights, distance, nullptr, "cost");
    const double start = ProcessSeconds();
    std::vector<double> sum(static_cast<size_t>(side) * side, DBL_MAX);
    using Entry = std::pair<double, int64_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    const int64_t first = int64_t{side / 2} * side + side / 2;
    sum[static_cast<size_t>(first)] = 0;
    open.emplace(0, first);
    while (!open.empty()) {
      auto [s, i] = open.top();
      open.pop();
      if (s > sum[static_cast<size_t>(i)]) continue;
      const int x = static_cast<int>(i % side), y = static_cast<int>(i / side);
      for (int d = 0; d < 8; ++d) {
        double step = 0;
        if (cost.GetCost(x, y, d, step)) continue;
        int p = x, l = y;
        ShiftPixel(p, l, d);
        const int64_t n = int64_t{l} * side + p;
        if (s + step < sum[static_cast<size_t>(n)]) {
          sum[static_cast<size_t>(n)] = s + step;
          open.emplace(s + step, n);
        }
      }
    }
    seconds += ProcessSeconds() - start;
  }
  Seconds()["cost"] = seconds / state.iterations();
  state.SetItemsProcessed(state.iterations() * int64_t{side} * side);
}

void BM_Reference(benchmark::State& state, const char* name) {
  WriteArrays();
  double total = 0;
  for (auto _ : state) {
    const double seconds =
        std::atof(CommandText(std::string("/usr/bin/python3 ") + ZYQ_FLOWROUTING_SCRIPT + " " + name + " " +
                              std::to_string(Side()) + " " + BenchDir() + " 2>/dev/null")
                      .c_str());
    if (!(seconds > 0)) return state.SkipWithError("the reference did not run (numpy or python3-skimage missing?)");
    state.SetIterationTime(seconds);
    total += seconds;
  }
  Seconds()[std::string("ref_") + name] = total / state.iterations();
}

// Ours over the reference's processor time (below 1: ours is faster).
void BM_Ratios(benchmark::State& state) {
  for (auto _ : state) {
  }
  const std::pair<const char*, const char*> pairs[] = {
      {"directions", "ref_d8"}, {"accumulation", "ref_d8"}, {"cost", "ref_cost"}};
  for (auto [ours, reference] : pairs) {
    const auto a = Seconds().find(ours), b = Seconds().find(reference);
    if (a != Seconds().end() && b != Seconds().end() && b->second > 0) state.counters[ours] = a->second / b->second;
  }
}

}  // namespace

BENCHMARK(BM_FlowDirections)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlowAccumulation)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AccumulatedCost)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Reference, d8, "d8")->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_Reference, cost, "cost")->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Ratios)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace flowrouting_bench
