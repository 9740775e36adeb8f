// The global event dispatcher: the main loop of the whole program.
//
// Each Dispatch does at most one unit of work: the delayed-event queue (in
// the first round, every 26th busy round and every idle round), the urgent
// queue, one step of the GUI pump, the application pump, the normal and low
// queues, one deferred deletion, the idle functions, then an idle wait of
// 10 ms per consecutive idle round (at most 500 ms) and the lowest queue.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/xom/containers.h"
#include "base/xom/events.h"

class ZYQ_API XOMIdleFunction : public XOMObject {
 public:
  typedef void (*Function)(void* userData);
  XOMIdleFunction(Function fn, double delay, void* userData) : function(fn), delay(delay), userData(userData) {}
  const char* GetClassName() const override { return "XOMIdleFunction"; }

  int fired = 0;
  Function function;
  double delay;  // milliseconds of idle time
  void* userData;
};

class ZYQ_API XOMDispatcher : public XOMObject {
 public:
  // Pumps at most one pending GUI message; nonzero when it handled one.
  typedef int (*GUIPump)();
  // Called with 0 in every round and with the idle wait in milliseconds in
  // idle rounds, when it must wait about that long; nonzero when it handled
  // something.
  typedef int (*AppPump)(int waitMillis);

  // Becomes gpoDispatcher.
  XOMDispatcher();
  ~XOMDispatcher() override;
  XOMDispatcher(const XOMDispatcher&) = delete;
  XOMDispatcher& operator=(const XOMDispatcher&) = delete;

  const char* GetClassName() const override { return "XOMDispatcher"; }

  void InstallGUIDispatcher(GUIPump pump) { guiPump = pump; }
  void InstallAppDispatcher(AppPump pump) { appPump = pump; }

  // Queues the event by its priority (1, 2, 3 or 7) and returns 1; with any
  // other priority returns 0 and the event stays with the caller.
  int QueueEvent(XOMEvent* event);
  // Sent through its source's SendEvent once the delay has passed.
  void QueueDelayedEvent(XOMEvent* event, double seconds);
  // The delayed events from the source with the code (-1: any) that are
  // not due yet are due at once, behind those already due and in their
  // order; the number of them.
  int HastenDelayedEvents(XOMEvObject* source, int code);

  // 1 when it did a unit of work, 0 when nothing was pending up to the limit.
  int Dispatch(EvPriority limit);
  // Dispatches under an error trap until nothing is left up to the limit
  // (0), or forever with EvForever; 1 when a runtime error was trapped.
  int DispatchLoop(EvPriority limit);

  // Takes the matching events out of the queues (EvAny: all four, and the
  // delayed queue when a source is given). The caller owns the container and
  // its events; null for a priority that names no queue.
  XOMContainer* FetchMatchingEvents(EvPriority which, int code, XOMEvObject* source, XOMEvObject* target,
                                    XOMEventCallback callback, void* userData);

  void RequestDeferredDelete(XOMEvObject* object);
  // Purges every queued, delayed or in-delivery event from or to the object.
  void DestroyObjectsEvents(XOMEvObject* object);
  int IsObjectMarkedForDeletion(XOMEvObject* object);
  // The reference count raised by the request stays raised.
  void RemoveObjectMarkedForDeletion(XOMEvObject* object);

  void RegisterIdleFunction(XOMIdleFunction::Function fn, double delayMillis, void* userData);
  void DeregisterIdleFunction(XOMIdleFunction::Function fn, void* userData);

  void ShuttingDown() { shuttingDown = 1; }

  // A send's bag of immediate copies while they are being delivered, so that
  // destroying an object purges the copies still waiting in it.
  void AddDeliveryInProgress(XOMBag* copies) { deliveries.Add(copies); }
  void RemoveDeliveryInProgress(XOMBag* copies) { deliveries.Remove(copies); }

 private:
  struct EventFifo {
    XOMEvent** events = nullptr;
    int head = 0;
    int tail = 0;
    int capacity = 0;
  };
  struct DelayedEntry;

  static void Append(EventFifo& fifo, XOMEvent* event);
  static XOMEvent* Take(EventFifo& fifo);
  EventFifo* FifoFor(int priority);
  int Serve(EventFifo& fifo);
  int ServeDelayed();
  void CheckIdleTimes(double elapsedMillis);
  void ResetIdleFunctions();

  int shuttingDown = 0;
  GUIPump guiPump = nullptr;
  EventFifo queue1, queue2, queue3, queue7;
  AppPump appPump = nullptr;
  XOMArray deferred;
  DelayedEntry* delayed = nullptr;
  XOMArray idleFunctions;
  XOMBag deliveries;

  // Loop state kept across calls.
  int roundCounter = 0;
  int idleFlag = 0;
  int idleRounds = 0;
  double idleStart = 0;
  double currentTime = 0;
};

// The process's dispatcher (null before one is made): the last one
// constructed, until it is destroyed. The library's own code reads the
// variable; code outside it calls XOMGetDispatcher.
extern XOMDispatcher* gpoDispatcher;
ZYQ_API XOMDispatcher* XOMGetDispatcher();

// Fetches the matching events from gpoDispatcher and deletes them.
ZYQ_API void DestroyMatchingEvents(EvPriority which, int code, XOMEvObject* source, XOMEvObject* target,
                                   XOMEventCallback callback, void* userData);
