// The non-blocking question window with its buttons and the answer left for listeners, the proxy that pops one
// up, and the error panel that gathers lines.
#include "cv/mapmodel/questionpanel.h"

#include <cstdint>
#include <cstdio>

#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrnregistry.h"
#include "gearkit/wuutil.h"
#include "wux/drawcontext.h"
#include "wux/image.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/resources.h"
#include "wux/window.h"

namespace {

const int kSelectCode = 213;
const int kCloseRequestCode = 215;

WUXElement* MakeLabel(WUXParent* parent, const char* name, const WUXResList& resources) {
  // Without a label factory the answer is null. The question panel ignores the result, so it then
  // has its buttons but no text.
  const WUElementFactories* factories = WUGetElementFactories();
  return factories && factories->label ? factories->label(parent, name, resources) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- questions

QuestionPanel::QuestionPanel(WUXParent* parent, const char* title, int layout, const char* question, const char* icon,
                             const char* buttons) {
  // "Yes|No" becomes two entries, which are then looked up in the message catalogue. The lookup
  // gives a list of its own, so the split one can go at once.
  StringList split = TokenizeDelim2(buttons ? buttons : "", "|");
  StringList labels = NLSLookupStringList(split);
  DestroyStringList(split);

  char windowName[300];
  // The window is named after the title, so "Save" gives "SaveW". A title too long for the buffer
  // is cut off, which shortens only the name, not the displayed title.
  std::snprintf(windowName, sizeof windowName, "%sW", title ? title : "");
  pWindow = new WUXWindow(parent, windowName, wuxTitle, title ? title : "", wuxEnd);
  const char* text = NLSLookup(question ? question : "");
  if (icon) pIcon = WUXPrepareIcon(icon, nullptr);
  // The test is on the prepared image, not on the icon name: an icon that could not be prepared
  // gives the same plain layout as none.
  if (pIcon) {
    // Only the room for the icon is made here; the picture is drawn into it by WindowPopupCB.
    pIconPixmap = new WUXPixmap(pWindow, "QuestionP", wuxXSize, pIcon->GetXSize(), wuxYSize, pIcon->GetYSize(), wuxEnd);
    if (layout == 2)
      MakeLabel(pWindow, "QuestionL", WUXResList(wuxText, text, wuxTopAttach, pIconPixmap, wuxEnd));
    else
      MakeLabel(pWindow, "QuestionL",
                WUXResList(wuxText, text, wuxLeftAttach, pIconPixmap, wuxTopAlign, pIconPixmap, wuxEnd));
  } else {
    auto* area = new WUXArea(pWindow, "QuestionA", wuxEnd);
    MakeLabel(area, "QuestionL", WUXResList(wuxText, text, wuxEnd));
  }
  // The index travels to ButtonCB as the callback data and becomes the answer, while the name
  // counts from one. For "Yes|No", "No" has index 1, is named "2B" and answers 1.
  for (int i = 0; labels && labels[i]; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%dB", i + 1);
    pWindow->AddActionButton(name, wuxText, labels[i], wuxCallbackCode, kSelectCode, wuxCallbackFunction, ButtonCB,
                             wuxCallbackTarget, this, wuxCallbackData, reinterpret_cast<void*>(intptr_t{i}), wuxEnd);
  }
  DestroyStringList(labels);
  // The window can go in either of two ways, and both lead to the same handler. It calls
  // ForgetWindow, which withdraws this panel's callbacks.
  pWindow->AddCallback(WObjectDestroyEvent::Code, WindowGoneCB, EvImmediate, this, nullptr);
  pWindow->AddCallback(XOMGoodbyeEvent::Code, WindowGoneCB, EvImmediate, this, nullptr);
  pWindow->AddCallback(kCloseRequestCode, WindowCloseCB, EvImmediate, this, nullptr);
  pWindow->AddCallback(WUXPopupEvent::Code, WindowPopupCB, EvImmediate, this, nullptr);
}

QuestionPanel::~QuestionPanel() {
  delete pIcon;
  pIcon = nullptr;
  if (pWindow) {
    // ForgetWindow clears the member, so the pointer is kept aside. The callbacks must be gone
    // before the window is popped down and destroyed, or its events would come back to a panel
    // that is already being destroyed.
    WUXWindow* window = pWindow;
    ForgetWindow();
    // The panel usually goes inside one of the window's own button
    // callbacks: the toolkit must not find that button freed when the
    // callback returns, so the window goes through deferred deletion.
    if (window->IsShowing()) window->Popdown();
    window->Destroy();
  }
  nAnswer = -1;
}

void QuestionPanel::ForgetWindow() {
  // Does nothing for a window already forgotten, so it may be called again from the destructor.
  if (pWindow) pWindow->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  pWindow = nullptr;
  // The pixmap was made inside the window and goes with it; only the pointer is dropped.
  pIconPixmap = nullptr;
}

void QuestionPanel::ButtonCB(XOMEvent* event) {
  auto* panel = static_cast<QuestionPanel*>(event->GetTarget());
  // The answer has to be stored before the panel is destroyed, because that is when the listeners
  // read it. The panel must not be touched after DestroyNow.
  panel->nAnswer = static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()));
  panel->DestroyNow();
}

void QuestionPanel::WindowGoneCB(XOMEvent* event) {
  auto* panel = static_cast<QuestionPanel*>(event->GetTarget());
  // The window is already on its way out. Forgetting it first keeps the destructor from popping it
  // down and destroying it a second time.
  panel->ForgetWindow();
  // Without its window nobody can answer any more: the listeners learn
  // that now, with no answer, instead of waiting for ever.
  panel->Destroy();
}

void QuestionPanel::WindowCloseCB(XOMEvent* event) {
  auto* panel = static_cast<QuestionPanel*>(event->GetTarget());
  // The window still exists here, so it is not forgotten; the panel's destructor takes it down.
  panel->nAnswer = -1;
  panel->Destroy();
}

void QuestionPanel::WindowPopupCB(XOMEvent* event) {
  auto* panel = static_cast<QuestionPanel*>(event->GetTarget());
  // A panel without an icon has nothing to draw, and one that forgot its window no longer has the
  // pixmap.
  if (!panel->pIcon || !panel->pIconPixmap) return;
  WUXDrawContext context(panel->pIconPixmap, wuxEnd);
  context.DrawImage(panel->pIcon, 0, 0, 0, 0, panel->pIcon->GetXSize(), panel->pIcon->GetYSize());
}

void PanelProxy::Popup(QuestionPanel* panel) {
  // A panel whose window has gone is passed over silently. The cast gives the null argument its
  // type.
  if (panel && panel->GetWindow()) panel->GetWindow()->Popup(1, static_cast<const WUXArray*>(nullptr));
}

void PanelProxy::Popup(Panel* panel) {
  if (panel && panel->GetWindow()) panel->GetWindow()->Popup(1, static_cast<const WUXArray*>(nullptr));
}

// ---------------------------------------------------------------- error list

TYRNErrorPanel::TYRNErrorPanel(WUXParent* parent, const char* title) : Panel(parent, 0) {
  mcRegisterTYRNClass("TYRNErrorPanel", "Panel", nullptr);
  pWindow = new WUXWindow(parent, "ErrorLogW", wuxTitle, title ? title : "", wuxEnd);
  const PANWidgetFactories* factories = PANGetWidgetFactories();
  // Without a list factory the window has no list, but AddLine still gathers the lines.
  if (factories && factories->list)
    list = factories->list(pWindow, "ErrorLogLST",
                           WUXResList(wuxMaxChars, 40, wuxHeightInChars, 10, wuxHasScrollBar, 3, wuxEnd));
  // The button has no callback of its own: it pops the window down, and the popdown event brings
  // PopdownCB, so the button ends in the same Cancel as any other popdown.
  pWindow->AddActionButton("ErrorOkB", wuxText, "@@OK", wuxPopdownWindow, 1, wuxEnd);
  pWindow->AddCallback(WUXPopdownEvent::Code, PopdownCB, EvImmediate, this, nullptr);
  pWindow->AddCallback(WObjectDestroyEvent::Code, WindowGoneCB, EvImmediate, this, nullptr);
}

TYRNErrorPanel::~TYRNErrorPanel() {
  // DropWindow clears the member, so the pointer is saved for the Destroy that follows. By then
  // the callbacks are withdrawn, and WindowGoneCB is not called on a half-destroyed panel.
  WUXWindow* window = pWindow;
  DropWindow();
  if (window) window->Destroy();
  DestroyStringList(lines);
}

void TYRNErrorPanel::DropWindow() {
  if (pWindow) pWindow->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  ForgetWindow();
  // The list widget lives inside the window; with the pointer cleared, AddLine no longer touches
  // it.
  list = nullptr;
}

void TYRNErrorPanel::Apply() { Popdown(); }

void TYRNErrorPanel::AddLine(const char* text) {
  // The returned list replaces the old one, as appending may move it. A null text becomes an empty
  // line.
  lines = AddStringToList(lines, text ? text : "");
  const PANWidgetFactories* factories = PANGetWidgetFactories();
  // The widget is given the whole list each time, not only the new line.
  if (list && factories && factories->setList) factories->setList(list, lines);
}

void TYRNErrorPanel::PopdownCB(XOMEvent* event) { static_cast<TYRNErrorPanel*>(event->GetTarget())->Cancel(); }

// Unlike a question, the error panel outlives its window and keeps the lines gathered so far.
void TYRNErrorPanel::WindowGoneCB(XOMEvent* event) { static_cast<TYRNErrorPanel*>(event->GetTarget())->DropWindow(); }
