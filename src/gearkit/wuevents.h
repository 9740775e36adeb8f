// The events by which the image windows, their overlays and the panels on
// them tell each other about changes. Each class is fixed to one code; the
// same codes create them by number.
#pragma once

#include "base/gdb/vector/gdbvertex.h"
#include "base/xom/events.h"
#include "platform/export/zyqapi.h"
#include "wux/events.h"

class XOMObject;

// A change with one integer value (0 until the sender fills it).
class ZYQ_API WValueEvent : public XOMEvent {
 public:
  int32_t value = 0;

 protected:
  explicit WValueEvent(XOMEvObject* source) : XOMEvent(source) {}
};

// The same with a rectangle, -1, -1, -1, -1 until the sender fills it.
class ZYQ_API WRectValueEvent : public XOMRectEvent {
 public:
  int32_t value = 0;

 protected:
  explicit WRectValueEvent(XOMEvObject* source) : XOMRectEvent(source) {}
};

// An object and two corners; the second corner starts as a copy of the
// first. Its source is set when it is sent.
class ZYQ_API WExtentEvent : public XOMEvent {
 public:
  XOMObject* object = nullptr;
  GDBVertex first{0, 0, 0};
  GDBVertex second = first;

 protected:
  WExtentEvent() : XOMEvent(nullptr) {}
};

#define W_VALUE_EVENT(Name, Code) WUX_EVENT_CLASS_API(ZYQ_API, Name, Code, WValueEvent)
#define W_RECT_EVENT(Name, Code) WUX_EVENT_CLASS_API(ZYQ_API, Name, Code, WRectValueEvent)

W_VALUE_EVENT(WCursorMoveEvent, 1);
W_RECT_EVENT(WButtonDownEvent, 2);
W_RECT_EVENT(WButtonUpEvent, 3);
W_VALUE_EVENT(WRecomputeEvent, 4);
W_RECT_EVENT(WDataChangeEvent, 5);
W_VALUE_EVENT(WResizeEvent, 7);
W_VALUE_EVENT(WMiscChangeEvent, 8);
W_VALUE_EVENT(WLUTChangeEvent, 9);
W_VALUE_EVENT(WPCTChangeEvent, 10);
W_VALUE_EVENT(WViewChangeEvent, 11);
W_RECT_EVENT(WRepaintEvent, 12);
W_VALUE_EVENT(WModeChangeEvent, 13);
W_VALUE_EVENT(WDataMappingEvent, 14);
W_VALUE_EVENT(WRoamEvent, 15);
W_VALUE_EVENT(WColorChangeEvent, 16);
W_VALUE_EVENT(WFileChangeEvent, 18);
W_VALUE_EVENT(WCursorConfigEvent, 19);
W_VALUE_EVENT(WGeorefChangeEvent, 20);
W_VALUE_EVENT(WPopdownEvent, 21);
W_VALUE_EVENT(WPopupEvent, 22);
W_RECT_EVENT(WKeyEvent, 24);
W_VALUE_EVENT(WDBChangeEvent, 33);
W_VALUE_EVENT(WAttrChangeEvent, 34);
W_VALUE_EVENT(WAEntChangeEvent, 36);
W_VALUE_EVENT(WVertexChangeEvent, 37);
W_VALUE_EVENT(WValueChangeEvent, 42);

#undef W_VALUE_EVENT
#undef W_RECT_EVENT

// The integer these take stands in the place of a source and is not used.
#define W_EXTENT_EVENT(Name, CodeValue)                              \
  class ZYQ_API Name : public WExtentEvent {                         \
   public:                                                           \
    enum { Code = CodeValue };                                       \
    explicit Name(int = 0) {}                                        \
    Name(const Name&) = default;                                     \
    Name& operator=(const Name&) = default;                          \
    const char* GetClassName() const override { return #Name; }      \
    XOMEvent* Duplicate() const override { return new Name(*this); } \
    int GetCode() const override { return Code; }                    \
  }

W_EXTENT_EVENT(WLayerChangeEvent, 32);
W_EXTENT_EVENT(WVecDataChangeEvent, 39);

#undef W_EXTENT_EVENT
