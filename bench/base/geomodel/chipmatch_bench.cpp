// Chip matching: HVCorrelate of 200 chips of 64 x 64 cut from a 2,048 x
// 2,048 search image (two pyramid levels, coarse window 15, fine window
// 31), against OpenCV's matchTemplate with TM_CCOEFF_NORMED over the whole
// image for each chip, timed in the same run by chipmatch_bench.py beside
// it. The reference case gives its processor time over ours. Needs
// python3-opencv; the reference is skipped without it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "base/geomodel/chipmatch.h"
#include "benchdir.h"
#include "commandtext.h"

namespace chipmatch_bench {

namespace {

const int kSide = 2048, kChip = 64, kChips = 200;

double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Smooth noise: a sum of waves with hashed phases, unlike itself anywhere.
struct Scene {
  std::vector<float> search;
  std::vector<std::vector<float>> chips;
  std::vector<int> x, y;
  Scene() : search(static_cast<size_t>(kSide) * kSide) {
    for (int r = 0; r < kSide; ++r)
      for (int c = 0; c < kSide; ++c) {
        uint32_t h = static_cast<uint32_t>(c / 3) * 2654435761u ^ static_cast<uint32_t>(r / 3) * 40503u;
        h ^= h >> 13;
        search[static_cast<size_t>(r) * kSide + c] = static_cast<float>(100 + 40 * std::sin(c * 0.05 + r * 0.031) +
                                                                        30 * std::cos(c * 0.013 - r * 0.07) + (h & 63));
      }
    for (int k = 0; k < kChips; ++k) {
      x.push_back(40 + (k * 397) % (kSide - kChip - 80));
      y.push_back(40 + (k * 853) % (kSide - kChip - 80));
      std::vector<float> chip(static_cast<size_t>(kChip) * kChip);
      for (int r = 0; r < kChip; ++r)
        for (int c = 0; c < kChip; ++c)
          chip[static_cast<size_t>(r) * kChip + c] = search[static_cast<size_t>(y[k] + r) * kSide + x[k] + c];
      chips.push_back(chip);
    }
    std::FILE* f = std::fopen((BenchDir() + "/search.raw").c_str(), "wb");
    std::FILE* g = std::fopen((BenchDir() + "/chips.raw").c_str(), "wb");
    if (!f || !g) std::abort();
    std::fwrite(search.data(), sizeof(float), search.size(), f);
    for (const auto& chip : chips) std::fwrite(chip.data(), sizeof(float), chip.size(), g);
    std::fclose(f);
    std::fclose(g);
  }
};

const Scene& TheScene() {
  static const Scene scene;
  return scene;
}

double gOurs = 0;

void BM_HVCorrelate(benchmark::State& state) {
  const Scene& s = TheScene();
  int found = 0;
  for (auto _ : state) {
    const double start = ProcessSeconds();
    found = 0;
    for (int k = 0; k < kChips; ++k) {
      float fx = 0, fy = 0;
      HVCorrelate(s.search.data(), kSide, kSide, s.chips[k].data(), kChip, kChip, kChip / 2, kChip / 2, 15, 31, 8,
                  -1e30f, &fx, &fy, nullptr);
      found += std::fabs(fx - (s.x[k] + kChip / 2)) < 0.5 && std::fabs(fy - (s.y[k] + kChip / 2)) < 0.5;
    }
    const double seconds = ProcessSeconds() - start;
    state.SetIterationTime(seconds);
    gOurs = seconds;
  }
  state.counters["found"] = found;
  state.SetItemsProcessed(state.iterations() * kChips);
}

void BM_MatchTemplate(benchmark::State& state) {
  TheScene();
  for (auto _ : state) {
    const std::string out = CommandText(std::string("/usr/bin/python3 ") + ZYQ_CHIPMATCH_SCRIPT + " " + BenchDir());
    const double seconds = std::atof(out.c_str());
    if (out.empty() || seconds <= 0) {
      state.SkipWithError("python3-opencv is not installed");
      return;
    }
    state.SetIterationTime(seconds);
    if (gOurs > 0) state.counters["ratio_to_ours"] = seconds / gOurs;
  }
  state.SetItemsProcessed(state.iterations() * kChips);
}

BENCHMARK(BM_HVCorrelate)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_MatchTemplate)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

}  // namespace chipmatch_bench
