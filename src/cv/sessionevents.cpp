#include "cv/sessionevents.h"

#include "wux/display.h"
#include "wux/monitor.h"

namespace {

// The pair lives as long as the display it is on; each clears its own slot
// when it goes, so the next request makes a new one instead of using a
// destroyed window.
WUXMonitor* gSigMonitors[2] = {nullptr, nullptr};

void SigMonitorGoneCB(XOMEvent* event) {
  for (WUXMonitor*& slot : gSigMonitors)
    if (slot == event->GetUserData()) slot = nullptr;
}

}  // namespace

WUXMonitor* GetSigMonitor(int quitable) {
  WUXMonitor*& slot = gSigMonitors[quitable ? 1 : 0];
  if (slot) return slot;
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  if (!display) return nullptr;
  slot = new WUXMonitor(display, "MS_Monitor", wuxText, "@PleaseWait:Please Wait", WUXMonitor::OptionsKey,
                        quitable ? 1 : 0, wuxEnd);
  slot->AddCallback(WObjectDestroyEvent::Code, SigMonitorGoneCB, EvImmediate, nullptr, slot);
  return slot;
}
