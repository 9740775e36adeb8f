// The events that objects of the map model send, as their tests see them.
#pragma once

#include <vector>

#include "base/xom/dispatcher.h"
#include "base/xom/events.h"

// Counts the events of the codes sent on the objects it watches, delivered
// at once or later by the dispatcher. A log that keeps more of an event
// overrides Seen.
struct ModelEventLog {
  std::vector<int> codes;
  virtual ~ModelEventLog() = default;
  virtual void Seen(XOMEvent*) {}
  static void CB(XOMEvent* event) {
    auto* log = static_cast<ModelEventLog*>(event->GetUserData());
    log->codes.push_back(event->GetCode());
    log->Seen(event);
  }
  void Watch(XOMEvObject* object, int code, EvPriority priority = EvImmediate) {
    object->AddCallback(code, CB, priority, nullptr, this);
  }
  int Count(int code) const {
    int n = 0;
    for (int c : codes) n += c == code;
    return n;
  }
};

// Delivers what the dispatcher holds, without waiting for input.
inline void Pump() {
  gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
  gpoDispatcher->DispatchLoop(EvAllButLowest);
}
