// The spreadsheet's grid: the attribute table view with a table display
// (a row per record) and a record display (one record down the rows), a
// mode that shows only the selected records, a current record and field
// kept in step with the focus cell, and the find and replace engine that
// works on what the grid shows.
#pragma once

#include <string>
#include <vector>

#include "cv/attrtables/yxtgdbtable.h"

class ZYQ_API YXTGDBTableSS : public YXTGDBTable {
 public:
  template <class... A>
  YXTGDBTableSS(WUXParent* parent, const char* name, A... args) : YXTGDBTable(parent, name, args...) {
    ConstructSS();
  }
  ~YXTGDBTableSS() override;

  int GetClassIndex() const override { return 31; }
  int TracksCurrentColumn() override { return 1; }
  void DrawCellBackground(const XOMRect* rect, int highlighted, int column, int row, YXTCell_t* cell) override;
  void ResizeToLayer() override;
  void ToggleAllOrSelectedRecords() override;
  int ShowsSelectedRecordsOnly() override { return selectedOnly; }
  void GoToFirstSelected() override;
  void GoToLastSelected() override;
  void GoToNextSelected() override;
  void GoToPreviousSelected() override;

  void SetLayer(TYRNMapVectorLayer* layer, int editable);
  int IsTableDisplay() const { return tableDisplay; }
  void ToggleDisplayMode();
  void SetSelectedRecordsOnly(int flag) { selectedOnly = flag; }
  int GetCurrentShape() const { return currentShape; }
  int GetCurrentField() const { return currentField; }
  void SetCurrentShape(int shape) { currentShape = shape; }
  void SetCurrentField(int field) { currentField = field; }

  void SelectRow(int row, int onlyIfUnselected) override;
  void ToggleCurrentRecordSelection();
  // A press on the grid in the record display.
  void RecordDisplayButton(XOMEvent* event);
  void MenuButtonPress(XOMEvent* event) override {
    if (tableDisplay)
      ButtonPress(event);
    else
      RecordDisplayButton(event);
  }

  int RowOfShape(int shape);
  int NextSelectedShape(int shape);
  int ShowCurrentRecord(int column);

  // Find and replace; the options are flags.
  int Find(const char* text, int ignoreCase, int partialMatch, int limitToSelectedFields, int restart,
           int selectedRecordsOnly, int showMessages);
  void Replace(const char* text, int ignoreCase, int partialMatch, int limitToSelectedFields, int selectedRecordsOnly,
               const char* replacement);
  void ReplaceAll(const char* text, int ignoreCase, int partialMatch, int limitToSelectedFields,
                  int selectedRecordsOnly, const char* replacement);
  static int CellMatches(const char* cellText, const char* text, int ignoreCase, int partialMatch);
  // A new heap text (freed with free()), or null when nothing matches.
  static char* ReplaceInText(const char* cellText, const char* text, const char* replacement, int ignoreCase,
                             int partialMatch);
  // While a caller holds an undo step open (the find and replace dialog
  // names its own), replacements go into it instead of a step each.
  void SetUndoStepOpen(int open) { undoStepOpen = open; }
  // 0 when a refused replacement must stop a replace-all.
  int ReplaceInCell(int shape, int field, const char* text, const char* replacement, int ignoreCase, int partialMatch,
                    int write);

  // The sensitivity of the pop-up menus' entries for a field or cell at a
  // field position (0 is the ShapeID) of the current record.
  void UpdateRecordMenu();
  void UpdateFieldMenu(int fieldRow);
  void UpdateCellMenu(int fieldPosition);
  void PopupFieldMenu(int x, int y, int index) override;
  void PopupRecordMenu(int x, int y, int row) override;
  void PopupCellMenu(int x, int y, int column, int row) override;

  // Record display: the value column as wide as the current record's values.
  void AutoFitRecordColumn();
  // Record display: opens the file named by the pop-up's (else the focus)
  // field of the current record for viewing.
  void OpenCellFile();
  // The name OpenCellFile would open; empty when there is none.
  std::string CellFileName();

  static void FocusRectChangedCB(XOMEvent* event);

 protected:
  int CellField(int column, int row) override { return tableDisplay ? column - 1 : row - 1; }
  void FetchCells(YXTTableDataFetchEvent* fetch) override;
  int ShapeOfRow(int row) override;

 private:
  void ConstructSS();
  // The ShapeID, or a field the user may not change, at a heading index.
  int IsProtectedHeading(int index);
  void RebuildSelectedIndex();
  void EndRecordSearch(int limit);
  // Asked when the search is limited to fields and none is highlighted.
  int ConfirmWholeTableSearch();
  int FindInTable(const char* text, int ignoreCase, int partialMatch, int limit, int restart, int selectedOnlyRows,
                  int showMessages);
  int FindInRecord(const char* text, int ignoreCase, int partialMatch, int limit, int restart, int selectedRecords);
  // The trimmed text of a grid cell in table display; false when unreadable.
  bool TableCellText(int column, int row, std::string* text);
  int Message(int type, const char* title, const char* text, const char* buttons);

  int selectedOnly = 0;
  int undoStepOpen = 0;
  int tableDisplay = 1;
  int currentShape = -1;
  int currentField = -1;
  int findRow = -1, findColumn = -1;
  int firstMatchPending = 1;
  int firstMatchRow = -1, firstMatchColumn = -1;
  int findShape = -1, firstMatchShape = -1;
  int startShape = -1, startRow = -1;
  int advanceBeforeSearch = 0;
  // Positions in the record order of the selected shapes, so that a page
  // of a selected-only table does not walk the order from the start.
  std::vector<int> selectedRows;
  // What the positions were found for: a page fetch finds them again only
  // when the selection or the row map changed since.
  std::vector<int> indexedSelection;
  int indexedVersion = -1;
  GDBLayer_t* indexedLayer = nullptr;
};
