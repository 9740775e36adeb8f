// The File Utility reached through the program's "FileUtility" command on
// the headless screen: the title, the tree of a native file, the menu
// sensitivity, the single window and the views of selected entries.
#include "cv/viewer/filebrowser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include "../headlessapp.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/fptable.h"
#include "base/low/vocabulary.h"
#include "cv/viewer/legacycontext.h"
#include "cv/viewer/viewerpanels.h"
#include "gearkit/colormix.h"
#include "gearkit/fbnodes.h"
#include "gearkit/yxttviewtable.h"
#include "testsupport.h"
#include "wux/menu.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"

namespace filebrowser_test {

// Runs the File Utility in-process on a headless screen and checks it through both its widgets and
// the file underneath. A test usually builds a native file with Fixture, opens it with Browse,
// picks a tree item with Select and edits the table with Type, then reads the result back with GDB
// calls. The browser reacts through queued events, so the helpers that act on it drain
// OwnDispatcher before returning, and a test that acts on it directly must drain too. Tree items
// are found by position, so the tests depend on what Fixture creates and on the group order that
// the tree test pins down.
class FileBrowserTest : public HeadlessAppTest {
 protected:
  void SetUp() override {
    HeadlessAppTest::SetUp();
    // Registration comes before the test body, which creates and opens files straight away.
    ALLRegister();
  }
  void TearDown() override {
    // A test may have destroyed the browser itself, and a failed ASSERT may have left it open, so
    // both cases are handled. The drain lets queued work finish before the base class takes the
    // application down.
    if (FBMainPanel* browser = GetFileBrowser()) browser->DestroyNow();
    OwnDispatcher::Drain();
    HeadlessAppTest::TearDown();
  }
  // The command as the program's menus and the files tree run it.
  FBMainPanel* Open() {
    // The last argument is the file a utility should work on; null opens the browser without
    // naming one.
    TYRNViewerPanels().fileUtility("FileUtility", nullptr, nullptr);
    OwnDispatcher::Drain();
    return GetFileBrowser();
  }
  // A native file of three channels, a bitmap, a text, a LUT, a PCT and a
  // GCP segment.
  std::string Fixture() {
    const std::string path = dir.file("browse.zyq");
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 16, 8, 3, 1, "BAND");
    EXPECT_NE(fp, nullptr);
    GDBClose(fp);
    // The new file is closed and opened again for update before segments are added to it.
    fp = GDBOpen(path.c_str(), "r+");
    GDBSegCreate(fp, "MASK", "mask", GDB_SEG_BITMAP);
    GDBTextHandle out{};
    GDBTextAccess(fp, &out, "w", 0, nullptr);
    GDBTextWrite(&out, "notes");
    // The null string is the last call on the text handle; nothing else ends the writing before
    // the file is closed.
    GDBTextWrite(&out, nullptr);
    const int lut = GDBSegCreate(fp, "LUT", "lut", GDB_SEG_LUT);
    uint8_t table[256];
    // A falling ramp: entry 40 holds 255 - 40 = 215 and entry 41 holds 214. No two entries are
    // equal, so reading the wrong row cannot pass unnoticed.
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
    GDBLutIO(fp, 1, lut, table);
    GDBSegCreate(fp, "PCT", "pct", GDB_SEG_PCT);
    GDBSegCreate(fp, "GCP", "gcp", GDB_SEG_GCP);
    GDBSetMetaDataEntry(fp, 1, 0, "Project", "Test");
    // The leading underscore marks the entry the metadata view leaves out; it is here to show that
    // writing the view back does not lose it.
    GDBSetMetaDataEntry(fp, 1, 0, "_Hidden", "kept");
    GDBClose(fp);
    return path;
  }
  WUXElement* Item(FBMainPanel* browser, const char* path) {
    // The path names a menu and then its item, joined by a bar, as in
    // "FBMainFileMI|FBMainFileDeleteMI".
    return browser->GetWindow() ? browser->GetWindow()->FindElement(path) : nullptr;
  }
  std::vector<std::string> Texts(YXTTreeItem* item) {
    std::vector<std::string> out;
    // A null item gives an empty list, so a missing group fails the comparison instead of
    // crashing.
    for (int i = 0; item && i < item->GetCount(); ++i) out.push_back(item->GetItem(i)->GetText());
    return out;
  }

  // The browser on the fixture, its file item found.
  YXTTreeItem* Browse(FBMainPanel** browser, const std::string& path) {
    *browser = Open();
    (*browser)->GetContext()->AttachFile(GDBOpen(path.c_str(), "r"), 1);
    // The attach has to be worked off before the tree is read for the file's item.
    OwnDispatcher::Drain();
    YXTTreeItem* root = (*browser)->GetTree()->GetRoot();
    // Null means no file item appeared; callers assert on it before indexing into its groups.
    return root->GetCount() ? root->GetItem(0) : nullptr;
  }
  void Select(FBMainPanel* browser, YXTTreeItem* item) {
    // The old selection is dropped first, so the view that follows belongs to this item alone.
    browser->GetTree()->FlushSelection(nullptr);
    browser->GetTree()->SelectAndHighligth(item, 0);
    OwnDispatcher::Drain();
  }
  // A person types the text into the cell and leaves it.
  void Type(FBMainPanel* browser, int column, int row, const char* text) {
    YXTTViewTable* table = browser->GetTable();
    // Setting the cell only changes what the table holds. The change event sent below is what
    // makes the browser check the value and write it.
    table->SetCellValues(column, row, wuxText, text, wuxEnd);
    auto* change = new YXTCellChangeEvent(table);
    // Column, row, width and height: the change covers a single cell.
    change->rect.Set(column, row, 1, 1);
    table->SendEvent(change);
    OwnDispatcher::Drain();
  }

  // googletest makes a new fixture object for each test, so files are not shared between tests.
  // The member outlives TearDown, so the browser is gone before the directory object is.
  TempDir dir;
};

TEST_F(FileBrowserTest, WithoutAFileTheTitleSaysSoAndFileItemsAreGrey) {
  FBMainPanel* browser = Open();
  ASSERT_NE(browser, nullptr);
  ASSERT_NE(browser->GetWindow(), nullptr);
  EXPECT_STREQ(browser->GetWindow()->GetText(), "File Utility: (No file selected)");
  // These commands need a file to work on, and the browser was opened without one.
  for (const char* name : {"FBMainFileMI|FBMainFileDeleteMI", "FBMainViewMI|FBMainViewRefreshMI",
                           "FBMainEditMI|FBMainEditCreateLUTSegmentMI", "FBMainEditMI|FBMainEditCreatePCTSegmentMI",
                           "FBMainEditMI|FBMainEditCreateTextSegmentMI"}) {
    WUXElement* item = Item(browser, name);
    ASSERT_NE(item, nullptr) << name;
    EXPECT_FALSE(item->IsSensitive()) << name;
  }
  // The window pointer is compared as well as the panel, since a panel could stay the same and
  // still build a second window.
  WUXWindow* first = browser->GetWindow();
  EXPECT_EQ(Open(), browser) << "a second opening only raises the window";
  EXPECT_EQ(browser->GetWindow(), first);
}

TEST_F(FileBrowserTest, TheTreeShowsTheFileItsGroupsAndLayers) {
  const std::string path = Fixture();
  FBMainPanel* browser = Open();
  ASSERT_NE(browser, nullptr);
  Context_t* context = browser->GetContext();
  ASSERT_NE(context, nullptr);
  EXPECT_STREQ(context->name, "FUtilityDefault");
  context->AttachFile(GDBOpen(path.c_str(), "r+"), 1);
  OwnDispatcher::Drain();
  ASSERT_NE(browser->GetFileNode(), nullptr);
  EXPECT_EQ(std::string(browser->GetWindow()->GetText()), "File Utility: " + std::string(fp2name(context->file)));
  YXTTreeItem* root = browser->GetTree()->GetRoot();
  ASSERT_EQ(root->GetCount(), 1);
  YXTTreeItem* fileItem = root->GetItem(0);
  // The other tests index into this order: 0 is metadata, 1 channels, 3 look-up tables, 6 colour
  // tables and 7 control points. It differs from the order in which Fixture creates the segments,
  // and Georeferencing is listed although Fixture adds no such segment itself.
  EXPECT_EQ(Texts(fileItem),
            (std::vector<std::string>{"MetaData", "Image Channels", "Georeferencing", "Look-Up Tables", "Bitmaps",
                                      "Text Segments", "Pseudo-Color Tables", "Ground Control Point Segments"}));
  YXTTreeItem* channels = fileItem->GetItem(1);
  ASSERT_EQ(channels->GetCount(), 3);
  // Only the first nine characters are compared, the number and the type; the description after
  // the colon is left open.
  EXPECT_EQ(std::string(channels->GetItem(0)->GetText()).substr(0, 9), " 1  [8u]:");
  for (const char* name : {"FBMainFileMI|FBMainFileDeleteMI", "FBMainViewMI|FBMainViewRefreshMI",
                           "FBMainEditMI|FBMainEditCreateLUTSegmentMI"})
    EXPECT_TRUE(Item(browser, name)->IsSensitive()) << name;

  // Selecting the LUT's data shows its values.
  YXTTreeItem* lutData = fileItem->GetItem(3)->GetItem(0)->GetItem(0);
  // Group 3, its one segment, then that segment's first child. The text is checked before the item
  // is used.
  ASSERT_STREQ(lutData->GetText(), "Data");
  browser->GetTree()->SelectAndHighligth(lutData, 0);
  OwnDispatcher::Drain();
  EXPECT_STREQ(browser->GetViewTitle(), "LUT Segment Data");
  EXPECT_EQ(browser->GetTable()->GetLUTValue(40), 215);

  // Closing the browser of the default context leaves it without a file.
  browser->DestroyNow();
  // The context is read after the panel has gone, so it must outlive it. TearDown then finds no
  // browser to destroy.
  EXPECT_EQ(GetFileBrowser(), nullptr);
  EXPECT_EQ(context->file, nullptr);
}

// A LUT value outside a byte is put back and nothing written; a good one
// writes the whole table.
TEST_F(FileBrowserTest, LookupTableEditsAreCheckedAndWritten) {
  FBMainPanel* browser = nullptr;
  YXTTreeItem* fileItem = Browse(&browser, Fixture());
  ASSERT_NE(fileItem, nullptr);
  Select(browser, fileItem->GetItem(3)->GetItem(0)->GetItem(0));
  ASSERT_STREQ(browser->GetViewTitle(), "LUT Segment Data");
  // The file is taken from the browser's node, not from the handle Browse opened with "r", because
  // the edits are checked on the file the browser itself uses.
  FILE* file = browser->GetFileNode()->GetFile();
  // The row is the table index, so row 40 is entry 40; 300 is above the largest byte, 255.
  Type(browser, 0, 40, "300");
  EXPECT_EQ(browser->GetTable()->CellText(0, 40), " 215 ");
  uint8_t table[256] = {};
  // A second argument of 0 reads and 1 writes, as in Fixture. Searching from segment 0 finds the
  // first LUT.
  ASSERT_EQ(GDBLutIO(file, 0, GDBSegNext(file, GDB_SEG_LUT, 0), table), 1);
  EXPECT_EQ(table[40], 215);
  Type(browser, 0, 40, "12");
  ASSERT_EQ(GDBLutIO(file, 0, GDBSegNext(file, GDB_SEG_LUT, 0), table), 1);
  EXPECT_EQ(table[40], 12);
  EXPECT_EQ(table[41], 214) << "the other entries stay";
}

// A pair typed into the empty row is written and a new empty row follows;
// clearing a name deletes its entry; hidden entries survive.
TEST_F(FileBrowserTest, MetaDataEditsWriteTheEntries) {
  FBMainPanel* browser = nullptr;
  YXTTreeItem* fileItem = Browse(&browser, Fixture());
  ASSERT_NE(fileItem, nullptr);
  ASSERT_STREQ(fileItem->GetItem(0)->GetText(), "MetaData");
  Select(browser, fileItem->GetItem(0));
  YXTTViewTable* table = browser->GetTable();
  // Fixture wrote two entries but one is counted here, because _Hidden gets no row.
  ASSERT_EQ(table->GetRows(), 3) << "one entry, the empty row and the filler";
  EXPECT_EQ(table->CellText(0, 0), "Project");
  FILE* file = browser->GetFileNode()->GetFile();
  // The name is set without a change event, so the browser is told only when the value is in place
  // and sees a complete pair.
  table->SetCellValues(0, 1, wuxText, "Sensor", wuxEnd);
  Type(browser, 1, 1, "TM");
  EXPECT_EQ(table->GetRows(), 4);
  const char* sensor = GDBFetchMetaDataEntry(file, 1, 0, "Sensor");
  ASSERT_NE(sensor, nullptr);
  EXPECT_STREQ(sensor, "TM");
  Type(browser, 0, 0, "");
  EXPECT_EQ(GDBFetchMetaDataEntry(file, 1, 0, "Project"), nullptr);
  const char* hidden = GDBFetchMetaDataEntry(file, 1, 0, "_Hidden");
  ASSERT_NE(hidden, nullptr);
  EXPECT_STREQ(hidden, "kept");
}

// A description typed into a channel's view is in the file when it is
// opened again.
TEST_F(FileBrowserTest, AChannelDescriptionSurvivesReopening) {
  const std::string path = Fixture();
  FBMainPanel* browser = nullptr;
  YXTTreeItem* fileItem = Browse(&browser, path);
  ASSERT_NE(fileItem, nullptr);
  // Tree items count from 0 and channels from 1, so item 1 is channel 2, the number read back
  // below.
  Select(browser, fileItem->GetItem(1)->GetItem(1));
  ASSERT_STREQ(browser->GetViewTitle(), "Image Channel Information");
  Type(browser, 0, 0, "Near infrared");
  // The browser goes first, so the description is read through a new handle and must have reached
  // the file.
  browser->DestroyNow();
  OwnDispatcher::Drain();
  FILE* again = GDBOpen(path.c_str(), "r");
  ASSERT_NE(again, nullptr);
  // Zeroed, so a read that fails leaves an empty string and the comparison fails cleanly.
  char text[65] = {};
  GDBChanDescIO(again, 0, 2, text);
  EXPECT_STREQ(text, "Near infrared");
  GDBClose(again);
}

// A file the user may only read shows no editable cell.
TEST_F(FileBrowserTest, AReadOnlyFileShowsNoEditableCell) {
  const std::string path = Fixture();
  // Browse passes "r" for the editable tests as well, so the file's mode is what sets this case
  // apart. It has to change before the browser sees the file.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  FBMainPanel* browser = nullptr;
  YXTTreeItem* fileItem = Browse(&browser, path);
  ASSERT_NE(fileItem, nullptr);
  EXPECT_NE(std::string(browser->GetWindow()->GetText()).find("(Read-Only)"), std::string::npos);
  Select(browser, fileItem->GetItem(0));
  YXTTViewTable* table = browser->GetTable();
  // The loop covers the empty row and the filler too, since typing there would add an entry.
  for (int r = 0; r < table->GetRows(); ++r)
    for (int c = 0; c < 2; ++c)
      EXPECT_EQ(reinterpret_cast<intptr_t>(table->GetCellValue(c, r, wuxIsEditable)), 0) << c << "," << r;
  EXPECT_FALSE(browser->GetWindow()->FindElement("FBMainEditMI|FBMainEditCreateLUTSegmentMI")->IsSensitive());
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
}

// A colour mixed in the colour table's editor is written into the file;
// a control point typed into its view is too.
TEST_F(FileBrowserTest, MixedColoursAndTypedPointsAreWritten) {
  const std::string path = Fixture();
  {
    FILE* fp = GDBOpen(path.c_str(), "r+");
    int count = 2;
    int ids[2] = {1, 2};
    // Each row is one coordinate for both points: three raster rows, then three ground rows. Row 3
    // therefore holds the ground x values 500000 and 500100.
    double c[6][2] = {{1, 2}, {3, 4}, {0, 0}, {500000, 500100}, {4000000, 4000100}, {0, 0}};
    char raster[21] = "PIXEL", ground[21] = "UTM    11 S D000", ru[21] = "METRE", gu[21] = "METRE";
    GDBGcpIO(fp, 1, 0, GDBSegNext(fp, GDB_SEG_GCP, 0), &count, raster, ground, ru, gu, ids, c[0], c[1], c[2], c[3],
             c[4], c[5]);
    GDBClose(fp);
  }
  FBMainPanel* browser = nullptr;
  YXTTreeItem* fileItem = Browse(&browser, path);
  ASSERT_NE(fileItem, nullptr);
  FILE* file = browser->GetFileNode()->GetFile();

  Select(browser, fileItem->GetItem(6)->GetItem(0)->GetItem(0));
  ASSERT_STREQ(browser->GetViewTitle(), "PCT Segment Data");
  YXTTViewTable* table = browser->GetTable();
  table->OpenPCTColorEditor(5);
  ASSERT_NE(table->GetColorMixer(), nullptr);
  table->GetColorMixer()->SetColor(XOMColor(10, 20, 30));
  OwnDispatcher::Drain();
  // Three planes of 256 bytes, red then green then blue, so entry 5 is at 5, 261 and 517. The
  // three different values would reveal swapped planes.
  uint8_t pct[768] = {};
  ASSERT_EQ(GDBPctIO(file, 0, GDBSegNext(file, GDB_SEG_PCT, 0), pct), 1);
  EXPECT_EQ(pct[5], 10);
  EXPECT_EQ(pct[256 + 5], 20);
  EXPECT_EQ(pct[512 + 5], 30);

  Select(browser, fileItem->GetItem(7)->GetItem(0)->GetItem(0));
  ASSERT_STREQ(browser->GetViewTitle(), "GCP Segment Data");
  ASSERT_EQ(table->GetRows(), 3);
  // Row 1 is the second point and column 0 its ground x. The blanks around the number must not
  // stop it from being accepted.
  Type(browser, 0, 1, " 500200.5 ");
  // On input the count is the room in the arrays, 256 points; on return it is the number read, 2.
  int count = 256;
  std::vector<int> ids(256);
  std::vector<double> v[6];
  for (auto& a : v) a.assign(256, 0);
  char t[4][64] = {};
  GDBGcpIO(file, 0, 0, GDBSegNext(file, GDB_SEG_GCP, 0), &count, t[0], t[1], t[2], t[3], ids.data(), v[0].data(),
           v[1].data(), v[2].data(), v[3].data(), v[4].data(), v[5].data());
  ASSERT_EQ(count, 2);
  EXPECT_DOUBLE_EQ(v[3][1], 500200.5);
  // The first point must keep its value when the second is edited.
  EXPECT_DOUBLE_EQ(v[3][0], 500000);
}

}  // namespace filebrowser_test
