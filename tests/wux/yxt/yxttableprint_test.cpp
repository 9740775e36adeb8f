// Tables written to text files, through a stand-in table that counts what
// it is asked for; the files are read back line by line.
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/low/nls.h"
#include "panelfixture.h"
#include "wux/fileselector.h"
#include "wux/label.h"
#include "wux/menu.h"
#include "wux/yxt/yxtfilesel.h"
#include "wux/yxt/yxttableprint.h"

namespace yxttableprint_test {

// Cell texts by (column, row); headings at -1.
struct StandInTable : YXTPrintableTable {
  // Headings are shown unless a test sets these flags to 0. They say only whether headings exist;
  // their texts sit in texts at index -1.
  int rows = 0, columns = 0, rowHeadings = 1, columnHeadings = 1;
  std::map<std::pair<int, int>, std::string> texts;
  std::vector<int> hiddenRows, hiddenColumns;
  // In the order GetShownCells hands them out: first column, first row, number of columns, number
  // of rows.
  int shown[4] = {0, 0, 0, 0};
  // Every fetch: store, column, row, columns, rows.
  std::vector<std::vector<int>> fetches;
  // One map for each store number, so a store passed to FetchForPrint or GetPrintText must be 0, 1
  // or 2.
  std::map<std::pair<int, int>, std::string> stores[3];

  int GetPrintRows() const override { return rows; }
  int GetPrintColumns() const override { return columns; }
  int IsRowHidden(int r) const override { return Has(hiddenRows, r); }
  int IsColumnHidden(int c) const override { return Has(hiddenColumns, c); }
  int ShowsRowHeadings() const override { return rowHeadings; }
  int ShowsColumnHeadings() const override { return columnHeadings; }
  void GetShownCells(int* c, int* r, int* cs, int* rs) const override {
    *c = shown[0];
    *r = shown[1];
    *cs = shown[2];
    *rs = shown[3];
  }
  // The store is emptied before it is filled, so after a fetch it holds nothing but the latest
  // slice. Printing a cell from an earlier slice, or one never fetched, then gets a null text
  // instead of passing by luck. Cells without a text are left out of the store as well.
  void FetchForPrint(int store, int column, int row, int cs, int rs) override {
    fetches.push_back({store, column, row, cs, rs});
    stores[store].clear();
    for (int c = column; c < column + cs; ++c)
      for (int r = row; r < row + rs; ++r)
        if (texts.count({c, r})) stores[store][{c, r}] = texts[{c, r}];
  }
  // The pointer leads into the string kept in the store and is good only until the next fetch into
  // that store clears it.
  const char* GetPrintText(int store, int column, int row) const override {
    auto it = stores[store].find({column, row});
    return it == stores[store].end() ? nullptr : it->second.c_str();
  }
  static int Has(const std::vector<int>& v, int i) {
    for (int x : v)
      if (x == i) return 1;
    return 0;
  }
};

// A file that cannot be opened gives an empty vector, and a newline at the very end adds no extra
// line.
std::vector<std::string> Lines(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

class TablePrintTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    OpenDisplay();
  }
  // The panel window must exist before this is called, so tests pop up the panel first.
  WUXElement* Element(const char* path) const { return YXTGetPrintPanelWindow()->FindElement(path); }
  WUXTextField* Range(const char* name) const {
    return static_cast<WUXTextField*>(Element((std::string("RegionToPrintA|") + name).c_str()));
  }
};

TEST_F(TablePrintTest, SlicesOfFiftyWithTheWidthsOfTheFirst) {
  StandInTable t;
  t.rows = 120;
  t.columns = 2;
  t.texts[{0, -1}] = "Band";
  t.texts[{1, -1}] = "DN";
  for (int r = 0; r < 120; ++r) {
    t.texts[{-1, r}] = std::to_string(r + 1);
    t.texts[{0, r}] = "b" + std::to_string(r % 7);
    // Row 5 gets no text in its second column, so the printer meets a null there and must still
    // pad the column, as lines[6] shows.
    if (r != 5) t.texts[{1, r}] = std::to_string(r * 3);
  }
  // Row 80 belongs to the second slice. Its 12 characters come too late to widen a column measured
  // on rows 0 to 49.
  t.texts[{1, 80}] = "a long value";
  const std::string file = scratch_.file("t.txt");
  ASSERT_EQ(YXTPrintContents(&t, file.c_str(), XOMRect(0, 0, 2, 120)), 1);
  // Column headings are fetched once into store 0. The 120 rows then come as 50, 50 and 20, each
  // slice taking its cells into store 1 before its row headings go into store 2.
  const std::vector<std::vector<int>> slices = {{0, 0, -1, 2, 1},   {1, 0, 0, 2, 50},   {2, -1, 0, 1, 50},
                                                {1, 0, 50, 2, 50},  {2, -1, 50, 1, 50}, {1, 0, 100, 2, 20},
                                                {2, -1, 100, 1, 20}};
  EXPECT_EQ(t.fetches, slices);
  const std::vector<std::string> lines = Lines(file);
  // One heading line and 120 rows.
  ASSERT_EQ(lines.size(), 121u);
  // Widths of the first 50 rows: headings "50" (2), "Band" (4), "147" (3).
  EXPECT_EQ(lines[0], "     Band    DN");
  // Texts are set flush right with three spaces between columns: "1" in 2 places, the gap, "b0" in
  // 4 places, the gap, "0" in 3 places.
  EXPECT_EQ(lines[1], " 1     b0     0");
  EXPECT_EQ(lines[6], " 6     b5      ");
  // A text wider than its column is written whole after the usual gap, neither cut nor padded.
  EXPECT_EQ(lines[81], "81     b3   a long value");
  // The heading "120" needs 3 places where 2 were measured, so the rest of the line moves right by
  // one.
  EXPECT_EQ(lines[120], "120     b0   357");
}

TEST_F(TablePrintTest, APanelRangeCountsVisibleRowsAndTablesWithoutHeadingsStartEmpty) {
  StandInTable t;
  t.rows = 6;
  t.columns = 1;
  t.rowHeadings = t.columnHeadings = 0;
  for (int r = 0; r < 6; ++r) t.texts[{0, r}] = "r" + std::to_string(r);
  // With row 3 hidden, the visible rows 0, 1, 2, 4, 5 are counted in the panel as 1 to 5.
  t.hiddenRows = {3};
  t.shown[0] = 0;
  t.shown[1] = 2;
  t.shown[2] = 1;
  t.shown[3] = 3;
  YXTPopupPrintPanel(&t);
  ASSERT_NE(YXTGetPrintPanelWindow(), nullptr);
  EXPECT_STREQ(YXTGetPrintPanelWindow()->GetName(), "YXTTablePrint");
  EXPECT_STREQ(NLSLookup(YXTGetPrintPanelWindow()->GetText()), "Write table to ASCII file.");
  EXPECT_TRUE(YXTGetPrintPanelWindow()->IsShowing());
  // The whole table: 5 visible rows and 1 column.
  EXPECT_STREQ(Range("StartRowTF")->GetText(), "1");
  EXPECT_STREQ(Range("EndRowTF")->GetText(), "5");
  EXPECT_STREQ(Range("StartColTF")->GetText(), "1");
  EXPECT_STREQ(Range("EndColTF")->GetText(), "1");
  Element("RegionToPrintA|VisibleRegionB")->SendEvent(new WUXSelectEvent);
  // The shown cells are rows 2 to 4. Leaving out hidden row 3, these are the third and fourth
  // visible rows.
  EXPECT_STREQ(Range("StartRowTF")->GetText(), "3");
  EXPECT_STREQ(Range("EndRowTF")->GetText(), "4");

  WUXElement* print = Element("PrintB");
  ASSERT_NE(print, nullptr);
  EXPECT_FALSE(print->IsSensitive());
  const std::string file = scratch_.file("rows.txt");
  auto* fileSel = static_cast<YXTFileSel*>(Element("FileSelYXT"));
  // Printing stays disabled until a file name is given; setting one here is what enables the
  // button.
  fileSel->SetFileName(file.c_str(), 1);
  EXPECT_TRUE(print->IsSensitive());
  Range("StartRowTF")->SetText("2", 0);
  Range("EndRowTF")->SetText("4", 0);
  print->SendEvent(new WUXSelectEvent);
  // Visible rows 2 to 4 are rows 1, 2 and 4. The heading line is written even without headings,
  // hence the empty first line, and the gap comes before the first column too.
  EXPECT_EQ(Lines(file), (std::vector<std::string>{"", "   r1", "   r2", "   r4"}));
  EXPECT_FALSE(YXTGetPrintPanelWindow()->IsShowing());
}

TEST_F(TablePrintTest, AnExistingFileIsAskedForAndAFileThatCannotBeMadeIsReported) {
  StandInTable t;
  t.rows = 2;
  t.columns = 1;
  t.texts[{0, 0}] = "x";
  WUXPopupItem* menu = YXTMakeTableMainPopup(OpenWindow(), &t);
  EXPECT_STREQ(menu->GetName(), "MainPopupPI");
  WUXElement* item = menu->FindElement("PrintPI");
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(NLSLookup(item->GetText()), "Print to file...");
  item->SendEvent(new WUXSelectEvent);
  ASSERT_TRUE(YXTGetPrintPanelWindow()->IsShowing());

  const std::string file = scratch_.file("old.txt");
  // The temporary stream is closed at the end of this statement, so the old content is on disk
  // before printing looks for the file.
  std::ofstream(file) << "old\n";
  static_cast<YXTFileSel*>(Element("FileSelYXT"))->SetFileName(file.c_str(), 1);
  // The scripted answer 0 turns the overwriting down: the old line survives and the panel stays up
  // for another choice.
  answers_ = {0};
  Element("PrintB")->SendEvent(new WUXSelectEvent);
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0].title, "File Exists");
  EXPECT_EQ(dialogs_[0].text, "File <" + file + "> alread exists. Overwrite?");
  EXPECT_EQ(dialogs_[0].buttons, "Yes|No");
  EXPECT_EQ(Lines(file), std::vector<std::string>{"old"});
  EXPECT_TRUE(YXTGetPrintPanelWindow()->IsShowing());

  const std::string lost = scratch_.file("no/such/dir/t.txt");
  static_cast<YXTFileSel*>(Element("FileSelYXT"))->SetFileName(lost.c_str(), 1);
  // Emptied so that the count below covers this attempt alone. The file does not exist, so the one
  // dialog is the error and not the overwrite question.
  dialogs_.clear();
  Element("PrintB")->SendEvent(new WUXSelectEvent);
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0].type, 3);
  EXPECT_NE(dialogs_[0].text.find(lost), std::string::npos) << dialogs_[0].text;
  EXPECT_TRUE(YXTGetPrintPanelWindow()->IsShowing());
}

}  // namespace yxttableprint_test
