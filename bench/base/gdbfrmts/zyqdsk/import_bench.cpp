// Importing a 20,000 x 20,000 x 3 8U BAND file (1.2 GB) into a new native
// file with AVERAGE overviews, against `cp` of the same file and, when
// gdal-bin is installed, gdal_translate of an equivalent ENVI file to a
// GeoTIFF followed by gdaladdo with AVERAGE overviews. Every pass writes a
// new file, which is removed after it; the files lie in the run's folder
// under $TMPDIR and are removed at exit.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_import.h"
#include "base/low/imperror.h"
#include "benchdir.h"

namespace import_bench {

namespace {

const int kSide = 20000;
const int kBands = 3;
const int kStrip = 256;

std::string Source() { return BenchDir() + "/source.zyq"; }

// The source file, made once, with a raw band-sequential copy of its
// samples and an ENVI header for GDAL.
bool MakeFiles() {
  static const bool made = [] {
    IDBRegister();
    FILE* fp = GDBCreate(3, Source().c_str(), kSide, kSide, kBands, 1, "BAND");
    if (!fp) return false;
    FILE* raw = std::fopen((BenchDir() + "/source.raw").c_str(), "wb");
    std::vector<uint8_t> strip(static_cast<size_t>(kSide) * kStrip);
    for (int band = 1; band <= kBands; ++band) {
      for (int y = 0; y < kSide; y += kStrip) {
        const int lines = y + kStrip <= kSide ? kStrip : kSide - y;
        for (size_t i = 0; i < strip.size(); ++i)
          strip[i] = static_cast<uint8_t>((i % kSide) * 7 + y + i / kSide + band * 31);
        GDBByteChanIO(fp, 1, 0, y, kSide, lines, strip.data(), kSide, lines, 1, &band);
        std::fwrite(strip.data(), 1, static_cast<size_t>(kSide) * lines, raw);
      }
    }
    std::fclose(raw);
    GDBClose(fp);
    WriteEnviHeader(BenchDir() + "/source.hdr", kSide, kSide, kBands);
    return true;
  }();
  return made;
}

bool HaveGdal() {
  return std::system("command -v gdaladdo >/dev/null 2>&1 && command -v gdal_translate >/dev/null 2>&1") == 0;
}

void Remove(const std::string& path) { std::remove(path.c_str()); }

void BM_IDBImport(benchmark::State& state) {
  if (!MakeFiles()) return state.SkipWithError("the source file could not be made");
  FILE* source = GDBOpen(Source().c_str(), "r");
  const std::string out = BenchDir() + "/imported.zyq";
  for (auto _ : state) {
    FILE* made = IDBImport(source, nullptr, 0, 0, 0, out.c_str(), "", "AVERAGE", nullptr, nullptr);
    if (!made) return state.SkipWithError(imp_errstring ? imp_errstring : "import failed");
    GDBClose(made);
    state.PauseTiming();
    Remove(out);
    Remove(out + ".ovr");
    state.ResumeTiming();
  }
  GDBClose(source);
  state.SetBytesProcessed(state.iterations() * int64_t{kSide} * kSide * kBands);
}
BENCHMARK(BM_IDBImport)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

void BM_CopyWithCp(benchmark::State& state) {
  if (!MakeFiles()) return state.SkipWithError("the source file could not be made");
  const std::string out = BenchDir() + "/copied.zyq";
  const std::string command = "cp '" + Source() + "' '" + out + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) return state.SkipWithError("cp failed");
    state.PauseTiming();
    Remove(out);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kSide} * kSide * kBands);
}
BENCHMARK(BM_CopyWithCp)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

void BM_GdalTranslateAndAddo(benchmark::State& state) {
  if (!HaveGdal()) return state.SkipWithError("gdal-bin is not installed");
  if (!MakeFiles()) return state.SkipWithError("the source file could not be made");
  const std::string out = BenchDir() + "/translated.tif";
  const std::string command = "gdal_translate -q -of GTiff '" + BenchDir() + "/source.raw' '" + out +
                              "' && gdaladdo -q -r average '" + out + "' 2 4 8 16 32 64";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) return state.SkipWithError("gdal failed");
    state.PauseTiming();
    Remove(out);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kSide} * kSide * kBands);
}
BENCHMARK(BM_GdalTranslateAndAddo)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

}  // namespace

}  // namespace import_bench
