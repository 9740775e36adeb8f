// The tree of the customisation panel: one category item each for the
// menus, the tool bars and the pop-up menus, and under them one item per
// configurable entry, nested as the entries are. The items offer the
// editing commands (add, insert a separator, remove, rename) on their
// pop-up menu and report selections and renames to the owning panel.
// The tree neither reads nor writes files.
#pragma once

#include "platform/export/zyqapi.h"
#include "wux/yxt/yxttree.h"

class CustomizePanel;
class TYRNObject;

// What the tree tells its panel; the panel installs it. A null entry
// leaves that report out (a rename then answers 1).
struct GUIConfigTreeHooks {
  void (*showConfigItem)(CustomizePanel* panel, YXTTreeItem* item);
  int (*configItemRenamed)(CustomizePanel* panel, YXTTreeItem* item);
};
// Answers the table installed before (null when none).
ZYQ_API const GUIConfigTreeHooks* GUISetConfigTreeHooks(const GUIConfigTreeHooks* hooks);

// Lets go of an item's pop-up menu: it goes once the present event is
// handled, and no longer clears the slot.
void GUIForgetItemMenu(WUXPopupItem** slot);

class ZYQ_API GUIConfigTree : public YXTTree {
 public:
  template <class... A>
  GUIConfigTree(CustomizePanel* owner, WUXParent* parent, const char* name, A... args)
      : GUIConfigTree(owner, parent, name, WUXResList(wuxKeyFromList, args..., wuxEnd)) {}
  GUIConfigTree(CustomizePanel* owner, WUXParent* parent, const char* name, const WUXResList& resources);
  ~GUIConfigTree() override;
  const char* GetClassName() const override { return "GUIConfigTree"; }

  CustomizePanel* GetOwner() const { return owner; }
  // The panel shows the entry's properties; null for a category.
  void ReportSelection(YXTTreeItem* item);
  int ReportRename(YXTTreeItem* item);

 private:
  static void LostInputCB(XOMEvent* event);
  CustomizePanel* owner;
};

// A category item: its menu is the entries' menu, inert.
class ZYQ_API GUIConfigTI : public YXTTreeItem {
 public:
  template <class... A>
  GUIConfigTI(YXTTreeItem* parent, const char* text, A... args) : YXTTreeItem(parent, text, args...) {}
  ~GUIConfigTI() override;
  const char* GetClassName() const override { return "GUIConfigTI"; }
  void BuildPopupMenu() override;
  void ActionWhenSelected(YXTTIRelPosition position) override;
  WUXPopupItem* GetPopupMenu() const { return popupMenu; }
};

class ZYQ_API MenuGuiConfigTI : public GUIConfigTI {
 public:
  using GUIConfigTI::GUIConfigTI;
  const char* GetClassName() const override { return "MenuGuiConfigTI"; }
};

class ZYQ_API ToolbarGuiConfigTI : public GUIConfigTI {
 public:
  using GUIConfigTI::GUIConfigTI;
  const char* GetClassName() const override { return "ToolbarGuiConfigTI"; }
};

class ZYQ_API PopupGuiConfigTI : public GUIConfigTI {
 public:
  using GUIConfigTI::GUIConfigTI;
  const char* GetClassName() const override { return "PopupGuiConfigTI"; }
};

// An entry item, bound to the configuration object it shows (null for an
// entry added in the tree and not yet bound).
class ZYQ_API CustomTI : public YXTTreeItem {
 public:
  template <class... A>
  CustomTI(TYRNObject* object, YXTTreeItem* parent, const char* text, A... args)
      : YXTTreeItem(parent, text, args...), object(object), parentItem(parent) {}
  ~CustomTI() override;
  const char* GetClassName() const override { return "CustomTI"; }
  void BuildPopupMenu() override;
  void ActionWhenNameChanged() override;
  void ActionWhenSelected(YXTTIRelPosition position) override;

  TYRNObject* GetObject() const { return object; }
  void SetObject(TYRNObject* bound) { object = bound; }
  YXTTreeItem* GetParentItem() const { return parentItem; }
  WUXPopupItem* GetPopupMenu() const { return popupMenu; }

  // ---- the editing commands ----
  // A new unbound "New Item" as this item's last child, checked and
  // selected.
  CustomTI* Add();
  // A separator right after this item among its parent's children.
  CustomTI* InsertSeparator();
  // Destroys the configuration object and the item.
  void Remove();
  // Starts editing the text in place; a separator is not renamed.
  void Rename();

 private:
  static void CommandCB(XOMEvent* event);
  TYRNObject* object;
  YXTTreeItem* parentItem;
};

class ZYQ_API CustomMenuTI : public CustomTI {
 public:
  using CustomTI::CustomTI;
  const char* GetClassName() const override { return "CustomMenuTI"; }
};

class ZYQ_API CustomToolbarTI : public CustomTI {
 public:
  using CustomTI::CustomTI;
  const char* GetClassName() const override { return "CustomToolbarTI"; }
};

class ZYQ_API CustomPopupTI : public CustomTI {
 public:
  using CustomTI::CustomTI;
  const char* GetClassName() const override { return "CustomPopupTI"; }
};
