#include "cv/styles/stylechoosers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rsttable.h"
#include "base/xom/dispatcher.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/mapmodel/stylefilelist.h"
#include "projectfixture.h"
#include "wux/yxt/yxttree.h"

namespace stylechoosers_test {

namespace {

void Drain() {
  for (int i = 0; i < 1000 && gpoDispatcher->Dispatch(EvLow); ++i) {
  }
}

class StyleChoosersTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    RSTMgr::Instance();
    // The application binds the style files to its project's files.
    TYRNCREFileEntryList::SetCurrentProject(project);
    chooser = new CREFileChooserArea(window, "FileChooserA", nullptr, 1);
  }
  void TearDown() override {
    chooser->DestroyNow();
    Drain();
    TYRNCREFileEntryList::SetCurrentProject(nullptr);
    ProjectFixture::TearDown();
  }
  // A style table file of one line style.
  void StyleFile(const std::string& path) {
    RSTIndirect styles(1, "Lines", 0);
    const int group = styles.CreateGroup("Lines", -1, 0);
    styles.CreateDefaultREPStyle("1", group, -1, 0);
    styles.AddPart(styles.GetREPCodeByKey("1"), REPCreateLineSolidPart(1, nullptr, 0.5, 0, 0, 0.0), 0);
    FILE* fp = GDBCreate(GDB_FORMAT_RST, path.c_str(), 10, 10, 0, 1, "");
    ASSERT_NE(fp, nullptr);
    GDBSetRepTable(GDBGetLayer(fp, 1), styles.GetREPStyleList());
    GDBClose(fp);
  }
  std::string SymbolFile(const char* name) {
    const std::string path = dir.file(name);
    ARTStyleList_t* maker = ARTAllocStyleList();
    ARTCreateSymbolDataSet(maker, path.c_str(), GDB_FORMAT_NATIVE);
    ARTDestroyStyleList(maker);
    return path;
  }

  CREFileChooserArea* chooser = nullptr;
};

}  // namespace

// A style file adds one entry for its table; the same file again adds
// none.
TEST_F(StyleChoosersTest, AStyleFileIsListedOnce) {
  const std::string path = dir.file("lines.rst");
  StyleFile(path);
  EXPECT_EQ(chooser->AddStyleFile(path.c_str(), nullptr, 0, 0, 1, 0), 0);
  ASSERT_EQ(chooser->GetEntries().size(), 1u);
  EXPECT_EQ(chooser->GetEntries()[0].kind, CREFileChooserArea::kVector);
  ASSERT_NE(chooser->GetEntries()[0].table, nullptr);
  EXPECT_EQ(chooser->AddStyleFile(path.c_str(), nullptr, 0, 1, 1, 0), -1);
  EXPECT_EQ(chooser->GetEntries().size(), 1u);
  EXPECT_EQ(chooser->GetTree()->GetRoot()->GetCount(), 1);
}

// A symbol file browsed to comes first as a temporary entry, shown even
// though the kind mask hides symbol files.
TEST_F(StyleChoosersTest, ABrowsedSymbolFileShowsFirstWhateverTheMask) {
  const std::string style = dir.file("lines.rst");
  StyleFile(style);
  chooser->AddStyleFile(style.c_str(), nullptr, 0, 0, 1, 0);
  const std::string symbols = SymbolFile("marks.sym");
  chooser->BrowseChosen(symbols.c_str());
  ASSERT_EQ(chooser->GetEntries().size(), 2u);
  const CREFileChooserArea::Entry& first = chooser->GetEntries()[0];
  EXPECT_EQ(first.name, symbols);
  EXPECT_EQ(first.temporary, 1);
  EXPECT_EQ(first.symbolFile, 1);
  YXTTreeItem* root = chooser->GetTree()->GetRoot();
  ASSERT_EQ(root->GetCount(), 2);
  EXPECT_EQ(std::string(root->GetItem(0)->GetText()), symbols);
  // Only symbol files under the symbol mask; the temporary one stays.
  chooser->SetKindMask(8);
  Drain();
  EXPECT_EQ(chooser->GetTree()->GetRoot()->GetCount(), 1);
}

// With no item ticked the ticked tables are those of every selected entry
// that shows.
TEST_F(StyleChoosersTest, WithNothingTickedEverySelectedShownEntryCounts) {
  const std::string style = dir.file("lines.rst");
  StyleFile(style);
  chooser->AddStyleFile(style.c_str(), nullptr, 0, 0, 1, 0);
  chooser->BrowseChosen(SymbolFile("marks.sym").c_str());
  ASSERT_EQ(chooser->GetEntries().size(), 2u);
  YXTTreeItem* root = chooser->GetTree()->GetRoot();
  for (int i = 0; i < root->GetCount(); ++i) root->GetItem(i)->SetChecked(0, 0);
  const std::vector<RSTAbstract*> ticked = chooser->GetTickedRSTs();
  EXPECT_EQ(ticked.size(), 2u);
  chooser->SetTicked(1, 1);
  ASSERT_EQ(chooser->GetTickedRSTs().size(), 1u);
  EXPECT_EQ(chooser->GetTickedRSTs()[0], chooser->GetEntries()[1].table);
}

// The first drawing sets the scale 8.0; two zooms in draw at 32.0.
TEST_F(StyleChoosersTest, TwoZoomsInDrawAtFourTimesTheFirstScale) {
  RSTIndirect styles(1, "Lines", 0);
  const int group = styles.CreateGroup("Lines", -1, 0);
  styles.CreateDefaultREPStyle("1", group, -1, 0);
  auto* preview = new CREStylePreviewArea(window, "StylePreviewA", &styles, styles.GetREPCodeByKey("1"), -1, 300, 300);
  preview->Draw();
  EXPECT_DOUBLE_EQ(preview->GetScale(), 8.0);
  preview->ZoomIn();
  preview->ZoomIn();
  EXPECT_DOUBLE_EQ(preview->GetScale(), 32.0);
  preview->ZoomOut();
  EXPECT_DOUBLE_EQ(preview->GetScale(), 16.0);
  preview->DestroyNow();
}

}  // namespace stylechoosers_test
