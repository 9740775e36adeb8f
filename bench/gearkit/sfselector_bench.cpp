// 10^4 file choices through SFSelector::Open (no checks, a queued answer
// delivered to the caller's callback, the dialog and its record deleted)
// against the same round trip on the bare toolkit file selector. The
// reference reports the ratio of our time to its own as "ours/bare".
#include <benchmark/benchmark.h>

#include <chrono>

#include "gearkit/legacylayer.h"
#include "gearkit/sfselector.h"
#include "legacysession.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/fileselector.h"

namespace sfselector_bench {

namespace {

constexpr int kRounds = 10000;
int gReceived = 0;

void Receive(const char* path, XOMEvObject*) { gReceived += path ? 1 : 0; }
void BareSelected(XOMEvent* event) {
  auto* selector = static_cast<WUXFileSelector*>(event->GetSource());
  Receive(selector->GetText(), nullptr);
}

// Both sides have the dialogs they leave for deletion deleted in every
// round, as the program's own loop does.
double OursOnce() {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    WUXFileSelector::PushResponse("chosen.txt");
    SFSelector::Open(0, "Text Files (*.txt) *.txt|All Files (*) *", Receive, nullptr, nullptr, 0, 0, nullptr);
    gpoDispatcher->DispatchLoop(EvAllButLowest);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double BareOnce() {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    WUXFileSelector::PushResponse("chosen.txt");
    auto* selector = new WUXFileSelector(WUGetPrimaryDisplay(), "SFSelector", wuxTitle, "File Selection", wuxFileMask,
                                         "Text Files (*.txt) *.txt|All Files (*) *", wuxEnd);
    selector->AddCallback(WUXSelectEvent::Code, BareSelected, EvImmediate, nullptr, nullptr);
    selector->Popup(1, static_cast<const WUXArray*>(nullptr));
    selector->RequestDeferredDelete();
    gpoDispatcher->DispatchLoop(EvAllButLowest);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SFSelectorOpen(benchmark::State& state) {
  StartLegacySession();
  for (auto _ : state) state.SetIterationTime(OursOnce());
  state.SetItemsProcessed(state.iterations() * kRounds);
}

void BM_BareFileSelector(benchmark::State& state) {
  StartLegacySession();
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    const double t = BareOnce();
    state.SetIterationTime(t);
    theirs += t;
    ours += OursOnce();
  }
  state.counters["ours/bare"] = theirs > 0 ? ours / theirs : 0;
  state.SetItemsProcessed(state.iterations() * kRounds);
}

BENCHMARK(BM_SFSelectorOpen)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFileSelector)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace sfselector_bench
