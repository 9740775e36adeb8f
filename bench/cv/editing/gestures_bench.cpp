// The gesture path of a viewer: 10,000 cursor motion events sent from a
// view's cursor, queued by the dispatcher, recognised by the edit-mode
// machine and handed to the installed mode's motion handler. Reference:
// the same events through the dispatcher to a bare callback, the round
// trip every event pays anyway. Both are timed alternately in each round;
// "ratio" is the gesture path over the bare round trip.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "base/render/objects/tyrnobject.h"
#include "base/xom/dispatcher.h"
#include "cv/app/appevents.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedmode.h"

namespace gestures_bench {

namespace {

constexpr int kEvents = 10000;
int gSeen = 0;

struct Counting : PEDMode {
  using PEDMode::PEDMode;
  int Motion(TKVMouseButtonEvent*) override { return ++gSeen, 0; }
};

void Bare(XOMEvent*) { ++gSeen; }

double Run(TYRNObject* source) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kEvents; ++i) {
    auto* e = new CURMouseButtonMotionEvent(source);
    e->RasterX = i % 400;
    e->RasterY = i % 300;
    source->SendEvent(e);
  }
  XOMGetDispatcher()->DispatchLoop(EvAllButLowest);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_GesturePath(benchmark::State& state) {
  // The first object brings the dispatcher into being.
  auto* cursor = new TYRNObject(nullptr, "Cursor");
  XOMGetDispatcher()->InstallAppDispatcher([](int) { return 0; });
  auto* plain = new TYRNObject(nullptr, "Plain");
  plain->AddCallback(CURMouseButtonMotionEvent::Code, Bare, EvNormal, plain, nullptr);
  auto* machine = new FSMPED(nullptr, "FSMPED");
  // A new source brings the default mode back: the mode goes in after it.
  machine->SetEventSource(cursor);
  machine->InstallMode(new Counting(machine, "Counting"), 0, 0);
  double gestures = 0, bare = 0;
  for (auto _ : state) {
    gSeen = 0;
    const double g = Run(cursor);
    const double b = Run(plain);
    if (gSeen != 2 * kEvents) std::abort();
    gestures += g;
    bare += b;
    state.SetIterationTime(g);
  }
  state.counters["bare_ms"] = 1000 * bare / state.iterations();
  state.counters["ratio"] = bare > 0 ? gestures / bare : 0;
  machine->DestroyNow();
  plain->DestroyNow();
  cursor->DestroyNow();
}

}  // namespace

BENCHMARK(BM_GesturePath)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace gestures_bench
