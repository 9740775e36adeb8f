// The algorithm library as a tree: a root, the library's categories, their
// sub-categories and group entries, and the module definitions as leaves.
#pragma once

#include "wux/yxt/yxttree.h"

class MCategory;
class MStaticModule;
class XOMArray;

class MLibrarianTree : public YXTTree {
 public:
  MLibrarianTree(WUXParent* parent, const char* name, int width, int height, int checkMarks);
  const char* GetClassName() const override { return "MLibrarianTree"; }
  void VScrollUntilDrawn() { YXTTree::VScrollUntilDrawn(nullptr); }
  // 0 shows every module; a layer type adds the group of its modules.
  int layerType = 0;
};

// What an item shows: 0 root, 1 category, 2 sub-category, 4 module.
class MLibrarianTreeItem : public YXTTreeItem {
 public:
  MLibrarianTreeItem(YXTTree* tree, const char* text, const char* icon, int kind, void* object);
  MLibrarianTreeItem(YXTTreeItem* parent, const char* text, const char* icon, int kind, void* object);
  const char* GetClassName() const override { return "MLibrarianTreeItem"; }
  int GetKind() const { return kind_; }
  void* GetObject() const { return object_; }
  // The tree's layer-type filter, 0 without a librarian tree.
  int LayerType() const;
  void ActionWhenEnterKey() override;
  void ActionWhenDoubleClicked() override;
  void ActionWhenChecked() override;
  void ActionWhenUnChecked() override;

 private:
  int kind_;
  void* object_;
};

class MLibrarianRootItem : public MLibrarianTreeItem {
 public:
  // Only the categories whose long names are listed, or all without a
  // list; "Common" never.
  MLibrarianRootItem(YXTTree* tree, XOMArray* categories, const char* const* longNames, const char* text,
                     const char* icon);
  const char* GetClassName() const override { return "MLibrarianRootItem"; }
};

class MLibrarianCategoryItem : public MLibrarianTreeItem {
 public:
  MLibrarianCategoryItem(YXTTreeItem* parent, MCategory* category, const char* text, const char* icon);
  const char* GetClassName() const override { return "MLibrarianCategoryItem"; }
};

class MLibrarianSubCategoryItem : public MLibrarianTreeItem {
 public:
  MLibrarianSubCategoryItem(YXTTreeItem* parent, MCategory* category, const char* text, const char* icon);
  const char* GetClassName() const override { return "MLibrarianSubCategoryItem"; }
};

class MLibrarianStaticModuleItem : public MLibrarianTreeItem {
 public:
  MLibrarianStaticModuleItem(YXTTreeItem* parent, MStaticModule* definition, const char* text, const char* icon);
  const char* GetClassName() const override { return "MLibrarianStaticModuleItem"; }
  MStaticModule* GetDefinition() const { return static_cast<MStaticModule*>(GetObject()); }
  int CompareItems(YXTTreeItem* other) override;
};

// The name a group text gives a layer type ("Image", "Vector", ...).
const char* MLibrarianLayerTypeName(int layerType);
