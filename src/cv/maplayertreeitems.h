// The items of map layers in the project view's maps tree, under their
// area: the layer's description in a colour and with an icon that tell its
// state, a check box that shows and hides the layer, in-place renaming,
// and a small legend below. The item kinds of each layer family derive
// from TYRNMapLayerTI and add their pictures, legends and panels.
#pragma once

#include "cv/projectview.h"
#include "platform/export/zyqapi.h"

class TYRNMapLayer;
class WUXParent;

class ZYQ_API TYRNMapLayerTI : public GenericItem {
 public:
  // Legend states: none, the placeholder only, to be rebuilt; any other
  // value is a legend a subclass built.
  enum { kNoLegend = 0, kPlaceholderLegend = 1, kLegendToRebuild = 2, kBuiltLegend = 3 };

  TYRNMapLayerTI(TYRNProjectView* view, TYRNMapLayer* layer, YXTTreeItem* parent, const char* icon);
  ~TYRNMapLayerTI() override;
  const char* GetClassName() const override { return "TYRNMapLayerTI"; }

  int GetKind() const override { return 12; }
  TYRNMap* GetMap() const override;
  TYRNMapArea* GetArea() const override;
  TYRNMapLayer* GetLayer() const { return layer; }
  void Detach() override;

  // ---- the tree item's hooks ----
  void ActionWhenNameChanged() override;
  void ActionWhenChecked() override;
  void ActionWhenUnChecked() override;
  void ActionWhenDeleteKey() override;
  // Shows the layer's map and area in the viewer, then makes it active.
  void ActionWhenSelected(YXTTIRelPosition position) override;
  int CompareItems(YXTTreeItem* other) override;
  // Dropped on an area item: the layer moves into that area.
  // Dropped on a meta layer's row: the layer joins that meta layer.
  int ActionWhenDropped(YXTTreeItem* target) override;
  // Dropped between two layer items: the layer moves there, into their
  // area when it is another one (a new area of the map when the layer's
  // projection does not suit that area's).
  int ActionWhenDroppedInBetween(YXTTreeItem* previous, YXTTreeItem* next) override;

  // ---- look and legend ----
  virtual void RefreshAppearance();
  void UpdateLook(int, int, int, int) override { RefreshAppearance(); }
  virtual void UpdateLegend();
  virtual void RefreshLegend();
  virtual void RemoveLegendItems();
  virtual void AddPlaceholderLegend();
  // 1 here; the families build their legend items and answer 0 when
  // there is none.
  virtual int BuildLegend(TYRNMapLayer* shown);
  virtual void RebuildLegend() {}
  int GetLegendState() const { return legendState; }
  int GetLegendWanted() const { return legendWanted; }

  // ---- pop-up menu builders for the families ----
  // "SaveMapLayer" and "SaveAsMapLayer", each when the action exists.
  void BuildSaveMenuItems(WUXParent* menu);
  // The layer's display state changed: the legend follows.
  void DisplayableChanged();

 protected:
  void AddWatches();
  void RemoveWatches();
  int legendState = kNoLegend;
  int legendWanted = 1;

 private:
  int JoinMetaLayer(GenericItem* metaRow);
  static void AreaCB(XOMEvent* event);
  static void LayerCB(XOMEvent* event);
  void ObjectGone() override;
  TYRNMapLayer* layer;
  TYRNMapArea* watchedArea = nullptr;
};

// A legend entry below a layer item; its layer is its parent's.
class ZYQ_API TYRNMapLayerLegendTI : public GenericItem {
 public:
  TYRNMapLayerLegendTI(TYRNProjectView* view, YXTTreeItem* parent, const char* icon, int option);
  const char* GetClassName() const override { return "TYRNMapLayerLegendTI"; }
  int GetKind() const override { return 14; }
  TYRNMapLayer* GetLayer() const;
  void ActionWhenSelected(YXTTIRelPosition position) override;
};

// Whether the SaveAs command may run for the layer: not when its red,
// green and blue guns come from more than one file.
ZYQ_API int TYRNGunsFromOneFile(const TYRNMapLayer* layer);

// Fills the project view's layer-item seam with the plain layer item and
// the tree-list legend refresh.
ZYQ_API void TYRNInstallMapLayerItems();
// Brings the legends of every layer item of the current project's window
// up to date with the "ShowTreeListLegend" preference.
ZYQ_API void TYRNRefreshTreeListLegends();
