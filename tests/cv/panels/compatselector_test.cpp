/*
 * Fills a tree of files from the project's open files and checks which items can be removed and
 * what the summary fields show. The program's own tree building is replaced by hooks that hang one
 * layer item below each file item, so the tests need no attribute tables. Files have to be
 * registered before the selector is filled, since it takes its entries from the project. Taking an
 * item out of the tree is kept apart from closing its file.
 */
#include "cv/panels/compatselector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrngeoref.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "guitestsupport.h"
#include "projectfixture.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/yxt/yxttree.h"

namespace compatselector_test {

namespace {

// Stand-ins of the attribute tables' file tree: a file item with one
// layer item, every layer qualifying.
class FileTI : public YXTTreeItem {
 public:
  FileTI(YXTTreeItem* parent, const char* path) : YXTTreeItem(parent, path, WUXResList(), 0) {}
  // Gives file items a class name of their own, different from that of the plain tree item used
  // for the layer.
  const char* GetClassName() const override { return "FileTI"; }
};

const YXTCompatibleTreeHooks kStandIn = {
    nullptr,
    [](YXTCompatibleFileSelector*, YXTTreeItem* root, FMGDBFile* entry, int) {
      // The item's text is the file's path, which the test later uses to tell which file is left
      // in the tree.
      auto* file = new FileTI(root, entry->GetPath());
      new YXTTreeItem(file, "layer", WUXResList(), 0);
    },
    nullptr,
};

class CompatSelectorTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    former = YXTSetCompatibleTreeHooks(&kStandIn);
  }
  void TearDown() override {
    YXTSetCompatibleTreeHooks(former);
    ProjectFixture::TearDown();
  }
  YXTCompatibleFileSelector* Selector() {
    return new YXTCompatibleFileSelector(window, "Selector", "No title", WUXResList(wuxFileMask, "*.*", wuxEnd));
  }
  // Creates a small raster on disk and closes it before opening it through the file manager. That
  // second opening is what makes it part of the project.
  void Register(const std::string& name) {
    const std::string path = dir.file(name);
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 10, 10, 1, 1, "");
    ASSERT_NE(fp, nullptr);
    GDBClose(fp);
    ASSERT_GE(Files()->OpenFile(path.c_str(), "r"), 0);
  }

  OwnDispatcher dispatcher;
  ProgramWidgets widgets;
  const YXTCompatibleTreeHooks* former = nullptr;
};

// Filling twice adds nothing; Remove of a layer item does nothing, of a
// file item takes it out of the tree and leaves the file open.
TEST_F(CompatSelectorTest, FillingTwiceAddsNothingAndRemoveTakesOnlyAFileItemOut) {
  Register("a.zyq");
  Register("b.zyq");
  YXTCompatibleFileSelector* selector = Selector();
  ASSERT_NE(selector->GetRoot(), nullptr);
  EXPECT_FALSE(selector->GetRemoveButton()->IsSensitive());
  selector->FillFromProject();
  // Entries already in the tree must be recognised: two files filled twice still give 2 items, not
  // 4.
  selector->FillFromProject();
  ASSERT_EQ(selector->GetRoot()->GetCount(), 2);
  YXTTreeItem* first = selector->GetRoot()->GetItem(0);
  first->GetItem(0)->SelectAndHighligth(0);
  ASSERT_EQ(selector->GetTree()->GetSelectionCount(), 1);
  // Called directly because the button is still insensitive at this point.
  selector->Remove();
  EXPECT_EQ(selector->GetRoot()->GetCount(), 2) << "a layer item alone";
  // Without this the layer item would stay selected beside the file item, and the removal would no
  // longer test a file item alone.
  selector->GetTree()->FlushSelection(nullptr);
  first->SelectAndHighligth(0);
  selector->SetRemoveSensitive(1);
  selector->GetRemoveButton()->SendEvent(new WUXSelectEvent(selector->GetRemoveButton()));
  ASSERT_EQ(selector->GetRoot()->GetCount(), 1);
  EXPECT_STREQ(selector->GetRoot()->GetItem(0)->GetText(), dir.file("b.zyq").c_str());
  EXPECT_FALSE(selector->GetRemoveButton()->IsSensitive());
  EXPECT_NE(Files()->FindByName(dir.file("a.zyq").c_str()), nullptr) << "the file stays registered";
  selector->DestroyNow();
}

TEST_F(CompatSelectorTest, TheSummaryShowsTheRasterExtentsAndAVectorOnlyItsProjection) {
  YXTCompatibleFileSelector* selector = Selector();
  auto* georef = new TYRNGeoref(nullptr, "Reference");
  georef->SetXYSize(100, 50);
  georef->SetULLRCorners(1000, 2000, 2000, 1000);
  // The pixel sizes follow from the corners: 1000 across 100 columns gives 10, and 1000 down 50
  // rows gives 20.
  selector->ShowSummary(georef, 2);
  struct Case {
    const char* field;
    const char* text;
  };
  for (const Case& c : {Case{"ULX", "1000.000000"}, Case{"ULY", "2000.000000"}, Case{"LRX", "2000.000000"},
                        Case{"LRY", "1000.000000"}, Case{"PSX", "10.000000"}, Case{"PS", "20.000000"}})
    EXPECT_STREQ(selector->GetSummaryText(c.field), c.text) << c.field;
  // The new corners would put 100 into LRX, so finding 2000 there still shows that the extents
  // were not written again.
  georef->SetULLRCorners(0, 50, 100, 0);
  selector->ShowSummary(georef, 116);
  EXPECT_STREQ(selector->GetSummaryText("LRX"), "2000.000000") << "a vector keeps the raster values";
  selector->ClearSummary(georef);
  EXPECT_STREQ(selector->GetSummaryText("LRX"), "");
  georef->DestroyNow();
  selector->DestroyNow();
}

}  // namespace

}  // namespace compatselector_test
