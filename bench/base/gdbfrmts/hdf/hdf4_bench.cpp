// Reading a 4,000 x 4,000 x 8 8-bit HDF4 scientific data set (written by
// gdal_translate -of HDF4Image from a raw copy) through the data access
// layer, in strips of all eight channels, against gdal_translate -of ENVI
// of the same file (the reference, an outside reader run in the same
// process run); the last case gives our median time over the reference's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/hdf/hdfbind.h"
#include "benchdir.h"
#include "readratios.h"

namespace hdf4_bench {

namespace {

const int kSize = 4000, kBands = 8, kStrip = 100;

struct Files {
  std::string hdf;
  bool made = false;
};

const Files& Made() {
  static Files f;
  if (f.hdf.empty()) {
    const std::string raw = BenchDir() + "/source.img";
    WriteEnviHeader(BenchDir() + "/source.hdr", kSize, kSize, kBands);
    std::FILE* out = std::fopen(raw.c_str(), "wb");
    // The pattern runs on across the bands, so each band differs.
    WritePatternLines(out, kSize * kBands, kSize);
    std::fclose(out);
    f.hdf = BenchDir() + "/image.hdf";
    f.made = std::system(("gdal_translate -q -of HDF4Image '" + raw + "' '" + f.hdf + "'").c_str()) == 0;
    HDF4Register();
  }
  return f;
}

// Every pixel of the eight channels, in strips of kStrip lines; false when
// the file does not open as 4,000 x 4,000 x 8.
bool ReadAll(std::vector<uint8_t>& strip) {
  FILE* fp = GDBOpen(Made().hdf.c_str(), "r");
  if (!fp) return false;
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  const bool right = pixels == kSize && lines == kSize && channels == kBands;
  const int list[kBands] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (int y = 0; right && y < kSize; y += kStrip)
    GDBByteChanIO(fp, 0, 0, y, kSize, kStrip, strip.data(), kSize, kStrip, kBands, list);
  GDBClose(fp);
  return right;
}

bool GdalCopy() {
  const std::string copy = BenchDir() + "/copy.img";
  std::filesystem::remove(copy);
  return std::system(("gdal_translate -q -of ENVI '" + Made().hdf + "' '" + copy + "'").c_str()) == 0;
}

void BM_Hdf4ByteChanIO(benchmark::State& state) {
  if (!Made().made) return state.SkipWithError("gdal_translate could not write HDF4");
  std::vector<uint8_t> strip(static_cast<size_t>(kSize) * kStrip * kBands);
  for (auto _ : state)
    if (!ReadAll(strip)) return state.SkipWithError("the HDF4 file did not open as 4000 x 4000 x 8");
  state.SetBytesProcessed(state.iterations() * int64_t{kSize} * kSize * kBands);
}

void BM_GdalTranslateEnvi(benchmark::State& state) {
  if (!Made().made) return state.SkipWithError("gdal_translate could not write HDF4");
  for (auto _ : state)
    if (!GdalCopy()) return state.SkipWithError("gdal_translate -of ENVI failed");
  state.SetBytesProcessed(state.iterations() * int64_t{kSize} * kSize * kBands);
}

// Ours and the reference timed alternately, so that both see the machine
// alike: "over_gdal_translate" is our median time over the reference's.
void BM_Ratios(benchmark::State& state) {
  if (!Made().made) return state.SkipWithError("gdal_translate could not write HDF4");
  std::vector<uint8_t> strip(static_cast<size_t>(kSize) * kStrip * kBands);
  auto seconds = [](auto&& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  std::vector<double> ours, theirs;
  for (auto _ : state) {
    ours.push_back(seconds([&] { ReadAll(strip); }));
    theirs.push_back(seconds([&] { GdalCopy(); }));
  }
  std::sort(ours.begin(), ours.end());
  std::sort(theirs.begin(), theirs.end());
  if (!ours.empty() && theirs[theirs.size() / 2] > 0)
    state.counters["over_gdal_translate"] = ours[ours.size() / 2] / theirs[theirs.size() / 2];
}

BENCHMARK(BM_Hdf4ByteChanIO)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GdalTranslateEnvi)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ratios)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace hdf4_bench
