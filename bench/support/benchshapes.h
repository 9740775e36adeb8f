// The number of shapes the vector benchmarks work on: 10^6, or
// ZYQ_BENCH_SHAPES when it holds a positive number (a quicker trial run).
#pragma once

#include <cstdlib>

inline int BenchShapes() {
  static const int count = [] {
    const char* text = std::getenv("ZYQ_BENCH_SHAPES");
    int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 1000000;
  }();
  return count;
}
