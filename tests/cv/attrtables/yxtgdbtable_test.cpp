/*
 * Checks the attribute grid by driving it as a user and the map would, then reading back its
 * cells, its layer and the files behind it. Column 0 holds the ShapeID, field f sits in column f +
 * 1, and row -1 holds the headings. The tests add shapes or set field properties, call MakeTable,
 * and Fetch a block before reading cells with Text. Layer events wait in the dispatcher's queue,
 * so a test has to dispatch before it looks at their effect. Tests that use a file of their own
 * detach the grid from the layer before closing it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "attrtablefixture.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdbfrmts/ggj/ggj.h"
#include "base/gdbfrmts/shp/shp.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/xom/containers.h"
#include "cv/mapmodel/shapeevents.h"
#include "platform/nw/nwtest.h"
#include "wux/yxt/yxtresources.h"

namespace yxtgdbtable_test {
namespace {

using attrtabletest::kArea;
using attrtabletest::kCount;
using attrtabletest::kName;
using GDBTableTest = attrtabletest::AttrTableTest<YXTGDBTable>;

TEST_F(GDBTableTest, FetchFillsHeadingsAndOnlyTheAskedRows) {
  for (int i = 0; i < 6; ++i) AddShape("n", i, i);
  MakeTable();
  EXPECT_EQ(table->GetColumns(), 4);
  EXPECT_EQ(table->GetRows(), 6);
  Fetch(0, -1, 4, 1);
  EXPECT_EQ(Text(0, -1), "ShapeID");
  EXPECT_EQ(Text(2, -1), "Count");
  // The arguments are first column, first row, number of columns and number of rows. Two rows from
  // row 2 cover rows 2 and 3, which is why row 4 still reads as empty text below.
  Fetch(0, 2, 4, 2);
  EXPECT_EQ(table->GetFetchedFirstRow(), 2);
  EXPECT_EQ(table->GetFetchedLastRow(), 3);
  EXPECT_EQ(Text(0, 2), "2");
  EXPECT_EQ(Text(2, 3), "3");
  EXPECT_EQ(Text(2, 4), "");
  // A null answer for wuxIsEditable means the cell cannot be edited; here it is a ShapeID cell.
  EXPECT_EQ(table->GetCellValue(0, 2, wuxIsEditable), nullptr);

  // The row-to-shape rule clips at both ends.
  EXPECT_EQ(table->RowToShapeId(99, 0), table->RowToShapeId(5, 0));
  EXPECT_EQ(table->RowToShapeId(-3, 0), table->RowToShapeId(0, 0));
}

TEST_F(GDBTableTest, ValuesShowLinksNoDataAndTrimmedText) {
  AddShape("  www.Example.org ", 1, 1);
  AddShape("nodata", 2, 2);
  AddShape("plain", 3, 3);
  MakeTable();
  Fetch(0, 0, 4, 3);
  EXPECT_EQ(Text(1, 0), "www.Example.org");
  // A cell with no colour of its own answers null, which becomes 0xFFFFFFFF here to keep it apart
  // from the colours expected below.
  auto colour = [&](int row) {
    auto* c = static_cast<XOMColor*>(table->GetCellValue(1, row, wuxForeground));
    return c ? Rgb(*c) : 0xFFFFFFFFu;
  };
  EXPECT_EQ(colour(0), 0x0000FFu);
  // Holds when the colour has no bits outside 0x808080, so each channel is 0 or 0x80. 0x808080 and
  // 0x800000 would pass; the link's 0x0000FF would not.
  EXPECT_EQ(colour(1), 0x808080u & colour(1)) << std::hex << colour(1);
  EXPECT_NE(colour(1), 0xFFFFFFFFu);
  EXPECT_EQ(colour(2), 0xFFFFFFFFu);
}

TEST_F(GDBTableTest, EditsAreValidatedAndUndoable) {
  const int id = AddShape("old", 4, 1.5);
  MakeTable();
  Fetch(0, 0, 4, 1);

  // A word is no integer: nothing is written.
  Edit(kCount + 1, 0, "many");
  EXPECT_EQ(Value(id, kCount), "4");

  // The blanks around the typed text are dropped before it is stored, and one undo step brings the
  // former value back.
  Edit(kName + 1, 0, "  new ");
  EXPECT_EQ(Value(id, kName), "new");
  ASSERT_EQ(manager->Undo(), 1);
  EXPECT_EQ(Value(id, kName), "old");

  // Two typed quote characters stand for an empty text, so the field ends up empty rather than
  // holding the quotes.
  Edit(kName + 1, 0, "\"\"");
  EXPECT_EQ(Value(id, kName), "");
  GDBSetFieldNoDataValue(gdb, kCount, "-9");
  for (const char* typed : {"NODATA", ""}) {
    SCOPED_TRACE(typed);
    // Writing 7 first makes the next edit a real change. Without it the second pass would find the
    // -9 left by the first and prove nothing.
    Edit(kCount + 1, 0, "7");
    Edit(kCount + 1, 0, typed);
    EXPECT_EQ(GDBGetValue(gdb, id, kCount), -9.0);
    EXPECT_EQ(Value(id, kCount), "NoData");
  }
}

TEST_F(GDBTableTest, SortByTwoColumnsThenShapeIdAndBackToIdOrder) {
  const int a = AddShape("b", 1, 1), b = AddShape("a", 2, 1), c = AddShape("a", 1, 1), d = AddShape("a", 1, 1);
  MakeTable();
  const int keys[] = {kName + 1, kCount + 1};
  // The first argument is 1 for ascending and 0 for descending, followed by the number of keys and
  // their grid columns. Three records share the name "a": c and d have count 1 and b has 2, so c,
  // d, b come before a, whose name is "b". The tie between c and d goes to the lower id.
  table->Sort(1, 2, keys);
  EXPECT_EQ(Order(), (std::vector<int>{c, d, b, a}));
  // Descending turns the tie on the shape id round as well, so the result is the exact reverse: a,
  // b, d, c.
  table->Sort(0, 2, keys);
  EXPECT_EQ(Order(), (std::vector<int>{a, b, d, c}));
  // A real key with equal values falls to the shape id.
  const int area[] = {kArea + 1};
  table->Sort(1, 1, area);
  EXPECT_EQ(Order(), (std::vector<int>{a, b, c, d}));
  // A record given no text holds an empty one, the smallest text.
  const int e = GDBCreateShape(gdb, -1);
  // The same new shape is announced twice, yet the table must gain one row: 5 in total, not 6.
  for (int r = 0; r < 2; ++r) layer->SendEvent(new VLYRShapeCreatedEvent(layer, e, -1, nullptr));
  // Stops as soon as the row count leaves 4, and gives up after 20 dispatches so that a lost event
  // fails the test instead of hanging it.
  for (int i = 0; i < 20 && table->GetRowCount() == 4; ++i) dispatcher.Dispatch(EvLow);
  ASSERT_EQ(table->GetRowCount(), 5);
  const int name[] = {kName + 1};
  table->Sort(1, 1, name);
  EXPECT_EQ(Order(), (std::vector<int>{e, b, c, d, a}));
  table->Sort(0, 1, name);
  EXPECT_EQ(Order(), (std::vector<int>{a, d, c, b, e}));
  table->SortNone();
  EXPECT_EQ(table->GetSortState(), 0);
  EXPECT_EQ(Order(), (std::vector<int>{a, b, c, d, e}));
}

TEST_F(GDBTableTest, ClearSelectionEmptiesTheLayerEvenWithNoRowFetched) {
  for (int i = 0; i < 3; ++i) AddShape("n", i, i);
  MakeTable();
  // The ends may come in either order: 2 to 1 selects rows 1 and 2. No Fetch has run, so selecting
  // and clearing must work without fetched cells.
  table->SelectRowRange(2, 1);
  EXPECT_EQ(GDBGetLayerSelectionCount(gdb), 2);
  table->ClearSelection();
  EXPECT_EQ(GDBGetLayerSelectionCount(gdb), 0);
  table->ToggleRowSelection(0);
  // The focus starts one row below the selected row 0, so going to the previous selected row has
  // to land on row 0.
  table->SetFocusRect(0, 1);
  table->GoToPreviousSelected();
  int column = -1, row = -1;
  table->GetFocusCell(&column, &row);
  EXPECT_EQ(row, 0);
}

TEST_F(GDBTableTest, LayerEventsRedrawOnceAndFollowFieldsAndDestruction) {
  AddShape("n", 1, 1);
  MakeTable();
  const int before = table->GetStoredWidthCount();
  GDBAddField(gdb, "Extra", GDB_FIELD_STRING, nullptr);
  // Three events for one change: the grid is expected to handle them in a single pass, and until
  // something is dispatched it still shows its 4 columns.
  for (int i = 0; i < 3; ++i) layer->SendEvent(new VLYRShapeModifiedEvent(layer, 0, -1, nullptr));
  EXPECT_EQ(table->GetColumns(), 4) << "the events wait in the queue";
  for (int i = 0; i < 50 && table->GetColumns() == 4; ++i) dispatcher.Dispatch(EvLow);
  // The first delivery took the other two off the queue.
  std::unique_ptr<XOMContainer> left(
      dispatcher.FetchMatchingEvents(EvAny, -1, nullptr, nullptr, YXTGDBTable::VectorLayerChangeCB, table));
  // A null container and an empty one both mean that no event for this table is left waiting.
  EXPECT_EQ(left ? left->GetCount() : 0, 0);
  if (left) left->DestroyContents();
  EXPECT_EQ(table->GetColumns(), 5);
  // Each column has one stored width, so the added field brings exactly one more, and the focus
  // moves to its new column 4.
  EXPECT_EQ(table->GetStoredWidthCount(), before + 1);
  EXPECT_GT(table->GetStoredWidth(4), 0);
  int column = -1, row = -1;
  table->GetFocusCell(&column, &row);
  EXPECT_EQ(column, 4);

  // Destroying the layer must make the grid drop its pointer and mark the layer invalid. The
  // test's own pointer is cleared because the object is gone.
  layer->DestroyNow();
  layer = nullptr;
  EXPECT_EQ(table->GetLayer(), nullptr);
  EXPECT_TRUE(table->IsLayerInvalid());
}

TEST_F(GDBTableTest, AMultiLineValueMakesItsRowTallerOnceAndSortingResetsIt) {
  AddShape("one\ntwo\nthree", 1, 1);
  AddShape("plain", 2, 2);
  MakeTable();
  const int height = table->GetDefaultHeight();
  // The block is fetched twice because the row height must come from the number of lines, not grow
  // with each fetch: three lines give 3 * height both times.
  for (int again = 0; again < 2; ++again) Fetch(0, 0, 4, 2);
  EXPECT_EQ(table->GetContentHeight(0), 3 * height);
  EXPECT_EQ(table->GetContentHeight(1), height);
  // A value of several lines cannot be edited in its cell, while the one-line value in the next
  // row can.
  EXPECT_EQ(table->GetCellValue(1, 0, wuxIsEditable), nullptr);
  EXPECT_NE(table->GetCellValue(1, 1, wuxIsEditable), nullptr);
  // The tall row moves with its record.
  const int count[] = {kCount + 1};
  // Descending by Count puts the record with 2 first, so the three-line record moves from row 0 to
  // row 1 and the heights must change places.
  table->Sort(0, 1, count);
  Fetch(0, 0, 4, 2);
  EXPECT_EQ(table->GetContentHeight(0), height);
  EXPECT_EQ(table->GetContentHeight(1), 3 * height);
}

TEST_F(GDBTableTest, AutoFitMeasuresTheFetchedRowsOnlyAndDefaultsComeBack) {
  AddShape("short", 1, 1);
  AddShape("a far longer name than any heading", 2, 2);
  MakeTable();
  const int standard = table->GetStoredWidth(1);
  // Fetching row 0 alone keeps the longer name in row 1 out of the first measurement; the second
  // fit, after both rows are fetched, has to come out wider.
  Fetch(0, 0, 4, 1);
  table->SetFocusRect(1, 0);
  table->AutoFitColumns(0);
  const int fitted = table->GetStoredWidth(1);
  EXPECT_EQ(table->IsAutoFitApplied(), 1);
  int w = 0, h = 0;
  WUXStringSize(table, "short", &w, &h, -1);
  int heading = 0;
  WUXStringSize(table, "Name", &heading, &h, -1);
  // The fitted width is the wider of the heading and the longest fetched text, plus one margin on
  // each side.
  EXPECT_EQ(fitted, std::max(w, heading) + 2 * table->GetMarginWidth());
  Fetch(0, 0, 4, 2);
  table->AutoFitColumns(0);
  EXPECT_GT(table->GetStoredWidth(1), fitted);
  table->DefaultColumnWidths(1);
  EXPECT_EQ(table->GetStoredWidth(1), standard);
  EXPECT_EQ(table->IsAutoFitApplied(), 0);
}

TEST_F(GDBTableTest, HiddenFieldsStayMarkedInTheLayerAndAllComeBack) {
  AddShape("a", 1, 1);
  MakeTable();
  // Highlighted columns, the ShapeID among them: the fields go, it stays.
  table->SetHighlight(0, -1, 3, 1, 0, 0);
  // The highlight covers columns 0 to 2. Column 0 has no field behind it and stays, so Name and
  // Count are hidden and columns 0 and 3 remain visible.
  table->HideFields(1);
  const int afterHighlight[] = {1, 0, 0, 1};
  for (int c = 0; c < 4; ++c) EXPECT_EQ(table->IsColumnVisible(c), afterHighlight[c]) << c;
  EXPECT_TRUE(GDBIsFieldHidden(gdb, kName));
  EXPECT_TRUE(GDBIsFieldHidden(gdb, kCount));
  EXPECT_FALSE(GDBIsFieldHidden(gdb, kArea));
  int lit = -1;
  // The caller frees the returned array; just the count matters here. It must be 0 after hiding,
  // because the next HideFields falls back to the focus column when nothing is highlighted.
  free(table->GetHighlightedColumns(&lit));
  EXPECT_EQ(lit, 0);
  // Nothing highlighted: the focus column.
  table->SetFocusRect(3, 0);
  table->HideFields(1);
  EXPECT_FALSE(table->IsColumnVisible(3));
  EXPECT_TRUE(GDBIsFieldHidden(gdb, kArea));
  table->ShowAllFields(1);
  for (int c = 0; c < 4; ++c) EXPECT_TRUE(table->IsColumnVisible(c)) << c;
  for (int f : {kName, kCount, kArea}) EXPECT_FALSE(GDBIsFieldHidden(gdb, f)) << f;
}

TEST_F(GDBTableTest, AConvertedSystemFieldNamesItsUnitInTheHeading) {
  AddShape("a", 1, 1);
  gdb->nAreaField = kArea;
  // Both fields get a conversion name, but nAreaField marks kArea alone as a system field, so its
  // heading alone gains the unit.
  GDBSetFieldConversionName(gdb, kArea, "Square Meters");
  GDBSetFieldConversionName(gdb, kCount, "Square Meters");
  MakeTable();
  Fetch(0, -1, 4, 1);
  EXPECT_EQ(Text(3, -1), "Area (sq m)");
  EXPECT_EQ(Text(2, -1), "Count") << "only a system field shows its unit";
  EXPECT_EQ(Text(1, -1), "Name");
}

std::string gTrace;
// The debug handler is a plain function, so the trace is gathered in a global string that the test
// clears first.
void KeepTrace(const char* text) { gTrace += text; }

TEST_F(GDBTableTest, ARowMapEntryOfNoShapeEndsTheFetch) {
  for (const char* name : {"a", "b", "c"}) AddShape(name, 1, 1);
  MakeTable();
  // The map entry of row 1 no longer names a shape. Row 0 is filled, the fetch stops at row 1, and
  // row 2 stays empty although its own entry is good.
  table->ForceRowEntry(1, -1);
  gTrace.clear();
  const int level = DebugMode;
  InstallDebugHandler(KeepTrace);
  DebugMode = 2;
  Fetch(0, 0, 4, 3);
  // The debug level and the handler are global, so both are put back before the checks and cannot
  // leak into other tests.
  DebugMode = level;
  InstallDebugHandler(nullptr);
  EXPECT_NE(gTrace.find("Premature return\n"), std::string::npos) << gTrace;
  EXPECT_EQ(Text(1, 0), "a");
  EXPECT_EQ(Text(1, 1), "");
  EXPECT_EQ(Text(1, 2), "") << "the rows after it are left as they are";
}

// A table (K, W) joined on K to a primary layer (K) of the same memory
// file, whose view the grid shows; the table has a vector layer object.
TEST_F(GDBTableTest, AJoinedViewShowsTheNewValuesOfTheTableItReads) {
  GGJRegister();
  FILE* primaryFile = GDBCreate(GDB_FORMAT_MEMORY, "joinprimary", 10, 10, 0, 1, "");
  FILE* tableFile = primaryFile;
  GDBLayer_t* primary = GDBCreateLayer(primaryFile, "p", "p", "");
  GDBAddField(primary, "K", GDB_FIELD_INTEGER, nullptr);
  GDBLayer_t* joined = GDBCreateLayer(tableFile, "t", "t", "");
  GDBAddField(joined, "K", GDB_FIELD_INTEGER, nullptr);
  GDBAddField(joined, "W", GDB_FIELD_STRING, nullptr);
  // The key 10 stands on both sides, so the one primary record finds its partner and the view
  // shows W in column 2, after the ShapeID and K.
  GDBSetValueString(primary, GDBCreateShape(primary, -1), 0, "10");
  const int row = GDBCreateShape(joined, -1);
  GDBSetValueString(joined, row, 0, "10");
  GDBSetValueString(joined, row, 1, "old");
  TYRNLayer* source = fp2TYRNFile(tableFile)->GetLayerRef(GDB_SEG_VECTOR, joined->nSegment);
  ASSERT_NE(source, nullptr);
  GDBAddJoin(primary, 0, joined, 0);
  // The layer is fetched again after the join is added, because the same segment now answers with
  // the joined view, and that is what the grid must show.
  GDBLayer_t* view = GDBGetLayer(primaryFile, primary->nSegment);
  ASSERT_EQ(GDBLayer2Type(view), GDB_FORMAT_JOIN);
  layer->gdb = gdb = view;
  MakeTable();
  Fetch(0, 0, 3, 1);
  EXPECT_EQ(Text(2, 0), "old");
  // The new text is written through the layer pointer that the join itself holds, since that is
  // the one the view reads from.
  GDBSetValueString(GGJGetJoinInfoRef(view)[0].psLayer, row, 1, "new");
  const JVLYRShapeModifiedEvent changed(joined, row, nullptr, nullptr);
  // The events go to the table's own layer object and not to the one shown, so the grid must be
  // listening to the joined source too.
  for (int i = 0; i < 2; ++i) source->SendEvent(new JVectorChangeEvent(joined, row, nullptr, &changed));
  dispatcher.DispatchLoop(EvLow);
  Fetch(0, 0, 3, 1);
  EXPECT_EQ(Text(2, 0), "new");

  // The grid and the map layer let go of the view before the joined layers and the file are
  // closed, since both point into them.
  table->SetLayer(nullptr, 1);
  layer->gdb = nullptr;
  GDBCloseJoinedLayers(primaryFile, nullptr);
  GDBCloseTYRNFile(primaryFile);
  GDBClose(primaryFile);
  GDBCloseJoinFiles(nullptr);
}

// Counts the window's layout requests.
int gRealized = 0;
void CountRealize(XOMEvent*) { ++gRealized; }

TEST_F(GDBTableTest, ShapesAddedToAnEmptyLayerLayTheWindowOutAgain) {
  MakeTable();
  EXPECT_EQ(table->GetRows(), 0);
  // Counting starts after MakeTable, so requests made while the grid was built do not count. More
  // than one request is accepted.
  gRealized = 0;
  window_->AddCallback(WUXRealizeEvent::Code, CountRealize, EvImmediate, nullptr, nullptr);
  const int id = AddShape("n", 1, 1);
  layer->SendEvent(new VLYRShapeCreatedEvent(layer, id, -1, nullptr));
  dispatcher.DispatchLoop(EvLow);
  EXPECT_EQ(table->GetRows(), 1);
  EXPECT_GE(gRealized, 1);
  window_->RemoveCallback(WUXRealizeEvent::Code, CountRealize, EvImmediate, nullptr, nullptr);
}

// An edit through the grid on a layer of a real file: what the file holds
// after closing, as another reader sees it.
class FileEditTest : public GDBTableTest {
 protected:
  // Opens the file for update, writes "edited" into the first record's
  // first field through the grid, and closes the file.
  void EditFile(const std::string& path, int segment) {
    FILE* fp = GDBOpen(path.c_str(), "r+");
    // A failed ASSERT leaves this helper alone; the calling test goes on to its own checks.
    ASSERT_NE(fp, nullptr) << path;
    layer->gdb = GDBGetLayer(fp, segment);
    ASSERT_NE(layer->gdb, nullptr);
    gdb = layer->gdb;
    MakeTable();
    Fetch(0, 0, 3, 1);
    Edit(1, 0, "edited");
    EXPECT_EQ(Value(table->RowToShapeId(0, 0), 0), "edited");
    // The order matters: the grid and the layer release the file's layer first, and GDBClose then
    // finishes the file for the next reader.
    table->SetLayer(nullptr, 1);
    layer->gdb = nullptr;
    GDBClose(fp);
  }
  // A file with one point of the text field NAME ("plain") and the integer
  // field COUNT; the vector segment's number.
  int Write(FILE* fp) {
    GDBLayer_t* written = GDBCreateLayer(fp, "L", "D", "");
    // ASSERT cannot be used in a function that returns a value, so a failure is recorded with
    // EXPECT and reported to the caller as segment -1.
    EXPECT_NE(written, nullptr);
    if (!written) return -1;
    GDBAddField(written, "NAME", GDB_FIELD_STRING, nullptr);
    GDBAddField(written, "COUNT", GDB_FIELD_INTEGER, nullptr);
    const int id = GDBCreateShape(written, -1);
    const GDBVertex point{3, 4, 0};
    GDBSetVertices(written, id, 1, &point);
    GDBSetValueString(written, id, 0, "plain");
    GDBSetValueString(written, id, 1, "5");
    // The number is copied before GDBClose, as the layer belongs to the file being closed.
    const int segment = written->nSegment;
    GDBClose(fp);
    return segment;
  }
};

TEST_F(FileEditTest, AShapefileEditReadsBackWithAnotherReader) {
  SHPRegister();
  const std::string path = home.file("edit.shp");
  const int segment = Write(GDBCreate(SHP_FORMAT, path.c_str(), 512, 512, 0, 1, "POINT"));
  EditFile(path, segment);
  // ogrinfo comes from GDAL, so the check does not rest on the code that wrote the file. COUNT is
  // looked at too, since editing NAME must leave its neighbour alone.
  const std::string listed = CommandOutput("ogrinfo -q -al '" + path + "'");
  EXPECT_NE(listed.find("NAME (String) = edited"), std::string::npos) << listed;
  EXPECT_NE(listed.find("COUNT (Integer) = 5"), std::string::npos) << listed;
}

// Deleting a field moves the stored widths of the columns after it left.
TEST_F(FileEditTest, DeletingAFieldShiftsTheWidthsAfterIt) {
  SHPRegister();
  const std::string path = home.file("fields.shp");
  const int segment = Write(GDBCreate(SHP_FORMAT, path.c_str(), 512, 512, 0, 1, "POINT"));
  FILE* fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr);
  gdb = layer->gdb = GDBGetLayer(fp, segment);
  MakeTable();
  ASSERT_EQ(table->GetStoredWidthCount(), 3);
  const int count = table->GetStoredWidth(2);
  // The widths of NAME and COUNT must differ, or the shift checked below could not be told from no
  // shift at all.
  ASSERT_NE(count, table->GetStoredWidth(1));
  ASSERT_EQ(GDBDeleteField(gdb, "NAME"), 1);
  layer->SendEvent(new JVLYRShapeFieldModifiedEvent(gdb, -1, 0));
  dispatcher.DispatchLoop(EvLow);
  EXPECT_EQ(table->GetColumns(), 2);
  EXPECT_EQ(table->GetStoredWidthCount(), 2);
  // The width of COUNT moves from index 2 to index 1, and the count of stored widths drops from 3
  // to 2.
  EXPECT_EQ(table->GetStoredWidth(1), count);
  EXPECT_EQ(table->GetCurrentColumn(), 0) << "the base grid does not track the current column";
  table->SetLayer(nullptr, 1);
  layer->gdb = nullptr;
  GDBClose(fp);
}

TEST_F(FileEditTest, ANativeFileEditReadsBackInAFreshProcess) {
  IDBRegister();
  const std::string path = home.file("edit.zyq");
  const int segment = Write(GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 0, 1, "BAND"));
  EditFile(path, segment);
  IN_FRESH_PROCESS([&] {
    // The block registers the driver and opens the file by its path again, so it depends on what
    // reached the disk and not on the objects used for the edit.
    IDBRegister();
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    GDBLayer_t* read = GDBGetLayer(fp, segment);
    ASSERT_NE(read, nullptr);
    // Starting from -1 makes GDBGetNext give the first record.
    const char* name = GDBGetValueString(read, GDBGetNext(read, -1), 0);
    EXPECT_STREQ(name, "edited");
    GDBClose(fp);
  });
}

}  // namespace
}  // namespace yxtgdbtable_test
