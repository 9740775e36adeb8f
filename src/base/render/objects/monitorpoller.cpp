// The monitor poller hooks: an object whose message events run the poll, sent at once or after a delay.

#include "base/render/objects/monitorpoller.h"

#include "base/low/netmonitor.h"
#include "base/render/objects/tyrnobject.h"
#include "base/xom/dispatcher.h"
#include "base/xom/events.h"

namespace {

int DispatcherExists() { return gpoDispatcher != nullptr; }

void Poll(XOMEvent* event) { NCSPollCB(event); }

void* CreatePoller() {
  auto* poller = new TYRNObject(nullptr, "NCSPoller");
  poller->AddCallback(XOMMessageEvent::Code, Poll, EvImmediate, nullptr, nullptr);
  return poller;
}

void SendPoll(void* poller, double delaySeconds) {
  auto* object = static_cast<TYRNObject*>(poller);
  if (delaySeconds > 0)
    object->SendDelayedEvent(new XOMMessageEvent(nullptr), delaySeconds);
  else
    object->SendEvent(new XOMMessageEvent(nullptr));
}

}  // namespace

void TYRNInstallMonitorPoller() {
  static const NCSPollerHooks hooks = {DispatcherExists, CreatePoller, SendPoll};
  NCSInstallPollerHooks(&hooks);
}
