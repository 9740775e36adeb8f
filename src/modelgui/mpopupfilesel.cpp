// The entry's pop-up of recent names, its checks of a typed or chosen name,
// the file selector behind "Browse...", and the recent list loaded from and
// stored to the preferences.
#include "modelgui/mpopupfilesel.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "gearkit/compat.h"
#include "gearkit/wpref.h"
#include "model/m_event.h"
#include "modelgui/mcombobox.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/window.h"

namespace {

// Shared by all entries, most recently added name first, and owned here. Null stands for an empty
// list.
StringList gRecent = nullptr;
// How many names the pop-up lists and AddRecentFilename writes. The list itself may be longer.
int gShown = 5;
const int kMaxStored = 20;

// Keys count from 1, so list position i is stored under i + 1.
std::string RecentKey(int n) {
  char key[40];
  std::snprintf(key, sizeof key, "RecentPopupMenuFile-%d", n);
  return key;
}

}  // namespace

StringList MPopupMenuFileSelector::GetRecentFiles() { return gRecent; }
int MPopupMenuFileSelector::GetShownCount() { return gShown; }

void MPopupMenuFileSelector::ClearRecentFiles() {
  DestroyStringList(gRecent);
  gRecent = nullptr;
  gShown = 5;
}

// Appends to whatever the list already holds, so call it on an empty list. Reading stops at the
// first missing or empty entry, and later ones are not reached. Eight entries raise gShown to 8;
// three leave it at 5.
void LoadRecentPopupMenuFiles() {
  int read = 0;
  for (int n = 1; n <= kMaxStored; ++n) {
    const char* value = WPrefFetch(RecentKey(n).c_str());
    if (!value || !*value) break;
    gRecent = AddStringToList(gRecent, value);
    ++read;
  }
  gShown = read > 5 ? read : 5;
}

MPopupMenuFileSelector::MPopupMenuFileSelector(WUXParent* parent, int width, int checkExistence)
    : parent_(parent), checkExistence_(checkExistence) {
  combo_ = new MComboBox(parent, width, 2);
  // The entry's text is left to Chosen, which sets it after the check; otherwise a choice such as
  // "Browse..." could end up as the file name.
  combo_->SetSetTextOnChoice(0);
  combo_->AddCallback(MValueChangedEvent::Code, ComboBoxTFCB, EvImmediate, nullptr, this);
  combo_->AddCallback(WUXButtonPressEvent::Code, ComboBoxButtonPressCB, EvImmediate, nullptr, this);
  combo_->AddCallback(WUXButtonReleaseEvent::Code, ComboBoxButtonReleaseCB, EvNormal, nullptr, this);
  combo_->AddCallback(WUXSelectEvent::Code, ComboBoxPMCB, EvNormal, nullptr, this);
  FillPopupMenu();
}

MPopupMenuFileSelector::~MPopupMenuFileSelector() {
  if (combo_) {
    // The callbacks carry this object, so they go before the combo box is deleted.
    combo_->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
    delete combo_;
  }
  if (selector_) selector_->Destroy();
}

const char* MPopupMenuFileSelector::GetText() const { return combo_ ? combo_->GetText() : nullptr; }

void MPopupMenuFileSelector::Place(WUXElement* rightOf, WUXElement* below, WUXElement* alignTop) {
  DebugOver(2, "<MPopupMenuFileSelector::Place>\n");
  if (combo_) combo_->Place(rightOf, below, alignTop);
}

void MPopupMenuFileSelector::Resize(int width) {
  DebugOver(2, "<MPopupMenuFileSelector::Resize>\n");
  if (combo_) combo_->Resize(width);
}

// Builds names, separator and "Browse..." in that order. ComboBoxPMCB relies on "Browse..." being
// last. Seven recent names with gShown 5 give five names and two more items; an empty list gives
// "Browse..." alone.
void MPopupMenuFileSelector::FillPopupMenu() {
  StringList menu = nullptr;
  const int count = CountStringList(gRecent), listed = count < gShown ? count : gShown;
  for (int i = 0; i < listed; ++i) menu = AddStringToList(menu, gRecent[i]);
  if (listed) menu = AddStringToList(menu, "SEPARATOR");
  menu = AddStringToList(menu, NLSLookup("@@Browse..."));
  combo_->SetPopupMenuList(menu);
  DestroyStringList(menu);
}

int MPopupMenuFileSelector::Check(const char* name) const {
  if (!name || !*name) {
    PopupWarning(NLSLookup("@InvalidFilename:Invalid filename."), nullptr);
    return 0;
  }
  struct stat st;
  // Asks merely whether the name exists, so a directory passes as well.
  if (stat(name, &st) != 0) {
    char* text = HSPrintf(NLSLookup("@PMFS-FileNotExist:File, %s,\ndoes not exist.\n"), name);
    PopupWarning(text, nullptr);
    std::free(text);
    return 0;
  }
  return 1;
}

// The common way in for names from the pop-up and the file selector. A refused name leaves the old
// text standing and sends no event.
void MPopupMenuFileSelector::Chosen(const char* name) {
  if (checkExistence_ && !Check(name)) return;
  combo_->SetText(name);
  SendEvent(new MValueChangedEvent(this));
}

// A typed name is already in the entry when this runs, so a failed check holds back the event but
// not the text.
void MPopupMenuFileSelector::ComboBoxTFCB(XOMEvent* event) {
  auto* self = static_cast<MPopupMenuFileSelector*>(event->GetUserData());
  if (self->checkExistence_ && !self->Check(self->GetText())) return;
  self->SendEvent(new MValueChangedEvent(self));
}

void MPopupMenuFileSelector::ComboBoxButtonPressCB(XOMEvent* event) {
  // Rebuilt at each press, since the shared list may have changed through another entry.
  static_cast<MPopupMenuFileSelector*>(event->GetUserData())->FillPopupMenu();
}

void MPopupMenuFileSelector::ComboBoxButtonReleaseCB(XOMEvent* event) {
  auto* self = static_cast<MPopupMenuFileSelector*>(event->GetUserData());
  // With no recent names the menu would offer "Browse..." alone, so the selector opens directly.
  if (!CountStringList(gRecent)) self->LaunchFileSelector();
}

void MPopupMenuFileSelector::ComboBoxPMCB(XOMEvent* event) {
  auto* self = static_cast<MPopupMenuFileSelector*>(event->GetUserData());
  const int chosen = self->combo_->GetSelectedIndex();
  StringList items = self->combo_->GetItems();
  const int count = CountStringList(items);
  if (chosen < 0) return;
  // With two names the items are both names, the separator and "Browse...", so index 3 of 4 opens
  // the selector.
  if (chosen == count - 1) {
    self->LaunchFileSelector();
    return;
  }
  self->Chosen(items[chosen]);
}

void MPopupMenuFileSelector::LaunchFileSelector() {
  // Made at the first use and kept, so later launches show the same selector again. Without a
  // window there is nothing to attach it to, and the request is dropped.
  if (!selector_) {
    WUXWindow* window = parent_ ? parent_->GetWindow() : nullptr;
    if (!window) return;
    // Static because the selector holds on to the pointer as callback data after this function
    // returns.
    static char topic[] = "FileSelection";
    selector_ = new WUXFileSelector(window, "PMFSFileSelector", wuxTitle, "@SelectFile:Select File", wuxFileMask, "*.*",
                                    wuxCallbackCode, WUXHelpEvent::Code, wuxCallbackFunction, WUHelpTopicCB,
                                    wuxCallbackData, topic, wuxEnd);
    selector_->AddCallback(WUXSelectEvent::Code, FileSelectorAcceptCB, EvImmediate, nullptr, this);
  }
  selector_->Popup(1, static_cast<const WUXArray*>(nullptr));
}

void MPopupMenuFileSelector::FileSelectorAcceptCB(XOMEvent* event) {
  auto* self = static_cast<MPopupMenuFileSelector*>(event->GetUserData());
  self->Chosen(self->selector_->GetText());
}

// Moves the name to the front and drops earlier entries that differ from it only in case: adding
// "B" to a, b, c gives B, a, c. The new list is finished before the old one is destroyed, since
// its strings are read from there.
void MPopupMenuFileSelector::AddRecentFilename(const char* name) {
  if (!name) return;
  StringList list = AddStringToList(nullptr, name);
  for (int i = 0; gRecent && gRecent[i]; ++i)
    if (strcasecmp(gRecent[i], name) != 0) list = AddStringToList(list, gRecent[i]);
  DestroyStringList(gRecent);
  gRecent = list;
  // Names beyond gShown stay in memory but are not written.
  const int count = CountStringList(gRecent), written = count < gShown ? count : gShown;
  for (int i = 0; i < written; ++i) {
    WPrefSet(RecentKey(i + 1).c_str(), gRecent[i]);
    if (GetDebugMode() > 2) DebugOver(3, "RecentPopupMenuFile-%d: %s\n", i + 1, gRecent[i]);
  }
}
