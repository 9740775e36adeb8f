// One step of a blend of two 1,280 x 1,024 frames: the cached planes of
// both maps mixed at 25 % into the display's 32-bit top-down layout, the
// form the toolkit draws without converting it. The reference a user would
// compare with is ImageMagick's `composite -blend 25` of the same two
// images (PPM files, process start included); it reports the ratio of its
// time to ours and is skipped without ImageMagick.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/omxrst/pixmap.h"
#include "base/xom/rect.h"
#include "benchdir.h"
#include "cv/display/frameblend.h"
#include "timedcommand.h"

namespace frameblend_bench {

namespace {

const int kW = 1280, kH = 1024;

// The six planes: red, green and blue of the first frame, then of the
// second, each a pattern of its own.
const std::vector<std::vector<unsigned char>>& Planes() {
  static const std::vector<std::vector<unsigned char>> planes = [] {
    std::vector<std::vector<unsigned char>> made(6, std::vector<unsigned char>(size_t(kW) * kH));
    for (int c = 0; c < 6; ++c)
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) made[c][size_t(y) * kW + x] = static_cast<unsigned char>(x * (c + 1) + y * 3);
    return made;
  }();
  return planes;
}

double gOurs = -1;

void BM_Blend32BitStep(benchmark::State& state) {
  PMHPreferPixmap layout{};
  layout.bytesPerPixel = 4;
  layout.depth = 32;
  layout.rowAlignment = 4;
  layout.redShift = 16;
  layout.greenShift = 8;
  layout.blueShift = 0;
  layout.rowsTopDown = 1;
  TYRNBlend32Bit blend(nullptr, "32BitBlend", &layout);
  auto& p = const_cast<std::vector<std::vector<unsigned char>>&>(Planes());
  const XOMRect rect(0, 0, kW, kH);
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    blend.SetUp(p[0].data(), p[1].data(), p[2].data(), p[3].data(), p[4].data(), p[5].data(), &rect, 25);
    WUXImage* image = blend.MakeImage();
    benchmark::DoNotOptimize(image);
    TYRNBlend::FreeImage(image);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    total += s;
    state.SetIterationTime(s);
  }
  gOurs = total / state.iterations();
  state.SetItemsProcessed(state.iterations() * int64_t{kW} * kH);
}
BENCHMARK(BM_Blend32BitStep)->UseManualTime()->Unit(benchmark::kMillisecond);

// A binary PPM of one frame's planes.
std::string WritePPM(const char* name, int first) {
  const std::string path = BenchDir() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return path;
  std::fprintf(f, "P6\n%d %d\n255\n", kW, kH);
  const auto& p = Planes();
  std::vector<unsigned char> row(size_t(kW) * 3);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x)
      for (int c = 0; c < 3; ++c) row[size_t(x) * 3 + c] = p[first + c][size_t(y) * kW + x];
    std::fwrite(row.data(), 1, row.size(), f);
  }
  std::fclose(f);
  return path;
}

void BM_ImageMagickCompositeBlend(benchmark::State& state) {
  if (std::system("command -v composite >/dev/null") != 0) {
    state.SkipWithError("composite is not installed (imagemagick)");
    return;
  }
  const std::string first = WritePPM("first.ppm", 0);
  const std::string second = WritePPM("second.ppm", 3);
  const std::string out = BenchDir() + "/blend.ppm";
  const std::string command = "composite -blend 25 " + first + " " + second + " " + out;
  const double mean = TimedCommand(state, command, out, "composite");
  if (mean > 0 && gOurs > 0) state.counters["ratio_to_ours"] = mean / gOurs;
  state.SetItemsProcessed(state.iterations() * int64_t{kW} * kH);
}
BENCHMARK(BM_ImageMagickCompositeBlend)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

}  // namespace frameblend_bench
