// The legacy layer's progress counter: a monitor window for long work on
// the GUI thread, shown at once or only when the work turns out slow.
#pragma once

#include "base/xom/events.h"
#include "cv/viewer/imagewindow.h"
#include "platform/export/zyqapi.h"

class WUXMonitor;

struct ZYQ_API Counter_t : public XOMEvObject {
  const char* GetClassName() const override { return "Counter_t"; }
  ~Counter_t() override;

  WUXMonitor* monitor = nullptr;
  int delayed = 0;
  double startTime = 0;
  int started = 0;
};

// CreateCounter (declared with the image window) and CreateDelayedCounter:
// neither is made current nor shown; a WObjectDestroyEvent to the counter
// or its monitor ends both. Null without a display.
Counter_t* CreateLegacyCounter(const char* message);
// 1 for a counter made here, not by installed operations.
int IsLegacyCounter(const Counter_t* counter);
// Ends a counter made here (one of installed operations is left alone).
void EndCounter(Counter_t* counter);
ZYQ_API Counter_t* CreateDelayedCounter(void* owner, const char* message);
// The counter CounterSetValue acts on.
ZYQ_API void SetCurrentCounter(Counter_t* counter);
ZYQ_API Counter_t* GetCurrentCounter();
// The fraction done of the current counter; 1 or more closes it.
ZYQ_API void CounterSetValue(double fraction);
// A data access progress function that drives the current counter.
ZYQ_API int CounterProgress(double fraction, const char* text, void* data);
ZYQ_API void CounterDestroyHandler(XOMEvent* event);
