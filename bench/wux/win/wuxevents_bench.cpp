// 100,000 posted messages drained by the toolkit's message step against a
// bare peek, get and dispatch loop of the window layer over the same queue
// and window.
#include <benchmark/benchmark.h>

#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "wux/win/winmain.h"

namespace wuxevents_bench {

namespace {

// Compares two ways of emptying a message queue that holds kMessages posted messages for one
// window. Each case makes its own window through Target, then refills the queue with Post before
// every pass while the timer is paused, so only the draining is measured. A pass ends when the
// queue reports nothing left, which also lets the next one start from an empty queue.
constexpr int kMessages = 100000;

NWLRESULT Proc(NWHWND h, uint32_t m, NWWPARAM w, NWLPARAM l) { return NWDefWindowProc(h, m, w, l); }

NWHWND Target() {
  NWTestReset(640, 480, 24);
  NWWndClass wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = NWGetModuleHandle();
  wc.lpszClassName = "BenchTarget";
  NWRegisterClass(&wc);
  NWHWND h =
      NWCreateWindowEx(0, "BenchTarget", "", NW_WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, NWGetModuleHandle(), nullptr);
  // Handles whatever creating the window has queued, so that the first timed pass does not pay for
  // it.
  NWTestPumpUntilIdle(1000);
  return h;
}

void Post(NWHWND h) {
  for (int i = 0; i < kMessages; ++i) NWPostMessage(h, NW_WM_USER, i, 0);
}

void BM_ToolkitStep(benchmark::State& state) {
  NWHWND h = Target();
  for (auto _ : state) {
    state.PauseTiming();
    Post(h);
    state.ResumeTiming();
    int n = 0;
    while (WUXProcessEvent()) ++n;
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_ToolkitStep)->Unit(benchmark::kMillisecond);

void BM_BareLoop(benchmark::State& state) {
  NWHWND h = Target();
  for (auto _ : state) {
    state.PauseTiming();
    Post(h);
    state.ResumeTiming();
    int n = 0;
    NWMsg msg;
    // The peek leaves the message in the queue, so the get that follows finds one waiting and does
    // not block.
    while (NWPeekMessage(&msg, nullptr, 0, 0, NW_PM_NOREMOVE)) {
      NWGetMessage(&msg, nullptr, 0, 0);
      NWTranslateMessage(&msg);
      NWDispatchMessage(&msg);
      ++n;
    }
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace wuxevents_bench
