// Seconds elapsed on the steady clock, for benchmarks that time their own
// part and the reference's in the same run.
#pragma once

#include <chrono>

using BenchClock = std::chrono::steady_clock;

inline double SecondsSince(BenchClock::time_point from) {
  return std::chrono::duration<double>(BenchClock::now() - from).count();
}
