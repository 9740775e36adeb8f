// The tab control's strip of 40 pages laid out and redrawn (every label
// measured, every tab and the frame drawn) against the same strip filled
// with one rectangle, each 1000 times.
#include <benchmark/benchmark.h>

#include <string>

#include "benchscreen.h"
#include "wux/drawcontext.h"
#include "wux/pixmap.h"
#include "wux/yxt/yxttabcontrol.h"

namespace wuxtabs_bench {

namespace {

const int kPages = 40;
const int kRounds = 1000;

class Scene : public BenchScreen {
 public:
  Scene() {
    control = new YXTTabControl(window, "Tabs", wuxXOff, 0, wuxYOff, 0, wuxXSize, 2500, wuxYSize, 200, wuxEnd);
    for (int i = 0; i < kPages; ++i) {
      const std::string label = "Page " + std::to_string(i + 1);
      new WUXArea(control, ("P" + std::to_string(i)).c_str(), wuxText, label.c_str(), wuxEnd);
    }
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
    NWTestPumpUntilIdle(1000);
    strip = static_cast<WUXPixmap*>(control->FindElement("TopP"));
  }
  YXTTabControl* control;
  WUXPixmap* strip;
};

void BM_TabStripRelayoutAndRedraw(benchmark::State& state) {
  Scene scene;
  for (auto _ : state)
    for (int i = 0; i < kRounds; ++i) scene.control->ChangeGeometry();
  state.SetItemsProcessed(state.iterations() * kRounds);
}
BENCHMARK(BM_TabStripRelayoutAndRedraw)->Unit(benchmark::kMillisecond);

// The reference: the strip's whole pixmap filled once per round.
void BM_TabStripFillRectangle(benchmark::State& state) {
  Scene scene;
  WUXDrawContext context(scene.strip, wuxEnd);
  const int w = scene.strip->GetXSize(), h = scene.strip->GetYSize();
  for (auto _ : state)
    for (int i = 0; i < kRounds; ++i) context.FillRectangle(0, 0, w, h);
  state.SetItemsProcessed(state.iterations() * kRounds);
}
BENCHMARK(BM_TabStripFillRectangle)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace wuxtabs_bench
