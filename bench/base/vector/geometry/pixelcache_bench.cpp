// The tuple-keyed hash table as a unique-condition overlay uses it: the
// three channel values of 2 x 10^6 pixels (about 60,000 distinct
// combinations) looked up and given sequential ids, kind 1, sized one
// bucket for every five pixels, against std::unordered_map keyed by the
// same tuples. Reports "ours_over_unordered_map" from the same run.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "base/vector/geometry/pixelcache.h"

namespace pixelcache_bench {

namespace {

using Clock = std::chrono::steady_clock;
using Tuple = std::array<int32_t, 3>;

constexpr int kPixels = 2000000;

const std::vector<Tuple>& Pixels() {
  static const std::vector<Tuple> pixels = [] {
    std::mt19937 rng(182);
    std::uniform_int_distribution<int32_t> band(0, 39);
    std::vector<Tuple> p(kPixels);
    for (Tuple& t : p) t = {band(rng), band(rng), band(rng) % 38};
    return p;
  }();
  return pixels;
}

struct TupleHash {
  size_t operator()(const Tuple& t) const {
    uint64_t h = 1469598103934665603ull;
    for (int32_t v : t) h = (h ^ static_cast<uint32_t>(v)) * 1099511628211ull;
    return static_cast<size_t>(h);
  }
};

double gOurs = 0;

void BM_PixelCacheIds(benchmark::State& state) {
  int64_t sum = 0;
  for (auto _ : state) {
    auto from = Clock::now();
    pixelCache cache;
    cache.Initialize(PIXELKEY_INT_ID, 3, kPixels / 5);
    for (const Tuple& t : Pixels()) {
      double id = cache.Find(t.data());
      if (id == pixelCache::kNotFound) id = cache.InsertNext(t.data());
      sum += static_cast<int64_t>(id);
    }
    double s = std::chrono::duration<double>(Clock::now() - from).count();
    state.SetIterationTime(s);
    gOurs += s / 3;
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_PixelCacheIds)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_UnorderedMapIds(benchmark::State& state) {
  int64_t sum = 0;
  double total = 0;
  for (auto _ : state) {
    auto from = Clock::now();
    std::unordered_map<Tuple, int32_t, TupleHash> map;
    map.reserve(kPixels / 5);
    int32_t next = 0;
    for (const Tuple& t : Pixels()) {
      auto it = map.try_emplace(t, next + 1).first;
      if (it->second == next + 1) ++next;
      sum += it->second;
    }
    double s = std::chrono::duration<double>(Clock::now() - from).count();
    state.SetIterationTime(s);
    total += s;
  }
  benchmark::DoNotOptimize(sum);
  if (total > 0 && gOurs > 0) state.counters["ours_over_unordered_map"] = gOurs / (total / 3);
}
BENCHMARK(BM_UnorderedMapIds)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

}  // namespace pixelcache_bench
