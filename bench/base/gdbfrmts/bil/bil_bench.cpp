// Reading all three channels of a 10,000 x 10,000 8-bit BIL image through
// the data access layer's byte transfer, in strips, against pread of the
// same bytes (the floor), timed alternately in the same run; the counter
// "over_pread" of the last case gives our time over pread's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdbfrmts/bil/bil.h"
#include "benchdir.h"
#include "readratios.h"

namespace bil_bench {

namespace {

const int kSize = 10000;
const int kChannels = 3;
const int kStrip = 400;
const int64_t kLineBytes = int64_t{kSize} * kChannels;
const int64_t kImageBytes = kLineBytes * kSize;

const std::string& ImageFile() {
  static std::string path;
  if (path.empty()) {
    path = BenchDir() + "/image.bil";
    std::FILE* h = std::fopen((BenchDir() + "/image.hdr").c_str(), "w");
    std::fprintf(h, "BYTEORDER I\nLAYOUT BIL\nNROWS %d\nNCOLS %d\nNBANDS %d\nNBITS 8\n", kSize, kSize, kChannels);
    std::fclose(h);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    WritePatternLines(f, kSize, kLineBytes);
    std::fclose(f);
    BILRegister();
  }
  return path;
}

void ReadOurs(std::vector<uint8_t>& strip) { ReadByteStrips(ImageFile(), kSize, kChannels, strip); }

void BM_PreadSameBytes(benchmark::State& state) {
  std::vector<uint8_t> strip(static_cast<size_t>(kLineBytes) * kStrip);
  for (auto _ : state)
    if (!PreadStrips(ImageFile(), 0, kImageBytes, strip)) state.SkipWithError("short read");
  state.SetBytesProcessed(state.iterations() * kImageBytes);
}

void BM_BilByteChanIO(benchmark::State& state) {
  std::vector<uint8_t> strip(static_cast<size_t>(kLineBytes) * kStrip);
  for (auto _ : state) ReadOurs(strip);
  state.SetBytesProcessed(state.iterations() * kImageBytes);
}

void BM_Ratios(benchmark::State& state) {
  std::vector<uint8_t> strip(static_cast<size_t>(kLineBytes) * kStrip);
  AlternatingRatios(
      state, [&] { ReadOurs(strip); }, [&] { PreadStrips(ImageFile(), 0, kImageBytes, strip); }, 0, "none");
}

BENCHMARK(BM_PreadSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BilByteChanIO)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ratios)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace bil_bench
