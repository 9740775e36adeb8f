// 10^6 checks of typed real numbers with ValidateRealText (range check, no
// report) against strtod reading the same texts. The reference reports
// the ratio of our time to its own as "ours/strtod".
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gearkit/validate.h"

namespace validate_bench {

namespace {

constexpr int kTexts = 1000000;

// What users type into size and range fields.
const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> t;
    t.reserve(kTexts);
    char text[64];
    for (int i = 0; i < kTexts; ++i) {
      switch (i % 4) {
        case 0:
          std::snprintf(text, sizeof text, "%d", i % 1000);
          break;
        case 1:
          std::snprintf(text, sizeof text, " %.3f ", i * 0.001);
          break;
        case 2:
          std::snprintf(text, sizeof text, "%.2e", i * 1.5);
          break;
        default:
          std::snprintf(text, sizeof text, "-%d.%d", i % 97, i % 13);
          break;
      }
      t.push_back(text);
    }
    return t;
  }();
  return texts;
}

// The checks trim in place: each pass works on fresh copies, made outside
// the timed loop.
double OursOnce(std::vector<std::string>& work) {
  work = Texts();
  const auto start = std::chrono::steady_clock::now();
  int valid = 0;
  for (std::string& text : work) valid += ValidateRealText(nullptr, &text[0], -1e9, 1e9, 0);
  benchmark::DoNotOptimize(valid);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double StrtodOnce() {
  const auto start = std::chrono::steady_clock::now();
  double sum = 0;
  for (const std::string& text : Texts()) sum += std::strtod(text.c_str(), nullptr);
  benchmark::DoNotOptimize(sum);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ValidateRealText(benchmark::State& state) {
  std::vector<std::string> work;
  for (auto _ : state) state.SetIterationTime(OursOnce(work));
  state.SetItemsProcessed(state.iterations() * kTexts);
}

void BM_Strtod(benchmark::State& state) {
  std::vector<std::string> work;
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    const double t = StrtodOnce();
    state.SetIterationTime(t);
    theirs += t;
    ours += OursOnce(work);
  }
  state.counters["ours/strtod"] = theirs > 0 ? ours / theirs : 0;
  state.SetItemsProcessed(state.iterations() * kTexts);
}

BENCHMARK(BM_ValidateRealText)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Strtod)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace validate_bench
