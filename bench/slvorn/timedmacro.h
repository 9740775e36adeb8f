// Runs a script text with RunMacro once per iteration of a manually timed
// benchmark and answers the mean seconds of a run, or -1 when the script
// fails (the benchmark then reports the script's error).
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "cv/shellbase/scriptrun.h"
#include "slvorn/vornsession.h"
#include "slvorn/vornsymbols.h"
#include "standins.h"

inline double TimedMacro(benchmark::State& state, const std::string& text) {
  InitSymbolTable();
  vornstandins::Reset();
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const char* error = RunMacro(text.c_str(), VORNCurrentSession());
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (error) {
      state.SkipWithError(error);
      vornstandins::DestroySessions();
      return -1;
    }
    state.SetIterationTime(s);
    total += s;
  }
  vornstandins::DestroySessions();
  return total / static_cast<double>(state.iterations());
}
