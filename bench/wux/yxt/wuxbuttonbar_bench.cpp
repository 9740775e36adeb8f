// A tool-button bar of 200 buttons (20 with a separator before them, 150 cut
// off behind the expand button) arranged and its separators drawn, 1000
// times, against one rectangle filled on the bar's pixmap as often; the
// "ratio" counter is the bar's time over the rectangle's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "benchscreen.h"
#include "wux/drawcontext.h"
#include "wux/image.h"
#include "wux/pixmap.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"

namespace wuxbuttonbar_bench {

namespace {

const int kButtons = 200;
const int kRounds = 1000;

class Scene : public BenchScreen {
 public:
  Scene() {
    bar = new YXTButconBar(window, "Bench", wuxEnd);
    for (int i = 0; i < kButtons; ++i) {
      // Every tenth has a separator before it.
      auto* d = new YXTButconDefn(nullptr, ("Bench-" + std::to_string(i)).c_str(), wuxImage,
                                  new WUXImage(16, 16, XOMColor(0, 0, 200)), YXTResGapBefore, i % 10 == 9, wuxEnd);
      definitions.push_back(d);
      bar->AddButcon(d, 0);
    }
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
    NWTestPumpUntilIdle(1000);
    // Room for about 50 of the 20-pixel buttons.
    bar->ResizeClientRegion(50 * 22 + 60, 20);
    bar->ChangeGeometry();
    NWTestPumpUntilIdle(1000);
  }
  // The bar goes with the window, after the definitions.
  ~Scene() {
    for (YXTButconDefn* d : definitions) d->DestroyNow();
  }
  YXTButconBar* bar;
  std::vector<YXTButconDefn*> definitions;
};

double Seconds(const std::chrono::steady_clock::time_point& from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void BM_ButtonBarArrangeAndSeparators(benchmark::State& state) {
  Scene scene;
  WUXPixmap* pixmap = scene.bar->GetPixmap();
  WUXDrawContext context(pixmap, wuxEnd);
  const int w = pixmap->GetXSize(), h = pixmap->GetYSize();
  double barTime = 0, fillTime = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
      scene.bar->ArrangeButcons();
      scene.bar->RenderSpacers();
    }
    barTime += Seconds(start);
    state.PauseTiming();
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) context.FillRectangle(0, 0, w, h);
    fillTime += Seconds(start);
    state.ResumeTiming();
  }
  state.counters["cutoff"] = scene.bar->GetCutOffButtons()->GetCount();
  state.counters["separators"] = scene.bar->GetSeparators()->GetCount();
  state.counters["ratio"] = fillTime > 0 ? barTime / fillTime : 0;
  state.SetItemsProcessed(state.iterations() * kRounds);
}
BENCHMARK(BM_ButtonBarArrangeAndSeparators)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace wuxbuttonbar_bench
