// One way for the older parts of the program (legacy image windows, the
// scripts' GUI intrinsics, task panels) to show the three standard popups,
// to make and send the legacy image-window events by their old numbers and
// to reach a few toolkit element operations through plain functions. The
// popups appear on the legacy layer's primary display.
#pragma once

#include <cstdint>

#include "base/xom/color.h"
#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class WUXElement;

// Up to four lines without a help topic: the toolkit's warning dialog,
// whose answer comes back. Longer texts, or any help topic: the window
// "PopupWarningW", one label per line, which stays up (answers 1). Before
// the primary display exists the text goes to the standard error.
ZYQ_API int PopupWarning(const char* text, const char* helpTopic);
// The information dialog ("OK"); a help topic is only traced.
ZYQ_API int PopupMessage(const char* text, const char* helpTopic);
// The question dialog with two buttons ("@@OK" and "@@Cancel" unless
// given); answers the button chosen. A help topic is only traced.
ZYQ_API int PopupQuestion(const char* text, const char* first, const char* second, const char* helpTopic);

// The event made for an old type number without a class of its own; its
// code is that number.
class ZYQ_API GenericCompatEvent : public XOMEvent {
 public:
  explicit GenericCompatEvent(int32_t type, XOMEvObject* source = nullptr) : XOMEvent(source), type(type) {}
  GenericCompatEvent(const GenericCompatEvent&) = default;
  GenericCompatEvent& operator=(const GenericCompatEvent&) = default;
  const char* GetClassName() const override { return "GenericCompatEvent"; }
  XOMEvent* Duplicate() const override { return new GenericCompatEvent(*this); }
  int GetCode() const override { return type; }

 private:
  int32_t type;
};

// The event of the old type number, sent by the object; the caller sends
// or frees it.
ZYQ_API XOMEvent* CreateCompatEvent(int type, XOMEvObject* object);
// The object stored in the event sends it (an event without one is freed).
ZYQ_API void SendCompatEvent(XOMEvent* event);
ZYQ_API void AddCompatCallback(XOMEvObject* object, int code, XOMEventCallback function, XOMEvObject* target);
ZYQ_API void AddCompatCallbackAt(XOMEvObject* object, int code, XOMEventCallback function, int priority,
                                 XOMEvObject* target);
ZYQ_API void RemoveCompatCallback(XOMEvObject* object, int code, XOMEventCallback function, int priority,
                                  XOMEvObject* target);
// Calls the function with the event as if the object had sent it to
// itself, without dispatching, then frees the event.
ZYQ_API void DeliverCompatEvent(XOMEventCallback function, XOMEvent* event, XOMEvObject* object);

ZYQ_API WUXElement* SetElementText(WUXElement* element, const char* text, int notify);
ZYQ_API const char* GetElementText(WUXElement* element);
ZYQ_API void SetElementSelection(WUXElement* element, int index, int notify);
ZYQ_API void SetDisplayCursor(WUXElement* window, int shape, const XOMColor* color);
// Select callback of help buttons; the event's user data is the topic.
ZYQ_API void WUHelpTopicCB(XOMEvent* event);
// The primary display's standard gap between elements, in pixels.
ZYQ_API int WUGetSpacing();
// Pops a window (file selectors included) up or down; other elements are
// left alone. Answers the element's class index, -1 for none.
ZYQ_API int PopupElement(WUXElement* element);
ZYQ_API int PopdownElement(WUXElement* element);
// Without an item text, the element's sensitivity. With one, only on an
// option menu: the last of its items showing that text (case ignored).
ZYQ_API void SetOptionSensitive(WUXElement* element, int sensitive, const char* item);
// A slider's value (clamped into its range); other elements are left alone.
ZYQ_API void SetSliderValue(WUXElement* slider, double value, int notify);
ZYQ_API void GetElementRegion(WUXElement* element, int* x, int* y, int* width, int* height);
