// Building the configuration dialog, filling its group and bar lists, and
// its callbacks: choosing, removing and creating groups, applying and
// copying them into bars, and following the sample bar's changes.
#include "wux/yxt/yxtbutconconfig.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "base/low/stringlist.h"
#include "base/xom/dispatcher.h"
#include "wux/button.h"
#include "wux/diagnostics.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxthelp.h"

namespace {

// The one dialog, or null. Launch sets it; CloseCB and the destructor clear it, and UpdateConfig
// and IsConfigUp do nothing useful without it.
YXTButconConfig* gConfig = nullptr;
// Compared by its full text, trailing blanks included. Trimmed strips trailing blanks from typed
// names, so no group created through this dialog can be mistaken for this line.
const char kSeparator[] = "---------------      ";

// Valid only for callbacks registered with the dialog as their target; HelpCB has none and must
// not use it.
YXTButconConfig* Self(XOMEvent* event) { return static_cast<YXTButconConfig*>(event->GetTarget()); }

// The list's entries with the former choice kept by its text, else entry 0.
void FillKeepingChoice(WUXList* list, StringList entries) {
  const char* former = list->GetSelection() >= 0 ? list->GetText() : nullptr;
  // The text is copied before SetList replaces the entries, so the lookup below doesn't depend on
  // the list's old contents.
  const std::string kept = former ? former : "";
  list->SetList(0, wuxStringList, entries, wuxEnd);
  const int at = former ? FindEntryInStringList(entries, kept.c_str()) : -1;
  // An empty list gets no selection at all, so the callers of GetSelection must still expect a
  // negative index.
  if (CountStringList(entries) > 0) list->SetSelection(at >= 0 ? at : 0, 0, 0);
}

// The application groups, the separator line, then the user groups.
StringList GroupEntries() {
  // One list is built up through three calls, each result replacing the pointer. The caller owns
  // the final list and must destroy it.
  StringList names = YXTButconDefn::GetAllAppGroupNames(nullptr);
  names = AddStringToList(names, kSeparator);
  return YXTButconDefn::GetAllUserGroupNames(names);
}

// Null and all-blank text both give an empty string. For " a b " first is 1 and last is 3, so
// three characters, "a b", remain; inner blanks are kept.
std::string Trimmed(const char* text) {
  std::string s = text ? text : "";
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

}  // namespace

YXTButconConfig::YXTButconConfig() {
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  const int s = display ? display->GetIndent() : 3;
  window = new WUXWindow(display, "ButconConfigW", wuxTitle, "@BCBC-Title:Button Bar Configuration", wuxResizable, 3,
                         wuxEnd);
  window->AddCallback(WUXPopdownEvent::Code, CloseCB, EvImmediate, this, nullptr);
  window->AddCallback(WUXGeometryEvent::Code, WindowGeometryCB, EvUrgent, this, nullptr);
  auto* groupsLabel = new WUXLabel(window, "GroupsL", wuxText, "@BCBC-GroupsL:Button Groups", wuxEnd);
  groupsList = new WUXList(window, "GroupsLST", wuxTopAttach, groupsLabel, wuxYOff, s, wuxWidthInChars, 20,
                           wuxHeightInChars, 15, wuxEnd);
  groupsList->AddCallback(WUXValueChangedEvent::Code, GroupSelectCB, EvNormal, this, nullptr);
  buttonsArea = new WUXArea(window, "ButtonsA", wuxLeftAttach, groupsList, wuxXOff, s, wuxFrameStyle, 1, wuxXSize, 300,
                            wuxYSize, groupsLabel->GetYSize() + s + groupsList->GetYSize(), wuxResizable, 3, wuxTitle,
                            "@BCBC-ButtonsT:Buttons In Group", wuxEnd);
  sampleBar = new YXTButconBar(buttonsArea, "SampleBCB", wuxXOff, s, wuxYOff, s, wuxText,
                               "@BCBC-SampleBCB:Config Panel Sample Button Bar", wuxEnd);
  // GetAllBCBText leaves quiet bars out, so the sample is never offered in barsList as a bar to
  // apply groups to.
  sampleBar->SetQuietBehavior(1);
  sampleBar->AddCallback(YXTConfigChangeEvent::Code, SampleBCBChangeCB, EvUrgent, this, nullptr);
  sampleBar->AddCallback(WUXGeometryEvent::Code, ButconBarGeometryCB, EvUrgent, this, nullptr);

  bottomArea =
      new WUXArea(window, "BottomA", wuxTopAttach, groupsList, wuxYOff, s, wuxRightStretch, 1, wuxMargin, 0, wuxEnd);
  // Stacks the buttons in one column: each hangs below the one given as above, with a gap of s,
  // and the first passes null. The null user data matters to CreateGroupCB, which takes it as the
  // request to open its input window.
  auto button = [&](const char* name, const char* text, XOMEventCallback cb, WUXElement* above) {
    WUXResList keys(wuxText, text, wuxJustify, 1, wuxEnd);
    if (above) {
      keys.AddPtr(wuxTopAttach, above);
      keys.AddInt(wuxYOff, s);
    }
    auto* b = new WUXButton(bottomArea, name, keys);
    b->AddCallback(WUXSelectEvent::Code, cb, EvImmediate, this, nullptr);
    return b;
  };
  removeButton = button("RemoveGroupB", "@BCBC-RemoveGroupB:Remove Group", RemoveGroupCB, nullptr);
  WUXButton* create = button("CreateGroupB", "@BCBC-CreateGroupB:Create Group From ...", CreateGroupCB, removeButton);
  WUXButton* apply = button("ApplyGroupB", "@BCBC-ApplyGroupB:Apply Group To ...", ApplyGroupCB, create);
  WUXButton* copy = button("CopyGroupB", "@BCBC-CopyGroupB:Copy Group Into ...", CopyGroupCB, apply);
  // Gives the left column one width. With the label at 80 and the three buttons at 120, 110 and
  // 130, the buttons and the groups list all become 130 wide.
  int widest = groupsLabel->GetXSize();
  for (WUXElement* e :
       {static_cast<WUXElement*>(create), static_cast<WUXElement*>(apply), static_cast<WUXElement*>(copy)})
    widest = std::max(widest, e->GetXSize());
  for (WUXElement* e : {static_cast<WUXElement*>(create), static_cast<WUXElement*>(apply),
                        static_cast<WUXElement*>(copy), static_cast<WUXElement*>(groupsList)})
    e->Resize(widest, e->GetYSize());

  // Three button heights and two gaps make the list span from the top of Create to the bottom of
  // Copy: with buttons 24 high and s of 3 that is 78.
  barsList = new WUXList(bottomArea, "ButconBarLST", wuxLeftAttach, create, wuxTopAlign, create, wuxXOff, s, wuxYSize,
                         3 * create->GetYSize() + 2 * s, wuxRightStretch, 1, wuxEnd);
  new WUXLabel(bottomArea, "ActiveButconBarL", wuxText, "@BCBC-ActiveButconBarL:Active Button Bar", wuxLeftAttach,
               create, wuxXOff, s, wuxBottomAttach, barsList, wuxEnd);
  infoLabel = new WUXLabel(bottomArea, "InfoL", wuxText, "", wuxResizable, 1, wuxRightStretch, 1, wuxTopAttach, copy,
                           wuxYOff, s, wuxEnd);
  sampleBar->SetHintElement(infoLabel);
  WUXAddHintHandler(removeButton, infoLabel, "@BCBC-RemoveGroupHint:Remove Selected Group");
  WUXAddHintHandler(create, infoLabel,
                    "@BCBC-CreateGroupHint:Capture the state of the Active Button Bar into a new Group");
  WUXAddHintHandler(apply, infoLabel,
                    "@BCBC-ApplyGroupHint:Set the Active Button Bar to contain only buttons from the Selected Group");
  WUXAddHintHandler(copy, infoLabel,
                    "@BCBC-CopyGroupHint:Add all Buttons from the Selected Group to the Active Button Bar");

  window->AddActionButton("CloseB", wuxText, "@@Close", wuxPopdownWindow, 1, wuxEnd);
  window->AddActionButton("HelpB", wuxText, "@@Help", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          HelpCB, wuxEnd);
  // Measured last, when the labels, lists and action buttons are all in place. These differences
  // are what surrounds the buttons area, and what it has in height beyond the groups list; the
  // geometry callbacks use them to turn a window size into sizes for the parts.
  widthSlack = window->GetXSize() - buttonsArea->GetXSize();
  heightSlack = window->GetYSize() - buttonsArea->GetYSize();
  areaSlack = buttonsArea->GetYSize() - groupsList->GetYSize();
}

YXTButconConfig::~YXTButconConfig() {
  // CloseCB clears gConfig and defers the deletion, so Launch may have made a new dialog before
  // this runs. The test keeps the old one from clearing the new one's pointer.
  if (gConfig == this) gConfig = nullptr;
  if (window) window->RequestDeferredDelete();
}

YXTButconConfig* YXTButconConfig::GetConfig() { return gConfig; }

YXTButconConfig* YXTButconConfig::Launch(YXTButconBar* bar) {
  if (!gConfig) gConfig = new YXTButconConfig();
  // Both lists are refilled on each launch, also for a dialog that is already open, and the user's
  // former choices survive if their texts are still there.
  gConfig->FillGroupsList();
  gConfig->FillButconBarsList();
  if (bar && bar->GetText()) {
    // The bar is found by its text, not its name. A bar that GetAllBCBText doesn't list, such as a
    // quiet one, gives -1 and leaves the choice as it was.
    const int at = FindEntryInStringList(gConfig->barsList->GetList(), bar->GetText());
    if (at >= 0) gConfig->barsList->SetSelection(at, 0, 0);
  }
  gConfig->window->Popup(0, static_cast<const WUXArray*>(nullptr));
  return gConfig;
}

void YXTButconConfig::LaunchCB(XOMEvent* event) {
  // A name without a bar gives null, and the dialog then opens without choosing a bar.
  Launch(YXTButconBar::GetBCBFromName(static_cast<const char*>(event->GetUserData())));
}

void YXTButconConfig::UpdateConfig() {
  if (!gConfig) return;
  gConfig->FillGroupsList();
  gConfig->FillButconBarsList();
}

int YXTButconConfig::IsConfigUp() {
  // A dialog can exist without being visible, so the window must be both realized and showing.
  return gConfig && gConfig->window && gConfig->window->IsRealized() && gConfig->window->IsShowing();
}

void YXTButconConfig::FillGroupsList() {
  StringList names = GroupEntries();
  FillKeepingChoice(groupsList, names);
  DestroyStringList(names);
}

void YXTButconConfig::FillButconBarsList() {
  StringList texts = YXTButconBar::GetAllBCBText();
  FillKeepingChoice(barsList, texts);
  DestroyStringList(texts);
}

// Null when nothing or the separator line is chosen. The answer is the list's own text, so callers
// that go on to change groups or refill the list copy it first.
const char* YXTButconConfig::ChosenGroup() const {
  const int at = groupsList->GetSelection();
  if (at < 0) return nullptr;
  const char* name = groupsList->GetText();
  return name && std::strcmp(name, kSeparator) != 0 ? name : nullptr;
}

// The list holds only texts, so the bar is looked up again on each call. Of several bars sharing a
// text, the first that is no clone is answered.
YXTButconBar* YXTButconConfig::ChosenBar() const {
  if (barsList->GetSelection() < 0) return nullptr;
  return YXTButconBar::GetBCBFromText(barsList->GetText());
}

// --- callbacks -----------------------------------------------------------------------

void YXTButconConfig::GroupSelectCB(XOMEvent* event) {
  YXTButconConfig* c = Self(event);
  const int at = c->groupsList->GetSelection();
  if (at < 0) return;
  if (at != 0 && std::strcmp(c->groupsList->GetText(), kSeparator) == 0) {
    // The separator is no group: the choice jumps back to the last group shown, and the sample bar
    // and Remove button stay as they are.
    if (c->lastGroupIndex >= 0) c->groupsList->SetSelection(c->lastGroupIndex, 0, 0);
    return;
  }
  c->lastGroupIndex = at;
  const std::string group = c->groupsList->GetText();
  c->sampleBar->AddButconsFromGroup(group.c_str(), 1);
  // Only the user's groups can be removed, so the button is disabled for application groups.
  c->removeButton->SetSensitive(YXTButconDefn::IsUserGroup(group.c_str()));
}

void YXTButconConfig::RemoveGroupCB(XOMEvent* event) {
  YXTButconConfig* c = Self(event);
  const char* chosen = c->ChosenGroup();
  if (!chosen) return;
  const std::string group = chosen;
  // The index is taken before the removal. FillGroupsList would not do here: it looks for the
  // removed name, fails, and falls back to entry 0. Of six entries, removing index 4 selects the
  // former 5, now at 4; removing index 5 leaves a count of 5 and selects 0.
  const int at = c->groupsList->GetSelection();
  YXTButconDefn::RemoveGroup(group.c_str(), 0);
  StringList names = GroupEntries();
  c->groupsList->SetList(0, wuxStringList, names, wuxEnd);
  // The next entry takes the removed one's place; past the end, entry 0.
  const int count = CountStringList(names);
  DestroyStringList(names);
  c->groupsList->SetSelection(at < count ? at : 0, 1, 0);
}

void YXTButconConfig::CreateGroupCB(XOMEvent* event) {
  YXTButconConfig* c = Self(event);
  // Serves two steps. The Create button sends null user data and only opens the input window;
  // Enter in the field and the OK button send the input window and so create the group.
  if (!event->GetUserData()) {
    // The input window is made on first use and kept for the dialog's life; later requests just
    // empty the field and pop it up again.
    if (!c->inputWindow) {
      c->inputWindow = new WUXWindow(c->window, "InputW", wuxTitle, "@BCBC-InputWTitle:Create New Group", wuxEnd);
      auto* label =
          new WUXLabel(c->inputWindow, "InputL", wuxText, "@BCBC-InputNewGroupL:Enter new Group Name:", wuxEnd);
      c->inputField = new WUXTextField(c->inputWindow, "InputTF", wuxTopAttach, label, wuxMaxChars, 40, wuxEnd);
      c->inputField->AddCallback(WUXSelectEvent::Code, CreateGroupCB, EvImmediate, c, c->inputWindow);
      c->inputWindow->AddActionButton("OKB", wuxText, "@@OK", wuxCallbackCode, WUXSelectEvent::Code,
                                      wuxCallbackFunction, CreateGroupCB, wuxCallbackTarget, c, wuxCallbackData,
                                      c->inputWindow, wuxEnd);
      c->inputWindow->AddActionButton("CancelB", wuxText, "@@Cancel", wuxPopdownWindow, 1, wuxEnd);
    }
    c->inputField->SetText("", 0);
    c->inputWindow->Popup(1, c->window);
    return;
  }
  const std::string name = Trimmed(c->inputField ? c->inputField->GetText() : nullptr);
  // Every early return from here on leaves the input window open, so the user can correct the name
  // or cancel.
  if (name.empty()) return;
  // Only application names are refused. The name of an existing user group is accepted, and
  // GenerateGroup makes that group a copy of the chosen bar.
  if (YXTButconDefn::IsApplicationGroup(name.c_str())) {
    if (WUXDisplay* d = c->window->GetDisplay())
      d->PopupDialog(YXTDialogWarning, "Warning",
                     "@BCBC-GroupAlreadyExists:The application has already\ndefined a group with that name.", "Ok", 0);
    return;
  }
  YXTButconBar* bar = c->ChosenBar();
  if (!bar) return;
  bar->GenerateGroup(name.c_str());
  c->FillGroupsList();
  // Refilling kept the former choice, so the new group has to be selected explicitly.
  const int at = FindEntryInStringList(c->groupsList->GetList(), name.c_str());
  if (at >= 0) c->groupsList->SetSelection(at, 1, 0);
  c->inputWindow->Popdown();
}

void YXTButconConfig::ApplyGroupCB(XOMEvent* event) {
  YXTButconConfig* c = Self(event);
  YXTButconBar* bar = c->ChosenBar();
  const char* group = c->ChosenGroup();
  // The 1 replaces the bar's buttons with the group's; CopyGroupCB passes 0 and so keeps those
  // already there.
  if (bar && group) bar->AddButconsFromGroup(group, 1);
}

void YXTButconConfig::CopyGroupCB(XOMEvent* event) {
  YXTButconConfig* c = Self(event);
  YXTButconBar* bar = c->ChosenBar();
  const char* group = c->ChosenGroup();
  if (bar && group) bar->AddButconsFromGroup(group, 0);
}

void YXTButconConfig::SampleBCBChangeCB(XOMEvent* event) {
  YXTButconConfig* c = Self(event);
  // Drops further change events still queued for this callback. One pass is enough for a burst of
  // them, since the whole group is taken from the bar's present state.
  DestroyMatchingEvents(EvAny, YXTConfigChangeEvent::Code, c->sampleBar, c, SampleBCBChangeCB, nullptr);
  const char* chosen = c->ChosenGroup();
  if (!chosen) return;
  const std::string group = chosen;
  // Application groups are the program's: the sample shows them again.
  if (YXTButconDefn::IsUserGroup(group.c_str()))
    c->sampleBar->GenerateGroup(group.c_str());
  else
    c->sampleBar->AddButconsFromGroup(group.c_str(), 1);
}

void YXTButconConfig::WindowGeometryCB(XOMEvent* event) {
  YXTButconConfig* c = Self(event);
  WUXWindow* w = c->window;
  const int wantW = std::max(w->GetXSize() - c->widthSlack, c->groupsList->GetXSize());
  const int wantH = std::max(w->GetYSize() - c->heightSlack, c->groupsList->GetXSize());
  // A window too small for the wanted area is enlarged first, and the layout is left to the next
  // run of this callback. With widthSlack 150 and a list 130 wide, a window of 250 leaves 100, so
  // wantW is 130 and the window is set to 280.
  if (w->GetXSize() < c->widthSlack + wantW || w->GetYSize() < c->heightSlack + wantH) {
    w->Resize(std::max(w->GetXSize(), c->widthSlack + wantW), std::max(w->GetYSize(), c->heightSlack + wantH));
    return;
  }
  // Must be computed before the list is resized, as it needs the old height. With wantH 400,
  // areaSlack 25 and a list 355 high, the list grows to 375 and the bottom area moves down by 20;
  // a negative value moves it up.
  const int grown = wantH - c->areaSlack - c->groupsList->GetYSize();
  c->groupsList->Resize(c->groupsList->GetXSize(), wantH - c->areaSlack);
  c->barsList->Resize(wantW, c->barsList->GetYSize());
  c->buttonsArea->Resize(wantW, wantH);
  c->infoLabel->Resize(w->GetXSize() - 2 * w->GetMargin(), c->infoLabel->GetYSize());
  c->bottomArea->Move(c->bottomArea->GetXOff(), c->bottomArea->GetYOff() + grown);
}

void YXTButconConfig::ButconBarGeometryCB(XOMEvent* event) {
  YXTButconConfig* c = Self(event);
  const int needed = c->sampleBar->GetYSize() + 2 * c->sampleBar->GetYOff();
  // The height comes from the groups list, not from the area's present size, so the area is put
  // back level with the list even after its own height has changed.
  const int have = c->areaSlack + c->groupsList->GetYSize();
  // A bar 390 high at offset 3 needs 396; with 380 at hand the window grows by 16, and
  // WindowGeometryCB shares that out. A bar that fits never shrinks the window.
  if (needed > have)
    c->window->Resize(c->window->GetXSize(), c->window->GetYSize() + needed - have);
  else
    c->buttonsArea->Resize(c->buttonsArea->GetXSize(), have);
}

void YXTButconConfig::CloseCB(XOMEvent* event) {
  YXTButconConfig* c = Self(event);
  // Cleared at once, not on deletion, so that a Launch in between makes a new dialog instead of
  // reusing the one about to go. The deletion is deferred because this runs inside a callback of
  // the dialog's own window.
  if (gConfig == c) gConfig = nullptr;
  c->RequestDeferredDelete();
}

void YXTButconConfig::HelpCB(XOMEvent*) { YXTShowHelp("BUTTONBA|Configuration Panel"); }
