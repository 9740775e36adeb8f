// The model engine's events (codes 2201 to 2242) and the editor's repaint
// request that a module sends from its model when it goes, declared here
// so that the engine links without the editor.
#pragma once

#include "base/xom/events.h"

#include <cstdint>
#include <string>

#include "model/m_bbox.h"

// An event that carries nothing beyond the base event's fields.
template <int kCode>
class MPlainEvent : public XOMEvent {
 public:
  enum { Code = kCode };
  explicit MPlainEvent(XOMEvObject* source = nullptr) : XOMEvent(source) {}
  MPlainEvent(const MPlainEvent&) = default;
  MPlainEvent& operator=(const MPlainEvent&) = default;
  XOMEvent* Duplicate() const override { return new MPlainEvent(*this); }
  int GetCode() const override { return kCode; }
};

class MValueChangedEvent : public MPlainEvent<2201> {
 public:
  using MPlainEvent::MPlainEvent;
  const char* GetClassName() const override { return "MValueChangedEvent"; }
  XOMEvent* Duplicate() const override { return new MValueChangedEvent(*this); }
};
class MPreModuleChangeEvent : public MPlainEvent<2208> {
 public:
  using MPlainEvent::MPlainEvent;
  const char* GetClassName() const override { return "MPreModuleChangeEvent"; }
  XOMEvent* Duplicate() const override { return new MPreModuleChangeEvent(*this); }
};
class MModuleChangedEvent : public MPlainEvent<2209> {
 public:
  using MPlainEvent::MPlainEvent;
  const char* GetClassName() const override { return "MModuleChangedEvent"; }
  XOMEvent* Duplicate() const override { return new MModuleChangedEvent(*this); }
};
class MPipeChangedEvent : public MPlainEvent<2213> {
 public:
  using MPlainEvent::MPlainEvent;
  const char* GetClassName() const override { return "MPipeChangedEvent"; }
  XOMEvent* Duplicate() const override { return new MPipeChangedEvent(*this); }
};
class MExecutionChangeEvent : public MPlainEvent<2217> {
 public:
  using MPlainEvent::MPlainEvent;
  const char* GetClassName() const override { return "MExecutionChangeEvent"; }
  XOMEvent* Duplicate() const override { return new MExecutionChangeEvent(*this); }
};
class MPipeAttachedEvent : public MPlainEvent<2223> {
 public:
  using MPlainEvent::MPlainEvent;
  const char* GetClassName() const override { return "MPipeAttachedEvent"; }
  XOMEvent* Duplicate() const override { return new MPipeAttachedEvent(*this); }
};
class MPipeDetachedEvent : public MPlainEvent<2224> {
 public:
  using MPlainEvent::MPlainEvent;
  const char* GetClassName() const override { return "MPipeDetachedEvent"; }
  XOMEvent* Duplicate() const override { return new MPipeDetachedEvent(*this); }
};
class MPortConnectedEvent : public MPlainEvent<2241> {
 public:
  using MPlainEvent::MPlainEvent;
  const char* GetClassName() const override { return "MPortConnectedEvent"; }
  XOMEvent* Duplicate() const override { return new MPortConnectedEvent(*this); }
};
class MPortDisconnectedEvent : public MPlainEvent<2242> {
 public:
  using MPlainEvent::MPlainEvent;
  const char* GetClassName() const override { return "MPortDisconnectedEvent"; }
  XOMEvent* Duplicate() const override { return new MPortDisconnectedEvent(*this); }
};

// A module's log changed; the kind names the message ("Info"), empty when
// none.
class MModuleLogEvent : public MPlainEvent<2226> {
 public:
  using MPlainEvent::MPlainEvent;
  XOMEvent* Duplicate() const override { return new MModuleLogEvent(*this); }
  std::string kind;
};

// A model run started or ended (50), a module ran (0) or failed (50, sent
// twice); the editor beeps with the value.
class MModelExecutionEvent : public MPlainEvent<2225> {
 public:
  using MPlainEvent::MPlainEvent;
  MModelExecutionEvent(XOMEvObject* source, int value) : MPlainEvent(source), beep(value) {}
  const char* GetClassName() const override { return "MModelExecutionEvent"; }
  XOMEvent* Duplicate() const override { return new MModelExecutionEvent(*this); }
  int32_t beep = 50;
};

// The editor canvas's repaint request; the value asks it to update its
// scroll bars.
class MRepaintEvent : public MPlainEvent<2219> {
 public:
  using MPlainEvent::MPlainEvent;
  XOMEvent* Duplicate() const override { return new MRepaintEvent(*this); }
  int32_t updateScrollBars = 0;
};

class MModelBBoxChangedEvent : public MPlainEvent<2204> {
 public:
  using MPlainEvent::MPlainEvent;
  const char* GetClassName() const override { return "MModelBBoxChangedEvent"; }
  XOMEvent* Duplicate() const override { return new MModelBBoxChangedEvent(*this); }
};
class MPrePipeChangeEvent : public MPlainEvent<2212> {
 public:
  using MPlainEvent::MPlainEvent;
  const char* GetClassName() const override { return "MPrePipeChangeEvent"; }
  XOMEvent* Duplicate() const override { return new MPrePipeChangeEvent(*this); }
};
class MPortChangedEvent : public MPlainEvent<2216> {
 public:
  using MPlainEvent::MPlainEvent;
  const char* GetClassName() const override { return "MPortChangedEvent"; }
  XOMEvent* Duplicate() const override { return new MPortChangedEvent(*this); }
};
class MPortDestroyEvent : public MPlainEvent<2240> {
 public:
  using MPlainEvent::MPlainEvent;
  const char* GetClassName() const override { return "MPortDestroyEvent"; }
  XOMEvent* Duplicate() const override { return new MPortDestroyEvent(*this); }
};

// The region events of the model: the objects that change, or the
// rectangle to repaint when `rectSet` is on. The objects are shared with
// the model, never owned.
class MModelRegionEvent : public XOMEvent {
 public:
  explicit MModelRegionEvent(XOMEvObject* source) : XOMEvent(source) {}
  MModelRegionEvent(const MModelRegionEvent& other) : XOMEvent(other), rect(other.rect), rectSet(other.rectSet) {
    for (int i = 0; i < other.objects.GetCount(); ++i) objects.Add(other.objects[i]);
  }
  ~MModelRegionEvent() override { objects.Empty(); }
  void SetRect(const MBBox& box) {
    rect = box;
    rectSet = 1;
  }
  XOMArray objects;
  MBBox rect;
  int rectSet = 0;
};

class MModelPreChangeEvent : public MModelRegionEvent {
 public:
  enum { Code = 2202 };
  explicit MModelPreChangeEvent(XOMEvObject* source = nullptr) : MModelRegionEvent(source) {}
  XOMEvent* Duplicate() const override { return new MModelPreChangeEvent(*this); }
  int GetCode() const override { return Code; }
};
class MModelChangedEvent : public MModelRegionEvent {
 public:
  enum { Code = 2203 };
  explicit MModelChangedEvent(XOMEvObject* source = nullptr) : MModelRegionEvent(source) {}
  XOMEvent* Duplicate() const override { return new MModelChangedEvent(*this); }
  int GetCode() const override { return Code; }
};
