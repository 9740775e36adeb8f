// The legend's sections and items as a tree, in which the legend tab
// renames, adds and deletes them. Every edit goes through the legend's
// change protocol (the clones and the pending changes), which the tab
// applies or cancels; a tree item appears and goes with the model's
// announcements.
#pragma once

#include <string>

#include "platform/export/zyqapi.h"
#include "wux/yxt/yxttree.h"

class SRDLegendItem;
class SRDSection;
class TYRNObject;
class XOMEvent;

class ZYQ_API LegendGenericItem : public YXTTreeItem {
 public:
  LegendGenericItem(YXTTreeItem* parent, TYRNObject* owner, const char* text, const char* image);
  LegendGenericItem(YXTTree* tree, TYRNObject* owner, const char* text, const char* image);
  const char* GetClassName() const override { return "LegendGenericItem"; }

  // 1 for a legend item, 0 for a section or the root.
  virtual int IsLegendItem() const { return -1; }
  virtual int AcceptsChildren() const { return 0; }
  virtual void RenameDone(const char*) {}
  virtual void Delete() {}
  virtual void NewSection() {}
  virtual SRDSection* GetSection() const { return nullptr; }
  virtual SRDLegendItem* GetLegendItem() const { return nullptr; }
  void ActionWhenNameChanged() override { RenameDone(GetText()); }
  TYRNObject* GetOwner() const { return owner; }

  // Deletes the items, each through its own operation, from the last to
  // the first (the order they were selected in).
  static void DeleteItems(LegendGenericItem* const* items, int count);

 private:
  TYRNObject* owner;
};

// One section, with a row for each of its sections and legend items.
class ZYQ_API SRDSectionTreeItem : public LegendGenericItem {
 public:
  SRDSectionTreeItem(TYRNObject* owner, YXTTreeItem* parent, SRDSection* section);
  ~SRDSectionTreeItem() override;
  const char* GetClassName() const override { return "SRDSectionTreeItem"; }
  int IsLegendItem() const override { return 0; }
  int AcceptsChildren() const override { return 1; }
  // The edited text becomes the title of the section's clone.
  void RenameDone(const char* text) override;
  // The section is marked deleted; the row goes with its announcement.
  void Delete() override;
  void NewSection() override;
  SRDSection* GetSection() const override { return section; }

  // The title's text, or "Unused Parameter" for a section without one.
  static std::string TextOf(const SRDSection* section);

 protected:
  SRDSectionTreeItem(YXTTree* tree, TYRNObject* owner, const char* text, SRDSection* section);
  void Follow(SRDSection* followed);
  void Populate();

 private:
  static void SectionCB(XOMEvent* event);
  void Unfollow();
  SRDSection* section = nullptr;
};

// The root: the legend's root section, under the text its creator gives.
class ZYQ_API SRDLegendTree : public SRDSectionTreeItem {
 public:
  SRDLegendTree(TYRNObject* owner, YXTTree* tree, const char* text, SRDSection* root);
  const char* GetClassName() const override { return "SRDLegendTree"; }
  // Only the tree item goes: the legend stays.
  void Delete() override;
};

class ZYQ_API SRDLegendTreeItem : public LegendGenericItem {
 public:
  SRDLegendTreeItem(TYRNObject* owner, YXTTreeItem* parent, SRDLegendItem* item);
  ~SRDLegendTreeItem() override;
  const char* GetClassName() const override { return "SRDLegendTreeItem"; }
  int IsLegendItem() const override { return 1; }
  // The edited text becomes the description of the item's clone.
  void RenameDone(const char* text) override;
  // The parent's section marks the item deleted.
  void Delete() override;
  SRDLegendItem* GetLegendItem() const override { return item; }

 private:
  static void ItemCB(XOMEvent* event);
  void Unfollow();
  SRDLegendItem* item = nullptr;
};
