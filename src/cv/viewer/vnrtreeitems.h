// The items of the named regions window's tree: the project, its maps,
// their areas and the named regions of both, each bound to its object,
// following it and ordered, with their pop-up menus and keys.
#pragma once

#include "platform/export/zyqapi.h"
#include "wux/yxt/yxttree.h"

class TYRNMap;
class TYRNMapArea;
class TYRNNamedRegion;
class TYRNObject;
class TYRNProject;
class XOMEvent;

// Item kinds: project 1, map 2, area 3, map region 4, area region 5.
class ZYQ_API VNRGenericTI : public YXTTreeItem {
 public:
  // The root item "RootTI" of the tree.
  VNRGenericTI(YXTTree* tree, TYRNObject* object);
  VNRGenericTI(YXTTreeItem* parent, TYRNObject* object, const char* text, const char* icon);
  ~VNRGenericTI() override;
  const char* GetClassName() const override { return "VNRGenericTI"; }

  // Makes the child item for a new model object (nothing by default).
  virtual void AddChildItem(TYRNObject*) {}
  // The item's text from its object (nothing by default).
  virtual void UpdateText() {}
  virtual TYRNProject* GetProject() const = 0;
  virtual int GetKind() const = 0;

  TYRNObject* GetObject() const { return object; }
  int HasReferenceEqualTo(void* reference) override { return reference && reference == object; }
  int IsValidName(char*&) override { return 1; }
  int ActionWhenDropped(YXTTreeItem*) override { return 1; }
  int ActionWhenDroppedInBetween(YXTTreeItem*, YXTTreeItem*) override { return 1; }

  // The item of the window's current area, else of its current map.
  VNRGenericTI* FindCurrentItem() const;
  VNRGenericTI* FirstSelected() const;
  VNRGenericTI* NextSibling() const;
  VNRGenericTI* PreviousSibling() const;
  // The bound object's place among its parent's children; -1 without one.
  int IndexInParent() const;

 protected:
  void Listen(int code, void (*callback)(XOMEvent*), int priority);
  void SortAndRemake();
  // Adds the item for the object the event names, then selects a new
  // region's item and opens its name for editing.
  static void ObjectAddedCB(XOMEvent* event);

 private:
  static void ObjectGoneCB(XOMEvent* event);
  static void ReorderedCB(XOMEvent* event);
  static void DescriptionCB(XOMEvent* event);

  TYRNObject* object = nullptr;
};

class ZYQ_API VNRProjectTI : public VNRGenericTI {
 public:
  VNRProjectTI(TYRNProject* project, YXTTree* tree);
  ~VNRProjectTI() override;
  const char* GetClassName() const override { return "VNRProjectTI"; }
  TYRNProject* GetProject() const override;
  int GetKind() const override { return 1; }
  void AddChildItem(TYRNObject* object) override;
  VNRGenericTI* GetCurrentItem() const { return current; }
  // Shows the item of the window's current map or area in blue.
  void MarkCurrentItem();

 private:
  // Follows the view of the panel's viewer window: its moves and new
  // sizes refresh the coordinates of the displayed window.
  void WatchView();
  static void CurrentMapCB(XOMEvent* event);
  static void CurrentGoneCB(XOMEvent* event);
  static void CurrentViewCB(XOMEvent* event);
  static void ViewChangedCB(XOMEvent* event);
  static void ViewGoneCB(XOMEvent* event);
  VNRGenericTI* current = nullptr;
  TYRNObject* window = nullptr;
  XOMEvObject* view = nullptr;
};

class ZYQ_API VNRMapTI : public VNRGenericTI {
 public:
  VNRMapTI(YXTTreeItem* parent, TYRNMap* map);
  const char* GetClassName() const override { return "VNRMapTI"; }
  TYRNProject* GetProject() const override;
  int GetKind() const override { return 2; }
  void AddChildItem(TYRNObject* object) override;
  void UpdateText() override;
  int CompareItems(YXTTreeItem* other) override;
  void BuildPopupMenu() override;
};

class ZYQ_API VNRAreaTI : public VNRGenericTI {
 public:
  VNRAreaTI(YXTTreeItem* parent, TYRNMapArea* area);
  const char* GetClassName() const override { return "VNRAreaTI"; }
  TYRNProject* GetProject() const override;
  int GetKind() const override { return 3; }
  void AddChildItem(TYRNObject* object) override;
  void UpdateText() override;
  int CompareItems(YXTTreeItem* other) override;
  void BuildPopupMenu() override;

 private:
  static void LayersChangedCB(XOMEvent* event);
};

class ZYQ_API VNRNamedRegionTI : public VNRGenericTI {
 public:
  const char* GetClassName() const override { return "VNRNamedRegionTI"; }
  TYRNProject* GetProject() const override;
  void UpdateText() override;
  int CompareItems(YXTTreeItem* other) override;
  void BuildPopupMenu() override;
  void ActionWhenDoubleClicked() override;
  void ActionWhenEnterKey() override;
  void ActionWhenDeleteKey() override;

  TYRNNamedRegion* GetRegion() const;
  TYRNMap* GetRegionMap() const;
  TYRNMapArea* GetRegionArea() const;
  // Brings the panel's viewer window to the region.
  void ShowRegion();

 protected:
  VNRNamedRegionTI(YXTTreeItem* parent, TYRNNamedRegion* region, const char* icon);

 private:
  static void ExtentCB(XOMEvent* event);
};

class ZYQ_API VNRMapNRTI : public VNRNamedRegionTI {
 public:
  VNRMapNRTI(YXTTreeItem* parent, TYRNNamedRegion* region);
  const char* GetClassName() const override { return "VNRMapNRTI"; }
  int GetKind() const override { return 4; }
};

class ZYQ_API VNRAreaNRTI : public VNRNamedRegionTI {
 public:
  VNRAreaNRTI(YXTTreeItem* parent, TYRNNamedRegion* region);
  const char* GetClassName() const override { return "VNRAreaNRTI"; }
  int GetKind() const override { return 5; }
};
