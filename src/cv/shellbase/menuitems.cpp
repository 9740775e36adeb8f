// The menu bar and its entries: making, cloning, saving and reading them, and building the toolkit menus while
// leaving out missing commands and stray separators.
#include "cv/shellbase/menuitems.h"

#include <strings.h>

#include <cstring>
#include <vector>

#include "base/low/utilities.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/shellbase/recentlist.h"
#include "wux/menu.h"
#include "wux/parent.h"

namespace {

// Turns the configured menu bar and its entries into toolkit menus. The registry creates each
// object through Create, which also deserializes it; PostDeserializeChildren then prunes entries
// without a command, stray separators and menus left empty. CreateGUIItem walks what remains and
// builds an element from the entry's command, from one of the special names, or as a cascade
// around its children. The tool-bar toggles come from a builder installed from outside, held in
// one shared pointer.
CMenuToolbarsBuilder gToolbarsBuilder = nullptr;

// Only the beginning of the name is compared, ignoring case, so "Separator2" counts as "SEPARATOR"
// while "SEP" does not. Entries can thus carry distinct names and keep the same special meaning.
int IsNamed(const TYRNObject* item, const char* special) {
  const char* name = item->GetNameRef();
  return name && strncasecmp(name, special, std::strlen(special)) == 0;
}

// The parent a built element offers to the entry's children: a menu item
// (pull-down or cascade) only.
WUXParent* AsMenu(WUXElement* element) {
  return element && element->GetClassIndex() == 7 ? static_cast<WUXParent*>(element) : nullptr;
}

}  // namespace

CMenuToolbarsBuilder CMenuSetToolbarsBuilder(CMenuToolbarsBuilder builder) {
  CMenuToolbarsBuilder former = gToolbarsBuilder;
  gToolbarsBuilder = builder;
  return former;
}

void RegisterMenuItemClasses() {
  // Registers the base classes first, so that "CustomizableItem", named as parent class below, is
  // already known.
  RegisterGUIConfigClasses();
  GetTYRNRegistry()->RegisterClass(nullptr, "CMenuBar", "CustomizableItem", CMenuBar::Create);
  GetTYRNRegistry()->RegisterClass(nullptr, "CMenuItem", "CustomizableItem", CMenuItem::Create);
}

// ---- the bar ----

CMenuBar::CMenuBar(TYRNObject* parent, const char* name) : CustomizableItem(parent, name) {
  mcRegisterTYRNClass("CMenuBar", "CustomizableItem", Create);
}

TYRNObject* CMenuBar::Create(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  return CreateDeserialized<CMenuBar>(parent, name, tree);
}

void CMenuBar::DestroyRespond() {
  GUITrace("CMenuBar::DestroyRespond", GetClassName(), GetNameRef());
  CustomizableItem::DestroyRespond();
}

CustomizableItem* CMenuBar::GetClone() {
  GUITrace("CMenuBar::GetClone", GetClassName(), GetNameRef());
  if (IsClone()) {
    GUITrace("** Error :: GetClone", "Cloned object", GetNameRef());
    return nullptr;
  }
  // A clone already held is returned as it is, with any edits made to it, and is not refreshed
  // from this item.
  if (CustomizableItem* held = GetCloneRef()) return held;
  return AdoptClone(new CMenuBar(nullptr, MkName("%s_cloned", GetNameRef())));
}

void CMenuBar::CreateGUIItem(WUXParent* parent) {
  GUITrace("CMenuBar::CreateGUIItem", GetClassName(), GetNameRef());
  // The bar makes no element of its own; its entries are built straight into the parent given.
  if (parent) CreateChildrenGUIItems(parent);
}

// ---- the entries ----

CMenuItem::CMenuItem(TYRNObject* parent, const char* name) : CustomizableItem(parent, name) {
  mcRegisterTYRNClass("CMenuItem", "CustomizableItem", Create);
}

TYRNObject* CMenuItem::Create(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  return CreateDeserialized<CMenuItem>(parent, name, tree);
}

// Since the test looks at the beginning of the name, a clone called "SEPARATOR_cloned" still
// answers as a separator.
int CMenuItem::IsSeparator() const { return IsNamed(this, "SEPARATOR"); }

void CMenuItem::SetType(int type) {
  GUITrace("CMenuItem::SetType", GetClassName(), MkName("%d", type));
  menuItemType = type;
}

int CMenuItem::Serialize(PTNSubTree* tree) const {
  GUITrace("CMenuItem::Serialize", GetClassName(), GetNameRef());
  const int written = CustomizableItem::Serialize(tree);
  // The base answers 0 for a clone and writes nothing; the type is then left out too.
  if (written) tree->AddChild(new PTNInteger("MenuItemType", menuItemType));
  return written;
}

int CMenuItem::Deserialize(const PTNSubTree* tree) {
  GUITrace("CMenuItem::Deserialize", GetClassName(), GetNameRef());
  return CustomizableItem::Deserialize(tree) && ReadIntegerLeaf(tree, "MenuItemType", &menuItemType);
}

void CMenuItem::DestroyRespond() {
  GUITrace("CMenuItem::DestroyRespond", GetClassName(), GetNameRef());
  CustomizableItem::DestroyRespond();
}

CustomizableItem* CMenuItem::GetClone() {
  GUITrace("CMenuItem::GetClone", GetClassName(), GetNameRef());
  if (IsClone()) {
    GUITrace("** Error CMenuItem::GetClone", "Cloned object", GetNameRef());
    return nullptr;
  }
  if (CustomizableItem* held = GetCloneRef()) return held;
  auto* copy = static_cast<CMenuItem*>(AdoptClone(new CMenuItem(nullptr, MkName("%s_cloned", GetNameRef()))));
  // AdoptClone copies the values every customizable item has; the type belongs to this class and
  // is copied here.
  copy->menuItemType = menuItemType;
  return copy;
}

void CMenuItem::PostDeserializeChildren(const PTNSubTree*) {
  GUITrace("CMenuItem::PostDeserializeChildren", GetClassName(), GetNameRef());
  TYRNObject* parent = GetParent();
  if (GetChildCount() == 0) {
    // A childless entry stays if it has a special name or a command; anything else would show
    // nothing and is taken out.
    if (IsNamed(this, "TOGGLE_TOOLBARS") || GetCommand() || IsSeparator() || IsNamed(this, "RECENT_FILE_LIST")) return;
    // A command that does not exist never reaches a menu. The registry
    // still holds this object until its restore is complete, so it goes
    // in a later round.
    if (parent) parent->RemoveChild(this);
    Destroy();
    return;
  }
  // Separators to drop are gathered first and destroyed after the loop, because destroying a child
  // during it would shift the indices being walked.
  std::vector<TYRNObject*> dropped;
  CMenuItem* lastKept = nullptr;
  int nonSeparators = 0;
  for (int i = 0; i < GetChildCount(); ++i) {
    TYRNObject* child = GetChild(i);
    // A child of another class counts as content, which keeps this menu alive, but it takes no
    // part in the separator check.
    if (!child->Verify("CMenuItem")) {
      ++nonSeparators;
      continue;
    }
    auto* entry = static_cast<CMenuItem*>(child);
    // Catches a leading separator and a repeated one. For SEP, A, SEP, SEP, B, SEP the loop drops
    // the first and fourth, the line after it drops the last, and A, SEP, B remain with
    // nonSeparators at 2.
    if (entry->IsSeparator() && (!lastKept || lastKept->IsSeparator())) {
      dropped.push_back(entry);
      continue;
    }
    if (!entry->IsSeparator()) ++nonSeparators;
    lastKept = entry;
  }
  // One check is enough for the end, as the loop never keeps two separators in a row; lastKept is
  // never in the list already.
  if (lastKept && lastKept->IsSeparator()) dropped.push_back(lastKept);
  for (TYRNObject* child : dropped) child->DestroyNow();
  if (nonSeparators > 0) return;
  // Reached when nothing but separators was found, so the menu itself goes. It leaves the parent
  // at once, and the parent's child count no longer includes it.
  if (parent) parent->RemoveChild(this);
  Destroy();
}

void CMenuItem::CreateGUIItem(WUXParent* parent) {
  GUITrace("CMenuItem::CreateGUIItem", GetClassName(), GetNameRef());
  if (!parent) return;
  // The command takes precedence: the special names and the plain cascade below are considered
  // only for an entry without one.
  if (TYRNAction* action = GetCommand()) {
    if (menuItemType == kMenuItem) {
      WUXElement* item = action->CreateMenuItem(parent, nullptr);
      SetElement(item);
      // A command entry can also head a sub-menu; its children are built only if the command
      // produced a menu item that can hold them.
      if (WUXParent* menu = AsMenu(item)) CreateChildrenGUIItems(menu);
    } else if (menuItemType == kCheckItem) {
      SetElement(action->CreateCheckBox(parent, nullptr));
    }
    return;
  }
  if (IsSeparator()) {
    SetElement(new WUXMenuItem(parent, "SEPARATOR"));
  } else if (IsNamed(this, "RECENT_FILE_LIST")) {
    // The recent files come from the enclosing menu configurator; without one, or without a list,
    // the entry builds nothing.
    GUIConfig* config = GetConfig();
    TYRNRecentFileList* list =
        config && config->IsA("MenuGUIConfig") ? static_cast<MenuGUIConfig*>(config)->GetRecentFileList() : nullptr;
    if (list) list->BuildMenu(parent);
  } else if (IsNamed(this, "TOGGLE_TOOLBARS")) {
    // Until a builder is installed, this entry adds nothing to the menu.
    if (gToolbarsBuilder) gToolbarsBuilder(parent);
  } else if (GetChildCount() > 0) {
    // The entry's name is the cascade's label key, passed as an argument.
    auto* cascade = new WUXMenuItem(parent, MkName("%sMI", GetNameRef()), wuxText, MkName("@_EXP_:%s", GetNameRef()),
                                    WUXMenuItem::MenuHasImageKey, 1, wuxEnd);
    // An entry named "File", for example, gives the cascade the name "FileMI" and the label text
    // "@_EXP_:File". The element is stored before the children are built into it.
    SetElement(cascade);
    CreateChildrenGUIItems(cascade);
  }
}
