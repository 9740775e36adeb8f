// The attribute table's record, field and cell pop-up menus: their entries, the rules that make entries
// sensitive or visible before a pop-up, and the commands behind them (selection, new and deleted records,
// sorting, hiding, the table definition, queries by the current value, the clipboard, files named in cells).
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbquery.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/shapeselected.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/process.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnundo.h"
#include "cv/app/tkvapp.h"
#include "cv/attrtables/tdselect.h"
#include "cv/attrtables/yxtgdbtable.h"
#include "cv/attrtables/yxtspreadsheet.h"
#include "cv/attrtables/yxtsswindow.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "gearkit/compat.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/window.h"

namespace {

// One menu line. The name is the key for later lookups and for the handlers' comparisons, the text
// is the label. A null text makes BuildMenus add a separator instead.
struct Entry {
  const char* name;
  const char* text;
};
// These names are repeated as literals in UpdateRecordMenu and RecordPopupCB. A name changed only
// here still shows in the menu, but its sensitivity rule and its command no longer find it.
const Entry kRecordEntries[] = {{"SRPSelectAll", "@SelectAll:Select All"},
                                {"SRPToggleSelected", "@InvertSelection:Invert Selection"},
                                {"SRPClearSelected", "@ClearSelection:Clear Selection"},
                                {"SEPARATOR", nullptr},
                                {"SRPAddNew", "@AddNew:Add New"},
                                {"SRPDelete", "@@Delete"}};
const Entry kFieldEntries[] = {{"SFPSortAscending", "@SortAscending:Sort Ascending"},
                               {"SFPSortDescending", "@SortDescending:Sort Descending"},
                               {"SEPARATOR", nullptr},
                               {"SFPDelete", "@@Delete"},
                               {"SEPARATOR", nullptr},
                               {"SFPAutoFit", "@@AutoFit"},
                               {"SFPDefaultWidth", "@DefaultWidth:Default Width"},
                               {"SFPHide", "Hide"},
                               {"SEPARATOR", nullptr},
                               {"SFPTableDefinition", "@TableDefinitionLLL:Table Definition..."}};
// SCPAddToArea comes last because UpdateCellMenu hides it for cells that name nothing to open.
// BuildMenus may append one more entry behind it in debug mode.
const Entry kCellEntries[] = {{"SCPQueryByCurrent", "@AttPopup-QueryByCurrent:Query By Current"},
                              {"SCPQueryByExcludingCurrent", "@AttPopup-QueryExcluding:Query By Excluding Current"},
                              {"SEPARATOR", nullptr},
                              {"SCPCut", "@@Cut"},
                              {"SCPCopy", "@@Copy"},
                              {"SCPPaste", "@@Paste"},
                              {"SEPARATOR", nullptr},
                              {"SCPViewFile", "@AttPopup-ViewFile:View File"},
                              {"SCPAddToArea", "@AttPopup-AddToArea:Add to Area"}};

// Gives null when the menu itself is missing. The helpers below test the result, so a name that is
// not found is passed over silently.
WUXElement* Item(WUXPopupItem* menu, const char* name) {
  return menu ? static_cast<WUXElement*>(menu->FindElement(name)) : nullptr;
}
void Sensitive(WUXPopupItem* menu, const char* name, int flag) {
  if (WUXElement* e = Item(menu, name)) e->SetSensitive(flag ? 1 : 0);
}
void Visible(WUXPopupItem* menu, const char* name, int flag) {
  if (WUXElement* e = Item(menu, name)) e->SetVisible(flag ? 1 : 0);
}
// Replaces what an entry does for one event code. RecordPopupCB, FieldPopupCB and CellPopupCB cast
// their user data to the table, so binding one of them through here needs the table as userData,
// not the default null.
void Rebind(WUXPopupItem* menu, const char* name, int code, XOMEventCallback callback, XOMEvObject* target,
            void* userData) {
  WUXElement* e = Item(menu, name);
  if (!e) return;
  // The removal has to come before the new callback is added, or the new one would be among those
  // it is asked to take away.
  e->RemoveCallback(code, nullptr, EvAny, nullptr, nullptr);
  e->AddCallback(code, callback, static_cast<EvPriority>(3), target, userData);
}

// Case is ignored but blanks are not, so callers pass a value that went through Trimmed.
bool IsGeoRaster(const std::string& value) { return strcasecmp(value.c_str(), "GeoRaster") == 0; }

// A text as a single-quoted literal of the query language: a quote or a
// backslash inside it is escaped, so no value changes the expression.
std::string QuotedLiteral(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    // For example, O'Hara becomes 'O\'Hara' and a\b becomes 'a\\b'. Without the backslash the
    // quote in the first name would end the literal early.
    if (c == '\'' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "'";
}

// Gives an empty text instead of null, because the result goes straight to strcasecmp in Named. An
// event without a source or a name then matches no command.
const char* EntryName(XOMEvent* event) {
  auto* source = static_cast<WUXElement*>(event->GetSource());
  return source && source->GetName() ? source->GetName() : "";
}

bool Named(const char* name, const char* wanted) { return strcasecmp(name, wanted) == 0; }

// Returns nothing, so ViewFile can report and leave in one return statement.
void Warning(const char* key, const char* path) { IMPError(-1, IMP_WARNING, "%s %s\n", NLSLookup(key), path); }

}  // namespace

// Fills the three menus from the tables above. The new items are not kept in members: they hang
// below their menu and are found again by name.
void YXTGDBTable::BuildMenus() {
  auto fill = [this](WUXPopupItem* menu, const Entry* entries, size_t count, XOMEventCallback callback) {
    for (size_t i = 0; i < count; ++i) {
      if (!entries[i].text) {
        new WUXPopupItem(menu, "SEPARATOR", wuxEnd);
        continue;
      }
      auto* item = new WUXPopupItem(menu, entries[i].name, wuxText, entries[i].text, wuxEnd);
      // The table is passed twice, as the callback's target and as its user data. The static
      // handlers get back to their table through the user data.
      item->AddCallback(WUXSelectEvent::Code, callback, static_cast<EvPriority>(3), this, this);
    }
  };
  fill(recordMenu, kRecordEntries, sizeof kRecordEntries / sizeof kRecordEntries[0], RecordPopupCB);
  fill(fieldMenu, kFieldEntries, sizeof kFieldEntries / sizeof kFieldEntries[0], FieldPopupCB);
  fill(cellMenu, kCellEntries, sizeof kCellEntries / sizeof kCellEntries[0], CellPopupCB);
  // The entry exists only if debug mode was on when the menus were built. UpdateCellMenu asks for
  // the mode again at each update, and Visible skips an entry it can't find.
  if (GetDebugMode() != 0) {
    const Entry save{"SCPSavePlumbrinProject", "@AttPopup-SaveAsPlumbrin:Save as Plumbrin Project"};
    fill(cellMenu, &save, 1, CellPopupCB);
  }
}

// ---- rebinding and editing the menus ----

void YXTGDBTable::AddRecordMenuItem(const char* name, const char* text, int code, XOMEventCallback callback,
                                    XOMEvObject* target) {
  if (!recordMenu) return;
  if (strcmp(name, "SEPARATOR") == 0) {
    new WUXPopupItem(recordMenu, "SEPARATOR", wuxEnd);
    return;
  }
  auto* item = new WUXPopupItem(recordMenu, name, wuxText, text, wuxEnd);
  // The target is also the user data, so the callback can reach its object through GetUserData.
  // SetRecordMenuCallback takes the two separately.
  item->AddCallback(code, callback, static_cast<EvPriority>(3), target, target);
}

// The built-in handler also forgets the clicked cell when it ends. A callback bound in its place
// should do so with SetClickedCell(-1, -1), or a later command that asks CommandCell may still
// work on the old cell.
void YXTGDBTable::SetRecordMenuCallback(const char* name, int code, XOMEventCallback callback, XOMEvObject* target,
                                        void* userData) {
  Rebind(recordMenu, name, code, callback, target, userData);
}
void YXTGDBTable::SetFieldMenuCallback(const char* name, int code, XOMEventCallback callback, XOMEvObject* target,
                                       void* userData) {
  Rebind(fieldMenu, name, code, callback, target, userData);
}
void YXTGDBTable::SetCellMenuCallback(const char* name, int code, XOMEventCallback callback, XOMEvObject* target,
                                      void* userData) {
  Rebind(cellMenu, name, code, callback, target, userData);
}
void YXTGDBTable::SetRecordMenuItemSensitive(const char* name, int flag) { Sensitive(recordMenu, name, flag); }
void YXTGDBTable::SetFieldMenuItemSensitive(const char* name, int flag) { Sensitive(fieldMenu, name, flag); }
void YXTGDBTable::SetCellMenuItemSensitive(const char* name, int flag) { Sensitive(cellMenu, name, flag); }
void YXTGDBTable::SetRecordMenuItemVisible(const char* name, int flag) { Visible(recordMenu, name, flag); }
void YXTGDBTable::SetCellMenuItemVisible(const char* name, int flag) { Visible(cellMenu, name, flag); }

// ---- sensitivity before a pop-up ----

int YXTGDBTable::RasterChannel() const {
  // A table that sits in some other kind of window gets -1 too, and so counts as a vector layer's
  // table.
  auto* window = dynamic_cast<YXTSSWindow*>(GetWindow());
  return window ? window->GetRasterChannel() : -1;
}

// The row plays no part: the entries depend on the layer, its file and its selection. With an
// invalid layer they keep the state they had before.
void YXTGDBTable::UpdateRecordMenu(int) {
  if (IsLayerInvalid()) return;
  GDBLayer_t* gdb = GetGDBLayerRef();
  FILE* fp = GDBLayer2fp(gdb);
  // A layer without a file handle counts as not updatable, which turns off both adding and
  // deleting.
  const int updatable = fp && fpTestFlag(fp, 2), vector = RasterChannel() == -1;
  // A negative selection count is taken as nothing selected.
  const int shapes = GDBGetNumShapes(gdb), selected = std::max(0, GDBGetLayerSelectionCount(gdb));
  const int type = static_cast<int>(GDBGetLayerType(gdb, 0));
  // Off only when everything is selected already: with 10 shapes and 10 selected it is off, with 9
  // selected it is on. An empty layer leaves it on, because the test asks for more than 0 shapes.
  SetRecordMenuItemSensitive("SRPSelectAll", !(shapes > 0 && selected >= shapes));
  SetRecordMenuItemSensitive("SRPToggleSelected", selected > 0);
  SetRecordMenuItemSensitive("SRPClearSelected", selected > 0);
  SetRecordMenuItemSensitive("SRPAddNew", editable && updatable && vector && (type == 7 || type == 0));
  // The layer's format must offer a delete function, and psInfo may be null, so it is tested
  // first. With nothing selected the entry is off, although DeleteRecords called directly would
  // then take the focus row.
  SetRecordMenuItemSensitive(
      "SRPDelete", gdb->psInfo && gdb->psInfo->DeleteShape && updatable && editable && vector && selected > 0);
}

void YXTGDBTable::UpdateFieldMenu(int column) {
  if (IsLayerInvalid()) return;
  GDBLayer_t* gdb = GetGDBLayerRef();
  FILE* fp = GDBLayer2fp(gdb);
  const int field = column - 1;
  // A joined view may lose fields even if its format has no delete function of its own.
  const int canDelete = (gdb->psInfo && gdb->psInfo->DeleteField) || GDBLayer2Type(gdb) == GDB_FORMAT_JOIN;
  // Column 0 is the shape id and gives field -1. The column test stands before the system field
  // test, so -1 is not passed to the name lookup.
  SetFieldMenuItemSensitive("SFPDelete", canDelete && fp && fpTestFlag(fp, 2) && editable && column > 0 &&
                                             !GDBIsSysField(GDBGetFieldName(gdb, field), gdb, field));
}

// Takes the row first and the column second, the other way round from CommandCell and
// SetClickedCell.
void YXTGDBTable::UpdateCellMenu(int row, int column) {
  if (IsLayerInvalid()) return;
  GDBLayer_t* gdb = GetGDBLayerRef();
  FILE* fp = GDBLayer2fp(gdb);
  const int updatable = fp && fpTestFlag(fp, 2);
  const int id = ShapeOfRow(row), field = column - 1;
  // Stays empty for the id column and for a row past the end, which turns off viewing and hides
  // Add to Area.
  const std::string value = column >= 1 && id != -1 ? Trimmed(GDBGetValueString(gdb, id, field)) : std::string();
  const int text = column >= 1 && GDBGetFieldType(gdb, field) == GDB_FIELD_STRING;
  // Both queries work by replacing the layer selection, so they are offered only while the
  // selection is not locked.
  const int unlocked = !GDBGetLockLayerSelectionStatus(gdb);
  SetCellMenuItemSensitive("SCPQueryByCurrent", unlocked);
  SetCellMenuItemSensitive("SCPQueryByExcludingCurrent", unlocked);
  SetCellMenuItemSensitive("SCPCut", column >= 1 && updatable && editable);
  SetCellMenuItemSensitive("SCPPaste", column >= 1 && updatable && editable);
  SetCellMenuItemSensitive("SCPCopy", 1);
  SetCellMenuItemSensitive("SCPViewFile", text && !value.empty() && !IsGeoRaster(value));
  int addToArea = 0;
  if (column >= 1) {
    // A GeoRaster cell needs a georid field to tell which raster is meant. Other texts count only
    // if they can be opened as a data set, so each update of this menu may try to open the named
    // file. Errors in that trial are kept from being fatal by IMPWithoutFatal.
    if (IsGeoRaster(value) && GDBGetFieldIndex(gdb, "georid") >= 0)
      addToArea = 1;
    else if (text && !value.empty())
      addToArea = IMPWithoutFatal([&] { return GDBTestOpen(value.c_str()); }) != 0;
  }
  // This entry is hidden when it does not apply, while the entries above stay visible and are
  // greyed.
  SetCellMenuItemVisible("SCPAddToArea", addToArea);
  if (GetDebugMode() != 0) SetCellMenuItemVisible("SCPSavePlumbrinProject", addToArea);
}

// ---- handlers ----

void YXTGDBTable::RecordPopupCB(XOMEvent* event) {
  auto* self = static_cast<YXTGDBTable*>(event->GetUserData());
  DebugOver(1, "Record Popup Selected.\n");
  const char* name = EntryName(event);
  // In the attribute window its own commands run, with their questions.
  auto* window = dynamic_cast<YXTSSWindow*>(self->GetWindow());
  // Names are compared without regard to case. A name that matches no branch runs nothing and only
  // forgets the clicked cell below.
  if (Named(name, "SRPSelectAll"))
    self->SelectAll();
  else if (Named(name, "SRPToggleSelected"))
    self->InvertSelection();
  else if (Named(name, "SRPClearSelected"))
    self->ClearSelection();
  else if (Named(name, "SRPAddNew") && window)
    window->RunCommand(YXTSSWindow::kAddRecord, 0, nullptr);
  else if (Named(name, "SRPAddNew"))
    self->AddNewRecord();
  else if (Named(name, "SRPDelete") && window)
    window->DeleteRecords();
  else if (Named(name, "SRPDelete"))
    self->DeleteRecords();
  // The clicked cell is valid for one command. From here on commands go back to the focus cell
  // until another click is recorded.
  self->clickedColumn = self->clickedRow = -1;
}

void YXTGDBTable::FieldPopupCB(XOMEvent* event) {
  auto* self = static_cast<YXTGDBTable*>(event->GetUserData());
  DebugOver(1, "Field Popup Selected\n");
  const char* name = EntryName(event);
  auto* window = dynamic_cast<YXTSSWindow*>(self->GetWindow());
  // Outside the attribute window the table is treated as the grid layout, so hiding works on
  // columns.
  const int layout = window ? window->IsTableDisplay() : 1;
  // Hiding and showing fields changes what the status bar reports. A table without an attribute
  // window or spreadsheet has no bar to update.
  auto status = [window] {
    if (window && window->GetSpreadSheet()) window->GetSpreadSheet()->UpdateStatusBar();
  };
  // SFPSortNone and SFPShowAll are answered here although kFieldEntries does not list them, so a
  // menu that carries such entries can use this handler.
  if (Named(name, "SFPSortNone")) {
    self->SortNone();
  } else if (Named(name, "SFPSortAscending")) {
    self->Sort(1, 0, nullptr);
  } else if (Named(name, "SFPSortDescending")) {
    self->Sort(0, 0, nullptr);
  } else if (Named(name, "SFPHide")) {
    self->HideFields(layout);
    status();
  } else if (Named(name, "SFPShowAll")) {
    self->ShowAllFields(layout);
    status();
  } else if (Named(name, "SFPDelete") && window) {
    window->DeleteFields();
  } else if (Named(name, "SFPDelete")) {
    self->DeleteField();
  } else if (Named(name, "SFPTableDefinition")) {
    self->OpenTableDefinition();
  }
  self->clickedColumn = self->clickedRow = -1;
}

void YXTGDBTable::CellPopupCB(XOMEvent* event) {
  auto* self = static_cast<YXTGDBTable*>(event->GetUserData());
  DebugOver(1, "Cell Popup Selected\n");
  const char* name = EntryName(event);
  // The arguments -1 and 0 mean the column of the current cell and the whole layer, not just the
  // present selection.
  if (Named(name, "SCPQueryByCurrent"))
    self->QueryByCurrent(0, -1, 0);
  else if (Named(name, "SCPQueryByExcludingCurrent"))
    self->QueryByCurrent(1, -1, 0);
  else if (Named(name, "SCPCut"))
    self->Cut();
  else if (Named(name, "SCPCopy"))
    self->Copy();
  else if (Named(name, "SCPPaste"))
    self->PasteText();
  else if (Named(name, "SCPViewFile"))
    self->ViewFile();
  else if (Named(name, "SCPAddToArea"))
    self->AddToArea();
  else if (Named(name, "SCPSavePlumbrinProject"))
    self->SaveMosaicProject();
  self->clickedColumn = self->clickedRow = -1;
}

// ---- commands ----

void YXTGDBTable::CommandCell(int* column, int* row) const {
  // Column and row fall back separately: with clicked column 3 and clicked row -1, the command
  // works on column 3 of the focus row. Commands that reset only the clicked column rely on this.
  int focusColumn = 0, focusRow = 0;
  GetFocusCell(&focusColumn, &focusRow);
  *column = clickedColumn != -1 ? clickedColumn : focusColumn;
  *row = clickedRow != -1 ? clickedRow : focusRow;
}

// Gives the new shape's id, or the negative result of a failed creation. Unlike DeleteRecords it
// neither rebuilds the row map nor draws.
int YXTGDBTable::AddNewRecord() {
  if (IsLayerInvalid()) return -1;
  GDBLayer_t* gdb = GetGDBLayerRef();
  const int id = layer->CreateShape(GDBGetFirst(gdb), nullptr);
  if (id < 0) return id;
  // The new record is given an empty shape. The shape is allocated here and stays ours after the
  // update, so it is freed here.
  GDBShape* empty = GDBShapeAlloc(gdb);
  layer->UpdateShape(id, empty);
  GDBShapeFree(gdb, empty);
  return id;
}

// Deletes the selected shapes, or the shape in the focus row when none is selected. The undo step
// is opened before the deletion so that the whole deletion can be undone as one step.
void YXTGDBTable::DeleteRecords() {
  if (IsLayerInvalid()) return;
  GDBLayer_t* gdb = GetGDBLayerRef();
  const int selected = std::max(0, GDBGetLayerSelectionCount(gdb));
  if (selected >= 2) {
    TYRNUndoManager::Get()->StartNewUndoStep("Delete multiple records", layer);
    const int* current = GDBGetLayerSelectionRef(gdb);
    // The ids are copied because the reference points into the layer's own selection, which the
    // next line clears before the shapes go.
    std::vector<int> ids(current, current + selected);
    GDBSetLayerSelection(gdb, nullptr, 0);
    layer->DeleteShapes(ids.data(), static_cast<int>(ids.size()));
  } else {
    TYRNUndoManager::Get()->StartNewUndoStep("Delete record", layer);
    int id = -1;
    if (selected == 1) {
      id = GDBGetLayerSelectionRef(gdb)[0];
    } else {
      int column = 0, row = 0;
      GetFocusCell(&column, &row);
      id = ShapeOfRow(row);
    }
    if (id != -1) layer->DeleteShape(id);
  }
  // The old row map still names the deleted shapes, so it is rebuilt first. The size follows from
  // the new map, and drawing comes last.
  BuildRowMap();
  ResizeToLayer();
  Draw(1);
}

void YXTGDBTable::DeleteField() {
  int column = 0, row = 0;
  CommandCell(&column, &row);
  if (IsLayerInvalid()) return;
  IMPError(-1, IMP_WARNING, "GDBDeleteField() for field %d is not implemented.\n", column);
  ResizeToLayer();
  Draw(1);
  clickedColumn = -1;
}

void YXTGDBTable::OpenTableDefinition() {
  int column = 0, row = 0;
  CommandCell(&column, &row);
  if (IsLayerInvalid()) return;
  // The dialog gets the field number, which is -1 when the command cell is in the id column. A
  // dialog with content lives on after this function, and only an empty one is deleted at once.
  auto* dialog = new TDSelect(GetWindow(), layer, "TableDefinition", column - 1, RasterChannel());
  if (dialog->IsEmpty()) delete dialog;
}

// Selects the shapes whose field equals the value in the current cell, or with exclude those where
// it differs. The value is turned into a query expression, except in the id column, which is no
// field and is handled by shape id.
void YXTGDBTable::QueryByCurrent(int exclude, int fieldColumn, int withinSelection) {
  if (IsLayerInvalid()) return;
  GDBLayer_t* gdb = GetGDBLayerRef();
  int column = 0, row = 0;
  CommandCell(&column, &row);
  clickedColumn = -1;
  // This branch is chosen by the command cell alone, even when the caller names another column in
  // fieldColumn.
  if (column == 0) {
    const char* text = static_cast<const char*>(GetCellValue(0, row, wuxText));
    const int id = ShapeOfRow(row);
    // A blank id cell or a row past the end clears the selection, with or without exclude.
    if (!text || !*text || id == -1) {
      GDBSetLayerSelection(gdb, nullptr, 0);
    } else if (!exclude) {
      GDBSetLayerSelection(gdb, &id, 1);
    } else {
      std::vector<int> others;
      // Starting from -1 walks through all shapes of the layer, and -1 again marks the end.
      for (int s = GDBGetNext(gdb, -1); s != -1; s = GDBGetNext(gdb, s))
        if (s != id) others.push_back(s);
      GDBSetLayerSelection(gdb, others.data(), static_cast<int>(others.size()));
    }
    clickedRow = -1;
    Draw(1);
    return;
  }
  // fieldColumn is a grid column, not a field: 3 means field 2. A value of 0 gives field -1, which
  // ends the command below.
  const int field = fieldColumn >= 0 ? fieldColumn - 1 : column - 1;
  const int id = ShapeOfRow(row);
  if (id == -1 || field < 0) return;
  const char* fieldName = GDBGetFieldName(gdb, field);
  std::string name = fieldName ? fieldName : "";
  // A field name with a blank must be quoted to stay one word in the expression: POP 90 becomes
  // "POP 90".
  if (name.find(' ') != std::string::npos) name = "\"" + name + "\"";
  const int type = GDBGetFieldType(gdb, field);
  const GDBField* value = GDBGetFieldValue(gdb, id, field);
  char number[64] = "";
  std::string shown;
  if (value && type == GDB_FIELD_FLOAT) {
    // A stored 0.5 is written as 0.500000, and 0.1234567 as 0.123457.
    snprintf(number, sizeof number, "%f", static_cast<double>(value->f));
    shown = number;
  } else if (value && type == GDB_FIELD_DOUBLE) {
    snprintf(number, sizeof number, "%f", value->d);
    shown = number;
  } else if (value && type == GDB_FIELD_INTEGER) {
    snprintf(number, sizeof number, "%d", value->i);
    shown = number;
  } else if (value && type == GDB_FIELD_STRING) {
    shown = value->s ? value->s : "";
  }
  // Only string values become quoted literals. A field NAME holding Bath gives NAME = 'Bath', an
  // integer field CODE holding 7 gives CODE = 7.
  std::string expression = type == GDB_FIELD_STRING ? name + " = " + QuotedLiteral(shown) : name + " = " + shown;
  if (exclude) expression = "not (" + expression + ")";
  int count = 0;
  int* found = nullptr;
  const int selected = std::max(0, GDBGetLayerSelectionCount(gdb));
  // With withinSelection set but nothing selected, the query falls through to the whole layer.
  if (selected > 0 && withinSelection) {
    // The query reads from a copy of the selected ids, not from the layer's own array.
    std::vector<int> input(GDBGetLayerSelectionRef(gdb), GDBGetLayerSelectionRef(gdb) + selected);
    found = GDBQuery(gdb, &count, input.data(), static_cast<int>(input.size()), expression.c_str());
  } else {
    // Clearing first means that a query without a result array leaves nothing selected. In the
    // branch above, the old selection stays in that case.
    GDBSetLayerSelection(gdb, nullptr, 0);
    found = GDBQuery(gdb, &count, nullptr, 0, expression.c_str());
  }
  if (found) GDBSetLayerSelection(gdb, found, count);
  // The result array belongs to the caller of GDBQuery. It is freed only after the selection has
  // been set from it, and freeing null does nothing.
  free(found);
  clickedRow = -1;
  Draw(1);
}

void YXTGDBTable::PasteText() {
  DebugOver(1, "In YXTGDBTable::PasteText \n");
  Paste();
}

void YXTGDBTable::ViewFile() {
  int column = 0, row = 0;
  CommandCell(&column, &row);
  clickedColumn = -1;
  // Reads the text the grid shows, so the id column and unsaved display formatting go the same way
  // as any field.
  const char* cell = static_cast<const char*>(GetCellValue(column, row, wuxText));
  const std::string text = Trimmed(cell);
  if (text.empty()) return;
  // The expanded name is a separate allocation to be freed here. When there is none, the text is
  // used as it stands.
  char* globbed = IMPGlobber(text.c_str(), 0, 0);
  const std::string path = globbed ? globbed : text;
  free(globbed);
  // A cell names a document to look at: an empty file is not worth a
  // viewer, and a program named in a cell is never started from here.
  struct stat status {};
  // The file counts as existing under either spelling, and the expanded one is preferred for the
  // checks and messages that follow.
  const int exists = DKCheck(path.c_str()) || DKCheck(text.c_str());
  const std::string existing = DKCheck(path.c_str()) ? path : text;
  if (exists && DKSize(existing.c_str()) == 0) return Warning("@FileEmpty:File is empty:", existing.c_str());
  // Directories usually carry the execute permission too, so the test asks for a regular file and
  // lets them through.
  if (exists && stat(existing.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(existing.c_str(), X_OK) == 0)
    return Warning("@CannotOpenFile:Cannot open file:", existing.c_str());
  // The text is tried as written first, then in its expanded form if that differs. This also
  // happens when no such file exists, and the missing file is reported only after the attempts
  // have failed.
  if (IMPStart(nullptr, text.c_str(), nullptr, nullptr)) return;
  if (path != text && IMPStart(nullptr, path.c_str(), nullptr, nullptr)) return;
  if (!exists) return Warning("@FileNotExist:File does not exist:", path.c_str());
  Warning("@CannotOpenFile:Cannot open file:", existing.c_str());
}

// The name the project's file manager holds comes first, and the name of the open file handle is
// the fallback. Without a layer or a handle the result is empty.
std::string YXTGDBTable::LayerFileName() const {
  if (!layer || !layer->GetGDBLayer()) return "";
  FMFileManager* files = GetProjectFileManager();
  FILE* fp = GDBLayer2fp(layer->GetGDBLayer());
  const int fileId = files && fp ? files->GetFileIdOfHandle(fp) : -1;
  const char* name = fileId >= 0 ? files->GetFileName(fileId) : nullptr;
  if (!name && fp) name = fp2filename(fp);
  return name ? name : "";
}

std::string YXTGDBTable::GeoRasterName(int georid) const {
  char name[4096];
  // With the layer file /data/a.pix and georid 3 this gives "/data/a.pix W=georid=3". A longer
  // result than the buffer holds is cut off at 4095 characters.
  snprintf(name, sizeof name, "%s W=%s=%d", LayerFileName().c_str(), "georid", georid);
  return name;
}

// Opens data sets in the application: those of the selected rows if there is a selection,
// otherwise the one named by the command cell.
void YXTGDBTable::AddToArea() {
  if (IsLayerInvalid()) return;
  GDBLayer_t* gdb = GetGDBLayerRef();
  int column = 0, row = 0;
  CommandCell(&column, &row);
  GDBSetCurrentAreaHasFixedExtents(0);
  TKVApp* app = GetTKVApp();
  auto open = [app](const std::string& name) {
    if (app) app->OpenFile(name.c_str());
  };
  const int georid = GDBGetFieldIndex(gdb, "georid");
  // Without a georid field the shape id itself serves as the raster's number.
  auto georidOf = [&](int id) { return georid >= 0 ? static_cast<int>(GDBGetValue(gdb, id, georid)) : id; };
  const int selected = std::max(0, GDBGetLayerSelectionCount(gdb));
  if (selected > 0) {
    // Copied before anything is opened, so the loop below does not depend on the layer's selection
    // array staying as it is.
    std::vector<int> ids(GDBGetLayerSelectionRef(gdb), GDBGetLayerSelectionRef(gdb) + selected);
    const bool rowSelected = std::find(ids.begin(), ids.end(), row + 1) != ids.end();
    if (!rowSelected &&
        PopupQuestion(NLSLookup("@SelImage:Do you want to see the GeoRaster(s) from the selected row(s)?\n"), "@@No",
                      "@@Yes", nullptr) == 1) {
      open(GeoRasterName(row + 1));
      return;
    }
    for (int id : ids) open(GeoRasterName(georidOf(id)));
    return;
  }
  // Nothing is selected, so the cell decides. The id column and rows past the end name no data set
  // and are ignored.
  const int id = ShapeOfRow(row);
  if (id == -1 || column < 1) return;
  const std::string value = Trimmed(GDBGetValueString(gdb, id, column - 1));
  // The word GeoRaster stands for a raster inside the layer's own file and is turned into a data
  // set name. Any other text is passed on as the file to open.
  open(IsGeoRaster(value) ? GeoRasterName(georidOf(id)) : value);
}
