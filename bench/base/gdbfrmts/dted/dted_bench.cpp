// Reading a whole 3601 x 3601 DTED cell and a 10-band 4096 x 4096 VICAR image through the data access layer's
// integer transfer, in strips, against "gdal_translate -of ENVI" of the same files (gdal-bin), timed in the same
// run. The counter "over_gdal_translate" of each ratio case gives our time over GDAL's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/dted/dted.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/vicar/vicar.h"
#include "benchdir.h"
#include "readratios.h"
#include "timedcommand.h"

namespace dted_bench {

namespace {

// Builds two raster files, a terrain cell through the DTED driver and a multi-band image written
// by hand, and times reading them whole against gdal_translate. Each format has a pair of cases:
// the first stores GDAL's time in a global, and the second times ReadAll and divides by it. The
// file functions also register the drivers, so one of them has to be called before anything is
// opened. Both create their file on the first call and afterwards only return the path.
const int kCell = 3601;
const int kVicar = 4096, kBands = 10;
// Lines per transfer. The cell takes 14 full strips and a last one of 3,601 - 3,584 = 17 lines;
// the image divides evenly into 16 strips per band.
const int kStrip = 256;

// Both stay 0 until the matching GDAL case has run, and Ratio leaves its counter out for a
// reference of 0.
double gGdalDted = 0, gGdalVicar = 0;

const std::string& DtedFile() {
  static std::string path;
  if (path.empty()) {
    RawRegister();
    DTEDRegister();
    path = BenchDir() + "/w118n34.dt2";
    std::remove(path.c_str());
    FILE* fp = DTEDCreate(path.c_str(), kCell, kCell, 1, 2, "");
    std::vector<int32_t> strip(static_cast<size_t>(kCell) * kStrip);
    const int channel = 1;
    for (int y = 0; fp && y < kCell; y += kStrip) {
      const int n = std::min(kStrip, kCell - y);
      // Heights run from -400 to 8,599, so negative values are covered too: i = 10 in the strip at
      // y = 256 gives 326 - 400 = -74. The cast comes before the subtraction because the sum is
      // unsigned.
      for (size_t i = 0; i < strip.size(); ++i) strip[i] = static_cast<int32_t>((i * 7 + y) % 9000) - 400;
      // The second argument is 1 here, where the strip is written, and 0 in ReadAll, where it is
      // read. The height passed is n, so the short last strip does not run past the cell.
      GDBIntChanIO(fp, 1, 0, y, kCell, n, strip.data(), kCell, n, 1, &channel);
    }
    if (fp) GDBClose(fp);
  }
  return path;
}

const std::string& VicarFile() {
  static std::string path;
  if (path.empty()) {
    RawRegister();
    VICARRegister();
    path = BenchDir() + "/image.vic";
    std::string label = "LBLSIZE=1024 FORMAT='BYTE' TYPE='IMAGE' ORG='BSQ' NL=" + std::to_string(kVicar) +
                        " NS=" + std::to_string(kVicar) + " NB=" + std::to_string(kBands);
    // The label must fill exactly the 1,024 bytes that its LBLSIZE announces, because the pixels
    // follow directly behind it. Blanks pad it out.
    label.resize(1024, ' ');
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(label.data(), 1, label.size(), f);
    // With ORG='BSQ' the bands lie one after another, so the image is a single run of 4,096 x 10 =
    // 40,960 lines of 4,096 bytes.
    WritePatternLines(f, kVicar * kBands, kVicar);
    std::fclose(f);
  }
  return path;
}

// Every channel of the file, strip by strip.
void ReadAll(const std::string& path, int size, int bands) {
  std::vector<int32_t> strip(static_cast<size_t>(size) * kStrip);
  FILE* fp = GDBOpen(path.c_str(), "r");
  // Bands are the outer loop, which follows the band-by-band order of the image file. A file that
  // did not open skips the loop altogether.
  for (int b = 1; fp && b <= bands; ++b)
    for (int y = 0; y < size; y += kStrip) {
      const int n = std::min(kStrip, size - y);
      GDBIntChanIO(fp, 0, 0, y, size, n, strip.data(), size, n, 1, &b);
    }
  if (fp) GDBClose(fp);
}

double GdalTranslate(benchmark::State& state, const std::string& path) {
  // Every run for either format writes to this same output name.
  const std::string out = BenchDir() + "/translated.envi";
  return TimedCommand(state, "gdal_translate -q -of ENVI '" + path + "' '" + out + "' > /dev/null 2>&1", out,
                      "gdal_translate");
}

// Our median over the reference's mean.
void Ratio(benchmark::State& state, const std::function<void()>& ours, double reference) {
  std::vector<double> times;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    ours();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  // With five passes the median is times[2]. For example, 0.3 s against a reference of 0.6 s gives
  // 0.5, meaning half of GDAL's time.
  if (!times.empty() && reference > 0) state.counters["over_gdal_translate"] = times[times.size() / 2] / reference;
}

void BM_DtedGdalTranslate(benchmark::State& state) { gGdalDted = GdalTranslate(state, DtedFile()); }
void BM_DtedRatio(benchmark::State& state) {
  // Called once ahead of the loop so that creating the file is not timed; the call inside the
  // lambda then just returns the path.
  DtedFile();
  Ratio(
      state, [] { ReadAll(DtedFile(), kCell, 1); }, gGdalDted);
}
void BM_VicarGdalTranslate(benchmark::State& state) { gGdalVicar = GdalTranslate(state, VicarFile()); }
void BM_VicarRatio(benchmark::State& state) {
  VicarFile();
  Ratio(
      state, [] { ReadAll(VicarFile(), kVicar, kBands); }, gGdalVicar);
}

// Each GDAL case must stay registered ahead of its ratio case, since the library runs them in this
// order and the ratio needs the stored time.
BENCHMARK(BM_DtedGdalTranslate)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_DtedRatio)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VicarGdalTranslate)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_VicarRatio)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace dted_bench
