// What the two halves of the graph's code share; not part of the toolkit's
// interface.
#pragma once

#include "base/xom/events.h"

class YXTGraph;

namespace yxtgraph {

// Queued events of every priority.
const EvPriority kAllQueues = static_cast<EvPriority>(6);

// Truncated towards zero; values far outside any screen are held at its
// edge so that no conversion leaves the range of an int.
inline int Truncate(double v) {
  if (!(v > -1e9)) return -1000000000;
  if (!(v < 1e9)) return 1000000000;
  return static_cast<int>(v);
}

// The graph a callback was registered for, as target or as user data.
inline YXTGraph* Owner(XOMEvent* event) {
  return static_cast<YXTGraph*>(event->GetTarget() ? static_cast<void*>(event->GetTarget()) : event->GetUserData());
}

}  // namespace yxtgraph
