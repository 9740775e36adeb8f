// The dispatcher's queues (four growing FIFOs and a list of delayed events in due order on the monotonic clock),
// the dispatch round and its loop under an error trap, the idle functions, purges of events and deferred deletion.
#include "base/xom/dispatcher.h"

#include "base/low/process.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/imptime.h"
#include "base/low/utilities.h"
#include "platform/clock/clock.h"

// Events wait in four FIFOs by priority and in one list sorted by due time; Dispatch runs them one
// unit of work at a time, and DispatchLoop repeats it inside an error trap. Queues own their
// events until Serve hands one to its callback and deletes it, or ServeDelayed passes one to its
// source's SendEvent. Purging and deferred deletion meet in RequestDeferredDelete, which parks an
// object and drops its events before a later round destroys it. Callbacks may re-enter the queues,
// so entries are unlinked before anything is called. Other code finds the dispatcher through this
// pointer and tests it for null.
XOMDispatcher* gpoDispatcher = nullptr;

XOMDispatcher* XOMGetDispatcher() { return gpoDispatcher; }

// One link of the delayed list, which stays sorted by due time so that ServeDelayed need only look
// at the first entry. The list owns both the link and its event.
struct XOMDispatcher::DelayedEntry {
  XOMEvent* event;
  double due;  // seconds on the monotonic clock
  DelayedEntry* next;
};

namespace {

// Looks at the global when the program exits, so it deletes whichever dispatcher is current then,
// and nothing if that one is already gone.
void DeleteDispatcherAtExit() {
  if (!gpoDispatcher) return;
  delete gpoDispatcher;
  gpoDispatcher = nullptr;
}

// Due times of delayed events, in seconds with millisecond resolution. A
// monotonic clock, so that setting the wall clock neither fires nor stalls
// the program's timers.
double DelayClockSeconds() { return PLTMonotonicMillis() / 1000.0; }

// The clock of idle periods, in milliseconds.
double IdleClockMillis() { return GetMicroSeconds() * 0.001; }

// A code of -1 and null for the other filters match anything, so a null filter cannot pick out
// events whose own field is null.
bool Matches(const XOMEvent* e, int code, XOMEvObject* source, XOMEvObject* target, XOMEventCallback callback,
             void* userData) {
  return (code == -1 || e->GetCode() == code) && (!callback || e->GetCallback() == callback) &&
         (!source || e->GetSource() == source) && (!target || e->GetTarget() == target) &&
         (!userData || e->GetUserData() == userData);
}

}  // namespace

XOMDispatcher::XOMDispatcher() {
  gpoDispatcher = this;
  // The check keeps a second dispatcher from registering the handler twice.
  if (!IMPRegisteredForExit(DeleteDispatcherAtExit)) IMPAtExit(DeleteDispatcherAtExit);
}

XOMDispatcher::~XOMDispatcher() {
  // Cleared before the contents go, so that code run by the deletions below finds no dispatcher
  // instead of a half-destroyed one. A newer dispatcher in the global is left in place.
  if (gpoDispatcher == this) gpoDispatcher = nullptr;
  // Events still queued belong to nobody any more; they are left alone.
  for (EventFifo* f : {&queue1, &queue2, &queue3, &queue7}) std::free(f->events);
  while (DelayedEntry* e = delayed) {
    delayed = e->next;
    delete e->event;
    delete e;
  }
  // Objects still waiting for deferred deletion are only logged, not deleted.
  XOMIter it;
  for (XOMObject* o = it.Start(&deferred); o; o = it.Next())
    Debug("DeferredObject = %p of Classname(%s)\n", static_cast<void*>(o), o->GetClassName());
  idleFunctions.DestroyContents();
}

// ---- queues ----

void XOMDispatcher::Append(EventFifo& fifo, XOMEvent* event) {
  if (fifo.tail == fifo.capacity) {
    // The added 2 lets an empty queue grow at all: capacities run 0, 2, 5, 9, 15.
    fifo.capacity = static_cast<int>(fifo.capacity * 1.5 + 2);
    fifo.events = static_cast<XOMEvent**>(std::realloc(fifo.events, sizeof(XOMEvent*) * fifo.capacity));
  }
  fifo.events[fifo.tail++] = event;
}

XOMEvent* XOMDispatcher::Take(EventFifo& fifo) {
  if (fifo.head == fifo.tail) return nullptr;
  XOMEvent* e = fifo.events[fifo.head++];
  // Rewinding a drained queue is what makes the slots before head usable again; Append itself only
  // writes at the tail.
  if (fifo.head == fifo.tail) fifo.head = fifo.tail = 0;
  return e;
}

XOMDispatcher::EventFifo* XOMDispatcher::FifoFor(int priority) {
  switch (priority) {
    case EvUrgent:
      return &queue1;
    case EvNormal:
      return &queue2;
    case EvLow:
      return &queue3;
    case EvLowest:
      return &queue7;
    default:
      return nullptr;
  }
}

int XOMDispatcher::QueueEvent(XOMEvent* event) {
  EventFifo* fifo = event ? FifoFor(event->GetPriority()) : nullptr;
  if (!fifo) return 0;
  Append(*fifo, event);
  return 1;
}

// Takes over the event. One that ties with the first entry goes behind it, but one that ties with
// a later entry goes ahead of that entry.
void XOMDispatcher::QueueDelayedEvent(XOMEvent* event, double seconds) {
  if (!event) return;
  DelayedEntry* entry = new DelayedEntry{event, DelayClockSeconds() + seconds, nullptr};
  if (!delayed || entry->due < delayed->due) {
    entry->next = delayed;
    delayed = entry;
    return;
  }
  // After the first entry, before the first one not due earlier.
  DelayedEntry* at = delayed;
  while (at->next && at->next->due < entry->due) at = at->next;
  entry->next = at->next;
  at->next = entry;
}

// Works in two passes: matching entries not yet due are unlinked and given the current time, then
// spliced in behind those already due, which keeps the list sorted. At time 10, with entries due
// at 8, 12 and 15 and only the last matching, the list becomes 8, 10, 12. Nothing is sent here;
// that is left to ServeDelayed.
int XOMDispatcher::HastenDelayedEvents(XOMEvObject* source, int code) {
  const double now = DelayClockSeconds();
  std::vector<DelayedEntry*> hastened;
  for (DelayedEntry** link = &delayed; DelayedEntry* e = *link;) {
    if (e->due > now && e->event->GetSource() == source && (code == -1 || e->event->GetCode() == code)) {
      *link = e->next;
      e->due = now;
      hastened.push_back(e);
    } else {
      link = &e->next;
    }
  }
  // Behind every entry already due, in the order they had.
  DelayedEntry** at = &delayed;
  while (*at && (*at)->due <= now) at = &(*at)->next;
  for (DelayedEntry* e : hastened) {
    e->next = *at;
    *at = e;
    at = &e->next;
  }
  return static_cast<int>(hastened.size());
}

// The event is out of the queue before its callback runs, so a callback that dispatches or purges
// cannot meet it again. An event without a callback is deleted and still counts as work.
int XOMDispatcher::Serve(EventFifo& fifo) {
  std::unique_ptr<XOMEvent> event(Take(fifo));
  if (!event) return 0;
  if (XOMEventCallback fn = event->GetCallback()) fn(event.get());
  return 1;
}

int XOMDispatcher::ServeDelayed() {
  if (!delayed) return 0;
  const double now = DelayClockSeconds();
  int sent = 0;
  // The head is read afresh on each turn because a receiver may queue, hasten or purge delayed
  // events. The time is read once, so entries falling due after that reading wait for a later
  // call.
  while (delayed && delayed->due <= now) {
    DelayedEntry* entry = delayed;
    delayed = entry->next;
    std::unique_ptr<XOMEvent> event(entry->event);
    delete entry;
    sent = 1;
    // SendEvent takes ownership; an event without a source is simply deleted.
    if (XOMEvObject* source = event->GetSource()) source->SendEvent(event.release());
  }
  return sent;
}

// ---- the round ----

int XOMDispatcher::Dispatch(EvPriority limitArg) {
  int limit = limitArg;
  for (;;) {
    // A clear flag means the last call did not end idle, so the idle period starts over. The flag
    // is cleared only after this test, and set again at the bottom if this pass turns out idle
    // too.
    if (!idleFlag) idleRounds = 0;
    if (limit == EvAllButLowest || limit == EvForever) idleFlag = 0;

    // Starting from 0, the first round looks at the delayed list; the counter then runs from 25
    // down past 0, so busy rounds look again only at the 26th.
    if (--roundCounter < 0) {
      roundCounter = 25;
      if (ServeDelayed()) return 1;
    }
    if (Serve(queue1)) return 1;
    if (limit == EvUrgent) return 0;
    if (guiPump && guiPump()) return 1;
    if (appPump && appPump(0)) return 1;
    // Completions of watched child programs arrive from watcher threads and
    // run here, on the dispatcher's thread.
    if (IMPDeliverTaskCompletions() > 0) return 1;
    if (Serve(queue2)) return 1;
    if (limit == EvNormal) return 0;
    if (Serve(queue3)) return 1;
    if (limit == EvLow) return 0;

    XOMIter it;
    if (XOMObject* first = it.Start(&deferred)) {
      DebugOver(1, "<DD>");
      // Taken off the list first, then the count raised by RequestDeferredDelete is dropped,
      // because DestroyNow does nothing while the count is positive. If someone else still holds a
      // reference, the object survives and is no longer on the list.
      deferred.Remove(first);
      XOMEvObject* object = static_cast<XOMEvObject*>(first);
      object->DecReferenceCount();
      object->DestroyNow();
      return 1;
    }

    // Idle: the next round looks at the delayed queue as well.
    roundCounter = 0;
    if (ServeDelayed()) return 1;

    // The first idle round only notes the time and rearms the idle functions; they are checked
    // from the second one on.
    if (idleRounds == 0) {
      idleStart = IdleClockMillis();
      DebugOver(2, "Idle time start: %f.\n", idleStart);
      ResetIdleFunctions();
    } else {
      currentTime = IdleClockMillis();
      DebugOver(2, "Time since idle start: %f\n", currentTime - idleStart);
      CheckIdleTimes(currentTime - idleStart);
    }

    // Waits grow by 10 ms a round: 10, 20, 30, up to 500 at round 50.
    if (idleRounds < 50) ++idleRounds;
    const int wait = idleRounds * 10;
    if (appPump) {
      if (appPump(wait)) return 1;
    } else {
      USleep(wait * 1000);
    }

    if (limit != EvAllButLowest && Serve(queue7)) return 1;
    idleFlag = 1;
    // One more pass picks up what arrived during the wait, and with this limit it returns 0
    // instead of idling again. The flag carries the idle count into the next call.
    limit = EvLow;
  }
}

int XOMDispatcher::DispatchLoop(EvPriority limit) {
  if (shuttingDown && limit == EvForever) {
    IMPHandlingError = 1;
    IMPExit(-1);
    return 0;
  }
  int savedFatal = IMPFatal(0);
  int ok = IMPTrap([&] {
    // This branch has no normal end, so only an error or the program's exit leaves it.
    if (limit == EvForever)
      for (;;) Dispatch(limit);
    while (Dispatch(limit)) {
    }
  });
  // A trapped error leaves its number, kind and text for the caller to show.
  if (!ok) return 1;
  IMPFatal(savedFatal);
  return 0;
}

// ---- idle functions ----

void XOMDispatcher::RegisterIdleFunction(XOMIdleFunction::Function fn, double delayMillis, void* userData) {
  idleFunctions.Add(new XOMIdleFunction(fn, delayMillis, userData));
}

// Removes every registration with this pair; unlike in the event filters, null user data matches
// only null.
void XOMDispatcher::DeregisterIdleFunction(XOMIdleFunction::Function fn, void* userData) {
  for (int i = 0; i < idleFunctions.GetMaxIndex(); ++i) {
    XOMIdleFunction* f = static_cast<XOMIdleFunction*>(idleFunctions[i]);
    if (!f || f->function != fn || f->userData != userData) continue;
    idleFunctions.Remove(f);
    delete f;
  }
}

void XOMDispatcher::ResetIdleFunctions() {
  XOMIter it;
  for (XOMObject* o = it.Start(&idleFunctions); o; o = it.Next()) static_cast<XOMIdleFunction*>(o)->fired = 0;
}

// Calls each function at most once per idle period, when its delay is strictly less than the
// elapsed time. With a delay of 25 ms, the second idle round sees about 10 ms and passes it over;
// the third sees about 30 and calls it.
void XOMDispatcher::CheckIdleTimes(double elapsedMillis) {
  // By index: an idle function may register or deregister others.
  for (int i = 0; i < idleFunctions.GetMaxIndex(); ++i) {
    XOMIdleFunction* f = static_cast<XOMIdleFunction*>(idleFunctions[i]);
    if (!f || f->fired || !(f->delay < elapsedMillis)) continue;
    // Marked before the call, so a nested dispatch does not call it again, and the entry is not
    // touched afterwards, so the function may deregister itself.
    f->fired = 1;
    f->function(f->userData);
  }
}

// ---- purging ----

XOMContainer* XOMDispatcher::FetchMatchingEvents(EvPriority which, int code, XOMEvObject* source, XOMEvObject* target,
                                                 XOMEventCallback callback, void* userData) {
  std::vector<EventFifo*> fifos;
  if (which == EvAny)
    fifos = {&queue1, &queue2, &queue3, &queue7};
  else if (EventFifo* f = FifoFor(which))
    fifos = {f};
  else
    return nullptr;

  XOMArray* found = new XOMArray;
  for (EventFifo* f : fifos) {
    for (int i = f->head; i < f->tail; ++i) {
      if (!Matches(f->events[i], code, source, target, callback, userData)) continue;
      found->Add(f->events[i]);
      f->events[i] = nullptr;
    }
    // The rest keep their order and close up towards the tail.
    int to = f->tail;
    // Walking back from the tail never overwrites an unread slot. If A, x, B, x, C loses both x,
    // then C, B and A land in slots 4, 3 and 2, and head becomes 2.
    for (int i = f->tail - 1; i >= f->head; --i)
      if (f->events[i]) f->events[--to] = f->events[i];
    f->head = to;
    if (f->head == f->tail) f->head = f->tail = 0;
  }
  // Delayed events are matched by source and code alone: SendEvent sets target, callback and user
  // data only on the copies it makes when the delay is over.
  if (which == EvAny && source) {
    DelayedEntry** link = &delayed;
    while (DelayedEntry* e = *link) {
      if (e->event->GetSource() == source && (code == -1 || e->event->GetCode() == code)) {
        *link = e->next;
        found->Add(e->event);
        delete e;
      } else {
        link = &e->next;
      }
    }
  }
  return found;
}

void DestroyMatchingEvents(EvPriority which, int code, XOMEvObject* source, XOMEvObject* target,
                           XOMEventCallback callback, void* userData) {
  if (!gpoDispatcher) return;
  std::unique_ptr<XOMContainer> found(
      gpoDispatcher->FetchMatchingEvents(which, code, source, target, callback, userData));
  if (found) found->DestroyContents();
}

// The filters of one call must all match, so events from the object and events to it need separate
// calls.
void XOMDispatcher::DestroyObjectsEvents(XOMEvObject* object) {
  // The delayed queue is purged with the events the object sent.
  DestroyMatchingEvents(EvAny, -1, object, nullptr, nullptr, nullptr);
  DestroyMatchingEvents(EvAny, -1, nullptr, object, nullptr, nullptr);

  XOMIter bags;
  for (XOMObject* b = bags.Start(&deliveries); b; b = bags.Next()) {
    XOMBag* copies = static_cast<XOMBag*>(b);
    // Collected first, because removing from a bag moves its last element into the hole and would
    // upset the iteration. The copy whose callback is running has already left the bag, so it is
    // not deleted here.
    std::vector<XOMObject*> doomed;
    XOMIter it;
    for (XOMObject* c = it.Start(copies); c; c = it.Next()) {
      XOMEvent* e = static_cast<XOMEvent*>(c);
      if (e->GetSource() == object || e->GetTarget() == object) doomed.push_back(c);
    }
    for (XOMObject* c : doomed) {
      copies->Remove(c);
      delete c;
    }
  }
}

// ---- deferred deletion ----

int XOMDispatcher::IsObjectMarkedForDeletion(XOMEvObject* object) { return deferred.IsMember(object); }

// With its count still raised, the object is ignored by Destroy, DestroyNow and a new deletion
// request until someone lowers it.
void XOMDispatcher::RemoveObjectMarkedForDeletion(XOMEvObject* object) { deferred.Remove(object); }

void XOMDispatcher::RequestDeferredDelete(XOMEvObject* object) {
  if (IsObjectMarkedForDeletion(object)) return;
  DebugOver(2, "  RequestDeferredDelete(%p)  %s\n", static_cast<void*>(object), object->GetClassName());
  if (object->GetReferenceCount() > 0) return;
  // Held while it waits, so that a Destroy or DestroyNow in the meantime does nothing and the
  // object is not deleted while still listed.
  object->IncReferenceCount();
  deferred.Add(object);
  DestroyObjectsEvents(object);
}
