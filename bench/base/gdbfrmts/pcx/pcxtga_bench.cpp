// Reading all three channels of an 8,000 x 8,000 24-bit PCX image (run-
// length lines, decoded a line at a time) and of a TARGA image of the same
// size (bottom line first, decoded from blue, green, red pixels) through
// the data access layer's byte transfer, against netpbm's pcxtoppm and
// tgatoppm decoding the same files to /dev/null; each reference reports
// the ratio of its time to ours.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/pcx/pcx.h"
#include "base/gdbfrmts/tga/tga.h"
#include "base/low/imperror.h"
#include "benchdir.h"
#include "timedcommand.h"

namespace pcxtga_bench {

namespace {

const int kSize = 8000;
const int kStrip = 500;
const int64_t kPixelBytes = int64_t{kSize} * kSize * 3;

// Runs of a few equal samples between changing ones, as scanned images
// with flat areas have.
uint8_t Sample(int x, int y, int c) { return static_cast<uint8_t>(((x / 5) * 7 + y * 3 + c * 50) % 256); }

std::vector<uint8_t> Strip(int y0) {
  std::vector<uint8_t> strip(static_cast<size_t>(kSize) * kStrip * 3);
  size_t i = 0;
  for (int y = y0; y < y0 + kStrip; ++y)
    for (int x = 0; x < kSize; ++x)
      for (int c = 0; c < 3; ++c) strip[i++] = Sample(x, y, c);
  return strip;
}

const std::string& PcxFile() {
  static std::string path;
  if (path.empty()) {
    path = BenchDir() + "/image.pcx";
    PCXRegister();
    IMPFatal(0);
    FILE* fp = PCXCreate(path.c_str(), kSize, kSize, 3, 1, "");
    const int channels[3] = {1, 2, 3};
    for (int y = 0; fp && y < kSize; y += kStrip) {
      std::vector<uint8_t> strip = Strip(y);
      GDBByteChanIO(fp, 1, 0, y, kSize, kStrip, strip.data(), kSize, kStrip, 3, channels);
    }
    if (fp) PCXClose(fp);
  }
  return path;
}

const std::string& TgaFile() {
  static std::string path;
  if (path.empty()) {
    path = BenchDir() + "/image.tga";
    TGARegister();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    unsigned char head[18] = {0, 0, 2};
    head[12] = kSize & 0xFF;
    head[13] = kSize >> 8;
    head[14] = kSize & 0xFF;
    head[15] = kSize >> 8;
    head[16] = 24;
    std::fwrite(head, 1, sizeof head, f);
    std::vector<uint8_t> row(static_cast<size_t>(kSize) * 3);
    for (int line = kSize - 1; line >= 0; --line) {
      for (int x = 0; x < kSize; ++x)
        for (int c = 0; c < 3; ++c) row[static_cast<size_t>(x) * 3 + 2 - c] = Sample(x, line, c);
      std::fwrite(row.data(), 1, row.size(), f);
    }
    std::fclose(f);
  }
  return path;
}

double gOurs[2] = {-1, -1};

void ReadWhole(benchmark::State& state, const std::string& path, int which) {
  std::vector<uint8_t> strip(static_cast<size_t>(kSize) * kStrip * 3);
  const int channels[3] = {1, 2, 3};
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    FILE* fp = GDBOpen(path.c_str(), "r");
    if (!fp) {
      state.SkipWithError("the image did not open");
      return;
    }
    for (int y = 0; y < kSize; y += kStrip) {
      GDBByteChanIO(fp, 0, 0, y, kSize, kStrip, strip.data(), kSize, kStrip, 3, channels);
      benchmark::DoNotOptimize(strip.data());
    }
    GDBClose(fp);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    total += s;
    state.SetIterationTime(s);
  }
  // The last strip's last pixel.
  if (strip.back() != Sample(kSize - 1, kSize - 1, 2) || strip[strip.size() - 2] != Sample(kSize - 1, kSize - 1, 1)) {
    state.SkipWithError("wrong pixels");
    return;
  }
  gOurs[which] = total / state.iterations();
  state.SetBytesProcessed(state.iterations() * kPixelBytes);
}

void Reference(benchmark::State& state, const std::string& tool, const std::string& path, int which) {
  const double mean =
      TimedCommand(state, tool + " '" + path + "' > /dev/null 2>&1", BenchDir() + "/none", tool.c_str());
  if (mean > 0 && gOurs[which] > 0) state.counters["ratio_to_ours"] = mean / gOurs[which];
  state.SetBytesProcessed(state.iterations() * kPixelBytes);
}

void BM_PcxByteChanIO(benchmark::State& state) { ReadWhole(state, PcxFile(), 0); }
void BM_PcxToPpm(benchmark::State& state) { Reference(state, "pcxtoppm", PcxFile(), 0); }
void BM_TgaByteChanIO(benchmark::State& state) { ReadWhole(state, TgaFile(), 1); }
void BM_TgaToPpm(benchmark::State& state) { Reference(state, "tgatoppm", TgaFile(), 1); }

BENCHMARK(BM_PcxByteChanIO)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_PcxToPpm)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_TgaByteChanIO)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_TgaToPpm)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

}  // namespace pcxtga_bench
