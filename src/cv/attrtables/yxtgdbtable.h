// The attribute table view of one vector map layer: one row per shape,
// column 0 the shape id, column k the attribute field k-1. Cells are
// fetched on demand from the data layer, edits go back through the map
// layer as undoable changes, the layer selection is mirrored as row
// highlight, and the table keeps its own row order and column widths.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/export/zyqapi.h"
#include "wux/yxt/yxttable.h"

class TYRNMapVectorLayer;
class TYRNObject;
class WUXPopupItem;
class XOMEvent;
class YXTTableDataFetchEvent;
struct GDBLayer_t;

class ZYQ_API YXTGDBTable : public YXTTable {
 public:
  template <class... A>
  YXTGDBTable(WUXParent* parent, const char* name, A... args) : YXTTable(parent, name, args...) {
    Construct();
  }
  ~YXTGDBTable() override;

  virtual void ResizeToLayer();
  virtual int TracksCurrentColumn() { return 0; }
  virtual void SelectRow(int row, int flag);
  virtual void PopupFieldMenu(int x, int y, int column);
  virtual void PopupRecordMenu(int x, int y, int row);
  virtual void PopupCellMenu(int x, int y, int column, int row);
  virtual void SelectColumn(int column, int flag);
  virtual void HighlightRow(int row);
  virtual void UnhighlightRow(int row);
  virtual void ToggleAllOrSelectedRecords() {}
  virtual int ShowsSelectedRecordsOnly() { return 0; }
  virtual void GoToFirstSelected();
  virtual void GoToLastSelected();
  virtual void GoToNextSelected();
  virtual void GoToPreviousSelected();

  void DrawCells(const XOMRect* cells) override;
  int IsHighlighted(int column, int row) override { return YXTTable::IsHighlighted(column, row); }

  void SetLayer(TYRNMapVectorLayer* layer, int editable);
  TYRNMapVectorLayer* GetLayer() const { return layer; }
  GDBLayer_t* GetGDBLayerRef() const;
  int IsLayerInvalid() const;
  void AttachLayer();
  void DetachLayer();
  void BuildRowMap();
  int RowToShapeId(int row, int selectedOnly);
  int GetRowCount() const { return rowCount; }
  // Caller frees; none when the layer has no data layer.
  char* GetFullFieldName(int field);

  void SelectRowRange(int first, int last);
  void SelectAll();
  void ClearSelection();
  void InvertSelection();
  void ToggleRowSelection(int row);
  void ToggleSelectAll();
  void HighlightAllColumns();
  void ClearColumnHighlights();
  void ToggleColumnHighlight(int column);
  void ToggleAllColumnHighlights();

  void SortNone();
  void Sort(int ascending, int keyCount, const int* keys);
  int GetSortState() const { return sortState; }

  // Hiding and showing field columns (grid layout, flag 1) or field rows
  // (record layout); a field hidden here stays marked hidden in its layer.
  void HideFields(int layout);
  void ShowAllFields(int layout);
  void HideRowOrColumn(int index, int layout);
  void ShowRowOrColumn(int index, int layout);

  void InitColumnWidths();
  void DefaultColumnWidths(int all);
  // Fits the columns to their heading and the texts of the rows last
  // fetched.
  void AutoFitColumns(int all);
  int IsAutoFitApplied() const { return autoFitApplied; }
  int GetStoredWidth(int column) const;
  int GetStoredWidthCount() const { return widthCount; }
  void SetWidthsResyncPending() { widthsResync = 1; }

  WUXPopupItem* GetFieldMenu() const { return fieldMenu; }
  WUXPopupItem* GetRecordMenu() const { return recordMenu; }
  WUXPopupItem* GetCellMenu() const { return cellMenu; }
  int GetCurrentColumn() const { return currentColumn; }
  int IsEditable() const { return editable; }
  int GetFetchedFirstRow() const { return fetchedFirst; }
  int GetFetchedLastRow() const { return fetchedLast; }

  void ButtonPress(XOMEvent* event);
  // A right button press on the grid: the pop-up menu of the place.
  virtual void MenuButtonPress(XOMEvent* event) { ButtonPress(event); }
  static void PressCB(XOMEvent* event);

  // The menus' entries: their sensitivity and visibility before a pop-up,
  // entries the grids add or rebind, and the commands behind them.
  void UpdateRecordMenu(int row);
  void UpdateFieldMenu(int column);
  void UpdateCellMenu(int row, int column);
  void AddRecordMenuItem(const char* name, const char* text, int code, XOMEventCallback callback, XOMEvObject* target);
  void SetRecordMenuCallback(const char* name, int code, XOMEventCallback callback, XOMEvObject* target,
                             void* userData = nullptr);
  void SetFieldMenuCallback(const char* name, int code, XOMEventCallback callback, XOMEvObject* target,
                            void* userData = nullptr);
  void SetCellMenuCallback(const char* name, int code, XOMEventCallback callback, XOMEvObject* target,
                           void* userData = nullptr);
  void SetRecordMenuItemSensitive(const char* name, int flag);
  void SetFieldMenuItemSensitive(const char* name, int flag);
  void SetCellMenuItemSensitive(const char* name, int flag);
  void SetRecordMenuItemVisible(const char* name, int flag);
  void SetCellMenuItemVisible(const char* name, int flag);
  static void RecordPopupCB(XOMEvent* event);
  static void FieldPopupCB(XOMEvent* event);
  static void CellPopupCB(XOMEvent* event);

  int AddNewRecord();
  void DeleteRecords();
  void DeleteField();
  void OpenTableDefinition();
  // Float values are written with six decimals, so a value with more
  // digits than that is not found again.
  void QueryByCurrent(int exclude, int fieldColumn, int withinSelection);
  void PasteText();
  void ViewFile();
  void AddToArea();
  // Asks for the project file, then writes it (WriteMosaicProject).
  void SaveMosaicProject();
  // 0 when the file cannot be created; nothing is written then.
  int WriteMosaicProject(const char* path);
  void WriteMosaicPhoto(FILE* file, int id, const char* name);
  void SetClickedCell(int column, int row) {
    clickedColumn = column;
    clickedRow = row;
  }

  static void DataFetchCB(XOMEvent* event);
  static void CellChangeCB(XOMEvent* event);
  static void UpdateCB(XOMEvent* event);
  static void LayerDestroyedCB(XOMEvent* event);
  static void VectorLayerChangeCB(XOMEvent* event);
  static void JoinSourceGoneCB(XOMEvent* event);

 protected:
  // The field of an edited cell; the record layout maps rows instead.
  virtual int CellField(int column, int /*row*/) { return column - 1; }
  // Fills the block a fetch asks for; the record layout fills its own way.
  virtual void FetchCells(YXTTableDataFetchEvent* fetch);
  // The shape a grid row shows, -1 past the end.
  virtual int ShapeOfRow(int row) { return row >= 0 && row < rowCount ? shapeIds[row] : -1; }
  // The pointer position of a button press, (0, 0) for other events.
  static void PressPoint(XOMEvent* event, int* x, int* y);
  // A value as the grid compares and shows it: blanks off both ends.
  static std::string Trimmed(const char* text);
  // One field cell's text, colour, justification, editability and image.
  void FillFieldCell(int column, int row, int id, int field);
  // The window that holds the grid keeps its menus in step with the shown
  // fields; it hooks in here.
  virtual void FieldsShownChanged() {}
  // The row on which the last pop-up menu was opened, -1 for the focus row.
  int GetClickedRow() const { return clickedRow; }
  int* shapeIds = nullptr;
  int rowCount = 0;
  // Counts the changes of the row map (rebuilt or reordered).
  int rowMapVersion = 0;
  int currentColumn = 0;

 private:
  void Construct();
  int DefaultWidth(int column);
  int FittedWidth(int column);
  // The columns a width command works on: all, the highlighted ones, or
  // the focus column.
  std::vector<int> WidthColumns(int all);
  int FieldCount() const;
  void ResetRowHeights();
  void MoveFocusToRow(int row);
  static int CompareRows(const void* a, const void* b);
  // The layers a joined view reads from tell the grid of their changes.
  void AttachJoinSources(GDBLayer_t* view, int depth);

  int sortState = 0;
  int fetchedFirst = -1, fetchedLast = -1;
  int* widths = nullptr;
  int widthsInitialised = 0;
  int widthCount = -1;
  int widthsResync = 0;
  int* sortKeys = nullptr;
  int sortKeyCount = 0;
  WUXPopupItem* fieldMenu = nullptr;
  WUXPopupItem* recordMenu = nullptr;
  WUXPopupItem* cellMenu = nullptr;
  TYRNMapVectorLayer* layer = nullptr;
  TYRNObject* dataLayer = nullptr;
  std::vector<TYRNObject*> joinSources;
  int clickedColumn = -1, clickedRow = -1;
  // The cell a command works on: the clicked one, else the focus cell.
  void CommandCell(int* column, int* row) const;
  // The window's raster channel, -1 for a vector layer's table.
  int RasterChannel() const;
  // The name of the layer's file as the project knows it, or "".
  std::string LayerFileName() const;
  // The data set "file W=georid=n" of a GeoRaster row.
  std::string GeoRasterName(int id) const;
  void BuildMenus();
  char* mosaicPath = nullptr;
  int editable = 1;
  int autoFitApplied = 0;
};
