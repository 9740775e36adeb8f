// The radix-2 Fourier transform: FFT1D of 2^20 complex values against
// numpy.fft.fft of the same values, timed in the same run by
// transforms_bench.py beside it. The reference case gives its processor
// time over ours. Needs python3-numpy; the reference is skipped without it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "base/raster/transforms.h"
#include "benchdir.h"
#include "commandtext.h"

namespace transforms_bench {

namespace {

const int kLength = 1 << 20;

// Counts CPU time of the whole process, all threads together, so time spent waiting is left out.
// Only the difference of two calls has a meaning.
double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// The first call builds the values and writes the same doubles to values.raw, which the Python
// script is given; later calls return the same vector.
const std::vector<double>& Values() {
  static const std::vector<double> v = [] {
    std::vector<double> values(2 * static_cast<size_t>(kLength));
    unsigned s = 7;
    for (double& x : values) {
      s = s * 1103515245u + 12345u;
      // Sixteen bits of s become a value from -0.5 (bits 0) to 0.5 (bits 65535).
      x = ((s >> 8) & 0xffff) / 65535.0 - 0.5;
    }
    std::FILE* f = std::fopen((BenchDir() + "/values.raw").c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(values.data(), sizeof(double), values.size(), f);
    std::fclose(f);
    return values;
  }();
  return v;
}

// Seconds of the latest FFT1D iteration. It stays 0 if BM_FFT1D has not run before in this
// process, and then no ratio is reported.
double gOurs = 0;

void BM_FFT1D(benchmark::State& state) {
  std::vector<double> sine(kLength), cosine(kLength);
  TrigTables(kLength, sine.data(), cosine.data());
  for (auto _ : state) {
    // FFT1D gets a writable buffer, so each iteration takes a new copy, made before the clock is
    // read.
    std::vector<double> v = Values();
    const double start = ProcessSeconds();
    FFT1D(kLength, v.data(), 1, sine.data(), cosine.data());
    const double seconds = ProcessSeconds() - start;
    state.SetIterationTime(seconds);
    gOurs = seconds;
  }
  state.SetItemsProcessed(state.iterations() * kLength);
}

void BM_NumpyFFT(benchmark::State& state) {
  // Called for its side effect: values.raw must exist before the script starts, even when this
  // case runs alone.
  Values();
  for (auto _ : state) {
    const std::string out =
        CommandText(std::string("/usr/bin/python3 ") + ZYQ_TRANSFORMS_SCRIPT + " " + BenchDir() + "/values.raw");
    const double seconds = std::atof(out.c_str());
    // atof gives 0 for text that is not a number, so such output ends here too.
    if (out.empty() || seconds <= 0) {
      state.SkipWithError("python3-numpy is not installed");
      return;
    }
    state.SetIterationTime(seconds);
    if (gOurs > 0) state.counters["ratio_to_ours"] = seconds / gOurs;
  }
  state.SetItemsProcessed(state.iterations() * kLength);
}

BENCHMARK(BM_FFT1D)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_NumpyFFT)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

}  // namespace transforms_bench
