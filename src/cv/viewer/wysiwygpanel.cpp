// The display options window with its load and apply of the project's WYSIWYG settings, and the helpers that
// find the target object of a command and the parent window of a new panel.
#include "cv/viewer/wysiwygpanel.h"

#include <cstdint>

#include "base/xom/events.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/wysiwyg.h"
#include "cv/viewer/viewwindow.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/parent.h"
#include "wux/resources.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Keeps at most one display options panel alive through gPanel, and carries the project's WYSIWYG
// settings into its controls and back. Instance builds the panel and loads it once. ChangedCB then
// marks it modified, and Apply writes nothing back until that mark is set. Popping the panel down
// destroys it, so the next Open starts from a new panel with fresh values. While popped up, the
// panel also follows the current project and goes away with it.
WysiwygPanel* gPanel = nullptr;

enum Button { kOk, kCancel, kApply, kHelp };

WUXWindow* ViewerToolkitWindow() {
  TYRNProject* project = TYRNGetCurrentProject();
  auto* view = project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
  return view ? view->GetToolkitWindow() : nullptr;
}

}  // namespace

// A null link name skips the lookup and gives the project itself.
TYRNObject* GetActiveObjectOrProject(const char* linkName) {
  TYRNProject* project = TYRNGetCurrentProject();
  if (!project) return nullptr;
  TYRNObject* active = linkName ? project->GetActiveObject(linkName) : nullptr;
  return active ? active : project;
}

WUXWindow* GetPanelParentWindow() {
  WUXWindow* window = ViewerToolkitWindow();
  return window ? window : WUXWindow::GetActiveWindow();
}

// Each tag travels as a pointer-sized integer in the callback's user data, and the window is the
// target, so one static callback can serve all four buttons. ButtonCB reverses the cast to get the
// tag back.
void AddOkCancelApplyHelp(WUXWindow* window, XOMEventCallback callback, const int tags[4]) {
  const char* const names[] = {"OkB", "CancelB", "ApplyB", "HelpB"};
  const char* const texts[] = {"@@OK", "@@Cancel", "@@Apply", "@@Help"};
  for (int i = 0; i < 4; ++i)
    window->AddActionButton(names[i], wuxText, texts[i], wuxCallbackCode, int(WUXSelectEvent::Code),
                            wuxCallbackFunction, callback, wuxCallbackTarget, window, wuxCallbackData,
                            reinterpret_cast<void*>(intptr_t(tags[i])), wuxEnd);
}

// Load runs only when the panel is made. A later call answers the panel as it stands, so opening
// it again keeps edits that were not applied.
WysiwygPanel* WysiwygPanel::Instance() {
  if (gPanel) return gPanel;
  WUXWindow* parent = ViewerToolkitWindow();
  if (!parent) return nullptr;
  gPanel = new WysiwygPanel(parent);
  gPanel->Load();
  return gPanel;
}

int WysiwygPanel::Exists() { return gPanel != nullptr; }

void WysiwygPanel::Open() {
  if (WysiwygPanel* panel = Instance()) panel->Popup(0, static_cast<const WUXArray*>(nullptr));
}

WysiwygPanel::WysiwygPanel(WUXParent* parent)
    : WUXWindow(parent, "WysiwygP", WUXResList(wuxKeyFromList, wuxTitle, "@DisplayOptions:Display Options", wuxEnd)) {
  const int tags[] = {kOk, kCancel, kApply, kHelp};
  AddOkCancelApplyHelp(this, ButtonCB, tags);
  auto* options = new WUXArea(this, "WysiwygA", wuxTitle, "@WysiwygOption:WISIWYG Options", wuxEnd);
  modes = new WUXRadioManager(options, "WysiwygRM", wuxEnd);
  // Load and Apply read the selection as 0 for On, 1 for Off and 2 for Custom, so the buttons must
  // be added in this order.
  WUXRadioButton* buttons[] = {new WUXRadioButton(options, "OnRB", wuxText, "@@On", wuxEnd),
                               new WUXRadioButton(options, "OffRB", wuxText, "@@Off", wuxEnd),
                               new WUXRadioButton(options, "CustomRB", wuxText, "@@Custom", wuxEnd)};
  for (WUXRadioButton* button : buttons) modes->AddRadioButton(button);
  modes->AddCallback(WUXValueChangedEvent::Code, ChangedCB, EvImmediate, this, nullptr);
  auto* custom = new WUXArea(options, "CustomA", wuxEnd);
  widthFill = new WUXCheckBox(custom, "WidthFillCB", wuxText, "@WidthFill:Width / Fill", wuxEnd);
  // The spacer goes ahead of the three custom boxes and is half as wide as the first one: 40
  // pixels for a box of 80. That box must therefore exist before the spacer is made.
  auto* spacer = new WUXArea(custom, "DummyA", wuxXSize, widthFill->GetXSize() / 2, wuxEnd);
  pattern = new WUXCheckBox(custom, "PatternCB", wuxText, "@@Pattern", wuxEnd);
  text = new WUXCheckBox(custom, "TextCB", wuxText, "@@Text", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 4, 0, 0, wuxElement, spacer, wuxElement, widthFill, wuxElement, pattern, wuxElement,
                 text, wuxEnd);
  WUXArrangeGrid(WUXOVertical, 1, 0, 0, wuxElement, buttons[0], wuxElement, buttons[1], wuxElement, buttons[2],
                 wuxElement, custom, wuxEnd);
  auto* view = new WUXArea(this, "AreaViewA", wuxTitle, "@AreaView:Area View Mode Options", wuxEnd);
  scale = new WUXCheckBox(view, "ScaleCB", wuxText, "@ScaleREPWhenZoom:Scale Representation when Zooming", wuxEnd);
  for (WUXCheckBox* box : {widthFill, pattern, text, scale})
    box->AddCallback(WUXValueChangedEvent::Code, ChangedCB, EvImmediate, this, nullptr);
  WUXArrangeGrid(WUXOVertical, 1, 0, 0, wuxElement, options, wuxElement, view, wuxEnd);
  AddCallback(WUXPopupEvent::Code, PopupCB, EvImmediate, this, nullptr);
  AddCallback(WUXPopdownEvent::Code, PopdownCB, EvLow, this, nullptr);
}

// The callbacks on the project target this panel, so they must go before it does. gPanel is
// cleared only if it still points here, because a newer panel may have taken its place.
WysiwygPanel::~WysiwygPanel() {
  if (followed) followed->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (gPanel == this) gPanel = nullptr;
}

void WysiwygPanel::SetCustomSensitive(int on) {
  for (WUXCheckBox* box : {widthFill, pattern, text}) box->SetSensitive(on);
}

void WysiwygPanel::Load() {
  settings = GetProjectWysiwyg(TYRNGetCurrentProject());
  if (settings) {
    const int mode = settings->GetMode();
    // Mode 0 selects On, 1 selects Off, and any other value shows as Custom.
    modes->SetSelection(mode == 0 ? 0 : mode == 1 ? 1 : 2, 0, 0);
    SetCustomSensitive(mode == 2);
    // A clear option leaves its box as it stands.
    if (settings->GetWidthFill()) widthFill->SetPressed(1, 0);
    if (settings->GetPattern()) pattern->SetPressed(1, 0);
    if (settings->GetText()) text->SetPressed(1, 0);
    scale->SetPressed(settings->GetScaleMode() ? 1 : 0, 0);
  }
  // Cleared after the controls are filled, so that loading does not count as an edit.
  modified = 0;
}

// Without an edit or without settings nothing is written. The three custom details are stored only
// in mode 2, so choosing On or Off leaves the stored details alone; the scale option is stored in
// each mode. NotifyIfChanged comes after all the setters, once the settings are complete. Clearing
// the mark makes OK straight after Apply write nothing more.
void WysiwygPanel::Apply() {
  if (!modified || !settings) return;
  const int mode = modes->GetSelection();
  if (mode == 0) settings->SetMode(0);
  if (mode == 1) settings->SetMode(1);
  if (mode == 2) {
    settings->SetMode(2);
    settings->SetWidthFill(widthFill->GetPressed());
    settings->SetPattern(pattern->GetPressed());
    settings->SetText(text->GetPressed());
  }
  settings->SetScaleMode(scale->GetPressed() ? 1 : 0);
  settings->NotifyIfChanged();
  modified = 0;
}

void WysiwygPanel::ButtonCB(XOMEvent* event) {
  auto* panel = static_cast<WysiwygPanel*>(event->GetTarget());
  switch (static_cast<Button>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kOk:
      // Apply must come first, because popping down leads to the panel's destruction in PopdownCB.
      panel->Apply();
      panel->Popdown();
      break;
    case kApply:
      panel->Apply();
      break;
    case kCancel:
      panel->Popdown();
      break;
    case kHelp:
      YXTShowHelp("Vezide_Rozezi|Display_Options");
      break;
  }
}

void WysiwygPanel::ChangedCB(XOMEvent* event) {
  auto* panel = static_cast<WysiwygPanel*>(event->GetTarget());
  // Only the mode buttons decide whether the custom boxes can be used; a change from a check box
  // just sets the mark.
  if (event->GetSource() == panel->modes) panel->SetCustomSensitive(panel->modes->GetSelection() == 2);
  panel->modified = 1;
}

// Returning early for the project already followed avoids a second registration. When the current
// project has changed, the old one is released before the new one is followed.
void WysiwygPanel::PopupCB(XOMEvent* event) {
  auto* panel = static_cast<WysiwygPanel*>(event->GetTarget());
  TYRNProject* project = TYRNGetCurrentProject();
  if (!project || project == panel->followed) return;
  if (panel->followed) panel->followed->RemoveCallback(-1, nullptr, EvAny, panel, nullptr);
  panel->followed = project;
  project->AddCallback(WObjectDestroyEvent::Code, ProjectGoneCB, EvImmediate, panel, nullptr);
}

// Hiding the panel ends it. The project and gPanel are let go first, and DestroyNow stays last
// because the panel must not be used after it.
void WysiwygPanel::PopdownCB(XOMEvent* event) {
  auto* panel = static_cast<WysiwygPanel*>(event->GetTarget());
  if (panel->followed) panel->followed->RemoveCallback(-1, nullptr, EvAny, panel, nullptr);
  panel->followed = nullptr;
  if (gPanel == panel) gPanel = nullptr;
  panel->DestroyNow();
}

void WysiwygPanel::ProjectGoneCB(XOMEvent* event) {
  auto* panel = static_cast<WysiwygPanel*>(event->GetTarget());
  // Forgotten before Destroy, so that the destructor does not call into a project that is itself
  // being destroyed.
  panel->followed = nullptr;
  if (gPanel == panel) gPanel = nullptr;
  panel->Destroy();
}
