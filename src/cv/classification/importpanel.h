// What the training-area import panels share: one window with Import,
// Cancel and Help buttons for the session they were opened for, a
// reference on the session's file, and the closing on Cancel, on the
// window's close, on a popdown request or on the session's end.
#pragma once

#include <cstdio>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class TYRNSession;
class WUXElement;
class WUXWindow;
class XOMEvObject;

class ZYQ_API JMSImportPanel : public TYRNObject {
 public:
  JMSImportPanel(const char* name, TYRNSession* session, const char* helpTopic);
  ~JMSImportPanel() override;

  WUXWindow* GetWindow() const { return window; }
  TYRNSession* GetSession() const { return session; }

 protected:
  // The window on the default display (none without one), listening to
  // its close.
  WUXWindow* MakeWindow(const char* name, const char* title);
  // The action buttons "ImportB" (with the text), "CancelB" and "HelpB",
  // answered in the order made.
  std::vector<WUXElement*> MakeActionButtons(const char* importText);
  // The element's event goes to OnControl.
  void Listen(XOMEvObject* element, int code);
  // The panel's own popup, popdown and destroy events and the session's
  // destroy event.
  void ListenToEvents();

  // Filled again when the panel shows.
  virtual void Refresh() = 0;
  // The Import button.
  virtual void Run() = 0;
  // An event of an element listened to other than the action buttons.
  virtual void OnControl(WUXElement*) {}
  // The panel is leaving: the single-panel pointer and what the panel
  // holds besides its window go.
  virtual void Leave() = 0;

  WUXWindow* window = nullptr;
  TYRNSession* session = nullptr;
  FILE* fp = nullptr;  // the session's file, referenced
  int closing = 0;

 private:
  static void EventCB(XOMEvent* event);
  static void ControlCB(XOMEvent* event);
  void Close();

  const char* helpTopic;
  std::vector<XOMEvObject*> listened;
};
