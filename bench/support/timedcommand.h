// Times a reference program run once per benchmark iteration, its output
// removed before each run.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

// The mean seconds of one run, or -1 (the benchmark then skipped with an
// error naming what failed).
inline double TimedCommand(benchmark::State& state, const std::string& command, const std::string& output,
                           const char* what) {
  double total = 0;
  for (auto _ : state) {
    std::filesystem::remove(output);
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError((std::string(what) + " failed").c_str());
      return -1;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    total += s;
    state.SetIterationTime(s);
  }
  return state.iterations() ? total / state.iterations() : -1;
}
