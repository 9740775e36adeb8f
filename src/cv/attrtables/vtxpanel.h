// The vertex window of the viewer: the selected shape's layer, id and
// coordinate systems, and a table of its vertices that edits them.
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"
#include "wux/window.h"

class SelectionIterator;
class SelectionNode;
class TYRNMap;
class TYRNMapVectorLayer;
class TYRNViewWindow;
class WUXArea;
class WUXButton;
class WUXLabel;
class WUXRadioButton;
class WUXRadioManager;
class WUXTextField;
class XOMEvent;
class YXTTable;
class YXTTableDataFetchEvent;

class ZYQ_API VTXPanel : public WUXWindow {
 public:
  ~VTXPanel() override;
  const char* GetClassName() const override { return "VTXPanel"; }

  // The one panel, made on first use for the current project's viewer
  // window under the active toolkit window; null when either is missing.
  static VTXPanel* GetInstance();
  // The panel there is, or null.
  static VTXPanel* Current();

  // Bare labels and an empty table, then the first selected shape of the
  // bound window's map.
  void Refresh();
  // Fills the table when a vector tool is the current edit mode.
  void UpdateVertexList();
  void FillFromShape();
  void Hook();
  void Unhook();
  void Layout();
  int IsEditModeActive();
  int IsEditable();

  // The table's highlighted rows follow the map's selected vertices and
  // back.
  void HighlightSelectedVertices();
  void SelectHighlightedRows();
  // A vertex halfway between the current row's and the next one's.
  void InsertVertex();
  // The map's selected vertices go.
  void RemoveSelectedVertices();

  YXTTable* GetTable() const { return table; }
  WUXRadioManager* GetProjectionManager() const { return projectionManager; }
  // The rows the table's height holds.
  int GetVisibleRowCount() const { return visibleRows; }

 private:
  VTXPanel(WUXParent* parent, TYRNViewWindow* viewer);
  TYRNMap* BoundMap() const;
  TYRNMapVectorLayer* CurrentShape(int* shapeId) const;
  void HookMap(TYRNMap* map);
  void UnhookMap();
  // The map's vertex selection with the shown layer and shape; null
  // without either.
  SelectionNode* NodeAndShape(TYRNMapVectorLayer** layer, int* shapeId) const;
  void SetAddSensitivity();
  // Whether the shape may be edited; when not, both buttons go off.
  int EditableOrButtonsOff();
  void FetchCells(YXTTableDataFetchEvent* fetch);
  void ChangeCell(int column, int row);
  void RowHeaderClick(XOMEvent* event);
  static void EventCB(XOMEvent* event);

  WUXArea* topArea = nullptr;
  WUXArea* informationArea = nullptr;
  WUXLabel* layerName = nullptr;
  WUXLabel* layerDescription = nullptr;
  WUXLabel* layerType = nullptr;
  WUXLabel* shapeIdLabel = nullptr;
  WUXArea* projectionArea = nullptr;
  WUXRadioButton* areaProjection = nullptr;
  WUXRadioButton* layerProjection = nullptr;
  WUXRadioManager* projectionManager = nullptr;
  WUXArea* tableArea = nullptr;
  YXTTable* table = nullptr;
  WUXArea* actionsArea = nullptr;
  WUXButton* addButton = nullptr;
  WUXButton* removeButton = nullptr;
  WUXTextField* decimalField = nullptr;
  int32_t minWidth = 0;
  int32_t minHeight = 0;
  int32_t visibleRows = 5;
  SelectionIterator* iterator = nullptr;
  TYRNViewWindow* viewer = nullptr;
  XOMEvObject* project = nullptr;
  TYRNMap* hookedMap = nullptr;
};
