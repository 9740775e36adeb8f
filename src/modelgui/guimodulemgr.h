// The module manager panel, a developers' tool: the vector clean-up
// modules of the catalogue by category on the left, the modules the user
// activated on the right, a button moving the chosen ones across, and
// each active module's properties panel opened from its pop-up menu or by
// a double click.
#pragma once

#include "cv/mapmodel/panel.h"
#include "platform/export/zyqapi.h"
#include "wux/yxt/yxttree.h"

class GUIModuleMgr;
class MGZAvCategorie;
class MGZAvModule;
class MGZModule;
class MGZModuleMgr;
class WUXArea;

// The items of the two trees: each knows the panel and one datum.
class ZYQ_API GUIMGZGeneric : public YXTTreeItem {
 public:
  GUIMGZGeneric(GUIModuleMgr* panel, YXTTree* tree, const char* text, const char* icon, void* data);
  GUIMGZGeneric(GUIModuleMgr* panel, YXTTreeItem* parent, const char* text, const char* icon, void* data);
  const char* GetClassName() const override { return "GUIMGZGeneric"; }
  GUIModuleMgr* GetPanel() const { return panel; }
  void* GetData() const { return data; }

 protected:
  GUIModuleMgr* panel;
  void* data;
};

class ZYQ_API GUIMGZCategorieItem : public GUIMGZGeneric {
 public:
  using GUIMGZGeneric::GUIMGZGeneric;
  const char* GetClassName() const override { return "GUIMGZCategorieItem"; }
  MGZAvCategorie* GetCategorie() const { return static_cast<MGZAvCategorie*>(data); }
  void ActionWhenDoubleClicked() override;
  int CompareItems(YXTTreeItem* other) override;
};

class ZYQ_API GUIMGZModuleItem : public GUIMGZGeneric {
 public:
  using GUIMGZGeneric::GUIMGZGeneric;
  const char* GetClassName() const override { return "GUIMGZModuleItem"; }
  MGZAvModule* GetModule() const { return static_cast<MGZAvModule*>(data); }
  void ActionWhenDoubleClicked() override;
  int CompareItems(YXTTreeItem* other) override;
};

class ZYQ_API GUIMGZActiveModule : public GUIMGZGeneric {
 public:
  using GUIMGZGeneric::GUIMGZGeneric;
  const char* GetClassName() const override { return "GUIMGZActiveModule"; }
  MGZModule* GetModule() const { return static_cast<MGZModule*>(data); }
  void BuildPopupMenu() override;
  void BuildMultiSelectionPopupMenu() override;
  void ActionWhenDoubleClicked() override;
  int IsValidParent(YXTTreeItem* item) override;
  WUXPopupItem* GetPopupMenu() const { return popupMenu; }
};

class ZYQ_API GUIModuleMgr : public Panel {
 public:
  GUIModuleMgr(WUXParent* parent, const char* title);
  ~GUIModuleMgr() override;

  void Apply() override;
  void Cancel() override;
  void Popup() override;

  // Each adds under "Active modules" and redraws that tree.
  void AddModule(MGZAvModule* module);
  void AddCategorie(MGZAvCategorie* category);
  // The "-->" button: every selected item of the available tree.
  void AddSelected();
  // 1 when the manager let the item's module go; the item goes too.
  int RemoveActive(GUIMGZActiveModule* item);
  // The properties panel of the module's kind for the current project, or
  // null for a kind without one.
  TYRNObject* OpenProperties(MGZModule* module);
  // The panel class of a kind ("GUIMGZModFilterDouglas"), null for none.
  static const char* PropertiesClass(int kind);

  YXTTree* GetAvailableTree() const { return availableTree; }
  YXTTree* GetActiveTree() const { return activeTree; }
  YXTTreeItem* GetAvailableRoot() const { return availableRoot; }
  YXTTreeItem* GetActiveRoot() const { return activeRoot; }
  MGZModuleMgr* GetModuleMgr() const { return manager; }

 private:
  void FillCategorie(YXTTreeItem* under, MGZAvCategorie* category);
  void AddOne(MGZAvModule* module);
  void AddAll(MGZAvCategorie* category);
  static void ButtonCB(XOMEvent* event);

  YXTTree* availableTree = nullptr;
  YXTTree* activeTree = nullptr;
  YXTTreeItem* availableRoot = nullptr;
  YXTTreeItem* activeRoot = nullptr;
  MGZModuleMgr* manager = nullptr;
};

// The command's panel, "Available Modules" under the current project's
// viewer window, gone when popped down; null at debug level 0 or without
// a window.
ZYQ_API GUIModuleMgr* LaunchGeneralizationModules(WUXParent* parent);
