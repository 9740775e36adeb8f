// Decoding a 4000 x 4000 GIF written by gdal_translate (gdal-bin) with our
// reader against what a user would compare with: Pillow decoding the same
// file (timed inside Python, so the interpreter's start is not counted)
// and netpbm's giftopnm converting it ("tools/install-deps.sh bench").
// Each reference reports the ratio of its time to ours.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/gdbfrmts/gif/gif.h"
#include "base/low/imperror.h"
#include "benchdir.h"
#include "timedcommand.h"

namespace gifread_bench {

namespace {

constexpr int kSide = 4000;
double gOurs = 0;

// An image of smooth gradients with some noise, as a scanned map or a
// classified scene gives: long runs and short ones.
const std::string& Fixture() {
  static const std::string path = [] {
    const std::string pgm = BenchDir() + "/source.pgm", gif = BenchDir() + "/big.gif";
    std::ofstream out(pgm, std::ios::binary);
    out << "P5\n" << kSide << " " << kSide << "\n255\n";
    std::string line(kSide, '\0');
    uint32_t noise = 7;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        noise = noise * 1664525u + 1013904223u;
        line[static_cast<size_t>(x)] = static_cast<char>(((x / 16 + y / 24) & 63) * 4 + ((noise >> 29) & 3));
      }
      out << line;
    }
    out.close();
    if (std::system(("gdal_translate -q -of GIF '" + pgm + "' '" + gif + "'").c_str()) != 0) return std::string();
    return gif;
  }();
  return path;
}

void BM_LoadGIF(benchmark::State& state) {
  const std::string& path = Fixture();
  if (path.empty()) return state.SkipWithError("gdal_translate failed");
  double total = 0;
  for (auto _ : state) {
    GIFPicInfo_t pic{};
    const auto start = std::chrono::steady_clock::now();
    const bool ok = IMPTrapHere([&] { LoadGIF(path.c_str(), &pic); }) && pic.pixels;
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(pic.pixels);
    std::free(pic.pixels);
    std::free(pic.comment);
    if (!ok) return state.SkipWithError("LoadGIF failed");
    total += s;
    state.SetIterationTime(s);
  }
  gOurs = total / state.iterations();
}

void BM_PillowDecode(benchmark::State& state) {
  const std::string& path = Fixture();
  if (path.empty()) return state.SkipWithError("gdal_translate failed");
  const std::string script = BenchDir() + "/pillow.py";
  std::ofstream(script) << "import sys, time\nfrom PIL import Image\nt = time.perf_counter()\n"
                           "im = Image.open(sys.argv[1]); im.load()\nprint(time.perf_counter() - t)\n";
  double total = 0;
  for (auto _ : state) {
    FILE* p = popen(("/usr/bin/python3 '" + script + "' '" + path + "'").c_str(), "r");
    double s = -1;
    if (!p || std::fscanf(p, "%lf", &s) != 1) s = -1;
    if (p) pclose(p);
    if (s < 0) return state.SkipWithError("Pillow failed");
    total += s;
    state.SetIterationTime(s);
  }
  if (gOurs > 0) state.counters["ratio_to_ours"] = total / state.iterations() / gOurs;
}

void BM_Giftopnm(benchmark::State& state) {
  const std::string& path = Fixture();
  if (path.empty()) return state.SkipWithError("gdal_translate failed");
  const std::string out = BenchDir() + "/out.pnm";
  const double mean = TimedCommand(state, "giftopnm '" + path + "' > '" + out + "' 2>/dev/null", out, "giftopnm");
  if (mean > 0 && gOurs > 0) state.counters["ratio_to_ours"] = mean / gOurs;
}

}  // namespace

BENCHMARK(BM_LoadGIF)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_PillowDecode)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Giftopnm)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace gifread_bench
