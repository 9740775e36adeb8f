// A colour panel opened and closed 100 times (made, popped up and drawn
// the first time, its hue plane built on the process's first use, then
// destroyed) against a bare toolkit window of the same size with one
// pixmap opened and closed as often; the "ratio" counter is the panel's
// time over the window's.
#include <benchmark/benchmark.h>

#include <chrono>

#include "benchscreen.h"
#include "wux/pixmap.h"
#include "wux/yxt/yxtcolorsel.h"

namespace yxtcolorpanel_bench {

namespace {

const int kRounds = 100;

double Seconds(const std::chrono::steady_clock::time_point& from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Made, shown and drawn until the queue is empty, then destroyed.
void ShowAndDestroy(WUXWindow* window) {
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  NWTestPumpUntilIdle(1000);
  window->DestroyNow();
  NWTestPumpUntilIdle(1000);
}

void BM_ColorPanelOpenAndClose(benchmark::State& state) {
  BenchScreen screen;
  const XOMColorEx start(int(0), int(0), int(255));
  int w = 0, h = 0;
  double panelTime = 0, windowTime = 0;
  for (auto _ : state) {
    auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
      auto* panel = new YXTColorPanel(screen.display, "CP", &start, wuxEnd);
      // The reference takes the panel's own size.
      if (!w) {
        panel->Popup(0, static_cast<const WUXArray*>(nullptr));
        NWTestPumpUntilIdle(1000);
        w = panel->GetXSize();
        h = panel->GetYSize();
      }
      ShowAndDestroy(panel);
    }
    panelTime += Seconds(begin);
    state.PauseTiming();
    begin = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
      auto* window = new WUXWindow(screen.display, "Bare", wuxXSize, w, wuxYSize, h, wuxEnd);
      new WUXPixmap(window, "P", wuxXSize, w, wuxYSize, h, wuxBackingStore, 1, wuxEnd);
      ShowAndDestroy(window);
    }
    windowTime += Seconds(begin);
    state.ResumeTiming();
  }
  state.counters["width"] = w;
  state.counters["height"] = h;
  state.counters["ratio"] = windowTime > 0 ? panelTime / windowTime : 0;
  state.SetItemsProcessed(state.iterations() * kRounds);
}
BENCHMARK(BM_ColorPanelOpenAndClose)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace yxtcolorpanel_bench
