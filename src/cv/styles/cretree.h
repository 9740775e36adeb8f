// The items of the representation editor's tree: the user table with its
// groups and the layer's default table, and the table's linked symbol
// files. Each item stands for one entry and dies with it; the menus act on
// the entry's table.
#pragma once

#include <string>

#include "cv/mapmodel/clipboardentry.h"
#include "cv/styles/creentries.h"
#include "platform/export/zyqapi.h"
#include "wux/yxt/yxttree.h"

class WUXPopupItem;

class ZYQ_API CRETreeItem : public YXTTreeItem {
 public:
  // The root of the tree.
  CRETreeItem(YXTTree* tree, const char* text, CRETableEntry* entry, const WUXResList& resources);
  CRETreeItem(YXTTreeItem* parent, const char* text, CRETableEntry* entry, const WUXResList& resources);
  ~CRETreeItem() override;
  const char* GetClassName() const override { return "CRETreeItem"; }

  CRETableEntry* GetEntry() const { return entry; }
  RSTAbstract* GetRST() const { return entry ? entry->GetRST() : nullptr; }
  int HasReferenceEqualTo(void* reference) override { return reference && reference == entry; }
  WUXPopupItem* GetPopupMenu() const { return popupMenu; }

  // The representation item's hooks; the subclasses have their own.
  void ActionWhenNameChanged() override;
  void ActionWhenDoubleClicked() override;
  void BuildPopupMenu() override;
  void BuildMultiSelectionPopupMenu() override;

  // The groups of the selected items copied into one new working table
  // on the clipboard; cut also takes them out of this table and entry.
  void CopySelectedGroups(int cut);
  // The selected groups deleted without table events, then one update.
  void RemoveSelectedGroups();

 protected:
  // Starts the in-place rename of the item's text.
  void Rename();
  // A new menu of the tree's window in popupMenu, or null.
  WUXPopupItem* NewMenu(const char* name);
  // An entry whose choice runs the command on this item.
  WUXPopupItem* AddEntry(WUXPopupItem* menu, const char* name, const char* label, int command, int enabled = 1);
  virtual void RunCommand(int command);

 private:
  void Watch();
  static void EntryDestroyedCB(XOMEvent* event);
  static void GroupAddedCB(XOMEvent* event);
  static void MenuCB(XOMEvent* event);
  CRETableEntry* entry;
};

class ZYQ_API CRERootTreeItem : public CRETreeItem {
 public:
  CRERootTreeItem(YXTTree* tree, CRETableEntry* entry);
  const char* GetClassName() const override { return "CRERootTreeItem"; }
  void ActionWhenNameChanged() override {}
  void ActionWhenDoubleClicked() override {}
  void BuildPopupMenu() override {}
  void BuildMultiSelectionPopupMenu() override {}
};

// A group of the user table, or (isGroup 0) the layer's default table,
// which has no menu, rename or deletion handling.
class ZYQ_API CREGroupTreeItem : public CRETreeItem {
 public:
  CREGroupTreeItem(YXTTreeItem* parent, const char* text, CRETableEntry* entry, int isGroup);
  ~CREGroupTreeItem() override;
  const char* GetClassName() const override { return "CREGroupTreeItem"; }
  int IsGroup() const { return isGroup; }
  void ActionWhenNameChanged() override;
  void ActionWhenDoubleClicked() override {}
  void BuildPopupMenu() override;
  void BuildMultiSelectionPopupMenu() override {}

 protected:
  void RunCommand(int command) override;

 private:
  static void GroupDeletedCB(XOMEvent* event);
  int isGroup;
};

class ZYQ_API CRESymbologyTreeItem : public CRETreeItem {
 public:
  CRESymbologyTreeItem(YXTTreeItem* parent, CRETableEntry* entry);
  const char* GetClassName() const override { return "CRESymbologyTreeItem"; }
  void ActionWhenNameChanged() override {}
  void ActionWhenDoubleClicked() override;
  void BuildPopupMenu() override;
  void BuildMultiSelectionPopupMenu() override {}
};

class ZYQ_API CRESymbolFileTreeItem : public CRETreeItem {
 public:
  CRESymbolFileTreeItem(YXTTreeItem* parent, CRETableEntry* entry);
  const char* GetClassName() const override { return "CRESymbolFileTreeItem"; }
  void ActionWhenNameChanged() override;
  void ActionWhenDoubleClicked() override;
  void BuildPopupMenu() override;
  void BuildMultiSelectionPopupMenu() override {}

 protected:
  void RunCommand(int command) override;
};

// The name of a symbol file on the application's clipboard (kind 10).
class ZYQ_API CRESymbolFileClip : public TKVClipBoardEntry {
 public:
  explicit CRESymbolFileClip(const char* name) : TKVClipBoardEntry(10), text(name ? name : "") {}
  int IsText() const override { return 1; }
  const char* GetText() const override { return text.c_str(); }

 private:
  std::string text;
};
