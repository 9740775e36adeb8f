// The runtime's allocator (tracking on and off) against malloc/free on the
// same mix of small allocations and frees, and the console writer against
// fwrite of the same progress lines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "base/low/console.h"
#include "base/low/debugheap.h"
#include "base/low/impinfo.h"

namespace debugheap_bench {

namespace {

const int kOperations = 1000000;
const int kLive = 1024;

struct Mix {
  std::vector<int> slot;
  std::vector<int> size;
};

// Each operation frees what a slot holds (when anything) and allocates
// 8 to 2,000 bytes into it, small sizes more often.
const Mix& Operations() {
  static Mix mix;
  if (mix.slot.empty()) {
    std::mt19937 rng(4242);
    for (int i = 0; i < kOperations; ++i) {
      mix.slot.push_back(static_cast<int>(rng() % kLive));
      int r = static_cast<int>(rng() % 100);
      mix.size.push_back(r < 70 ? 8 + static_cast<int>(rng() % 56) : 64 + static_cast<int>(rng() % 1936));
    }
  }
  return mix;
}

template <class Alloc, class Free>
void RunMix(benchmark::State& state, Alloc alloc, Free release) {
  const Mix& mix = Operations();
  std::vector<void*> live(kLive, nullptr);
  for (auto _ : state) {
    for (int i = 0; i < kOperations; ++i) {
      void*& p = live[static_cast<size_t>(mix.slot[static_cast<size_t>(i)])];
      if (p) release(p);
      p = alloc(mix.size[static_cast<size_t>(i)]);
      static_cast<char*>(p)[0] = 1;
    }
    for (void*& p : live) {
      if (p) release(p);
      p = nullptr;
    }
  }
}

void BM_Malloc(benchmark::State& state) {
  RunMix(
      state, [](int n) { return std::malloc(static_cast<size_t>(n)); }, [](void* p) { std::free(p); });
}
BENCHMARK(BM_Malloc)->Unit(benchmark::kMillisecond);

void BM_HeapTracked(benchmark::State& state) {
  IMPInitialized = 1;
  RunMix(
      state, [](int n) { return HMalloc(n); }, [](void* p) { HFree(p); });
}
BENCHMARK(BM_HeapTracked)->Unit(benchmark::kMillisecond);

// Runs after the tracked case: switching tracking off is for good.
void BM_HeapUntracked(benchmark::State& state) {
  IMPInitialized = 1;
  HMDebugLevel(0);
  RunMix(
      state, [](int n) { return HMalloc(n); }, [](void* p) { HFree(p); });
}
BENCHMARK(BM_HeapUntracked)->Unit(benchmark::kMillisecond);

const int kLines = 100000;

std::vector<std::string> ProgressLines() {
  std::vector<std::string> lines;
  char line[128];
  for (int i = 0; i < kLines; ++i) {
    std::snprintf(line, sizeof line, "\033[1A(TASK    %3d%%) - Resampling channel %d\n", i % 101, i % 7);
    lines.push_back(line);
  }
  return lines;
}

void BM_FwriteLines(benchmark::State& state) {
  std::vector<std::string> lines = ProgressLines();
  FILE* out = std::fopen("/dev/null", "w");
  for (auto _ : state)
    for (const std::string& l : lines) {
      std::fwrite(l.data(), 1, l.size(), out);
      std::fflush(out);
    }
  std::fclose(out);
}
BENCHMARK(BM_FwriteLines)->Unit(benchmark::kMillisecond);

void BM_AParseLines(benchmark::State& state) {
  std::vector<std::string> lines = ProgressLines();
  FILE* out = std::fopen("/dev/null", "w");
  for (auto _ : state)
    for (const std::string& l : lines) AParseStream(out, l.c_str());
  std::fclose(out);
}
BENCHMARK(BM_AParseLines)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace debugheap_bench
