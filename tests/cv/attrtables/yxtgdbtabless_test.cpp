/*
 * Checks the spreadsheet-like grid: finding and replacing text, showing the selected records
 * alone, turning the grid to show one record, and switching menu entries on and off. In table
 * display a row is a record; in record display the grid has one column of values, with the ShapeID
 * in row 0 and field f in row f + 1. Searches and replacements depend on the focus cell, so the
 * tests set it first. Questions to the user are answered in advance with PushResponse, and other
 * dialogs are caught by a recording function instead of being shown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "attrtablefixture.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/shapeselected.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "platform/nw/nwtest.h"
#include "wux/display.h"
#include "wux/menu.h"

namespace yxtgdbtabless_test {
namespace {

using attrtabletest::kCount;
using attrtabletest::kName;
using SheetTest = attrtabletest::AttrTableTest<YXTGDBTableSS>;

// Keeps the title and first line of every dialog the grid shows; answers
// with what the test pushed.
std::vector<std::string> gDialogs;
// Stores "title|first line", with an empty part for a missing title or line, and answers 1 as if
// the first button had been pressed.
int RecordDialog(WUXDisplay*, WUXDialogType, const char* title, char** lines, char**, int) {
  gDialogs.push_back(std::string(title ? title : "") + "|" + (lines && lines[0] ? lines[0] : ""));
  return 1;
}

// The member initialiser installs the recorder and keeps the former function before the
// constructor body empties the list. The destructor puts the former one back, so a test that ends
// early does not leave the recorder in place.
struct Dialogs {
  WUXDialogShower former = WUXSetDialogShower(RecordDialog);
  Dialogs() { gDialogs.clear(); }
  ~Dialogs() { WUXSetDialogShower(former); }
};

TEST(YXTGDBTableSSText, MatchAndReplaceRules) {
  struct Case {
    const char* cell;
    int ignoreCase, partial;
    int matches;
  } cases[] = {{"abc", 0, 0, 1},   {"abcd", 0, 0, 0},  {"ABC", 0, 0, 0},  {"ABC", 1, 0, 1},
               {"xabcx", 0, 1, 1}, {"xABCx", 0, 1, 0}, {"xABCx", 1, 1, 1}};
  // The cases show that the two switches are independent: "xABCx" matches "abc" only when case is
  // ignored and a partial match is allowed.
  for (const Case& c : cases)
    EXPECT_EQ(YXTGDBTableSS::CellMatches(c.cell, "abc", c.ignoreCase, c.partial), c.matches) << c.cell;
  // A cell without text matches nothing, even when a partial match would do.
  EXPECT_EQ(YXTGDBTableSS::CellMatches(nullptr, "abc", 0, 1), 0);
  // With partial matching each occurrence is replaced, so the three letters a of "banana" give
  // "bbnbnb". The caller frees the result.
  char* replaced = YXTGDBTableSS::ReplaceInText("banana", "a", "b", 0, 1);
  EXPECT_STREQ(replaced, "bbnbnb");
  free(replaced);
  // Without partial matching the whole cell would have to equal "a". It does not, and null reports
  // that there is nothing to replace.
  EXPECT_EQ(YXTGDBTableSS::ReplaceInText("banana", "a", "b", 0, 0), nullptr);
}

TEST_F(SheetTest, FindTrimsCellsAndGoesFullCircleOnItsOnlyMatch) {
  AddShape(" abc ", 1, 1);
  AddShape("abcd", 2, 2);
  MakeTable();
  Dialogs dialogs;
  table->SetFocusRect(1, 0);
  int column = -1, row = -1;
  // The first search may stop at the focus cell itself: " abc " matches once its blanks are
  // trimmed, while "abcd" is not a whole match.
  EXPECT_EQ(table->Find("abc", 0, 0, 0, 0, 0, 1), 1);
  table->GetFocusCell(&column, &row);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(row, 0);
  EXPECT_TRUE(gDialogs.empty());
  // The second search goes round the table and comes back to the same cell. It still counts as
  // found, but the user is told that the table has been searched.
  EXPECT_EQ(table->Find("abc", 0, 0, 0, 0, 0, 1), 1);
  EXPECT_EQ(gDialogs, (std::vector<std::string>{"Find Results|Finished searching table."}));
  // A further search finds the cell again without repeating the message, so the number of dialogs
  // stays at 1.
  EXPECT_EQ(table->Find("abc", 0, 0, 0, 0, 0, 1), 1);
  EXPECT_EQ(gDialogs.size(), 1u);
  table->GetFocusCell(&column, &row);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(table->Find("zzz", 0, 0, 0, 1, 0, 1), 0);
  EXPECT_EQ(gDialogs.back(), "Find Results|Cannot find the string:  'zzz'");
}

TEST_F(SheetTest, ReplaceWritesOneCellAndRefusedValuesAreReported) {
  const int a = AddShape("banana", 1, 1), b = AddShape("cab", 2, 2);
  MakeTable();
  Dialogs dialogs;
  table->SetFocusRect(1, 0);
  // Replace changes the focus cell and no other: all three letters a in "banana" go, while "cab"
  // in the next row also holds one and stays. The write is one undo step.
  table->Replace("a", 0, 1, 0, 0, "b");
  EXPECT_EQ(Value(a, kName), "bbnbnb");
  EXPECT_EQ(Value(b, kName), "cab");
  ASSERT_EQ(manager->Undo(), 1);
  EXPECT_EQ(Value(a, kName), "banana");

  // Not a number: the integer field keeps its value.
  table->SetFocusRect(2, 0);
  table->Replace("1", 0, 0, 0, 0, "one");
  EXPECT_EQ(Value(a, kCount), "1");
  ASSERT_FALSE(gDialogs.empty());
  // The title and the separator are the first 13 characters; the rest of the message is left open.
  EXPECT_EQ(gDialogs.back().substr(0, 13), "Invalid Data|");
}

TEST_F(SheetTest, ReplaceAllAsksWithoutHighlightedFieldsAndStopsAtARefusal) {
  const int a = AddShape("2", 2, 1), b = AddShape("x2", 2, 2), c = AddShape("2", 2, 3);
  MakeTable();
  Dialogs dialogs;
  // Answer 2 turns the question down, so nothing may be written. Answer 1 further down lets the
  // same call go ahead.
  WUXDisplay::PushResponse(2);
  table->ReplaceAll("2", 0, 0, 1, 0, "7");
  EXPECT_EQ(Value(a, kName), "2");
  EXPECT_EQ(Value(a, kCount), "2");
  WUXDisplay::PushResponse(1);
  table->ReplaceAll("2", 0, 0, 1, 0, "7");
  // Whole cells are compared, in text and integer fields alike, so "2" becomes "7" in both columns
  // while "x2" is left as it is.
  for (int id : {a, c}) {
    EXPECT_EQ(Value(id, kName), "7");
    EXPECT_EQ(Value(id, kCount), "7");
  }
  EXPECT_EQ(Value(b, kName), "x2");

  // A refused replacement stops the run; what was written stays.
  table->ReplaceAll("7", 0, 0, 0, 0, "seven");
  // Name of the first record takes the new text, then its integer Count refuses it. The run ends
  // there, so the third record is not reached and keeps "7".
  EXPECT_EQ(Value(a, kName), "seven");
  EXPECT_EQ(Value(a, kCount), "7");
  EXPECT_EQ(Value(c, kName), "7");
}

TEST_F(SheetTest, SelectedOnlyModeRowsAndMoves) {
  const int a = AddShape("a", 1, 1), b = AddShape("b", 2, 2), c = AddShape("c", 3, 3);
  MakeTable();
  // With nothing selected this mode has no rows. Moving to the next or previous selected record
  // must cope with that and leave no current shape.
  table->ToggleAllOrSelectedRecords();
  EXPECT_EQ(table->GetRows(), 0);
  table->GoToNextSelected();
  table->GoToPreviousSelected();
  EXPECT_EQ(table->GetCurrentShape(), -1);
  table->ToggleAllOrSelectedRecords();

  // The current record b is not selected: the next selected one, wrapping.
  const int selected[] = {a};
  GDBSetLayerSelection(gdb, selected, 1);
  table->SetCurrentShape(b);
  table->ToggleAllOrSelectedRecords();
  EXPECT_EQ(table->GetCurrentShape(), a);
  EXPECT_EQ(table->GetRows(), 1);
  EXPECT_EQ(table->RowOfShape(a), 0);
  // In this mode a shape outside the selection has no row, hence -1; with all records shown, an
  // unknown id is moved to the nearest end instead.
  EXPECT_EQ(table->RowOfShape(c), -1);
  table->ToggleAllOrSelectedRecords();

  // All records: below the first entry row 0, above the last the last row.
  EXPECT_EQ(table->RowOfShape(c), 2);
  // The expression gives an id below any in the table, for example -2 when a is 0.
  EXPECT_EQ(table->RowOfShape(std::min(a, 0) - 2), 0);
  EXPECT_EQ(table->RowOfShape(c + 10), 2);
}

TEST_F(SheetTest, SelectedOnlyPagesFollowTheSelectionAndTheOrderBetweenFetches) {
  const int a = AddShape("a", 3, 1), b = AddShape("b", 2, 2), c = AddShape("c", 1, 3);
  MakeTable();
  const int first[] = {a, c};
  GDBSetLayerSelection(gdb, first, 2);
  table->ToggleAllOrSelectedRecords();
  Fetch(0, 0, 2, 2);
  EXPECT_EQ(Text(1, 0), "a");
  EXPECT_EQ(Text(1, 1), "c");
  const int second[] = {b, c};
  // The selection is replaced without leaving the mode, so the next fetch must read it anew and
  // not use the rows of the former page.
  GDBSetLayerSelection(gdb, second, 2);
  Fetch(0, 0, 2, 2);
  EXPECT_EQ(Text(1, 0), "b");
  EXPECT_EQ(Text(1, 1), "c");
  const int byCount[] = {kCount + 1};
  // Ascending by Count puts c (1) before b (2), so the sort order has to apply to the selected
  // rows as well.
  table->Sort(1, 1, byCount);
  Fetch(0, 0, 2, 2);
  EXPECT_EQ(Text(1, 0), "c");
  EXPECT_EQ(Text(1, 1), "b");
}

TEST_F(SheetTest, RecordDisplayAsksBeforeSearchingEverything) {
  AddShape("abc", 1, 1);
  MakeTable();
  table->ToggleDisplayMode();
  EXPECT_FALSE(table->IsTableDisplay());
  EXPECT_EQ(table->GetColumns(), 1);
  // Four rows: the ShapeID and the three fields.
  EXPECT_EQ(table->GetRows(), 4);
  Dialogs dialogs;
  // Answer 2 declines to search beyond the current record, so Find returns 0 although the text is
  // there.
  WUXDisplay::PushResponse(2);
  EXPECT_EQ(table->Find("abc", 0, 0, 1, 0, 0, 1), 0);
  ASSERT_EQ(gDialogs.size(), 0u) << "a pushed answer shows nothing";
  WUXDisplay::PushResponse(1);
  EXPECT_EQ(table->Find("abc", 0, 0, 1, 0, 0, 1), 1);
  // The current field counts like the rows do, with the ShapeID as 0, so 1 is Name.
  EXPECT_EQ(table->GetCurrentField(), 1);
}

TEST_F(SheetTest, RecordDisplayProtectsTheShapeIdAndReadOnlyFields) {
  const int id = AddShape("a", 1, 1);
  // Read-only is set before the grid is made; the Count row must then refuse edits just as the
  // ShapeID row does.
  GDBSetFieldReadOnly(gdb, kCount, 1);
  MakeTable();
  table->SetCurrentShape(id);
  table->ToggleDisplayMode();
  Fetch(0, 0, 1, 4);
  EXPECT_EQ(Text(0, 0), std::to_string(id));
  EXPECT_EQ(Text(0, 1), "a");
  EXPECT_EQ(table->GetCellValue(0, 0, wuxIsEditable), nullptr);
  EXPECT_NE(table->GetCellValue(0, 1, wuxIsEditable), nullptr);
  EXPECT_EQ(table->GetCellValue(0, 2, wuxIsEditable), nullptr);
  // The focused ShapeID heading is red, a free field's pale yellow.
  window_->Popup(0, static_cast<const WUXArray*>(nullptr));
  // Puts the focus on the row, redraws, and lets the window and the queue settle before reading
  // the pixmap. The colour comes from one pixel, 3 in from the right edge of the heading at half
  // its height.
  auto heading = [&](int row) {
    table->SetFocusRect(0, row);
    table->Draw(1);
    NWTestPumpUntilIdle(1000);
    dispatcher.DispatchLoop(EvLow);
    XOMRect r;
    table->GetCellRect(-1, row, &r);
    return Back(table->GetPixmap(), r.x + r.width - 3, r.y + r.height / 2);
  };
  // Red marks the focused heading of a value that cannot be edited: the ShapeID in row 0 and the
  // read-only Count in row 2.
  EXPECT_EQ(heading(0), 0xFF0000u);
  EXPECT_EQ(heading(2), 0xFF0000u);
  EXPECT_EQ(heading(1), 0xFFFF40u);
  // A click on the ShapeID heading selects the record, a second one not.
  for (int expected : {1, 0}) {
    XOMRect r;
    table->GetCellRect(0, -1, &r);
    WUXButtonPressEvent press;
    press.x = r.x + r.width / 2;
    press.y = r.y + r.height / 2;
    press.button = 1;
    // The press is handed straight to the handler, aimed at the middle of the cell. Two equal
    // presses must select the record and then release it.
    table->RecordDisplayButton(&press);
    EXPECT_EQ(GDBIsShapeSelected(gdb, id), expected);
  }
  // An edit in a field row goes to that field of the current record.
  Edit(0, 1, "b");
  EXPECT_EQ(Value(id, kName), "b");
}

TEST_F(SheetTest, TurningTheGridKeepsTheHighlightedFieldsAndTheSelection) {
  const int a = AddShape("a", 1, 1);
  AddShape("b", 2, 2);
  MakeTable();
  GDBSetLayerSelection(gdb, &a, 1);
  // Columns 1 and 3 are highlighted by their headings. Turning the grid must make them rows 1 and
  // 3, and turning it back must restore the columns.
  table->SetHighlight(1, -1, 1, 1, 0, 0);
  table->SetHighlight(3, -1, 1, 1, 0, 0);
  table->SetCurrentShape(a);
  table->ToggleDisplayMode();
  for (int row = 0; row < 4; ++row) EXPECT_EQ(table->IsHighlighted(-1, row) != 0, row == 1 || row == 3) << row;
  // The corner heads the field names, the column the values.
  Fetch(-1, -1, 1, 1);
  EXPECT_EQ(Text(-1, -1), "Field Name");
  Fetch(0, -1, 1, 1);
  EXPECT_EQ(Text(0, -1), "Value");
  table->ToggleDisplayMode();
  for (int column = 0; column < 4; ++column)
    EXPECT_EQ(table->IsHighlighted(column, -1) != 0, column == 1 || column == 3) << column;
  EXPECT_EQ(GDBGetLayerSelectionCount(gdb), 1);
  EXPECT_TRUE(GDBIsShapeSelected(gdb, a));
}

// It is the presence of this function in the driver's table that counts; the test never chooses
// the Delete entry.
int DeleteNoField(GDBLayer_t*, const char*) { return 0; }

TEST_F(SheetTest, MenuEntriesFollowTheSelectionTheDriverAndTheCellValue) {
  IDBRegister();
  const std::string data = home.file("probe.zyq"), text = home.file("notes.txt"), colon = home.file("ORA:probe.zyq");
  GDBClose(GDBCreate(GDB_FORMAT_NATIVE, data.c_str(), 4, 4, 0, 1, "BAND"));
  // This is a real data set under a name with a colon. Its Add entry stays off further down
  // although the content would qualify, which shows that the name alone rules it out.
  GDBClose(GDBCreate(GDB_FORMAT_NATIVE, colon.c_str(), 4, 4, 0, 1, "BAND"));
  FILE* fp = fopen(text.c_str(), "w");
  fputs("not a data set\n", fp);
  fclose(fp);
  const int a = AddShape("plain", 1, 1);
  AddShape("b", 2, 2);
  MakeTable();
  // Gives the named entry, adding it to the menu if it is not there yet, so that the update
  // methods have something to switch.
  auto entry = [&](WUXPopupItem* menu, const char* name) {
    WUXElement* found = menu->FindElement(name);
    return found ? found : new WUXMenuItem(menu, name, wuxEnd);
  };
  auto sensitive = [&](WUXPopupItem* menu, const char* name) { return entry(menu, name)->IsSensitive(); };
  for (const char* name : {"SRPSelectAll", "SRPToggleSelected", "SRPClearSelected", "SRPAddNew", "SRPDelete"})
    entry(table->GetRecordMenu(), name);
  for (const char* name : {"SCPQueryByCurrent", "SCPCut", "SCPViewFile", "SCPAddToArea"})
    entry(table->GetCellMenu(), name);
  entry(table->GetFieldMenu(), "SFPDelete");

  table->UpdateRecordMenu();
  EXPECT_TRUE(sensitive(table->GetRecordMenu(), "SRPSelectAll"));
  EXPECT_FALSE(sensitive(table->GetRecordMenu(), "SRPClearSelected"));
  EXPECT_FALSE(sensitive(table->GetRecordMenu(), "SRPDelete"));
  EXPECT_FALSE(sensitive(table->GetRecordMenu(), "SRPAddNew")) << "the memory driver's shapes carry geometry";
  // Shape ids run on from each other here, so a + 1 is the second record. With both selected there
  // is nothing left for Select All to do.
  const int both[] = {a, a + 1};
  GDBSetLayerSelection(gdb, both, 2);
  table->UpdateRecordMenu();
  EXPECT_FALSE(sensitive(table->GetRecordMenu(), "SRPSelectAll"));
  EXPECT_TRUE(sensitive(table->GetRecordMenu(), "SRPClearSelected"));
  EXPECT_TRUE(sensitive(table->GetRecordMenu(), "SRPDelete"));
  // A locked selection must not be changed from the menu, so the toggle entry goes off. The lock
  // is lifted again for the checks that follow.
  GDBSetLockLayerSelectionStatus(gdb, 1);
  table->UpdateRecordMenu();
  EXPECT_FALSE(sensitive(table->GetRecordMenu(), "SRPToggleSelected"));
  GDBSetLockLayerSelectionStatus(gdb, 0);

  // A driver of tables without geometry that deletes fields.
  GDBInfo_s* shared = gdb->psInfo;
  // The driver's table is shared, so a copy is changed instead. The pointer must go back to the
  // shared one before the copy goes out of scope.
  GDBInfo_s own = *shared;
  own.Caps.HasGeometry = 0;
  own.DeleteField = DeleteNoField;
  gdb->psInfo = &own;
  table->UpdateRecordMenu();
  table->UpdateFieldMenu(2);
  EXPECT_TRUE(sensitive(table->GetRecordMenu(), "SRPAddNew"));
  EXPECT_TRUE(sensitive(table->GetFieldMenu(), "SFPDelete"));
  table->UpdateFieldMenu(0);
  EXPECT_FALSE(sensitive(table->GetFieldMenu(), "SFPDelete")) << "the ShapeID is no field to delete";
  gdb->psInfo = shared;

  // The cell menu: the value of the current record names a data file only
  // when it is one on this machine; a connection-like name is not probed.
  struct Case {
    std::string value;
    int position, viewFile, addToArea;
  } cases[] = {{"plain", 1, 1, 0},         {data, 1, 1, 1},        {text, 1, 1, 0},
               {colon, 1, 1, 0},           {"GeoRaster", 1, 0, 1}, {"plain", 0, 0, 1},
               {"plain", kCount + 1, 0, 0}};
  table->SetCurrentShape(a);
  for (const Case& c : cases) {
    // Each case writes its value into Name and then asks about a position: 0 is the ShapeID and
    // kCount + 1 the integer field. The notes file exists but is no data set, so it can be viewed
    // but not added.
    GDBSetValueString(gdb, a, kName, c.value.c_str());
    table->UpdateCellMenu(c.position);
    EXPECT_EQ(sensitive(table->GetCellMenu(), "SCPViewFile"), c.viewFile) << c.value << " " << c.position;
    EXPECT_EQ(sensitive(table->GetCellMenu(), "SCPAddToArea"), c.addToArea) << c.value << " " << c.position;
    EXPECT_EQ(sensitive(table->GetCellMenu(), "SCPCut"), c.position != 0);
  }
}

TEST_F(SheetTest, RecordDisplayFitsTheValueColumnAndNamesTheCellFile) {
  const int a = AddShape("a value much longer than the heading", 1, 1);
  GDBAddField(gdb, "Hidden", GDB_FIELD_STRING, nullptr);
  GDBSetValueString(gdb, a, 3, "an even longer value that is hidden from view, so it counts for nothing");
  // The added field has index 3, after Name, Count and Area. Its value is the longest of the
  // record, so the fit would come out too wide if hidden fields were measured.
  GDBSetFieldHidden(gdb, 3, 1);
  MakeTable();
  table->SetCurrentShape(a);
  table->ToggleDisplayMode();
  int w = 0, h = 0;
  WUXStringSize(table, "a value much longer than the heading", &w, &h, -1);
  table->SetWidth(0, w + 2 * table->GetMarginWidth());
  // The expected width is set by hand and read back, so both sides of the later comparison are
  // content widths. The column is then narrowed to 5 to make sure the fit has work to do.
  const int fitted = table->GetContentWidth(0);
  table->SetWidth(0, 5);
  table->AutoFitRecordColumn();
  EXPECT_EQ(table->GetContentWidth(0), fitted);

  // The focus field's value is the name; a GeoRaster value needs the
  // layer's file, which this layer has not.
  table->SetFocusRect(0, kName + 1);
  EXPECT_EQ(table->CellFileName(), "a value much longer than the heading");
  GDBSetValueString(gdb, a, kName, "GeoRaster");
  EXPECT_EQ(table->CellFileName(), "");
  table->SetFocusRect(0, 0);
  EXPECT_EQ(table->CellFileName(), "") << "the ShapeID row names no file";
  table->ToggleDisplayMode();
  table->SetFocusRect(1, 0);
  EXPECT_EQ(table->CellFileName(), "") << "table display opens through the table's own command";
}

}  // namespace
}  // namespace yxtgdbtabless_test
