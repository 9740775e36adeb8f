#include "cv/classification/classlisttable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../wux/win/pixfixture.h"
#include "base/gdbfrmts/common/sigrecord.h"
#include "base/xom/dispatcher.h"
#include "cv/classification/cellpainters.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/sessionevents.h"
#include "cv/classification/sigobject.h"
#include "cv/panels/colorselect.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/resources.h"
#include "wux/window.h"
#include "wux/yxt/yxtcell.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtresources.h"

namespace classlisttable_test {
namespace {

struct Table : TYRNYXTClassListTable {
  using TYRNYXTClassListTable::TYRNYXTClassListTable;
  using YXTTable::FetchData;
};

class ClassTableTest : public PixmapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    if (IsSkipped()) return;
    OpenDisplay();
    window_ = new WUXWindow(display_, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
    list = new TYRNClassInfoList(nullptr, 0, nullptr);
  }
  void TearDown() override {
    if (table) table->SetClassList(nullptr);
    if (list) list->DestroyNow();
    Deliver();
    PixmapTest::TearDown();
  }
  static void Deliver() {
    XOMGetDispatcher()->InstallAppDispatcher([](int) { return 0; });
    XOMGetDispatcher()->DispatchLoop(EvAllButLowest);
    XOMGetDispatcher()->DispatchLoop(EvLow);
  }
  TYRNClassInfo* Add(int value, const char* name, XOMColor colour) {
    TYRNClassInfo* c = list->AddClass(value, 1);
    c->SetName(name, 0);
    c->SetColor(colour, 0);
    return c;
  }
  void MakeTable() {
    table = new Table(window_, "ClassTable", wuxXOff, 0, wuxYOff, 0, wuxXSize, 600, wuxYSize, 300);
    table->SetClassList(list);
    Deliver();
  }
  // The table keeps one fetched block: the column headings, the row
  // headings or the data cells, as a draw asks for them.
  void FetchHeadings() {
    const XOMRect headings(-1, -1, table->GetColumns() + 1, 1);
    table->FetchData(&headings, nullptr);
  }
  void FetchRowHeadings() {
    const XOMRect headings(-1, 0, 1, table->GetRows());
    table->FetchData(&headings, nullptr);
  }
  void FetchAll() {
    if (table->GetRows() == 0) return;
    const XOMRect cells(0, 0, table->GetColumns(), table->GetRows());
    table->FetchData(&cells, nullptr);
  }
  std::string Text(int column, int row) {
    const char* t = static_cast<const char*>(table->GetCellValue(column, row, wuxText));
    return t ? t : "";
  }
  XOMColor Ink(int column, int row) {
    YXTCell_t* cell = table->GetYXTCell(column, row);
    return cell && cell->foreground ? *cell->foreground : XOMColor(0, 0, 0);
  }
  YXTCellDrawFunction Painter(int column, int row) {
    YXTCell_t* cell = table->GetYXTCell(column, row);
    return cell ? cell->drawFunction : nullptr;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int r = 0; r < table->GetRowCount(); ++r) names.push_back(table->GetRowClass(r)->GetName());
    return names;
  }
  void Click(int column, int row) {
    XOMRect r;
    ASSERT_TRUE(table->GetCellRect(column, row, &r));
    auto* press = new WUXButtonPressEvent(table->GetPixmap());
    press->x = r.x + r.width / 2;
    press->y = r.y + r.height / 2;
    press->button = 1;
    table->GetPixmap()->SendEvent(press);
    Deliver();
  }
  void Edit(int column, int row, const char* text) {
    table->SetCellValues(column, row, wuxText, text, wuxEnd);
    auto* e = new YXTCellChangeEvent(table);
    e->rect = XOMRect(column, row, 1, 1);
    table->SendEvent(e);
    Deliver();
  }
  TYRNClassInfoList* list = nullptr;
  Table* table = nullptr;
};

const XOMColor kRed(255, 0, 0), kBlue(0, 0, 255), kBlack(0, 0, 0);

// The values, names and colours a person reads, with duplicate names and
// colours in red until the next fetch after a rename.
TEST_F(ClassTableTest, CellsShowTheClassesAndMarkDuplicatesInRed) {
  Add(3, "Forest", XOMColor(0, 120, 0));
  Add(5, "forest", XOMColor(0, 120, 0));
  Add(7, "Water", XOMColor(0, 0, 200));
  list->FindDuplicates();
  MakeTable();
  ASSERT_EQ(table->GetColumns(), 7);
  ASSERT_EQ(table->GetRows(), 3);
  FetchHeadings();
  EXPECT_EQ(Text(0, -1), "Value");
  EXPECT_EQ(Text(1, -1), "Name");
  EXPECT_EQ(Text(5, -1), "Imported Sig");
  EXPECT_EQ(Text(6, -1), "Description");
  EXPECT_EQ(Ink(0, -1), kBlue);
  EXPECT_EQ(Ink(1, -1), kRed);
  EXPECT_EQ(Ink(2, -1), kRed);
  FetchRowHeadings();
  EXPECT_EQ(Text(-1, 2), "3");
  EXPECT_EQ(Ink(-1, 2), kBlue);
  FetchAll();
  EXPECT_EQ(Text(0, 0), "3");
  EXPECT_EQ(Text(1, 1), "forest");
  EXPECT_EQ(Ink(1, 0), kRed);
  EXPECT_EQ(Ink(1, 1), kRed);
  EXPECT_EQ(Ink(1, 2), kBlack);
  EXPECT_EQ(Text(3, 0), " 3.00");
  // The colour cell is painted with the class colour, and never typed in.
  EXPECT_EQ(Ink(2, 2), XOMColor(0, 0, 200));
  EXPECT_EQ(Painter(2, 2), TYRNColorCellPainter);
  EXPECT_EQ(table->GetCellValue(2, 2, wuxIsEditable), nullptr);
  EXPECT_EQ(table->GetCellValue(1, 2, wuxIsEditable), reinterpret_cast<void*>(1));

  list->FindClass(5)->SetName("Marsh", 1);
  Deliver();
  FetchAll();
  EXPECT_EQ(Ink(1, 0), kBlack);
  EXPECT_EQ(Text(1, 1), "Marsh");
  FetchHeadings();
  EXPECT_EQ(Ink(1, -1), kBlue);
  EXPECT_EQ(Ink(2, -1), kRed);

  // What is drawn: the colour cell's middle pixel is the class colour.
  window_->Popup(0, static_cast<const WUXArray*>(nullptr));
  table->Draw(1);
  NWTestPumpUntilIdle(1000);
  Deliver();
  XOMRect r;
  table->GetCellRect(2, 2, &r);
  EXPECT_EQ(Back(table->GetPixmap(), r.x + r.width / 2, r.y + r.height / 2), 0x0000C8u);
}

TEST_F(ClassTableTest, ReservedClassesAreHiddenUnlessAsked) {
  list->AddSpecialClass(0);
  list->AddSpecialClass(255);
  MakeTable();
  EXPECT_EQ(table->GetRows(), 0);
  EXPECT_EQ(table->GetFirstSelectedClass(), nullptr);
  table->SetShowReserved(1);
  table->LayoutColumns();
  EXPECT_EQ(table->GetRows(), 2);
}

// A click on a heading sorts by that column and keeps the selected class
// selected; names sort byte-wise, colours by hexcone hue, saturation and
// value.
TEST_F(ClassTableTest, HeadingClicksSortTheRows) {
  Add(1, "apple", XOMColor(0, 0, 255));     // hue 240
  Add(2, "Zebra", XOMColor(255, 0, 0));     // hue 0, saturation 1
  Add(3, "Moss", XOMColor(0, 255, 0));      // hue 120
  Add(4, "Rose", XOMColor(255, 128, 128));  // hue 0, less saturated
  Add(5, "Dark red", XOMColor(128, 0, 0));  // hue 0, saturated, darker
  MakeTable();
  window_->Popup(0, static_cast<const WUXArray*>(nullptr));
  NWTestPumpUntilIdle(1000);
  table->HighlightClass(list->FindClass(3), 1, 1);
  int sorted = 0;
  table->AddCallback(
      JClassValueChangeEvent::Code, [](XOMEvent* e) { ++*static_cast<int*>(e->GetUserData()); }, EvImmediate, nullptr,
      &sorted);
  Click(1, -1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Dark red", "Moss", "Rose", "Zebra", "apple"}));
  EXPECT_EQ(sorted, 1);
  EXPECT_EQ(table->GetFirstSelectedClass(), list->FindClass(3));
  Click(2, -1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Rose", "Dark red", "Zebra", "Moss", "apple"}));
  FetchAll();
  EXPECT_EQ(Text(1, 0), "Rose");
  Click(0, -1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"apple", "Zebra", "Moss", "Rose", "Dark red"}));
}

// New classes get a row and the highlight; a deleted one hands the
// highlight to the row after it, or before it when it was the last.
TEST_F(ClassTableTest, RowsFollowCreationAndDeletion) {
  Add(1, "A", XOMColor(1, 1, 1));
  Add(2, "B", XOMColor(2, 2, 2));
  MakeTable();
  Add(3, "C", XOMColor(3, 3, 3));
  Deliver();
  ASSERT_EQ(table->GetRows(), 3);
  EXPECT_EQ(table->GetFirstSelectedClass(), list->FindClass(3));
  list->DeleteClass(3);
  Deliver();
  EXPECT_EQ(table->GetRows(), 2);
  EXPECT_EQ(table->GetFirstSelectedClass(), list->FindClass(2));
  table->HighlightClass(list->FindClass(1), 1, 1);
  list->DeleteClass(1);
  Deliver();
  EXPECT_EQ(table->GetFirstSelectedClass(), list->FindClass(2));
  list->DeleteClass(2);
  Deliver();
  EXPECT_EQ(table->GetRows(), 0);
  EXPECT_EQ(table->GetFirstSelectedClass(), nullptr);
}

// Typed names and descriptions reach the class; a value edit only in a
// list of role 3, never onto a used value, and reserved values are refused
// by the class with its message.
TEST_F(ClassTableTest, EditsGoToTheClass) {
  TYRNClassInfo* a = Add(3, "Forest", XOMColor(0, 120, 0));
  Add(5, "Water", XOMColor(0, 0, 200));
  MakeTable();
  Edit(1, 0, "Woodland");
  EXPECT_STREQ(a->GetName(), "Woodland");
  Edit(6, 0, "Broadleaf");
  EXPECT_STREQ(a->GetDescription(), "Broadleaf");
  Edit(0, 0, "9");
  EXPECT_EQ(a->GetValue(), 3) << "values are kept outside role 3";
  list->SetRole(3);
  Edit(0, 0, "5");
  EXPECT_EQ(a->GetValue(), 3);
  testing::internal::CaptureStderr();
  Edit(0, 0, "255");
  const std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_NE(shown.find("This value is reserved for internal use."), std::string::npos) << shown;
  EXPECT_EQ(a->GetValue(), 3);
  Edit(0, 0, "9");
  EXPECT_EQ(a->GetValue(), 9);
  FetchAll();
  EXPECT_EQ(Text(0, 0), "9");
}

TEST_F(ClassTableTest, PlotMeanCellTogglesTheTick) {
  TYRNClassInfo* a = Add(3, "Forest", XOMColor(0, 120, 0));
  MakeTable();
  table->SetPlotColumns(1);
  ASSERT_EQ(table->GetColumns(), 6);
  window_->Popup(0, static_cast<const WUXArray*>(nullptr));
  NWTestPumpUntilIdle(1000);
  FetchHeadings();
  EXPECT_EQ(Text(3, -1), "Plot Mean");
  EXPECT_EQ(Text(5, -1), "Description");
  FetchAll();
  EXPECT_EQ(Painter(3, 0), nullptr);
  Click(3, 0);
  FetchAll();
  EXPECT_EQ(a->GetSigObject()->IsMeanPlottedIn(window_), 1);
  EXPECT_EQ(Painter(3, 0), TYRNTickCellPainter);
  Click(3, 0);
  FetchAll();
  EXPECT_EQ(a->GetSigObject()->IsMeanPlottedIn(window_), 0);
  EXPECT_EQ(Painter(3, 0), nullptr);
  // "Plot All" of the means menu ticks every class.
  WUXElement* all = table->GetMeansMenu()->FindElement("DisAll");
  ASSERT_NE(all, nullptr);
  all->SendEvent(new WUXSelectEvent(all));
  Deliver();
  EXPECT_EQ(a->GetSigObject()->IsMeanPlottedIn(window_), 1);
  EXPECT_EQ(a->GetSigObject()->IsROIMeanShown(), 1);
}

// A click on a colour cell opens the class's colour panel, named after the
// class; its choice becomes the class colour.
TEST_F(ClassTableTest, ColourCellOpensTheClassColourPanel) {
  TYRNClassInfo* a = Add(3, "Forest", XOMColor(0, 120, 0));
  MakeTable();
  window_->Popup(0, static_cast<const WUXArray*>(nullptr));
  NWTestPumpUntilIdle(1000);
  Click(2, 0);
  auto* panel = dynamic_cast<ColorPanel*>(a->GetNamedChild("3 : Forest"));
  ASSERT_NE(panel, nullptr);
  panel->SendEvent(new WUXValueChangedEvent(panel));
  Deliver();
  XOMColor chosen;
  panel->GetColor(&chosen);
  EXPECT_EQ(a->GetColor(), chosen);
  Click(2, 0);
  EXPECT_EQ(a->GetChildCount("3 : Forest", "ColorPanel"), 1) << "the panel is reused";
}

// With follow current on, a selected row becomes the list's current class
// and a new current class gets the highlight.
TEST_F(ClassTableTest, SelectionAndCurrentClassFollowEachOther) {
  Add(1, "A", XOMColor(1, 1, 1));
  Add(2, "B", XOMColor(2, 2, 2));
  Add(3, "C", XOMColor(3, 3, 3));
  MakeTable();
  table->SetFollowCurrent(1);
  window_->Popup(0, static_cast<const WUXArray*>(nullptr));
  NWTestPumpUntilIdle(1000);
  Click(1, 1);
  EXPECT_EQ(table->GetFirstSelectedClass(), list->FindClass(2));
  EXPECT_EQ(list->GetCurrentClass(), list->FindClass(2));
  list->SetCurrentClass(list->FindClass(3));
  Deliver();
  EXPECT_EQ(table->GetFirstSelectedClass(), list->FindClass(3));
  XOMArray selected;
  table->GetSelectedClasses(&selected);
  EXPECT_EQ(selected.GetCount(), 1);
  selected.Empty();
}

// A read-only table greys its data cells; an aggregation list (role 1)
// describes each class by the class it is set to; an imported signature
// shows a blue tick.
TEST_F(ClassTableTest, GreyCellsAggregateTextsAndTheImportedTick) {
  TYRNClassInfo* a = Add(3, "Forest", XOMColor(0, 120, 0));
  Add(5, "Water", XOMColor(0, 0, 200));
  auto* sources = new TYRNClassInfoList(nullptr, 0, nullptr);
  TYRNClassInfo* oak = sources->AddClass(12, 0);
  oak->SetName("Oak", 0);
  a->SetAggregateSources(sources, "12");
  a->GetSigObject()->SetCustom(1);
  list->SetRole(1);
  MakeTable();
  table->SetEditable(0);
  FetchAll();
  EXPECT_EQ(Text(6, 0), "Set to Oak (12)");
  EXPECT_EQ(Text(6, 1), "Not assigned");
  YXTCell_t* cell = table->GetYXTCell(1, 0);
  ASSERT_NE(cell, nullptr);
  ASSERT_NE(cell->background, nullptr);
  EXPECT_EQ(*cell->background, XOMColor(210, 210, 210));
  EXPECT_EQ(table->GetCellValue(1, 0, wuxIsEditable), nullptr);
  EXPECT_EQ(Painter(5, 0), TYRNTickCellPainter);
  EXPECT_EQ(Painter(5, 1), nullptr);
  window_->Popup(0, static_cast<const WUXArray*>(nullptr));
  table->Draw(1);
  NWTestPumpUntilIdle(1000);
  Deliver();
  XOMRect r;
  table->GetCellRect(5, 0, &r);
  int blue = 0;
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) blue += Back(table->GetPixmap(), r.x + x, r.y + y) == 0x0000FFu;
  EXPECT_GT(blue, 0);
  table->GetCellRect(5, 1, &r);
  EXPECT_NE(Back(table->GetPixmap(), r.x + r.width / 2, r.y + r.height / 2), 0x0000FFu);
  a->DisassociateAll();
  sources->DestroyNow();
}

// The tick's corners for a 20 x 10 cell at (0, 0): a = 10, x0 = 3.5.
TEST(TickMark, CornersFollowTheSmallerSide) {
  WUXPoint p[5];
  TYRNTickMarkPoints(XOMRect(0, 0, 20, 10), p);
  const int expected[5][2] = {{3, 4}, {7, 10}, {15, -1}, {7, 6}, {3, 4}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(p[i].x, expected[i][0]) << i;
    EXPECT_EQ(p[i].y, expected[i][1]) << i;
  }
}

}  // namespace
}  // namespace classlisttable_test
