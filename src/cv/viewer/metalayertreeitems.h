// The rows of a meta layer and of an area's surround in the project view's
// maps tree: a meta layer stands as one row with its member layers below
// it, the surround as its row with one row per layout element.
#pragma once

#include "cv/viewer/projectview.h"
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
  // The map layer of the meta layer's area whose name holds the pattern.
  TYRNMapLayer* FindSlotLayer(const char* pattern) const;
  // The nearest layer row before (backwards) or after this row among its
  // siblings, or null.
  GenericItem* FindNeighbourLayerItem(int backwards) const;
  // Dropped between two rows of its area, the whole group moves in the
  // draw order: the meta layer before the layer of the row above (or of
  // the nearest layer row before it), its members in their order right
  // before the meta layer.
  int ActionWhenDroppedInBetween(YXTTreeItem* above, YXTTreeItem* below) override;
  // The rows again from the slot list, and the tree remade.
  void RebuildChildren();

 protected:
  // One row per slot of the channel-name list whose name holds one of the
  // patterns (null-ended), up to the first slot without a layer; rows by
  // membership without a list.
  void PopulateSlots(const char* const* patterns);
  // Rebuilds the rows when the slot list changes.
  void WatchSlots();
  TYRNMetaLayer* metaLayer;

 private:
  static void RefreshCB(XOMEvent* event);
  static void SlotsChangedCB(XOMEvent* event);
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
  // "MetalayerPopupMenu": deletion, rename, then the classification tools
  // (the region-of-interest tools for a region-of-interest session).
  void BuildPopupMenu() override;
  // The session's set-up: its selection for a finished step, its channel
  // table while the training sites are edited.
  void Configure();
  // Offers the layer's file for a new session and removes the meta layer
  // with its members.
  void RemoveMetaLayer(TYRNMapLayer* layer);

 protected:
  void RunCommand(int command) override;

 private:
  void RunClassification();
  void Preview(int algorithm);
  void OpenTrainingSites();
};

// What the class meta layer's menu reaches of tools built elsewhere; a
// null entry leaves that step out.
struct TYRNMetaLayerMenuHooks {
  // The separability window of a session.
  void (*signatureSeparability)(TYRNObject* session);
  // The region-of-interest editor of the meta layer on its training layer,
  // and the scatter plot beside it.
  void (*spectraExtraction)(TYRNObject* metaLayer, TYRNMapLayer* training, TYRNObject* session);
  void (*roiScatterPlot)(TYRNObject* metaLayer, TYRNMapLayer* training, TYRNObject* session);
};
// Answers the table installed before (null when none).
ZYQ_API const TYRNMetaLayerMenuHooks* TYRNSetMetaLayerMenuHooks(const TYRNMetaLayerMenuHooks* hooks);

// The area's surround (kind 43) and below it its elements (kinds 44 to 51).
// The row follows the surround: an element shows once it is generated.
class ZYQ_API TISurround : public GenericItem {
 public:
  TISurround(TYRNProjectView* view, SRDSurround* surround, YXTTreeItem* parent);
  const char* GetClassName() const override { return "TISurround"; }
  int GetKind() const override { return 43; }
  TYRNMap* GetMap() const override;
  TYRNMapArea* GetArea() const override;
  // A row for every generated element that has none.
  void Populate() override;
  // "TISurroundPopup", for a surround made for an area.
  void BuildPopupMenu() override;
  // Opens the surround's wizard on its area.
  void ActionWhenDoubleClicked() override;
  // After the area's layer, meta-layer and style-table rows.
  int CompareItems(YXTTreeItem* other) override;
  // Blue while the surround is the active one of the item's window.
  void UpdateLook(int mapId, int areaNumber, int layerId, int rstIndex) override;
  // The surround itself is what its wizard works on.
  virtual TYRNObject* GetWizardTarget() const { return GetObject(); }
  // The row of an element, or null.
  GenericItem* RowFor(const SRDObject* element) const;

 private:
  static void ElementCreatedCB(XOMEvent* event);
};

class ZYQ_API TISurroundElement : public GenericItem {
 public:
  TISurroundElement(TYRNProjectView* view, SRDObject* element, YXTTreeItem* parent, int kind, const char* icon);
  // The row of the element's kind (its item type and picture) under the
  // surround's row; null for an element of no known kind.
  static TISurroundElement* Make(TISurround* parent, SRDObject* element);
  ~TISurroundElement() override;
  const char* GetClassName() const override { return "TISurroundElement"; }
  int GetKind() const override { return kind; }
  TYRNMap* GetMap() const override;
  TYRNMapArea* GetArea() const override;
  void Detach() override;
  void ActionWhenChecked() override;
  void ActionWhenUnChecked() override;
  // The element takes the edited name; the row shows the name it kept.
  void ActionWhenNameChanged() override;
  // Opens the element's properties.
  void ActionWhenDoubleClicked() override;
  // By kind (neatline first, title last), then by name.
  int CompareItems(YXTTreeItem* other) override;
  // "SRDObjectPopupMenu".
  void BuildPopupMenu() override;
  void UpdateLook(int mapId, int areaNumber, int layerId, int rstIndex) override;
  // Shows the element's generation area, or, where the viewer shows the
  // whole sheet of the element's map, edits it in the layout mode.
  void ActionWhenSelected(YXTTIRelPosition position) override;
  // Leaves the layout mode, when it is still the viewer's.
  void ActionWhenUnSelected() override;

 protected:
  void RunCommand(int command) override;

 private:
  static void VisibilityCB(XOMEvent* event);
  void StopWatchingLayer();
  int kind;
  // The element's generation layer, whose display state is the check box.
  TYRNObject* watchedLayer = nullptr;
};

// Fills the project view's surround and meta-layer seams (keeping entries
// already filled).
ZYQ_API void TYRNInstallMetaLayerItems();
