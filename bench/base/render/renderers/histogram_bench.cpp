// Exact histograms of a 20,000 x 20,000 16U channel and 32R channel of a
// native file (TileHistogram reading the channel straight from the file,
// the 32R case with its range pass), against what a user would run on the
// same samples: "gdalinfo -stats" and "gdalinfo -hist" on GeoTIFF copies
// (gdal-bin, no approximation, no side file kept between runs) and
// numpy.histogram over memory-mapped raw copies (python3-numpy), timed in
// the same run by histogram_bench.py beside it. The last case has the script
// check our bin counts against numpy.bincount (counters named after the
// channel give the bins that differ, 0 when all agree). Without gdal-bin or
// numpy ("tools/install-deps.sh bench") those cases are skipped.
//
// ZYQ_HISTOGRAM_BENCH_SIDE sets another side length for a quick run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnmemory.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "benchdir.h"

namespace histogram_bench {

namespace {

const char* const kPython = "/usr/bin/python3";

int Side() {
  const char* text = std::getenv("ZYQ_HISTOGRAM_BENCH_SIDE");
  const int side = text ? std::atoi(text) : 0;
  return side > 0 ? side : 20000;
}

std::string Path(const char* name) { return BenchDir() + "/" + name; }

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

void WriteHeader(const char* name, int bits, const char* pixelType) {
  std::FILE* f = std::fopen(Path(name).c_str(), "w");
  std::fprintf(f, "BYTEORDER I\nLAYOUT BIL\nNROWS %d\nNCOLS %d\nNBANDS 1\nNBITS %d\nPIXELTYPE %s\n", Side(), Side(),
               bits, pixelType);
  std::fclose(f);
}

// The native file (channel 1 16U, channel 2 32R), the raw copies and the
// GeoTIFFs, made once.
const std::string& Files() {
  static const std::string native = [] {
    IDBRegister();
    TYRNInstallDataAccessHooks();
    TYRNInstallRasterLayerHooks();
    TYRNInstallHistogramHooks();
    if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
    const int side = Side();
    const std::string path = Path("channels.zyq");
    FILE* fp = IDBCreate(path.c_str(), side, side, 0, 0, 1, 1, "BAND");
    if (!fp) std::abort();
    std::FILE* raw16 = std::fopen(Path("c16.bil").c_str(), "wb");
    std::FILE* raw32 = std::fopen(Path("c32.bil").c_str(), "wb");
    const int rows = 256;
    std::vector<int32_t> ints(static_cast<size_t>(side) * rows);
    std::vector<uint16_t> shorts(ints.size());
    std::vector<float> reals(ints.size());
    uint32_t noise = 2026;
    for (int y = 0; y < side; y += rows) {
      const int n = std::min(rows, side - y);
      const size_t count = static_cast<size_t>(side) * n;
      for (size_t i = 0; i < count; ++i) {
        noise = noise * 1664525u + 1013904223u;
        // A broad hump with noise: every bin of either channel is used
        // unevenly, as in imagery.
        const int x = static_cast<int>(i % side);
        shorts[i] = static_cast<uint16_t>((x * 3 + (y + static_cast<int>(i / side)) * 2 + (noise >> 20)) & 0xFFFF);
        ints[i] = shorts[i];
        reals[i] = static_cast<float>(shorts[i]) * 0.37f - 1200.0f + static_cast<float>(noise >> 24) / 256.0f;
      }
      const int one = 1, two = 2;
      GDBIntChanIOLow(fp, 1, 0, y, side, n, ints.data(), side, n, 1, &one);
      GDBRealChanIOLow(fp, 1, 0, y, side, n, reals.data(), side, n, 1, &two);
      std::fwrite(shorts.data(), 2, count, raw16);
      std::fwrite(reals.data(), 4, count, raw32);
    }
    std::fclose(raw16);
    std::fclose(raw32);
    IDBClose(fp);
    WriteHeader("c16.hdr", 16, "UNSIGNEDINT");
    WriteHeader("c32.hdr", 32, "FLOAT");
    for (const char* name : {"c16", "c32"})
      Run("gdal_translate -q -of GTiff -co TILED=YES " + Path(name) + ".bil " + Path(name) + ".tif > /dev/null 2>&1");
    return path;
  }();
  return native;
}

// The channel's histogram as a user gets it: the file opened, the layer's
// tile layer, TileHistogram.
TYRNHistogram* Histogram(int channel) {
  FILE* fp = GDBOpen(Files().c_str(), "r");
  TYRNRasterLayer* layer = static_cast<TYRNRasterLayer*>(fp2TYRNFile(fp)->GetLayerRef(2, channel));
  TYRNHistogram* h = TYRNHistogram::TileHistogram(layer->GetTileLayerRef(), nullptr, 0, nullptr, nullptr, 1);
  GDBClose(fp);
  return h;
}

void BM_TileHistogram(benchmark::State& state) {
  const int channel = static_cast<int>(state.range(0));
  Files();
  for (auto _ : state) {
    TYRNHistogram* h = Histogram(channel);
    if (!h) {
      state.SkipWithError("no histogram");
      return;
    }
    state.counters["pixels"] = static_cast<double>(h->GetTotalPixelCount());
    h->DestroyNow();
  }
}

double Seconds(const std::string& command) {
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  double seconds = -1;
  if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
  pclose(p);
  return seconds;
}

// The script times one reference run and prints its seconds.
void BM_Reference(benchmark::State& state, const char* tool) {
  const int channel = static_cast<int>(state.range(0));
  Files();
  const std::string command = std::string(kPython) + " " + ZYQ_HISTOGRAM_SCRIPT + " time " + tool + " " +
                              (channel == 1 ? "c16" : "c32") + " " + BenchDir() + " " + std::to_string(Side()) +
                              " 2>/dev/null";
  for (auto _ : state) {
    const double seconds = Seconds(command);
    if (seconds < 0) {
      state.SkipWithError("reference not installed (tools/install-deps.sh bench)");
      return;
    }
    state.SetIterationTime(seconds);
  }
}

// Our bins go to a file; the script counts the differing bins.
void BM_BinsAgree(benchmark::State& state) {
  Files();
  for (auto _ : state) {
    for (int channel : {1, 2}) {
      TYRNHistogram* h = Histogram(channel);
      if (!h) {
        state.SkipWithError("no histogram");
        return;
      }
      const std::string name = channel == 1 ? "c16" : "c32";
      std::FILE* f = std::fopen(Path((name + ".bins").c_str()).c_str(), "wb");
      std::fwrite(h->GetDataRef(), sizeof(int64_t), static_cast<size_t>(h->GetBinCount()), f);
      std::fprintf(f, "%.17g %.17g", h->GetFirstBin(), h->GetBinWidth());
      std::fclose(f);
      h->DestroyNow();
      const double differing = Seconds(std::string(kPython) + " " + ZYQ_HISTOGRAM_SCRIPT + " compare " + name + " " +
                                       BenchDir() + " " + std::to_string(Side()) + " 2>/dev/null");
      state.counters[name + "_bins_differing"] = differing;
    }
  }
}

}  // namespace

BENCHMARK(BM_TileHistogram)->Arg(1)->Arg(2)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Reference, gdalinfo_stats, "stats")
    ->Arg(1)
    ->Arg(2)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_Reference, gdalinfo_hist, "hist")
    ->Arg(1)
    ->Arg(2)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_Reference, numpy_histogram, "numpy")
    ->Arg(1)
    ->Arg(2)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_BinsAgree)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace histogram_bench
