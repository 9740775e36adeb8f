/*
 * Checks a table that holds no cells of its own by default but asks its owner for those it needs,
 * and one that stores them in container mode. Owner answers the fetch events while they are being
 * sent, so the cells are there when the drawing continues, and keeps a log of the requests.
 * TableTest supplies the window, the table and helpers that send mouse and key events to the
 * table's pixmap. Make only builds; a test calls Show when it needs a drawn table. Draw(1) redraws
 * at once, while Draw(0) queues a redraw that Settle carries out.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../win/pixfixture.h"
#include "base/low/heap.h"
#include "base/xom/dispatcher.h"
#include "platform/clock/clock.h"
#include "platform/nw/nwtest.h"
#include "testsupport.h"
#include "wux/image.h"
#include "wux/menu.h"
#include "wux/pixmapeditor.h"
#include "wux/scrollbar.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtresources.h"
#include "wux/yxt/yxttable.h"

namespace yxttable_test {

namespace {

// White is the heading background and kData that of data cells, both in the default style; kGrid
// is its line colour.
const uint32_t kWhite = 0xFFFFFFu, kBlack = 0x000000u, kGrid = 0x808080u, kData = 0xF0F0F0u;

// The owner of a table: answers every fetch at once with "column,row"
// texts and keeps what it was asked.
struct Owner {
  // Copied out of the event, as the tests look at the requests long after the fetch is over.
  struct Request {
    XOMRect rect;
    int cellCount, firstRow, lastRow, firstColumn, lastColumn;
  };
  std::vector<Request> requests;
  // Set to false, the cells stay empty, so the pixel tests see background and borders without text
  // in the way.
  bool fill = true;
  // Handed to the table with each cell; it has to be set before the first drawing for the cells to
  // be editable.
  int editable = 0;
  YXTTable* table = nullptr;

  void Attach(YXTTable* t) {
    table = t;
    // EvImmediate runs Fetch inside the table's send; a queued callback would fill the cells too
    // late for the redraw that asked. The owner itself travels as user data, since Fetch is
    // static.
    t->AddCallback(YXTTableDataFetchEvent::Code, Fetch, EvImmediate, nullptr, this);
  }
  static void Fetch(XOMEvent* event) {
    auto* self = static_cast<Owner*>(event->GetUserData());
    auto* f = static_cast<YXTTableDataFetchEvent*>(event);
    self->requests.push_back({f->rect, f->cellCount, f->firstRow, f->lastRow, f->firstColumn, f->lastColumn});
    if (!self->fill) return;
    // Both ends are included, and the heading row and column are -1, so the corner request runs
    // from -1 to -1 each way.
    for (int r = f->firstRow; r <= f->lastRow; ++r)
      for (int c = f->firstColumn; c <= f->lastColumn; ++c) {
        char text[32];
        snprintf(text, sizeof text, "%d,%d", c, r);
        self->table->SetCellValues(c, r, wuxText, text, wuxIsEditable, self->editable, wuxEnd);
      }
  }
};

class TableTest : public PixmapTest {
 protected:
  template <class... A>
  YXTTable* Make(int width, int height, A... args) {
    OpenDisplay();
    window_ = new WUXWindow(display_, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
    table_ = new YXTTable(window_, "T", wuxXOff, 0, wuxYOff, 0, wuxXSize, width, wuxYSize, height, args...);
    owner_.Attach(table_);
    return table_;
  }
  void Show() {
    window_->Popup(0, static_cast<const WUXArray*>(nullptr));
    Settle();
  }
  void Settle() {
    NWTestPumpUntilIdle(1000);
    dispatcher_.DispatchLoop(EvLow);
    NWTestPumpUntilIdle(1000);
  }
  uint32_t At(int x, int y) { return Back(table_->GetPixmap(), x, y); }
  // Gives the cell's outer rectangle, borders included, in pixmap coordinates. It depends on the
  // scroll position, so it is read again after scrolling.
  XOMRect Cell(int column, int row) {
    XOMRect r;
    table_->GetCellRect(column, row, &r);
    return r;
  }
  // A press, release or motion on the pixmap at a pixmap point.
  template <class E>
  void Mouse(int x, int y, int button = 1, int modifier = 0) {
    auto* e = new E;
    e->x = x;
    e->y = y;
    e->button = button;
    e->modifier = modifier;
    table_->GetPixmap()->SendEvent(e);
  }
  // Presses and releases at the middle of the cell. The rectangle is read once, so the release
  // hits the same point even if the press changes the table.
  void Click(int column, int row, int modifier = 0) {
    const XOMRect r = Cell(column, row);
    Mouse<WUXButtonPressEvent>(r.x + r.width / 2, r.y + r.height / 2, 1, modifier);
    Mouse<WUXButtonReleaseEvent>(r.x + r.width / 2, r.y + r.height / 2, 1, modifier);
  }
  void Key(int key, int modifier = 0) {
    auto* e = new WUXKeyPressEvent;
    e->key = key;
    e->modifier = modifier;
    table_->GetPixmap()->SendEvent(e);
  }

  XOMDispatcher dispatcher_;
  // A test that destroys the table itself sets this to null.
  YXTTable* table_ = nullptr;
  Owner owner_;
};

// Each line of a written table as its words.
std::vector<std::vector<std::string>> Words(const std::string& text) {
  // Starts with one open line and opens another after each newline; the empty one left at the end
  // is dropped. A word counts once a space or newline follows it, so the text has to end with one.
  // "a  b\nc\n" gives {a, b} and {c}.
  std::vector<std::vector<std::string>> lines(1);
  std::string word;
  for (char c : text) {
    if (c != ' ' && c != '\n') {
      word += c;
      continue;
    }
    if (!word.empty()) lines.back().push_back(word);
    word.clear();
    if (c == '\n') lines.emplace_back();
  }
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

int gMenuRounds = 0;
// Called while a menu waits for input. Only the first round sends keys, Down and Return, which
// pick the first entry; later rounds are just counted, so the keys cannot leak into whatever opens
// next.
void ChooseFirstEntry(void*) {
  if (gMenuRounds++ != 0) return;
  for (int vk : {NW_VK_DOWN, NW_VK_RETURN}) {
    NWTestKey(vk, 1);
    NWTestKey(vk, 0);
  }
}

// Printing asks the owner for the heading row, the data and the heading
// column and writes their texts; a table that keeps its cells writes what
// it holds without asking. Button 3 on the corner opens the main pop-up,
// whose "Print to file..." shows the print panel for this table; the panel
// forgets a table that goes.
TEST_F(TableTest, PrintingWritesTheOwnersCellsAndTheCornerMenuOpensThePanel) {
  TempDir dir;
  YXTTable* t = Make(300, 120, YXTResColumns, 2, YXTResRows, 3, YXTResOptions, 0x823 | 0x200);
  Show();
  owner_.requests.clear();
  const std::string file = dir.file("t.txt");
  ASSERT_EQ(t->PrintContents(file.c_str(), XOMRect(0, 0, 2, 3)), 1);
  // The rectangle is 2 columns by 3 rows. Headings are printed around it, and the corner stays
  // blank, so the first line has two words where the others have three.
  EXPECT_EQ(Words(ReadFile(file)),
            (std::vector<std::vector<std::string>>{
                {"0,-1", "1,-1"}, {"-1,0", "0,0", "1,0"}, {"-1,1", "0,1", "1,1"}, {"-1,2", "0,2", "1,2"}}));
  // One request each for the heading row, the data and the heading column; the corner is not asked
  // for.
  ASSERT_EQ(owner_.requests.size(), 3u);
  EXPECT_EQ(owner_.requests[0].firstRow, -1);
  EXPECT_EQ(owner_.requests[2].firstColumn, -1);

  // From here the table stores what it is given, so the three cells set below are all that the
  // second print can find.
  t->SetContainerMode(1);
  t->SetCellValues(0, -1, wuxText, "Name", wuxEnd);
  t->SetCellValues(-1, 0, wuxText, "1", wuxEnd);
  t->SetCellValues(0, 0, wuxText, "kept", wuxEnd);
  owner_.requests.clear();
  ASSERT_EQ(t->PrintContents(file.c_str(), XOMRect(0, 0, 1, 1)), 1);
  EXPECT_EQ(Words(ReadFile(file)), (std::vector<std::vector<std::string>>{{"Name"}, {"1", "kept"}}));
  EXPECT_TRUE(owner_.requests.empty());

  gMenuRounds = 0;
  // Set before the press, because the menu may already wait for input while the press is being
  // handled.
  NWTestOnMenuIdle(ChooseFirstEntry, nullptr);
  const XOMRect corner = Cell(-1, -1);
  Mouse<WUXButtonPressEvent>(corner.x + corner.width / 2, corner.y + corner.height / 2, 3);
  Settle();
  NWTestOnMenuIdle(nullptr, nullptr);
  ASSERT_NE(t->GetMainPopup(), nullptr);
  EXPECT_STREQ(t->GetMainPopup()->GetName(), "MainPopupPI");
  EXPECT_GT(gMenuRounds, 0) << "no menu opened";
  ASSERT_NE(YXTGetPrintPanelWindow(), nullptr);
  EXPECT_TRUE(YXTGetPrintPanelWindow()->IsShowing());
  t->DestroyNow();
  table_ = nullptr;
  // The panel stays open although its table is gone. Choosing the entire table now must not reach
  // for the destroyed table.
  YXTGetPrintPanelWindow()->FindElement("RegionToPrintA|EntireTableB")->SendEvent(new WUXSelectEvent);
  // The panel is reached through a global function and outlives the table, so it is closed by
  // hand.
  YXTGetPrintPanelWindow()->Popdown();
}

TEST_F(TableTest, ConstructionSizesThePixmapFromTheDefaultText) {
  OpenDisplay();
  // No window is needed: the sizes must be right from the constructor on. Cell width and height
  // are left out, so the text of eight X measured below sets them.
  auto* t = new YXTTable(display_, "S", YXTResColumns, 3, YXTResRows, 4);
  int w = 0, h = 0;
  WUXStringSize(t, "XXXXXXXX", &w, &h, -1);
  ASSERT_GT(w, 0);
  // The pixmap is the plain sum of the cell contents, with neither borders nor headings added.
  EXPECT_EQ(t->GetPixmap()->GetXSize(), 3 * w);
  EXPECT_EQ(t->GetPixmap()->GetYSize(), 4 * h);
  EXPECT_EQ(t->GetContentWidth(0), w);
  EXPECT_EQ(t->GetOptions(), 0x823u);
  EXPECT_EQ(t->GetGridStyle(), WUXGridDefault);
  EXPECT_STREQ(t->GetClassName(), "YXTTable");
  EXPECT_EQ(t->GetClassIndex(), 31);
  t->DestroyNow();
}

// Cells of 40 x 12 content: 44 x 16 outside in the default style, the data
// starting at (45, 17).
#define SMALL_CELLS YXTResCellWidth, 40, YXTResCellHeight, 12

TEST_F(TableTest, GeometryAndScrolling) {
  Make(300, 200, YXTResColumns, 5, YXTResRows, 20, SMALL_CELLS);
  Show();
  // The heading column takes 44 and the heading row 16, and one pixel more precedes the data: 45
  // and 17.
  EXPECT_EQ(Cell(0, 0).x, 45);
  EXPECT_EQ(Cell(0, 0).y, 17);
  EXPECT_EQ(Cell(0, 0).width, 44);
  {
    EventCopies seen(table_);
    // The columns run from 0 to 4, so column 5 is refused, without an event.
    table_->SetStartingCell(5, 0);
    EXPECT_TRUE(seen.events.empty());
  }
  // Pixels to cells: the heading column is -1, past the last column is out.
  WUXButtonPressEvent at;
  // x = 10 lies in the heading column, which ends before 45, and y = 30 in row 0, which covers 17
  // to 32.
  at.x = 10;
  at.y = 30;
  int c = 0, r = 0;
  EXPECT_EQ(table_->ScreenToCell(&at, &c, &r), 1);
  EXPECT_EQ(c, -1);
  EXPECT_EQ(r, 0);
  // The data ends at 45 + 5 * 44 = 265, so 268 is beyond the last column and the call answers 0.
  at.x = 45 + 5 * 44 + 3;
  EXPECT_EQ(table_->ScreenToCell(&at, &c, &r), 0);
  // Here x = 91 falls into column 1, from 89 to 132, and y = 50 into row 2, from 49 to 64.
  at.x = 45 + 44 + 2;
  at.y = 17 + 16 * 2 + 1;
  EXPECT_EQ(table_->ScreenToCell(&at, &c, &r), 1);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(r, 2);

  // A row below the window scrolls until it is the last one wholly shown.
  table_->MakeCellVisible(0, 15);
  Settle();
  const int bottom = table_->GetPixmap()->GetYSize();
  EXPECT_LE(Cell(0, 15).y + Cell(0, 15).height, bottom);
  EXPECT_GT(Cell(0, 16).y + Cell(0, 16).height, bottom);
  EXPECT_GT(table_->GetStartY(), 0);
  // The vertical bar's value is a pixel offset: the row whose bottom first
  // passes it comes to the top.
  ASSERT_TRUE(table_->GetVerticalScrollBar()->IsVisible());
  // 7 * 16 = 112 is exactly the bottom of row 6, which therefore does not pass it. Row 7, with its
  // bottom at 128, is the first that does and becomes the top row.
  table_->GetVerticalScrollBar()->SetValue(7 * 16, 1);
  EXPECT_EQ(table_->GetStartY(), 7);
  Settle();

  // Whole columns survive a change of size when they still exist.
  table_->SetHighlight(1, -1, 1, 1, 0, 1);
  table_->SetHighlight(4, -1, 1, 1, 0, 0);
  // Three columns remain, so column 4 goes with its highlight, while column 1 stays lit in the
  // heading and in both rows.
  table_->SetSize(3, 2);
  EXPECT_TRUE(table_->IsHighlighted(1, -1));
  EXPECT_TRUE(table_->IsHighlighted(1, 0));
  EXPECT_TRUE(table_->IsHighlighted(1, 1));
  EXPECT_FALSE(table_->IsHighlighted(0, 0));
  int n = 0;
  int* lit = table_->GetHighlightedColumns(&n);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(lit[0], 1);
  // The array belongs to the caller and comes from the C heap.
  free(lit);
  // Shrinking below the first shown row starts again at row 0.
  EXPECT_EQ(table_->GetStartY(), 0);

  // With three columns the last index is 2, so this call must change nothing.
  table_->DeleteColumn(3);
  EXPECT_EQ(table_->GetColumns(), 3);
  table_->SetContinuousScroll(0, 1);
  EXPECT_EQ(table_->GetContinuousScroll(), 0);
  // The bars work exactly while the table draws.
  table_->Enable(0);
  EXPECT_FALSE(table_->GetVerticalScrollBar()->IsSensitive());
  table_->Enable(1);
  EXPECT_TRUE(table_->GetVerticalScrollBar()->IsSensitive());
  // The two arguments are for the heading row and the heading column. Without the row, the data
  // moves up from 17 to 1, and the column stays.
  table_->ShowHeadings(0, 1);
  EXPECT_EQ(table_->IsRowVisible(-1), 0);
  EXPECT_EQ(table_->IsColumnVisible(-1), 1);
  EXPECT_EQ(Cell(0, 0).y, 1);
}

TEST_F(TableTest, OneRedrawFetchesCornerHeadingsAndDataInOrder) {
  Make(300, 200, YXTResColumns, 3, YXTResRows, 5, SMALL_CELLS);
  Show();
  // The requests from showing the table are dropped, so the four below come from a single redraw.
  owner_.requests.clear();
  table_->Draw(1);
  ASSERT_EQ(owner_.requests.size(), 4u);
  // Column, row, width and height of each request: the corner, three column headings, five row
  // headings, then the 3 by 5 data cells.
  const int want[4][4] = {{-1, -1, 1, 1}, {0, -1, 3, 1}, {-1, 0, 1, 5}, {0, 0, 3, 5}};
  for (int i = 0; i < 4; ++i) {
    const XOMRect& got = owner_.requests[i].rect;
    EXPECT_EQ(got.x, want[i][0]) << i;
    EXPECT_EQ(got.y, want[i][1]) << i;
    EXPECT_EQ(got.width, want[i][2]) << i;
    EXPECT_EQ(got.height, want[i][3]) << i;
    EXPECT_EQ(owner_.requests[i].cellCount, want[i][2] * want[i][3]) << i;
    EXPECT_EQ(owner_.requests[i].firstColumn, want[i][0]) << i;
    // The last column and row are inclusive: 3 columns from 0 end at 2.
    EXPECT_EQ(owner_.requests[i].lastColumn, want[i][0] + want[i][2] - 1) << i;
    EXPECT_EQ(owner_.requests[i].firstRow, want[i][1]) << i;
    EXPECT_EQ(owner_.requests[i].lastRow, want[i][1] + want[i][3] - 1) << i;
  }
  // Filled before the send returned: the store holds the data window.
  EXPECT_STREQ(static_cast<const char*>(table_->GetCellValue(2, 4, wuxText)), "2,4");
  EXPECT_EQ(table_->GetCellValue(2, 4, 2), nullptr);
  // The data window was fetched last and is what the store holds now, so a heading cell has no
  // place there and the call answers 0.
  EXPECT_EQ(table_->SetCellValues(0, -1, wuxText, "x", wuxEnd), 0);

  // No columns: no request for the data window.
  table_->SetSize(0, 5);
  owner_.requests.clear();
  table_->Draw(1);
  for (const auto& q : owner_.requests) EXPECT_EQ(q.rect.x, -1);
}

TEST_F(TableTest, CellsScrolledOutAreNotHeldAndManyRequestsMakeOneRedraw) {
  Make(300, 200, YXTResColumns, 3, YXTResRows, 30, SMALL_CELLS);
  Show();
  owner_.requests.clear();
  // Five requests, a change of options, a change of the starting cell and one more request are all
  // queued before Settle, and the table must join them into one redraw.
  for (int i = 0; i < 5; ++i) table_->Draw(0);
  table_->SetOptions(0x823);
  table_->SetStartingCell(0, 10);
  table_->Draw(0);
  Settle();
  int data = 0;
  // Counts the data windows alone; the heading requests have -1 as column or row.
  for (const auto& q : owner_.requests) data += q.rect.x >= 0 && q.rect.y >= 0;
  EXPECT_EQ(data, 1);
  // Row 0 has scrolled out and has no place to keep a value, while row 10 is now the first row
  // shown.
  EXPECT_EQ(table_->SetCellValues(0, 0, wuxText, "x", wuxEnd), 0);
  EXPECT_EQ(table_->SetCellValues(0, 10, wuxText, "x", wuxEnd), 1);

  // Hidden, a redraw only hides the bars.
  table_->SetVisible(0);
  owner_.requests.clear();
  table_->Draw(1);
  EXPECT_TRUE(owner_.requests.empty());
  EXPECT_FALSE(table_->GetVerticalScrollBar()->IsVisible());
}

TEST_F(TableTest, ContainerModeKeepsEveryCellAndDeletingAColumnShiftsThem) {
  Make(300, 200, YXTResColumns, 3, YXTResRows, 2, SMALL_CELLS);
  Show();
  table_->SetContainerMode(1);
  owner_.requests.clear();
  table_->Draw(1);
  EXPECT_TRUE(owner_.requests.empty());
  // Headings are stored too, so 4 columns by 3 rows of cells must accept a value; column 3, past
  // the last, must not.
  for (int r = -1; r < 2; ++r)
    for (int c = -1; c < 3; ++c) EXPECT_EQ(table_->SetCellValues(c, r, wuxFont, 2, wuxEnd), 1) << c << "," << r;
  EXPECT_EQ(table_->SetCellValues(3, 0, wuxFont, 2, wuxEnd), 0);
  XOMColor red(255, 0, 0);
  WUXImage image(3, 3, red);
  // Given a text, a background and an image, since deleting column 1 has to move all of them, not
  // just the text.
  table_->SetCellValues(2, 0, wuxText, "right", wuxBackground, &red, wuxImage, &image, wuxEnd);
  table_->SetCellValues(1, 0, wuxText, "gone", wuxEnd);
  table_->DeleteColumn(1);
  EXPECT_EQ(table_->GetColumns(), 2);
  YXTCell_t* moved = table_->GetYXTCell(1, 0);
  ASSERT_NE(moved, nullptr);
  // Column 2 took the place of the deleted one, and its former index is now out of range.
  EXPECT_STREQ(moved->text, "right");
  ASSERT_NE(moved->background, nullptr);
  EXPECT_EQ(Rgb(*moved->background), 0xFF0000u);
  EXPECT_NE(moved->image, nullptr);
  EXPECT_EQ(table_->GetYXTCell(2, 0), nullptr);
  Settle();
}

TEST_F(TableTest, CellKeysAndTheOldDefaultEntry) {
  Make(300, 200, YXTResColumns, 2, YXTResRows, 2, SMALL_CELLS);
  table_->SetContainerMode(1);
  XOMColor blue(0, 0, 255);
  YXTCell_t source{};
  source.foreground = &blue;
  TraceCapture traces(2);
  table_->SetCellDefault(&source);
  // The default has to keep its own foreground entry: clearing the caller's one afterwards must
  // not empty it.
  source.foreground = nullptr;
  EXPECT_NE(traces.text().find("\nPlease Use SetDefaultCellValues(). SetCellDefault is defunct.\n"), std::string::npos);
  ASSERT_NE(table_->GetCellDefault()->foreground, nullptr);
  EXPECT_EQ(Rgb(*table_->GetCellDefault()->foreground), 0x0000FFu);
  // The editable flag is taken into the defaults but a text is not, as a default text would show
  // up in each cleared cell.
  table_->SetDefaultCellValues(wuxIsEditable, 1, wuxText, "never kept", wuxEnd);
  EXPECT_EQ(table_->GetCellDefault()->text, nullptr);
  table_->ClearCell(0, 0, 1, 1);
  // ClearCell puts a cell back to the defaults, so the flag set above reappears here.
  EXPECT_EQ(table_->GetYXTCell(0, 0)->editable, 1);
}

TEST_F(TableTest, DefaultStyleFillsDataCellsGreyWithGreyLinesAndClearsHeadings) {
  owner_.fill = false;
  Make(300, 200, YXTResColumns, 3, YXTResRows, 3, SMALL_CELLS);
  Show();
  const XOMRect d = Cell(1, 1);  // away from the focus frame on (0, 0)
  EXPECT_EQ(At(d.x + 5, d.y + 5), kData);
  // The default style draws its lines in the last pixel row and the last pixel column of a cell,
  // so neighbours do not double them.
  EXPECT_EQ(At(d.x + 5, d.y + d.height - 1), kGrid);
  EXPECT_EQ(At(d.x + d.width - 1, d.y + 5), kGrid);
  const XOMRect h = Cell(1, -1);
  EXPECT_EQ(At(h.x + 10, h.y + 6), kWhite);
  // Headings are indented: light top, dark right.
  EXPECT_EQ(At(h.x + 10, h.y), 0xE6E6E6u);
  EXPECT_EQ(At(h.x + h.width - 1, h.y + 6), 0x404040u);
}

TEST_F(TableTest, GridStylesSetTheBordersAndDrawTheirLines) {
  owner_.fill = false;
  Make(300, 200, YXTResColumns, 3, YXTResRows, 3, SMALL_CELLS);
  Show();
  const uint32_t dark = 0x404040u, light = 0xE6E6E6u;
  struct Case {
    int style, left, right, top, bottom;
    // Pixels of data cell (1, 1) relative to its rectangle's far side
    // minus the right border (R) and bottom border (B): 0 none.
    uint32_t topEdge, leftEdge, rightEdge, bottomEdge;
  } cases[] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0},
      {1, 0, 1, 0, 1, 0, 0, dark, dark},
      {2, 1, 2, 1, 2, dark, dark, 0, 0},
      {3, 1, 1, 1, 1, dark, dark, 0, 0},
      {4, 1, 2, 1, 2, dark, dark, light, light},
      {5, 1, 2, 1, 2, light, light, dark, dark},
      {7, 1, 2, 1, 2, light, 0, 0, dark},
      {8, 1, 2, 1, 2, 0, 0, 0, 0},
  };
  // For each style the border widths are checked first, then one pixel on each side of cell (1,
  // 1). An expected colour of 0 means that the side is not looked at. Right and bottom are taken
  // at the first pixel of their border: with a right border of 2 and a width of 44 that is x = 42.
  for (const Case& k : cases) {
    table_->SetupGridStyle(k.style);
    EXPECT_EQ(table_->GetLeftBorderWidth(), k.left) << k.style;
    EXPECT_EQ(table_->GetRightBorderWidth(), k.right) << k.style;
    EXPECT_EQ(table_->GetTopBorderHeight(), k.top) << k.style;
    EXPECT_EQ(table_->GetBottomBorderHeight(), k.bottom) << k.style;
    table_->Draw(1);
    const XOMRect r = Cell(1, 1);
    const int R = k.right, B = k.bottom;
    if (k.topEdge) EXPECT_EQ(At(r.x + 6, r.y), k.topEdge) << k.style;
    if (k.leftEdge) EXPECT_EQ(At(r.x, r.y + 6), k.leftEdge) << k.style;
    if (k.rightEdge) EXPECT_EQ(At(r.x + r.width - R, r.y + 6), k.rightEdge) << k.style;
    if (k.bottomEdge) EXPECT_EQ(At(r.x + 6, r.y + r.height - B), k.bottomEdge) << k.style;
  }
  // Style 9 keeps what the last style set.
  table_->SetupGridStyle(9);
  EXPECT_EQ(table_->GetRightBorderWidth(), 2);
  EXPECT_EQ(table_->GetGridStyle(), 9);
}

// Its presence alone matters: a cell with its own painter gets neither image nor text from the
// table.
void NothingDrawn(WUXDrawContext*, int, int, const XOMRect*, YXTCell_t*, int) {}

TEST_F(TableTest, ImagesTextsOwnPaintersHighlightAndFocus) {
  owner_.fill = false;
  Make(300, 200, YXTResColumns, 3, YXTResRows, 3, SMALL_CELLS);
  Show();
  table_->SetContainerMode(1);
  WUXImage image(4, 4, XOMColor(255, 0, 0));
  table_->SetCellValues(0, 0, wuxImage, &image, wuxEnd);
  table_->SetCellValues(1, 0, wuxImage, &image, wuxText, "WWWW", YXTResCellDrawFunction, NothingDrawn, wuxEnd);
  table_->SetCellValues(2, 0, wuxText, "WWWW", wuxEnd);
  // Drops bit 0x1, which would draw the focus frame round cell (0, 0).
  table_->SetOptions(0x822);
  table_->SetHighlight(2, 0, 1, 1, 0, 1);
  table_->Draw(1);
  // The image sits at the top left of the content.
  const XOMRect a = Cell(0, 0);
  // The 4 by 4 image covers pixels 2 to 5 of the cell both ways, so 5 is still red and 6 is
  // background.
  EXPECT_EQ(At(a.x + 2, a.y + 2), 0xFF0000u);
  EXPECT_EQ(At(a.x + 5, a.y + 5), 0xFF0000u);
  EXPECT_EQ(At(a.x + 6, a.y + 6), kData);
  // An own painter: no image and no text.
  const XOMRect b = Cell(1, 0);
  int dark = 0;
  // The borders are left out of the loops, as their dark lines would be counted too.
  for (int y = b.y + 1; y < b.y + b.height - 2; ++y)
    for (int x = b.x + 1; x < b.x + b.width - 2; ++x) {
      EXPECT_NE(At(x, y), 0xFF0000u);
      dark += At(x, y) == kBlack;
    }
  EXPECT_EQ(dark, 0);
  // Highlighted: white text on black.
  const XOMRect c = Cell(2, 0);
  int white = 0, black = 0;
  for (int y = c.y + 2; y < c.y + c.height - 2; ++y)
    for (int x = c.x + 2; x < c.x + c.width - 2; ++x) white += At(x, y) == kWhite, black += At(x, y) == kBlack;
  EXPECT_GT(white, 0);
  // The text covers less than half of the cell, so black must win if the background was really
  // swapped.
  EXPECT_GT(black, white);
  // Without option 0x1 no focus frame round (0, 0).
  EXPECT_EQ(At(a.x - 2, a.y + 5), kWhite);
  table_->SetOptions(0x823);
  table_->SetFocusRect(0, 0);
  table_->Draw(1);
  // The frame lies outside the cell, two pixels to the left of it, so it is seen in the
  // neighbouring heading.
  EXPECT_EQ(At(a.x - 2, a.y + 5), kBlack);
  // A highlighted heading gets no border in the heading pass.
  table_->SetHighlight(1, -1, 1, 1, 0, 1);
  table_->Draw(1);
  const XOMRect h = Cell(1, -1);
  // These are the pixels where a plain heading has its light top and dark right edge; highlighted,
  // both are black.
  EXPECT_EQ(At(h.x + 10, h.y), kBlack);
  EXPECT_EQ(At(h.x + h.width - 1, h.y + 6), kBlack);
}

// Turns the table's heap array into a vector and frees it. A null array gives an empty vector,
// whatever the count says.
std::vector<int> LitRows(YXTTable* t) {
  int n = -1;
  int* rows = t->GetHighlightedRows(&n);
  std::vector<int> out(rows, rows + (rows ? n : 0));
  free(rows);
  return out;
}

TEST_F(TableTest, HighlightOfCellsRowsAndColumns) {
  Make(300, 200, YXTResColumns, 3, YXTResRows, 8, SMALL_CELLS);
  Show();
  table_->SetHighlight(-1, 1, 1, 1, 0, 1);
  // Row 1 is lit as a whole through its heading, so taking out a single cell has no effect.
  table_->UnhighlightCell(1, 1, 0, 0);
  EXPECT_TRUE(table_->IsHighlighted(1, 1));
  table_->SetHighlight(-1, 1, 1, 5, 0, 1);
  // Removes three rows from row 2 on, so of rows 1 to 5 the first and the last remain.
  table_->RemoveHighlight(-1, 2, 0, 3, 1);
  EXPECT_EQ(LitRows(table_), (std::vector<int>{1, 5}));
  // Far out of range; it must be ignored rather than turned into a cell index.
  table_->RemoveHighlight(-32768, -32768, 0, 0, 0);
  EXPECT_FALSE(table_->IsHighlighted(-32768, -32768));
  table_->SetHighlight(0, 0, 2, 1, 0, 1);
  int n = -1;
  // Two of three cells do not make a row, so the row list is empty, while the cell list has both.
  EXPECT_EQ(table_->GetHighlightedRows(&n), nullptr);
  EXPECT_EQ(n, 0);
  YXTCellPosition_t* cells = table_->GetHighlightedCells(&n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(cells[1].column, 1);
  EXPECT_EQ(cells[1].row, 0);
  free(cells);
  // A hidden row cannot be highlighted.
  table_->SetRowVisible(6, 0);
  table_->HighlightCell(-1, 6, 0, 0);
  EXPECT_FALSE(table_->IsHighlighted(-1, 6));
}

TEST_F(TableTest, HighlightBitsOfHugeTablesAreRefusedNotWrapped) {
  OpenDisplay();
  // 2 x 10^7 rows of 215 columns: cell indices pass even 2^32, where a
  // wrapped index would land on a cell near the top.
  auto* t = new YXTTable(display_, "H", YXTResColumns, 215, YXTResRows, 20000000, SMALL_CELLS);
  TraceCapture traces(2);
  // Bits are counted row by row with the headings included, (row + 1) * 216 + column + 1, which is
  // 4320000006 here. Cut to 32 bits that would be 25032710, the bit of column 37 in row 115891, so
  // that cell is checked below as well.
  t->HighlightCell(5, 19999999, 0, 0);
  EXPECT_FALSE(t->IsHighlighted(5, 19999999));
  const int64_t wrapped = ((int64_t{19999999} + 1) * 216 + 6) & 0xFFFFFFFF;
  EXPECT_FALSE(t->IsHighlighted(static_cast<int>(wrapped % 216) - 1, static_cast<int>(wrapped / 216) - 1));
  // After the refusal, cells within reach must still work.
  t->HighlightCell(5, 2, 0, 0);
  EXPECT_TRUE(t->IsHighlighted(5, 2));
  t->DestroyNow();
}

TEST_F(TableTest, MultiSelectionClicksFollowTheModifiers) {
  Make(300, 200, YXTResColumns, 3, YXTResRows, 6, SMALL_CELLS, wuxListStyle, 1);
  Show();
  // Tells whether all cells of the rectangle are lit. It says nothing about the cells outside,
  // which is why single cells are checked for being dark.
  auto lit = [this](int c0, int r0, int c1, int r1) {
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 3; ++c) {
        const bool in = c >= c0 && c <= c1 && r >= r0 && r <= r1;
        if (in && !table_->IsHighlighted(c, r)) return false;
      }
    return true;
  };
  Click(1, 1);
  EXPECT_TRUE(lit(1, 1, 1, 1));
  EXPECT_FALSE(table_->IsHighlighted(2, 2));
  // Shift spans the rectangle from the last plain click, so columns 1 to 2 and rows 1 to 3 light
  // up.
  Click(2, 3, WUXModShift);
  EXPECT_TRUE(lit(1, 1, 2, 3));
  EXPECT_FALSE(table_->IsHighlighted(0, 1));
  // Control adds a cell and keeps the rest; the cell clicked becomes the active one. The plain
  // click further down drops all of it again.
  Click(0, 5, WUXModControl);
  EXPECT_TRUE(table_->IsHighlighted(0, 5));
  EXPECT_TRUE(lit(1, 1, 2, 3));
  int c = 0, r = 0;
  table_->GetActiveCell(&c, &r);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(r, 5);
  Click(1, 1);
  EXPECT_FALSE(table_->IsHighlighted(2, 3));
  EXPECT_FALSE(table_->IsHighlighted(0, 5));
  EXPECT_TRUE(table_->IsHighlighted(1, 1));
  Settle();
}

TEST_F(TableTest, RowSelectionWithAnchor) {
  Make(300, 200, YXTResColumns, 3, YXTResRows, 8, SMALL_CELLS);
  Show();
  // Row selection is added by hand, as a callback on the pixmap that gets the table as its
  // argument.
  table_->GetPixmap()->AddCallback(WUXButtonPressEvent::Code, YXTTable::RowSelectCB, EvImmediate, table_, nullptr);
  table_->SetHighlight(-1, 1, 1, 1, 0, 1);
  table_->SetHighlight(-1, 3, 1, 1, 0, 0);
  Click(1, 5, WUXModShift);  // no anchor, two rows: nothing
  EXPECT_EQ(LitRows(table_), (std::vector<int>{1, 3}));
  // A plain click selects row 2 alone and makes it the anchor, from which the Shift click extends
  // to row 4. Control then takes row 3 out of the middle.
  Click(0, 2);
  EXPECT_EQ(LitRows(table_), (std::vector<int>{2}));
  Click(0, 4, WUXModShift);
  EXPECT_EQ(LitRows(table_), (std::vector<int>{2, 3, 4}));
  Click(0, 3, WUXModControl);
  EXPECT_EQ(LitRows(table_), (std::vector<int>{2, 4}));
  Settle();
}

TEST_F(TableTest, FocusMovesOnlyWithTheFocusOption) {
  Make(300, 200, YXTResColumns, 3, YXTResRows, 4, SMALL_CELLS);
  Show();
  auto focus = [this] {
    int c = 0, r = 0;
    table_->GetFocusCell(&c, &r);
    return std::make_pair(c, r);
  };
  // Without bit 0x1 neither a direct call nor a key may move the focus away from (0, 0).
  table_->SetOptions(0x822);
  table_->SetFocusRect(2, 2);
  Key(WUXKeyDown);
  EXPECT_EQ(focus(), std::make_pair(0, 0));
  table_->SetOptions(0x823);
  EventCopies moves(table_, YXTFocusRectChangeEvent::Code);
  table_->SetFocusRect(2, 1);
  // Tab goes cell by cell: past the last column it moves to the start of the next row, and past
  // the last row back to (0, 0). With Shift it runs the other way.
  Key(WUXKeyTab);
  EXPECT_EQ(focus(), std::make_pair(0, 2));
  table_->SetFocusRect(2, 3);
  Key(WUXKeyTab);
  EXPECT_EQ(focus(), std::make_pair(0, 0));
  Key(WUXKeyDown);
  EXPECT_EQ(focus(), std::make_pair(0, 1));
  Key(WUXKeyTab, WUXModShift);
  EXPECT_EQ(focus(), std::make_pair(2, 0));
  Key(WUXKeyEnd);
  EXPECT_EQ(focus(), std::make_pair(2, 3));
  // Two calls of SetFocusRect and five keys, each of which moved the focus.
  EXPECT_EQ(moves.events.size(), 7u);
  Settle();
}

// Keeps the text of every changed cell as the table holds it when it tells.
struct Changes {
  std::vector<std::string> texts;
  std::vector<XOMRect> rects;
  static void Keep(XOMEvent* event) {
    auto* self = static_cast<Changes*>(event->GetUserData());
    auto* t = static_cast<YXTTable*>(event->GetSource());
    const XOMRect& r = static_cast<YXTCellChangeEvent*>(event)->rect;
    // Read from the table and not from the event, to show that the new text is already stored when
    // the event arrives.
    const char* text = static_cast<const char*>(t->GetCellValue(r.x, r.y, wuxText));
    self->texts.push_back(text ? text : "");
    self->rects.push_back(r);
  }
};

TEST_F(TableTest, EditingInPlaceAndTheClipboard) {
  // Set before Show, because the cells get the flag when they are fetched.
  owner_.editable = 1;
  Make(300, 200, YXTResColumns, 3, YXTResRows, 4, SMALL_CELLS);
  Show();
  Changes changes;
  table_->AddCallback(YXTCellChangeEvent::Code, Changes::Keep, EvImmediate, nullptr, &changes);
  Click(1, 2);
  ASSERT_TRUE(table_->IsEditing());
  // With the whole text marked, the typed letter replaces "1,2" instead of adding to it.
  table_->GetEditor()->HighlightText();
  Key('Z');
  Key(WUXKeyReturn);
  // An editor may still be open after Return, but then with nothing changed in it.
  EXPECT_FALSE(table_->IsEditing() && table_->GetEditor()->HasChanged());
  ASSERT_EQ(changes.texts.size(), 1u);
  EXPECT_EQ(changes.texts[0], "Z");
  EXPECT_EQ(changes.rects[0].x, 1);
  EXPECT_EQ(changes.rects[0].y, 2);
  EXPECT_EQ(changes.rects[0].width, 1);
  EXPECT_EQ(changes.rects[0].height, 1);
  table_->FinishEditText();
  Settle();

  // Texts with a line break and cells with an image are not edited.
  table_->SetContainerMode(1);
  WUXImage image(2, 2, XOMColor(0, 0, 0));
  table_->SetCellValues(0, 0, wuxText, "two\nlines", wuxIsEditable, 1, wuxEnd);
  table_->SetCellValues(1, 0, wuxImage, &image, wuxIsEditable, 1, wuxEnd);
  table_->SetCellValues(2, 0, wuxText, "", wuxIsEditable, 1, wuxEnd);
  table_->SetCellValues(2, 1, wuxText, "plain", wuxIsEditable, 1, wuxEnd);
  table_->SetCellValues(0, 1, wuxText, "fixed", wuxEnd);
  for (int c : {0, 1}) {
    table_->EditCell(c, 0);
    EXPECT_FALSE(table_->IsEditing()) << c;
  }
  // This cell has a plain text but was not made editable.
  table_->EditCell(0, 1);
  EXPECT_FALSE(table_->IsEditing());
  table_->EditCell(2, 1);
  EXPECT_TRUE(table_->IsEditing());
  table_->FinishEditText();

  // Copy without an editor takes the focus cell's text, when it has one.
  display_->SetClipboardText("kept");
  // The cell has an empty text, so Copy must leave the clipboard as it is.
  table_->SetFocusRect(2, 0);
  table_->Copy();
  EXPECT_STREQ(HeapText(display_->GetClipboardText()).get(), "kept");
  table_->SetFocusRect(2, 1);
  table_->Copy();
  EXPECT_STREQ(HeapText(display_->GetClipboardText()).get(), "plain");
  // Paste into the focus cell.
  display_->SetClipboardText("new");
  table_->SetFocusRect(2, 0);
  table_->Paste();
  EXPECT_STREQ(table_->GetYXTCell(2, 0)->text, "new");
  // One event for the paste and none for the editor that was closed unchanged above.
  ASSERT_EQ(changes.texts.size(), 2u);
  EXPECT_EQ(changes.texts[1], "new");
  EXPECT_EQ(changes.rects[1].x, 2);
  table_->FinishEditText();
  Settle();
}

int64_t gMicros = 0;
// Stands in for the monotonic clock, so the timer tests do not depend on real time. The tests put
// the old source back at the end.
int64_t VirtualMicros() { return gMicros; }

// Moves the virtual clock on and runs the rounds in which the delayed queue
// is looked at (every 25th); an idle round would wait on the stopped clock.
void Later(XOMDispatcher* dispatcher, int64_t micros) {
  gMicros += micros;
  // 26 rounds are enough to include one in which the delayed queue is looked at.
  for (int round = 0; round < 26; ++round) dispatcher->Dispatch(EvLow);
}

TEST_F(TableTest, DraggingBordersAndHeadings) {
  Make(400, 200, YXTResColumns, 3, YXTResRows, 30, SMALL_CELLS, YXTResOptions, 0x803);
  Show();
  // Without option 0x20 a column border does not start a drag.
  const XOMRect h1 = Cell(1, -1);
  // One pixel into column 1 counts as the border between columns 0 and 1.
  Mouse<WUXButtonPressEvent>(h1.x + 1, h1.y + 8);
  EXPECT_EQ(table_->AreColumnsBeingResized(), 0);
  Mouse<WUXButtonReleaseEvent>(h1.x + 1, h1.y + 8);
  // Bit 0x20 lets column borders be dragged, and the other three belong to the remaining kinds of
  // dragging tried below.
  table_->SetOptions(0x803 | 0x20 | 0x10 | 0x40 | 0x80);
  // Pointer shapes: borders, movable headings, elsewhere.
  struct Shape {
    int x, y, cursor;
  } shapes[] = {{h1.x + 1, h1.y + 8, 11},
                {Cell(-1, 2).x + 20, Cell(-1, 2).y + 1, 9},
                {h1.x + 20, h1.y + 8, 4},
                {h1.x + 20, Cell(1, 1).y + 8, 0}};
  for (const Shape& k : shapes) {
    Mouse<WUXButtonMotionEvent>(k.x, k.y, 0);
    EXPECT_EQ(display_->GetCursor(), k.cursor) << k.x << "," << k.y;
  }
  // With it, the border left of column 1 resizes column 0.
  const XOMRect h0 = Cell(0, -1);
  Mouse<WUXButtonPressEvent>(h1.x + 1, h1.y + 8);
  EXPECT_EQ(table_->AreColumnsBeingResized(), 1);
  // The pointer ends up left of where column 0 starts, so its width must stop at 0 and not turn
  // negative.
  Mouse<WUXButtonMotionEvent>(h0.x - 3, h1.y + 8);
  Mouse<WUXButtonReleaseEvent>(h0.x - 3, h1.y + 8);
  EXPECT_EQ(table_->AreColumnsBeingResized(), 0);
  EXPECT_EQ(table_->GetCellWidth(0), 0);
  EXPECT_EQ(display_->GetCursor(), 0);
  Settle();

  // Moving row 4: over the upper half of row 5 it stays, of row 7 it moves.
  EventCopies moves(table_, YXTRowColMoveEvent::Code);
  struct Move {
    int over, events;
  } cases[] = {{5, 0}, {7, 1}};
  for (const Move& k : cases) {
    const XOMRect from = Cell(-1, 4), over = Cell(-1, k.over);
    Mouse<WUXButtonPressEvent>(from.x + 20, from.y + 8);
    // A row is 16 high, so 3 pixels down is its upper half, which means the place before that row.
    // Before row 5 is where row 4 already is, so nothing is sent.
    Mouse<WUXButtonMotionEvent>(from.x + 20, over.y + 3);
    Mouse<WUXButtonReleaseEvent>(from.x + 20, over.y + 3);
    // The collected events are never cleared, so the expected number is a running total.
    EXPECT_EQ(moves.events.size(), static_cast<size_t>(k.events)) << k.over;
  }
  ASSERT_EQ(moves.events.size(), 1u);
  const auto* move = static_cast<const YXTRowColMoveEvent*>(moves.events[0]);
  EXPECT_EQ(move->from, 4);
  EXPECT_EQ(move->to, 7);
  EXPECT_EQ(move->isRow, 1);
  Settle();

  // Dragged below the pixmap, the rows scroll one at a time every 0.25 s.
  gMicros = 1000000000;
  PLTMicrosSource saved = PLTInstallMonotonicSource(VirtualMicros);
  const XOMRect from = Cell(-1, 2);
  Mouse<WUXButtonPressEvent>(from.x + 20, from.y + 8);
  Mouse<WUXButtonMotionEvent>(from.x + 20, table_->GetPixmap()->GetYSize() + 10);
  // The first step comes with the motion itself; the timer takes care of those after it.
  EXPECT_EQ(table_->GetStartY(), 1);
  // 0.2 s is too short for the next step, and 0.06 s more passes the 0.25 s.
  Later(&dispatcher_, 200000);
  EXPECT_EQ(table_->GetStartY(), 1);
  Later(&dispatcher_, 60000);
  EXPECT_EQ(table_->GetStartY(), 2);
  Later(&dispatcher_, 250000);
  EXPECT_EQ(table_->GetStartY(), 3);
  Mouse<WUXButtonReleaseEvent>(from.x + 20, table_->GetPixmap()->GetYSize() + 10);
  // The release ends the timer, so the same wait no longer scrolls.
  Later(&dispatcher_, 250000);
  EXPECT_EQ(table_->GetStartY(), 3);
  PLTInstallMonotonicSource(saved);
}

TEST_F(TableTest, ADestroyedTableGetsNoQueuedOrTimedEvents) {
  gMicros = 1000000000;
  PLTMicrosSource saved = PLTInstallMonotonicSource(VirtualMicros);
  Make(400, 200, YXTResColumns, 3, YXTResRows, 30, SMALL_CELLS, YXTResOptions, 0x8E3);
  Show();
  const XOMRect from = Cell(-1, 2);
  // Leaves two things pending: the scroll timer of a heading dragged below the pixmap and, through
  // Draw(0), a queued redraw.
  Mouse<WUXButtonPressEvent>(from.x + 20, from.y + 8);
  Mouse<WUXButtonMotionEvent>(from.x + 20, table_->GetPixmap()->GetYSize() + 10);
  table_->Draw(0);
  table_->DestroyNow();
  table_ = nullptr;
  // 0.3 s is more than the 0.25 s step, so both would come due now. The test passes if the
  // dispatcher gets through without touching the destroyed table.
  Later(&dispatcher_, 300000);
  PLTInstallMonotonicSource(saved);
}

}  // namespace

}  // namespace yxttable_test
