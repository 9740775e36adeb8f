// The segment table view: what each layout shows, the values read back,
// the check box's events and which clicks highlight a row.
#include "gearkit/yxttviewtable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gearkit/colormix.h"
#include "gearkit/wuutil.h"
#include "legacyfixture.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtresources.h"

namespace yxttviewtable_test {

// A table in a window of the program's window layer, started in this
// process.
struct TViewTest : LegacyTest {
  static YXTTViewTable* MakeTable() {
    StartLayer();
    auto* window = new WUXWindow(WUGetPrimaryDisplay(), "HostW", wuxEnd);
    auto* table =
        new YXTTViewTable(window, "TView", WUXResList(wuxKeyFromList, wuxXSize, 400, wuxYSize, 300, wuxEnd), 0);
    table->SetVisible(1);
    window->SetVisible(1);
    return table;
  }
};

// Counts the highlighted rows. The table hands over an allocated array that the caller must free,
// and freeing a null pointer is harmless when nothing is highlighted.
int HighlightedRows(YXTTViewTable* table) {
  int count = 0;
  int* rows = table->GetHighlightedRows(&count);
  std::free(rows);
  return count;
}

TEST_F(TViewTest, LookupTablesShowTheirValuesAndTakeEdits) {
  IN_FRESH_PROCESS([] {
    YXTTViewTable* table = MakeTable();
    uint8_t lut[256];
    // Entry i holds i / 2, so the value differs from its index: entry 40 shows 20 in column 0 and
    // its own number in the label column -1.
    for (int i = 0; i < 256; ++i) lut[i] = static_cast<uint8_t>(i / 2);
    table->SetupLUT(lut, 1);
    EXPECT_EQ(table->GetMode(), YXTTViewTable::kLUT);
    EXPECT_EQ(table->GetRows(), 257) << "one filler row below the entries";
    EXPECT_EQ(table->CellText(0, 40), " 20 ");
    EXPECT_EQ(table->CellText(-1, 40), "40");
    EXPECT_EQ(table->GetLUTValue(40), 20);
    table->SetLUTValue(40, 12);
    EXPECT_EQ(table->GetLUTValue(40), 12);
    // 300 is 256 + 44, so 44 is what remains in the 8-bit entry.
    table->SetLUTValue(41, 300);
    EXPECT_EQ(table->GetLUTValue(41), 300 & 0xFF) << "only the low 8 bits are kept";
    EXPECT_NE(reinterpret_cast<intptr_t>(table->GetCellValue(0, 40, wuxIsEditable)), 0);

    // Values are shown with seven decimals, right-aligned to 14 characters. Near 123456 single
    // precision steps by 1/128, and the nearest step to .789 is 101/128 = .7890625.
    const GDBLutBreakPoint points[] = {{0.1, 2.0}, {123456.789, 255.0}};
    table->SetupBreakPointLUT(points, 2, 0);
    EXPECT_EQ(table->GetRows(), 2);
    EXPECT_EQ(table->CellText(0, 0), "     0.1000000");
    EXPECT_EQ(table->CellText(0, 0).size(), 14u);
    EXPECT_EQ(table->CellText(0, 1), "123456.7890625") << "single precision rounds the value";
  });
}

TEST_F(TViewTest, AClickOnTheLastRowNeverHighlightsIt) {
  IN_FRESH_PROCESS([] {
    YXTTViewTable* table = MakeTable();
    uint8_t lut[256] = {};
    table->SetupLUT(lut, 0);
    table->CellPressed(0, 10, 0, 0);
    EXPECT_EQ(HighlightedRows(table), 1);
    // Row 256 lies just past entries 0 to 255. The click also drops the highlight set on row 10,
    // so the count falls from 1 to 0.
    table->CellPressed(0, 256, 0, 0);
    EXPECT_EQ(HighlightedRows(table), 0) << "the filler row";
    const GDBLutBreakPoint points[] = {{1, 2}, {3, 4}, {5, 6}};
    table->SetupBreakPointLUT(points, 3, 0);
    // A break-point table has no filler row, so its last row is a real entry, yet the last-row
    // rule applies to it as well.
    table->CellPressed(0, 2, 0, 0);
    EXPECT_EQ(HighlightedRows(table), 0) << "the break-point table's last entry";
    table->SetupTwoColumns(4);
    table->CellPressed(0, 1, 0, 0);
    EXPECT_EQ(HighlightedRows(table), 0) << "the plain columns select nothing";
  });
}

TEST_F(TViewTest, ColourRowsAndControlPointsReadBack) {
  IN_FRESH_PROCESS([] {
    YXTTViewTable* table = MakeTable();
    uint8_t pct[768] = {};
    // The colour table is stored plane by plane, 256 reds, then 256 greens, then 256 blues. Entry
    // 7 is therefore at 7, 263 and 519.
    pct[7] = 10;
    pct[256 + 7] = 20;
    pct[512 + 7] = 30;
    table->SetupPCT(pct, 1);
    EXPECT_EQ(table->GetRowColor(7), XOMColor(10, 20, 30));
    // One call has to change both the visible cells and the table's own copy; the green cell and
    // the blue byte are checked as samples of each.
    table->UpdateRGBEntriesFromColor(7, XOMColor(1, 2, 3));
    EXPECT_EQ(table->CellText(1, 7), " 2 ");
    EXPECT_EQ(table->GetPCTCopy()[512 + 7], 3);

    const GDBPctBreakPoint entries[] = {{0.5, 9, 8, 7}};
    table->SetupBreakPointPCT(entries, 1, 1);
    EXPECT_EQ(table->GetRowColor(0), XOMColor(9, 8, 7));

    const int ids[] = {5, 6};
    const double x1[] = {1, 2}, y1[] = {3, 4}, e1[] = {0, 0}, x2[] = {500000.5, 2}, y2[] = {4000000.25, 3},
                 e2[] = {12.5, 0};
    // The trailing blanks of the projection names are trimmed in the headings. The second
    // coordinate set comes first on screen, so column 0 is X2, shown with eleven decimals and a
    // space on either side.
    table->SetupGCPTable(1, "PIXEL   ", "METRE", "UTM 11 D000  ", "METRE", 2, ids, x1, y1, e1, x2, y2, e2);
    EXPECT_EQ(table->CellText(0, -1), "X2\n(UTM 11 D000)");
    EXPECT_EQ(table->CellText(0, 0), " 500000.50000000000 ");
    const YXTTVGCPRow row = table->GetGCPRow(0);
    EXPECT_EQ(row.id, 5);
    EXPECT_DOUBLE_EQ(row.y2, 4000000.25);
    EXPECT_DOUBLE_EQ(row.elev2, 12.5);
    EXPECT_DOUBLE_EQ(row.x1, 1);
  });
}

TEST_F(TViewTest, TheCheckBoxSendsOnlyChanges) {
  IN_FRESH_PROCESS([] {
    YXTTViewTable* table = MakeTable();
    int updates = 0, toggles = 0;
    // The callback captures nothing, so it reaches the two local counters through the user data
    // pointer.
    struct Counts {
      int* updates;
      int* toggles;
    } counts{&updates, &toggles};
    XOMEventCallback count = [](XOMEvent* e) {
      auto* c = static_cast<Counts*>(e->GetUserData());
      // Only two event codes are registered with this callback, so whatever is not a check box
      // event is an update.
      ++*(e->GetCode() == YXTTVTCheckBoxEvent::Code ? c->toggles : c->updates);
    };
    table->AddCallback(YXTTVTCheckBoxEvent::Code, count, EvImmediate, nullptr, &counts);
    table->AddCallback(YXTUpdateEvent::Code, count, EvImmediate, nullptr, &counts);
    table->SetupNameValue(3, 1);
    table->SetCheckBox(1, 0, "On", "Off");
    // What the table sent while it was being laid out does not count.
    updates = toggles = 0;
    // The second argument chooses the event for a real change: 1 sends the check box event, 0 only
    // the update event. The box starts at 0, so the calls go 0 to 0 (nothing), 0 to 1 (update) and
    // 1 to 0 (check box event).
    table->SetCheckBoxState(0, 1);
    EXPECT_EQ(updates + toggles, 0) << "the same state sends nothing";
    table->SetCheckBoxState(1, 0);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(toggles, 0);
    table->SetCheckBoxState(0, 1);
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(toggles, 1);

    // A click in the drawn square toggles it and says so; one beside it
    // in the same cell does not.
    table->Draw(1);
    // The square's position is read after drawing, since the drawing is what places it.
    const XOMRect square = table->GetCheckBoxRect();
    ASSERT_GT(square.width, 0) << "the square is drawn";
    table->CellPressed(1, 0, square.x + square.width / 2, square.y + square.height / 2);
    EXPECT_EQ(table->GetCheckBoxState(), 1);
    EXPECT_EQ(toggles, 2);
    table->CellPressed(1, 0, square.x + square.width + 20, square.y + 1);
    EXPECT_EQ(table->GetCheckBoxState(), 1);
    EXPECT_EQ(toggles, 2);
  });
}

TEST_F(TViewTest, NameValueRowsEndWithANewPairAndAFiller) {
  IN_FRESH_PROCESS([] {
    YXTTViewTable* table = MakeTable();
    // Three rows are two numbered pairs and a filler with an empty label. After one row is added,
    // row 2 is labelled 3 and the filler moves to row 3.
    table->SetupNameValue(3, 1);
    table->SetNameValueRow(0, "Sensor", "TM", 1);
    EXPECT_EQ(table->CellText(0, -1), "Name");
    EXPECT_EQ(table->CellText(-1, 1), "2");
    EXPECT_EQ(table->CellText(-1, 2), "");
    table->AddNameValueRow(1);
    EXPECT_EQ(table->GetRows(), 4);
    EXPECT_EQ(table->CellText(-1, 2), "3");
    EXPECT_EQ(table->CellText(0, 0), "Sensor");
    table->Resize(600, 400);
    EXPECT_GE(table->GetContentWidth(1), table->GetContentWidth(0)) << "the last column takes the room left";
  });
}

// The colour editor opens on an editable 256-entry table only, is made
// once, and its changes reach the row's cells and the table's copy.
TEST_F(TViewTest, TheColourEditorWritesIntoTheRow) {
  IN_FRESH_PROCESS([] {
    YXTTViewTable* table = MakeTable();
    uint8_t pct[768] = {};
    pct[7] = 10;
    table->SetupPCT(pct, 0);
    table->OpenPCTColorEditor(7);
    EXPECT_EQ(table->GetColorMixer(), nullptr) << "a read-only table opens nothing";

    table->SetupPCT(pct, 1);
    // Entries run from 0 to 255, so row 256 is refused even though the table is now editable.
    table->OpenPCTColorEditor(256);
    EXPECT_EQ(table->GetColorMixer(), nullptr);
    // Columns 0 to 2 hold red, green and blue; column 3 is the colour cell that opens the editor.
    table->CellPressed(3, 7, 0, 0);
    ColorMix_t* mixer = table->GetColorMixer();
    ASSERT_NE(mixer, nullptr) << "a click on the Color cell opens the editor";
    ASSERT_NE(mixer->window, nullptr);
    EXPECT_STREQ(mixer->window->GetName(), "YXTTViewTableColorMixer");
    EXPECT_TRUE(mixer->GetColor() == XOMColor(10, 0, 0));
    table->OpenPCTColorEditor(9);
    EXPECT_EQ(table->GetColorMixer(), mixer) << "the same mixer again";
    EXPECT_EQ(table->GetCurrentRow(), 9);

    // The change goes to the current row, which is 9 since the last call. It arrives as an event,
    // so the queue has to be dispatched before the cells are read.
    mixer->SetColor(XOMColor(1, 2, 3));
    WUDispatchEvents(0);
    EXPECT_EQ(table->CellText(0, 9), " 1 ");
    EXPECT_EQ(table->CellText(2, 9), " 3 ");
    EXPECT_EQ(table->GetPCTCopy()[256 + 9], 2);
    EXPECT_EQ(table->CellText(0, 7), " 10 ") << "the row edited before stays";

    // With the mixer already open, a click on a plain value cell is enough to move it to another
    // row.
    table->CellPressed(1, 7, 0, 0);
    EXPECT_EQ(table->GetCurrentRow(), 7);
    EXPECT_TRUE(mixer->GetColor() == XOMColor(10, 0, 0)) << "the mixer shows the row clicked";
  });
}

}  // namespace yxttviewtable_test
