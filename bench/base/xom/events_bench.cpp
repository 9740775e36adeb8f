// Throughput of queued events: 10^5 events sent to one receiver through the
// normal queue and delivered by the dispatcher, against a plain deque of
// heap events with the same two allocations per event (the sent event and
// the receiver's copy) and one indirect call.
#include <benchmark/benchmark.h>

#include <deque>
#include <memory>

#include "base/xom/dispatcher.h"
#include "base/xom/events.h"

namespace events_bench {

namespace {

constexpr int kEvents = 100000;

class Sender : public XOMEvObject {
 public:
  const char* GetClassName() const override { return "Sender"; }
};

long gDelivered = 0;
void Count(XOMEvent*) { ++gDelivered; }

void BM_DispatcherQueuedEvents(benchmark::State& state) {
  XOMDispatcher dispatcher;
  Sender source, receiver;
  source.AddCallback(XOMMessageEvent::Code, Count, EvNormal, &receiver, nullptr);
  for (auto _ : state) {
    gDelivered = 0;
    for (int i = 0; i < kEvents; ++i) source.SendEvent(new XOMMessageEvent);
    dispatcher.DispatchLoop(EvLow);
    if (gDelivered != kEvents) state.SkipWithError("events lost");
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_DispatcherQueuedEvents)->Unit(benchmark::kMillisecond);

struct PlainEvent {
  virtual ~PlainEvent() = default;
  virtual PlainEvent* Duplicate() const { return new PlainEvent(*this); }
  void (*callback)(PlainEvent*) = nullptr;
};
void CountPlain(PlainEvent*) { ++gDelivered; }

void BM_BaselineDequeOfHeapEvents(benchmark::State& state) {
  std::deque<PlainEvent*> queue;
  for (auto _ : state) {
    gDelivered = 0;
    for (int i = 0; i < kEvents; ++i) {
      std::unique_ptr<PlainEvent> sent(new PlainEvent);
      PlainEvent* copy = sent->Duplicate();
      copy->callback = CountPlain;
      queue.push_back(copy);
    }
    while (!queue.empty()) {
      std::unique_ptr<PlainEvent> e(queue.front());
      queue.pop_front();
      e->callback(e.get());
    }
    if (gDelivered != kEvents) state.SkipWithError("events lost");
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_BaselineDequeOfHeapEvents)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace events_bench
