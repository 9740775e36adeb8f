// The "Select Algorithm" window and its "Find Algorithm" search: the tree
// of the module library, opening an algorithm's control panel with the
// values last run from it, the recent algorithms and the layer-type
// filter.
#include "modelgui/mlibrarypanel.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "gearkit/modeleroptions.h"
#include "gearkit/wuutil.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_staticmodule.h"
#include "model/m_staticport.h"
#include "modelgui/mcontrolpanel.h"
#include "modelgui/mlibrariantree.h"
#include "modelgui/modelapp.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/htmlhelp.h"
#include "wux/label.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"

namespace {

// Runs the single library panel, from showing its window to opening algorithms and searching the
// tree. The selected tree item drives the buttons, the description and the place where a search
// goes on. Opening an algorithm creates a working module for its control panel and keeps a second
// one per definition, which is refreshed at each Run and copied into the next module opened.
// Matches point into the tree and so are dropped with the window, while the search text, match
// options, recent list and modules stay until the panel is destroyed.
MLibrarianPanel* gPanel = nullptr;

// The position in this array is the option number used for match_ and SetMatchOption: 0 name, 1
// any keyword, 2 all keywords, 3 wrap around. The label texts in OpenFindWindow follow the same
// order.
const char* const kMatchBoxes[4] = {"MLibMatchNameCB", "MLibMatchDescAnyCB", "MLibMatchDescAllCB", "MLibWrapCB"};

std::string Lower(std::string text) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char may hold for non-ASCII letters.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Runs of separators yield no empty words: "edge, filter+3x3" becomes "edge", "filter" and "3x3".
// A text of separators alone gives an empty list.
std::vector<std::string> Keywords(const std::string& text) {
  std::vector<std::string> out;
  std::string word;
  for (char c : text) {
    if (std::strchr(" \t,|+&", c)) {
      if (!word.empty()) out.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) out.push_back(word);
  return out;
}

// Not under a hidden item: a match there could never be selected (the
// category whose algorithms the group entries show stays hidden).
bool Shown(const YXTTreeItem* item) {
  for (; item; item = item->GetParent())
    if (!item->IsDisplayable()) return false;
  return true;
}

}  // namespace

// The panel is created on the first call and reused later, so a later call changes the options but
// not the application. With openNamedAlgorithm set, the control panel opens without the library
// window.
MLibrarianPanel* ShowLibrarianPanel(ModelApp* app, MRModelerOptions* options, const char* helpReference) {
  if (!app) return nullptr;
  if (!gPanel) gPanel = new MLibrarianPanel(app, options);
  gPanel->SetOptions(options);
  if (options && options->openNamedAlgorithm)
    gPanel->OpenModule(options->algorithmName);
  else
    gPanel->OpenWindow(helpReference);
  return gPanel;
}

void DestroyLibrarianPanel() {
  if (gPanel) gPanel->DestroyNow();
  gPanel = nullptr;
}

void MInstallLibrarianPanel() {
  ModelAppSetLibrarianPanelFactory([](ModelApp* app, MRModelerOptions* options, const char* help) -> XOMEvObject* {
    return ShowLibrarianPanel(app, options, help);
  });
}

// Going through SetOptions rather than setting the member directly also registers the callback
// that clears the pointer when the options are destroyed.
MLibrarianPanel::MLibrarianPanel(ModelApp* app, MRModelerOptions* options) : app_(app) {
  if (app_) app_->AddCallback(6, AppDestroyedCB, EvImmediate, this, this);
  SetOptions(options);
}

// Callbacks are taken off before anything is destroyed. Otherwise destroying an opened module
// would call RunModuleGoneCB, which edits running_ while the panel is being torn down.
MLibrarianPanel::~MLibrarianPanel() {
  if (gPanel == this) gPanel = nullptr;
  if (app_) app_->RemoveCallback(-1, nullptr, EvAny, this, this);
  SetOptions(nullptr);
  CloseWindow();
  for (MModule* m : running_) m->RemoveCallback(-1, nullptr, EvAny, this, this);
  for (MModule* m : saved_) m->DestroyNow();
  // The modules opened for their control panels belong to no model.
  for (MModule* m : opened_) {
    // The control panel goes before the module it shows.
    if (app_) app_->RemoveModuleControlPanel(m);
    m->DestroyNow();
  }
}

void MLibrarianPanel::AppDestroyedCB(XOMEvent* event) {
  auto* self = static_cast<MLibrarianPanel*>(event->GetUserData());
  // Cleared first, so that the destructor makes no calls on the application that is going away.
  self->app_ = nullptr;
  self->DestroyNow();
}

void MLibrarianPanel::SetOptions(MRModelerOptions* options) {
  // Setting the same options again must not register a second callback. The options are watched,
  // not owned.
  if (options == options_) return;
  if (options_) options_->RemoveCallback(-1, nullptr, EvAny, this, this);
  options_ = options;
  if (options_) options_->AddCallback(6, OptionsDestroyedCB, EvImmediate, this, this);
}

void MLibrarianPanel::OptionsDestroyedCB(XOMEvent* event) {
  static_cast<MLibrarianPanel*>(event->GetUserData())->options_ = nullptr;
}

int MLibrarianPanel::LayerType() const { return options_ ? options_->layerType : 0; }

void MLibrarianPanel::Dialog(const std::string& message) const {
  // Without an application or a display the message is silently dropped.
  if (WUXDisplay* display = app_ ? app_->GetDisplay() : nullptr)
    display->PopupDialog(0, "Find Algorithm", message.c_str(), "OK", 0);
}

// ---------------------------------------------------------------- window

void MLibrarianPanel::OpenWindow(const char* helpReference) {
  // An open window is only raised. Its tree, layer type and help reference stay as they were when
  // it was created.
  if (window_) {
    window_->Popup(0, static_cast<const WUXArray*>(nullptr));
    return;
  }
  WUXDisplay* display = app_ ? app_->GetDisplay() : nullptr;
  if (!display) return;
  // Kept in a member because the Help button stores the pointer to its characters, which must stay
  // valid as long as the window. It is assigned only when no window exists.
  helpReference_ = helpReference ? helpReference : "";
  window_ = new WUXWindow(display, "MLibW", wuxTitle, NLSLookup("@MLib-SelectAlgorithm:Select Algorithm"), wuxEnd);
  window_->AddCallback(WUXCloseRequestEvent::Code, CloseWindowCB, EvImmediate, this, this);
  auto* area = new WUXArea(window_, "MLibTreeA", wuxXSize, 324, wuxYSize, 324, wuxEnd);
  tree_ = new MLibrarianTree(area, "MLibTree", 320, 320, LayerType() ? 1 : 0);
  // Has to precede BuildTree, since the items read the layer type in their constructors.
  tree_->layerType = LayerType();
  tree_->AddCallback(YXTSelectEvent::Code, TreeSelectCB, EvImmediate, this, this);
  if (WUXPixmap* pixmap = tree_->GetPixmap()) {
    pixmap->AddCallback(WUXDoubleButtonPressEvent::Code, TreeDoubleButtonPressCB, EvLow, this, this);
    pixmap->AddCallback(WUXKeyPressEvent::Code, TreeKeyPressCB, EvLow, this, this);
  }
  description_ = new WUXLabel(window_, "MLibModDescL", wuxText, "", wuxXSize, 324, wuxEnd);
  description_->Place(wuxTopAttach, area, wuxEnd);
  window_->AddActionButton("AcceptB", wuxText, "@@Accept", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                           AcceptBCB, wuxCallbackData, this, wuxEnd);
  window_->AddActionButton("OpenB", wuxText, "@@Open...", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                           OpenBCB, wuxCallbackData, this, wuxEnd);
  window_->AddActionButton("CancelB", wuxText, "@@Close", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                           CloseWindowCB, wuxCallbackData, this, wuxEnd);
  if (!helpReference_.empty())
    window_->AddActionButton("HelpB", wuxText, "@HelpLLL:Help...", wuxCallbackCode, WUXSelectEvent::Code,
                             wuxCallbackFunction, WUXHtmlHelpCB, wuxCallbackData, helpReference_.c_str(), wuxEnd);
  else
    window_->AddActionButton("HelpB", wuxText, "@HelpLLL:Help...", wuxCallbackCode, WUXSelectEvent::Code,
                             wuxCallbackFunction, WUXHelpCB, wuxCallbackData, "MODELER|Select Algorithm", wuxEnd);
  BuildTree();
  // Nothing is selected in the new tree, so this turns Accept and Open off at the start.
  UpdateButtons();
  window_->Popup(0, static_cast<const WUXArray*>(nullptr));
  MarkApplicable();
  FilterApplicable();
  // MarkApplicable returns early without a layer type and so does not scroll and draw the tree; it
  // is drawn here instead.
  if (!LayerType()) tree_->Draw();
}

void MLibrarianPanel::BuildTree() {
  if (!tree_) return;
  MStaticModule::GetStaticModuleList();
  // The constructor fills all levels at once, and the null name list lets in every category except
  // "Common". The item is not stored here but reached again through the tree's root.
  new MLibrarianRootItem(tree_, MCategory::GetCategoryList(), nullptr, "Algorithm Library", "m_treeroot.bmp");
  if (YXTTreeItem* root = tree_->GetRoot()) root->SetState(YXTExpanded, 0);
  tree_->RemakeTree();
}

// May be called with no window open, as the destructor does. The matches are cleared because they
// point to items of the tree that goes with the window, and searchAgain_ forces a fresh search in
// the next one.
void MLibrarianPanel::CloseWindow() {
  CloseFindWindow();
  matches_.clear();
  searchAgain_ = 1;
  if (window_) {
    // Removed before Destroy, so that closing cannot call back into the panel.
    window_->RemoveCallback(-1, nullptr, EvAny, this, this);
    window_->Destroy();
  }
  window_ = nullptr;
  tree_ = nullptr;
  description_ = nullptr;
}

void MLibrarianPanel::CloseWindowCB(XOMEvent* event) {
  static_cast<MLibrarianPanel*>(event->GetUserData())->CloseWindow();
}

// Looks at the first selected item only. Folders fail the cast and give null, which callers read
// as no algorithm selected.
MStaticModule* MLibrarianPanel::GetSelectedDefinition() const {
  if (!tree_ || tree_->GetSelectionCount() == 0) return nullptr;
  auto* item = dynamic_cast<MLibrarianStaticModuleItem*>(tree_->GetSelection()[0]);
  return item ? item->GetDefinition() : nullptr;
}

void MLibrarianPanel::UpdateButtons() {
  if (!window_) return;
  const int on = GetSelectedDefinition() ? 1 : 0;
  for (const char* name : {"AcceptB", "OpenB"})
    if (WUXElement* button = window_->FindElement(name)) button->SetSensitive(on);
}

void MLibrarianPanel::UpdateDescription() {
  if (!window_ || !description_) return;
  MStaticModule* definition = GetSelectedDefinition();
  if (definition && *definition->GetComment()) {
    description_->SetText(NLSLookup(definition->GetComment()), 0);
    char title[512];
    // The looked-up text is used as the format, so each translation must keep exactly one %s for
    // the short name. Longer titles are cut to 511 characters.
    std::snprintf(title, sizeof title, NLSLookup("@MLib-SelectAlgorithmCustom:Select Algorithm - %s"),
                  definition->GetShortName());
    window_->SetText(title, 0);
  } else if (!definition && description_->GetText() && *description_->GetText()) {
    description_->SetText("", 0);
    window_->SetText(NLSLookup("@MLib-SelectAlgorithm:Select Algorithm"), 0);
  }
}

void MLibrarianPanel::TreeSelectCB(XOMEvent* event) {
  auto* self = static_cast<MLibrarianPanel*>(event->GetUserData());
  self->UpdateButtons();
  // Moves the search position to the clicked item if it is one of the matches, so that Find Next
  // goes on from there.
  self->SyncMatchIndex();
  self->UpdateDescription();
}

void MLibrarianPanel::TreeDoubleButtonPressCB(XOMEvent* event) {
  auto* self = static_cast<MLibrarianPanel*>(event->GetUserData());
  const auto* press = static_cast<const WUXButtonEvent*>(event);
  // Only a plain left double click counts, and only on an algorithm. The library window stays
  // open.
  if (press->GetButton() == 1 && press->GetModifier() == 0 && self->GetSelectedDefinition()) self->Accept(0);
}

void MLibrarianPanel::TreeKeyPressCB(XOMEvent* event) {
  auto* self = static_cast<MLibrarianPanel*>(event->GetUserData());
  const auto* key = static_cast<const WUXKeyEvent*>(event);
  if ((key->GetModifier() & WUXModControl) && std::tolower(key->GetKey()) == 'f')
    self->OpenFindWindow();
  else if (key->GetKey() == WUXKeyF1 + 2)
    self->FindNextMatch();
  self->UpdateDescription();
}

void MLibrarianPanel::Accept(int close) {
  // The definition is read before the window closes, since closing drops the tree that holds the
  // selection. Only an algorithm whose module could be made enters the recent list.
  if (MStaticModule* definition = GetSelectedDefinition())
    if (OpenMCP(definition)) AddRecentModule(definition);
  if (close) CloseWindow();
}

void MLibrarianPanel::AcceptBCB(XOMEvent* event) { static_cast<MLibrarianPanel*>(event->GetUserData())->Accept(1); }

void MLibrarianPanel::OpenBCB(XOMEvent* event) { static_cast<MLibrarianPanel*>(event->GetUserData())->Accept(0); }

// ------------------------------------------------------------ algorithms

MModule* MLibrarianPanel::GetSavedModule(MStaticModule* definition) const {
  // OpenMCP adds a module here only when none exists for the definition, so there is at most one
  // to find.
  for (MModule* m : saved_)
    if (m->GetDefinition() == definition) return m;
  return nullptr;
}

// Each call makes a new module, even for an algorithm already open. It returns null without an
// application, a single model or a definition; otherwise it returns the module whether or not a
// control panel came up.
MModule* MLibrarianPanel::OpenMCP(MStaticModule* definition) {
  MModel* single = app_ ? app_->GetSingleModel() : nullptr;
  if (!single || !definition) return nullptr;
  auto* module = new MModule(single->GetNewModuleId(), definition, nullptr);
  module->SetModel(single);
  // The panel owns the module from here on and destroys it in its destructor.
  opened_.push_back(module);
  if (MModule* saved = GetSavedModule(definition)) {
    DebugOver(2, "Making copy of existing dummy module of type: %s\n", definition->GetShortName());
    // Copy takes the destination first, so the new module starts with the values kept from the
    // last run.
    MModule::Copy(module, saved);
  } else {
    DebugOver(2, "Creating new dummy module of type: %s\n", definition->GetShortName());
    // First use of this definition: a second module is set aside to hold the values. It keeps its
    // initial ones until HandleRunCB copies a run into it.
    auto* keep = new MModule(module->GetModuleId() + 1, definition, nullptr);
    keep->SetModel(single);
    saved_.push_back(keep);
  }
  DebugOver(2, "oSaveParamModules has %d members\n", static_cast<int>(saved_.size()));
  XOMEvObject* object = app_->OpenModuleControlPanel(module);
  if (auto* panel = dynamic_cast<MModuleControlPanel*>(object))
    if (WUXElement* run = panel->GetAcceptButton()) {
      // The module travels as user data and the panel as target. RunModuleGoneCB must name the
      // same pair to remove this callback.
      run->AddCallback(WUXSelectEvent::Code, HandleRunCB, EvImmediate, this, module);
      module->AddCallback(6, RunModuleGoneCB, EvImmediate, this, run);
      running_.push_back(module);
    }
  return module;
}

// After the control panel's own Run: its values become the ones kept.
void MLibrarianPanel::HandleRunCB(XOMEvent* event) {
  auto* self = static_cast<MLibrarianPanel*>(event->GetTarget());
  auto* module = static_cast<MModule*>(event->GetUserData());
  // Compares the pointer alone, before the module is touched, since a module that has gone is no
  // longer in running_.
  if (std::find(self->running_.begin(), self->running_.end(), module) == self->running_.end()) return;
  if (MModule* saved = self->GetSavedModule(module->GetDefinition())) MModule::Copy(saved, module);
}

void MLibrarianPanel::RunModuleGoneCB(XOMEvent* event) {
  auto* self = static_cast<MLibrarianPanel*>(event->GetTarget());
  auto* module = static_cast<MModule*>(event->GetSource());
  self->running_.erase(std::remove(self->running_.begin(), self->running_.end(), module), self->running_.end());
  // The button belongs to the control panel, so it is touched only while the application still has
  // that panel for the module.
  if (auto* run = static_cast<WUXElement*>(event->GetUserData()))
    if (self->app_ && self->app_->GetModuleControlPanel(module)) run->RemoveCallback(-1, nullptr, EvAny, self, module);
}

void MLibrarianPanel::OpenModule(const char* name) {
  MStaticModule* definition = MStaticModule::GetNamedStaticModule(name);
  if (!definition) {
    char text[1200];
    std::snprintf(text, sizeof text, NLSLookup("@modeller-FileNotFound:The file `%s' could not be found."),
                  name ? name : "");
    // Passed as an argument, not as the format, so a percent sign in the name is printed as it is.
    PopupWarningF("%s", text);
    return;
  }
  OpenMCP(definition);
}

// The newest entry is last and five are kept. With A B C D E, using B gives A C D E B; a new F
// then pushes out A and gives C D E B F.
void MLibrarianPanel::AddRecentModule(MStaticModule* definition) {
  auto at = std::find(recent_.begin(), recent_.end(), definition);
  if (at != recent_.end())
    recent_.erase(at);
  else if (recent_.size() >= 5)
    recent_.erase(recent_.begin());
  recent_.push_back(definition);
}

// Checks the inputs only, primary and secondary, whereas the tree's group filter also counts
// outputs. A module that merely produces the type is therefore not applicable here.
int MLibrarianPanel::AppliesToLayerType(MStaticModule* definition, int type) {
  if (!definition || type == 0) return 0;
  for (XOMArray* ports : {&definition->GetInputPorts(), &definition->GetSecInputPorts()})
    for (int i = 0; i < ports->GetCount(); ++i) {
      auto* port = dynamic_cast<MStaticPort*>((*ports)[i]);
      if (port && port->GetType() == type) return 1;
    }
  return 0;
}

// Walks depth first and appends, so the items come out in tree order and whatever the vector
// already holds stays. The search steps through its matches in this same order.
void MLibrarianPanel::CollectAlgorithmItems(YXTTreeItem* under, std::vector<MLibrarianStaticModuleItem*>* into) {
  if (!under) return;
  for (int i = 0; i < under->GetCount(); ++i) {
    YXTTreeItem* child = under->GetItem(i);
    if (auto* algorithm = dynamic_cast<MLibrarianStaticModuleItem*>(child)) into->push_back(algorithm);
    CollectAlgorithmItems(child, into);
  }
}

void MLibrarianPanel::MarkApplicable() {
  const int type = LayerType();
  YXTTreeItem* root = tree_ ? tree_->GetRoot() : nullptr;
  if (!type || !root) return;
  // The root and two levels below it are cleared first, because the marking loop takes a checked
  // ancestor as a sign that everything above it is done.
  root->SetChecked(0, 0);
  for (int i = 0; i < root->GetCount(); ++i) {
    root->GetItem(i)->SetChecked(0, 0);
    for (int j = 0; j < root->GetItem(i)->GetCount(); ++j) root->GetItem(i)->GetItem(j)->SetChecked(0, 0);
  }
  std::vector<MLibrarianStaticModuleItem*> all;
  CollectAlgorithmItems(root, &all);
  for (MLibrarianStaticModuleItem* item : all) {
    if (item->IsDisplayable() && AppliesToLayerType(item->GetDefinition(), type)) {
      // Marks the path up to the root and stops at the first item already checked. The first
      // applicable leaf of a folder marks the folder too; its next sibling marks only itself.
      for (YXTTreeItem* up = item; up && !up->IsChecked(); up = up->GetParent()) up->SetChecked(1, 0);
    } else if (item->IsChecked()) {
      item->SetChecked(0, 0);
    }
  }
  tree_->VScrollUntilDrawn();
}

void MLibrarianPanel::FilterApplicable() {
  YXTTreeItem* root = tree_ ? tree_->GetRoot() : nullptr;
  YXTTreeItem* first = root && root->GetCount() > 0 ? root->GetItem(0) : nullptr;
  if (!first || first->GetCount() < 2) return;
  const int type = LayerType();
  YXTTreeItem* group = first->GetItem(0);
  char text[64];
  std::snprintf(text, sizeof text, "All %s Algorithms", MLibrarianLayerTypeName(type));
  group->SetText(text, 0);
  for (int i = 0; i < group->GetCount(); ++i) {
    auto* item = dynamic_cast<MLibrarianStaticModuleItem*>(group->GetItem(i));
    if (item) item->SetDisplayable(AppliesToLayerType(item->GetDefinition(), type));
  }
  tree_->VScrollUntilDrawn();
}

// ------------------------------------------------------------------ find

void MLibrarianPanel::OpenFindWindow() {
  // Raising an open find window keeps its matches and position, so the search can go on where it
  // was.
  if (findWindow_) {
    findWindow_->Popup(0, static_cast<const WUXArray*>(nullptr));
    EnsureMatchOption();
    return;
  }
  WUXDisplay* display = app_ ? app_->GetDisplay() : nullptr;
  if (!display) return;
  findWindow_ =
      new WUXWindow(display, "MLibFindW", wuxTitle, NLSLookup("@MLib-FindWindowTitle:Find Algorithm"), wuxEnd);
  findWindow_->AddCallback(WUXCloseRequestEvent::Code, CloseFindWindowCB, EvImmediate, this, this);
  auto* label =
      new WUXLabel(findWindow_, "MLibFindL", wuxText, "@MLib-FindL:Find what: ", wuxXOff, 6, wuxYOff, 8, wuxEnd);
  auto* field = new WUXTextField(findWindow_, "MLibFindTextTF", wuxXSize, 200, wuxEnd);
  field->Place(wuxLeftAttach, label, wuxVerCenter, label, wuxEnd);
  field->AddCallback(WUXSelectEvent::Code, FindNextBCB, EvImmediate, this, this);
  auto* next = new WUXButton(findWindow_, "MLibFindNextB", wuxText, "@MLib-FindNextB: Find Next ", wuxEnd);
  next->Place(wuxLeftAttach, field, wuxVerCenter, label, wuxEnd);
  next->AddCallback(WUXSelectEvent::Code, FindNextBCB, EvImmediate, this, this);
  auto* cancel = new WUXButton(findWindow_, "MLibFindCancelB", wuxText, "@@Cancel", wuxEnd);
  cancel->Place(wuxTopAttach, next, wuxLeftAlign, next, wuxEnd);
  cancel->AddCallback(WUXSelectEvent::Code, CloseFindWindowCB, EvImmediate, this, this);
  const char* const texts[4] = {
      "@MLib-MatchNameCB:Match algorithm name", "@MLib-MatchDescCB:Match algorithm description using any keyword",
      "@MLib-MatchDescAllCB:Match algorithm description using all keywords", "@MLib-WrapCB:Wrap around"};
  WUXElement* above = label;
  for (int i = 0; i < 4; ++i) {
    auto* box = new WUXCheckBox(findWindow_, kMatchBoxes[i], wuxText, texts[i], wuxEnd);
    box->Place(wuxTopAttach, above, wuxLeftAlign, label, wuxEnd);
    // The options live in the panel, so a reopened window shows the earlier choice.
    box->SetPressed(match_[i], 0);
    // The user data carries the option number instead of the panel, which is why MatchOptionCB
    // takes the panel from the event's target.
    box->AddCallback(WUXSelectEvent::Code, MatchOptionCB, EvImmediate, this, reinterpret_cast<void*>(intptr_t{i}));
    above = box;
  }
  field->SetText(search_.c_str(), 0);
  matches_.clear();
  // The selection may have changed since the last search, and with it the part of the tree to look
  // in.
  searchAgain_ = 1;
  findWindow_->Popup(0, static_cast<const WUXArray*>(nullptr));
  field->SetFocus();
  EnsureMatchOption();
}

void MLibrarianPanel::CloseFindWindow() {
  if (findWindow_) {
    findWindow_->RemoveCallback(-1, nullptr, EvAny, this, this);
    findWindow_->Destroy();
  }
  findWindow_ = nullptr;
  // Only the position is reset; the matches remain. F3 then starts at the first one again unless a
  // new selection moves the position.
  matchIndex_ = 0;
}

void MLibrarianPanel::CloseFindWindowCB(XOMEvent* event) {
  static_cast<MLibrarianPanel*>(event->GetTarget())->CloseFindWindow();
}

void MLibrarianPanel::MatchOptionCB(XOMEvent* event) {
  auto* self = static_cast<MLibrarianPanel*>(event->GetTarget());
  const int option = static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()));
  auto* box = self->findWindow_ ? self->findWindow_->FindElement(kMatchBoxes[option]) : nullptr;
  if (box) self->SetMatchOption(option, box->GetSelection() ? 1 : 0);
}

void MLibrarianPanel::SetMatchOption(int option, int on) {
  if (option < 0 || option > 3) return;
  auto show = [this](int i) {
    if (auto* box = findWindow_ ? dynamic_cast<WUXCheckBox*>(findWindow_->FindElement(kMatchBoxes[i])) : nullptr)
      box->SetPressed(match_[i], 0);
  };
  // Wrapping does not affect which items match, so option 3 leaves the current matches in use.
  if (match_[option] != on && option < 3) searchAgain_ = 1;
  match_[option] = on;
  show(option);
  if (option == 3) return;
  // Any keyword and all keywords exclude each other.
  if (on && (option == 1 || option == 2)) {
    // Maps each of the two to the other: 3 - 1 = 2 and 3 - 2 = 1.
    match_[3 - option] = 0;
    show(3 - option);
  }
  // Turning off the last of the three match options switches name matching back on.
  EnsureMatchOption();
}

// Keeps at least one of name, any keyword and all keywords on while the find window is open, as a
// search with none of them could match nothing.
void MLibrarianPanel::EnsureMatchOption() {
  if (!findWindow_ || match_[0] || match_[1] || match_[2]) return;
  match_[0] = 1;
  searchAgain_ = 1;
  if (auto* box = dynamic_cast<WUXCheckBox*>(findWindow_->FindElement(kMatchBoxes[0]))) box->SetPressed(1, 0);
}

void MLibrarianPanel::FindNextBCB(XOMEvent* event) { static_cast<MLibrarianPanel*>(event->GetTarget())->FindNext(); }

void MLibrarianPanel::FindNext() {
  WUXElement* field = findWindow_ ? findWindow_->FindElement("MLibFindTextTF") : nullptr;
  std::string text = field && field->GetText() ? field->GetText() : "";
  // FindMatches cuts names and descriptions to the same 1023 characters.
  if (text.size() > 1023) text.resize(1023);
  while (!text.empty() && std::strchr(" \t\r\n", text.back())) text.pop_back();
  if (text.empty()) {
    Dialog("Please enter text to find");
    return;
  }
  // The search ignores case, so typing "Filter" after "filter" continues with the old matches
  // instead of starting over.
  if (strcasecmp(text.c_str(), search_.c_str()) != 0) {
    search_ = text;
    searchAgain_ = 1;
  }
  if (FindNextMatch() && findWindow_) findWindow_->SetFocus();
}

void MLibrarianPanel::FindMatches() {
  matches_.clear();
  matchIndex_ = 0;
  if (search_.empty() || !tree_) return;
  // Names and descriptions are lowered too, which makes the comparison case-blind.
  search_ = Lower(search_);
  const std::vector<std::string> keys = Keywords(search_);
  // Searches below the selected item, or the whole tree when nothing is selected. A selected
  // algorithm has nothing below it, so its folder is taken instead.
  YXTTreeItem* scope = tree_->GetSelectionCount() > 0 ? tree_->GetSelection()[0] : tree_->GetRoot();
  if (dynamic_cast<MLibrarianStaticModuleItem*>(scope)) scope = scope->GetParent();
  std::vector<MLibrarianStaticModuleItem*> candidates;
  CollectAlgorithmItems(scope, &candidates);
  for (MLibrarianStaticModuleItem* item : candidates) {
    MStaticModule* definition = item->GetDefinition();
    if (!definition || !Shown(item)) continue;
    bool nameHit = false;
    if (match_[0]) {
      const std::string name = Lower(std::string(definition->GetShortName()).substr(0, 1023));
      // One keyword found anywhere in the name is enough, even with "all keywords" set, which
      // concerns the description only.
      for (const std::string& k : keys) nameHit = nameHit || name.find(k) != std::string::npos;
    }
    size_t found = 0;
    if (match_[1] || match_[2]) {
      const std::string description =
          Lower((std::string(definition->GetComment()) + definition->GetKeyWords()).substr(0, 1023));
      // Counts the keywords that occur, each once however often it appears.
      for (const std::string& k : keys) found += description.find(k) != std::string::npos ? 1 : 0;
    }
    // With two keywords of which one is found, "any" accepts the item and "all" needs 2. The test
    // for more than 0 rejects a text of separators alone, where 0 found would equal 0 keywords.
    if (nameHit || (found > 0 && (match_[1] || found == keys.size()))) matches_.push_back(item);
  }
  SyncMatchIndex();
  searchAgain_ = 0;
}

void MLibrarianPanel::SyncMatchIndex() {
  if (tree_ && tree_->GetSelectionCount() > 0) {
    auto at = std::find(matches_.begin(), matches_.end(), tree_->GetSelection()[0]);
    // A selection outside the matches leaves the position alone.
    if (at != matches_.end()) matchIndex_ = static_cast<int>(at - matches_.begin());
  }
}

int MLibrarianPanel::FindNextMatch() {
  // The matches are collected again only after the text, an option or the window has changed;
  // otherwise the walk continues through the old ones.
  if (searchAgain_) {
    FindMatches();
    if (matches_.empty()) {
      // Without a find window, as with F3, a failed search stays silent.
      if (findWindow_ && !search_.empty()) Dialog("Could not find match for text '" + search_ + "'");
      return 0;
    }
  }
  if (search_.empty()) return 0;
  // After the last of 3 matches the position is 3, and wrapping sets it back to 0.
  if (match_[3] && matchIndex_ >= static_cast<int>(matches_.size())) matchIndex_ = 0;
  for (; matchIndex_ < static_cast<int>(matches_.size()); ++matchIndex_) {
    MLibrarianStaticModuleItem* item = matches_[matchIndex_];
    if (!item->GetDefinition()) continue;
    item->SelectAndHighligth(0);
    UpdateButtons();
    UpdateDescription();
    // Must follow the selection, whose callback can set the position to this very item. At match 1
    // it becomes 2 here, so the next call moves on.
    ++matchIndex_;
    // The selection itself must not move the position back.
    searchAgain_ = 0;
    return 1;
  }
  if (!matches_.empty() && match_[3]) return 0;
  // Without wrapping the position stays past the end, so further calls repeat the end message
  // until a selection or a new search moves it.
  if (findWindow_)
    Dialog(matches_.empty() ? "Could not find match for text '" + search_ + "'"
                            : "End of search. No further matches\nfor text '" + search_ + "'");
  return 0;
}
