// The message centre: one list of the notices that long operations give
// the user (opening files, loading projects and maps, start-up problems),
// read together in one window rather than in a series of popups.
// Operations remember the unseen count when they start and open the
// window at their end when new messages arrived.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class TYRNMessageCentrePanel;
class WUXElement;
class WUXParent;
class WUXResList;
class WUXWindow;

typedef char** StringList;

class ZYQ_API TYRNMessage : public TYRNObject {
 public:
  // The catalogue text of text, split into lines at every line break.
  TYRNMessage(TYRNObject* centre, const char* text);
  ~TYRNMessage() override;
  const char* GetClassName() const override { return "TYRNMessage"; }

  // Each formats like PostMessageF and appends the lines, or replaces the
  // detail.
  void AppendF(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void SetDetailF(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void ClearLines();
  void ClearDetail();
  int IsEmpty() const { return !lines && !detail; }
  StringList GetLinesRef() const { return lines; }
  const char* GetDetailRef() const { return detail; }
  // A new list: the detail's lines, then the lines; null when empty.
  virtual StringList GetAllLines() const;

 private:
  void AppendLines(const char* text);

  StringList lines = nullptr;
  char* detail = nullptr;
};

class ZYQ_API TYRNMessageCentre : public TYRNObject {
 public:
  TYRNMessageCentre();
  ~TYRNMessageCentre() override;
  const char* GetClassName() const override { return "TYRNMessageCentre"; }

  int GetMessageCount() const;
  // Answers the number of messages, all of them now seen.
  int MarkAllSeen();
  int GetUnseenCount() const;
  // Destroys every message; answers 0.
  int ClearMessages();

  // The panel is forgotten when it is destroyed.
  void SetPanel(TYRNMessageCentrePanel* panel);
  TYRNMessageCentrePanel* GetPanel() const { return panel; }
  int IsPanelUp() const;
  void RaisePanel();
  void RefreshPanel();

 private:
  static void PanelGoneCB(XOMEvent* event);

  int seenCount = 0;
  TYRNMessageCentrePanel* panel = nullptr;
};

ZYQ_API TYRNMessageCentre* GetMessageCentre();
// A format holding "%" (or null) is looked up in the catalogue and the
// arguments are formatted into at most 1,023 characters; any other text is
// taken as it is. Answers the new message.
ZYQ_API TYRNMessage* PostMessageF(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Posts the text itself, never formatting it, so that it can stand as the
// runtime's warning output: a path or warning holding "%" is kept as
// written.
ZYQ_API void PostMessageText(const char* text);

// The window that shows all messages as text.
class ZYQ_API TYRNMessageCentrePanel : public XOMEvObject {
 public:
  TYRNMessageCentrePanel(WUXParent* parent, const char* title, TYRNMessageCentre* centre);
  ~TYRNMessageCentrePanel() override;
  const char* GetClassName() const override { return "TYRNMessageCentrePanel"; }

  // Shows the messages, or "No Messages" with the Clear button disabled.
  void Fill();
  void ClosePanel();
  WUXWindow* GetWindow() const { return window; }
  WUXElement* GetTextBlock() const { return textBlock; }
  WUXElement* GetClearButton() const { return clearButton; }

 private:
  static void OkCB(XOMEvent* event);
  static void ClearCB(XOMEvent* event);
  static void WindowGoneCB(XOMEvent* event);
  void ForgetWindow();

  TYRNMessageCentre* centre;
  WUXWindow* window = nullptr;
  WUXElement* textBlock = nullptr;
  WUXElement* clearButton = nullptr;
};

// Opens the message centre window under the parent, or refreshes and
// raises the one that is up.
ZYQ_API void OpenMessageCentre(WUXParent* parent);

// The toolkit's text block, installed by the widget layer; until then the
// window shows without one.
typedef WUXElement* (*TYRNTextBlockFactory)(WUXParent* parent, const char* name, const WUXResList& resources);
ZYQ_API TYRNTextBlockFactory TYRNSetTextBlockFactory(TYRNTextBlockFactory factory);
