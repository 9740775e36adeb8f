// The shared progress windows of the classification tools: each clears its slot when its display takes it,
// so that the next request makes a new one.
#include "cv/classification/sessionevents.h"

#include "wux/display.h"
#include "wux/monitor.h"

namespace {

WUXMonitor* gSigMonitors[2] = {nullptr, nullptr};

}  // namespace

// Each window lives as long as the display it is on and clears its own
// slot when it goes, so the next request makes a new one instead of using
// a destroyed window.
WUXMonitor* OpenClassMonitor(WUXMonitor** slot, const char* name, int quitable) {
  if (*slot) return *slot;
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  if (!display) return nullptr;
  *slot = new WUXMonitor(display, name, wuxText, "@PleaseWait:Please Wait", WUXMonitor::OptionsKey, quitable ? 1 : 0,
                         wuxEnd);
  (*slot)->AddCallback(
      WObjectDestroyEvent::Code, [](XOMEvent* event) { *static_cast<WUXMonitor**>(event->GetUserData()) = nullptr; },
      EvImmediate, nullptr, slot);
  return *slot;
}

WUXMonitor* GetSigMonitor(int quitable) {
  return OpenClassMonitor(&gSigMonitors[quitable ? 1 : 0], "MS_Monitor", quitable);
}
