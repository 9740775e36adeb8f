// Building the panel's window with one tab set per inner module, and its
// Accept, Run, Cancel and Remove, the choice of inner module, resizing and
// the link that lets the application object open panels.
#include "modelgui/mcontrolpanel.h"
#include "modelgui/mgeoeditparam.h"
#include "modelgui/mlayerselparam.h"
#include "modelgui/mparamcontrols.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "gearkit/compat.h"
#include "model/m_event.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_pipe.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/m_staticmodule.h"
#include "modelgui/modelapp.h"
#include "modelgui/mparamtabs.h"
#include "modelgui/mporttab.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/textblock.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

// OpenWindow creates the tab controls at this size and gives the icon area the same width. The
// window then grows to what the largest tab set needs.
const int kTabWidth = 440, kTabHeight = 300;
const int kBorder = 2;

// Modules that only make sense inside a model never run by themselves.
bool NeverRunsAlone(const char* name) {
  // The zeroed buffer and the limit of 127 characters keep the copy terminated. A null name gives
  // an empty string, which matches none of the kinds. The whole name is compared without regard to
  // case, so "Merge" matches and "Merge2" does not.
  char upper[128] = {};
  for (int i = 0; name && name[i] && i < 127; ++i)
    upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
  for (const char* kind : {"IMPORT", "EXPORT", "COMMENT", "MERGE", "SPLITTER"})
    if (std::strcmp(upper, kind) == 0) return true;
  return false;
}

// A mega module that counts no inner modules still yields 1, so the panel has a first tab set to
// fall back on.
int SubModuleCount(MModule* module) { return module->IsMegaModule() ? std::max(1, module->GetSubModuleCount()) : 1; }

XOMEvObject* CreatePanel(ModelApp* app, MModule* module) { return new MModuleControlPanel(app, module); }
void OpenPanel(XOMEvObject* panel) { static_cast<MModuleControlPanel*>(panel)->OpenWindow(); }
// Static storage keeps the address handed over in MInstallModuleControlPanels valid. Creating and
// opening are two entries because the constructor makes the tab sets without a window.
const ModelAppPanelLink kPanelLink = {CreatePanel, OpenPanel};

}  // namespace

void MInstallModuleControlPanels() {
  ModelAppSetPanelLink(&kPanelLink);
  MRegisterGeoEditParameterControl();
  // Controls registered before the panels are installed stay.
  MRegisterMissingPlainParameterControls();
  MRegisterLayerSelectorParameterControl();
}

// The application may be null, but the module may not: it is asked for its name and index at once.
// Run mode comes from a single-module application or, failing that, from the module's own
// direct-run flag, and the kinds in NeverRunsAlone override both.
MModuleControlPanel::MModuleControlPanel(ModelApp* app, MModule* module) : app_(app), module_(module) {
  DebugOver(0, "<MModuleControlPanel::MModuleControlPanel>\n");
  runMode_ = app_ && app_->IsSingleModule();
  if (!runMode_) runMode_ = module_->IsDirectRun();
  if (NeverRunsAlone(module_->GetShortName())) runMode_ = 0;
  // The current index is noted before the tab sets are made and put back after the loop, so
  // building a panel does not change which inner module is chosen.
  const int opening = module_->GetCurrentIndex();
  const int count = SubModuleCount(module_);
  for (int i = 0; i < count; ++i) {
    auto* set = new MMegaTab(module_, module_->IsMegaModule() ? i : 0);
    set->SetPanel(this);
    set->SetRunMode(runMode_);
    // Port entries exist in run mode only, and are made once the set knows its panel and its mode.
    if (runMode_) set->CreatePortEntries();
    sets_.push_back(set);
  }
  if (module_->IsMegaModule()) module_->SetCurrentIndex(opening);
  AddCallback(WUXPopdownEvent::Code, RemoveCB, EvNormal, this, this);
  module_->AddCallback(WObjectDestroyEvent::Code, RemoveCB, EvImmediate, this, this);
}

MModuleControlPanel::~MModuleControlPanel() {
  DebugOver(0, "<MModuleControlPanel::~MModuleControlPanel>\n");
  // The module outlives the panel when the user just closes it, so the panel's callbacks come off
  // first. Otherwise a later module event would arrive with a dead panel as its user data.
  if (module_) module_->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  for (MMegaTab* set : sets_) set->DestroyNow();
  sets_.clear();
  // shown_ points at one of the sets just destroyed, so it is cleared along with them before the
  // window is closed.
  shown_ = nullptr;
  CloseWindow();
}

MMegaTab* MModuleControlPanel::GetTabSet(int index) const {
  return index >= 0 && index < GetTabSetCount() ? sets_[index] : nullptr;
}

MBaseMCPParameter* MModuleControlPanel::CreateParameterControl(MParameter* parameter) {
  // The leading :: selects the free function of the same name. Without it the call would find this
  // member again and recurse without end.
  return ::CreateParameterControl(parameter);
}

MMCPPort* MModuleControlPanel::CreateMCPPort(MPort* port, int index) {
  MMCPPort* entry = MCreateMCPPort(index);
  entry->SetPanel(this);
  entry->SetPort(port);
  return entry;
}

// A second call while the window exists raises it and leaves the tab sets as they are. A full
// build creates the elements first, places the tabs, pops the window up, measures the tab sets one
// after another, and only then starts listening for size changes.
void MModuleControlPanel::OpenWindow() {
  DebugOver(0, "<MModuleControlPanel::OpenWindow>\n");
  dirty_ = 0;
  if (window_) {
    window_->Popup(0, static_cast<const WUXArray*>(nullptr));
    return;
  }
  WUXDisplay* display = app_ ? app_->GetDisplay() : nullptr;
  if (!display) return;
  ++builds_;
  // This is the index that Cancel goes back to and that Accept compares with the user's choice to
  // see whether the inner module was changed.
  openingIndex_ = module_->GetCurrentIndex();
  shownIndex_ = module_->IsMegaModule() ? openingIndex_ : 0;
  char name[512], title[512];
  MModel* model = module_->GetModel();
  // The name tells apart the panels of different modules: model 3, module "FAV" and module id 7
  // give "M3-FAV-7-MCPW". A module without a model uses 2000 in place of the model id.
  std::snprintf(name, sizeof name, "M%d-%s-%d-%s", model ? model->GetModelId() : 2000, module_->GetShortName(),
                module_->GetModuleId(), "MCPW");
  std::snprintf(title, sizeof title, "%s Module Control Panel", module_->GetShortName());
  window_ = new WUXWindow(display, name, wuxTitle, title, wuxResizable, WUXOBoth, wuxPopdownWindow, 0, wuxEnd);
  window_->AddCallback(WUXCloseRequestEvent::Code, CancelCB, EvImmediate, this, this);

  iconArea_ = new WUXArea(window_, "IconA", wuxXOff, 0, wuxYOff, 0, wuxXSize, kTabWidth, wuxYSize, iconHeight_ + 12,
                          wuxResizable, int{WUXOHorizontal}, wuxEnd);
  nameLabel_ = new WUXLabel(iconArea_, "ModuleL", wuxText, module_->GetShortName(), wuxXOff, 4, wuxYOff, 4, wuxEnd);
  MStaticModule* definition = module_->GetDefinition();
  descriptionLabel_ = new WUXLabel(iconArea_, "ModuleDescL", wuxText, definition ? definition->GetComment() : "",
                                   wuxLeftAlign, nameLabel_, wuxTopAttach, nameLabel_, wuxYOff, 6, wuxEnd);
  const XOMColor grey(190, 190, 190);
  // With an icon of 58 by 50 the pixmap is 62 by 54 and starts at 440 - 58 - 4 - 5 = 373. Its
  // right edge is thus 5 short of the area's, the same gap that Resize keeps.
  iconPixmap_ = new WUXPixmap(iconArea_, "ModuleP", wuxXSize, iconWidth_ + 4, wuxYSize, iconHeight_ + 4, wuxBackground,
                              &grey, wuxXOff, kTabWidth - iconWidth_ - 4 - 5, wuxYOff, 2, wuxEnd);
  iconDc_ = new WUXDrawContext(iconPixmap_, wuxEnd);
  iconPixmap_->AddCallback(WUXExposeEvent::Code, ExposeIconCB, EvNormal, this, this);

  WUXElement* left = nullptr;
  if (module_->IsMegaModule()) {
    radioArea_ = new WUXArea(window_, "RadioArea", wuxTopAttach, iconArea_, wuxXOff, 0, wuxEnd);
    radio_ = new WUXRadioManager(radioArea_, "TabRM", wuxEnd);
    HeapList list(module_->GetSubModuleNames());
    char** names = list.get();
    WUXElement* above = nullptr;
    // Buttons are added in the order of the inner modules, because TabRadioControlCB uses the
    // selected button's number as the index of the tab set. The names end at a null pointer, and a
    // null list gives no buttons.
    for (int i = 0; names && names[i]; ++i) {
      char buttonName[32];
      std::snprintf(buttonName, sizeof buttonName, "Button#%d", i + 1);
      WUXResList place(wuxText, names[i], wuxEnd);
      // The first button sits at 2, 2 in the area, and each later one hangs below the button
      // before it.
      if (above) {
        place.AddPtr(wuxTopAttach, above);
        place.AddInt(wuxXOff, 2);
      } else {
        place.AddInt(wuxXOff, 2);
        place.AddInt(wuxYOff, 2);
      }
      auto* button = new WUXRadioButton(radioArea_, buttonName, place);
      radio_->AddRadioButton(button);
      above = button;
    }
    radio_->SetSelection(openingIndex_, 0, 0);
    radio_->AddCallback(WUXValueChangedEvent::Code, TabRadioControlCB, EvNormal, this, this);
    left = radioArea_;
  }

  // A set is made current before its tabs are built, so the last set is current when the loop
  // ends. ShowTabSet below makes the right one current again. The log callback carries the set as
  // its user data, not the panel.
  for (MMegaTab* set : sets_) {
    set->MakeCurrent();
    set->CreateTabs(window_, kTabWidth, kTabHeight);
    set->AddParameterCallbacks();
    if (YXTTabControl* control = set->GetTabControl()) {
      if (left)
        control->Place(wuxTopAttach, iconArea_, wuxLeftAttach, left, wuxEnd);
      else
        control->Place(wuxTopAttach, iconArea_, wuxXOff, 0, wuxEnd);
      control->AddCallback(YXTTabSelectEvent::Code, TabSelectChangeCB, EvNormal, this, this);
    }
    // The log follows the module, and shows what it holds now.
    set->GetModule()->AddCallback(MModuleLogEvent::Code, LogCB, EvNormal, this, set);
  }

  // Both modes share the two button members. In run mode they are Run and Close, and Close goes
  // through the same CancelCB as Cancel does.
  if (runMode_) {
    module_->SetDirectRun(1);
    acceptButton_ = window_->AddActionButton("RunB", wuxText, "@@Run", wuxCallbackCode, WUXSelectEvent::Code,
                                             wuxCallbackFunction, RunCB, wuxCallbackData, this, wuxEnd);
    cancelButton_ = window_->AddActionButton("CloseB", wuxText, "@@Close", wuxCallbackCode, WUXSelectEvent::Code,
                                             wuxCallbackFunction, CancelCB, wuxCallbackData, this, wuxEnd);
  } else {
    acceptButton_ = window_->AddActionButton("AcceptB", wuxText, "@@Accept", wuxCallbackCode, WUXSelectEvent::Code,
                                             wuxCallbackFunction, AcceptCB, wuxCallbackData, this, wuxEnd);
    // SetAcceptEnabled may have been called before there was a button, so the remembered flag is
    // applied here.
    if (acceptButton_ && !acceptEnabled_) acceptButton_->SetSensitive(0);
    cancelButton_ = window_->AddActionButton("CancelB", wuxText, "@@Cancel", wuxCallbackCode, WUXSelectEvent::Code,
                                             wuxCallbackFunction, CancelCB, wuxCallbackData, this, wuxEnd);
  }
  // The button keeps a pointer to the topic: the panel owns the text.
  helpTopic_ = definition ? definition->GetHelpFile() : "";
  window_->AddActionButton("HelpB", wuxText, "@@Help", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                           WUHelpTopicCB, wuxCallbackData, helpTopic_.c_str(), wuxEnd);

  // Placing is a second pass, after the tab controls of all sets and the action buttons exist.
  for (MMegaTab* set : sets_) {
    set->MakeCurrent();
    set->ClearMarkedParameters();
    for (int i = 0; i < set->GetInputTabCount(); ++i) set->GetInputTab(i)->Place();
    if (set->GetOutputTab()) set->GetOutputTab()->Place();
    if (set->GetLogTab()) set->GetLogTab()->Place();
    if (set->GetPortTab()) set->GetPortTab()->Place();
  }
  ShowTabSet(shownIndex_);
  window_->Popup(0, static_cast<const WUXArray*>(nullptr));
  // The smallest size is the largest any tab set needed.
  int clientWidth = 0, clientHeight = 0;
  // Sizes are read with the window up and one set visible at a time. Sets needing 440 by 380 and
  // 500 by 360 give a minimum of 500 by 380, which may be larger than either set needs alone.
  for (size_t i = 0; i < sets_.size(); ++i) {
    ShowTabSet(static_cast<int>(i));
    minWidth_ = std::max(minWidth_, window_->GetClientXSize());
    minHeight_ = std::max(minHeight_, window_->GetClientYSize());
    if (YXTTabControl* control = sets_[i]->GetTabControl()) {
      clientWidth = std::max(clientWidth, control->GetClientXSize());
      clientHeight = std::max(clientHeight, control->GetClientYSize());
    }
  }
  // An opening index outside the sets falls back to the first one, so shown_ is set from here on.
  ShowTabSet(openingIndex_ >= 0 && openingIndex_ < GetTabSetCount() ? openingIndex_ : 0);
  if (YXTTabControl* control = shown_ ? shown_->GetTabControl() : nullptr) {
    // The shown control may be smaller than the largest one measured. If the largest client area
    // is 430 by 290 and this one has 420 by 290, the window is made 10 wider than its minimum and
    // no higher.
    const int dw = std::max(0, clientWidth - control->GetClientXSize());
    const int dh = std::max(0, clientHeight - control->GetClientYSize());
    if (dw || dh) window_->ResizeClientRegion(minWidth_ + dw, minHeight_ + dh);
  }
  // GeometryCB compares with the minimum size, so it is attached only after that has been
  // measured.
  window_->AddCallback(WUXGeometryEvent::Code, GeometryCB, EvNormal, this, this);
  if (runMode_) SetRunButtonsSensitive(1);
  if (MBaseTab* tab = GetSelectedTabObject()) tab->AdjustVisibility();
  if (module_->IsFailed() || module_->IsErrorReported()) SelectLogTabOnError();
}

void MModuleControlPanel::CloseWindow() {
  if (!window_) return;
  WUXWindow* window = window_;
  // The member is cleared before the popdown, so a nested call to CloseWindow returns at once and
  // the button setters find no window. The panel's callbacks also come off first, which keeps the
  // popdown from reaching its handlers.
  window_ = nullptr;
  iconArea_ = nullptr;
  iconPixmap_ = nullptr;
  iconDc_ = nullptr;
  radio_ = nullptr;
  acceptButton_ = cancelButton_ = nullptr;
  window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  window->Popdown();
  // The window may be inside one of its own callbacks: it goes later.
  window->Destroy();
}

void MModuleControlPanel::ShowTabSet(int index) {
  if (index < 0 || index >= GetTabSetCount()) return;
  // Sets without a tab control are skipped, so the choice can be made before the window is built.
  // An index out of range has already returned and leaves the shown set alone.
  for (size_t i = 0; i < sets_.size(); ++i)
    if (YXTTabControl* control = sets_[i]->GetTabControl()) control->SetVisible(static_cast<int>(i) == index);
  shown_ = sets_[index];
  shownIndex_ = index;
  // Making the set current moves the module's current index along with the display. HandleAccept
  // later reads that index as the user's choice.
  shown_->MakeCurrent();
}

void MModuleControlPanel::SetAcceptEnabled(int flag) {
  // The flag is kept even without a window, and OpenWindow applies it to the next Accept button.
  // In run mode the button is Run, which this flag does not touch.
  acceptEnabled_ = flag;
  if (window_ && !runMode_ && acceptButton_) acceptButton_->SetSensitive(flag);
}

void MModuleControlPanel::SetRunButtonsSensitive(int flag) {
  if (!window_ || !runMode_) return;
  if (acceptButton_) acceptButton_->SetSensitive(flag);
  if (cancelButton_) cancelButton_->SetSensitive(flag);
}

// The selected page is known by its element name, which is compared without regard to case: first
// with the input tabs, then with the three fixed names. The result is null when no set is shown,
// no tab is selected or no name matches.
MBaseTab* MModuleControlPanel::GetSelectedTabObject() const {
  YXTTabControl* control = shown_ ? shown_->GetTabControl() : nullptr;
  WUXElement* selected = control ? control->GetSelectedTabElement() : nullptr;
  if (!selected) return nullptr;
  const char* name = selected->GetName();
  for (int i = 0; i < shown_->GetInputTabCount(); ++i)
    if (strcasecmp(shown_->GetInputTab(i)->GetElementName(), name) == 0) return shown_->GetInputTab(i);
  if (strcasecmp(name, "OutParamsA") == 0) return shown_->GetOutputTab();
  if (strcasecmp(name, "PortParamsA") == 0) return shown_->GetPortTab();
  if (strcasecmp(name, "LogA") == 0) return shown_->GetLogTab();
  return nullptr;
}

void MModuleControlPanel::SelectLogTabOnError() {
  if (shown_) shown_->SelectTab("LogA");
}

void MModuleControlPanel::RestoreOpeningIndex() {
  if (module_->IsMegaModule() && module_->GetCurrentIndex() != openingIndex_) module_->SetCurrentIndex(openingIndex_);
}

// The change of inner module is carried out first, then the inputs, outputs and resampling are
// stored, and the panel goes last. An input that refuses its value ends the call with the panel
// still open.
void MModuleControlPanel::HandleAccept() {
  MMegaTab* set = shown_;
  if (!set) return;
  set->ClearMarkedParameters();
  const int chosen = module_->GetCurrentIndex();
  if (module_->IsMegaModule() && chosen != openingIndex_ && !(app_ && app_->IsSingleModule())) {
    // The pipes of the inner module shown until now do not fit the new
    // one's ports: they go before the chosen module takes its place.
    module_->SetCurrentIndex(openingIndex_);
    if (MModel* model = module_->GetModel()) {
      for (int kind = 0; kind < 4; ++kind) {
        MPortArea* area = module_->GetPortAreaAt(kind);
        for (int i = 0; area && i < area->GetPortCount(); ++i)
          if (MPipe* pipe = area->GetPort(i)->GetPipe()) model->DeletePipe(pipe);
      }
      model->DeselectModules();
    }
    module_->SetCurrentIndex(chosen);
    if (MModel* model = module_->GetModel()) model->MoveModule(module_, module_->GetPosition());
    module_->UpdateMega();
    if (XOMEvObject* canvas = app_ ? app_->GetCurrentCanvas() : nullptr) canvas->SendEvent(new MRepaintEvent(canvas));
    // From here the chosen module counts as the opening one. If an input is refused below, a
    // second Accept does not delete pipes again, and Cancel stays with the new choice.
    openingIndex_ = chosen;
  }
  // Controls accepted before the refusing one keep their stored values. The results of the output
  // controls further down are not looked at.
  for (MBaseMCPParameter* control : set->GetInputControls())
    if (!control->AcceptParameterValue()) return;
  for (MBaseMCPParameter* control : set->GetOutputControls()) control->AcceptParameterValue();
  if (MPortMCPTab* portTab = set->GetPortTab()) {
    if (portTab->IsResampling() && portTab->GetResampleMode() != module_->GetResampleMode()) {
      module_->SetResampleMode(portTab->GetResampleMode());
      dirty_ = 1;
      module_->SetModuleDirty(1);
      if (MModel* model = module_->GetModel())
        model->SetModified(1);
      else
        return;
    }
  }
  // The old error marks are cleared before the execution state is worked out anew, and only when
  // something changed.
  if (dirty_) {
    module_->SetErrorReported(0);
    module_->SetFailed(0);
    module_->UpdateExecutionState();
  }
  // Nothing may follow this, because the panel can be gone when the call returns.
  if (app_)
    app_->RemoveModuleControlPanel(module_);
  else
    DestroyNow();
}

// Values typed into the controls need no undoing here, since they are not accepted on this path.
// Only the choice of inner module is put back, because showing a tab set has already moved it.
void MModuleControlPanel::HandleCancel() {
  RestoreOpeningIndex();
  if (app_)
    app_->RemoveModuleControlPanel(module_);
  else
    DestroyNow();
}

void MModuleControlPanel::Resize(int width, int height) {
  // The loop shows the sets one after another to lay them out, which overwrites shownIndex_. The
  // index is kept here so that the user's set comes back at the end.
  const int keep = shownIndex_;
  for (size_t i = 0; i < sets_.size(); ++i) {
    ShowTabSet(static_cast<int>(i));
    if (iconArea_) iconArea_->Size(wuxXSize, std::max(1, width - 2 * kBorder), wuxEnd);
    if (iconPixmap_ && iconArea_)
      iconPixmap_->Move(std::max(0, iconArea_->GetXSize() - iconPixmap_->GetXSize() - 5), iconPixmap_->GetYOff());
    YXTTabControl* control = sets_[i]->GetTabControl();
    if (!control) continue;
    const int left = radioArea_ ? radioArea_->GetXSize() : 0;
    const int iconHeight = iconArea_ ? iconArea_->GetYSize() : 0;
    // The radio buttons and the icon area are taken off what the tabs get. A client area of 500 by
    // 400 with radio buttons 90 wide and an icon area 62 high leaves 500 - 4 - 90 = 406 by 400 - 4
    // - 62 = 334. The floor of 1 keeps a tiny window from giving a size of zero or less.
    control->Size(wuxXSize, std::max(1, width - 2 * kBorder - left), wuxYSize,
                  std::max(1, height - 2 * kBorder - iconHeight), wuxEnd);
    MMegaTab* set = sets_[i];
    for (int t = 0; t < set->GetInputTabCount(); ++t) set->GetInputTab(t)->Place();
    if (set->GetOutputTab()) set->GetOutputTab()->Place();
    if (set->GetPortTab()) set->GetPortTab()->Place();
    if (set->GetLogTab()) set->GetLogTab()->Place();
  }
  ShowTabSet(keep);
}

// ---------------------------------------------------------------- callbacks

void MModuleControlPanel::AcceptCB(XOMEvent* event) {
  static_cast<MModuleControlPanel*>(event->GetUserData())->HandleAccept();
}

void MModuleControlPanel::RunCB(XOMEvent* event) {
  auto* panel = static_cast<MModuleControlPanel*>(event->GetUserData());
  // The panel is used again after the run, so HandleRun must not destroy it.
  panel->HandleRun();
  if (panel->runMode_ && panel->app_ && panel->app_->IsHostApplication()) panel->SendEvent(new WUXSelectEvent(panel));
}

void MModuleControlPanel::CancelCB(XOMEvent* event) {
  static_cast<MModuleControlPanel*>(event->GetUserData())->HandleCancel();
}

// Serves both the panel's own popdown and the destruction of its module. In the second case the
// callbacks come off before the panel is removed.
void MModuleControlPanel::RemoveCB(XOMEvent* event) {
  auto* panel = static_cast<MModuleControlPanel*>(event->GetUserData());
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    // The module goes: nothing of it may be touched any more.
    panel->module_->RemoveCallback(-1, nullptr, EvAny, panel, nullptr);
    for (MMegaTab* set : panel->sets_) set->GetModule()->RemoveCallback(-1, nullptr, EvAny, panel, nullptr);
  }
  if (panel->app_)
    panel->app_->RemoveModuleControlPanel(panel->module_);
  else
    panel->DestroyNow();
}

void MModuleControlPanel::GeometryCB(XOMEvent* event) {
  auto* panel = static_cast<MModuleControlPanel*>(event->GetUserData());
  WUXWindow* w = panel->window_;
  // Until OpenWindow has measured the sets there is no minimum to hold to, so earlier events are
  // ignored.
  if (!w || panel->minWidth_ == 0) return;
  const int width = w->GetClientXSize(), height = w->GetClientYSize();
  if (width >= panel->minWidth_ && height >= panel->minHeight_) {
    panel->Resize(width, height);
    return;
  }
  // A window below the minimum on either axis is pushed back instead of laid out. With a minimum
  // of 460 by 380, a window of 400 by 500 is set to 460 by 500.
  w->ResizeClientRegion(std::max(width, panel->minWidth_), height < panel->minHeight_ ? panel->minHeight_ : height);
}

void MModuleControlPanel::TabRadioControlCB(XOMEvent* event) {
  auto* panel = static_cast<MModuleControlPanel*>(event->GetUserData());
  const int index = panel->radio_ ? panel->radio_->GetSelection() : -1;
  if (index < 0 || index >= panel->GetTabSetCount()) return;
  // The page name is copied before the sets change, so the new set can open on the tab of the same
  // name. A user reading one inner module's log thus lands on the next one's log.
  std::string selected;
  YXTTabControl* control = panel->shown_ ? panel->shown_->GetTabControl() : nullptr;
  if (WUXElement* page = control ? control->GetSelectedTabElement() : nullptr) selected = page->GetName();
  panel->ShowTabSet(index);
  if (!selected.empty()) panel->shown_->SelectTab(selected.c_str());
}

void MModuleControlPanel::TabSelectChangeCB(XOMEvent* event) {
  auto* panel = static_cast<MModuleControlPanel*>(event->GetUserData());
  if (MBaseTab* tab = panel->GetSelectedTabObject()) tab->AdjustVisibility();
}

void MModuleControlPanel::LogCB(XOMEvent* event) {
  // The user data here is the tab set whose module wrote to its log, so a set that is not shown is
  // refreshed too.
  auto* set = static_cast<MMegaTab*>(event->GetUserData());
  if (set && set->GetLogTab()) set->GetLogTab()->Refresh();
}

void MModuleControlPanel::ExposeIconCB(XOMEvent* event) {
  auto* panel = static_cast<MModuleControlPanel*>(event->GetUserData());
  if (!panel->iconDc_) return;
  const XOMColor dark(100, 100, 100);
  panel->iconDc_->Change(wuxDrawColor, &dark, wuxEnd);
  // The far values, 61 and 53, are one less than the pixmap's size of 62 by 54, so the frame runs
  // along its edge.
  panel->iconDc_->DrawRectangle(0, 0, panel->iconWidth_ + 3, panel->iconHeight_ + 3);
}
