// The spreadsheet grid's two displays and selected-only mode, row and record navigation, the heading colours
// that tell whether the focus cell may be changed, and the find and replace over the table or one record.
#include "cv/attrtables/yxtgdbtabless.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <strings.h>
#include <sys/stat.h>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/shapeselected.h"
#include "base/low/diskfile.h"
#include "base/low/nls.h"
#include "base/low/textutil.h"
#include "base/render/objects/tyrnundo.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtresources.h"

namespace {

// Frees a malloc'd string when the scope ends, so the early returns in ReplaceInCell don't leak
// it. A null text is fine for free. It must not be copied, since both copies would free the same
// pointer.
struct Owned {
  char* text;
  ~Owned() { free(text); }
};

// A menu that has not been built, or one without the named item, is left alone, so callers need
// not test which entries exist.
void Sensitise(WUXPopupItem* menu, const char* item, int flag) {
  if (!menu) return;
  if (WUXElement* entry = menu->FindElement(item)) entry->SetSensitive(flag ? 1 : 0);
}

// Building a menu probes only a file already on this machine: a value that
// reads as a connection ("ORA:", "ODBC:", a URL) would open one just to
// decide whether an entry is grey.
int NamesLocalDataFile(const std::string& value) {
  if (value.empty() || value.find(':') != std::string::npos) return 0;
  struct stat status {};
  // Only a regular file gets as far as the probing open; directories and devices are turned away
  // by the cheaper stat first.
  if (!DKStat(value.c_str(), &status) || !S_ISREG(status.st_mode)) return 0;
  return GDBTestOpen(value.c_str()) != 0;
}

int IsGeoRaster(const std::string& value) { return strcasecmp(value.c_str(), "GeoRaster") == 0; }

}  // namespace

void YXTGDBTableSS::ConstructSS() {
  AddCallback(YXTFocusRectChangeEvent::Code, FocusRectChangedCB, EvUrgent, nullptr, this);
}

// The arguments must match those in ConstructSS for the registration to be found. The callback
// holds this object as its user data, so it may not outlive it.
YXTGDBTableSS::~YXTGDBTableSS() {
  RemoveCallback(YXTFocusRectChangeEvent::Code, FocusRectChangedCB, EvUrgent, nullptr, this);
}

// The base class takes the layer first, because the validity check and the move to the first
// record both work on the layer just set.
void YXTGDBTableSS::SetLayer(TYRNMapVectorLayer* layer, int canEdit) {
  YXTGDBTable::SetLayer(layer, canEdit);
  if (IsLayerInvalid()) return;
  GoToFirstSelected();
  currentField = 0;
}

// Keeps the find position on the focus cell, so after the focus moves to another cell the next
// table search carries on from there and not from the last hit.
void YXTGDBTableSS::FocusRectChangedCB(XOMEvent* event) {
  auto* self = static_cast<YXTGDBTableSS*>(event->GetUserData());
  self->GetFocusCell(&self->findColumn, &self->findRow);
}

// Returns the number of the button pressed, counted from 1. Without a display nobody can answer
// and the first button is assumed, so a Yes/No question counts as Yes.
int YXTGDBTableSS::Message(int type, const char* title, const char* text, const char* buttons) {
  WUXDisplay* display = GetDisplay();
  return display ? display->PopupDialog(type, title, text, buttons, 1) : 1;
}

// ---- rows and records ----

void YXTGDBTableSS::RebuildSelectedIndex() {
  if (IsLayerInvalid()) {
    selectedRows.clear();
    indexedLayer = nullptr;
    return;
  }
  GDBLayer_t* gdb = GetGDBLayerRef();
  const int count = std::max(0, GDBGetLayerSelectionCount(gdb));
  const int* selection = count > 0 ? GDBGetLayerSelectionRef(gdb) : nullptr;
  // The map is reused only while the layer, the row order version and the selected ids all match.
  // Comparing the count alone would miss a selection that swapped one shape for another.
  if (indexedLayer == gdb && indexedVersion == rowMapVersion && indexedSelection.size() == static_cast<size_t>(count) &&
      std::equal(indexedSelection.begin(), indexedSelection.end(), selection))
    return;
  selectedRows.clear();
  if (selection)
    for (int r = 0; r < rowCount; ++r)
      if (GDBIsShapeSelected(gdb, shapeIds[r])) selectedRows.push_back(r);
  indexedSelection.assign(selection, selection + count);
  indexedVersion = rowMapVersion;
  indexedLayer = gdb;
}

// Returns -1 for a row outside the selected rows. In selected-only mode it trusts selectedRows as
// it stands, so RebuildSelectedIndex must have run since the selection or the row order last
// changed.
int YXTGDBTableSS::ShapeOfRow(int row) {
  if (!selectedOnly) return YXTGDBTable::ShapeOfRow(row);
  return row >= 0 && row < static_cast<int>(selectedRows.size()) ? shapeIds[selectedRows[row]] : -1;
}

// The extra one is the ShapeID, which sits before the fields in both displays. With 5 fields and
// 200 shapes the table display is 6 columns by 200 rows, and the record display is 1 column by 6
// rows.
void YXTGDBTableSS::ResizeToLayer() {
  if (IsLayerInvalid()) return;
  const int columns = tableDisplay ? GDBGetNumFields(GetGDBLayerRef()) + 1 : 1;
  int rows = GDBGetNumFields(GetGDBLayerRef()) + 1;
  if (tableDisplay) {
    RebuildSelectedIndex();
    rows = selectedOnly ? static_cast<int>(selectedRows.size()) : GDBGetNumShapes(GetGDBLayerRef());
  }
  // The size is set only when it differs, so calling this after a change that leaves the shape of
  // the grid alone costs no resize.
  if (columns != GetColumns() || rows != GetRows()) SetSize(columns, rows);
}

// The inverse of ShapeOfRow. In selected-only mode it counts the selected shapes that come before
// this one, asking the layer directly, so it does not depend on selectedRows being current. An
// unselected shape has no row there and gives -1.
int YXTGDBTableSS::RowOfShape(int shape) {
  if (shape == -1 || rowCount == 0) return -1;
  GDBLayer_t* gdb = GetGDBLayerRef();
  if (selectedOnly) {
    if (!GDBIsShapeSelected(gdb, shape)) return -1;
    int before = 0;
    for (int r = 0; r < rowCount; ++r) {
      if (shapeIds[r] == shape) return before;
      if (GDBIsShapeSelected(gdb, shapeIds[r])) ++before;
    }
    return -1;
  }
  for (int r = 0; r < rowCount; ++r)
    if (shapeIds[r] == shape) return r;
  // A shape that is not among the rows falls to the first or last row when its id lies beyond the
  // id at that end; an id missing from somewhere in between gives -1.
  if (shape < shapeIds[0]) return 0;
  if (shape > shapeIds[rowCount - 1]) return rowCount - 1;
  return -1;
}

// Searches forward in record order and wraps round. Starting at position 2 of 4 it tries positions
// 3, 0 and 1, so the starting shape itself is never returned. The result is -1 when no other shape
// is selected, and also outside selected-only mode, so selectedOnly has to be set before the call.
int YXTGDBTableSS::NextSelectedShape(int shape) {
  if (!selectedOnly || rowCount == 0 || IsLayerInvalid()) return -1;
  if (shape == -1) shape = currentShape != -1 ? currentShape : shapeIds[0];
  int at = -1;
  for (int r = 0; r < rowCount && at < 0; ++r)
    if (shapeIds[r] == shape) at = r;
  if (at < 0) return -1;
  GDBLayer_t* gdb = GetGDBLayerRef();
  for (int step = 1; step < rowCount; ++step) {
    const int id = shapeIds[(at + step) % rowCount];
    if (GDBIsShapeSelected(gdb, id)) return id;
  }
  return -1;
}

// Moves the focus to the current record, or in the record display to the current field. Returns -1
// without touching the focus when the table has no row for the record, for example an unselected
// one in selected-only mode.
int YXTGDBTableSS::ShowCurrentRecord(int column) {
  if (tableDisplay) {
    const int row = RowOfShape(currentShape);
    if (row == -1) return -1;
    SetFocusRect(column, row);
    MakeCellVisible(column, row);
    // The row below is scrolled into view as well, unless the record is on the last row.
    if (row + 1 < GetRows()) MakeCellVisible(column, row + 1);
    DrawFocusRect();
    return 0;
  }
  // currentField is -1 after a click on the value heading, and the focus then goes to the ShapeID
  // row.
  SetFocusRect(0, currentField < 0 ? 0 : currentField);
  MakeCellVisible(column, 0);
  DrawFocusRect();
  return 0;
}

void YXTGDBTableSS::ToggleAllOrSelectedRecords() {
  if (IsLayerInvalid()) return;
  if (selectedOnly) {
    selectedOnly = 0;
  } else {
    selectedOnly = 1;
    GDBLayer_t* gdb = GetGDBLayerRef();
    // A current record outside the selection gives way to the next
    // selected one in the record order.
    if (currentShape == -1 || !GDBIsShapeSelected(gdb, currentShape)) currentShape = NextSelectedShape(currentShape);
  }
  ResizeToLayer();
  Draw(1);
  ShowCurrentRecord(0);
}

// Turns the grid between one row for each record and one record with its fields as rows. Index k
// means the same field in both, 0 being the ShapeID and k the field k - 1, so highlights carry
// over by index alone.
void YXTGDBTableSS::ToggleDisplayMode() {
  if (IsLayerInvalid()) return;
  // The highlighted fields stay highlighted when the grid turns: the
  // columns of the table display are the rows of the record display.
  int count = 0;
  int* lit = tableDisplay ? GetHighlightedColumns(&count) : GetHighlightedRows(&count);
  const std::vector<int> fields(lit, lit + count);
  free(lit);
  // The flag flips before ResizeToLayer, which reads it to choose the new size. The old highlights
  // are read before the flip and put back only after the resize, when the new columns or rows
  // exist.
  tableDisplay = !tableDisplay;
  if (tableDisplay)
    AddCallback(YXTUpdateEvent::Code, UpdateCB, EvImmediate, nullptr, this);
  else
    RemoveCallback(YXTUpdateEvent::Code, UpdateCB, EvImmediate, nullptr, this);
  RemoveHighlight(-32768, -32768, 0, 0, 0);
  ResizeToLayer();
  if (tableDisplay) {
    // Whether the widths were fitted is noted before they are initialised again, so that a fitted
    // table is fitted again after the turn.
    const int fitted = IsAutoFitApplied();
    InitColumnWidths();
    if (fitted) AutoFitColumns(1);
  }
  for (int index : fields)
    if (tableDisplay)
      SetHighlight(index, -1, 1, 1, 0, 0);
    else
      HighlightRow(index);
  const int height = GetDefaultHeight();
  for (int r = 0; r < GetRows(); ++r)
    if (GetContentHeight(r) != height) SetContentHeight(r, height);
  Draw(1);
  ShowCurrentRecord(0);
}

// ---- selection and the record display's mouse ----

void YXTGDBTableSS::SelectRow(int row, int onlyIfUnselected) {
  if (IsLayerInvalid()) return;
  if (row == -1) {
    int column = 0;
    GetFocusCell(&column, &row);
  }
  if (tableDisplay) {
    int first = 0;
    while (first < GetColumns() && !IsColumnVisible(first)) ++first;
    if (onlyIfUnselected) {
      if (!GetYXTCell(first, row)) return;
      const int id = ShapeOfRow(row);
      if (id == -1 || GDBIsShapeSelected(GetGDBLayerRef(), id)) return;
    }
    ToggleRowSelection(row);
  } else if (IsHighlighted(-1, row)) {
    UnhighlightRow(row);
  } else {
    HighlightRow(row);
  }
  Draw(1);
}

// Works on a copy of the selected ids, adds or removes the current record and hands the whole list
// back to the layer.
void YXTGDBTableSS::ToggleCurrentRecordSelection() {
  if (IsLayerInvalid() || currentShape == -1) return;
  GDBLayer_t* gdb = GetGDBLayerRef();
  const int* current = GDBGetLayerSelectionRef(gdb);
  std::vector<int> ids(current, current + std::max(0, GDBGetLayerSelectionCount(gdb)));
  const auto found = std::find(ids.begin(), ids.end(), currentShape);
  // The row is taken before the selection changes; afterwards RowOfShape would give -1 for a
  // record just removed in selected-only mode.
  const int row = RowOfShape(currentShape);
  const bool removed = found != ids.end();
  if (removed)
    ids.erase(found);
  else
    ids.push_back(currentShape);
  GDBSetLayerSelection(gdb, ids.data(), static_cast<int>(ids.size()));
  // In the selected-only mode the row it left now shows another record.
  if (removed && selectedOnly && !ids.empty()) {
    RebuildSelectedIndex();
    // The record that moved up into the row becomes current, or the new last one if the row was at
    // the end. With three rows shown and row 2 removed, two remain and min(2, 1) picks row 1. When
    // the selection becomes empty, the current record stays.
    const int shown = ShapeOfRow(std::min(row, static_cast<int>(selectedRows.size()) - 1));
    if (shown != -1) currentShape = shown;
  }
  Draw(1);
}

// Column -1 holds the field names and row -1 the value heading. The left button on a name
// highlights that field, and on the value heading it selects or deselects the record. The right
// button opens the menu for the part clicked; the ShapeID value in row 0 has no cell menu.
void YXTGDBTableSS::RecordDisplayButton(XOMEvent* event) {
  if (IsLayerInvalid()) return;
  auto* press = static_cast<WUXBaseButtonEvent*>(event);
  int column = 0, row = 0;
  if (!ScreenToCell(event, &column, &row)) return;
  currentField = row;
  const int button = press->GetButton();
  int x = 0, y = 0;
  PressPoint(event, &x, &y);
  if (column == -1 && row == -1) {
    if (button == 3 && GetRows() == 0) PopupRecordMenu(x, y, -1);
    return;
  }
  if (button == 1) {
    if (column == -1)
      SelectRow(row, 0);
    else if (column == 0 && row == -1)
      ToggleCurrentRecordSelection();
    return;
  }
  if (button != 3) return;
  if (column == -1)
    PopupFieldMenu(x, y, row);
  else if (row == -1)
    PopupRecordMenu(x, y, -1);
  else if (row >= 1)
    PopupCellMenu(x, y, column, row);
}

// ---- navigation ----

void YXTGDBTableSS::GoToFirstSelected() {
  if (IsLayerInvalid()) return;
  if (selectedOnly) {
    if (selectedRows.empty()) return;
    int column = 0, row = 0;
    GetFocusCell(&column, &row);
    SetFocusRect(column, 0);
  } else {
    YXTGDBTable::GoToFirstSelected();
  }
  int column = 0, row = 0;
  GetFocusCell(&column, &row);
  currentShape = ShapeOfRow(row);
  ShowCurrentRecord(0);
}

void YXTGDBTableSS::GoToLastSelected() {
  if (IsLayerInvalid()) return;
  int column = 0, row = 0;
  GetFocusCell(&column, &row);
  if (selectedOnly) {
    if (selectedRows.empty()) return;
    SetFocusRect(column, static_cast<int>(selectedRows.size()) - 1);
  } else {
    YXTGDBTable::GoToLastSelected();
  }
  GetFocusCell(&column, &row);
  currentShape = ShapeOfRow(row);
  ShowCurrentRecord(0);
}

// Steps one row down in selected-only mode and stops at the last row without wrapping. The record
// display is excluded because its rows are fields, not records.
void YXTGDBTableSS::GoToNextSelected() {
  if (IsLayerInvalid() || !tableDisplay) return;
  int column = 0, row = 0;
  GetFocusCell(&column, &row);
  if (selectedOnly) {
    if (row + 1 >= static_cast<int>(selectedRows.size())) return;
    SetFocusRect(column, row + 1);
  } else {
    YXTGDBTable::GoToNextSelected();
  }
  GetFocusCell(&column, &row);
  currentShape = ShapeOfRow(row);
  ShowCurrentRecord(0);
}

// The mirror of GoToNextSelected: in selected-only mode it stops at row 0.
void YXTGDBTableSS::GoToPreviousSelected() {
  if (IsLayerInvalid() || !tableDisplay) return;
  int column = 0, row = 0;
  GetFocusCell(&column, &row);
  if (selectedOnly) {
    if (row - 1 < 0 || selectedRows.empty()) return;
    SetFocusRect(column, row - 1);
  } else {
    YXTGDBTable::GoToPreviousSelected();
  }
  GetFocusCell(&column, &row);
  currentShape = ShapeOfRow(row);
  ShowCurrentRecord(0);
}

// ---- cells ----

void YXTGDBTableSS::FetchCells(YXTTableDataFetchEvent* fetch) {
  if (tableDisplay) {
    // The selection can change between two fetches, and ShapeOfRow does not check the index
    // itself, so it is brought up to date before the rows are filled.
    if (selectedOnly) RebuildSelectedIndex();
    YXTGDBTable::FetchCells(fetch);
    return;
  }
  // The record display: one value column, the ShapeID row and the fields.
  if (fetch->firstColumn == -1) {
    // The heading column asks for names: -1 is the corner, 0 the ShapeID, and row r the field r -
    // 1. Each name is a heap string whichever branch made it, so one free serves all three.
    for (int r = fetch->firstRow; r <= fetch->lastRow; ++r) {
      char* name = r == -1  ? strdup("@FieldName:Field Name")
                   : r == 0 ? strdup("@ShapeId:ShapeID")
                            : GetFullFieldName(r - 1);
      SetCellValues(-1, r, wuxText, name ? name : "", YXTResCellUserData,
                    reinterpret_cast<void*>(static_cast<intptr_t>(currentShape)), wuxEnd);
      free(name);
    }
    return;
  }
  if (fetch->firstRow == -1) {
    SetCellValues(0, -1, wuxText, "@@Value", wuxEnd);
    return;
  }
  // The highlight of the value heading mirrors whether the shown record is selected. Replace reads
  // it back as that in the record display.
  if (currentShape != -1 && GDBIsShapeSelected(GetGDBLayerRef(), currentShape))
    SetHighlight(0, -1, 1, 1, 0, 0);
  else
    RemoveHighlight(0, -1, 1, 1, 0);
  for (int r = std::max(0, fetch->firstRow); r <= fetch->lastRow; ++r) {
    if (r == 0) {
      char text[16] = "";
      if (currentShape != -1) snprintf(text, sizeof text, "%d", currentShape);
      // The ShapeID identifies the record and is not a stored field, so its cell is not editable.
      // Without a current record it is blank and the field rows are not filled.
      SetCellValues(0, 0, wuxText, text, wuxIsEditable, 0, wuxEnd);
    } else if (currentShape != -1) {
      FillFieldCell(0, r, currentShape, r - 1);
    }
  }
}

// ---- cell backgrounds ----

int YXTGDBTableSS::IsProtectedHeading(int index) {
  if (index == 0) return 1;
  if (!IsEditable()) return 0;
  GDBLayer_t* gdb = GetGDBLayerRef();
  const int field = index - 1;
  return GDBIsSysField(GDBGetFieldName(gdb, field), gdb, field) || GDBIsJoinedField(gdb, field) ||
         GDBIsFieldReadOnly(gdb, field);
}

void YXTGDBTableSS::DrawCellBackground(const XOMRect* rect, int highlighted, int column, int row, YXTCell_t* cell) {
  static const XOMColor red(255, 0, 0), paleYellow(255, 255, 64), lightGrey(211, 211, 211);
  int focusColumn = 0, focusRow = 0;
  GetFocusCell(&focusColumn, &focusRow);
  const XOMColor* fill = nullptr;
  if (!IsLayerInvalid()) {
    // The focus cell's headings tell whether the cell may be changed.
    const int rowHeading = column == -1 && row >= 0 && row == focusRow;
    const int columnHeading = row == -1 && column >= 0 && column == focusColumn;
    if (rowHeading || columnHeading) {
      // Fields run along the top in the table display and down the side in the record display, so
      // just one of the two focus headings can be red. The other names a record, or the single
      // value column, and is pale yellow. Headings are decided before the grey of highlighted
      // cells.
      const int fieldHeading = tableDisplay ? columnHeading : rowHeading;
      fill = fieldHeading && IsProtectedHeading(tableDisplay ? column : row) ? &red : &paleYellow;
    } else if (highlighted && column >= 0 && row >= 0) {
      fill = &lightGrey;
    }
  }
  if (!fill) return YXTTable::DrawCellBackground(rect, highlighted, column, row, cell);
  WUXDrawContext* context = GetDrawContext();
  context->Change(wuxDrawColor, fill, wuxEnd);
  context->FillRectangle(rect->x, rect->y, rect->width, rect->height);
}

// ---- find and replace ----

int YXTGDBTableSS::CellMatches(const char* cellText, const char* text, int ignoreCase, int partialMatch) {
  if (!cellText || !text) return 0;
  if (partialMatch) {
    // The search function takes a writable pointer, so it gets a copy. Its last argument asks for
    // case to matter, the reverse of ignoreCase.
    std::string copy = cellText;
    return LSCStrStr(&copy[0], text, !ignoreCase) != nullptr;
  }
  return ignoreCase ? SMStringCaseCompare(cellText, text) == 0 : strcmp(cellText, text) == 0;
}

// Returns a heap string the caller frees, or null when the cell doesn't match. A whole-cell match
// gives the replacement itself, and a null replacement empties the cell. A partial match changes
// only the text found: "Main" to "High" turns "12 Main St" into "12 High St".
char* YXTGDBTableSS::ReplaceInText(const char* cellText, const char* text, const char* replacement, int ignoreCase,
                                   int partialMatch) {
  if (!CellMatches(cellText, text, ignoreCase, partialMatch)) return nullptr;
  if (!partialMatch) return strdup(replacement ? replacement : "");
  return LSCStringReplace(cellText, text, replacement, !ignoreCase);
}

// Returns 1 when the cell was changed or did not match, and 0 when it has no value or the new one
// is refused; ReplaceAll stops on 0. With write 0 nothing is stored. Both the match and the new
// value are built from the trimmed text, so padding around the stored value plays no part.
int YXTGDBTableSS::ReplaceInCell(int shape, int field, const char* text, const char* replacement, int ignoreCase,
                                 int partialMatch, int write) {
  GDBLayer_t* gdb = GetGDBLayerRef();
  const char* stored = GDBGetValueString(gdb, shape, field);
  if (!stored) return 0;
  const std::string cell = Trimmed(stored);
  Owned changed{ReplaceInText(cell.c_str(), text, replacement, ignoreCase, partialMatch)};
  if (!changed.text || !write) return 1;
  const char* reason = nullptr;
  // Validation comes before the undo step is opened, so a refused value leaves no empty step
  // behind.
  if (!GDBValidateNewValue(gdb, field, changed.text, &reason, 0)) {
    Message(3, "@InvalidReplacementData:Invalid Data", reason ? reason : "", "@@OK");
    return 0;
  }
  // Each replacement is a change of its own to undo, unless the caller
  // gathers them in its own step.
  if (!undoStepOpen) TYRNUndoManager::Get()->StartNewUndoStep("Field Edit", GetLayer());
  const int type = GDBGetFieldType(gdb, field);
  GDBField value{};
  GDBSetFieldValueString(&value, type, changed.text);
  GetLayer()->SetShapeFieldValue(shape, field, &value);
  GDBFieldFree(type, &value);
  return 1;
}

// Gives the text that find compares: the shape number for column 0 and the trimmed value of field
// c - 1 for column c. False means there is no value, which differs from an empty one: an empty
// cell can match an empty search text, a missing value cannot.
bool YXTGDBTableSS::TableCellText(int column, int row, std::string* text) {
  const int shape = ShapeOfRow(row);
  if (shape == -1) return false;
  if (column == 0) {
    *text = std::to_string(shape);
    return true;
  }
  const char* stored = GDBGetValueString(GetGDBLayerRef(), shape, column - 1);
  if (!stored) return false;
  *text = Trimmed(stored);
  return true;
}

int YXTGDBTableSS::Find(const char* text, int ignoreCase, int partialMatch, int limitToSelectedFields, int restart,
                        int selectedRecordsOnly, int showMessages) {
  if (IsLayerInvalid() || !text) return 0;
  if (!tableDisplay)
    return FindInRecord(text, ignoreCase, partialMatch, limitToSelectedFields, restart, selectedRecordsOnly);
  return FindInTable(text, ignoreCase, partialMatch, limitToSelectedFields, restart, selectedRecordsOnly, showMessages);
}

// Finds the next match after the last hit, or from the focus cell when a search begins, going
// along each row and then down. The first hit is remembered, and meeting it again means the table
// has been gone round. Returns 1 for a hit, including that repeated one, and 0 for none or a
// declined question.
int YXTGDBTableSS::FindInTable(const char* text, int ignoreCase, int partialMatch, int limit, int restart,
                               int selectedOnlyRows, int showMessages) {
  int count = 0;
  // Only the count is wanted; the list of columns still has to be freed.
  free(GetHighlightedColumns(&count));
  // Without a highlighted column the limit cannot apply: the user says
  // whether the whole table is searched instead.
  if (limit && count == 0 && !ConfirmWholeTableSearch()) return 0;
  const int useLimit = limit && count > 0;
  // startShape is set only by a search in the record display, so a value there means the grid was
  // turned in mid-search and its positions don't fit the table.
  if (startShape != -1 || restart) {
    firstMatchRow = firstMatchColumn = startRow = findRow = findColumn = -1;
    firstMatchPending = 1;
  }
  const int rows = GetRows(), columns = GetColumns();
  auto next = [&](int* c, int* r) {
    if (++*c >= columns) {
      *c = 0;
      if (++*r >= rows) *r = 0;
    }
  };
  int column = 0, row = 0;
  if (findRow == -1 && findColumn == -1) {
    GetFocusCell(&column, &row);
    if (advanceBeforeSearch) {
      next(&column, &row);
      advanceBeforeSearch = 0;
    }
  } else {
    column = findColumn;
    row = findRow;
    next(&column, &row);
  }
  auto tested = [&](int c, int r, bool* match) {
    if (useLimit && !IsHighlighted(c, -1)) return false;
    if (selectedOnlyRows && !IsHighlighted(-1, r)) return false;
    std::string cell;
    *match = TableCellText(c, r, &cell) && CellMatches(cell.c_str(), text, ignoreCase, partialMatch);
    return *match;
  };
  int hitColumn = -1, hitRow = -1;
  if (rows > 0 && columns > 0) {
    // From the start to the end of the table, then once more from the top
    // down to the start row.
    for (int r = row; r < rows && hitRow < 0; ++r)
      for (int c = r == row ? column : 0; c < columns && hitRow < 0; ++c) {
        bool match = false;
        if (tested(c, r, &match)) hitColumn = c, hitRow = r;
      }
    // The start row is included again to cover the cells before the start column. Starting at
    // column 2 of row 5, the first pass leaves out columns 0 and 1 of that row, and this one
    // reaches them last.
    for (int r = 0; r <= row && r < rows && hitRow < 0; ++r)
      for (int c = 0; c < columns && hitRow < 0; ++c) {
        bool match = false;
        if (tested(c, r, &match)) hitColumn = c, hitRow = r;
      }
  }
  if (hitRow < 0) {
    if (showMessages) {
      char message[1024];
      snprintf(message, sizeof message, "%s  '%s'", NLSLookup("@CannotFindTheString:Cannot find the string:"), text);
      Message(3, "@FindResults:Find Results", message, "@@OK");
    }
    return 0;
  }
  findRow = hitRow;
  findColumn = hitColumn;
  // With matches in rows 3 and 7, the first search stops at 3, the second at 7, and the third
  // comes back to 3 and reports the end. The focus stays on row 7. advanceBeforeSearch then makes
  // the next search start one cell past the focus, so it doesn't stop at row 7 again.
  if (hitRow == firstMatchRow && hitColumn == firstMatchColumn) {
    if (showMessages)
      Message(3, "@FindResults:Find Results",
              limit ? "@FinishedSearchingSelectedFields:Finished searching selected field(s)."
                    : "@FinishedSearchingTable:Finished searching table.",
              "@@OK");
    firstMatchRow = firstMatchColumn = findRow = findColumn = -1;
    firstMatchPending = 1;
    advanceBeforeSearch = 1;
    return 1;
  }
  currentField = hitColumn;
  currentShape = ShapeOfRow(hitRow);
  ShowCurrentRecord(hitColumn);
  // Showing the record moves the focus, and FocusRectChangedCB may write the find position, so the
  // hit is stored once more.
  findRow = hitRow;
  findColumn = hitColumn;
  if (firstMatchPending) {
    firstMatchRow = hitRow;
    firstMatchColumn = hitColumn;
    firstMatchPending = 0;
  }
  return 1;
}

// Clears the start, the last hit and the first hit together, so the next record search begins
// afresh at the focus cell.
void YXTGDBTableSS::EndRecordSearch(int limit) {
  Message(3, "@FindResults:Find Results",
          limit ? "@FinishedSearchingSelectedColumns:Finished searching selected columns."
                : "@FinishedSearchingTable:Finished searching table.",
          "@@OK");
  startShape = startRow = findShape = findRow = firstMatchShape = firstMatchRow = -1;
}

int YXTGDBTableSS::ConfirmWholeTableSearch() {
  return Message(2, "@FindError:Find Error",
                 "No fields selected for limit search to field(s) option.  Search entire table?", "@@Yes|@@No") == 1;
}

// Searches the fields of the current record from the focus row, then those of the following
// records, wrapping round to the start. It ends on returning to the start cell without a match, or
// on meeting the first match again, which is still shown and returns 1.
int YXTGDBTableSS::FindInRecord(const char* text, int ignoreCase, int partialMatch, int limit, int restart,
                                int selectedRecords) {
  int count = 0;
  free(GetHighlightedRows(&count));
  int useLimit = limit;
  if (limit && count == 0) {
    if (!ConfirmWholeTableSearch()) return 0;
    useLimit = 0;
  }
  // A first match with both row and column, while no record search is under way, was left by a
  // search in the table display; its find position is dropped.
  if ((startShape == -1 && startRow == -1 && firstMatchRow != -1 && firstMatchColumn != -1) || restart)
    startShape = startRow = findRow = findShape = -1;
  const int rows = GetRows();
  if (rows <= 0 || rowCount == 0 || currentShape == -1) return 0;
  GDBLayer_t* gdb = GetGDBLayerRef();
  int shape = currentShape, row = 0;
  auto advance = [&]() {
    if (++row < rows) return;
    row = 0;
    int at = 0;
    while (at < rowCount && shapeIds[at] != shape) ++at;
    // Counting up to rowCount, and not one less, lets the search come back to the same record when
    // it is the only one selected.
    for (int step = 1; step <= rowCount; ++step) {
      const int id = shapeIds[(at + step) % rowCount];
      if (!selectedOnly || GDBIsShapeSelected(gdb, id)) {
        shape = id;
        break;
      }
    }
    if (selectedOnly) currentShape = shape;
  };
  if (findRow == -1 && findShape == -1) {
    int column = 0;
    GetFocusCell(&column, &row);
    startShape = shape;
    startRow = row;
  } else {
    shape = findShape;
    row = findRow;
    advance();
  }
  // Every cell of every record once, at most.
  const long limitSteps = static_cast<long>(rows) * rowCount + 1;
  for (long step = 0; step < limitSteps; ++step) {
    if (step > 0 && shape == startShape && row == startRow) {
      EndRecordSearch(limit);
      return 0;
    }
    const bool skip = (useLimit && !IsHighlighted(-1, row)) || (selectedRecords && !GDBIsShapeSelected(gdb, shape));
    if (!skip) {
      const char* stored = row == 0 ? nullptr : GDBGetValueString(gdb, shape, row - 1);
      const std::string cell = row == 0 ? std::to_string(shape) : stored ? Trimmed(stored) : std::string();
      if ((row == 0 || stored) && CellMatches(cell.c_str(), text, ignoreCase, partialMatch)) {
        findRow = currentField = row;
        findShape = currentShape = shape;
        ShowCurrentRecord(0);
        if (shape == firstMatchShape && row == firstMatchRow) {
          EndRecordSearch(limit);
          return 1;
        }
        if (firstMatchShape == -1) {
          firstMatchShape = shape;
          firstMatchRow = row;
        }
        return 1;
      }
    }
    advance();
  }
  EndRecordSearch(limit);
  return 0;
}

// Replaces in the focus cell if it already matches, as it does after a find; otherwise it finds
// the next match and replaces there at once. A press therefore changes one cell at most and
// doesn't move on afterwards.
void YXTGDBTableSS::Replace(const char* text, int ignoreCase, int partialMatch, int limitToSelectedFields,
                            int selectedRecordsOnly, const char* replacement) {
  if (IsLayerInvalid() || !text) return;
  auto focusCell = [&](int* field, int* shape, bool* candidate) {
    int column = 0, row = 0;
    GetFocusCell(&column, &row);
    // Column or row 0 is the ShapeID, which cannot be replaced, hence the test above 0. Find can
    // still stop on a ShapeID; the field is then -1 and the check at the end leaves it alone.
    if (tableDisplay) {
      *field = column - 1;
      *shape = ShapeOfRow(row);
      *candidate = column > 0 && (!limitToSelectedFields || IsHighlighted(column, -1)) &&
                   (!selectedRecordsOnly || IsHighlighted(-1, row));
    } else {
      *field = row - 1;
      *shape = currentShape;
      *candidate = row > 0 && (!limitToSelectedFields || IsHighlighted(-1, row)) &&
                   (!selectedRecordsOnly || IsHighlighted(0, -1));
    }
    *candidate = *candidate && *shape != -1;
  };
  int field = -1, shape = -1;
  bool candidate = false;
  focusCell(&field, &shape, &candidate);
  bool matches = false;
  if (candidate) {
    const char* stored = GDBGetValueString(GetGDBLayerRef(), shape, field);
    if (!stored) return;
    matches = CellMatches(Trimmed(stored).c_str(), text, ignoreCase, partialMatch);
  }
  if (!matches) {
    if (!Find(text, ignoreCase, partialMatch, limitToSelectedFields, 0, selectedRecordsOnly, 1)) return;
    focusCell(&field, &shape, &candidate);
  }
  if (field >= 0 && shape != -1) ReplaceInCell(shape, field, text, replacement, ignoreCase, partialMatch, 1);
}

// Goes through the records in row order and each record's fields in field order. A refused value
// ends the run, and the replacements already made stay.
void YXTGDBTableSS::ReplaceAll(const char* text, int ignoreCase, int partialMatch, int limitToSelectedFields,
                               int selectedRecordsOnly, const char* replacement) {
  if (IsLayerInvalid() || !text) return;
  int count = 0;
  int* lit = tableDisplay ? GetHighlightedColumns(&count) : GetHighlightedRows(&count);
  free(lit);
  int useLimit = limitToSelectedFields;
  if (limitToSelectedFields && count == 0) {
    const int answer =
        tableDisplay ? Message(2, "@ReplaceError:Replace Error",
                               "@ReplaceNoFieldsSelected:No fields selected for limit search to field(s) "
                               "option.  Use entire table?",
                               "Yes|No")
                     : Message(2, "Replace Error",
                               "No fields selected for limit search to field(s) option.  Use entire table?", "Yes|No");
    if (answer != 1) return;
    useLimit = 0;
  }
  GDBLayer_t* gdb = GetGDBLayerRef();
  const int fields = GDBGetNumFields(gdb);
  // The record order is copied: each write may re-sort the rows.
  const std::vector<int> order(shapeIds, shapeIds + rowCount);
  for (int shape : order) {
    if (selectedRecordsOnly && !GDBIsShapeSelected(gdb, shape)) continue;
    for (int field = 0; field < fields; ++field) {
      // Highlights are numbered with the ShapeID at 0, so field 0 is looked up as column or row 1.
      const int index = field + 1;
      if (useLimit && !(tableDisplay ? IsHighlighted(index, -1) : IsHighlighted(-1, index))) continue;
      if (!ReplaceInCell(shape, field, text, replacement, ignoreCase, partialMatch, 1)) return;
    }
  }
}

// ---- pop-up menus ----

void YXTGDBTableSS::UpdateRecordMenu() {
  if (IsLayerInvalid()) return;
  GDBLayer_t* gdb = GetGDBLayerRef();
  const int unlocked = !GDBGetLockLayerSelectionStatus(gdb);
  const int selected = std::max(0, GDBGetLayerSelectionCount(gdb));
  const GDBInfo_s* driver = gdb->psInfo;
  WUXPopupItem* menu = GetRecordMenu();
  // Select all is offered only while something is left to select. A locked selection greys the
  // three entries that would change it.
  Sensitise(menu, "SRPSelectAll", unlocked && selected < GDBGetNumShapes(gdb));
  Sensitise(menu, "SRPToggleSelected", unlocked && selected > 0);
  Sensitise(menu, "SRPClearSelected", unlocked && selected > 0);
  // A layer whose shapes carry geometry gets its records from drawing.
  Sensitise(menu, "SRPAddNew", driver && driver->Caps.HasGeometry == 0);
  Sensitise(menu, "SRPDelete", driver && driver->DeleteShape && selected > 0);
}

void YXTGDBTableSS::UpdateFieldMenu(int fieldRow) {
  if (IsLayerInvalid()) return;
  const GDBInfo_s* driver = GetGDBLayerRef()->psInfo;
  // Row 0 is the ShapeID, which is no field of the layer and cannot be deleted. The driver must
  // also provide a delete function.
  Sensitise(GetFieldMenu(), "SFPDelete", driver && driver->DeleteField && fieldRow != 0);
}

// The position is 0 for the ShapeID and k for field k - 1. The value comes from currentShape, so
// the caller sets that first.
void YXTGDBTableSS::UpdateCellMenu(int fieldPosition) {
  if (IsLayerInvalid()) return;
  GDBLayer_t* gdb = GetGDBLayerRef();
  std::string value;
  if (fieldPosition >= 1 && currentShape != -1)
    value = Trimmed(GDBGetValueString(gdb, currentShape, fieldPosition - 1));
  const int field = fieldPosition != 0, unlocked = !GDBGetLockLayerSelectionStatus(gdb);
  const int text = fieldPosition >= 1 && GDBGetFieldType(gdb, fieldPosition - 1) == GDB_FIELD_STRING;
  WUXPopupItem* menu = GetCellMenu();
  Sensitise(menu, "SCPQueryByCurrent", field && unlocked);
  Sensitise(menu, "SCPQueryByExcludingCurrent", field && unlocked);
  Sensitise(menu, "SCPCut", field);
  Sensitise(menu, "SCPPaste", field);
  Sensitise(menu, "SCPViewFile", text && !IsGeoRaster(value));
  // The tests run from cheap to costly: the disk is touched only when the cell is neither the
  // ShapeID nor a GeoRaster.
  Sensitise(menu, "SCPAddToArea", fieldPosition == 0 || IsGeoRaster(value) || NamesLocalDataFile(value));
}

void YXTGDBTableSS::PopupFieldMenu(int x, int y, int index) {
  UpdateFieldMenu(index);
  YXTGDBTable::PopupFieldMenu(x, y, index);
}

void YXTGDBTableSS::PopupRecordMenu(int x, int y, int row) {
  UpdateRecordMenu();
  YXTGDBTable::PopupRecordMenu(x, y, row);
}

void YXTGDBTableSS::PopupCellMenu(int x, int y, int column, int row) {
  // In table display the menu is about the clicked row's record.
  if (tableDisplay && ShapeOfRow(row) != -1) currentShape = ShapeOfRow(row);
  // The field position is the column in one display and the row in the other.
  UpdateCellMenu(tableDisplay ? column : row);
  YXTGDBTable::PopupCellMenu(x, y, column, row);
}

// ---- the record display's value column ----

void YXTGDBTableSS::AutoFitRecordColumn() {
  if (IsLayerInvalid() || tableDisplay) return;
  GDBLayer_t* gdb = GetGDBLayerRef();
  int widest = 0, w = 0, h = 0;
  auto measure = [&](const std::string& text) {
    WUXStringSize(this, text.c_str(), &w, &h, -1);
    widest = std::max(widest, w);
  };
  measure("@@Value");
  if (currentShape != -1) {
    measure(std::to_string(currentShape));
    const int fields = GDBGetNumFields(gdb);
    for (int field = 0; field < fields; ++field) {
      const int countedList = GDBIsSysField(GDBGetFieldName(gdb, field), gdb, field) &&
                              GDBGetFieldType(gdb, field) == GDB_FIELD_COUNTED_INT;
      if (!GDBIsFieldHidden(gdb, field) && !countedList) measure(Trimmed(GDBGetValueString(gdb, currentShape, field)));
    }
  }
  SetWidth(0, widest + 2 * GetMarginWidth());
}

// Returns the name to open for the clicked cell, or for the focus cell if none was clicked. An
// empty string means there is nothing to open, such as on the ShapeID row or without a current
// record.
std::string YXTGDBTableSS::CellFileName() {
  if (IsLayerInvalid() || tableDisplay || currentShape == -1) return "";
  int row = GetClickedRow();
  if (row < 0) {
    int column = 0;
    GetFocusCell(&column, &row);
  }
  if (row < 1) return "";
  GDBLayer_t* gdb = GetGDBLayerRef();
  const std::string value = Trimmed(GDBGetValueString(gdb, currentShape, row - 1));
  if (!IsGeoRaster(value)) return value;
  // A GeoRaster value is the picture the record's "georid" names in the
  // layer's own file.
  FMFileManager* files = GetProjectFileManager();
  const int fileId = GetLayer()->GetFileId();
  const char* fileName = files && fileId >= 0 ? files->GetFileName(fileId) : nullptr;
  const int georid = GDBGetFieldIndex(gdb, "georid");
  if (!fileName || georid < 0) return "";
  char name[2048];
  // For a layer file parcels.gdb and a georid of 7 this gives "parcels.gdb W=georid=7". The value
  // is cut to a whole number.
  snprintf(name, sizeof name, "%s W=%s=%d", fileName, "georid",
           static_cast<int>(GDBGetValue(gdb, currentShape, georid)));
  return name;
}

void YXTGDBTableSS::OpenCellFile() {
  const std::string name = CellFileName();
  // Without a name the extents setting is left as it was, since nothing will be opened.
  if (name.empty()) return;
  GDBSetCurrentAreaHasFixedExtents(0);
  if (TKVApp* app = GetTKVApp()) app->OpenFile(name.c_str());
}
