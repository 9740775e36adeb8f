/*
 * Drives the attribute spreadsheet through synthetic pointer events, typed record numbers and
 * layer selections, then reads back the current shape, the record field, the labels and the menu
 * entries. One fixture sets the sheet in a plain window over a table layer; a separate scene adds
 * a map view, so that the viewer's cursor and the map's selection node can be checked too. Bind
 * the layer only after its shapes exist, and unbind it before the fixture or scene is taken down.
 * Drag state and preferences outlive a single sheet, so the fixture resets them between tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../editing/editingfixture.h"
#include "attrtablefixture.h"
#include "base/gdb/vector/layerselection.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "cv/attrtables/ssstatusbar.h"
#include "cv/attrtables/yxtspreadsheet.h"
#include "cv/attrtables/yxtstatstable.h"
#include "cv/mapmodel/selectionnode.h"
#include "cv/viewer/tkvcursor.h"
#include "gearkit/wpref.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/menu.h"
#include "wux/pixmap.h"

namespace yxtspreadsheet_test {
namespace {

// The window's part the spreadsheet asks to update its menus.
struct Host : YXTSpreadSheetHost {
  // Counts the requests instead of updating anything; tests compare the count before and after a
  // gesture.
  int menus = 0;
  void UpdateMenus() override { ++menus; }
};

class SpreadSheetTest : public attrtabletest::AttrTableTest<YXTGDBTableSS> {
 protected:
  void SetUp() override {
    AttrTableTest::SetUp();
    WPrefFree();
    // The drag state is reached through a static accessor and so is shared by every sheet; a press
    // left pending by one test would otherwise be read by the next.
    YXTSpreadSheet::GetDragState() = YXTSpreadSheet::DragState{0, 0, 0, 0, 0.0};
  }
  void TearDown() override {
    // The sheet is null when a test stops before MakeSheet. Otherwise the layer is unbound while
    // it still exists, before the base fixture is taken down.
    if (sheet) sheet->SetLayer(nullptr, 1);
    AttrTableTest::TearDown();
    WPrefFree();
  }
  // Adds the shapes before the layer is bound and keeps their ids in row order, so ids[r] is the
  // shape expected in row r. The host is set before SetLayer, so it is already in place while the
  // sheet binds.
  void MakeSheet(int shapes) {
    for (int i = 0; i < shapes; ++i) ids.push_back(AddShape("n", i, i));
    OpenDisplay();
    window_ = new WUXWindow(display_, "W", wuxXOff, 0, wuxYOff, 0, wuxXSize, 700, wuxYSize, 500, wuxWindowStyle, 1,
                            wuxMargin, 0, wuxEnd);
    centre = new WUXArea(window_, "Centre", wuxXSize, 680, wuxYSize, 460, wuxEnd);
    sheet = new YXTSpreadSheet(centre, "SSWindowTable", wuxEnd);
    sheet->SetHost(&host);
    sheet->SetLayer(layer, 1);
    sheet->GetTable()->Resize(600, 300);
  }
  YXTGDBTableSS* Grid() { return sheet->GetTable(); }
  int Current() { return Grid()->GetCurrentShape(); }
  // A null text becomes an empty string, because std::string cannot be built from a null pointer.
  std::string Field() { return sheet->GetRecordField()->GetText() ? sheet->GetRecordField()->GetText() : ""; }
  // Goes to the record by a direct call after placing the text, so no key event is involved.
  void Type(const char* text) {
    sheet->GetRecordField()->SetText(text, 0);
    sheet->GoToTypedRecord();
  }
  // A button event at the middle of a cell, moved by dx pixels.
  void Send(XOMEvent* event, int column, int row, int button, int dx = 0) {
    XOMRect r;
    Grid()->GetCellRect(column, row, &r);
    // The cast is unchecked: pass only press, release or motion events that derive from
    // WUXButtonEvent.
    auto* pointer = static_cast<WUXButtonEvent*>(event);
    // With a cell at x 100 that is 80 wide, dx 3 gives 100 + 40 + 3 = 143. The offset imitates a
    // hand moving between press and release.
    pointer->x = r.x + r.width / 2 + dx;
    pointer->y = r.y + r.height / 2;
    pointer->button = button;
    Grid()->GetPixmap()->SendEvent(event);
  }
  // Both statistics entries stay in the menu and are only shown or hidden, so tests check
  // visibility and not whether the entry exists.
  WUXElement* Entry(const char* name) { return Grid()->GetCellMenu()->FindElement(name); }

  WUXArea* centre = nullptr;
  YXTSpreadSheet* sheet = nullptr;
  Host host;
  std::vector<int> ids;
};

TEST_F(SpreadSheetTest, BindingNamesThePartsAndWithoutSelectionOffersNoStatistics) {
  MakeSheet(3);
  EXPECT_STREQ(sheet->GetClassName(), "YXTSpreadSheet");
  EXPECT_STREQ(Grid()->GetName(), "SSWindowTableGDB");
  ASSERT_NE(sheet->GetStatsTable(), nullptr);
  EXPECT_STREQ(sheet->GetStatsTable()->GetName(), "(SSWindowTableGDBStats)");
  EXPECT_STREQ(sheet->GetStatusBar()->GetName(), "StatusBarSSWindowTable");
  EXPECT_EQ(sheet->GetStatusBar()->GetParent(), window_);
  EXPECT_EQ(Current(), ids[0]);
  // The field counts records from 1 while ids counts from 0, so the first row reads "1".
  EXPECT_EQ(Field(), "1");
  EXPECT_STREQ(sheet->GetTotalLabel()->GetText(), " of 3 Records");
  EXPECT_FALSE(sheet->IsStatisticsShown());
  Send(new WUXButtonReleaseEvent, 1, 1, 3);
  ASSERT_NE(Entry("SCShowStats"), nullptr);
  EXPECT_FALSE(Entry("SCShowStats")->IsVisible());
  EXPECT_FALSE(Entry("SCHideStats")->IsVisible());
  // With a selection the rows show, and button 3 offers to hide them.
  GDBSetLayerSelection(gdb, &ids[1], 1);
  // The selection was made directly on the table, so the sheet is told about it by hand.
  sheet->UpdateStatistics(layer);
  EXPECT_TRUE(sheet->IsStatisticsShown());
  Send(new WUXButtonReleaseEvent, 1, 1, 3);
  EXPECT_FALSE(Entry("SCShowStats")->IsVisible());
  EXPECT_TRUE(Entry("SCHideStats")->IsVisible());
  // Hides the rows while the selection remains, which is the state in which the menu offers to
  // show them again.
  sheet->ShowStatistics(0);
  EXPECT_FALSE(sheet->IsStatisticsShown());
  Send(new WUXButtonReleaseEvent, 1, 1, 3);
  EXPECT_TRUE(Entry("SCShowStats")->IsVisible());
  EXPECT_FALSE(Entry("SCHideStats")->IsVisible());
}

TEST_F(SpreadSheetTest, TheCurrentRecordFieldGoesToTheTypedRecordWithinTheRows) {
  MakeSheet(4);
  struct Case {
    const char* typed;
    int row;  // -1: the row before the typing stays
    const char* shown;
  } cases[] = {{"3", 2, "3"}, {"5x", -1, "3"}, {"0", 0, "0"}, {"-3", 0, "-3"}, {" +2", 1, " +2"}, {"99", 3, "99"}};
  // Carries the last row forward, because a rejected text must leave it alone: after "3", typing
  // "5x" keeps row 2 and puts "3" back in the field.
  int before = Current();
  for (const Case& c : cases) {
    Type(c.typed);
    // Numbers outside the rows are clamped: with four records "99" goes to row 3, and "0" and "-3"
    // go to row 0. The field still shows what was typed, not the clamped number.
    EXPECT_EQ(Current(), c.row == -1 ? before : ids[c.row]) << c.typed;
    EXPECT_EQ(Field(), c.shown) << c.typed;
    before = Current();
  }
}

TEST_F(SpreadSheetTest, RecordLayoutNavigationStaysAtBothEnds) {
  MakeSheet(3);
  sheet->SwitchLayout();
  EXPECT_FALSE(sheet->IsGridLayout());
  EXPECT_FALSE(Grid()->IsTableDisplay());
  EXPECT_TRUE(sheet->GetRecordArea()->IsVisible());
  sheet->GoToLastRecord();
  EXPECT_EQ(Current(), ids[2]);
  // Already at the last of three records, so the step must neither wrap to the first nor leave the
  // field at "4".
  sheet->GoToNextRecord();
  EXPECT_EQ(Current(), ids[2]);
  EXPECT_EQ(Field(), "3");
  sheet->GoToPreviousRecord();
  EXPECT_EQ(Current(), ids[1]);
  sheet->GoToFirstRecord();
  sheet->GoToPreviousRecord();
  EXPECT_EQ(Current(), ids[0]);
  EXPECT_EQ(Field(), "1");
  sheet->SwitchLayout();
  EXPECT_TRUE(Grid()->IsTableDisplay());
  EXPECT_FALSE(sheet->GetRecordArea()->IsVisible());
}

TEST_F(SpreadSheetTest, AQuickPressAndReleaseIsAClickAndAMoveAfterATenthOfASecondADrag) {
  MakeSheet(3);
  // Quick: a small move does not make it a drag; the release is a click
  // that makes the pressed record current and asks for the menus.
  Send(new WUXButtonPressEvent, 2, 1, 1);
  Send(new WUXButtonMotionEvent, 2, 1, 1, 3);
  EXPECT_FALSE(YXTSpreadSheet::GetDragState().dragDetected);
  // Taken after the press and the small motion, so the increase of one below belongs to the
  // release alone.
  const int menus = host.menus;
  Send(new WUXButtonReleaseEvent, 2, 1, 1, 3);
  EXPECT_EQ(Current(), ids[1]);
  EXPECT_EQ(host.menus, menus + 1);
  EXPECT_FALSE(YXTSpreadSheet::GetDragState().pressPending);
  // Slow: one pixel after the tenth of a second is a drag, whose release
  // is no click.
  Send(new WUXButtonPressEvent, 2, 2, 1);
  // Moves the stored press time back by 0.2 seconds instead of sleeping, which puts the next
  // motion past the tenth of a second.
  YXTSpreadSheet::GetDragState().pressTime -= 0.2;
  Send(new WUXButtonMotionEvent, 2, 2, 1, 1);
  EXPECT_TRUE(YXTSpreadSheet::GetDragState().dragDetected);
  Send(new WUXButtonReleaseEvent, 2, 2, 1, 1);
  EXPECT_EQ(host.menus, menus + 1);
  EXPECT_FALSE(YXTSpreadSheet::GetDragState().dragDetected);
}

TEST_F(SpreadSheetTest, CursorOptionsFromThePreferences) {
  struct Case {
    const char* enter;
    const char* leave;
    unsigned word;
  } cases[] = {{nullptr, nullptr, 34851u},
               {"@GoToEndOfField:Go To End Of Cell", "@DoesNotMove:Does Not Move", 8u | 4096u | 32801u},
               {"go to start of cell", "MOVES TO NEXT FIELD", 4u | 1024u | 32801u},
               {"Somewhere else", "Anywhere", 2u | 2048u | 32801u}};
  // The first and last cases expect the same word, since 2 + 2048 + 32801 = 34851: an unknown text
  // counts like a missing one. The third case shows that a plain text without the "@key:" form is
  // matched whatever its letter case.
  for (const Case& c : cases) {
    WPrefFree();
    if (c.enter) WPrefSet("Spreadsheet_CursorEnterCell", c.enter);
    if (c.leave) WPrefSet("Spreadsheet_CursorLeaveCell", c.leave);
    EXPECT_EQ(YXTSpreadSheet::GetCursorOptions(), c.word) << (c.enter ? c.enter : "missing");
  }
  WPrefFree();
  // Called with both preferences cleared; afterwards they read back as the complete default texts.
  YXTSpreadSheet::GetCursorOptions();
  EXPECT_STREQ(WPrefFetch("Spreadsheet_CursorEnterCell"), "@SelectEntireField:Select Entire Cell");
  EXPECT_STREQ(WPrefFetch("Spreadsheet_CursorLeaveCell"), "@MovesToNextRecord:Moves To Next Record");
}

// Three squares on the project's map, shown in the application's active
// view with its cursor, and a spreadsheet of their layer.
struct MapScene {
  // Declared first and therefore destroyed last, after the view that shows its map.
  editingtest::EditingApp app;
  TYRNMapVectorLayer* layer = nullptr;
  std::unique_ptr<editingtest::ScreenView> shown;
  WUXWindow* window = nullptr;
  YXTSpreadSheet* sheet = nullptr;
  MapScene() {
    using editingtest::Square;
    GetTKVApp()->SetProject(app.project);
    layer = app.AddLayer({{Square(10, 10, 20, 20)}, {Square(40, 40, 50, 50)}, {Square(70, 70, 80, 80)}});
    shown = std::make_unique<editingtest::ScreenView>(app.map, layer->GetArea(), 200);
    window = new WUXWindow(shown->display, "SS", wuxXOff, 0, wuxYOff, 0, wuxXSize, 700, wuxYSize, 500, wuxWindowStyle,
                           1, wuxMargin, 0, wuxEnd);
    auto* centre = new WUXArea(window, "Centre", wuxXSize, 680, wuxYSize, 460, wuxEnd);
    // The sheet starts without a layer; each test binds it, since the binding itself moves the
    // cursor.
    sheet = new YXTSpreadSheet(centre, "SSWindowTable", wuxEnd);
  }
  ~MapScene() {
    // Runs before the members are destroyed, so the display that the window stands on is still
    // there.
    sheet->SetLayer(nullptr, 1);
    window->DestroyNow();
  }
  TKVCursor* Cursor() { return shown->view->GetCursor(); }
  // Whether the cursor stands, in the layer's own coordinates, inside the
  // square whose lower left corner is (low, low).
  bool CursorInside(double low) {
    double x = 0, y = 0;
    if (!Cursor()->GetGeoPosition(&x, &y, nullptr)) return false;
    // The bounds are strict and the squares are 10 wide: low 40 accepts 40 < x < 50, and a cursor
    // on the edge does not count.
    return x > low && x < low + 10 && y > low && y < low + 10;
  }
  void Select(int value) {
    auto* e = new JSelectionChangeEvent(layer->GetDataLayer());
    e->value = value;
    layer->GetDataLayer()->SendEvent(e);
    // Lets the pending events run, so the caller can check the current record right away.
    editingtest::MachineDriver::Pump();
  }
};

TEST(SpreadSheetOnAMap, TheViewerCursorFollowsANewCurrentRecordOnly) {
  IN_FRESH_PROCESS([] {
    MapScene scene;
    ASSERT_NE(scene.layer, nullptr);
    ASSERT_NE(scene.Cursor(), nullptr);
    // Binding makes the first record current and shows it on the map.
    scene.sheet->SetLayer(scene.layer, 1);
    EXPECT_TRUE(scene.CursorInside(10));
    scene.sheet->GetRecordField()->SetText("3", 0);
    scene.sheet->GoToTypedRecord();
    EXPECT_TRUE(scene.CursorInside(70));
    // The same record again leaves a cursor the user moved where it is.
    double x = 0, y = 0;
    scene.Cursor()->GetPosition(&x, &y);
    // One unit off the located point is enough to reveal a second locating, which would put the
    // cursor back.
    ASSERT_TRUE(scene.Cursor()->SetPosition(x + 1, y + 1));
    scene.sheet->GoToTypedRecord();
    scene.sheet->LocateCurrentShape();
    double nx = 0, ny = 0;
    scene.Cursor()->GetPosition(&nx, &ny);
    EXPECT_DOUBLE_EQ(nx, x + 1);
    EXPECT_DOUBLE_EQ(ny, y + 1);
    // A hidden layer is not located.
    scene.layer->SetDisplayable(0);
    scene.sheet->GetRecordField()->SetText("2", 0);
    scene.sheet->GoToTypedRecord();
    // The record still changes, since record 2 is shape 1; only the cursor is left behind.
    EXPECT_EQ(scene.sheet->GetTable()->GetCurrentShape(), 1);
    EXPECT_FALSE(scene.CursorInside(40));
  });
}

TEST(SpreadSheetOnAMap, ASelectionChangeGoesToTheMapsCurrentEntryOfThisLayer) {
  IN_FRESH_PROCESS([] {
    MapScene scene;
    ASSERT_NE(scene.layer, nullptr);
    scene.sheet->SetLayer(scene.layer, 1);
    YXTGDBTableSS* grid = scene.sheet->GetTable();
    SelectionNode* node = scene.app.map->GetSelectionNode();
    ASSERT_NE(node, nullptr);
    // No current entry: the shape the change names.
    scene.Select(2);
    EXPECT_EQ(grid->GetCurrentShape(), 2);
    // An entry of this layer stands for a change that names no shape.
    node->Update(1, scene.layer);
    scene.Select(-1);
    EXPECT_EQ(grid->GetCurrentShape(), 1);
    // An entry of another layer leaves the record as it is.
    TYRNMapVectorLayer* other = scene.app.AddLayer({{editingtest::Square(0, 0, 5, 5)}});
    ASSERT_NE(other, nullptr);
    node->Update(0, other);
    // The change names shape 2, yet the record stays at 1: the node's entry is weighed before the
    // shape named by the event.
    scene.Select(2);
    EXPECT_EQ(grid->GetCurrentShape(), 1);
    // Clears the entry so that the node no longer refers to a layer when the scene is taken down.
    node->Update(-1, nullptr);
  });
}

}  // namespace
}  // namespace yxtspreadsheet_test
