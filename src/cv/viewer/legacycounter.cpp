// The progress counter: its monitor, the delayed variant's busy pointer and
// the moment it decides the work is slow enough to show.
#include "cv/viewer/legacycounter.h"

#include <cstdlib>
#include <set>

#include "base/low/imptime.h"
#include "wux/display.h"
#include "wux/monitor.h"
#include "wux/win/winmain.h"

namespace {

// The counter CounterSetValue acts on; while it is null, progress values are dropped. Nothing here
// owns the counter through it: the destructor and CounterDestroyHandler both reset it, so it does
// not outlast the object.
Counter_t* gCurrent = nullptr;
int gShown = 0;
// The counters made here, told apart from those of installed operations.
std::set<Counter_t*>& Made() {
  // Built on first use, so the set is ready even for a counter made during static initialisation.
  static std::set<Counter_t*> made;
  return made;
}

double Now() {
  char text[24];
  return std::atof(IMPTime(text, 14));
}

void Show(Counter_t* counter, double fraction) {
  counter->monitor->Popup(0, static_cast<const WUXArray*>(nullptr));
  gShown = 1;
  counter->monitor->SetValue(fraction);
}

void SetPointer(int shape) {
  if (WUXDisplay* display = WUXDisplay::GetDefaultDisplay()) display->SetCursor(shape, nullptr);
}

}  // namespace

Counter_t::~Counter_t() {
  // Leaving the set here keeps IsLegacyCounter from matching a later object at the same address.
  Made().erase(this);
  if (gCurrent == this) gCurrent = nullptr;
  monitor = nullptr;
}

int IsLegacyCounter(const Counter_t* counter) { return counter && Made().count(const_cast<Counter_t*>(counter)); }

void EndCounter(Counter_t* counter) {
  if (IsLegacyCounter(counter)) counter->SendEvent(new WObjectDestroyEvent(counter));
}

Counter_t* CreateLegacyCounter(const char* message) {
  if (!WUXDisplay::GetDefaultDisplay()) return nullptr;
  auto* counter = new Counter_t;
  counter->monitor =
      new WUXMonitor(WUXDisplay::GetDefaultDisplay(), "monitor", wuxText, message ? message : "", wuxEnd);
  // Both registrations name the counter as target, so the handler finds it whichever of the two is
  // destroyed.
  counter->monitor->AddCallback(WObjectDestroyEvent::Code, CounterDestroyHandler, EvLow, counter, nullptr);
  counter->AddCallback(WObjectDestroyEvent::Code, CounterDestroyHandler, EvLow, counter, nullptr);
  Made().insert(counter);
  return counter;
}

Counter_t* CreateDelayedCounter(void* owner, const char* message) {
  Counter_t* counter = CreateCounter(owner, message);
  if (counter) counter->delayed = 1;
  return counter;
}

void SetCurrentCounter(Counter_t* counter) { gCurrent = counter; }

Counter_t* GetCurrentCounter() { return gCurrent; }

void CounterSetValue(double fraction) {
  Counter_t* c = gCurrent;
  if (!c) return;
  if (fraction >= 1) {
    c->monitor->Popdown();
    gShown = 0;
    // Lets the same delayed counter time its next piece of work afresh.
    c->started = 0;
    if (c->delayed) SetPointer(0);
    return;
  }
  if (gShown) {
    c->monitor->SetValue(fraction);
    return;
  }
  if (!c->delayed) {
    Show(c, fraction);
    return;
  }
  if (!c->started) {
    c->startTime = Now();
    c->started = 1;
    SetPointer(1);
    // The queued events are handled before the work goes on. One of them may end the counter, so c
    // is not touched after the loop.
    while (WUXProcessEvent()) {
    }
    return;
  }
  const double elapsed = Now() - c->startTime;
  // At 0.6 elapsed, a fraction of 0.3 shows the monitor, while 0.7 is taken as nearly finished and
  // waits until more than 1.5 has passed.
  if (elapsed > 1.5 || (elapsed > 0.5 && fraction < 0.5)) Show(c, fraction);
}

int CounterProgress(double fraction, const char*, void*) {
  CounterSetValue(fraction);
  return 1;
}

void CounterDestroyHandler(XOMEvent* event) {
  auto* counter = static_cast<Counter_t*>(event->GetTarget());
  if (gCurrent == counter) gCurrent = nullptr;
  WUXMonitor* monitor = counter->monitor;
  if (!monitor) return;
  // Cleared before the deletions are requested, so a second destroy event returns above and
  // nothing is deleted twice.
  counter->monitor = nullptr;
  monitor->Popdown();
  monitor->RequestDeferredDelete();
  counter->RequestDeferredDelete();
}
