// Registration of callbacks and the send: a copy per matching registration, queued on the dispatcher or run at once,
// the immediate copies deleted even when an error unwinds a callback; and the destruction of event objects.
#include "base/xom/events.h"

#include <memory>

#include "base/xom/dispatcher.h"

namespace {
XOMEventHook gEventHook = nullptr;
XOMEventHook gRecordableEventHook = nullptr;

// The immediate copies of one send. Whatever is left in it when the send
// ends, also by an error unwinding through a callback, is deleted.
struct ImmediateCopies {
  XOMBag bag;
  bool announced = false;

  void Announce() {
    if (!gpoDispatcher) return;
    gpoDispatcher->AddDeliveryInProgress(&bag);
    announced = true;
  }
  ~ImmediateCopies() {
    if (announced && gpoDispatcher) gpoDispatcher->RemoveDeliveryInProgress(&bag);
    if (!bag.IsEmpty()) bag.DestroyContents();
  }
};

}  // namespace

XOMEventHook InstallEventHook(XOMEventHook hook) {
  XOMEventHook former = gEventHook;
  gEventHook = hook;
  return former;
}

XOMEventHook InstallRecordableEventHook(XOMEventHook hook) {
  XOMEventHook former = gRecordableEventHook;
  gRecordableEventHook = hook;
  return former;
}

struct XOMEvObject::Registration {
  Registration* next;
  int code;
  XOMEvObject* target;
  EvPriority priority;
  XOMEventCallback callback;
  void* userData;
};

XOMEvObject::~XOMEvObject() {
  while (Registration* r = registrations) {
    registrations = r->next;
    if (r->target != this) r->target->sources.Remove(this);
    delete r;
  }
  DestroyRefCallbacks();
  if (gpoDispatcher) gpoDispatcher->DestroyObjectsEvents(this);
}

bool XOMEvObject::HasRegistrationFor(const XOMEvObject* target) const {
  for (Registration* r = registrations; r; r = r->next)
    if (r->target == target) return true;
  return false;
}

int XOMEvObject::CountRegistrations() const {
  int count = 0;
  for (Registration* r = registrations; r; r = r->next) ++count;
  return count;
}

void XOMEvObject::AddCallback(int code, XOMEventCallback fn, EvPriority priority, XOMEvObject* target, void* userData) {
  if (!target) target = this;
  Registration** link = &registrations;
  for (; *link; link = &(*link)->next) {
    const Registration* r = *link;
    if (r->code == code && r->callback == fn && r->priority == priority && r->target == target &&
        r->userData == userData)
      return;
  }
  *link = new Registration{nullptr, code, target, priority, fn, userData};
  if (target != this && !target->sources.IsMember(this)) target->sources.Add(this);
}

void XOMEvObject::RemoveCallback(int code, XOMEventCallback fn, EvPriority priority, XOMEvObject* target,
                                 void* userData) {
  Registration** link = &registrations;
  while (Registration* r = *link) {
    bool match = (code == -1 || r->code == code) && (!fn || r->callback == fn) &&
                 (priority == EvAny || r->priority == priority) && (!target || r->target == target) &&
                 (!userData || r->userData == userData);
    if (!match) {
      link = &r->next;
      continue;
    }
    *link = r->next;
    XOMEvObject* former = r->target;
    delete r;
    if (former != this && !HasRegistrationFor(former)) former->sources.Remove(this);
  }
}

void XOMEvObject::SendEvent(XOMEvent* event) {
  if (!event) return;
  std::unique_ptr<XOMEvent> sent(event);
  bool hookSawCopy = false;
  {
    ImmediateCopies immediate;
    int immediateCount = 0;
    event->SetSource(this);
    const int code = event->GetCode();
    // Every copy is made and every queued copy queued before any immediate
    // receiver runs, so callbacks cannot disturb this walk.
    for (Registration* r = registrations; r; r = r->next) {
      if (r->code != code && r->code != -1) continue;
      std::unique_ptr<XOMEvent> copy(event->Duplicate());
      copy->SetTarget(r->target);
      copy->SetPriority(r->priority);
      copy->SetCallback(r->callback);
      copy->SetUserData(r->userData);
      if (gEventHook) {
        gEventHook(copy.get());
        hookSawCopy = true;
      }
      if (r->priority == EvImmediate) {
        immediate.bag.Add(copy.release());
        ++immediateCount;
      } else if (gpoDispatcher && gpoDispatcher->QueueEvent(copy.get())) {
        copy.release();
      }
      // A copy no queue took is deleted here rather than lost.
    }
    if (immediateCount > 1) immediate.Announce();
    // Bag removal moves the last copy into the first place: the first
    // registration runs first, then the others from the last one back.
    XOMIter it;
    while (immediateCount > 0 && it.Start(&immediate.bag)) {
      XOMObject* first = it.Current();
      immediate.bag.Remove(first);
      std::unique_ptr<XOMEvent> copy(static_cast<XOMEvent*>(first));
      if (XOMEventCallback fn = copy->GetCallback()) fn(copy.get());
    }
  }
  if (gEventHook && !hookSawCopy) {
    event->SetTarget(nullptr);
    gEventHook(event);
  }
}

void XOMEvObject::SendRecordableEvent(XOMEvent* event) {
  if (!event) return;
  event->SetSource(this);
  if (gRecordableEventHook) gRecordableEventHook(event);
  SendEvent(event);
}

void XOMEvObject::SendDelayedEvent(XOMEvent* event, double seconds) {
  if (!event) return;
  event->SetSource(this);
  if (gpoDispatcher)
    gpoDispatcher->QueueDelayedEvent(event, seconds);
  else
    delete event;
}

void XOMEvObject::DestroyRefCallbacks() {
  if (sources.IsEmpty()) return;
  XOMBag senders(sources);
  sources.Empty();
  XOMIter it;
  for (XOMObject* s = it.Start(&senders); s; s = it.Next())
    static_cast<XOMEvObject*>(s)->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

void XOMEvObject::RequestDeferredDelete() {
  SendEvent(new XOMGoodbyeEvent(this));
  DestroyRefCallbacks();
  RemoveCallback(-1, nullptr, EvAny, nullptr, nullptr);
  if (gpoDispatcher) gpoDispatcher->RequestDeferredDelete(this);
}

void XOMEvObject::Destroy() {
  if (referenceCount > 0) return;
  SendEvent(new WObjectDestroyEvent(this));
  RequestDeferredDelete();
}

void XOMEvObject::DestroyNow() {
  if (referenceCount > 0) return;
  ++referenceCount;
  SendEvent(new WObjectDestroyEvent(this));
  delete this;
}
