// Reading a 10,000 x 10,000 8-bit uncompressed NITF image (written by
// gdal_translate from a raw copy) through the data access layer, in
// strips, against reading gdal_translate's ENVI copy of the same file the
// same way, against pread of its bytes (the floor) and against
// gdal_translate -of ENVI of the NITF file (the outside reference, which
// reads the file and writes its copy); the counters of the last case give
// our time over each.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdbfrmts/envi/envi.h"
#include "base/gdbfrmts/nitf/nitf.h"
#include "benchdir.h"
#include "readratios.h"
#include "timedcommand.h"

namespace nitf_bench {

namespace {

const int kSize = 10000;
const int kStrip = 400;
const int64_t kImageBytes = int64_t{kSize} * kSize;

struct Files {
  std::string nitf, envi;
  bool made = false;
};

const Files& Made() {
  static Files f;
  if (f.nitf.empty()) {
    const std::string raw = BenchDir() + "/source.img";
    WriteEnviHeader(BenchDir() + "/source.hdr", kSize, kSize, 1);
    std::FILE* out = std::fopen(raw.c_str(), "wb");
    WritePatternLines(out, kSize, kSize);
    std::fclose(out);
    f.nitf = BenchDir() + "/image.ntf";
    f.envi = BenchDir() + "/copy.img";
    const std::string make = "gdal_translate -q -of NITF '" + raw + "' '" + f.nitf +
                             "' && gdal_translate -q -of ENVI '" + f.nitf + "' '" + f.envi + "'";
    f.made = std::system(make.c_str()) == 0;
    NITFRegister();
    NVIRegister();
  }
  return f;
}

void BM_NitfByteChanIO(benchmark::State& state) {
  if (!Made().made) return state.SkipWithError("gdal_translate is missing");
  std::vector<uint8_t> strip(static_cast<size_t>(kSize) * kStrip);
  for (auto _ : state) ReadByteStrips(Made().nitf, kSize, 1, strip);
  state.SetBytesProcessed(state.iterations() * kImageBytes);
}

void BM_EnviCopyByteChanIO(benchmark::State& state) {
  if (!Made().made) return state.SkipWithError("gdal_translate is missing");
  std::vector<uint8_t> strip(static_cast<size_t>(kSize) * kStrip);
  for (auto _ : state) ReadByteStrips(BenchDir() + "/copy.hdr", kSize, 1, strip);
  state.SetBytesProcessed(state.iterations() * kImageBytes);
}

double gGdalSeconds = 0;

void BM_GdalTranslateEnvi(benchmark::State& state) {
  if (!Made().made) return state.SkipWithError("gdal_translate is missing");
  const std::string out = BenchDir() + "/gdal.img";
  gGdalSeconds = TimedCommand(state, "gdal_translate -q -of ENVI '" + Made().nitf + "' '" + out + "'", out,
                              "gdal_translate -of ENVI");
  state.SetBytesProcessed(state.iterations() * kImageBytes);
}

void BM_Ratios(benchmark::State& state) {
  if (!Made().made) return state.SkipWithError("gdal_translate is missing");
  std::vector<uint8_t> strip(static_cast<size_t>(kSize) * kStrip);
  auto envi = [&] { ReadByteStrips(BenchDir() + "/copy.hdr", kSize, 1, strip); };
  double reference = 0;
  {
    const auto start = std::chrono::steady_clock::now();
    envi();
    reference = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  AlternatingRatios(
      state, [&] { ReadByteStrips(Made().nitf, kSize, 1, strip); },
      [&] { PreadStrips(Made().envi, 0, kImageBytes, strip); }, reference, "envi_copy");
  if (gGdalSeconds > 0) {
    const auto start = std::chrono::steady_clock::now();
    ReadByteStrips(Made().nitf, kSize, 1, strip);
    state.counters["over_gdal_translate"] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / gGdalSeconds;
  }
}

BENCHMARK(BM_NitfByteChanIO)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EnviCopyByteChanIO)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GdalTranslateEnvi)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Ratios)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace nitf_bench
