// The toolkit's events: one class per kind, codes 200 to 230. Each copies
// every field when duplicated, so every receiver owns its own event.
#pragma once

#include "base/xom/events.h"
#include "wux/wuxapi.h"

// The keyboard state of pointer and key events: the keys held, ORed.
enum WUXModifier { WUXModShift = 1, WUXModAlt = 2, WUXModControl = 4 };

// The names under which scripts know the event codes.
enum WUXReason {
  WUXRButtonMotion = 200,
  WUXRButtonPress = 201,
  WUXRButtonRelease = 202,
  WUXRClickDown = 203,
  WUXRClickUp = 204,
  WUXREnter = 205,
  WUXRExpose = 206,
  WUXRHelp = 207,
  WUXRKeyPress = 208,
  WUXRLeave = 209,
  WUXRPopdown = 210,
  WUXRPopup = 211,
  WUXRGeometry = 212,
  WUXRSelect = 213,
  WUXRValueChanged = 214,
  WUXRCloseRequest = 215
};
// The reason name of an event code, null for a code without one; the code
// of a reason name, 0 for a name that is none.
WUX_API const char* WUXReasonName(int code);
WUX_API int WUXReasonCode(const char* name);

// Button and modifier of a pointer event; 0 and 0 unless set.
class WUX_API WUXBaseButtonEvent : public XOMEvent {
 public:
  WUXBaseButtonEvent() : XOMEvent(nullptr) {}
  void CopyBaseButtonAttributes(const WUXBaseButtonEvent& other) {
    button = other.button;
    modifier = other.modifier;
  }
  int GetButton() const { return button; }
  int GetModifier() const { return modifier; }

  int button = 0;
  int modifier = 0;

 protected:
  explicit WUXBaseButtonEvent(XOMEvObject* source) : XOMEvent(source) {}
};

// Adds the pointer position in the element's coordinates.
class WUX_API WUXButtonEvent : public WUXBaseButtonEvent {
 public:
  int GetXPos() const { return x; }
  int GetYPos() const { return y; }

  int x = 0;
  int y = 0;

 protected:
  explicit WUXButtonEvent(XOMEvObject* source) : WUXBaseButtonEvent(source) {}
};

class WUX_API WUXKeyEvent : public XOMEvent {
 public:
  int GetKey() const { return key; }
  int GetModifier() const { return modifier; }

  int key = 0;
  int modifier = 0;

 protected:
  explicit WUXKeyEvent(XOMEvObject* source) : XOMEvent(source) {}
};

// Direction 1: the wheel turned toward the user.
class WUX_API WUXMouseWheelBaseEvent : public XOMEvent {
 public:
  WUXMouseWheelBaseEvent() : XOMEvent(nullptr) {}

  int direction = 0;
  int modifier = 0;

 protected:
  explicit WUXMouseWheelBaseEvent(XOMEvObject* source) : XOMEvent(source) {}
};

// One concrete event class: its code, its name and an exact duplicate. The
// libraries above the toolkit declare their plain event classes with it too,
// under their own export macro.
#define WUX_EVENT_CLASS_API(Api, Name, CodeValue, Base)              \
  class Api Name : public Base {                                     \
   public:                                                           \
    enum { Code = CodeValue };                                       \
    explicit Name(XOMEvObject* source = nullptr) : Base(source) {}   \
    Name(const Name&) = default;                                     \
    Name& operator=(const Name&) = default;                          \
    const char* GetClassName() const override { return #Name; }      \
    XOMEvent* Duplicate() const override { return new Name(*this); } \
    int GetCode() const override { return Code; }                    \
  }
#define WUX_EVENT_CLASS(Name, CodeValue, Base) WUX_EVENT_CLASS_API(WUX_API, Name, CodeValue, Base)

WUX_EVENT_CLASS(WUXButtonMotionEvent, 200, WUXButtonEvent);
WUX_EVENT_CLASS(WUXButtonPressEvent, 201, WUXButtonEvent);
WUX_EVENT_CLASS(WUXButtonReleaseEvent, 202, WUXButtonEvent);
WUX_EVENT_CLASS(WUXClickDownEvent, 203, XOMEvent);
WUX_EVENT_CLASS(WUXClickUpEvent, 204, XOMEvent);
WUX_EVENT_CLASS(WUXEnterEvent, 205, XOMEvent);
WUX_EVENT_CLASS(WUXExposeEvent, 206, XOMRectEvent);
WUX_EVENT_CLASS(WUXHelpEvent, 207, XOMEvent);
WUX_EVENT_CLASS(WUXKeyPressEvent, 208, WUXKeyEvent);
WUX_EVENT_CLASS(WUXLeaveEvent, 209, XOMEvent);
WUX_EVENT_CLASS(WUXPopdownEvent, 210, XOMEvent);
WUX_EVENT_CLASS(WUXPopupEvent, 211, XOMEvent);
WUX_EVENT_CLASS(WUXGeometryEvent, 212, XOMEvent);
// Pixmap buttons fill button and modifier from the click that selected them.
WUX_EVENT_CLASS(WUXSelectEvent, 213, WUXBaseButtonEvent);
WUX_EVENT_CLASS(WUXValueChangedEvent, 214, XOMEvent);
WUX_EVENT_CLASS(WUXCloseRequestEvent, 215, XOMEvent);
WUX_EVENT_CLASS(WUXMouseWheelMotionEvent, 216, WUXMouseWheelBaseEvent);
WUX_EVENT_CLASS(WUXFakeInvokeEvent, 217, XOMEvent);
WUX_EVENT_CLASS(WUXChildListChangeEvent, 218, XOMEvent);
WUX_EVENT_CLASS(WUXRealizeEvent, 219, XOMEvent);
WUX_EVENT_CLASS(WUXDestroyEvent, 220, XOMEvent);
WUX_EVENT_CLASS(WUXWindowMotionEvent, 221, XOMEvent);
WUX_EVENT_CLASS(WUXTimedEvent, 222, XOMEvent);
WUX_EVENT_CLASS(WUXDoubleButtonPressEvent, 223, WUXButtonEvent);
WUX_EVENT_CLASS(WUXGainFocusEvent, 224, XOMEvent);
WUX_EVENT_CLASS(WUXLoseFocusEvent, 225, XOMEvent);
WUX_EVENT_CLASS(WUXVisibilityChangeEvent, 226, XOMEvent);
WUX_EVENT_CLASS(WUXComboPressEvent, 227, WUXButtonEvent);
WUX_EVENT_CLASS(WUXComboReleaseEvent, 228, WUXButtonEvent);
WUX_EVENT_CLASS(WUXSplitterBarReleaseEvent, 229, WUXButtonEvent);

// Carries its own copy of the edited text.
class WUX_API WUXTextElementKeyPressEvent : public XOMEvent {
 public:
  enum { Code = 230 };
  explicit WUXTextElementKeyPressEvent(XOMEvObject* source = nullptr) : XOMEvent(source) {}
  WUXTextElementKeyPressEvent(const char* text, XOMEvObject* source);
  WUXTextElementKeyPressEvent(const WUXTextElementKeyPressEvent& other);
  WUXTextElementKeyPressEvent& operator=(const WUXTextElementKeyPressEvent& other);
  ~WUXTextElementKeyPressEvent() override;

  const char* GetClassName() const override { return "WUXTextElementKeyPressEvent"; }
  XOMEvent* Duplicate() const override { return new WUXTextElementKeyPressEvent(*this); }
  int GetCode() const override { return Code; }
  const char* GetText() const { return text; }

 private:
  char* text = nullptr;
};
