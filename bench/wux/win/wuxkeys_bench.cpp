// 10,000 Tab presses injected into a window of 500 text fields, once with
// the toolkit's keyboard hook moving the focus in reading order and once
// with the hook removed (the keys go straight to the focused field). The
// hooked case reports its time as a multiple of the bare one in "x_nohook".
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "wux/display.h"
#include "wux/label.h"
#include "wux/win/winkeys.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

namespace wuxkeys_bench {

namespace {

constexpr int kPresses = 10000, kColumns = 20, kRows = 25;
double gBareSeconds = 0;

double PressTabs(benchmark::State& state, bool hooked) {
  NWTestReset(1280, 1024, 24);
  int argc = 0;
  char** argv = nullptr;
  WuxWinMain(NWGetModuleHandle(), 0, "", NW_SW_SHOWNORMAL, &argc, &argv);
  auto* display = new WUXDisplay("Bench", wuxEnd);
  auto* window = new WUXWindow(display, "W", wuxXOff, 0, wuxYOff, 0, wuxXSize, 1200, wuxYSize, 900, wuxEnd);
  WUXTextField* first = nullptr;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      auto* f = new WUXTextField(window, "F", wuxXOff, c * 60, wuxYOff, r * 34, wuxXSize, 50, wuxEnd);
      if (!first) first = f;
    }
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  NWTestPumpUntilIdle(100000);
  if (!hooked) WINRemoveHook();
  NWSetFocus(static_cast<NWHWND>(first->GetNTVElement()));
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    for (int i = 0; i < kPresses; ++i) {
      NWTestKey(NW_VK_TAB, 1);
      NWTestKey(NW_VK_TAB, 0);
      NWTestPumpUntilIdle(1000);
    }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (!hooked) WINInstallHook();
  window->DestroyNow();
  delete display;
  state.SetItemsProcessed(state.iterations() * kPresses);
  return took.count() / static_cast<double>(state.iterations());
}

void BM_TabWithoutHook(benchmark::State& state) { gBareSeconds = PressTabs(state, false); }
BENCHMARK(BM_TabWithoutHook)->Unit(benchmark::kMillisecond);

void BM_TabThroughHook(benchmark::State& state) {
  const double per = PressTabs(state, true);
  if (gBareSeconds > 0) state.counters["x_nohook"] = per / gBareSeconds;
}
BENCHMARK(BM_TabThroughHook)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace wuxkeys_bench
