// The map-layer items of each layer family in the maps tree: RGB and grey,
// pseudo-colour, thematic, bitmap and vector layers, each with the kind
// icon that follows its state, the pop-up menu of the commands that apply
// to that family, its properties panel, and the style tables that may be
// dropped on it.
#pragma once

#include "cv/viewer/maplayertreeitems.h"
#include "platform/export/zyqapi.h"

class TYRNMapVectorLayer;

// What the shape-selection entries ask of the layer commands that handle
// them. A null entry leaves its menu entry greyed. Until a table is
// installed the entries select and clear every shape of the layer's data.
struct TYRNMapLayerSelectionHandlers {
  void (*selectAll)(TYRNMapLayer* layer);
  void (*unselectAll)(TYRNMapLayer* layer);
};
// Answers the table installed before (null for the built-in one); null
// installs the built-in one again.
ZYQ_API const TYRNMapLayerSelectionHandlers* TYRNSetMapLayerSelectionHandlers(
    const TYRNMapLayerSelectionHandlers* handlers);

// What the five families share: their menus' common groups and a style
// table's drop, which links it only once it is let go.
class ZYQ_API TYRNMapLayerKindTI : public TYRNMapLayerTI {
 public:
  TYRNMapLayerKindTI(TYRNProjectView* view, TYRNMapLayer* layer, YXTTreeItem* parent, const char* icon);
  const char* GetClassName() const override { return "TYRNMapLayerKindTI"; }
  // The family's kind icon, then the row's state.
  void RefreshAppearance() override;
  // The icon of the family for the layer's state.
  virtual const char* KindIcon() const = 0;
  // Opens the properties unless the layer belongs to a meta layer; the
  // thematic item opens them in any case.
  void ActionWhenDoubleClicked() override;

 protected:
  void AddSelectionItems(WUXParent* menu);
  void AddZoomItems(WUXParent* menu);
  void AddColourMenu(WUXParent* menu);
  // The editor of the layer's own table (thematic and vector), or of a
  // classification table only (the image families).
  void AddRepresentationEditor(WUXParent* menu, int classificationOnly);
  void AddPropertiesItem(WUXParent* menu);
  // The action's entry; sensitive only while the layer is visible when
  // asked.
  WUXElement* AddLayerAction(WUXParent* menu, const char* name, int whenVisible, TYRNObject* target);
  // "SpreadSheet" of an image layer: greyed unless the source channel's
  // file has joins or is a native file.
  void AddImageSpreadsheet(WUXParent* menu, const char* sourcePort);
  // 1 when the dragged row is a style table of this layer's map that
  // passes the family's test; nothing changes until the drop.
  int IsMapStyleTable(YXTTreeItem* dragged, int (*accepts)(const RSTAbstract* rst)) const;
  // No menu at all in a meta layer.
  int InMetaLayer() const;
  void RunCommand(int command) override;
};

class ZYQ_API TYRNMapThematicLayerTI : public TYRNMapLayerKindTI {
 public:
  TYRNMapThematicLayerTI(TYRNProjectView* view, TYRNMapLayer* layer, YXTTreeItem* parent);
  const char* GetClassName() const override { return "TYRNMapThematicLayerTI"; }
  int GetKind() const override { return 9; }
  const char* KindIcon() const override;
  void BuildPopupMenu() override;
  // One entry per key of each group of the layer's style table; 0 when the
  // table has none.
  int BuildLegend(TYRNMapLayer* shown) override;
  void RebuildLegend() override;
  int IsValidLink(YXTTreeItem* dragged) override;
  void OpenProperties() override;
};

class ZYQ_API TYRNMapBitmapLayerTI : public TYRNMapLayerKindTI {
 public:
  TYRNMapBitmapLayerTI(TYRNProjectView* view, TYRNMapLayer* layer, YXTTreeItem* parent);
  const char* GetClassName() const override { return "TYRNMapBitmapLayerTI"; }
  int GetKind() const override { return 10; }
  const char* KindIcon() const override;
  void BuildPopupMenu() override;
  // The one colour entry of the layer.
  int BuildLegend(TYRNMapLayer* shown) override;
  void RebuildLegend() override;
  void OpenProperties() override;
};

class ZYQ_API TYRNMapPCTLayerTI : public TYRNMapLayerKindTI {
 public:
  TYRNMapPCTLayerTI(TYRNProjectView* view, TYRNMapLayer* layer, YXTTreeItem* parent);
  const char* GetClassName() const override { return "TYRNMapPCTLayerTI"; }
  int GetKind() const override { return 8; }
  const char* KindIcon() const override;
  void BuildPopupMenu() override;
  // One entry per colour of the layer's table.
  int BuildLegend(TYRNMapLayer* shown) override;
  void RebuildLegend() override;
  int IsValidLink(YXTTreeItem* dragged) override;
  void OpenProperties() override;
};

class ZYQ_API TYRNMapRGBLayerTI : public TYRNMapLayerKindTI {
 public:
  TYRNMapRGBLayerTI(TYRNProjectView* view, TYRNMapLayer* layer, YXTTreeItem* parent);
  const char* GetClassName() const override { return "TYRNMapRGBLayerTI"; }
  int GetKind() const override { return 7; }
  const char* KindIcon() const override;
  void BuildPopupMenu() override;
  // One channel entry per colour band (one for a grey layer), each with
  // its ramp.
  int BuildLegend(TYRNMapLayer* shown) override;
  void RebuildLegend() override;
  // A raster table, on a grey layer only.
  int IsValidLink(YXTTreeItem* dragged) override;
  void OpenProperties() override;

 private:
  int IsGrey() const;
};

class ZYQ_API TYRNMapVectorLayerTI : public TYRNMapLayerKindTI {
 public:
  TYRNMapVectorLayerTI(TYRNProjectView* view, TYRNMapLayer* layer, YXTTreeItem* parent);
  const char* GetClassName() const override { return "TYRNMapVectorLayerTI"; }
  int GetKind() const override { return 11; }
  const char* KindIcon() const override;
  void BuildPopupMenu() override;
  // One entry per key of each group of the layer's style table; 0 when the
  // table has none.
  int BuildLegend(TYRNMapLayer* shown) override;
  void RebuildLegend() override;
  int IsValidLink(YXTTreeItem* dragged) override;
  void OpenProperties() override;
};

// The item of the layer's family (vector, RGB, pseudo-colour, bitmap,
// thematic, tested in that order), or the plain layer item.
ZYQ_API TYRNMapLayerTI* TYRNMakeMapLayerItem(TYRNProjectView* view, TYRNMapLayer* layer, YXTTreeItem* parent);
