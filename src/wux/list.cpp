// The list's strings, single and multiple selection and first visible
// line, the option items standing for the entries, and the option menu's
// entries, selection by text and size.
#include "wux/list.h"

#include <strings.h>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "wux/events.h"
#include "wux/widget.h"

namespace {

const WUXResList* gListDefaults = nullptr;
const WUXResList* gOptionMenuDefaults = nullptr;

const char* TextOf(const WUXResList& resources) {
  return static_cast<const char*>(resources.GetPtr(wuxText, const_cast<char*>("")));
}

}  // namespace

// --- list -------------------------------------------------------------------

void WUXList::CleanupDefaults() {
  delete gListDefaults;
  gListDefaults = nullptr;
}

WUXList::WUXList(WUXParent* parent, const char* name, const WUXResList& resources) : WUXElement(parent, name) {
  if (!gListDefaults)
    gListDefaults =
        WUXMakeClassDefaults(CleanupDefaults, wuxResizable, WUXOBoth, wuxListStyle, WUXLSNormal, wuxHasScrollBar, 2);
  resources.SetupCallbacks(this);
  ownResources.AttachResList(gListDefaults);
  WUXTakeHint(this, resources);
  widthInChars = resources.GetInt(wuxWidthInChars, 1);
  heightInLines = resources.GetInt(wuxHeightInChars, 1);
  for (int key : {wuxListStyle, wuxFont, wuxResizable, wuxHasScrollBar}) ownResources.CopyInt(resources, key);
  strings = resources.GetList();
  if (resources.Exist(wuxText)) SetText(TextOf(resources), 0);
  NTVInitSize();
  WUXPlaceWidget(this, resources, WUXTakeXSize | WUXTakeYSize, &x, &y, &width, &height);
}

WUXList::~WUXList() {
  DebugOver(3, "<Destroy %s>\n", name);
  if (IsRealized()) NTVDestroy();
  DestroyStringList(strings);
}

int WUXList::Count() const { return CountStringList(strings); }

int WUXList::VerifySelection(int index) { return index == -1 || (index >= 0 && index < Count()); }

void WUXList::SetSelection(int index, int notify, int recordable) {
  // A multiple-selection list takes the stored entry again (the box adds
  // it to what is selected), so the stored one is made to differ.
  if (index == selection && ownResources.GetInt(wuxListStyle, 0) == WUXLSMulti && VerifySelection(index))
    selection = INT_MIN;
  WUXElement::SetSelection(index, notify, recordable);
}

void WUXList::SetMultiSelection(const int* indices, int clear, int notify) {
  if (ownResources.GetInt(wuxListStyle, 0) == 0 || !indices) return;
  if (IsRealized()) NTVSetMultiSelection(indices, clear);
  // The recorded selection is always one of the listed entries.
  if (indices[0] != -1 && VerifySelection(indices[0])) _SetSelection(indices[0], 0);
  if (notify) {
    SendEvent(new WUXValueChangedEvent);
    SendEvent(new WUXSelectEvent);
  }
}

int WUXList::GetSelection(int** out) {
  if (!out) return selection;
  if (IsRealized()) {
    *out = NTVGetSelection();
  } else {
    *out = static_cast<int*>(std::malloc(2 * sizeof(int)));
    (*out)[0] = selection;
    (*out)[1] = -1;
  }
  return selection;
}

void WUXList::SetText(const char* wanted, int notify) {
  const char* looked = NLSLookup(wanted ? wanted : "");
  for (int i = 0; strings && strings[i]; ++i)
    if (strcasecmp(strings[i], looked) == 0) SetSelection(i, notify, 0);
}

const char* WUXList::GetText() const { return selection >= 0 && selection < Count() ? strings[selection] : ""; }

bool WUXList::ReplaceList(char** entries) {
  if (StringListsEqual(entries, strings)) {
    DestroyStringList(entries);
    return false;
  }
  DestroyStringList(strings);
  strings = entries;
  return true;
}

void WUXList::SetList(int notify, const WUXResList& resources) {
  if (!ReplaceList(resources.GetList())) return;
  if (IsRealized()) NTVSetList();
  selection = -1;
  if (IsRealized()) NTVSetSelection();
  if (notify) SendEvent(new WUXValueChangedEvent);
}

void WUXList::SetFirstVisibleLine(int line) {
  firstVisibleLine = line;
  if (IsRealized()) NTVSetFirstVisibleLine();
}

int WUXList::GetFirstVisibleLine() const { return IsRealized() ? NTVGetFirstVisibleLine() : -1; }

// --- option items -----------------------------------------------------------

WUXOptionItem::WUXOptionItem(WUXOptionMenu* menu, const char* name, const WUXResList& resources)
    : WUXElement(menu, name) {
  _SetText(TextOf(resources), 0);
  if (menu) {
    ownResources.AddInt(wuxFont, menu->GetFont());
    if (!menu->IsRealized()) menu->RecomputeSize();
  }
}

void* WUXOptionItem::GetNTVElement() const {
  Debug("WUXOptionItem::GetNTVElement\n");
  return nullptr;
}

void WUXOptionItem::NTVRealize() { Debug("WUXOptionItem::NTVRealize\n"); }
void WUXOptionItem::NTVSetSensitive() { Debug("WUXOptionItem::NTVSetSensitive\n"); }
void WUXOptionItem::NTVSetText() { Debug("WUXOptionItem::NTVSetText\n"); }

// --- option menu ------------------------------------------------------------

void WUXOptionMenu::CleanupDefaults() {
  delete gOptionMenuDefaults;
  gOptionMenuDefaults = nullptr;
}

WUXOptionMenu::WUXOptionMenu(WUXParent* parent, const char* name, const WUXResList& resources)
    : WUXParent(parent, name) {
  if (!gOptionMenuDefaults) gOptionMenuDefaults = WUXMakeClassDefaults(CleanupDefaults, wuxResizable, 0);
  resources.SetupCallbacks(this);
  ownResources.AttachResList(gOptionMenuDefaults);
  WUXTakeHint(this, resources);
  for (int key : {wuxResizable, wuxXSize, wuxYSize}) ownResources.CopyInt(resources, key);
  char** entries = resources.GetList();
  MakeOptionItems(entries);
  // Entries size the menu as they come; one without any still gets the
  // room of its button.
  if (!entries || !entries[0]) NTVRecomputeSize();
  DestroyStringList(entries);
  selection = 0;
  if (resources.Exist(wuxText)) SetText(TextOf(resources), 0);
  WUXPlaceWidget(this, resources, WUXTakeXSize | WUXTakeYSize, &x, &y, &width, &height);
}

WUXOptionMenu::~WUXOptionMenu() {
  DebugOver(3, "<Destroy %s>\n", name);
  DestroyChildren();
  if (IsRealized()) NTVDestroy();
}

void WUXOptionMenu::MakeOptionItems(char** entries) {
  for (int i = 0; entries && entries[i]; ++i) {
    char itemName[512];
    std::snprintf(itemName, sizeof itemName, "%s-%02dOI", name, i);
    new WUXOptionItem(this, itemName, wuxText, entries[i], wuxEnd);
  }
}

int WUXOptionMenu::VerifySelection(int index) { return index >= 0 && index < children.GetCount(); }

void WUXOptionMenu::SetText(const char* wanted, int notify) {
  const char* looked = NLSLookup(wanted ? wanted : "");
  for (int i = 0; i < children.GetCount(); ++i)
    if (strcasecmp(children[i]->GetText(), looked) == 0) SetSelection(i, notify, 0);
}

const char* WUXOptionMenu::GetText() const {
  const WUXElement* item = selection >= 0 ? children[selection] : nullptr;
  return item ? item->GetText() : "";
}

int WUXOptionMenu::GetOptionItemIndex(const char* wanted) const {
  const char* looked = NLSLookup(wanted ? wanted : "");
  for (int i = 0; i < children.GetCount(); ++i)
    if (strcasecmp(children[i]->GetText(), looked) == 0) return i;
  return -1;
}

char* WUXOptionMenu::GetOptionItemName(int index) const {
  const WUXElement* item = children[index];
  return item ? strdup(item->GetText()) : nullptr;
}

void WUXOptionMenu::RecomputeSize() {
  NTVRecomputeSize();
  const bool ask = IsRealized() ? IsResizable() != 0 : (!ownResources.Exist(wuxXSize) || height == 0);
  if (ask && parent) parent->RecomputeSize();
}

void WUXOptionMenu::SetList(int notify, const WUXResList& resources) {
  char** entries = resources.GetList();
  bool same = CountStringList(entries) == children.GetCount();
  for (int i = 0; same && entries && entries[i]; ++i) same = strcasecmp(entries[i], children[i]->GetText()) == 0;
  if (!same) {
    DestroyChildren();
    MakeOptionItems(entries);
    if (IsRealized()) NTVSetList(true);
    selection = 0;
    if (IsRealized()) NTVSetSelection();
    if (notify) SendEvent(new WUXValueChangedEvent);
  }
  DestroyStringList(entries);
}
