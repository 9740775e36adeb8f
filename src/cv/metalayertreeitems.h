// The rows of a meta layer and of an area's surround in the project view's
// maps tree: a meta layer stands as one row with its member layers below
// it, the surround as its row with one row per layout element.
#pragma once

#include "cv/projectview.h"
#include "platform/export/zyqapi.h"

class SRDObject;
class SRDSurround;
class TYRNMapLayer;
class TYRNMetaLayer;

class ZYQ_API TYRNMetaLayerTI : public GenericItem {
 public:
  TYRNMetaLayerTI(TYRNProjectView* view, TYRNMetaLayer* metaLayer, YXTTreeItem* parent);
  ~TYRNMetaLayerTI() override;
  const char* GetClassName() const override { return "TYRNMetaLayerTI"; }
  int GetKind() const override { return 18; }
  TYRNMap* GetMap() const override;
  TYRNMapArea* GetArea() const override;
  TYRNMetaLayer* GetMetaLayer() const { return metaLayer; }
  void Detach() override;

  // One row per member layer.
  void Populate() override;
  void ActionWhenChecked() override;
  void ActionWhenUnChecked() override;
  void ActionWhenDeleteKey() override;
  int CompareItems(YXTTreeItem* other) override;
  // A layer row of the same area may be dropped on it: the layer joins.
  int IsValidParent(YXTTreeItem* item) override;
  virtual void RefreshAppearance();
  // The row of a member layer, or null.
  GenericItem* RowFor(const TYRNMapLayer* layer) const;
  // Adds the member's row when it has none.
  void AddMember(TYRNMapLayer* layer);

 protected:
  TYRNMetaLayer* metaLayer;

 private:
  static void RefreshCB(XOMEvent* event);
  void ObjectGone() override;
  void StopWatching();
};

// A classification meta layer: its rows follow its slot list.
class ZYQ_API TYRNClassMetaLayerTI : public TYRNMetaLayerTI {
 public:
  TYRNClassMetaLayerTI(TYRNProjectView* view, TYRNMetaLayer* metaLayer, YXTTreeItem* parent);
  const char* GetClassName() const override { return "TYRNClassMetaLayerTI"; }
  // Rows by slot, in the slot list's order, up to the first slot without
  // a layer.
  void Populate() override;

 private:
  static void SlotsChangedCB(XOMEvent* event);
};

// The area's surround (kind 43) and below it its elements (kinds 44 to 51).
class ZYQ_API TISurround : public GenericItem {
 public:
  TISurround(TYRNProjectView* view, SRDSurround* surround, YXTTreeItem* parent);
  const char* GetClassName() const override { return "TISurround"; }
  int GetKind() const override { return 43; }
  TYRNMap* GetMap() const override;
  TYRNMapArea* GetArea() const override;
  void Populate() override;
  // The surround itself is what its wizard works on.
  virtual TYRNObject* GetWizardTarget() const { return GetObject(); }
};

class ZYQ_API TISurroundElement : public GenericItem {
 public:
  TISurroundElement(TYRNProjectView* view, SRDObject* element, YXTTreeItem* parent, int kind, const char* icon);
  const char* GetClassName() const override { return "TISurroundElement"; }
  int GetKind() const override { return kind; }
  TYRNMap* GetMap() const override;
  TYRNMapArea* GetArea() const override;
  void ActionWhenChecked() override;
  void ActionWhenUnChecked() override;

 private:
  int kind;
};

// Fills the project view's surround and meta-layer seams (keeping entries
// already filled).
ZYQ_API void TYRNInstallMetaLayerItems();
