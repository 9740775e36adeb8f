// Building the overviews 3, 9 and 27 (AVERAGE) of a 20,000 x 20,000 8U
// channel of a ZYQDSK file (400 MB), against one plain read of the same
// channel in 256-line strips and against gdaladdo building the same levels
// of an equivalent GeoTIFF (skipped when gdal-bin is not installed). The
// files lie in the run's folder under $TMPDIR and are removed at exit;
// every pass rebuilds the overviews whole.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "benchdir.h"

namespace overviews_bench {

namespace {

const int kSide = 20000;
const int kStrip = 256;
const int kLevels[] = {3, 9, 27};

std::string Native() { return BenchDir() + "/image.zyq"; }
std::string Tiff() { return BenchDir() + "/image.tif"; }

void Pattern(std::vector<uint8_t>& strip, int line) {
  for (size_t i = 0; i < strip.size(); ++i) strip[i] = static_cast<uint8_t>((i % kSide) * 7 + line + i / kSide);
}

// The native file, made once, with a raw copy of its samples for GDAL.
bool MakeFiles() {
  static const bool made = [] {
    IDBRegister();
    FILE* fp = GDBCreate(3, Native().c_str(), kSide, kSide, 1, 1, "BAND");
    if (!fp) return false;
    FILE* raw = std::fopen((BenchDir() + "/image.raw").c_str(), "wb");
    std::vector<uint8_t> strip(static_cast<size_t>(kSide) * kStrip);
    int one = 1;
    for (int y = 0; y < kSide; y += kStrip) {
      const int lines = y + kStrip <= kSide ? kStrip : kSide - y;
      Pattern(strip, y);
      GDBByteChanIO(fp, 1, 0, y, kSide, lines, strip.data(), kSide, lines, 1, &one);
      std::fwrite(strip.data(), 1, static_cast<size_t>(kSide) * lines, raw);
    }
    std::fclose(raw);
    GDBClose(fp);
    WriteEnviHeader(BenchDir() + "/image.hdr", kSide, kSide, 1);
    return true;
  }();
  return made;
}

bool HaveGdal() {
  return std::system("command -v gdaladdo >/dev/null 2>&1 && command -v gdal_translate >/dev/null 2>&1") == 0;
}

void BM_NativeOverviews(benchmark::State& state) {
  if (!MakeFiles()) return state.SkipWithError("the native file could not be made");
  FILE* fp = GDBOpen(Native().c_str(), "r+");
  for (auto _ : state) {
    for (int level : kLevels) {
      int one = 1;
      // A second level value of 1 recomputes overviews that already exist.
      if (!GDBBuildOverviews(fp, 1, &one, level, 1, "AVERAGE", nullptr, nullptr))
        return state.SkipWithError(imp_errstring ? imp_errstring : "overviews failed");
    }
    GDBSync(fp);
  }
  GDBClose(fp);
  state.SetBytesProcessed(state.iterations() * int64_t{kSide} * kSide);
}
BENCHMARK(BM_NativeOverviews)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_PlainRead(benchmark::State& state) {
  if (!MakeFiles()) return state.SkipWithError("the native file could not be made");
  FILE* fp = GDBOpen(Native().c_str(), "r");
  std::vector<uint8_t> strip(static_cast<size_t>(kSide) * kStrip);
  int one = 1;
  for (auto _ : state) {
    for (int y = 0; y < kSide; y += kStrip) {
      const int lines = y + kStrip <= kSide ? kStrip : kSide - y;
      GDBByteChanIO(fp, 0, 0, y, kSide, lines, strip.data(), kSide, lines, 1, &one);
    }
    benchmark::DoNotOptimize(strip.data());
  }
  GDBClose(fp);
  state.SetBytesProcessed(state.iterations() * int64_t{kSide} * kSide);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_Gdaladdo(benchmark::State& state) {
  if (!HaveGdal()) return state.SkipWithError("gdal-bin is not installed");
  if (!MakeFiles()) return state.SkipWithError("the native file could not be made");
  static const bool converted =
      std::system(("gdal_translate -q -of GTiff " + BenchDir() + "/image.raw " + Tiff()).c_str()) == 0;
  if (!converted) return state.SkipWithError("gdal_translate failed");
  const std::string command = "gdaladdo -q -r average " + Tiff() + " 3 9 27";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) return state.SkipWithError("gdaladdo failed");
  state.SetBytesProcessed(state.iterations() * int64_t{kSide} * kSide);
}
BENCHMARK(BM_Gdaladdo)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

}  // namespace overviews_bench
