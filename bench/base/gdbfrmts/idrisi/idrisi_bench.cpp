// Line reads of a 10,000 x 10,000 packed Idrisi byte image through the
// line reader (the first read builds the line table), against one
// buffered pass that expands every run of the same file in order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdbfrmts/idrisi/idrisi.h"
#include "base/low/diskfile.h"
#include "benchdir.h"

namespace idrisi_bench {

namespace {

const int kSize = 10000;

// Runs of 1 to 16 values, continuing across line ends.
const std::string& PackedFile() {
  static std::string path;
  if (path.empty()) {
    path = BenchDir() + "/packed.img";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::vector<uint8_t> pairs;
    int64_t left = int64_t{kSize} * kSize;
    uint32_t seed = 1;
    while (left > 0) {
      seed = seed * 1103515245u + 12345u;
      int run = 1 + static_cast<int>((seed >> 16) & 15);
      if (run > left) run = static_cast<int>(left);
      pairs.push_back(static_cast<uint8_t>(run));
      pairs.push_back(static_cast<uint8_t>(seed >> 24));
      left -= run;
      if (pairs.size() >= (1u << 20)) {
        std::fwrite(pairs.data(), 1, pairs.size(), f);
        pairs.clear();
      }
    }
    std::fwrite(pairs.data(), 1, pairs.size(), f);
    std::fclose(f);
  }
  return path;
}

void BM_PackedLineReader(benchmark::State& state) {
  const std::string& path = PackedFile();
  std::vector<uint8_t> line(kSize);
  for (auto _ : state) {
    FILE* fp = DKOpen(path.c_str(), 1, "r");
    IDRFileInfo info;
    info.handle = fp;
    info.dataType = IDR_TYPE_BYTE;
    info.rows = kSize;
    info.lineStarts.assign(kSize, 0);
    info.lineStarts[0] = -1;
    info.runAdjust.assign(kSize, 0);
    IDRList = &info;
    for (int k = 0; k < kSize; ++k) {
      IDRReadPackedLine(fp, 1, k, kSize, line.data());
      benchmark::DoNotOptimize(line.data());
    }
    IDRList = nullptr;
    DKClose(fp);
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kSize} * kSize);
}
BENCHMARK(BM_PackedLineReader)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: one pass with stdio's buffering, expanding runs into a
// line buffer.
void BM_BufferedPass(benchmark::State& state) {
  const std::string& path = PackedFile();
  std::vector<uint8_t> line(kSize);
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    int n = 0;
    int c, v;
    while ((c = std::getc(f)) != EOF && (v = std::getc(f)) != EOF) {
      while (c > 0) {
        int run = c < kSize - n ? c : kSize - n;
        std::fill(line.begin() + n, line.begin() + n + run, static_cast<uint8_t>(v));
        n += run;
        c -= run;
        if (n == kSize) {
          benchmark::DoNotOptimize(line.data());
          n = 0;
        }
      }
    }
    std::fclose(f);
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kSize} * kSize);
}
BENCHMARK(BM_BufferedPass)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace idrisi_bench
