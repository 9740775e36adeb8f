// The File Utility reached through the program's "FileUtility" command on
// the headless screen: the title, the tree of a native file, the menu
// sensitivity, the single window and the views of selected entries.
#include "cv/viewer/filebrowser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../headlessapp.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/fptable.h"
#include "base/low/vocabulary.h"
#include "cv/viewer/legacycontext.h"
#include "cv/viewer/viewerpanels.h"
#include "gearkit/fbnodes.h"
#include "gearkit/yxttviewtable.h"
#include "testsupport.h"
#include "wux/menu.h"
#include "wux/window.h"

namespace filebrowser_test {

class FileBrowserTest : public HeadlessAppTest {
 protected:
  void SetUp() override {
    HeadlessAppTest::SetUp();
    ALLRegister();
  }
  void TearDown() override {
    if (FBMainPanel* browser = GetFileBrowser()) browser->DestroyNow();
    OwnDispatcher::Drain();
    HeadlessAppTest::TearDown();
  }
  // The command as the program's menus and the files tree run it.
  FBMainPanel* Open() {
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
    fp = GDBOpen(path.c_str(), "r+");
    GDBSegCreate(fp, "MASK", "mask", GDB_SEG_BITMAP);
    GDBTextHandle out{};
    GDBTextAccess(fp, &out, "w", 0, nullptr);
    GDBTextWrite(&out, "notes");
    GDBTextWrite(&out, nullptr);
    const int lut = GDBSegCreate(fp, "LUT", "lut", GDB_SEG_LUT);
    uint8_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
    GDBLutIO(fp, 1, lut, table);
    GDBSegCreate(fp, "PCT", "pct", GDB_SEG_PCT);
    GDBSegCreate(fp, "GCP", "gcp", GDB_SEG_GCP);
    GDBClose(fp);
    return path;
  }
  WUXElement* Item(FBMainPanel* browser, const char* path) {
    return browser->GetWindow() ? browser->GetWindow()->FindElement(path) : nullptr;
  }
  std::vector<std::string> Texts(YXTTreeItem* item) {
    std::vector<std::string> out;
    for (int i = 0; item && i < item->GetCount(); ++i) out.push_back(item->GetItem(i)->GetText());
    return out;
  }

  TempDir dir;
};

TEST_F(FileBrowserTest, WithoutAFileTheTitleSaysSoAndFileItemsAreGrey) {
  FBMainPanel* browser = Open();
  ASSERT_NE(browser, nullptr);
  ASSERT_NE(browser->GetWindow(), nullptr);
  EXPECT_STREQ(browser->GetWindow()->GetText(), "File Utility: (No file selected)");
  for (const char* name : {"FBMainFileMI|FBMainFileDeleteMI", "FBMainViewMI|FBMainViewRefreshMI",
                           "FBMainEditMI|FBMainEditCreateLUTSegmentMI", "FBMainEditMI|FBMainEditCreatePCTSegmentMI",
                           "FBMainEditMI|FBMainEditCreateTextSegmentMI"}) {
    WUXElement* item = Item(browser, name);
    ASSERT_NE(item, nullptr) << name;
    EXPECT_FALSE(item->IsSensitive()) << name;
  }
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
  EXPECT_EQ(Texts(fileItem),
            (std::vector<std::string>{"Image Channels", "Georeferencing", "Look-Up Tables", "Bitmaps", "Text Segments",
                                      "Pseudo-Color Tables", "Ground Control Point Segments"}));
  YXTTreeItem* channels = fileItem->GetItem(0);
  ASSERT_EQ(channels->GetCount(), 3);
  EXPECT_EQ(std::string(channels->GetItem(0)->GetText()).substr(0, 9), " 1  [8u]:");
  for (const char* name : {"FBMainFileMI|FBMainFileDeleteMI", "FBMainViewMI|FBMainViewRefreshMI",
                           "FBMainEditMI|FBMainEditCreateLUTSegmentMI"})
    EXPECT_TRUE(Item(browser, name)->IsSensitive()) << name;

  // Selecting the LUT's data shows its values.
  YXTTreeItem* lutData = fileItem->GetItem(2)->GetItem(0)->GetItem(0);
  ASSERT_STREQ(lutData->GetText(), "Data");
  browser->GetTree()->SelectAndHighligth(lutData, 0);
  OwnDispatcher::Drain();
  EXPECT_STREQ(browser->GetViewTitle(), "Look-Up Table");
  EXPECT_EQ(browser->GetTable()->GetLUTValue(40), 215);

  // Closing the browser of the default context leaves it without a file.
  browser->DestroyNow();
  EXPECT_EQ(GetFileBrowser(), nullptr);
  EXPECT_EQ(context->file, nullptr);
}

}  // namespace filebrowser_test
