// Neighbourhood filters over an 8,000 x 8,000 8U layer through
// ProcessRegion, kernels 3, 7 and 15, and LabelRegion on a raster of the
// same size, each against the reference a user would compare with, timed
// in the same run by filters_bench.py beside it: scipy.ndimage (uniform,
// Gaussian, median, generic mode filter, label) and OpenCV (blur,
// medianBlur, Sobel magnitude). Needs python3-scipy and python3-opencv
// ("tools/install-deps.sh bench"); without them the reference cases are
// skipped. The last case has the script compare our average, Laplacian,
// median and label results with the references pixel for pixel (counters
// named after the case give the mismatches, 0 when they agree); the one
// before it gives our processor time over each reference's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/omxrst/rasterlabel.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnmemory.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/render/renderers/tyrnfilters.h"
#include "benchdir.h"
#include "commandtext.h"

namespace filters_bench {

namespace {

const int kSide = 8000;
// The system's interpreter, where the Debian packages of the references
// are installed.
const char* const kPython = "/usr/bin/python3";
const int kTile = 256;

const std::vector<uint8_t>& Image() {
  static const std::vector<uint8_t> image = [] {
    std::vector<uint8_t> v(static_cast<size_t>(kSide) * kSide);
    uint32_t noise = 12345;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        noise = noise * 1664525u + 1013904223u;
        v[static_cast<size_t>(y) * kSide + x] = static_cast<uint8_t>((x / 9 + (y / 13) * 3 + (noise >> 28)) & 255);
      }
    std::FILE* f = std::fopen((BenchDir() + "/image.raw").c_str(), "wb");
    std::fwrite(v.data(), 1, v.size(), f);
    std::fclose(f);
    return v;
  }();
  return image;
}

// Blobs of 255 on 0 with a cleared frame, for the labelling.
const std::vector<uint8_t>& Blobs() {
  static const std::vector<uint8_t> blobs = [] {
    std::vector<uint8_t> v(static_cast<size_t>(kSide) * kSide, 0);
    uint32_t noise = 777;
    for (int y = 1; y < kSide - 1; ++y)
      for (int x = 1; x < kSide - 1; ++x) {
        noise = noise * 1664525u + 1013904223u;
        const bool in = ((x / 23) * 7 + (y / 17) * 5) % 3 != 0 || (noise >> 29) == 0;
        v[static_cast<size_t>(y) * kSide + x] = in && (x % 23 != 0) ? 255 : 0;
      }
    std::FILE* f = std::fopen((BenchDir() + "/labels.raw").c_str(), "wb");
    std::fwrite(v.data(), 1, v.size(), f);
    std::fclose(f);
    return v;
  }();
  return blobs;
}

void FillFromImage(XOMEvent* e) {
  TYRNTileRegion* region = static_cast<JDataFetchEvent*>(e)->region;
  const XOMArray* tiles = region->GetTilesRef();
  const std::vector<uint8_t>& image = Image();
  for (int t = 0; t < tiles->GetCount(); ++t) {
    TYRNTile* tile = static_cast<TYRNTile*>((*tiles)[t]);
    if (!tile || tile->IsValid()) continue;
    unsigned char* data = tile->GetDataRef();
    // The tiles of the last row and column reach past the image.
    const int w = std::min(kTile, kSide - tile->GetXOff()), h = std::min(kTile, kSide - tile->GetYOff());
    std::memset(data, 0, static_cast<size_t>(kTile) * kTile);
    for (int y = 0; y < h; ++y)
      std::memcpy(data + y * kTile, image.data() + static_cast<size_t>(tile->GetYOff() + y) * kSide + tile->GetXOff(),
                  static_cast<size_t>(w));
    tile->SetMaskByBGValue(0);
    tile->SetValid(1);
  }
}

TYRNTileLayer* NewLayer(const char* name) {
  if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
  TYRNMemoryManager::SetTotalMemLimit(int64_t{8} << 30, 1);
  TYRNTileManager::GetDefaultManager()->SetMemQuota(int64_t{8} << 30);
  TYRNGeoref* g = new TYRNGeoref(nullptr, "G");
  g->SetXYSize(kSide, kSide);
  TYRNTileLayer* layer = new TYRNTileLayer(nullptr, name, g, 1, 3, 0, kTile, kTile);
  g->DestroyNow();
  return layer;
}

// The input layer, filled once and kept for every case.
TYRNTileLayer* Input() {
  static TYRNTileLayer* input = [] {
    TYRNTileLayer* layer = NewLayer("Input");
    layer->AddCallback(JDataFetchEvent::Code, FillFromImage, EvImmediate, nullptr, nullptr);
    layer->GetTileRegion(nullptr, 1, nullptr, 0, 1)->DestroyNow();
    return layer;
  }();
  return input;
}

void SaveLayer(TYRNTileLayer* layer, const std::string& name) {
  std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; x += kTile) {
      TYRNTile* tile = layer->GetTileRefPix2(x, y);
      std::memcpy(out.data() + static_cast<size_t>(y) * kSide + x, tile->GetDataRef() + (y % kTile) * kTile,
                  static_cast<size_t>(std::min(kTile, kSide - x)));
    }
  std::FILE* f = std::fopen((BenchDir() + "/ours_" + name + ".raw").c_str(), "wb");
  std::fwrite(out.data(), 1, out.size(), f);
  std::fclose(f);
}

// Processor seconds per run of each case over the whole image, ours and the
// references', by "name_kernel", for the ratios the last cases report.
std::map<std::string, double>& Seconds() {
  static std::map<std::string, double> seconds;
  return seconds;
}

double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

void RunFilter(benchmark::State& state, TYRNFilter* filter, const char* saveAs) {
  const int k = static_cast<int>(state.range(0));
  filter->ResizeKernel(k, k);
  TYRNTileLayer* output = NewLayer("Output");
  filter->AddInputLayer(Input(), 0);
  filter->AddOutputLayer(output, 0);
  const double start = ProcessSeconds();
  for (auto _ : state) {
    output->InvalidatePix(nullptr);
    output->GetTileRegion(nullptr, 1, nullptr, 0, 1)->DestroyNow();
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
  if (saveAs) {
    Seconds()[std::string(saveAs) + "_" + std::to_string(k)] = (ProcessSeconds() - start) / state.iterations();
    SaveLayer(output, std::string(saveAs) + "_" + std::to_string(k));
  }
  filter->DestroyNow();
  output->DestroyNow();
}

template <class F>
TYRNFilter* Make() {
  return new F(nullptr, "Filter");
}

void BM_Filter(benchmark::State& state, TYRNFilter* (*make)(), const char* saveAs) { RunFilter(state, make(), saveAs); }

void BM_LabelRegion(benchmark::State& state) {
  std::vector<uint8_t> raster;
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    raster = Blobs();
    state.ResumeTiming();
    const double start = ProcessSeconds();
    LabelRegion(kSide, kSide, raster.data(), 254, 0);
    seconds += ProcessSeconds() - start;
  }
  Seconds()["label_0"] = seconds / state.iterations();
  state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
  std::FILE* f = std::fopen((BenchDir() + "/ours_label_0.raw").c_str(), "wb");
  std::fwrite(raster.data(), 1, raster.size(), f);
  std::fclose(f);
}

std::string Run(const std::string& arguments) {
  return CommandText(std::string(kPython) + " " + ZYQ_FILTERS_SCRIPT + " " + arguments + " 2>/dev/null");
}

bool HaveReferences() {
  static const bool have =
      std::system((std::string(kPython) + " -c 'import numpy, scipy.ndimage' >/dev/null 2>&1").c_str()) == 0;
  return have;
}

// One run of the reference per iteration, its processor time reported
// (single-threaded, like the filters): on a busy machine that is steadier
// than the wall clock, so compare it with the filters' CPU column.
void BM_Reference(benchmark::State& state, const char* name) {
  if (!HaveReferences()) return state.SkipWithError("python3-scipy is not installed");
  if (std::string(name) == "label")
    Blobs();
  else
    Image();
  const int k = static_cast<int>(state.range(0));
  long long pixels = 0;
  double total = 0;
  for (auto _ : state) {
    const std::string out = Run(std::string("time ") + name + " " + std::to_string(k) + " " + BenchDir());
    double seconds = 0;
    if (std::sscanf(out.c_str(), "%lf %lld", &seconds, &pixels) != 2 || !(seconds > 0))
      return state.SkipWithError("the reference did not run (python3-opencv missing?)");
    state.SetIterationTime(seconds);
    total += seconds;
  }
  // A crop's time is scaled to the whole image.
  if (pixels > 0)
    Seconds()[std::string(name) + "_" + std::to_string(k)] =
        total / state.iterations() * (double(kSide) * kSide / static_cast<double>(pixels));
  // The slowest references run on a crop: the rate is per pixel covered.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pixels));
}

// Our time over the reference's for every pair that ran (below 1: ours is
// faster), as counters named "ours_kernel/reference".
void BM_Ratios(benchmark::State& state) {
  static const char* const kPairs[][2] = {{"average", "cv2_blur"},         {"average", "uniform_filter"},
                                          {"gaussian", "gaussian_filter"}, {"median", "cv2_medianBlur"},
                                          {"median", "median_filter"},     {"sobel", "cv2_Sobel"},
                                          {"mode", "generic_filter_mode"}, {"label", "label"}};
  for (auto _ : state) {
  }
  const std::map<std::string, double>& seconds = Seconds();
  for (const auto& pair : kPairs)
    for (const int k : {0, 3, 7, 15}) {
      const auto ours = seconds.find(std::string(pair[0]) + "_" + std::to_string(k));
      const auto reference = seconds.find(std::string(pair[1]) + "_" + std::to_string(k));
      if (ours == seconds.end() || reference == seconds.end() || !(reference->second > 0)) continue;
      state.counters[ours->first + "/" + pair[1]] = ours->second / reference->second;
    }
}

void BM_ResultsAgree(benchmark::State& state) {
  if (!HaveReferences()) return state.SkipWithError("python3-scipy is not installed");
  std::string out;
  for (auto _ : state) out = Run("compare " + BenchDir());
  char name[64];
  long mismatches = 0;
  for (const char* line = out.c_str(); std::sscanf(line, "%63s %ld", name, &mismatches) == 2;) {
    state.counters[name] = static_cast<double>(mismatches);
    const char* next = std::strchr(line, '\n');
    if (!next) break;
    line = next + 1;
  }
}

}  // namespace

#define FILTER_CASE(Class, save, ...) \
  BENCHMARK_CAPTURE(BM_Filter, save, Make<Class>, #save)->__VA_ARGS__->Unit(benchmark::kMillisecond)->UseRealTime()
#define REFERENCE_CASE(name, ...) \
  BENCHMARK_CAPTURE(BM_Reference, name, #name)->__VA_ARGS__->Unit(benchmark::kMillisecond)->UseManualTime()

FILTER_CASE(TYRNAverageFilter, average, Arg(3)->Arg(7)->Arg(15)->Iterations(2));
REFERENCE_CASE(uniform_filter, Arg(3)->Arg(7)->Arg(15)->Iterations(2));
REFERENCE_CASE(cv2_blur, Arg(3)->Arg(7)->Arg(15)->Iterations(2));
FILTER_CASE(TYRNGaussianFilter, gaussian, Arg(3)->Arg(7)->Arg(15)->Iterations(2));
REFERENCE_CASE(gaussian_filter, Arg(3)->Arg(7)->Arg(15)->Iterations(2));
FILTER_CASE(TYRNMedianFilter, median, Arg(3)->Arg(7)->Arg(15)->Iterations(1));
REFERENCE_CASE(median_filter, Arg(3)->Arg(7)->Arg(15)->Iterations(1));
REFERENCE_CASE(cv2_medianBlur, Arg(3)->Arg(7)->Arg(15)->Iterations(2));
FILTER_CASE(TYRNSEdgeDetectFilter, sobel, Arg(3)->Iterations(2));
REFERENCE_CASE(cv2_Sobel, Arg(3)->Iterations(2));
FILTER_CASE(TYRNModeFilter, mode, Arg(3)->Iterations(1));
REFERENCE_CASE(generic_filter_mode, Arg(3)->Iterations(1));
FILTER_CASE(TYRNLaplacian1Filter, laplacian1, Arg(3)->Arg(7)->Iterations(1));
FILTER_CASE(TYRNLaplacian2Filter, laplacian2, Arg(3)->Arg(7)->Iterations(1));
BENCHMARK(BM_LabelRegion)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
REFERENCE_CASE(label, Arg(0)->Iterations(2));
BENCHMARK(BM_Ratios)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultsAgree)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace filters_bench
