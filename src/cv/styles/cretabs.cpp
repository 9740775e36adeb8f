// The content tab builds its tree from the tables it holds and rebuilds it
// when an entry asks; the tab control passes tables to its tab and the
// tab's notices on to the editor.
#include "cv/styles/cretabs.h"

#include <algorithm>

#include "base/gdb/core/lutkeyindex.h"
#include "base/omxrst/rsttable.h"
#include "base/xom/dispatcher.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"
#include "wux/events.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttree.h"

namespace {

enum { kUserTable = 0, kDefaultTable = 8 };

// Takes a child that has already attached itself under the parent and puts it at the index. It is
// removed first, so the index counts the remaining children.
void MoveTo(YXTTreeItem* parent, YXTTreeItem* child, int index) {
  parent->Remove(child);
  parent->Add(child, index);
}

}  // namespace

// ---- CRERSTTab ----

CRERSTTab::CRERSTTab(WUXParent* parent, const char* name, const char* label)
    : WUXArea(parent, name, WUXResList(wuxText, label, wuxEnd)) {}

CRERSTTab::~CRERSTTab() = default;

void CRERSTTab::AddRST(RSTAbstract* rst) {
  // Null and duplicates are ignored. The order of adding matters: GetUserRST searches from the
  // back, so the user table added last wins.
  if (rst && std::find(tables.begin(), tables.end(), rst) == tables.end()) tables.push_back(rst);
}

void CRERSTTab::RemoveRST(RSTAbstract* rst) {
  // Drops the pointer without destroying the table.
  tables.erase(std::remove(tables.begin(), tables.end(), rst), tables.end());
}

RSTAbstract* CRERSTTab::GetUserRST() const {
  for (auto it = tables.rbegin(); it != tables.rend(); ++it)
    if ((*it)->GetRSTType() == kUserTable) return *it;
  return nullptr;
}

CREEntryBag* CRERSTTab::GetSelectedEntries() const {
  // Each call makes a new bag that passes to the caller. With nothing selected it is given the top
  // entry, which stands for the whole tree; selected items of other classes are skipped.
  auto* bag = new CREEntryBag(nullptr, "SelectedEntriesBag", nullptr);
  YXTTreeItem** selection = tree ? tree->GetSelection() : nullptr;
  if (!selection || !selection[0]) {
    bag->AddEntry(top, 0, 1);
    return bag;
  }
  for (int i = 0; selection[i]; ++i)
    if (auto* item = dynamic_cast<CRETreeItem*>(selection[i])) bag->AddEntry(item->GetEntry(), 0, 1);
  return bag;
}

// Called from the content tab's constructor once its tree exists, because the base constructor has
// no tree to register with.
void CRERSTTab::SetupTreeCallbacks() {
  if (tree) tree->AddCallback(WUXGainFocusEvent::Code, TreeFocusCB, EvImmediate, this, nullptr);
}

void CRERSTTab::TreeFocusCB(XOMEvent* event) {
  if (auto* tab = dynamic_cast<CRERSTTab*>(event->GetTarget())) tab->SendEvent(new WUXGainFocusEvent(tab));
}

// ---- CRERSTContentTab ----

CRERSTContentTab::CRERSTContentTab(WUXParent* parent) : CRERSTTab(parent, "CRERSTContentTab", "@@Content") {
  area = new WUXArea(this, "CRERSTContentTabA", wuxEnd);
  tree = new YXTTree(area, "CRERSTContentTabTL", wuxEnd);
  // The tab is registered as the target, which is how the static callbacks find it again through
  // GetTarget.
  tree->AddCallback(YXTSelectEvent::Code, TreeSelectCB, EvImmediate, this, nullptr);
  SetupTreeCallbacks();
}

CRERSTContentTab::~CRERSTContentTab() {
  // Callbacks go first so that destroying the items cannot call back into a half-destroyed tab.
  // The entries refer to the tables, so ownUser, the one table the tab made itself, goes last.
  if (tree) tree->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  DestroyEntries();
  if (top) top->DestroyNow();
  top = nullptr;
  if (ownUser) ownUser->DestroyNow();
}

void CRERSTContentTab::ChangeGeometry() {
  // The flag stops a resize of the children from entering this layout again. The area is sized
  // before the tree, which takes its size from it.
  if (laying) return;
  laying = 1;
  CRERSTTab::ChangeGeometry();
  if (area) area->Resize(GetClientXSize(), GetClientYSize());
  if (tree && area) {
    tree->Resize(area->GetClientXSize(), area->GetClientYSize());
    tree->Draw();
  }
  laying = 0;
}

void CRERSTContentTab::DestroyEntries() {
  // The items go with their entries, the root with the top bag's children.
  if (root) root->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (top) top->DestroyEntries();
  // Destroying the top bag's children may already have taken the root away, so it is destroyed
  // here just when the tree still reports it. The item pointers are then cleared, as Activate
  // builds new items.
  if (root && tree && tree->GetRoot() == root) root->DestroyNow();
  root = nullptr;
  representationItem = nullptr;
  symbologyItem = nullptr;
}

int CRERSTContentTab::ContributesRows(const YXTTreeItem* item) {
  auto* cre = dynamic_cast<const CRETreeItem*>(item);
  // An item without an entry of its own counts as contributing, so selecting it is still
  // announced.
  return cre && cre->GetEntry() ? cre->GetEntry()->ContributesRows() : 1;
}

void CRERSTContentTab::TreeSelectCB(XOMEvent* event) {
  auto* tab = dynamic_cast<CRERSTContentTab*>(event->GetTarget());
  if (!tab || !tab->tree) return;
  YXTTreeItem** selection = tab->tree->GetSelection();
  if (tab->SelectionKeepsRows()) return;
  tab->SendEvent(new WUXSelectEvent(tab));
}

// True for exactly one selected item whose entry gives no rows. No selection, or two items, gives
// 0, and the editor is told.
int CRERSTContentTab::SelectionKeepsRows() const {
  YXTTreeItem** selection = tree ? tree->GetSelection() : nullptr;
  // A symbol file carries no rows: the editor's table stays as it is.
  return selection && selection[0] && !selection[1] && !ContributesRows(selection[0]);
}

void CRERSTContentTab::Activate(int announce) {
  RSTAbstract* user = GetUserRST();
  if (!tables.empty() && !user && !ownUser) {
    // The tree is built on a user table: tables without one get an empty
    // table of their kind to take new groups.
    ownUser = RSTMgr::NewWorkingRSTCopy(tables.front()->IsVectorRST() ? 1 : 0, nullptr);
    AddRST(ownUser);
    user = GetUserRST();
  }
  if (!tables.empty() && user) {
    // Rebuilding keeps the top bag when the user table is the same and replaces its contents. The
    // old entries go before the bag, and the root is made before the Build methods, which return
    // at once without it.
    if (top) DestroyEntries();
    // The editor may swap its user table for another (a new working copy):
    // the top bag stands for the user table it was made on.
    if (top && top->GetRST() != user) {
      top->DestroyNow();
      top = nullptr;
    }
    if (!top) top = new CRERepresentationEntry(this, user);
    root = new CRERootTreeItem(tree, top);
    BuildRepresentation(user);
    BuildSymbology(user);
  }
  if (tree) tree->Draw();
  // Both calls from the tab control pass 0, so the rebuilds they ask for send no select event.
  if (announce) SendEvent(new WUXSelectEvent(this));
}

void CRERSTContentTab::BuildRepresentation(RSTAbstract* user) {
  if (!root) return;
  if (representationItem) {
    if (auto* bag = dynamic_cast<CREEntryBag*>(representationItem->GetEntry())) bag->DestroyEntries();
    representationItem->DestroyNow();
    representationItem = nullptr;
  }
  auto* entry = new CRERepresentationEntry(this, user);
  entry->AddCallback(CREEntryInvalidatedEvent::Code, InvalidatedCB, EvLow, this, nullptr);
  entry->AddCallback(CREUpdateEvent::Code, RepresentationUpdateCB, EvLow, this, nullptr);
  entry->AddCallback(CRENewEntryCreatedEvent::Code, NewEntryCB, EvLow, this, nullptr);
  representationItem =
      new CRETreeItem(root, user ? user->GetName() : "", entry, WUXResList(YXTResImageName, "tl_rst.bmp", wuxEnd));
  // On a rebuild the symbology item may already hang under the root, so the new item would land
  // behind it; index 0 keeps the representation first.
  MoveTo(root, representationItem, 0);
  representationItem->SetEditable(1);
  representationItem->SetSelected(1, 0);
  int defaults = 0;
  for (RSTAbstract* rst : tables) {
    if (rst->GetRSTType() == kDefaultTable) {
      auto* fallback = new CREDefaultRSTEntry(entry, rst);
      entry->AddEntry(fallback, 0, 1);
      // The layer's default stands ahead of the groups, as its entry does.
      auto* item = new CREGroupTreeItem(representationItem, "@CREDefaultRepresentation:<Layer's Default>", fallback, 0);
      // defaults counts the default items placed so far. With groups A and B already there and a
      // default D, the move to 0 gives D, A, B; a second default goes to 1, behind D.
      MoveTo(representationItem, item, defaults++);
      continue;
    }
    for (TKVLutGroup_t* group = rst->GetFirstGroup(); group; group = rst->GetNextGroup(group)) {
      auto* groupEntry = new CREGroupEntry(entry, rst, group);
      new CREGroupTreeItem(representationItem, groupEntry->GetName(), groupEntry, 1);
      entry->AddEntry(groupEntry, 0, 1);
    }
  }
  if (top) top->AddEntry(entry, 0, 1);
}

void CRERSTContentTab::BuildSymbology(RSTAbstract* user) {
  if (!root) return;
  if (symbologyItem) {
    if (auto* bag = dynamic_cast<CREEntryBag*>(symbologyItem->GetEntry())) bag->DestroyEntries();
    symbologyItem->DestroyNow();
    symbologyItem = nullptr;
  }
  auto* entry = new CRESymbologyEntry(this, user);
  entry->AddCallback(CREUpdateEvent::Code, SymbologyUpdateCB, EvLow, this, nullptr);
  symbologyItem = new CRESymbologyTreeItem(root, entry);
  if (top) top->AddEntry(entry, 0, 1);
  // Without a user table the symbology item is still built, with no files under it.
  const int count = user ? user->GetNumberOfSymbolFiles() : 0;
  for (int index = 0; index < count; ++index) {
    auto* file = new CRESymbolFileEntry(entry, user, index);
    new CRESymbolFileTreeItem(symbologyItem, file);
    entry->AddEntry(file, 0, 1);
  }
}

void CRERSTContentTab::InvalidatedCB(XOMEvent* event) {
  if (auto* tab = dynamic_cast<CRERSTContentTab*>(event->GetTarget()))
    tab->SendEvent(new CREEntryInvalidatedEvent(tab));
}

void CRERSTContentTab::NewEntryCB(XOMEvent* event) {
  auto* tab = dynamic_cast<CRERSTContentTab*>(event->GetTarget());
  auto* created = dynamic_cast<CRENewEntryCreatedEvent*>(event);
  // The row comes from the received event and is passed on in a new one, since listeners of the
  // tab hear the tab's own events.
  if (tab && created) tab->SendEvent(new CRENewEntryCreatedEvent(tab, created->GetSharedRow()));
}

void CRERSTContentTab::RepresentationUpdateCB(XOMEvent* event) {
  auto* tab = dynamic_cast<CRERSTContentTab*>(event->GetTarget());
  if (!tab) return;
  RSTAbstract* user = tab->GetUserRST();
  // Both branches are rebuilt from the current user table, and the notice goes on after that, so a
  // listener finds the new tree.
  tab->BuildRepresentation(user);
  tab->BuildSymbology(user);
  if (tab->tree) tab->tree->Draw();
  tab->SendEvent(new CREUpdateEvent(tab));
}

void CRERSTContentTab::SymbologyUpdateCB(XOMEvent* event) {
  auto* tab = dynamic_cast<CRERSTContentTab*>(event->GetTarget());
  if (!tab) return;
  // A symbology change rebuilds that branch alone; the representation items and their entries
  // stay.
  tab->BuildSymbology(tab->GetUserRST());
  if (tab->tree) tab->tree->Draw();
  tab->SendEvent(new CREUpdateEvent(tab));
}

// ---- CRERSTTabControl ----

CRERSTTabControl::CRERSTTabControl(XOMEvObject* editor, WUXParent* parent, const WUXResList& resources)
    : WUXArea(parent, "CRERepEditorRSTTabControl", resources), editor(editor) {
  auto* content = new CRERSTContentTab(this);
  tabs.push_back(content);
  current = content;
  content->AddCallback(WUXSelectEvent::Code, TabSelectCB, EvUrgent, this, nullptr);
  content->AddCallback(CREEntryInvalidatedEvent::Code, TabInvalidatedCB, EvLow, this, nullptr);
  content->AddCallback(CRENewEntryCreatedEvent::Code, TabNewEntryCB, EvLow, this, nullptr);
  content->AddCallback(WUXGainFocusEvent::Code, TabFocusCB, EvImmediate, this, nullptr);
  AddCallback(WUXPopupEvent::Code, FirstPopupCB, EvLow, this, nullptr);
}

CRERSTTabControl::~CRERSTTabControl() {
  // Removes the control's callbacks so that a tab event cannot reach it once it is gone.
  for (CRERSTTab* tab : tabs) tab->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

void CRERSTTabControl::AddRST(RSTAbstract* rst) {
  for (CRERSTTab* tab : tabs) tab->AddRST(rst);
}

void CRERSTTabControl::RemoveRST(RSTAbstract* rst) {
  for (CRERSTTab* tab : tabs) tab->RemoveRST(rst);
}

void CRERSTTabControl::ChangeGeometry() {
  if (laying) return;
  laying = 1;
  WUXArea::ChangeGeometry();
  for (CRERSTTab* tab : tabs) tab->Resize(GetClientXSize(), GetClientYSize());
  laying = 0;
}

void CRERSTTabControl::UpdateTabs() {
  // Rebuilds the first tab from the tables it holds now, without waiting for a popup.
  if (!tabs.empty()) tabs.front()->Activate(0);
}

void CRERSTTabControl::TabSelectCB(XOMEvent* event) {
  auto* control = dynamic_cast<CRERSTTabControl*>(event->GetTarget());
  if (!control) return;
  // A burst of selections refreshes the editor's table once, and not at
  // all when it ended on a symbol file: the tree announces the clearing of
  // the former selection before the new one.
  DestroyMatchingEvents(EvAny, WUXSelectEvent::Code, control, nullptr, nullptr, nullptr);
  auto* content = dynamic_cast<CRERSTContentTab*>(control->current);
  // Asked again here because the selection may have changed since the tab sent its event.
  if (content && content->SelectionKeepsRows()) return;
  control->SendEvent(new WUXSelectEvent(control));
}

void CRERSTTabControl::TabInvalidatedCB(XOMEvent* event) {
  if (auto* control = dynamic_cast<CRERSTTabControl*>(event->GetTarget()))
    control->SendEvent(new CREEntryInvalidatedEvent(control));
}

void CRERSTTabControl::TabNewEntryCB(XOMEvent* event) {
  auto* control = dynamic_cast<CRERSTTabControl*>(event->GetTarget());
  auto* created = dynamic_cast<CRENewEntryCreatedEvent*>(event);
  if (control && created) control->SendEvent(new CRENewEntryCreatedEvent(control, created->GetSharedRow()));
}

void CRERSTTabControl::TabFocusCB(XOMEvent* event) {
  if (auto* control = dynamic_cast<CRERSTTabControl*>(event->GetTarget()))
    control->SendEvent(new WUXGainFocusEvent(control));
}

void CRERSTTabControl::FirstPopupCB(XOMEvent* event) {
  auto* control = dynamic_cast<CRERSTTabControl*>(event->GetTarget());
  // The tree is built at the first popup, from the tables added until then, and popped keeps later
  // popups from rebuilding it; UpdateTabs does that on request.
  if (!control || control->popped || control->tabs.empty()) return;
  control->popped = 1;
  control->current = control->tabs.front();
  control->current->Activate(0);
}
