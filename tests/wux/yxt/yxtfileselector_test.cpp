// The toolkit's own file selection panel on folders the tests make: the
// entry store and listing, the list and detailed views read back as
// pixels, locations, filters, multiple selection, accepting a choice, the
// data-source chooser, new folders, and the panel behind WUXFileSelector.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/low/directory.h"
#include "base/low/stringlist.h"
#include "panelfixture.h"
#include "testsupport.h"
#include "wux/fileselector.h"
#include "wux/label.h"
#include "wux/pixmapbutton.h"
#include "wux/scrollbar.h"
#include "wux/win/winfiledialog.h"
#include "wux/yxt/yxtcombobox.h"
#include "wux/yxt/yxtfileentries.h"
#include "wux/yxt/yxtfileselector.h"
#include "wux/yxt/yxtfileviews.h"
#include "wux/yxt/yxttable.h"

namespace yxtfileselector_test {

namespace {

// Pixel values as Back returns them, for a selected cell, a column heading and a plain cell.
const uint32_t kSelected = 0x00008Cu, kHeading = 0xBEBEBEu, kWhite = 0xFFFFFFu;

// Sets kind, name and size only; the other fields of the record keep what its constructor gives
// them.
YXTFileEntry Entry(int kind, const char* name, double size) {
  YXTFileEntry e;
  e.kind = kind;
  e.name = name;
  e.size = size;
  return e;
}

// Keeps the order of the entries, so comparing the result checks sorting as well as content.
std::vector<std::string> Names(const std::vector<YXTFileEntry>& entries) {
  std::vector<std::string> out;
  for (const YXTFileEntry& e : entries) out.push_back(e.name);
  return out;
}

// The content is filler; the length matters, because the size column and the sort by size are
// checked against it.
void MakeFile(const std::string& path, size_t bytes) { WriteFile(path, std::string(bytes, 'x')); }

}  // namespace

// The two near sizes sit on either side of the limit. 1.0 + 1e-16 rounds back to exactly 1.0 in a
// double, while 1.0 + 4.5e-16 becomes 1.0 plus two steps of 2^-52, about 4.4e-16, which is more
// than the one step allowed.
TEST(FileEntries, RecordsAreEqualByKindSizeWithinTwoToTheMinus52AndNameInAnyCase) {
  struct Case {
    YXTFileEntry a, b;
    bool equal;
  } cases[] = {
      {Entry(0, "Map.TIF", 1.0), Entry(0, "map.tif", 1.0), true},
      {Entry(0, "a", 1.0), Entry(0, "a", 1.0 + 1e-16), true},
      {Entry(0, "a", 1.0), Entry(0, "a", 1.0 + 4.5e-16), false},
      {Entry(0, "a", 1.0), Entry(1, "a", 1.0), false},
      {Entry(0, "a", 1.0), Entry(0, "b", 1.0), false},
  };
  for (const Case& c : cases) EXPECT_EQ(YXTFileEntriesEqual(c.a, c.b), c.equal) << c.a.name << " " << c.b.name;
}

TEST(FileEntries, TheStoreSelectsRangesTogglesAndFindsNames) {
  YXTEntriesManager store;
  EXPECT_FALSE(store.Validate(0));
  // The store keeps the given order, so the indices used below are z 0, A.txt 1, b.txt 2 and B2 3.
  const YXTFileEntry records[] = {Entry(1, "z", 0), Entry(0, "A.txt", 1), Entry(0, "b.txt", 2), Entry(0, "B2", 3)};
  store.AddEntries(records, 4);
  EXPECT_EQ(store.GetIndexByName("B.TXT"), 2);
  EXPECT_EQ(store.GetIndexByName("nothing"), -1);
  // With case first, then without.
  EXPECT_EQ(store.GetIndexByPrefix("B"), 3);
  // No name starts with a small "a", so the second pass, blind to case, finds A.txt. The "B" above
  // went to B2 at 3 although b.txt stands before it, because an exact match wins.
  EXPECT_EQ(store.GetIndexByPrefix("a"), 1);
  EXPECT_EQ(store.GetEntry(4), nullptr);
  // The ends may come in either order: 3 to 1 selects 1, 2 and 3.
  store.SelectEntries(3, 1);
  EXPECT_EQ(store.GetSelectionCount(), 3);
  // Entry 2 is already selected, and selecting it again must not raise the count.
  store.SelectEntry(2);
  EXPECT_EQ(store.GetSelectionCount(), 3);
  store.DeselectEntry(2);
  EXPECT_FALSE(store.IsEntrySelected(2));
  EXPECT_TRUE(store.IsEntrySelected(1));
  // Index 9 lies past the last entry, 3, so the current entry still reads 0.
  store.SetCurrentEntry(9);
  EXPECT_EQ(store.GetCurrentEntry(), 0);
  // Emptying the store must drop the selection too, or it would refer to entries that are gone.
  store.FlushEntries();
  EXPECT_EQ(store.GetCount(), 0);
  EXPECT_EQ(store.GetSelectionCount(), 0);
}

TEST(FileEntries, FoldersComeFirstThenFilesInByteOrderAndNoPatternListsFoldersOnly) {
  TempDir dir;
  // Made in an order other than the expected one, so a listing that did not sort would fail.
  for (const char* name : {"b.txt", "A.txt", "B.txt", "a.txt", "notes.doc"}) MakeFile(dir.file(name), 1);
  ASSERT_EQ(mkdir(dir.file("z").c_str(), 0755), 0);
  // A folder with a space and a file-like extension: it must still be listed as a folder, whatever
  // the patterns say.
  ASSERT_EQ(mkdir(dir.file("Y dir.shp").c_str(), 0755), 0);
  // In byte order capitals come before small letters, so B.txt stands ahead of a.txt, and "Y
  // dir.shp" ahead of "z".
  EXPECT_EQ(Names(YXTListFolder(dir.path().c_str(), {"*.txt"}, 0)),
            (std::vector<std::string>{"Y dir.shp", "z", "A.txt", "B.txt", "a.txt", "b.txt"}));
  EXPECT_EQ(Names(YXTListFolder(dir.path().c_str(), {}, 0)), (std::vector<std::string>{"Y dir.shp", "z"}));
  // The mask's "*.*" is every file, one without a dot too.
  MakeFile(dir.file("README"), 1);
  EXPECT_EQ(Names(YXTListFolder(dir.path().c_str(), {"*.*"}, 0)),
            (std::vector<std::string>{"Y dir.shp", "z", "A.txt", "B.txt", "README", "a.txt", "b.txt", "notes.doc"}));
  // "Other" sources list what is no regular file.
  EXPECT_EQ(Names(YXTListFolder(dir.path().c_str(), {"*"}, 1)), (std::vector<std::string>{"Y dir.shp", "z"}));
  // Space, bar and comma each separate patterns, and the order is kept.
  EXPECT_EQ(YXTSplitPatterns("*.tif *.img|*.zyq,*.txt"),
            (std::vector<std::string>{"*.tif", "*.img", "*.zyq", "*.txt"}));
}

TEST(FileEntries, SizesAndTimesReadAsTheDetailedViewShowsThem) {
  // The unit is chosen before rounding: one byte short of a terabyte is still counted in GB and
  // rounds up to "1024.0 GB". TB is the largest unit, so bigger sizes just get bigger numbers, as
  // in "4096.0 TB".
  struct Case {
    double size;
    const char* text;
  } cases[] = {{0, "0 Bytes"},
               {1023, "1023 Bytes"},
               {1024, "1.0 KB"},
               {1536, "1.5 KB"},
               {1048576, "1.0 MB"},
               {1073741824.0 * 3, "3.0 GB"},
               {1099511627775.0, "1024.0 GB"},
               {1099511627776.0, "1.0 TB"},
               {1099511627776.0 * 1024, "1024.0 TB"},
               {1099511627776.0 * 4096, "4096.0 TB"}};
  for (const Case& c : cases) EXPECT_EQ(YXTFileSizeText(c.size), c.text) << c.size;
  for (const time_t t : {time_t(0), time_t(1013513283), time_t(2000000000)}) {
    char expected[64];
    ctime_r(&t, expected);
    // ctime_r writes 24 characters, then a newline and the closing zero; taking 24 leaves the
    // newline out. It uses local time, so the test does not depend on one time zone.
    EXPECT_EQ(YXTFileTimeText(static_cast<int32_t>(t)), std::string(expected, 24));
  }
}

// --- the panel ---------------------------------------------------------------------

class FileSelectorPanelTest : public PanelTest {
 protected:
  // Under the *.txt filter these files give the rows that the tests press by number: m 0, z 1,
  // A.txt 2, b.txt 3, big.txt 4, small.txt 5. Adding a file or folder here shifts them.
  void SetUp() override {
    PanelTest::SetUp();
    // A skip in the base SetUp returns from that function only, so it has to be asked for again
    // here.
    if (IsSkipped()) return;
    // A new panel starts at the location an earlier one left, even after that one is destroyed, so
    // what former tests left is cleared first.
    YXTFileSelector::CleanupDefaults();
    WUXFileSelector::SetUsedOther(0);
    for (const char* name : {"b.txt", "A.txt", "notes.doc"}) MakeFile(folder_.file(name), 10);
    MakeFile(folder_.file("big.txt"), 1536);
    MakeFile(folder_.file("small.txt"), 1023);
    ASSERT_EQ(mkdir(folder_.file("z").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(folder_.file("m").c_str(), 0755), 0);
    MakeFile(folder_.file("z/inner.txt"), 3);
  }
  void TearDown() override {
    // The log goes before the panel it listens to, the same order the tests use when they destroy
    // a panel themselves.
    log_.reset();
    PanelTest::TearDown();
    YXTFileSelector::CleanupDefaults();
  }
  template <class... A>
  YXTFileSelector* Open(A... args) {
    OpenWindow(640, 440);
    // Two file types: index 0 shows text files, index 1 shows all. Extra settings for one test are
    // passed on through args.
    panel_ = new YXTFileSelector(window_, "FS", wuxFileMask, "Text (*.txt) *.txt|All Files (*.*) *.*", args...);
    Show();
    panel_->ChangeGeometry();
    // The slash at the end makes this a location with no file name.
    panel_->SetFileName((folder_.path() + "/").c_str(), 1, 0);
    Settle();
    // Created last, so that events sent while opening are not in the log.
    log_ = std::make_unique<EventCopies>(panel_);
    return panel_;
  }
  // The names the table shows, entry by entry.
  std::vector<std::string> Shown() {
    std::vector<std::string> out;
    YXTFileSelectorView* view = panel_->GetViews()->GetCurrentView();
    YXTTable* t = panel_->GetTable();
    // Column by column is the list view's entry order, since its entries run down before they go
    // right. In the detailed view only column 0 holds names, so the walk ends when the second
    // column begins.
    for (int c = 0; c < t->GetColumns(); ++c)
      for (int r = 0; r < t->GetRows(); ++r) {
        const int column = view->IsDetailed() ? 0 : c;
        if (view->IsDetailed() && c > 0) return out;
        YXTCell_t* cell = t->GetYXTCell(column, r);
        // Cells below the last entry may be missing or empty and are passed over.
        if (cell && cell->text && *cell->text) out.push_back(cell->text);
      }
    return out;
  }
  // Returns an empty string both for a missing cell and for one without text. Row -1 is the
  // heading.
  std::string Cell(int column, int row) {
    YXTCell_t* cell = panel_->GetTable()->GetYXTCell(column, row);
    return cell && cell->text ? cell->text : "";
  }
  // A press in the middle of the cell, with the modifier (1 shift, 4 control).
  template <class Event = WUXButtonPressEvent>
  void Press(int column, int row, int modifier = 0) {
    XOMRect r;
    // A failed check leaves only this helper, so the calling test runs on without the press.
    ASSERT_TRUE(panel_->GetTable()->GetCellRect(column, row, &r)) << column << "," << row;
    auto* press = new Event;
    // Twenty pixels in from the left edge, and halfway down the cell.
    press->x = r.x + 20;
    press->y = r.y + r.height / 2;
    press->button = 1;
    press->modifier = modifier;
    panel_->GetTable()->GetPixmap()->SendEvent(press);
    // The views are read back as pixels, so pending work has to finish before the test looks at
    // the result.
    Settle();
  }
  // Without dx it reads 3 pixels from the right edge, past the end of a short name, and so gets
  // the background and not a letter. A missing cell gives a value that equals none of the three
  // colours above.
  uint32_t PixelIn(int column, int row, int dx = -1) {
    XOMRect r;
    if (!panel_->GetTable()->GetCellRect(column, row, &r)) return 0xFF000000u;
    const int x = dx < 0 ? r.x + r.width - 3 : r.x + dx;
    return Back(panel_->GetTable()->GetPixmap(), x, r.y + r.height / 2);
  }
  // The leftmost column of the rectangle with a dark pixel, or -1.
  int FirstInk(const XOMRect& r) {
    // A pixel counts as ink when its lowest byte is under 0x80. White, the heading grey and the
    // selection colour, whose lowest byte is 0x8C, all stay above that, so only the text is found.
    for (int x = r.x; x < r.x + r.width; ++x)
      for (int y = r.y; y < r.y + r.height; ++y)
        if ((Back(panel_->GetTable()->GetPixmap(), x, y) & 0xFF) < 0x80) return x;
    return -1;
  }
  // The black pixels at the right end of a heading, where the sort arrow goes.
  int ArrowPixels(int column) {
    XOMRect r;
    if (!panel_->GetTable()->GetCellRect(column, -1, &r)) return -1;
    int black = 0;
    // Looks at a strip 17 pixels wide, from 18 to 2 pixels short of the right edge, and counts
    // only pure black. The result is -1 if there is no such heading, so that differs from a
    // heading without an arrow, 0.
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x + r.width - 18; x < r.x + r.width - 1; ++x)
        black += Back(panel_->GetTable()->GetPixmap(), x, y) == 0;
    return black;
  }
  void UseDetailedView() {
    panel_->GetViews()->SetCurrentView(1);
    Settle();
  }
  void Type(const char* text) {
    // The 1 makes the panel act on the text as on typed input: a wildcard filters and the name of
    // an existing file is accepted.
    panel_->GetNameField()->SetText(text, 1);
    Settle();
  }
  void PressButton(const char* name) {
    WUXButton* b = panel_->GetActionButton(name);
    ASSERT_NE(b, nullptr) << name;
    b->SendEvent(new WUXSelectEvent);
    Settle();
  }
  // Keeps the two codes that tell how a panel ended, in the order sent: 213 for a selection, 210
  // for the popdown. Other events are left out, so they cannot upset the comparisons.
  std::vector<int> Sent() const {
    std::vector<int> codes;
    for (const XOMEvent* e : log_->events)
      if (e->GetCode() == 213 || e->GetCode() == 210) codes.push_back(e->GetCode());
    return codes;
  }
  void ClearLog() {
    // The log holds plain pointers to its copies, so they are deleted before the list is cleared.
    for (XOMEvent* e : log_->events) delete e;
    log_->events.clear();
  }
  std::string Location() const { return panel_->GetLocationBox()->GetText(); }

  TempDir folder_;
  // Tests that destroy the panel must reset log_ first and then give this a new value, as the
  // pointer is stale after that.
  YXTFileSelector* panel_ = nullptr;
  std::unique_ptr<EventCopies> log_;
};

TEST_F(FileSelectorPanelTest, TheListViewShowsFoldersFirstInNewspaperColumnsWithTheBarOnlyWhenTooWide) {
  Open();
  EXPECT_EQ(Location(), folder_.path() + "/");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"m", "z", "A.txt", "b.txt", "big.txt", "small.txt"}));
  YXTTable* t = panel_->GetTable();
  EXPECT_FALSE(t->ShowsColumnHeadings());
  auto* view = static_cast<YXTFileSelectorListView*>(panel_->GetViews()->GetCurrentView());
  // Entries run down a column, then on in the next one.
  const int rows = view->GetRowsPerColumn();
  // The six entries must fit in one column, or the single column expected next would not hold.
  ASSERT_GT(rows, 6);
  EXPECT_EQ(t->GetColumns(), 1);
  EXPECT_FALSE(t->GetHorizontalScrollBar()->IsVisible());
  // A folder is drawn with its picture left of the name.
  EXPECT_NE(PixelIn(0, 0, 5), kWhite);

  // Three more columns' worth of files, with long names, so the table is sure to become wider than
  // the window.
  for (int i = 0; i < 3 * rows; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "a_rather_long_file_name_number_%03d.txt", i);
    MakeFile(folder_.file(name), 1);
  }
  panel_->UpdateTable(1);
  Settle();
  // Read again after the refill, because the scroll bar takes height away and fewer rows fit.
  const int shorter = view->GetRowsPerColumn();
  EXPECT_LT(shorter, rows);
  // Division rounded up. With 20 rows before and 19 after there are 66 entries, and (66 + 18) / 19
  // gives 4 columns.
  EXPECT_EQ(t->GetColumns(), (3 * rows + 6 + shorter - 1) / shorter);
  EXPECT_EQ(Cell(0, 0), "m");
  // The second column goes on where the first stopped, so its top cell is the entry whose index is
  // the rows per column.
  EXPECT_EQ(Cell(1, 0), panel_->GetEntries()->GetEntry(shorter)->name);
  EXPECT_TRUE(t->GetHorizontalScrollBar()->IsVisible());
}

TEST_F(FileSelectorPanelTest, TheDetailedViewShowsHeadingsOnGreySizesRightAndSortsBySizeBothWays) {
  Open();
  UseDetailedView();
  YXTTable* t = panel_->GetTable();
  EXPECT_TRUE(t->ShowsColumnHeadings());
  EXPECT_EQ(Cell(0, -1), "Name");
  EXPECT_EQ(Cell(1, -1), "Size");
  EXPECT_EQ(Cell(2, -1), "Modified");
  EXPECT_EQ(t->GetYXTCell(1, -1)->justification, WUXJCenter);
  // The size heading's middle is grey; the name heading carries the arrow.
  EXPECT_EQ(PixelIn(1, -1, 3), kHeading);
  const int row = panel_->GetEntryIndex("big.txt");
  EXPECT_EQ(Cell(1, row), "1.5 KB");
  EXPECT_EQ(Cell(1, panel_->GetEntryIndex("small.txt")), "1023 Bytes");
  // A folder shows no size at all, not "0 Bytes".
  EXPECT_EQ(Cell(1, panel_->GetEntryIndex("z")), "");
  EXPECT_EQ(t->GetYXTCell(1, row)->justification, WUXJRight);
  EXPECT_EQ(t->GetYXTCell(2, row)->justification, WUXJRight);
  // Drawn so: the size's text keeps to the right half of its cell, the
  // name's starts at the left.
  XOMRect sizeCell, nameCell;
  ASSERT_TRUE(t->GetCellRect(1, row, &sizeCell));
  ASSERT_TRUE(t->GetCellRect(0, row, &nameCell));
  EXPECT_GT(FirstInk(sizeCell), sizeCell.x + sizeCell.width / 2);
  EXPECT_LT(FirstInk(nameCell), nameCell.x + 8);
  struct stat status;
  ASSERT_EQ(stat(folder_.file("big.txt").c_str(), &status), 0);
  EXPECT_EQ(Cell(2, row), YXTFileTimeText(static_cast<int32_t>(status.st_mtime)));

  EXPECT_GT(ArrowPixels(0), 0);
  EXPECT_EQ(ArrowPixels(1), 0);
  // Folders of one size keep their order on top.
  Press(1, -1);
  EXPECT_EQ(ArrowPixels(0), 0);
  EXPECT_GT(ArrowPixels(1), 0);
  // The direction is the one that listed names from A to Z, and for sizes it means largest first:
  // 1536, 1023, then the two files of 10 bytes.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"m", "z", "big.txt", "small.txt", "A.txt", "b.txt"}));
  Press(1, -1);
  // The second press turns the direction round. A.txt and b.txt, equal in size, still keep their
  // order.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"m", "z", "A.txt", "b.txt", "small.txt", "big.txt"}));
  // Another heading keeps the direction: names now run down, then up.
  Press(0, -1);
  // Folders are reversed among themselves but stay above the files.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"z", "m", "small.txt", "big.txt", "b.txt", "A.txt"}));
  Press(0, -1);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"m", "z", "A.txt", "b.txt", "big.txt", "small.txt"}));
}

TEST_F(FileSelectorPanelTest, PressesSelectControlTogglesShiftTakesTheRangeAndTheHighlightOutlivesASwitch) {
  Open(wuxFileSelectorStyle, 1);
  YXTEntriesManager* store = panel_->GetEntries();
  Press(0, 2);  // A.txt
  EXPECT_EQ(store->GetSelectionCount(), 1);
  EXPECT_EQ(PixelIn(0, 2), kSelected);
  EXPECT_EQ(PixelIn(0, 3), kWhite);
  // Control on a selected entry takes it out again, but A.txt remains the anchor for the shift
  // press that follows.
  Press(0, 2, 4);
  EXPECT_EQ(store->GetSelectionCount(), 0);
  EXPECT_EQ(PixelIn(0, 2), kWhite);
  Press(0, 4, 1);  // from A.txt, the anchor, to big.txt
  EXPECT_EQ(store->GetSelectionCount(), 3);
  for (int r : {2, 3, 4}) EXPECT_EQ(PixelIn(0, r), kSelected) << r;
  // The name field shows the chosen files, last first, quoted.
  EXPECT_STREQ(panel_->GetNameField()->GetText(), "\"big.txt\" \"b.txt\" \"A.txt\"");

  // The selection belongs to the store and not to the table cells, so the new view can draw it
  // again, here across all three columns.
  UseDetailedView();
  for (int r : {2, 3, 4})
    for (int c : {0, 1, 2}) EXPECT_EQ(PixelIn(c, r, 2), kSelected) << c << "," << r;
  EXPECT_EQ(PixelIn(0, 5), kWhite);
  // A press past the last entry clears the selection.
  Press(0, 12);
  // There are six entries, so row 12 holds none.
  EXPECT_EQ(store->GetSelectionCount(), 0);
  EXPECT_EQ(PixelIn(0, 3), kWhite);
}

TEST_F(FileSelectorPanelTest, ASingleSelectionPanelTakesModifiedPressesAsPlainOnes) {
  Open();
  Press(0, 2);
  Press(0, 4, 1);
  // With a range the count would be 3. The shift is ignored and the second press replaces the
  // first choice.
  EXPECT_EQ(panel_->GetEntries()->GetSelectionCount(), 1);
  // A single name stands without quotes; quotes belong to multiple selection.
  EXPECT_STREQ(panel_->GetNameField()->GetText(), "big.txt");
  EXPECT_EQ(panel_->GetFileName(), folder_.file("big.txt"));
}

TEST_F(FileSelectorPanelTest, ASecondPanelOpensWhereTheFirstWasLeft) {
  Open();
  panel_->SetFileName(folder_.file("z/").c_str(), 1, 0);
  Settle();
  log_.reset();
  panel_->DestroyNow();
  // No mask or folder is given, so the location checked below can only come from what the first
  // panel left.
  panel_ = new YXTFileSelector(window_, "FS2", wuxEnd);
  Settle();
  panel_->ChangeGeometry();
  EXPECT_EQ(Location(), folder_.file("z/"));
}

TEST_F(FileSelectorPanelTest, AWildcardInTheNameFieldFiltersFilesButNeverFolders) {
  Open();
  // Switches to the all-files type, which lets notes.doc appear; under the text type it was
  // hidden.
  panel_->GetTypeBox()->SetSelection(1, 1, 0);
  Settle();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"m", "z", "A.txt", "b.txt", "big.txt", "notes.doc", "small.txt"}));
  Type("b*.txt");
  // The typed pattern narrows the files, while m and z stay although neither fits it.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"m", "z", "b.txt", "big.txt"}));
  Type("*.doc");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"m", "z", "notes.doc"}));
  // Typing an existing file's name accepts it.
  Type("notes.doc");
  // The log has run since Open, so this also shows that the two wildcards before sent neither
  // event.
  EXPECT_EQ(Sent(), (std::vector<int>{213, 210}));
  EXPECT_EQ(panel_->GetFileName(), folder_.file("notes.doc"));
}

TEST_F(FileSelectorPanelTest, UpStopsAtTheRootAndHomePrefersZyqdataThenHomeThenZyqhome) {
  Open();
  panel_->LocationUp();
  // Drops the last part of the path but keeps a slash at the end: /a/b/ becomes /a/.
  EXPECT_EQ(Location(), folder_.path().substr(0, folder_.path().rfind('/')) + "/");
  panel_->SetFileName("/", 1, 0);
  panel_->LocationUp();
  EXPECT_EQ(Location(), "/");
  // Tool button 0 does the same as LocationUp, and at the root both leave the location alone.
  panel_->GetToolButton(0)->SendEvent(new WUXSelectEvent);
  EXPECT_EQ(Location(), "/");

  // Each row shows one step of the preference. With only ZYQHOME set, that is used; HOME beats
  // ZYQHOME; ZYQDATA beats HOME. A null means the variable is not set.
  struct Case {
    const char *zyqdata, *home, *zyqhome;
    std::string expected;
  } cases[] = {{nullptr, nullptr, "z", folder_.file("z/")},
               {nullptr, "m", "z", folder_.file("m/")},
               {"z", "m", nullptr, folder_.file("z/")}};
  for (const Case& c : cases) {
    // The strings are declared before the ScopedEnv objects that get their pointers, so they
    // outlive them.
    const std::string data = c.zyqdata ? folder_.file(c.zyqdata) : "";
    const std::string home = c.home ? folder_.file(c.home) : "";
    const std::string zyqhome = c.zyqhome ? folder_.file(c.zyqhome) : "";
    ScopedEnv a("ZYQDATA", c.zyqdata ? data.c_str() : nullptr);
    ScopedEnv b("HOME", c.home ? home.c_str() : nullptr);
    ScopedEnv d("ZYQHOME", c.zyqhome ? zyqhome.c_str() : nullptr);
    // Back to the root each round, so a location left by the row before cannot pass for the right
    // answer.
    panel_->SetFileName("/", 1, 0);
    panel_->GetToolButton(2)->SendEvent(new WUXSelectEvent);
    EXPECT_EQ(Location(), c.expected);
  }
}

TEST_F(FileSelectorPanelTest, InMultipleSelectionTwoPickedFilesAreQuotedAndAcceptedAsFullPaths) {
  Open(wuxFileSelectorStyle, 1);
  Press(0, 2);
  Press(0, 3, 4);
  EXPECT_STREQ(panel_->GetNameField()->GetText(), "\"b.txt\" \"A.txt\"");
  HeapList chosen(panel_->GetFiles());
  // Before accepting, the list follows the name field, with the file picked last in front.
  EXPECT_EQ(ListEntries(chosen.get()), (std::vector<std::string>{folder_.file("b.txt"), folder_.file("A.txt")}));
  PressButton("SelectB");
  EXPECT_EQ(Sent(), (std::vector<int>{213, 210}));
  chosen.reset(panel_->GetFiles());
  // After accepting, the same two files come in the opposite order, A.txt first. Code that reads
  // GetFiles must not count on one order for both moments.
  EXPECT_EQ(ListEntries(chosen.get()), (std::vector<std::string>{folder_.file("A.txt"), folder_.file("b.txt")}));
  EXPECT_TRUE(dialogs_.empty());
}

TEST_F(FileSelectorPanelTest, AnEmptyMultipleSelectionSaysThereIsNothingToProcess) {
  Open(wuxFileSelectorStyle, 1);
  // As each pop-up leaves it.
  panel_->SetFileName("", 1, 0);
  PressButton("SelectB");
  // An ASSERT, because the next lines read the first dialog and there must be one.
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0].title, "No selection to process");
  EXPECT_EQ(dialogs_[0].text, "Please select a file and try again");
  // Neither event goes out, so whoever listens does not take the refused press for a choice or a
  // close.
  EXPECT_TRUE(Sent().empty());
}

TEST_F(FileSelectorPanelTest, ANameWithoutExtensionTakesTheFileTypesShortCode) {
  // The registration lasts beyond this test, so it is made only if 197 is not known yet; a
  // repeated run would otherwise register it twice.
  if (!GDBGetFormatInfo(197)) {
    GDBInfo_s* r = GDBRegister(197);
    ASSERT_NE(r, nullptr);
    std::snprintf(r->ShortName, sizeof r->ShortName, "%s", "FSX");
    r->Description = "Panel test format";
  }
  Open(wuxFileSelectorType, 1);
  panel_->SetFileMask("Panel Test (*.fsx) *.fsx|All Files (*.*) *.*");
  Type("report");
  PressButton("SelectB");
  // "report" has no extension, so it gains .fsx and the full path of the current location.
  EXPECT_EQ(panel_->GetFileName(), folder_.file("report.fsx"));
  EXPECT_STREQ(panel_->GetText(), folder_.file("report.fsx").c_str());
  // Just one pair, from the button: no file named "report" exists, so typing the name did not
  // accept it.
  EXPECT_EQ(Sent(), (std::vector<int>{213, 210}));
  // A name with its own extension, and the any-file type, keep the name.
  Type("keep.txt");
  PressButton("SelectB");
  EXPECT_EQ(panel_->GetFileName(), folder_.file("keep.txt"));
  panel_->GetTypeBox()->SetSelection(1, 1, 0);
  Type("other");
  PressButton("SelectB");
  EXPECT_EQ(panel_->GetFileName(), folder_.file("other"));
}

TEST_F(FileSelectorPanelTest, SelectSendsSelectThenPopdownAndCancelOnlyPopdown) {
  Open();
  Press(0, 3);
  PressButton("SelectB");
  EXPECT_EQ(Sent(), (std::vector<int>{213, 210}));
  EXPECT_STREQ(panel_->GetText(), folder_.file("b.txt").c_str());
  // Emptied between the steps, so each comparison covers one action only.
  ClearLog();
  PressButton("CancelB");
  EXPECT_EQ(Sent(), (std::vector<int>{210}));
  // A double click on a folder enters it, on a file accepts it.
  ClearLog();
  Press<WUXDoubleButtonPressEvent>(0, 1);
  EXPECT_EQ(Location(), folder_.file("z/"));
  // Entering a folder is no choice, so nothing is sent and the panel stays open.
  EXPECT_TRUE(Sent().empty());
  // The table now lists z, where inner.txt is the only entry and so has row 0.
  Press<WUXDoubleButtonPressEvent>(0, 0);
  EXPECT_EQ(Sent(), (std::vector<int>{213, 210}));
  EXPECT_EQ(panel_->GetFileName(), folder_.file("z/inner.txt"));
}

std::string gInitial = "unset";
int gStarts = 0;
int StandInChooser(WUXDisplay*, const char* initialName, char*, const char*, char* answer, size_t size) {
  ++gStarts;
  // A null name is recorded as "(none)", which keeps it apart from the empty name the test
  // expects.
  gInitial = initialName ? initialName : "(none)";
  std::snprintf(answer, size, "%s", "ORA:sales t=orders");
  return 1;
}

TEST_F(FileSelectorPanelTest, ChooseOtherStartsTheSourceChooserEmptyForDataSetNamesAndServers) {
  // Static, so that the pointer given to WINSetChooseOther stays valid for as long as it is set.
  static const WINChooseOther chooser = {StandInChooser};
  const WINChooseOther* former = WINSetChooseOther(&chooser);
  Open(wuxShowDir, 1);
  // A name ending in a format and a number, in any case, starts the chooser empty, and so does a
  // GLTP server. In the last row "gltp:" stands inside an ordinary file name, so the chooser gets
  // that name without its folder.
  struct Case {
    const char* text;
    const char* initial;
  } cases[] = {{"/data/scene.hdf:HEG:1", ""},
               {"/data/scene.he5:hes:2", ""},
               {"/data/x.hdf:Hdf4:0", ""},
               {"GLTP://server/layer", ""},
               {"/data/some gltp:thing.tif", "some gltp:thing.tif"}};
  for (const Case& c : cases) {
    panel_->SetText(c.text, 0);
    ClearLog();
    // Reset each round, so the 1 checked below means exactly one start for this name.
    gStarts = 0;
    PressButton("ChooseOtherB");
    EXPECT_EQ(gStarts, 1);
    EXPECT_EQ(gInitial, c.initial) << c.text;
    EXPECT_STREQ(panel_->GetText(), "ORA:sales t=orders");
    EXPECT_EQ(Sent(), (std::vector<int>{213, 210}));
    EXPECT_EQ(WUXFileSelector::UsedOther(), 1);
  }
  // The chooser is shared by the whole process, so the former one is put back for later tests.
  WINSetChooseOther(former);
}

// --- new folders -------------------------------------------------------------------

class NewFolderTest : public FileSelectorPanelTest {
 protected:
  // Tool button 1 opens the window. The result is null if none came up, so callers check it before
  // use.
  WUXWindow* OpenNewFolder() {
    panel_->GetToolButton(1)->SendEvent(new WUXSelectEvent);
    Settle();
    return panel_->GetNewDirWindow();
  }
  void Create(const char* folderName) {
    WUXWindow* w = panel_->GetNewDirWindow();
    ASSERT_NE(w, nullptr);
    static_cast<WUXElement*>(w->FindElement("NewDirTF"))->SetText(folderName, 0);
    // The first action button is taken by position, and the name check below stops the helper if
    // that order ever changes.
    WUXElement* create = w->GetActionElements()[0];
    ASSERT_STREQ(create->GetName(), "CreateB");
    create->SendEvent(new WUXSelectEvent);
    Settle();
  }
};

TEST_F(NewFolderTest, TheWindowNamesTheLocationAndMakesTheFolderAndRefillsTheTable) {
  Open();
  WUXWindow* w = OpenNewFolder();
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(w->GetName(), "NewDirW");
  EXPECT_STREQ(w->GetText(), "New Directory");
  EXPECT_TRUE(w->IsShowing());
  EXPECT_EQ(std::string(w->FindElement("NewDirL")->GetText()),
            "This will create a new folder under:\n\n " + folder_.path() + "/");
  EXPECT_STREQ(w->FindElement("NewDirTF")->GetText(), "New Folder");
  Create("made here");
  EXPECT_TRUE(IMPIsDirectory(folder_.file("made here").c_str()));
  // "made here" appears without a call to UpdateTable, sorted between m and z.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"m", "made here", "z", "A.txt", "b.txt", "big.txt", "small.txt"}));
  EXPECT_TRUE(dialogs_.empty());
  // On success the panel lets go of the window; after a refusal it keeps it, as a later test
  // checks.
  EXPECT_EQ(panel_->GetNewDirWindow(), nullptr);
  Drain();
}

TEST_F(NewFolderTest, ALocationTypedWithoutItsSlashStillGetsOne) {
  Open();
  // Set quietly, with 0, so the box keeps the path just as written, without a slash at the end.
  panel_->GetLocationBox()->SetText(folder_.file("m").c_str(), 0);
  OpenNewFolder();
  Create("inside");
  EXPECT_TRUE(IMPIsDirectory(folder_.file("m/inside").c_str()));
  // Joining the two parts without a slash would make "minside" next to m instead of "inside"
  // within it.
  EXPECT_FALSE(IMPIsDirectory(folder_.file("minside").c_str()));
  Drain();
}

TEST_F(NewFolderTest, AnExistingNameIsRefusedAndTheWindowStays) {
  Open();
  OpenNewFolder();
  Create("z");
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0].title, "Error creating new Folder");
  EXPECT_EQ(dialogs_[0].text, "A folder by that name already exists");
  // The window is still there, so the user can try another name.
  ASSERT_NE(panel_->GetNewDirWindow(), nullptr);
  EXPECT_TRUE(panel_->GetNewDirWindow()->IsShowing());
  // The panel going with its window up leaves nothing behind.
  log_.reset();
  panel_->DestroyNow();
  panel_ = nullptr;
  Drain();
}

TEST_F(NewFolderTest, AnUnwritableLocationSaysThePrivilegesAreMissing) {
  // The root user is not held back by the folder's mode, so the refusal could not be seen.
  if (geteuid() == 0) GTEST_SKIP() << "root may write into any folder";
  ASSERT_EQ(chmod(folder_.file("m").c_str(), 0555), 0);
  Open();
  panel_->SetFileName(folder_.file("m/").c_str(), 1, 0);
  OpenNewFolder();
  Create("refused");
  // Given back before the first ASSERT, which could leave the test early with the folder still
  // read-only.
  chmod(folder_.file("m").c_str(), 0755);
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0].title, "Error creating new Folder");
  EXPECT_EQ(dialogs_[0].text, "You do not have the required privileges\nto perform this operation");
  EXPECT_FALSE(IMPIsDirectory(folder_.file("m/refused").c_str()));
  Drain();
}

// --- behind WUXFileSelector --------------------------------------------------------

class ThroughSelectorTest : public FileSelectorPanelTest {
 protected:
  void SetUp() override {
    FileSelectorPanelTest::SetUp();
    if (IsSkipped()) return;
    // Two things bring in the toolkit's own panel: it is installed here, and the variable set next
    // asks for it. It must be done before a test creates its selector.
    YXTInstallFileSelectorPanel();
    setenv("WUX_USE_YXTFILESELECTOR", "1", 1);
  }
  void TearDown() override {
    // Both settings reach beyond this test, so they are undone here to keep them from later ones.
    unsetenv("WUX_USE_YXTFILESELECTOR");
    WUXSetFileSelectorPanel(nullptr);
    FileSelectorPanelTest::TearDown();
  }
};

TEST_F(ThroughSelectorTest, EachPopupEmptiesTheNameAndTheChoiceReachesTheSelector) {
  OpenWindow();
  auto* selector = new WUXFileSelector(window_, "FS", wuxFileMask, "Text (*.txt) *.txt", wuxEnd);
  auto sent = std::make_unique<EventCopies>(selector);
  // The cast gives null if the selector was built with some other panel, and the test stops there.
  panel_ = dynamic_cast<YXTFileSelector*>(selector->GetNonNativePanel());
  ASSERT_NE(panel_, nullptr);
  log_ = std::make_unique<EventCopies>(panel_);
  // The cast names the overload that takes a WUXArray; a bare nullptr would leave the choice open.
  selector->Popup(1, static_cast<const WUXArray*>(nullptr));
  Settle();
  EXPECT_TRUE(selector->GetNonNativeWindow()->IsShowing());
  panel_->SetFileName(folder_.file("b.txt").c_str(), 1, 0);
  Settle();
  // The path is split: the field shows only the file's name and the folder goes to the location
  // box.
  EXPECT_STREQ(panel_->GetNameField()->GetText(), "b.txt");
  PressButton("SelectB");
  EXPECT_STREQ(selector->GetText(), folder_.file("b.txt").c_str());
  std::vector<int> codes;
  for (const XOMEvent* e : sent->events)
    if (e->GetCode() == 213 || e->GetCode() == 210) codes.push_back(e->GetCode());
  // Read from the selector's own log, this shows that the panel's two events are passed on in the
  // same order.
  EXPECT_EQ(codes, (std::vector<int>{213, 210}));
  EXPECT_FALSE(selector->GetNonNativeWindow()->IsShowing());

  // Popped up again: the name is empty, the folder the one left.
  selector->Popup(1, static_cast<const WUXArray*>(nullptr));
  Settle();
  EXPECT_STREQ(panel_->GetNameField()->GetText(), "");
  EXPECT_STREQ(panel_->GetText(), "");
  EXPECT_EQ(Location(), folder_.path() + "/");
  EXPECT_TRUE(selector->GetNonNativeWindow()->IsShowing());
  // Both logs go first, since destroying the selector takes its panel along.
  log_.reset();
  sent.reset();
  selector->DestroyNow();
  panel_ = nullptr;
}

}  // namespace yxtfileselector_test
