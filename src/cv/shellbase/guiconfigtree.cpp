// The customisation panel's tree of menus, tool bars and pop-up menus.
#include "cv/shellbase/guiconfigtree.h"

#include <strings.h>

#include "base/render/objects/tyrnobject.h"
#include "base/xom/events.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/shellbase/guiconfig.h"
#include "cv/shellbase/menuitems.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/menu.h"

namespace {

// Shows the configurable entries as a tree and lets the user add, remove, rename and separate them
// through a pop-up menu. Both item kinds get their menu from BuildItemMenu, but only CustomTI
// attaches callbacks to it. Selections and renames travel from the item through its GUIConfigTree
// to the installed hook table, which is shared by all trees. Menus are deleted in a deferred way,
// because a menu may be replaced, or its item removed, while one of its own entries is being
// handled.
const GUIConfigTreeHooks* gHooks = nullptr;

// The text a separator entry shows: eleven hyphens.
const char kSeparatorText[] = "-----------";

// Answers null when the item is in no tree or in a tree of another class, so callers test the
// result before reporting.
GUIConfigTree* TreeOf(const YXTTreeItem* item) { return dynamic_cast<GUIConfigTree*>(item->GetTree()); }

// A separator is known by its text alone, so an entry whose text is exactly these eleven hyphens
// counts as one wherever it came from.
int IsSeparatorText(const char* text) { return text && strcasecmp(text, kSeparatorText) == 0; }

// The four editing commands of an entry, told apart in their callback.
enum Command { kRemove = 1, kRename, kAdd, kInsertSeparator };

// The order of entries is tied to the command array in CustomTI::BuildPopupMenu, which pairs them
// by index; change both together.
struct BuiltMenu {
  WUXPopupItem* popup;
  WUXMenuItem* entries[4];  // Remove, Rename, Add, Insert Separator
  WUXMenuItem* options;
  WUXCheckBox* standard;
};

// The menu lives under the tree's parent, which may destroy it before the
// item goes: the item's slot forgets it then.
void MenuGoneCB(XOMEvent* event) {
  auto** slot = static_cast<WUXPopupItem**>(event->GetUserData());
  // Compared with the source so that the end of an older menu does not clear a slot already
  // holding its successor.
  if (*slot == event->GetSource()) *slot = nullptr;
}

}  // namespace

// The item goes before its menu: the menu follows later and must not reach
// the item's slot any more.
void GUIForgetItemMenu(WUXPopupItem** slot) {
  // An empty slot means that no menu was built or that it has already gone, so calling this
  // repeatedly does no harm.
  if (!*slot) return;
  (*slot)->RemoveCallback(WObjectDestroyEvent::Code, MenuGoneCB, EvAny, nullptr, slot);
  (*slot)->RequestDeferredDelete();
  *slot = nullptr;
}

namespace {

// The one menu of both item families, under the tree's parent element;
// the one the item built before goes.
BuiltMenu BuildItemMenu(YXTTreeItem* item, WUXPopupItem** slot) {
  BuiltMenu menu{};
  YXTTree* tree = item->GetTree();
  WUXParent* parent = tree ? tree->GetParent() : nullptr;
  // Without a tree or parent element there is nowhere to put a menu; the zeroed result then has a
  // null popup, which callers must test before touching the entries.
  if (!parent) return menu;
  // Deferred: the old menu may be the one whose entry is being handled.
  GUIForgetItemMenu(slot);
  menu.popup = new WUXPopupItem(parent, "MapItemPopup", wuxEnd);
  // The slot's address is the user data, so the item must take this callback off before it dies;
  // its destructor does so through GUIForgetItemMenu.
  menu.popup->AddCallback(WObjectDestroyEvent::Code, MenuGoneCB, EvImmediate, nullptr, slot);
  *slot = menu.popup;
  menu.entries[0] = new WUXMenuItem(menu.popup, "CPRemovePM", wuxText, "@@Remove", wuxEnd);
  menu.entries[1] = new WUXMenuItem(menu.popup, "CPRenamePM", wuxText, "@@Rename", wuxEnd);
  new WUXMenuItem(menu.popup, "SEPARATOR");
  menu.entries[2] = new WUXMenuItem(menu.popup, "CPAddPM", wuxText, "@@Add", wuxEnd);
  menu.entries[3] = new WUXMenuItem(menu.popup, "CPInsertSPM", wuxText, "@CP_InsertSeparator:Insert Separator", wuxEnd);
  new WUXMenuItem(menu.popup, "SEPARATOR");
  menu.options = new WUXMenuItem(menu.popup, "CPOptionsPM", wuxText, "@@Options", wuxEnd);
  // The four check boxes are children of the Options entry, which makes it a sub-menu. Only this
  // one is returned, because CustomTI presses it.
  menu.standard = new WUXCheckBox(menu.options, "CPStandardPM", wuxText, "@@Standard", wuxEnd);
  new WUXCheckBox(menu.options, "CPHideImagePM", wuxText, "@CP_HideImage:Hide Image", wuxEnd);
  new WUXCheckBox(menu.options, "CPCheckboxPM", wuxText, "@@Checkbox", wuxEnd);
  new WUXCheckBox(menu.options, "CPRadioButtonPM", wuxText, "@CP_RadioButton:Radio button", wuxEnd);
  // The panel edits the options; the sub-menu opens only where they apply.
  menu.options->SetSensitive(0);
  return menu;
}

}  // namespace

// The table is kept by pointer and not copied, so it has to outlive its installation. The former
// table is returned so that a caller can put it back.
const GUIConfigTreeHooks* GUISetConfigTreeHooks(const GUIConfigTreeHooks* hooks) {
  const GUIConfigTreeHooks* former = gHooks;
  gHooks = hooks;
  return former;
}

// ------------------------------------------------------------------ tree

GUIConfigTree::GUIConfigTree(CustomizePanel* owner, WUXParent* parent, const char* name, const WUXResList& resources)
    : YXTTree(parent, name, resources, 0), owner(owner) {
  // The tree is its own callback target; the destructor removes the callback with the same target
  // and user data.
  AddCallback(WUXLoseFocusEvent::Code, LostInputCB, EvImmediate, this, nullptr);
}

GUIConfigTree::~GUIConfigTree() { RemoveCallback(WUXLoseFocusEvent::Code, LostInputCB, EvAny, this, nullptr); }

void GUIConfigTree::LostInputCB(XOMEvent* event) {
  static_cast<GUIConfigTree*>(event->GetTarget())->SetAlternateSelectionLook(1);
}

void GUIConfigTree::ReportSelection(YXTTreeItem* item) {
  if (gHooks && gHooks->showConfigItem) gHooks->showConfigItem(owner, item);
}

int GUIConfigTree::ReportRename(YXTTreeItem* item) {
  // Without a table or without this entry the rename is accepted with 1.
  return gHooks && gHooks->configItemRenamed ? gHooks->configItemRenamed(owner, item) : 1;
}

// -------------------------------------------------------------- categories

GUIConfigTI::~GUIConfigTI() { GUIForgetItemMenu(&popupMenu); }

void GUIConfigTI::BuildPopupMenu() { BuildItemMenu(this, &popupMenu); }

void GUIConfigTI::ActionWhenSelected(YXTTIRelPosition) {
  // Null tells the panel that a category, and not an entry, is selected.
  if (GUIConfigTree* tree = TreeOf(this)) tree->ReportSelection(nullptr);
}

// ----------------------------------------------------------------- entries

CustomTI::~CustomTI() { GUIForgetItemMenu(&popupMenu); }

void CustomTI::BuildPopupMenu() {
  BuiltMenu menu = BuildItemMenu(this, &popupMenu);
  // No popup means the entries are null as well, so the loop below must not run.
  if (!menu.popup) return;
  // Each command number travels as the callback's user data, cast to a pointer and back in
  // CommandCB. Index 2 is Add, for instance, so that entry carries kAdd, which is 3.
  const Command commands[4] = {kRemove, kRename, kAdd, kInsertSeparator};
  for (int i = 0; i < 4; ++i)
    menu.entries[i]->AddCallback(WUXSelectEvent::Code, CommandCB, EvNormal, this,
                                 reinterpret_cast<void*>(static_cast<intptr_t>(commands[i])));
  menu.standard->SetPressed(1, 0);
  // The options open only for a bound CMenuItem without children; a cascade, a new unbound entry
  // or another object class keeps them greyed.
  if (object && object->IsA("CMenuItem") && GetCount() == 0) menu.options->SetSensitive(1);
}

void CustomTI::CommandCB(XOMEvent* event) {
  auto* item = static_cast<CustomTI*>(event->GetTarget());
  switch (reinterpret_cast<intptr_t>(event->GetUserData())) {
    case kRemove:
      // Remove deletes the item, so nothing after this call may use it. The menu that sent the
      // event outlives the handler because its deletion is deferred.
      item->Remove();
      break;
    case kRename:
      item->Rename();
      break;
    case kAdd:
      item->Add();
      break;
    case kInsertSeparator:
      item->InsertSeparator();
      break;
    default:
      break;
  }
}

void CustomTI::ActionWhenSelected(YXTTIRelPosition) {
  if (GUIConfigTree* tree = TreeOf(this)) tree->ReportSelection(this);
}

void CustomTI::ActionWhenNameChanged() {
  // An unbound entry gives null here, so only the tree text changes. The command is renamed before
  // the report, so the panel already sees the new name.
  auto* entry = dynamic_cast<CustomizableItem*>(object);
  if (TYRNAction* command = entry ? entry->GetCommand() : nullptr) command->SetUserName(GetText());
  if (GUIConfigTree* tree = TreeOf(this)) tree->ReportRename(this);
}

CustomTI* CustomTI::Add() {
  auto* added = new CustomTI(nullptr, this, "New Item", YXTResDisplayable, 1);
  // The old selection is flushed before the new item is selected, which leaves the new item as the
  // selected one.
  if (YXTTree* tree = GetTree()) tree->FlushSelection(nullptr);
  SetSelected(0, 0);
  added->SetChecked(1, 0);
  added->SetSelected(1, 0);
  if (YXTTree* tree = GetTree()) tree->RemakeTree();
  return added;
}

CustomTI* CustomTI::InsertSeparator() {
  YXTTreeItem* parent = GetParent();
  if (!parent) return nullptr;
  auto* separator = new CustomTI(nullptr, parent, kSeparatorText, YXTResDisplayable, 1);
  // The constructor has already put the separator under the parent, so it is taken out before
  // being inserted at its place. With children A, B, C and this being A, it is first appended
  // after C, removed, and then inserted at index 0 + 1, between A and B.
  parent->Remove(separator);
  parent->YXTTreeItem::Add(separator, parent->GetIndex(this) + 1);
  separator->SetChecked(1, 0);
  if (YXTTree* tree = GetTree()) tree->RemakeTree();
  return separator;
}

void CustomTI::Remove() {
  if (object) {
    // The item lets go of the object before destroying it, so nothing that runs during the
    // destruction finds a dying object through GetObject.
    TYRNObject* bound = object;
    object = nullptr;
    bound->DestroyNow();
  }
  YXTTreeItem* parent = GetParent();
  // Parent and tree are fetched before the item is unlinked and deleted; after the delete only the
  // local tree pointer may be used.
  YXTTree* tree = GetTree();
  if (parent) parent->Remove(this);
  // The selection must drop its pointer to this item before the delete below leaves it dangling.
  if (tree) tree->RemoveDeletedItemFromSelection(this);
  delete this;
  if (tree) tree->RemakeTree();
}

void CustomTI::Rename() {
  if (IsSeparatorText(GetText())) return;
  EditText();
}
