// Questions that do not block the event loop, and a window that collects
// lines of text. A question's answer reaches whoever listens to the
// panel's destruction: the listener reads GetAnswer from the event's source.
#pragma once

#include "base/low/stringlist.h"
#include "base/xom/events.h"
#include "cv/mapmodel/panel.h"
#include "platform/export/zyqapi.h"

class WUXImage;
class WUXParent;
class WUXPixmap;
class WUXWindow;

class ZYQ_API QuestionPanel : public XOMEvObject {
 public:
  // Layout 1 puts the icon beside the question, 2 above it. The labels
  // are separated by "|"; button n (from 1) is "<n>B" and answers n - 1.
  QuestionPanel(WUXParent* parent, const char* title, int layout, const char* question, const char* icon,
                const char* buttons);
  ~QuestionPanel() override;
  const char* GetClassName() const override { return "QuestionPanel"; }

  WUXWindow* GetWindow() const { return pWindow; }
  WUXPixmap* GetIconPixmap() const { return pIconPixmap; }
  // -1 until a button was pressed (and when the window was closed).
  int GetAnswer() const { return nAnswer; }

 private:
  void ForgetWindow();
  static void ButtonCB(XOMEvent* event);
  static void WindowGoneCB(XOMEvent* event);
  static void WindowCloseCB(XOMEvent* event);
  static void WindowPopupCB(XOMEvent* event);

  WUXWindow* pWindow = nullptr;
  WUXPixmap* pIconPixmap = nullptr;
  WUXImage* pIcon = nullptr;
  int nAnswer = -1;
};

struct ZYQ_API PanelProxy {
  // Pops the panel's window up modally; owners call it after listening to
  // the panel's destruction.
  static void Popup(QuestionPanel* panel);
  static void Popup(Panel* panel);
};

class ZYQ_API TYRNErrorPanel : public Panel {
 public:
  TYRNErrorPanel(WUXParent* parent, const char* title);
  ~TYRNErrorPanel() override;
  const char* GetClassName() const override { return "TYRNErrorPanel"; }

  void Apply() override;
  // Shows the lines so far with the text appended.
  void AddLine(const char* text);
  WUXElement* GetList() const { return list; }

 private:
  void DropWindow();
  static void PopdownCB(XOMEvent* event);
  static void WindowGoneCB(XOMEvent* event);

  WUXElement* list = nullptr;
  StringList lines = nullptr;
};
