// The frequency-domain field filter: FFTAndFilter (an upward continuation)
// of an 8,192 x 8,192 channel against numpy's fft2, the same multiplier
// and ifft2 over the same values, timed in the same run by fft2d_bench.py
// beside it; the ratio case gives our seconds over numpy's. Needs
// python3-numpy; the reference is skipped without it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/raster/fft2d.h"
#include "benchdir.h"
#include "selftimed.h"

namespace fft2d_bench {

namespace {

const int kSide = 8192;
const float kPixel = 25, kHeight = 100;

// The field in channel 1 of a native file, and as raw 32-bit reals for
// numpy; made once, outside the timing.
const std::string& Field() {
  static const std::string path = [] {
    const std::string file = BenchDir() + "/field.zyq";
    IDBRegister();
    FILE* fp = IDBCreate(file.c_str(), kSide, kSide, 0, 0, 0, 2, "BAND");
    std::FILE* raw = std::fopen((BenchDir() + "/field.raw").c_str(), "wb");
    if (!fp || !raw) std::abort();
    std::vector<float> line(kSide);
    const int one = 1;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) line[x] = static_cast<float>(((x * 7 + y * 13) % 101) + 0.01 * x - 0.02 * y);
      GDBRealChanIO(fp, 1, 0, y, kSide, 1, line.data(), kSide, 1, 1, &one);
      std::fwrite(line.data(), sizeof(float), line.size(), raw);
    }
    std::fclose(raw);
    IDBClose(fp);
    return file;
  }();
  return path;
}

double gOurs = -1, gNumpy = -1;

void BM_FFTAndFilter(benchmark::State& state) {
  FILE* fp = IDBOpen(Field().c_str(), "r+");
  FFTFilterParms_t p{};
  p.kind = FFT_CONTINUATION, p.pixelWidth = kPixel, p.pixelHeight = kPixel, p.height = kHeight;
  const int window[4] = {0, 0, kSide, kSide}, one = 1, two = 2;
  gOurs = TimedBody(state, [&] {
    if (!FFTAndFilter(fp, &one, window, fp, &two, window, nullptr, &p, nullptr, nullptr)) std::abort();
  });
  IDBClose(fp);
}

void BM_NumpyFFTFilter(benchmark::State& state) {
  Field();
  gNumpy = SelfTimedCommand(state,
                            std::string("/usr/bin/python3 ") + ZYQ_FFT2D_SCRIPT + " '" + BenchDir() + "/field.raw' " +
                                std::to_string(kSide) + " " + std::to_string(kPixel) + " " + std::to_string(kHeight),
                            "python3 with numpy");
}

void BM_FFTFilterRatio(benchmark::State& state) { ReportRatio(state, gOurs, gNumpy, "ours/numpy"); }

BENCHMARK(BM_FFTAndFilter)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumpyFFTFilter)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FFTFilterRatio)->Iterations(1);

}  // namespace

}  // namespace fft2d_bench
