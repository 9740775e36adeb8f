// Times a reference program that measures itself: run once per benchmark
// iteration, it prints the seconds of the part being compared, so that its
// own start-up is not counted.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

// The mean of the seconds printed, or -1 (the benchmark then skipped with
// an error naming what failed).
inline double SelfTimedCommand(benchmark::State& state, const std::string& command, const char* what) {
  double total = 0;
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "r");
    double seconds = -1;
    if (!pipe || std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
    if (pipe) pclose(pipe);
    if (seconds < 0) {
      state.SkipWithError((std::string(what) + " did not run").c_str());
      return -1;
    }
    state.SetIterationTime(seconds);
    total += seconds;
  }
  return state.iterations() ? total / static_cast<double>(state.iterations()) : -1;
}

// The ratio case of a pair timed in the same run: ours over the
// reference's seconds, under the counter name given.
inline void ReportRatio(benchmark::State& state, double ours, double reference, const char* counter) {
  for (auto _ : state) {
  }
  if (ours <= 0 || reference <= 0) return state.SkipWithError("a side did not run");
  state.counters[counter] = ours / reference;
}

// Times the body once per benchmark iteration (the case runs on manual
// time) and answers the mean seconds of one run, or -1 without runs.
template <class Body>
double TimedBody(benchmark::State& state, Body body) {
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    body();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(s);
    total += s;
  }
  return state.iterations() ? total / static_cast<double>(state.iterations()) : -1;
}
