// The spatial filters over 10,000 x 10,000 channels of a native file, 8-bit
// and 32-bit real: mean and median 3 x 3, 7 x 7 and 31 x 31, a separable
// Gaussian of 7 and Sobel, against OpenCV's blur and medianBlur (the mean,
// the 8-bit median) and scipy.ndimage (median_filter of reals, correlate1d
// twice, sobel) on the same array in memory, timed in the same run by
// spatialfilters_bench.py beside it; and Canny edges of an 8,000 x 8,000
// image against OpenCV's Canny (timing only: the kernels differ). The
// 31 x 31 median of reals runs on the first 500 lines, both sides.
// The last case gives our processor time over each reference's. Needs
// python3-scipy and python3-opencv ("tools/install-deps.sh bench"); the
// reference cases are skipped without them. ZYQ_FILTER_BENCH_SIDE makes
// the images smaller for a quick run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/raster/cannyedge.h"
#include "base/raster/spatialfilters.h"
#include "benchdir.h"
#include "commandtext.h"

namespace spatialfilters_bench {

namespace {

const char* const kPython = "/usr/bin/python3";

int Side(int full) {
  const char* e = std::getenv("ZYQ_FILTER_BENCH_SIDE");
  return e && std::atoi(e) > 0 ? std::atoi(e) * full / 10000 : full;
}
int FilterSide() { return Side(10000); }
int CannySide() { return Side(8000); }

double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

uint8_t Pattern(int x, int y) {
  uint32_t noise = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u;
  noise ^= noise >> 15;
  return static_cast<uint8_t>((x / 9 + (y / 13) * 3 + (noise & 15)) & 255);
}

void WriteRaw(const std::string& name, const void* data, size_t bytes, const char* mode = "wb") {
  std::FILE* f = std::fopen((BenchDir() + "/" + name).c_str(), mode);
  if (!f || std::fwrite(data, 1, bytes, f) != bytes) std::abort();
  std::fclose(f);
}

// The native file: channels 1 (8U in), 2 (8U out), 3 (32R in), 4 (32R
// out); the same inputs as raw arrays for the references.
FILE* File() {
  static FILE* fp = [] {
    const int side = FilterSide();
    gbSuppressIDBCreateGeoref = 1;
    FILE* f = IDBCreate((BenchDir() + "/filters.zyq").c_str(), side, side, 2, 0, 0, 2, "BAND");
    gbSuppressIDBCreateGeoref = 0;
    if (!f) std::abort();
    std::vector<float> line(static_cast<size_t>(side));
    std::vector<uint8_t> bytes(static_cast<size_t>(side));
    const int in8 = 1, in32 = 3;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) bytes[x] = Pattern(x, y);
      for (int x = 0; x < side; ++x) line[x] = bytes[x] * 1.5f + 0.25f;
      const char* mode = y ? "ab" : "wb";
      WriteRaw("image8.raw", bytes.data(), bytes.size(), mode);
      WriteRaw("image32.raw", line.data(), line.size() * 4, mode);
      GDBRealChanIO(f, 1, 0, y, side, 1, line.data(), side, 1, 1, &in32);
      for (int x = 0; x < side; ++x) line[x] = bytes[x];
      GDBRealChanIO(f, 1, 0, y, side, 1, line.data(), side, 1, 1, &in8);
    }
    return f;
  }();
  return fp;
}

int Lines(const std::string& name, int type, int k) {
  return name == "median" && type == 32 && k == 31 ? std::min(500, FilterSide()) : FilterSide();
}

std::map<std::string, double>& Seconds() {
  static std::map<std::string, double> seconds;
  return seconds;
}

std::string Key(const std::string& name, int type, int k) {
  return name + std::to_string(type) + "_" + std::to_string(k);
}

void BM_Ours(benchmark::State& state, const char* name) {
  const int type = static_cast<int>(state.range(0)), k = static_cast<int>(state.range(1));
  FILE* fp = File();
  const int side = FilterSide(), lines = Lines(name, type, k);
  const FilterIO_t io{fp, fp, fp, type == 8 ? 1 : 3, type == 8 ? 2 : 4, 0, side, lines, 0, 0, 0, 0};
  std::vector<float> gauss(static_cast<size_t>(k));
  double sum = 0;
  for (int i = 0; i < k; ++i)
    sum += gauss[i] = static_cast<float>(std::exp(-0.5 * std::pow((i - k / 2) / (k / 6.0), 2)));
  for (float& g : gauss) g = static_cast<float>(g / sum);
  const std::string which = name;
  double seconds = 0;
  for (auto _ : state) {
    const double start = ProcessSeconds();
    int ok = 0;
    if (which == "mean") {
      AverageFilterParms_t p{io, k, k, 0, 0, 0, 0, 0, 0};
      ok = AverageFilter(&p, nullptr, nullptr);
    } else if (which == "median") {
      MedianFilterParms_t p{io, k, k, 0, 0, 0, 0, 0, 0};
      ok = MedianFilter(&p, nullptr, nullptr);
    } else if (which == "gaussian") {
      GaussianFilterParms_t p{io, k, k, 0, gauss.data(), nullptr, 0, 0, 0, 0, 0, 0};
      ok = GaussianFilter(&p, nullptr, nullptr);
    } else {
      EdgeFilterParms_t p{io, 3, 3, 0, 1.0f};
      ok = SobelFilter(&p, nullptr, nullptr);
    }
    seconds += ProcessSeconds() - start;
    if (!ok) return state.SkipWithError("the filter failed");
  }
  Seconds()[Key(name, type, k)] = seconds / state.iterations();
  state.SetItemsProcessed(state.iterations() * int64_t{side} * lines);
}

std::string RunReference(const std::string& arguments) {
  return CommandText(std::string(kPython) + " " + ZYQ_SPATIALFILTERS_SCRIPT + " " + arguments + " " + BenchDir() +
                     " 2>/dev/null");
}

void BM_Reference(benchmark::State& state, const char* name) {
  const int type = static_cast<int>(state.range(0)), k = static_cast<int>(state.range(1));
  File();
  const int lines = Lines(name, type, k);
  double total = 0;
  for (auto _ : state) {
    const std::string out = RunReference(std::string(name) + " " + std::to_string(type) + " " + std::to_string(k) +
                                         " " + std::to_string(lines));
    const double seconds = std::atof(out.c_str());
    if (!(seconds > 0))
      return state.SkipWithError("the reference did not run (python3-scipy or python3-opencv missing?)");
    state.SetIterationTime(seconds);
    total += seconds;
  }
  Seconds()[Key(std::string("ref_") + name, type, k)] = total / state.iterations();
  state.SetItemsProcessed(state.iterations() * int64_t{FilterSide()} * lines);
}

void BM_Canny(benchmark::State& state) {
  const int side = CannySide();
  std::vector<uint8_t> image(static_cast<size_t>(side) * side), work;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) image[static_cast<size_t>(y) * side + x] = Pattern(x, y);
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    work = image;
    state.ResumeTiming();
    const double start = ProcessSeconds();
    CannyEdge(side, side, work.data(), 5, nullptr, nullptr, nullptr);
    seconds += ProcessSeconds() - start;
  }
  Seconds()["canny8_5"] = seconds / state.iterations();
  WriteRaw("canny.raw", image.data(), image.size());
  const double reference = std::atof(RunReference("canny 8 5 0").c_str());
  if (reference > 0) Seconds()["ref_canny8_5"] = reference;
  state.SetItemsProcessed(state.iterations() * int64_t{side} * side);
}

// Ours over the reference's processor time, as counters "name type_k"
// (below 1: ours is faster).
void BM_Ratios(benchmark::State& state) {
  for (auto _ : state) {
  }
  for (const auto& [key, seconds] : Seconds()) {
    if (key.rfind("ref_", 0) == 0) continue;
    const auto reference = Seconds().find("ref_" + key);
    if (reference != Seconds().end() && reference->second > 0) state.counters[key] = seconds / reference->second;
  }
}

}  // namespace

#define PAIR(name, ...)                                                                                              \
  BENCHMARK_CAPTURE(BM_Ours, name, #name)->__VA_ARGS__->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime(); \
  BENCHMARK_CAPTURE(BM_Reference, name, #name)                                                                       \
      ->__VA_ARGS__->Iterations(1)                                                                                   \
      ->Unit(benchmark::kMillisecond)                                                                                \
      ->UseManualTime()

PAIR(mean, Args({8, 3})->Args({8, 7})->Args({8, 31})->Args({32, 3})->Args({32, 7})->Args({32, 31}));
PAIR(median, Args({8, 3})->Args({8, 7})->Args({8, 31})->Args({32, 3})->Args({32, 7})->Args({32, 31}));
PAIR(gaussian, Args({8, 7})->Args({32, 7}));
PAIR(sobel, Args({8, 3})->Args({32, 3}));
BENCHMARK(BM_Canny)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ratios)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace spatialfilters_bench
