// Messages with their lines and detail, the centre that keeps them and counts the unseen ones, posting a message
// from a format, and the window that shows the list.
#include "cv/mapmodel/messagecentre.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnregistry.h"
#include "wux/element.h"
#include "wux/events.h"
#include "wux/parent.h"
#include "wux/resources.h"
#include "wux/window.h"

namespace {

// Made by the first GetMessageCentre call and reset by the centre's destructor, so a call after
// that builds a new centre.
TYRNMessageCentre* gCentre = nullptr;
TYRNTextBlockFactory gTextBlockFactory = nullptr;

const int kSelectCode = 213;

// A format with a conversion is looked up and filled in, cut to what
// the buffer holds; any other text is taken as it stands.
std::string FormatText(const char* format, va_list ap) {
  // The percent test comes before the lookup. Text without one is still looked up by the
  // TYRNMessage constructor when it comes from PostMessageF, but AppendF and SetDetailF store it
  // unchanged. A literal "100%%" does contain a percent sign, so it is formatted and comes out as
  // "100%".
  if (format && !std::strchr(format, '%')) return format;
  char text[1024];
  const char* looked = format ? NLSLookup(format) : "";
  // The looked-up text is itself the format, so a translation must keep the conversions of the
  // original in the same order and types.
  std::vsnprintf(text, sizeof text, looked ? looked : "", ap);
  return text;
}

// Runs on the popdown event that ClosePanel sends, so closing the window ends the panel object
// too.
void DestroyPanelCB(XOMEvent* event) {
  if (XOMEvObject* panel = event->GetSource()) panel->Destroy();
}

}  // namespace

// ---- messages ----

TYRNMessage::TYRNMessage(TYRNObject* centre, const char* text) : TYRNObject(centre, "TYRNMessage") {
  mcRegisterTYRNClass("TYRNMessage", "TYRNObject", nullptr);
  // A null text leaves the message without lines, to be filled later through AppendLines or
  // AppendF.
  if (text) AppendLines(NLSLookup(text));
}

TYRNMessage::~TYRNMessage() {
  ClearLines();
  ClearDetail();
}

void TYRNMessage::AppendLines(const char* text) {
  if (!text) return;
  StringList split = TokenizeDelim2(text, "\n\r");
  lines = AddStringList(lines, split);
  DestroyStringList(split);
}

void TYRNMessage::AppendF(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  const std::string text = FormatText(format, ap);
  va_end(ap);
  AppendLines(text.c_str());
}

void TYRNMessage::SetDetailF(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  const std::string text = FormatText(format, ap);
  va_end(ap);
  // The old detail is freed only after formatting, so an argument may point into it.
  std::free(detail);
  detail = IMPCopyText(text.c_str());
}

void TYRNMessage::ClearLines() {
  DestroyStringList(lines);
  lines = nullptr;
}

void TYRNMessage::ClearDetail() {
  std::free(detail);
  detail = nullptr;
}

// Detail lines come first: detail "a\nb" with the line "c" gives a, b, c. The caller owns the
// returned list and must destroy it, as Fill does; null means there is nothing to show.
StringList TYRNMessage::GetAllLines() const {
  if (IsEmpty()) return nullptr;
  StringList all = detail ? TokenizeDelim2(detail, "\n\r") : nullptr;
  return AddStringList(all, lines);
}

// ---- the centre ----

TYRNMessageCentre::TYRNMessageCentre() : TYRNObject(nullptr, "MessageCentre") {
  mcRegisterTYRNClass("TYRNMessageCentre", "TYRNObject", nullptr);
}

TYRNMessageCentre::~TYRNMessageCentre() {
  // Takes PanelGoneCB off the panel, which may outlive the centre and would otherwise call back
  // into a destroyed object.
  SetPanel(nullptr);
  if (gCentre == this) gCentre = nullptr;
}

TYRNMessageCentre* GetMessageCentre() {
  if (!gCentre) gCentre = new TYRNMessageCentre;
  return gCentre;
}

int TYRNMessageCentre::GetMessageCount() const { return GetChildCount("*", "TYRNMessage"); }

int TYRNMessageCentre::MarkAllSeen() {
  // Unseen messages are the count above this mark: with 5 marked and 2 posted afterwards,
  // GetUnseenCount gives 7 - 5 = 2.
  seenCount = GetMessageCount();
  return seenCount;
}

int TYRNMessageCentre::GetUnseenCount() const { return GetMessageCount() - seenCount; }

int TYRNMessageCentre::ClearMessages() {
  // Goes from the last child down, and ends only because DestroyNow takes the child off the list
  // before returning.
  while (GetChildCount() > 0) {
    TYRNObject* child = GetChild(GetChildCount() - 1);
    if (!child) break;
    child->DestroyNow();
  }
  // The mark has to drop with the messages; a mark of 5 left over an empty centre would give -5
  // unseen.
  MarkAllSeen();
  // An open window would otherwise go on showing what is gone.
  RefreshPanel();
  return 0;
}

void TYRNMessageCentre::PanelGoneCB(XOMEvent* event) {
  if (auto* centre = static_cast<TYRNMessageCentre*>(event->GetTarget())) {
    centre->panel = nullptr;
  }
}

void TYRNMessageCentre::SetPanel(TYRNMessageCentrePanel* newPanel) {
  // The callback must leave the old panel before the pointer changes, or that panel's later
  // destruction would clear the pointer to the new one.
  if (panel) panel->RemoveCallback(WObjectDestroyEvent::Code, PanelGoneCB, EvAny, this, nullptr);
  panel = newPanel;
  if (panel) panel->AddCallback(WObjectDestroyEvent::Code, PanelGoneCB, EvImmediate, this, nullptr);
}

int TYRNMessageCentre::IsPanelUp() const { return panel && panel->GetWindow() && panel->GetWindow()->IsShowing(); }

void TYRNMessageCentre::RaisePanel() {
  if (panel && panel->GetWindow()) panel->GetWindow()->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void TYRNMessageCentre::RefreshPanel() {
  if (panel) panel->Fill();
}

// The message belongs to the centre as its child. The caller may add lines or detail to it but
// must not keep the pointer past ClearMessages.
TYRNMessage* PostMessageF(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  const std::string text = FormatText(format, ap);
  va_end(ap);
  return new TYRNMessage(GetMessageCentre(), format ? text.c_str() : nullptr);
}

// The text does not go through FormatText, so percent signs in it stay as written.
void PostMessageText(const char* text) { new TYRNMessage(GetMessageCentre(), text); }

// ---- the window ----

TYRNMessageCentrePanel::TYRNMessageCentrePanel(WUXParent* parent, const char* title, TYRNMessageCentre* centre)
    : centre(centre) {
  window = new WUXWindow(parent, "MessageCenterW", wuxTitle, title, wuxEnd);
  auto* area =
      new WUXArea(window, "MainArea", wuxRightStretch, 1, wuxBottomStretch, 1, wuxFrame, 0, wuxFrameStyle, 0, wuxEnd);
  // Without a factory the window has its buttons but no text block, which Fill allows for.
  if (gTextBlockFactory)
    textBlock = gTextBlockFactory(area, "ErrorLogTB",
                                  WUXResList(wuxWidthInChars, 81, wuxHeightInChars, 10, wuxHasScrollBar, 3,
                                             wuxResizable, 3, wuxRightStretch, 1, wuxEnd));
  window->AddActionButton("ErrorOkB", wuxText, "@@OK", wuxPopdownWindow, 1, wuxCallbackCode, kSelectCode,
                          wuxCallbackFunction, OkCB, wuxCallbackTarget, this, wuxEnd);
  clearButton = window->AddActionButton("ClearAB", wuxText, "@@Clear", wuxCallbackCode, kSelectCode,
                                        wuxCallbackFunction, ClearCB, wuxCallbackTarget, this, wuxEnd);
  window->AddCallback(WObjectDestroyEvent::Code, WindowGoneCB, EvImmediate, this, nullptr);
  window->AddCallback(XOMGoodbyeEvent::Code, WindowGoneCB, EvImmediate, this, nullptr);
  Fill();
  if (centre) centre->SetPanel(this);
}

TYRNMessageCentrePanel::~TYRNMessageCentrePanel() {
  // The centre may have gone first, so the registry is asked before the pointer is used. Comparing
  // GetPanel with this keeps a newer panel registered.
  if (centre && GetTYRNRegistry()->Verify(centre, "TYRNMessageCentre") && centre->GetPanel() == this)
    centre->SetPanel(nullptr);
  // The pointer is saved because ForgetWindow clears it; callbacks go before the window is
  // destroyed, so WindowGoneCB does not reach a panel in destruction.
  WUXWindow* former = window;
  ForgetWindow();
  if (former) former->DestroyNow();
}

void TYRNMessageCentrePanel::ForgetWindow() {
  if (window) window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  window = nullptr;
  textBlock = nullptr;
  clearButton = nullptr;
}

void TYRNMessageCentrePanel::WindowGoneCB(XOMEvent* event) {
  static_cast<TYRNMessageCentrePanel*>(event->GetTarget())->ForgetWindow();
}

void TYRNMessageCentrePanel::OkCB(XOMEvent* event) {
  static_cast<TYRNMessageCentrePanel*>(event->GetTarget())->ClosePanel();
}

void TYRNMessageCentrePanel::ClearCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNMessageCentrePanel*>(event->GetTarget());
  if (panel->centre) panel->centre->ClearMessages();
  panel->Fill();
}

// Puts a line holding one space after each message, so messages a, b and c give a, b, blank, c,
// blank. Messages without lines are skipped, and if none has any, the placeholder text appears and
// Clear is disabled.
void TYRNMessageCentrePanel::Fill() {
  StringList lines = nullptr;
  if (centre) {
    for (int i = 0; i < centre->GetChildCount(); ++i) {
      TYRNObject* child = centre->GetChild(i);
      if (!child || !child->Verify("TYRNMessage")) continue;
      StringList all = static_cast<TYRNMessage*>(child)->GetAllLines();
      if (!all) continue;
      lines = AddStringList(lines, all);
      lines = AddStringToList(lines, " ");
      DestroyStringList(all);
    }
  }
  if (lines) {
    HeapText text(StringListToBuffer(lines));
    if (textBlock) textBlock->SetText(text.get(), 0);
  } else if (textBlock) {
    textBlock->SetText(NLSLookup("@NoMessage:No Messages"), 0);
  }
  if (clearButton) clearButton->SetSensitive(lines ? 1 : 0);
  DestroyStringList(lines);
}

void TYRNMessageCentrePanel::ClosePanel() {
  if (!window) return;
  window->Popdown();
  // Sent last because DestroyPanelCB may destroy this panel in response; no member may be touched
  // after it.
  SendEvent(new WUXPopdownEvent(this));
}

void OpenMessageCentre(WUXParent* parent) {
  TYRNMessageCentre* centre = GetMessageCentre();
  if (centre->IsPanelUp()) {
    centre->RefreshPanel();
    centre->RaisePanel();
    return;
  }
  // A panel whose window went down without closing it is not reused.
  if (TYRNMessageCentrePanel* stale = centre->GetPanel()) stale->DestroyNow();
  auto* panel = new TYRNMessageCentrePanel(parent, "@MsgCntr:Message Center", centre);
  panel->AddCallback(WUXPopdownEvent::Code, DestroyPanelCB, EvNormal, nullptr, nullptr);
  if (panel->GetWindow()) panel->GetWindow()->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// The factory is read only while a panel is constructed, so a change does not affect an open one.
// The former factory is returned so that the caller can restore it.
TYRNTextBlockFactory TYRNSetTextBlockFactory(TYRNTextBlockFactory factory) {
  TYRNTextBlockFactory former = gTextBlockFactory;
  gTextBlockFactory = factory;
  return former;
}
