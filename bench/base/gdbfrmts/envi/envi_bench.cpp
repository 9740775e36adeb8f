// Reading all three bands of a 10,000 x 10,000 16-bit ENVI image
// (interleaved by line) through the data access layer's integer transfer,
// in strips, against pread of the same bytes (the floor) and
// "gdalinfo -checksum" of the file (gdal-bin), timed in the same run. The
// counters "over_pread" and "over_gdalinfo" of the last case give our time
// over each reference's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/envi/envi.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "benchdir.h"
#include "readratios.h"
#include "timedcommand.h"

namespace envi_bench {

namespace {

const int kSize = 10000;
const int kBands = 3;
const int kStrip = 400;
const int64_t kLineBytes = int64_t{kSize} * kBands * 2;
const int64_t kImageBytes = kLineBytes * kSize;

double gGdal = 0;

// The header's path; the data file beside it.
const std::string& ImageFile() {
  static std::string header;
  if (header.empty()) {
    header = BenchDir() + "/image.hdr";
    std::FILE* f = std::fopen(header.c_str(), "w");
    std::fprintf(f,
                 "ENVI\nsamples = %d\nlines = %d\nbands = %d\nheader offset = 0\ndata type = 2\n"
                 "interleave = bil\nbyte order = 0\n",
                 kSize, kSize, kBands);
    std::fclose(f);
    f = std::fopen((BenchDir() + "/image").c_str(), "wb");
    std::vector<int16_t> line(static_cast<size_t>(kSize) * kBands);
    for (int y = 0; y < kSize; ++y) {
      for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<int16_t>((i * 7 + y) % 30000);
      std::fwrite(line.data(), 2, line.size(), f);
    }
    std::fclose(f);
    RawRegister();
    NVIRegister();
  }
  return header;
}

void ReadOurs(std::vector<int32_t>& strip) {
  const int bands[3] = {1, 2, 3};
  FILE* fp = GDBOpen(ImageFile().c_str(), "r");
  for (int y = 0; fp && y < kSize; y += kStrip)
    GDBIntChanIO(fp, 0, 0, y, kSize, kStrip, strip.data(), kSize, kStrip, kBands, bands);
  if (fp) GDBClose(fp);
}

void Floor(std::vector<uint8_t>& strip) {
  if (!PreadStrips(BenchDir() + "/image", 0, kImageBytes, strip)) std::fprintf(stderr, "short read\n");
}

void BM_PreadSameBytes(benchmark::State& state) {
  ImageFile();
  std::vector<uint8_t> strip(static_cast<size_t>(kLineBytes) * kStrip);
  for (auto _ : state) Floor(strip);
  state.SetBytesProcessed(state.iterations() * kImageBytes);
}

void BM_EnviIntChanIO(benchmark::State& state) {
  std::vector<int32_t> strip(static_cast<size_t>(kSize) * kBands * kStrip);
  for (auto _ : state) ReadOurs(strip);
  state.SetBytesProcessed(state.iterations() * kImageBytes);
}

void BM_GdalinfoChecksum(benchmark::State& state) {
  ImageFile();
  gGdal = TimedCommand(state, "gdalinfo -checksum '" + BenchDir() + "/image' > /dev/null 2>&1", BenchDir() + "/none",
                       "gdalinfo");
}

void BM_Ratios(benchmark::State& state) {
  std::vector<int32_t> ours(static_cast<size_t>(kSize) * kBands * kStrip);
  std::vector<uint8_t> floor(static_cast<size_t>(kLineBytes) * kStrip);
  AlternatingRatios(
      state, [&] { ReadOurs(ours); }, [&] { Floor(floor); }, gGdal, "gdalinfo");
}

BENCHMARK(BM_PreadSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EnviIntChanIO)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GdalinfoChecksum)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Ratios)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace envi_bench
