// The rows behind the layer manager's table: one item per map, area and layer of the project, each holding an
// editable copy of the display settings that Apply writes back, and the record of the column check boxes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "base/xom/color.h"
#include "platform/export/zyqapi.h"

class LayerManager;
class TYRNMap;
class TYRNMapArea;
class TYRNMapLayer;
class TYRNProject;
class WUXCheckBox;
class WUXImage;
class WUXParent;
class YXTTable;

// The three values of a check column: the children disagree, on, off.
enum LMState { LM_MIXED = 1, LM_ON = 2, LM_OFF = 4 };

enum LMColumn {
  LM_NAME = 0,
  LM_VISIBLE = 1,
  LM_LEGEND = 2,
  LM_READONLY = 3,
  LM_PRIORITY = 4,
  LM_ZOOM = 5,
  LM_MINSCALE = 6,
  LM_MAXSCALE = 7,
  LM_SELECTABLE = 8,
  LM_TRANSPARENCY = 9,
  LM_TRANSPARENT_VALUES = 10,
  LM_OPACITY = 11,
  LM_OPACITY_VALUE = 12,
  LM_NODATA = 13,
  LM_NODATA_COLOUR = 14,
  LM_COLUMNS = 15
};

class ZYQ_API LMGenItem : public TYRNObject {
 public:
  // panel may be null (then the item treats every state as off when it
  // decides which cells are disabled, and fills no table).
  LMGenItem(LayerManager* panel, TYRNObject* parent, const char* name);
  ~LMGenItem() override;
  const char* GetClassName() const override { return "LMGenItem"; }

  virtual int IsActive() { return 0; }
  virtual const char* GetIndent() const { return ""; }
  virtual int GetShapeCount() { return -1; }
  virtual int IsColour() { return 1; }
  virtual int IsValidTransparentValue(int, const char*) { return 0; }
  virtual int IsCellDisabled(int column);
  virtual XOMColor GetCellBackground(int column);
  virtual void Initialize() {}
  virtual int CountRows();
  // Writes this item's row and its children's from row on; answers the
  // next unused row.
  virtual int FillRows(int row);
  int FillChildRows(int row);
  virtual void Apply();
  void ApplyChildren();
  virtual void ApplyName() {}
  virtual void ApplyVisible() {}
  virtual void ApplyLegend() {}
  virtual void ApplyReadOnly() {}
  virtual void ApplyPriority() {}
  virtual void ApplySelectable() {}
  virtual void ApplyZoomScale() {}
  virtual void ApplyTransparency() {}
  virtual void ApplyOpacity() {}
  virtual void ApplyNoData() {}
  // Clears unfinished cells (a zoom scale without limits, transparency
  // without values) before Apply; answers the next row.
  virtual int CheckRows(int row);
  int CheckChildRows(int row);

  // ---- the copy of the settings ----
  const char* GetItemName() const { return name.c_str(); }
  void SetItemName(const char* text) { name = text ? text : ""; }
  // The state of a check column (2 for any other column).
  int GetState(int column) const;
  // Stores the state unless the cell is disabled, pushes a definite state
  // down to the children and recombines the parents.
  void SetState(int column, int state);
  void SetVisibleState(int s) { SetState(LM_VISIBLE, s); }
  void SetLegendState(int s) { SetState(LM_LEGEND, s); }
  void SetReadOnlyState(int s) { SetState(LM_READONLY, s); }
  void SetSelectableState(int s) { SetState(LM_SELECTABLE, s); }
  int GetPriority() const { return priority; }
  void SetPriority(int p) { priority = p; }
  double GetMinScale() const { return minScale; }
  double GetMaxScale() const { return maxScale; }
  void SetZoomScale(int s, double min, double max);
  const std::vector<std::string>& GetTransparentValues() const { return transparentValues; }
  void SetTransparency(int s, const std::vector<std::string>* values);
  double GetOpacity() const { return opacity; }
  void SetOpacity(int s, double value);
  const XOMColor* GetNoDataColour() const { return noDataColour.get(); }
  void SetNoData(int s, const XOMColor* colour);
  int IsNoDataAvailable() const { return noDataAvailable; }

  const char* GetIconName() const { return iconName; }
  // The icon with cyan turned white, loaded on first use; null when the
  // icon is found nowhere.
  WUXImage* GetIcon();
  int IsIncomplete() const { return incomplete; }
  int ChildIncomplete();
  int IsColumnShown(int column) const;
  // The text of a value cell; empty for none.
  std::string GetCellText(int column);
  std::string JoinTransparentValues() const;
  // The typed text as one value per channel; 0 when any fails.
  int ParseTransparentValues(const char* text, std::vector<std::string>* values);
  // A click in a check cell.
  void ToggleCell(int column);
  // A typed text of a cell of this item's row.
  void CellEdited(int column, const char* text);

  LayerManager* GetPanel() const { return panel; }
  LMGenItem* GetItemChild(int index) const;
  int GetItemChildCount() const { return GetChildCount(); }
  // The item bound to the model object, searched depth-first.
  LMGenItem* FindItemFor(const TYRNObject* object);
  virtual TYRNObject* GetBound() const { return nullptr; }

  // Combines the children's states of the column into this item's and
  // walks up.
  void Recompute(int column);

 protected:
  void SetIconName(const char* name) {
    iconName = name;
    iconSought = 0;
  }
  void SetIncomplete(int on) { incomplete = on; }
  // For the zoom-scale fill.
  void SetStateRaw(int column, int s) { states[column] = s; }
  void SetNoDataAvailable(int on) { noDataAvailable = on; }
  // Reading the settings from the model replaces the copy without pushing.
  void StoreScales(double min, double max) {
    minScale = min;
    maxScale = max;
  }
  void StoreOpacity(double value) { opacity = value; }
  void StoreNoDataColour(const XOMColor* colour);
  void StoreTransparentValues(std::vector<std::string> values) { transparentValues = std::move(values); }

  // Cell writers of the table.
  void FillCheckCell(int column, int row, const XOMColor* background);
  void FillValueCell(int column, int row);
  void FillNameCell(int row);
  YXTTable* GetTable() const;

 private:
  LayerManager* panel;
  const char* iconName = nullptr;
  WUXImage* icon = nullptr;
  int iconSought = 0;
  std::string name;
  int states[LM_COLUMNS];
  int incomplete = 0;
  int priority = -1;
  double minScale = -1.0, maxScale = -1.0;
  std::vector<std::string> transparentValues;
  double opacity = -1.0;
  int noDataAvailable = 0;
  std::unique_ptr<XOMColor> noDataColour;
};

// The project with one item per map.
class ZYQ_API LMRootItem : public LMGenItem {
 public:
  LMRootItem(LayerManager* panel, TYRNObject* parent, const char* name);
  ~LMRootItem() override;
  const char* GetClassName() const override { return "LMRootItem"; }
  void DestroyRespond() override;
  int CountRows() override;
  int FillRows(int row) override;
  int CheckRows(int row) override { return CheckChildRows(row); }
  void Apply() override { ApplyChildren(); }
  TYRNObject* GetBound() const override;
  // The item of a table row (from column 0's user value), or null.
  LMGenItem* ItemOfRow(int row) const;

 private:
  static void MapOpenedCB(XOMEvent* event);
  static void ProjectGoneCB(XOMEvent* event);
  TYRNProject* project = nullptr;
};

// An item bound to one model object, which it follows until the object
// goes.
class ZYQ_API LMBoundItem : public LMGenItem {
 public:
  LMBoundItem(LayerManager* panel, TYRNObject* parent, const char* name, TYRNObject* bound);
  ~LMBoundItem() override;
  void DestroyRespond() override;
  TYRNObject* GetBound() const override { return bound; }

 protected:
  // Listens at priority 1 on the bound object for each code.
  void Follow(std::initializer_list<int> codes);
  // A followed event of the bound object.
  virtual void Changed(XOMEvent*) { Initialize(); }
  void Refill();

 private:
  static void ChangedCB(XOMEvent* event);
  static void GoneCB(XOMEvent* event);
  TYRNObject* bound;
};

class ZYQ_API LMMapItem : public LMBoundItem {
 public:
  LMMapItem(LayerManager* panel, TYRNObject* parent, TYRNMap* map);
  const char* GetClassName() const override { return "LMMapItem"; }
  int IsActive() override;
  int IsCellDisabled(int column) override;
  XOMColor GetCellBackground(int) override;
  void Initialize() override;
  void ApplyName() override;
  TYRNMap* GetMap() const;
  void AddArea(TYRNMapArea* area);
  void Reorder();

 protected:
  void Changed(XOMEvent* event) override;
};

class ZYQ_API LMAreaItem : public LMBoundItem {
 public:
  LMAreaItem(LayerManager* panel, TYRNObject* parent, TYRNMapArea* area);
  const char* GetClassName() const override { return "LMAreaItem"; }
  const char* GetIndent() const override { return "     "; }
  int IsActive() override;
  int IsCellDisabled(int column) override;
  XOMColor GetCellBackground(int) override;
  void Initialize() override;
  void ApplyName() override;
  void ApplyPriority() override;
  TYRNMapArea* GetArea() const;
  void AddLayer(TYRNMapLayer* layer);
  void Reorder();

 protected:
  void Changed(XOMEvent* event) override;
};

class ZYQ_API LMLayerItem : public LMBoundItem {
 public:
  LMLayerItem(LayerManager* panel, TYRNObject* parent, const char* name, TYRNMapLayer* layer);
  const char* GetClassName() const override { return "LMLayerItem"; }
  const char* GetIndent() const override { return "          "; }
  int IsActive() override;
  int IsValidTransparentValue(int channel, const char* text) override;
  void Initialize() override;
  void ApplyName() override;
  void ApplyVisible() override;
  void ApplyLegend() override;
  void ApplyReadOnly() override;
  void ApplyPriority() override;
  void ApplySelectable() override;
  void ApplyZoomScale() override;
  void ApplyTransparency() override;
  void ApplyOpacity() override;
  void ApplyNoData() override;
  TYRNMapLayer* GetLayer() const;
  // The item of the layer's class, or null for a class the manager does
  // not show.
  static LMLayerItem* Make(LayerManager* panel, TYRNObject* parent, TYRNMapLayer* layer);

 protected:
  void Changed(XOMEvent* event) override;
  // The class's further settings after the common ones.
  virtual void InitializeKind() {}
  // Every shown channel's raster layer has a no-data value.
  int ChannelsHaveNoData();
  void ReadOpacityAndNoData(int kind);
};

class ZYQ_API LMLVecLayerItem : public LMLayerItem {
 public:
  LMLVecLayerItem(LayerManager* panel, TYRNObject* parent, TYRNMapLayer* layer);
  const char* GetClassName() const override { return "LMLVecLayerItem"; }
  int GetShapeCount() override;
  int IsCellDisabled(int column) override;
  XOMColor GetCellBackground(int column) override;
};

class ZYQ_API LMLRGBLayerItem : public LMLayerItem {
 public:
  LMLRGBLayerItem(LayerManager* panel, TYRNObject* parent, TYRNMapLayer* layer);
  const char* GetClassName() const override { return "LMLRGBLayerItem"; }
  int IsColour() override;
  int IsCellDisabled(int column) override;
  XOMColor GetCellBackground(int column) override;

 protected:
  void InitializeKind() override;
};

class ZYQ_API LMLPCTLayerItem : public LMLayerItem {
 public:
  LMLPCTLayerItem(LayerManager* panel, TYRNObject* parent, TYRNMapLayer* layer);
  const char* GetClassName() const override { return "LMLPCTLayerItem"; }
  int IsCellDisabled(int column) override;
  XOMColor GetCellBackground(int column) override;

 protected:
  void InitializeKind() override;
};

class ZYQ_API LMLBitmapLayerItem : public LMLayerItem {
 public:
  LMLBitmapLayerItem(LayerManager* panel, TYRNObject* parent, TYRNMapLayer* layer);
  const char* GetClassName() const override { return "LMLBitmapLayerItem"; }
  int IsCellDisabled(int column) override;

 protected:
  void InitializeKind() override;
};

class ZYQ_API LMLThematicLayerItem : public LMLayerItem {
 public:
  LMLThematicLayerItem(LayerManager* panel, TYRNObject* parent, TYRNMapLayer* layer);
  const char* GetClassName() const override { return "LMLThematicLayerItem"; }
  int IsCellDisabled(int column) override;
  XOMColor GetCellBackground(int column) override;

 protected:
  void InitializeKind() override;
};

// The check boxes of the column window, which decide through the user's
// preferences which columns the layer manager shows.
struct ZYQ_API LayerManagerOptions {
  enum { kBoxes = 10 };
  WUXCheckBox* boxes[kBoxes];

  LayerManagerOptions() { Clear(); }
  void Clear();
  // Ten boxes in parent, perColumn to a column, under a heading label when
  // withLabel is set.
  void Build(WUXParent* parent, int perColumn, int withLabel);
  // Writes the preferences of the boxes and refreshes the layer manager's
  // columns when it is open.
  void Save();
  static int IsLayerVisibleShown();
  static int IsLegendItemsShown();
  static int IsReadOnlyShown();
  static int IsPriorityShown();
  static int IsZoomScaleShown();
  static int IsSelectableShown();
  static int IsTransparencyShown();
  static int IsOpacityShown();
  static int IsNoDataShown();
  // The preference that decides whether a column is shown (null for the
  // name column).
  static const char* PreferenceOfColumn(int column);
  // Whether the user's preferences show the column (a missing preference
  // shows it).
  static int IsColumnShownByPreference(int column);
};
