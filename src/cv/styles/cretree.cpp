// The representation editor's tree items: what each listens to, the
// in-place renames, the double clicks and the pop-up menus with their
// actions.
#include "cv/styles/cretree.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/imperror.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/rsttable.h"
#include "base/xom/color.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/styles/stylecommands.h"
#include "cv/styles/stylepanels.h"
#include "cv/viewer/treepopups.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/menu.h"
#include "wux/window.h"

namespace {

// Keeps the tree's items in step with the entries they show and turns menu choices into operations
// on the entry's table. An item registers for events when it is built and detaches in its
// destructor, and the end of its entry destroys it too. When a menu is built, each choice gets one
// of these command numbers as its callback data. MenuCB hands the number back to the virtual
// RunCommand, so the same number, such as kRemove, can do different work for a group and for a
// symbol file. A RunCommand skips numbers it has no case for.
enum Command : int {
  kNewStyle,
  kCut,
  kCopy,
  kPaste,
  kRename,
  kRemove,
  kSave,
  kSaveAs,
  kNewGroup,
  kNewSymFile,
  kLinkSymFile,
  kProperties,
  kMultiCut,
  kMultiCopy,
  kMultiRemove,
  kSymEditor,
  kPasteSymFile,
};

// Without an icon the image resource is left out of the list altogether instead of being passed as
// null.
WUXResList Resources(const char* icon, int displayable) {
  if (icon) return WUXResList(YXTResImageName, icon, YXTResDisplayable, displayable, wuxEnd);
  return WUXResList(YXTResDisplayable, displayable, wuxEnd);
}

// Null for a null item or one outside a tree. The commands pass the result on as the window for
// their panels.
WUXWindow* TreeWindow(const YXTTreeItem* item) {
  YXTTree* tree = item ? item->GetTree() : nullptr;
  return tree ? tree->GetWindow() : nullptr;
}

// The tree's selected items, first selected first.
std::vector<CRETreeItem*> Selected(const YXTTreeItem* item) {
  std::vector<CRETreeItem*> items;
  YXTTree* tree = item ? item->GetTree() : nullptr;
  YXTTreeItem** selection = tree ? tree->GetSelection() : nullptr;
  // The selection array ends with a null pointer. Items of other classes are skipped, so the
  // result can be shorter than the selection.
  for (int i = 0; selection && selection[i]; ++i)
    if (auto* cre = dynamic_cast<CRETreeItem*>(selection[i])) items.push_back(cre);
  return items;
}

// Kind 5 is the one the group cut, copy and paste calls below use. A null table, or one that is
// not an RST, gives 0, which greys the Paste entry.
int CanPasteGroup(RSTAbstract* rst) {
  RST* table = dynamic_cast<RST*>(rst);
  return table && table->CanPaste(5);
}

// A new clipboard filled with the one entry.
void PutOnClipboard(TKVClipBoardEntry* entry) {
  // Takes over the entry in either case: without the clipboard hooks it is deleted here, so a
  // caller must not use or free it afterwards.
  const TKVClipBoardHooks& clip = TKVGetClipBoardHooks();
  if (!clip.reset || !clip.add) {
    delete entry;
    return;
  }
  clip.reset();
  clip.add(entry);
}

// Looks for kind 10, which CRESymbolFileClip sets in its constructor. The result still belongs to
// the clipboard. The menu uses it to enable Paste and the command asks again when it runs, as the
// clipboard may have changed in between.
const CRESymbolFileClip* ClipboardSymbolFile() {
  const TKVClipBoardHooks& clip = TKVGetClipBoardHooks();
  if (!clip.hasKind || !clip.nextOfKind || !clip.hasKind(10)) return nullptr;
  return dynamic_cast<const CRESymbolFileClip*>(clip.nextOfKind(10));
}

}  // namespace

// ---- CRETreeItem ----

CRETreeItem::CRETreeItem(YXTTree* tree, const char* text, CRETableEntry* entry, const WUXResList& resources)
    : YXTTreeItem(tree, text, resources, 0), entry(entry) {
  Watch();
}

CRETreeItem::CRETreeItem(YXTTreeItem* parent, const char* text, CRETableEntry* entry, const WUXResList& resources)
    : YXTTreeItem(parent, text, resources, 0), entry(entry) {
  Watch();
}

CRETreeItem::~CRETreeItem() {
  // After EntryDestroyedCB the entry is already null, and GetRST with it, so both removals are
  // skipped. On any other path they keep the entry and the table from calling back into a dead
  // item. This also covers the callbacks the subclasses add to the table.
  if (entry) entry->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (RSTAbstract* rst = GetRST()) rst->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (popupMenu) popupMenu->DestroyNow();
}

// Called from both constructors once the entry is set. Only an item over a representation entry
// listens for added groups, so items of other entries on the same table do not add a child as
// well.
void CRETreeItem::Watch() {
  if (!entry) return;
  entry->AddCallback(WObjectDestroyEvent::Code, EntryDestroyedCB, EvImmediate, this, nullptr);
  if (dynamic_cast<CRERepresentationEntry*>(entry) && entry->GetRST())
    entry->GetRST()->AddCallback(RSTAddGroupEvent::Code, GroupAddedCB, EvUrgent, this, nullptr);
}

void CRETreeItem::EntryDestroyedCB(XOMEvent* event) {
  auto* item = dynamic_cast<CRETreeItem*>(event->GetTarget());
  if (!item) return;
  // The table must be detached while the entry is still set, because GetRST reaches the table
  // through it. Clearing the entry then keeps the destructor from touching it, and DestroyNow
  // comes last because the item is gone after it.
  if (RSTAbstract* rst = item->GetRST()) rst->RemoveCallback(-1, nullptr, EvAny, item, nullptr);
  item->entry->RemoveCallback(-1, nullptr, EvAny, item, nullptr);
  item->entry = nullptr;
  item->DestroyNow();
}

// Mirrors a group newly added to the table: the event's repCode finds the group, an entry for it
// goes into this item's bag, and a child item is made over that entry. Nothing happens if the code
// matches no group or the item's entry is not a bag.
void CRETreeItem::GroupAddedCB(XOMEvent* event) {
  auto* item = dynamic_cast<CRETreeItem*>(event->GetTarget());
  auto* added = dynamic_cast<RSTAddGroupEvent*>(event);
  auto* bag = item ? dynamic_cast<CREEntryBag*>(item->entry) : nullptr;
  RSTAbstract* rst = item ? item->GetRST() : nullptr;
  TKVLutGroup_t* group = rst && added ? rst->GetGroupById(added->repCode) : nullptr;
  if (!bag || !group) return;
  auto* entry = new CREGroupEntry(bag, rst, group);
  bag->AddEntry(entry, 0, 1);
  auto* child = new CREGroupTreeItem(item, entry->GetName(), entry, 1);
  if (YXTTree* tree = item->GetTree()) {
    // The old selection is cleared first, so that the new group ends up as the only selected item,
    // with its name open for editing.
    tree->FlushSelection(nullptr);
    child->SetSelected(1, 0);
    child->EditText();
    tree->Draw();
  }
}

void CRETreeItem::ActionWhenNameChanged() {
  if (RSTAbstract* rst = GetRST()) rst->SetName(GetText());
}

void CRETreeItem::ActionWhenDoubleClicked() {
  if (RSTAbstract* rst = GetRST()) OpenRSTPropertiesPanel(rst, TreeWindow(this));
}

void CRETreeItem::Rename() {
  // Among the constructors here only the group item's sets editability, so it is switched on
  // before the edit starts. It is not switched off again here.
  SetEditable(1);
  EditText();
}

WUXPopupItem* CRETreeItem::NewMenu(const char* name) { return NewTreePopup(this, popupMenu, GetTree(), name); }

namespace {

// The clipboard entries show their picture, its cyan in the menu's colour.
void SetEntryIcon(WUXPopupItem* item, const char* name) {
  static const struct {
    const char* suffix;
    const char* icon;
  } icons[] = {{"PopupCut", "cv_cut.bmp"}, {"PopupCopy", "cv_copy.bmp"}, {"PopupPaste", "cv_paste.bmp"}};
  const size_t length = std::strlen(name);
  for (const auto& entry : icons) {
    const size_t suffix = std::strlen(entry.suffix);
    // Compares the tail of the name. For "CREGroupTreeItemPopupCut" the length is 24 and the
    // suffix "PopupCut" 8, so the comparison starts at offset 16. The length test comes first
    // because a shorter name would put the start before the string.
    if (length < suffix || std::strcmp(name + length - suffix, entry.suffix) != 0) continue;
    const XOMColor cyan(0, 255, 255);
    WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
    // Without a display a light grey stands in for the menu colour. If no image can be prepared,
    // the entry simply stays without one.
    const XOMColor menu = display ? display->GetMenuColor() : XOMColor(192, 192, 192);
    if (WUXImage* image = WUXPrepareIcon(entry.icon, &cyan, &menu, nullptr)) item->SetImage(image);
    return;
  }
}

}  // namespace

// A disabled entry still appears in the menu but is insensitive. The command number travels inside
// the user data pointer, which MenuCB casts back, so it must not be treated as an address.
WUXPopupItem* CRETreeItem::AddEntry(WUXPopupItem* menu, const char* name, const char* label, int command, int enabled) {
  WUXPopupItem* item = AddPopupEntry(menu, name, label);
  SetEntryIcon(item, name);
  item->SetSensitive(enabled);
  item->AddCallback(WUXSelectEvent::Code, MenuCB, EvImmediate, this, reinterpret_cast<void*>(intptr_t{command}));
  return item;
}

void CRETreeItem::MenuCB(XOMEvent* event) {
  if (auto* item = dynamic_cast<CRETreeItem*>(event->GetTarget()))
    item->RunCommand(static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData())));
}

// Save, Save As and New Group are offered only while at most one item is selected; an item without
// a tree counts as not meeting this.
void CRETreeItem::BuildPopupMenu() {
  WUXPopupItem* menu = NewMenu("CRERepresentationTreeItemPopupRoot");
  if (!menu) return;
  RSTAbstract* rst = GetRST();
  const int one = GetTree() && GetTree()->GetSelectionCount() <= 1;
  if (one) {
    // A changed table must also be modifiable to be saved, while a new one can be saved even when
    // unchanged. So a modified table that cannot be modified has Save greyed, unless it is new.
    const int savable = rst && ((rst->IsModified() && rst->CanBeModified()) || IsNewRST(rst));
    AddEntry(menu, "PopupSave", "@@Save", kSave, savable);
    AddEntry(menu, "PopupSaveAs", "@SaveAsLLL:Save As...", kSaveAs);
    AddSeparator(menu);
    AddEntry(menu, "CREGroupTreeItemPopupNewGroup", "@NewGroup:New Group", kNewGroup);
    AddSeparator(menu);
  }
  AddEntry(menu, "CREGroupTreeItemPopupNewSymFile", "@NewSymFile:New Symbol File", kNewSymFile);
  AddEntry(menu, "CREGroupTreeItemPopupLinkSymFile", "@LinkSymFile:Link Symbol File", kLinkSymFile);
  AddSeparator(menu);
  AddEntry(menu, "CREGroupTreeItemPopupPaste", "Paste", kPaste, CanPasteGroup(rst));
  AddSeparator(menu);
  AddEntry(menu, "CREGroupTreeItemPopupRename", "@@Rename", kRename);
  AddEntry(menu, "CREGroupTreeItemPopupProperties", "@@Properties...", kProperties);
}

// The commands run on this item but work on the whole selection. They need this item's entry to be
// the bag that holds the groups, and do nothing otherwise.
void CRETreeItem::BuildMultiSelectionPopupMenu() {
  WUXPopupItem* menu = NewMenu("CREGroupTreeItemMultiPopupRoot");
  if (!menu) return;
  AddEntry(menu, "CREGroupTreeItemPopupCut", "@@Cut", kMultiCut);
  AddEntry(menu, "CREGroupTreeItemPopupCopy", "@@Copy", kMultiCopy);
  AddSeparator(menu);
  AddEntry(menu, "CREGroupTreeItemPopupRemove", "@@Remove", kMultiRemove);
}

void CRETreeItem::CopySelectedGroups(int cut) {
  RST* table = dynamic_cast<RST*>(GetRST());
  auto* bag = dynamic_cast<CREEntryBag*>(entry);
  if (!table || !bag || !table->GetREPStyleList()) return;
  // The working table takes a copy of the empty list, so that it owns it.
  ARTStyleList_t* empty = ARTAllocStyleList();
  RSTWorking* copy = RSTMgr::NewWorkingRSTFromStyles(empty, 1, 0);
  ARTDestroyStyleList(empty);
  if (!copy) return;
  // The new table takes over the vector or raster kind of the source table.
  if (table->IsVectorRST())
    copy->SetVectorRST();
  else
    copy->SetRasterRST();
  // The entries are gathered before any is removed, since removing an entry destroys its item and
  // so changes the tree's selection. Selected items that are not groups are left out.
  std::vector<CREGroupEntry*> groups;
  for (CRETreeItem* item : Selected(this))
    if (auto* group = dynamic_cast<CREGroupEntry*>(item->GetEntry())) groups.push_back(group);
  if (!cut) {
    for (CREGroupEntry* group : groups) table->CopyToClipboard(5, group->GetId(), -1, copy);
  } else {
    // Each entry goes before its group, so that the table's deletion event
    // finds no entry left to remove and the tree hears one update.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
      // The id is read first, because the entry is gone after RemoveEntry and the table still
      // needs the id for the cut.
      const int id = (*it)->GetId();
      bag->RemoveEntry(*it);
      table->CutToClipboard(5, id, -1, copy);
    }
    bag->SendEvent(new CREUpdateEvent(bag));
  }
  // Marks the table with the same kind 5 that CanPasteGroup asks for. PutOnClipboard then takes
  // over the table.
  copy->SetEntryKind(5);
  PutOnClipboard(copy);
}

// Works on a copy of the selection, because items vanish with their entries during the loop. The 0
// given to DeleteGroup keeps the table from announcing each deletion, so GroupDeletedCB does not
// take the entries out and the loop does it itself. The bag announces a single update at the end.
void CRETreeItem::RemoveSelectedGroups() {
  RSTAbstract* rst = GetRST();
  auto* bag = dynamic_cast<CREEntryBag*>(entry);
  if (!rst || !bag) return;
  std::vector<CRETreeItem*> items = Selected(this);
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    auto* group = dynamic_cast<CREGroupEntry*>((*it)->GetEntry());
    if (!group) continue;
    rst->DeleteGroup(group->GetId(), 0);
    bag->RemoveEntry(group);
  }
  bag->SendEvent(new CREUpdateEvent(bag));
}

// Serves the representation item and also the symbology item, which has no RunCommand of its own.
// Without a table no command runs.
void CRETreeItem::RunCommand(int command) {
  RSTAbstract* rst = GetRST();
  if (!rst) return;
  switch (command) {
    case kSave:
      SaveRST(TreeWindow(this), rst);
      break;
    case kSaveAs:
      SaveRSTAs(TreeWindow(this), rst);
      break;
    case kNewGroup:
      CRECreateNewGroupUnderEntry(this, entry);
      break;
    case kNewSymFile:
      NewSymbol(rst);
      break;
    case kLinkSymFile:
      LinkSymbolSet(TreeWindow(this), rst);
      break;
    case kPaste:
      if (RST* table = dynamic_cast<RST*>(rst)) table->PasteFromClipboard(5, -1, -1);
      break;
    case kRename:
      Rename();
      break;
    case kProperties:
      OpenRSTPropertiesPanel(rst, TreeWindow(this));
      break;
    case kMultiCut:
      CopySelectedGroups(1);
      break;
    case kMultiCopy:
      CopySelectedGroups(0);
      break;
    case kMultiRemove:
      RemoveSelectedGroups();
      break;
    // Offered only by the symbology item's menu. The clip carries just a file name, and linking
    // that name again is the whole paste.
    case kPasteSymFile:
      if (const CRESymbolFileClip* clip = ClipboardSymbolFile()) rst->LinkSymbolDataSet(clip->GetText());
      break;
    default:
      break;
  }
}

// ---- CRERootTreeItem ----

CRERootTreeItem::CRERootTreeItem(YXTTree* tree, CRETableEntry* entry)
    : CRETreeItem(tree, "CRERoot", entry, Resources(nullptr, 0)) {}

// ---- CREGroupTreeItem ----

CREGroupTreeItem::CREGroupTreeItem(YXTTreeItem* parent, const char* text, CRETableEntry* entry, int isGroup)
    : CRETreeItem(parent, text, entry, Resources(nullptr, 1)), isGroup(isGroup) {
  // The layer's default table (isGroup 0) is neither editable nor listening for deletions. The
  // deletion callback is removed by the base destructor.
  SetEditable(isGroup);
  if (isGroup && GetRST()) GetRST()->AddCallback(RSTDeleteGroupEvent::Code, GroupDeletedCB, EvImmediate, this, nullptr);
}

CREGroupTreeItem::~CREGroupTreeItem() = default;

// Every group item of a table hears every deletion, so the code is compared with its own id: with
// groups 3 and 7, deleting 7 makes item 3 return early. The owner is fetched before the removal,
// since afterwards neither the item nor its entry may be used.
void CREGroupTreeItem::GroupDeletedCB(XOMEvent* event) {
  auto* item = dynamic_cast<CREGroupTreeItem*>(event->GetTarget());
  auto* deleted = dynamic_cast<RSTDeleteGroupEvent*>(event);
  CRETableEntry* entry = item ? item->GetEntry() : nullptr;
  if (!entry || !deleted || deleted->repCode != entry->GetId()) return;
  auto* owner = dynamic_cast<CREEntryBag*>(entry->GetOwner());
  if (!owner) return;
  // Removing the entry destroys it and with it this item.
  owner->RemoveEntry(entry);
  owner->SendEvent(new CREUpdateEvent(owner));
}

// Changes the group's description under the entry's id. The base version would rename the whole
// table instead.
void CREGroupTreeItem::ActionWhenNameChanged() {
  if (isGroup && GetRST() && GetEntry()) GetRST()->ChangeGroupDesc(GetEntry()->GetId(), GetText());
}

void CREGroupTreeItem::BuildPopupMenu() {
  if (!isGroup) return;
  WUXPopupItem* menu = NewMenu("CREGroupTreeItemPopupRoot");
  if (!menu) return;
  const int one = GetTree() && GetTree()->GetSelectionCount() <= 1;
  auto* parent = dynamic_cast<CRETreeItem*>(GetParent());
  if (one) {
    AddEntry(menu, "CREGroupTreeItemPopupNewStyle", "@NewStyle:New Style", kNewStyle);
    AddSeparator(menu);
  }
  AddEntry(menu, "CREGroupTreeItemPopupCut", "Cut", kCut);
  AddEntry(menu, "CREGroupTreeItemPopupCopy", "Copy", kCopy);
  // Asks the parent's table, because that is also the table the paste command puts the groups
  // into.
  AddEntry(menu, "CREGroupTreeItemPopupPaste", "Paste", kPaste, CanPasteGroup(parent ? parent->GetRST() : nullptr));
  AddSeparator(menu);
  if (one) AddEntry(menu, "CREGroupTreeItemPopupRename", "@@Rename", kRename);
  AddEntry(menu, "CREGroupTreeItemPopupRemove", "@@Remove", kRemove);
}

// Table, entry and owner are fetched up front, since cutting or removing the group can destroy
// this item before the command is finished.
void CREGroupTreeItem::RunCommand(int command) {
  RST* table = dynamic_cast<RST*>(GetRST());
  CRETableEntry* entry = GetEntry();
  auto* parent = dynamic_cast<CRETreeItem*>(GetParent());
  auto* owner = parent ? dynamic_cast<CREEntryBag*>(parent->GetEntry()) : nullptr;
  if (!entry) return;
  switch (command) {
    case kNewStyle:
      CRECreateNewStyleUnderEntry(entry, 6, 1);
      break;
    case kCut: {
      // The entry goes first, and this item with it: nothing of the item
      // is touched after.
      const int id = entry->GetId();
      if (owner) owner->RemoveEntry(entry);
      if (table) table->CutToClipboard(5, id, -1, nullptr);
      break;
    }
    case kCopy:
      if (table) table->CopyToClipboard(5, entry->GetId(), -1, nullptr);
      break;
    case kPaste:
      if (RST* target = parent ? dynamic_cast<RST*>(parent->GetRST()) : nullptr) target->PasteFromClipboard(5, -1, -1);
      break;
    case kRename:
      Rename();
      break;
    case kRemove: {
      // The table's deletion event usually takes the entry already.
      const int id = entry->GetId();
      CREEntryBag* bag = owner;
      // With 1 the deletion is announced, so GroupDeletedCB can remove the entry and this item
      // during the call. From here on only the local id, bag and table are used.
      if (table) table->DeleteGroup(id, 1);
      // This item may be gone with its entry by now: the entry is looked
      // for by its id.
      if (bag) {
        for (CRETableEntry* child = bag->GetFirst(); child; child = bag->GetNext())
          if (child->GetId() == id && dynamic_cast<CREGroupEntry*>(child)) {
            bag->RemoveEntry(child);
            break;
          }
      }
      break;
    }
    default:
      break;
  }
}

// ---- CRESymbologyTreeItem ----

CRESymbologyTreeItem::CRESymbologyTreeItem(YXTTreeItem* parent, CRETableEntry* entry)
    : CRETreeItem(parent, "@SymbologyFiles:Symbol Files", entry, Resources("tl_sym.bmp", 1)) {}

// Toggles the branch open or closed instead of opening the table's properties as the base does.
void CRESymbologyTreeItem::ActionWhenDoubleClicked() {
  SetState(GetState() == YXTExpanded ? YXTCollapsed : YXTExpanded, 1);
}

// These commands act on the table as a whole, so the base RunCommand carries them out. Paste is
// enabled only while the clipboard holds a symbol file name.
void CRESymbologyTreeItem::BuildPopupMenu() {
  WUXPopupItem* menu = NewMenu("CRESymbologyTreeItemPopupRoot");
  if (!menu) return;
  AddEntry(menu, "CREGroupTreeItemPopupNewSymFile", "@NewSymFile:New Symbol File", kNewSymFile);
  AddEntry(menu, "CREGroupTreeItemPopupLinkSymFile", "@LinkSymFile:Link Symbol File", kLinkSymFile);
  AddSeparator(menu);
  AddEntry(menu, "CRESymbologyTreeItemPopupPaste", "Paste", kPasteSymFile, ClipboardSymbolFile() != nullptr);
}

// ---- CRESymbolFileTreeItem ----

CRESymbolFileTreeItem::CRESymbolFileTreeItem(YXTTreeItem* parent, CRETableEntry* entry)
    : CRETreeItem(parent, entry ? entry->GetName() : "", entry, Resources("tl_sym.bmp", 1)) {}

// The new name goes into the symbol file itself, as a segment description; the table's name and
// the file's name are not changed here. The entry's id leads to the file name and that to the open
// layer, and if either is missing nothing is written.
void CRESymbolFileTreeItem::ActionWhenNameChanged() {
  RSTAbstract* rst = GetRST();
  const char* file = rst && GetEntry() ? rst->GetSymbolFileName(GetEntry()->GetId()) : nullptr;
  GDBLayer_t* layer = file && *file ? rst->GetSymbolGDBLayer(file) : nullptr;
  if (!layer) return;
  char text[GDB_DESCRIPTION_SIZE + 1] = "";
  // Cuts a longer text to GDB_DESCRIPTION_SIZE characters and always ends it with a null. A null
  // text is written as an empty description.
  std::snprintf(text, sizeof text, "%s", GetText() ? GetText() : "");
  IMPWithoutFatal([&] { return GDBSegDescIO(GDBLayer2fp(layer), 1, 116, layer->nSegment, text); });
}

void CRESymbolFileTreeItem::ActionWhenDoubleClicked() {
  if (GetRST() && GetEntry()) OpenSymbolEditor(nullptr, GetRST(), GetEntry()->GetId());
}

void CRESymbolFileTreeItem::BuildPopupMenu() {
  WUXPopupItem* menu = NewMenu("CRESymbolFileTreeItemPopupRoot");
  if (!menu) return;
  const int one = GetTree() && GetTree()->GetSelectionCount() <= 1;
  if (one) {
    RSTAbstract* rst = GetRST();
    const int index = GetEntry() ? GetEntry()->GetId() : -1;
    ARTStyleList_t* list = rst ? rst->GetREPStyleList() : nullptr;
    const ARTSymbolDataSet_t* set = list ? ARTGetSymbolDataSet(list, index) : nullptr;
    // Four things must hold: the table has a style list, the file can be modified, the set is
    // found and it has changes. An unchanged set, for example, has Save greyed. Without an entry
    // the index is -1.
    const int savable = list && ARTSymbolFileCanBeModifiedUsingIndex(list, index) && set && set->modified;
    AddEntry(menu, "PopupSave", "@@Save", kSave, savable);
    AddEntry(menu, "PopupSaveAs", "@SaveAsLLL:Save As...", kSaveAs);
    AddSeparator(menu);
    AddEntry(menu, "CRESymFileTreeItemPopupSymEditor", "@SymbolEditorLLL:Symbol Editor...", kSymEditor);
    AddSeparator(menu);
  }
  AddEntry(menu, "CRESymFileTreeItemPopupCut", "Cut", kCut);
  AddEntry(menu, "CRESymFileTreeItemPopupCopy", "Copy", kCopy);
  AddSeparator(menu);
  AddEntry(menu, "CRESymFileTreeItemPopupRemove", "@CRESymFileTreeItemPopupRemove:Unlink Symbol File", kRemove);
  AddEntry(menu, "CRESymFileTreeItemPopupProperties", "@@Properties...", kProperties);
}

// The entry's id is the index of the symbol set in the table's list, and the save, editor, unlink
// and properties calls all take it.
void CRESymbolFileTreeItem::RunCommand(int command) {
  RSTAbstract* rst = GetRST();
  CRETableEntry* entry = GetEntry();
  if (!rst || !entry) return;
  const int index = entry->GetId();
  switch (command) {
    case kSave:
      SaveSymbolSet(rst, index);
      break;
    case kSaveAs:
      SaveSymbolSetAs(rst, index);
      break;
    case kSymEditor:
      OpenSymbolEditor(TreeWindow(this), rst, index);
      break;
    case kCut:
    case kCopy: {
      // The name is copied so that it does not depend on the entry while the file is being
      // unlinked. Cut and copy both place only this name on the clipboard; cut then unlinks the
      // file from the table, after the clipboard has the name.
      const std::string name = entry->GetName();
      PutOnClipboard(new CRESymbolFileClip(name.c_str()));
      if (command == kCut) rst->UnlinkSymbolDataSet(name.c_str());
      break;
    }
    case kRemove:
      UnlinkSymbolSet(rst, index);
      break;
    case kProperties:
      OpenSymbolProperties(rst, TreeWindow(this), index);
      break;
    default:
      break;
  }
}
