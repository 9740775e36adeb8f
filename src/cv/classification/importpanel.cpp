// The import panels' shared window, action buttons and closing.
#include "cv/classification/importpanel.h"

#include <cstring>

#include "base/gdb/core/gdbclose.h"
#include "base/low/fptable.h"
#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "cv/classification/session.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

// Carries an import panel through its life, leaving its content to the derived class. That class
// makes the window and buttons and calls ListenToEvents; controls then report to ControlCB, which
// calls Run or OnControl, shows help or asks for a popdown. A popdown leads to the destroy event
// and so to Close. The file is referenced here and let go in the destructor, so the panel holds it
// for as long as it exists.
JMSImportPanel::JMSImportPanel(const char* name, TYRNSession* s, const char* topic)
    : TYRNObject(nullptr, name), session(s), helpTopic(topic) {
  fp = session ? session->GetFile() : nullptr;
  if (fp) fpReference(fp);
}

JMSImportPanel::~JMSImportPanel() {
  if (session) session->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  // The window goes later: nothing of it may call the panel meanwhile.
  for (XOMEvObject* element : listened) element->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  if (WUXWindow* former = window) {
    // The pointer is cleared and the callbacks removed before Popdown, whose event would otherwise
    // reach a panel that is half destroyed.
    window = nullptr;
    former->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
    if (former->IsShowing()) former->Popdown();
    former->RequestDeferredDelete();
  }
  if (fp) GDBClose(fp);
}

WUXWindow* JMSImportPanel::MakeWindow(const char* name, const char* title) {
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  if (!display) return nullptr;
  window = new WUXWindow(display, name, wuxTitle, title, wuxEnd);
  window->AddCallback(WUXPopdownEvent::Code, EventCB, EvNormal, nullptr, this);
  return window;
}

// MakeWindow must have succeeded first, as the buttons are made inside the window.
std::vector<WUXElement*> JMSImportPanel::MakeActionButtons(const char* importText) {
  std::vector<WUXElement*> buttons;
  for (const auto& b : {std::make_pair("ImportB", importText), std::make_pair("CancelB", "@@Cancel"),
                        std::make_pair("HelpB", "@@Help")}) {
    auto* button = new WUXButton(window, b.first, wuxText, b.second, wuxEnd);
    Listen(button, WUXSelectEvent::Code);
    buttons.push_back(button);
  }
  return buttons;
}

// The element is remembered so that the destructor can take the callback off again. It must
// therefore still exist when the panel is destroyed.
void JMSImportPanel::Listen(XOMEvObject* element, int code) {
  element->AddCallback(code, ControlCB, EvImmediate, nullptr, this);
  listened.push_back(element);
}

void JMSImportPanel::ListenToEvents() {
  AddCallback(WPopupEvent::Code, EventCB, EvNormal, nullptr, this);
  AddCallback(WObjectDestroyEvent::Code, EventCB, EvNormal, nullptr, this);
  AddCallback(WPopdownEvent::Code, EventCB, EvImmediate, nullptr, this);
  // The session's end carries the same code as the panel's own destroy event, so EventCB closes
  // the panel for both.
  if (session) session->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, nullptr, this);
}

// Takes effect once. Leave is virtual and is called here while the derived object is still whole,
// which the base destructor could not do. Close runs inside a callback of this object, so the
// deletion is left to the dispatcher where there is one.
void JMSImportPanel::Close() {
  if (closing) return;
  closing = 1;
  Leave();
  if (window && window->IsShowing()) window->Popdown();
  if (XOMDispatcher* dispatcher = XOMGetDispatcher())
    dispatcher->RequestDeferredDelete(this);
  else
    delete this;
}

void JMSImportPanel::EventCB(XOMEvent* event) {
  auto* self = static_cast<JMSImportPanel*>(event->GetUserData());
  if (self->closing) return;
  const int code = event->GetCode();
  if (code == WPopupEvent::Code) {
    if (self->window) self->window->Popup(0, static_cast<const WUXArray*>(nullptr));
    self->Refresh();
  } else if (code == WPopdownEvent::Code || code == WUXPopdownEvent::Code) {
    // The event may come from a window that has already closed, hence the test.
    if (self->window && self->window->IsShowing()) self->window->Popdown();
    self->SendEvent(new WObjectDestroyEvent(self));
  } else if (code == WObjectDestroyEvent::Code) {
    self->Close();
  }
}

void JMSImportPanel::ControlCB(XOMEvent* event) {
  auto* self = static_cast<JMSImportPanel*>(event->GetUserData());
  if (self->closing) return;
  auto* element = static_cast<WUXElement*>(event->GetSource());
  // Buttons are told apart by name, so a derived panel must not give these three names to controls
  // of its own. A missing name counts as empty and goes on to OnControl.
  const char* name = element && element->GetName() ? element->GetName() : "";
  if (!std::strcmp(name, "ImportB"))
    self->Run();
  else if (!std::strcmp(name, "CancelB"))
    self->SendEvent(new WPopdownEvent(self));
  else if (!std::strcmp(name, "HelpB"))
    YXTShowHelp(self->helpTopic);
  else
    self->OnControl(element);
}
