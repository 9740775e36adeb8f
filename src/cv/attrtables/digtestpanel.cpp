// The tablet connection test window: its rows, the tablet it reads while
// it is up, and the program's own digitizer closed and given back.
#include "cv/attrtables/digtestpanel.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/low/digtablet.h"
#include "base/low/nls.h"
#include "base/low/tablet.h"
#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "cv/viewer/appoptionpages.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/yxt/yxthelp.h"

namespace {

// The one panel that exists, or null. It is set when Get makes a panel and cleared both on popdown
// and in the destructor, so that Get does not hand out a panel that is being torn down.
DIGTestConnectionPanel* gPanel = nullptr;
int (*gIsDigitizerOpen)() = nullptr;
void (*gSetDigitizerOpen)(int) = nullptr;

// The puck is read this often while the window is up; the program's own
// rounds run in between, so the window stays live.
constexpr double kPollSeconds = 0.02;

constexpr const char* kHelpTopic = "Vezide_Rozezi|Digitizer_Connection_Testing";

enum { kOk = 1, kHelp = 2 };
void* Tag(intptr_t tag) { return reinterpret_cast<void*>(tag); }

WUXLabel* ColonLabel(WUXParent* parent, const char* name, const char* key) {
  return new WUXLabel(parent, name, wuxText, OptionLabelText(key).c_str(), wuxEnd);
}

WUXTextField* ShownValue(WUXParent* parent, const char* name, int width) {
  auto* field = new WUXTextField(parent, name, wuxText, "", wuxWidthInChars, width, wuxEnd);
  field->SetEditable(0);
  return field;
}

void ShowNumber(WUXTextField* field, int value) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", value);
  field->SetText(text, 0);
}

}  // namespace

// Has to run before a panel is made, since the constructor closes the digitizer through these
// pointers. Either may be null: the panel then skips that step.
void DIGTestConnectionPanel::SetDigitizerState(int (*isOpen)(), void (*setOpen)(int)) {
  gIsDigitizerOpen = isOpen;
  gSetDigitizerOpen = setOpen;
}

DIGTestConnectionPanel* DIGTestConnectionPanel::Current() { return gPanel; }

// While a panel is up the arguments are ignored and that panel comes back, even if it was made for
// another tablet. Null comes back only when there is no panel and no parent.
DIGTestConnectionPanel* DIGTestConnectionPanel::Get(WUXParent* parent, const char* tabletName,
                                                    const Tablet* tabletDescription) {
  if (gPanel) return gPanel;
  if (!parent) return nullptr;
  gPanel = new DIGTestConnectionPanel(parent, tabletName, tabletDescription);
  return gPanel;
}

DIGTestConnectionPanel::DIGTestConnectionPanel(WUXParent* parent, const char* name, const Tablet* tabletDescription)
    : WUXWindow(parent, "DIGTestConnectionW",
                WUXResList(wuxKeyFromList, wuxTitle, "@DigitizerConnectionTesting:Digitizing Tablet Connection Testing",
                           wuxEnd)) {
  // A name or a definition alone is enough for this mode. The flag decides here whether the record
  // field exists and later, in MakeTablet, which tablet class is made, so the two agree.
  deviceStringMode = (name || tabletDescription) ? 1 : 0;
  if (name) tabletName = name;
  if (tabletDescription) {
    description = static_cast<Tablet*>(std::calloc(1, sizeof(Tablet)));
    TabInitStructure(description);
    TabCopy(description, tabletDescription);
  }
  auto* action = new WUXLabel(this, "ActionL", wuxText,
                              "@DIGTestConnectionPanelAction:Using the puck, click on the tablet!", wuxEnd);
  auto* received =
      new WUXArea(this, "InformationReceivedA", wuxTitle, "@InformationReceived:Information Received", wuxEnd);
  WUXArea* deviceArea = nullptr;
  if (deviceStringMode) {
    deviceArea = new WUXArea(received, "DeviceStringA", wuxEnd);
    auto* label = new WUXLabel(deviceArea, "DeviceStringL", wuxText, "@DeviceString:Device String:", wuxEnd);
    deviceString = ShownValue(deviceArea, "DeviceStringTF", 24);
    WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, label, wuxElement, deviceString, wuxEnd);
  }
  auto* information = new WUXArea(received, "InformationA", wuxEnd);
  auto* xLabel = ColonLabel(information, "XL", "@@X");
  xField = ShownValue(information, "XTF", 6);
  auto* yLabel = ColonLabel(information, "YL", "@@Y");
  yField = ShownValue(information, "YTF", 6);
  auto* buttonLabel = ColonLabel(information, "ButtonL", "@@Button");
  buttonField = ShownValue(information, "ButtonTF", 3);
  WUXArrangeGrid(WUXOHorizontal, 4, 0, 0, wuxElement, xLabel, wuxElement, xField, wuxElement, yLabel, wuxElement,
                 yField, wuxElement, buttonLabel, wuxElement, buttonField, wuxEnd);
  if (deviceArea) WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, deviceArea, wuxElement, information, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, action, wuxElement, received, wuxEnd);
  AddActionButton("OkB", wuxText, "@@OK", wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction, ButtonCB,
                  wuxCallbackTarget, this, wuxCallbackData, Tag(kOk), wuxEnd);
  AddActionButton("HelpB", wuxText, "@@Help", wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction, ButtonCB,
                  wuxCallbackTarget, this, wuxCallbackData, Tag(kHelp), wuxEnd);

  // The program's digitizer and this window would read the same puck.
  digitizerWasOpen = gIsDigitizerOpen ? gIsDigitizerOpen() : 0;
  // The state is read above before this call closes the digitizer; the other way round, the
  // destructor would restore it as closed.
  if (gSetDigitizerOpen) gSetDigitizerOpen(0);
  // The callbacks drive the rest: realize makes the tablet, popup opens it and starts the polling,
  // each message event is one polling round, and popdown destroys the panel.
  AddCallback(WUXRealizeEvent::Code, RealizeCB, EvNormal, this, nullptr);
  AddCallback(WUXPopupEvent::Code, PopupCB, EvNormal, this, nullptr);
  AddCallback(WUXPopdownEvent::Code, PopdownCB, EvLow, this, nullptr);
  AddCallback(XOMMessageEvent::Code, PollCB, EvNormal, this, nullptr);
}

// The order matters: the polling stops and closes the tablet while it still exists, the tablet
// goes before the definition it was made with, and the program's digitizer is set back last, when
// this window no longer holds the device.
DIGTestConnectionPanel::~DIGTestConnectionPanel() {
  if (gPanel == this) gPanel = nullptr;
  StopPolling();
  RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  tablet.reset();
  if (description) TabFreeTablets(description, 1);
  description = nullptr;
  if (gSetDigitizerOpen) gSetDigitizerOpen(digitizerWasOpen);
}

// Called from both realize and popup; the first call makes the tablet and later ones return at
// once. The Wintab tablet takes the window's native element, so it waits for the window to be
// realized.
void DIGTestConnectionPanel::MakeTablet() {
  if (tablet) return;
  if (deviceStringMode)
    tablet.reset(new DIGGenericTablet(tabletName.empty() ? nullptr : tabletName.c_str(), description));
  else
    tablet.reset(new DIGWintabTablet(GetNTVElement()));
}

void DIGTestConnectionPanel::Poll() {
  // Drops a round still waiting before a new one is queued below, so that two chains of rounds do
  // not run side by side.
  DestroyMatchingEvents(EvAny, XOMMessageEvent::Code, this, nullptr, nullptr, nullptr);
  if (!polling || !tablet) return;
  DIGPacket packet{};
  // All waiting reports are drained in one round. Each overwrites the fields, so after three
  // reports the window shows the third.
  while (tablet->Read(&packet)) {
    if (deviceString) {
      // The cast holds because the field exists only in device-string mode, where MakeTablet makes
      // a DIGGenericTablet.
      const char* record = static_cast<DIGGenericTablet*>(tablet.get())->GetDeviceString();
      deviceString->SetText(record ? record : "", 0);
    }
    ShowNumber(xField, packet.x);
    ShowNumber(yField, packet.y);
    ShowNumber(buttonField, packet.button);
  }
  // One round queues the next, 0.02 seconds on, so at most about 50 of these rounds run in a
  // second.
  SendDelayedEvent(new XOMMessageEvent(this), kPollSeconds);
}

void DIGTestConnectionPanel::StopPolling() {
  polling = 0;
  DestroyMatchingEvents(EvAny, XOMMessageEvent::Code, this, nullptr, nullptr, nullptr);
  if (tablet && tablet->IsOpened()) tablet->Close();
}

void DIGTestConnectionPanel::RealizeCB(XOMEvent* event) {
  static_cast<DIGTestConnectionPanel*>(event->GetTarget())->MakeTablet();
}

void DIGTestConnectionPanel::PopupCB(XOMEvent* event) {
  auto* panel = static_cast<DIGTestConnectionPanel*>(event->GetTarget());
  panel->MakeTablet();
  if (panel->polling) return;
  panel->tablet->Open();
  panel->polling = 1;
  panel->Poll();
}

void DIGTestConnectionPanel::PopdownCB(XOMEvent* event) {
  auto* panel = static_cast<DIGTestConnectionPanel*>(event->GetTarget());
  panel->StopPolling();
  // Cleared before the panel destroys itself, so a Get during the teardown does not find it. After
  // DestroyNow the pointer must not be used.
  if (gPanel == panel) gPanel = nullptr;
  panel->DestroyNow();
}

void DIGTestConnectionPanel::PollCB(XOMEvent* event) {
  static_cast<DIGTestConnectionPanel*>(event->GetTarget())->Poll();
}

void DIGTestConnectionPanel::ButtonCB(XOMEvent* event) {
  auto* panel = static_cast<DIGTestConnectionPanel*>(event->GetTarget());
  if (!panel) return;
  if (reinterpret_cast<intptr_t>(event->GetUserData()) == kHelp) {
    YXTShowHelp(kHelpTopic);
    return;
  }
  // Popdown leads to PopdownCB, which destroys the panel, so nothing may touch it after this call.
  panel->Popdown();
}
