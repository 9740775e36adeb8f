// Reading all three channels of a 10,000 x 10,000 8-bit ERDAS image
// (channels interleaved by line) through the data access layer's byte
// transfer, in strips, against pread of the same bytes (the floor) and
// "gdalinfo -checksum" of the file (gdal-bin), timed in the same run. The
// counters "over_pread" and "over_gdalinfo" of the last case give our time
// over each reference's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdbfrmts/erdas/erdas.h"
#include "benchdir.h"
#include "readratios.h"
#include "timedcommand.h"

namespace erdas_bench {

namespace {

const int kSize = 10000;
const int kChannels = 3;
const int kStrip = 400;
const int64_t kLineBytes = int64_t{kSize} * kChannels;
const int64_t kImageBytes = kLineBytes * kSize;

double gGdal = 0;

void Put(unsigned char* p, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

const std::string& ImageFile() {
  static std::string path;
  if (path.empty()) {
    path = BenchDir() + "/image.lan";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    unsigned char head[ERD_HEADER_SIZE];
    std::memset(head, ' ', sizeof head);
    std::memcpy(head, "HEAD74", 6);
    Put(head + 6, 0, 2);
    Put(head + 8, kChannels, 2);
    Put(head + 16, kSize, 4);
    Put(head + 20, kSize, 4);
    Put(head + 88, 1, 2);
    const float one = 1;
    for (int at : {120, 124}) std::memcpy(head + at, &one, 4);
    std::fwrite(head, 1, sizeof head, f);
    WritePatternLines(f, kSize, kLineBytes);
    std::fclose(f);
    ERDRegister();
  }
  return path;
}

void ReadOurs(std::vector<uint8_t>& strip) { ReadByteStrips(ImageFile(), kSize, kChannels, strip); }

void BM_PreadSameBytes(benchmark::State& state) {
  std::vector<uint8_t> strip(static_cast<size_t>(kLineBytes) * kStrip);
  for (auto _ : state)
    if (!PreadStrips(ImageFile(), ERD_HEADER_SIZE, kImageBytes, strip)) state.SkipWithError("short read");
  state.SetBytesProcessed(state.iterations() * kImageBytes);
}

void BM_ErdasByteChanIO(benchmark::State& state) {
  std::vector<uint8_t> strip(static_cast<size_t>(kLineBytes) * kStrip);
  for (auto _ : state) ReadOurs(strip);
  state.SetBytesProcessed(state.iterations() * kImageBytes);
}

void BM_GdalinfoChecksum(benchmark::State& state) {
  gGdal = TimedCommand(state, "gdalinfo -checksum '" + ImageFile() + "' > /dev/null 2>&1", BenchDir() + "/none",
                       "gdalinfo");
}

void BM_Ratios(benchmark::State& state) {
  std::vector<uint8_t> strip(static_cast<size_t>(kLineBytes) * kStrip);
  AlternatingRatios(
      state, [&] { ReadOurs(strip); }, [&] { PreadStrips(ImageFile(), ERD_HEADER_SIZE, kImageBytes, strip); }, gGdal,
      "gdalinfo");
}

BENCHMARK(BM_PreadSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ErdasByteChanIO)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GdalinfoChecksum)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Ratios)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace erdas_bench
