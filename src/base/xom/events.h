// Events and the objects that send and receive them.
//
// A receiver registers a callback with a source for an event code and a
// priority; the source's SendEvent makes one copy of the event per matching
// registration and runs it at once (EvImmediate) or queues it on the global
// dispatcher. Event objects are reference-counted and die through the
// dispatcher's deferred deletion; no event from or to a destroyed object is
// delivered.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

#include "base/xom/containers.h"
#include "base/xom/rect.h"

class XOMEvent;
class XOMEvObject;

// Delivery class of a registration and of an event copy; also the limit of
// the dispatcher's rounds.
enum EvPriority : int {
  EvImmediate = 0,     // runs inside the send
  EvUrgent = 1,        // queue served first in every round
  EvNormal = 2,        // queue served after the pumps
  EvLow = 3,           // low queue
  EvAllButLowest = 4,  // limit only: full rounds without the lowest queue
  EvForever = 5,       // limit only: full rounds, never returns
  EvAny = 6,           // wildcard in removals and purges
  EvLowest = 7,        // queue served only after an idle wait
  EvNotDelivered = 8   // a new event that has not been through a send
};

typedef void (*XOMEventCallback)(XOMEvent* event);
typedef void (*XOMEventHook)(XOMEvent* event);

class ZYQ_API XOMEvent : public XOMObject {
 public:
  const char* GetClassName() const override { return "XOMEvent"; }
  // A new heap copy of the same concrete class.
  virtual XOMEvent* Duplicate() const = 0;
  virtual int GetCode() const = 0;

  XOMEventCallback GetCallback() const { return callback; }
  void SetCallback(XOMEventCallback fn) { callback = fn; }
  XOMEvObject* GetSource() const { return source; }
  void SetSource(XOMEvObject* object) { source = object; }
  XOMEvObject* GetTarget() const { return target; }
  void SetTarget(XOMEvObject* object) { target = object; }
  EvPriority GetPriority() const { return priority; }
  void SetPriority(EvPriority p) { priority = p; }
  void* GetUserData() const { return userData; }
  void SetUserData(void* data) { userData = data; }

  // Carried with every copy; the event system never reads it.
  int32_t extra = 0;

 protected:
  explicit XOMEvent(XOMEvObject* source) : source(source) {}
  XOMEvent(const XOMEvent&) = default;
  XOMEvent& operator=(const XOMEvent&) = default;

 private:
  XOMEventCallback callback = nullptr;
  XOMEvObject* source;
  XOMEvObject* target = nullptr;
  EvPriority priority = EvNotDelivered;
  void* userData = nullptr;
};

// An event without values of its own, exported by the library whose export
// macro is given: a duplicate copies the whole event.
#define XOM_PLAIN_EVENT(Api, Name, CodeValue)                          \
  class Api Name : public XOMEvent {                                   \
   public:                                                             \
    enum { Code = CodeValue };                                         \
    explicit Name(XOMEvObject* source = nullptr) : XOMEvent(source) {} \
    Name(const Name&) = default;                                       \
    Name& operator=(const Name&) = default;                            \
    const char* GetClassName() const override { return #Name; }        \
    XOMEvent* Duplicate() const override { return new Name(*this); }   \
    int GetCode() const override { return Code; }                      \
  };

// Announces that its source is being destroyed.
class ZYQ_API WObjectDestroyEvent : public XOMEvent {
 public:
  enum { Code = 6 };
  explicit WObjectDestroyEvent(XOMEvObject* source = nullptr) : XOMEvent(source) {}
  WObjectDestroyEvent(const WObjectDestroyEvent&) = default;
  WObjectDestroyEvent& operator=(const WObjectDestroyEvent&) = default;
  const char* GetClassName() const override { return "WObjectDestroyEvent"; }
  XOMEvent* Duplicate() const override { return new WObjectDestroyEvent(*this); }
  int GetCode() const override { return Code; }
};

// Announces that its source is about to wait for deferred deletion.
class ZYQ_API XOMGoodbyeEvent : public XOMEvent {
 public:
  enum { Code = 80 };
  explicit XOMGoodbyeEvent(XOMEvObject* source = nullptr) : XOMEvent(source) {}
  XOMGoodbyeEvent(const XOMGoodbyeEvent&) = default;
  XOMGoodbyeEvent& operator=(const XOMGoodbyeEvent&) = default;
  const char* GetClassName() const override { return "XOMGoodbyeEvent"; }
  XOMEvent* Duplicate() const override { return new XOMGoodbyeEvent(*this); }
  int GetCode() const override { return Code; }
};

// A plain signal; the application's timer tick through SendDelayedEvent.
class ZYQ_API XOMMessageEvent : public XOMEvent {
 public:
  enum { Code = 81 };
  explicit XOMMessageEvent(XOMEvObject* source = nullptr) : XOMEvent(source) {}
  XOMMessageEvent(const XOMMessageEvent&) = default;
  XOMMessageEvent& operator=(const XOMMessageEvent&) = default;
  const char* GetClassName() const override { return "XOMMessageEvent"; }
  XOMEvent* Duplicate() const override { return new XOMMessageEvent(*this); }
  int GetCode() const override { return Code; }
};

// Base of the events that carry an area (repaints, data changes).
class ZYQ_API XOMRectEvent : public XOMEvent {
 public:
  XOMRect rect{-1, -1, -1, -1};

 protected:
  explicit XOMRectEvent(XOMEvObject* source) : XOMEvent(source) {}
  XOMRectEvent(const XOMRectEvent&) = default;
  XOMRectEvent& operator=(const XOMRectEvent&) = default;
};

// Base of the events with a small generic payload that subclasses fill.
class ZYQ_API XOMPtrEvent : public XOMEvent {
 public:
  int32_t values[3] = {0, 0, 0};
  uint8_t flag = 0;
  int32_t words[3] = {0, 0, 0};
  void* pointer = nullptr;

 protected:
  explicit XOMPtrEvent(XOMEvObject* source) : XOMEvent(source) {}
  XOMPtrEvent(const XOMPtrEvent&) = default;
  XOMPtrEvent& operator=(const XOMPtrEvent&) = default;
};

class ZYQ_API XOMEvObject : public XOMObject {
 public:
  XOMEvObject() = default;
  XOMEvObject(const XOMEvObject&) = delete;
  XOMEvObject& operator=(const XOMEvObject&) = delete;
  ~XOMEvObject() override;

  // Code -1 receives every event of this source; a null target stands for
  // this object. A registration equal in all five values is ignored.
  void AddCallback(int code, XOMEventCallback fn, EvPriority priority, XOMEvObject* target, void* userData);
  // Code -1, a null function, EvAny, a null target and null user data each
  // match anything.
  void RemoveCallback(int code, XOMEventCallback fn, EvPriority priority, XOMEvObject* target, void* userData);
  // How many registrations this object holds, for checking that watchers
  // leave nothing behind when they go.
  int CountRegistrations() const;

  // Each takes over the event.
  void SendEvent(XOMEvent* event);
  void SendRecordableEvent(XOMEvent* event);
  void SendDelayedEvent(XOMEvent* event, double seconds);

  void IncReferenceCount() { ++referenceCount; }
  void DecReferenceCount() { --referenceCount; }
  int GetReferenceCount() const { return referenceCount; }

  // Cuts the object off from all its registrations and hands it to the
  // dispatcher for deletion in a later round.
  virtual void RequestDeferredDelete();
  // Sends WObjectDestroyEvent, then asks for deferred deletion; nothing
  // while the reference count is above 0.
  virtual void Destroy();
  // Sends WObjectDestroyEvent and deletes the object at once; nothing
  // while the reference count is above 0.
  virtual void DestroyNow();

 private:
  struct Registration;
  void DestroyRefCallbacks();
  bool HasRegistrationFor(const XOMEvObject* target) const;

  Registration* registrations = nullptr;
  // The objects on which this one is the target of a registration.
  XOMArray sources;
  int referenceCount = 0;
};

// Each returns the hook installed before; null removes the hook.
ZYQ_API XOMEventHook InstallEventHook(XOMEventHook hook);
ZYQ_API XOMEventHook InstallRecordableEventHook(XOMEventHook hook);
