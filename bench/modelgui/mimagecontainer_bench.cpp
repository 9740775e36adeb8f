// The editor's image store as the canvas uses it: 200 module icons
// registered and drawn at five zoom scales, each in its plain and its
// darkened copy, against drawing the same 200 pictures unscaled with
// DrawImage. Both sides run in each iteration; "ratio" is the store's time
// over the plain drawing's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "benchscreen.h"
#include "modelgui/mimagecontainer.h"
#include "wux/drawcontext.h"
#include "wux/image.h"
#include "wux/pixmap.h"

namespace mimagecontainer_bench {

namespace {

using Clock = std::chrono::steady_clock;

const int kIcons = 200;
const int kSide = 32;
const double kScales[] = {0.5, 0.75, 1.0, 1.5, 2.0};

WUXImage* Icon(int n) {
  auto* image = new WUXImage(WUXImageRGB, kSide, kSide, nullptr, nullptr, nullptr, 0);
  for (int i = 0; i < kSide * kSide; ++i) {
    image->GetRedData()[i] = static_cast<unsigned char>(i * 7 + n);
    image->GetGreenData()[i] = static_cast<unsigned char>(i >> 3);
    image->GetBlueData()[i] = static_cast<unsigned char>(255 - n);
  }
  return image;
}

void BM_StoreAtFiveScalesVsPlainDrawImage(benchmark::State& state) {
  BenchScreen screen(1400, 200);
  auto* pixmap = new WUXPixmap(screen.window, "P", wuxXSize, 1360, wuxYSize, 160, wuxXOff, 0, wuxYOff, 0, wuxEnd);
  screen.window->Popup(0, static_cast<const WUXArray*>(nullptr));
  NWTestPumpUntilIdle(1000);
  WUXDrawContext dc(pixmap, wuxEnd);
  std::vector<WUXImage*> plain;
  for (int i = 0; i < kIcons; ++i) plain.push_back(Icon(i));
  double store = 0, reference = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    MImageContainer container;
    for (int i = 0; i < kIcons; ++i)
      container.AddBaseImage(("m_mod" + std::to_string(i)).c_str(), Icon(i), kSide, kSide);
    for (double scale : kScales)
      for (int darkened = 0; darkened < 2; ++darkened)
        for (int i = 0; i < kIcons; ++i) {
          WUXImage* image = container.GetImage(("m_mod" + std::to_string(i)).c_str(), scale, darkened);
          dc.DrawImage(image, 0, 0, (i % 20) * 68, (i / 20) * 16, image->GetXSize(), image->GetYSize());
        }
    const auto t1 = Clock::now();
    for (int round = 0; round < 10; ++round)
      for (int i = 0; i < kIcons; ++i) dc.DrawImage(plain[i], 0, 0, (i % 20) * 68, (i / 20) * 16, kSide, kSide);
    const auto t2 = Clock::now();
    store += std::chrono::duration<double>(t1 - t0).count();
    reference += std::chrono::duration<double>(t2 - t1).count();
  }
  for (WUXImage* image : plain) delete image;
  const double n = static_cast<double>(state.iterations());
  state.counters["store_ms"] = store / n * 1e3;
  state.counters["drawimage_ms"] = reference / n * 1e3;
  state.counters["ratio"] = reference > 0 ? store / reference : 0;
}
BENCHMARK(BM_StoreAtFiveScalesVsPlainDrawImage)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace mimagecontainer_bench
