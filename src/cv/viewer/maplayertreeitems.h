// The items of map layers in the project view's maps tree, under their
// area: the layer's description in a colour and with an icon that tell its
// state, a check box that shows and hides the layer, in-place renaming,
// and a small legend below. The item kinds of each layer family derive
// from TYRNMapLayerTI and add their pictures, legends and panels.
#pragma once

#include "cv/viewer/projectview.h"
#include "platform/export/zyqapi.h"

class TYRNMapLayer;
class WUXParent;

class ZYQ_API TYRNMapLayerTI : public GenericItem {
 public:
  // Legend states: none, the placeholder only, to be rebuilt; any other
  // value is a legend a subclass built.
  enum { kNoLegend = 0, kPlaceholderLegend = 1, kLegendToRebuild = 2, kBuiltLegend = 3 };
  // The commands of the entries this class adds; the families number
  // theirs from kFirstFamilyCommand.
  enum LayerCommand {
    kRenameRow,
    kAllVisible,
    kNoneVisible,
    kProperties,
    kRepresentationEditor,
    kFirstFamilyCommand = 100
  };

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
  // The layer's Cut and Copy (and Paste with option set), its save
  // entries, "RemoveMapLayer" and "RenamePI" (greyed for a read-only
  // layer), each command only when it exists.
  void BuildPopupMenu(WUXParent* menu, int option);
  // "SaveMapLayer" and "SaveAsMapLayer", each when the action exists.
  void BuildSaveMenuItems(WUXParent* menu);
  // "Popup": every legend entry shown or hidden at once.
  void BuildLegendMenu(WUXParent* menu);
  // The plain row's own pop-up, "TYRNMapLayerTIPopup": the shared entries
  // and "PropertiesPI".
  void BuildPopupMenu() override;
  // The layer's properties panel: the map-layer panel of its kind here;
  // the families bring their own.
  virtual void OpenProperties();
  // Opened: the legend is brought up to date and follows the window's map.
  void ActionWhenExpanded() override;
  // For the families to register on their layers: the colour table, the
  // shapes or their representation codes changed, so the legend may have.
  static void LYRUpdateLegendCB(XOMEvent* event);
  // The layer's display state changed: the legend follows.
  void DisplayableChanged();

 protected:
  // The layer's properties or visibility changed: a hidden layer's legend
  // goes, a shown one's placeholder comes back, and the row follows.
  void OnLayerPropertiesChanged();
  // Whether the representation editor can open on the layer's own table.
  int RepresentationEditorAvailable() const;
  void AddWatches();
  void RemoveWatches();
  void RunCommand(int command) override;
  int legendState = kNoLegend;
  int legendWanted = 1;

 private:
  int JoinMetaLayer(GenericItem* metaRow);
  void StopWatchingWindow();
  static void AreaCB(XOMEvent* event);
  static void LayerCB(XOMEvent* event);
  static void LegendVisibilityCB(XOMEvent* event);
  static void WindowCB(XOMEvent* event);
  TYRNObject* watchedWindow = nullptr;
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
  // "RenamePI" editing the entry in place, and "Properties" opening the
  // layer's properties.
  void BuildRenameItem(WUXParent* menu);
  void BuildPropertiesItem(WUXParent* menu);

 protected:
  void RunCommand(int command) override;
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
