#include "cv/styles/cretabs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/lutkeyindex.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/rsttable.h"
#include "base/xom/dispatcher.h"
#include "cv/mapmodel/rst.h"
#include "projectfixture.h"
#include "wux/events.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxttree.h"

namespace cretabs_test {

namespace {

void Drain() {
  for (int i = 0; i < 1000 && gpoDispatcher->Dispatch(EvLow); ++i) {
  }
}

std::vector<std::string> Texts(const YXTTreeItem* item) {
  std::vector<std::string> texts;
  for (int i = 0; item && i < item->GetCount(); ++i) texts.push_back(item->GetItem(i)->GetText());
  return texts;
}

int gSelects = 0;

// A user table of two groups with one linked symbol file, and a layer's
// default table, in a tab control.
class CRETabsTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    gSelects = 0;
    user = new RSTIndirect(1, "Rivers", 0);
    for (const char* name : {"Brooks", "Canals"}) {
      const int id = user->CreateGroup(name, -1, 0);
      user->CreateDefaultREPStyle(name, id, -1, 0);
    }
    const std::string onDisk = dir.file("rivers.sym");
    ARTStyleList_t* maker = ARTAllocStyleList();
    ARTCreateSymbolDataSet(maker, onDisk.c_str(), GDB_FORMAT_NATIVE);
    ARTDestroyStyleList(maker);
    user->LinkSymbolDataSet(onDisk.c_str());
    fallback = new RSTIndirect(1, "Default", 8);
    fallback->CreateGroup("Defaults", -1, 0);
    control = new CRERSTTabControl(nullptr, window, WUXResList(wuxEnd));
    control->AddCallback(
        WUXSelectEvent::Code, [](XOMEvent*) { ++gSelects; }, EvLow, nullptr, nullptr);
    control->AddRST(user);
    control->AddRST(fallback);
    control->AddRST(user);
    control->UpdateTabs();
    Drain();
  }
  void TearDown() override {
    control->DestroyNow();
    Drain();
    user->DestroyNow();
    fallback->DestroyNow();
    ProjectFixture::TearDown();
  }
  YXTTree* Tree() const { return control->GetCurrentTab()->GetTree(); }
  YXTTreeItem* Representation() const { return Tree()->GetRoot()->GetItem(0); }

  RSTIndirect* user = nullptr;
  RSTIndirect* fallback = nullptr;
  CRERSTTabControl* control = nullptr;
};

}  // namespace

// The tree reads: root; the table with the layer's default first and the
// groups in table order; the symbol files folder with the linked file. A
// table added twice is held once.
TEST_F(CRETabsTest, TheTreeShowsTheTablesGroupsAndSymbolFiles) {
  EXPECT_EQ(control->GetCurrentTab()->GetRSTs().size(), 2u);
  EXPECT_EQ(control->GetCurrentTab()->GetUserRST(), user);
  YXTTreeItem* root = Tree()->GetRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->GetText(), "CRERoot");
  EXPECT_EQ(Texts(root), (std::vector<std::string>{"Rivers", "Symbol Files"}));
  EXPECT_EQ(Texts(Representation()), (std::vector<std::string>{"<Layer's Default>", "Brooks", "Canals"}));
  ASSERT_EQ(root->GetItem(1)->GetCount(), 1);
  EXPECT_EQ(std::string(root->GetItem(1)->GetItem(0)->GetText()), user->GetSymbolFileName(0));
  // A rebuild leaves the same tree.
  control->UpdateTabs();
  EXPECT_EQ(Texts(Tree()->GetRoot()->GetItem(0)), (std::vector<std::string>{"<Layer's Default>", "Brooks", "Canals"}));
}

// A symbol file selected leaves the rows; a group refills them; without a
// selection every table's rows are the selection.
TEST_F(CRETabsTest, OnlySelectionsWithRowsRefillTheTable) {
  YXTTreeItem* file = Tree()->GetRoot()->GetItem(1)->GetItem(0);
  Tree()->SelectAndHighligth(file, 0);
  Drain();
  EXPECT_EQ(gSelects, 0);
  YXTTreeItem* group = Representation()->GetItem(1);
  Tree()->SelectAndHighligth(group, 0);
  Drain();
  EXPECT_EQ(gSelects, 1);
  CREEntryBag* selected = control->GetCurrentTab()->GetSelectedEntries();
  ASSERT_EQ(selected->GetCount(), 1);
  EXPECT_STREQ(selected->GetFirst()->GetName(), "Brooks");
  delete selected;
  Tree()->FlushSelection(nullptr);
  selected = control->GetCurrentTab()->GetSelectedEntries();
  ASSERT_EQ(selected->GetCount(), 1);
  EXPECT_EQ(selected->GetFirst(), control->GetCurrentTab()->GetTopBag());
  EXPECT_EQ(selected->GetFirst()->CountRows(0), 2);
  delete selected;
}

// A group deleted from the table leaves the tree; the rebuild after the
// update keeps the others.
TEST_F(CRETabsTest, TheTreeFollowsAGroupDeletedFromTheTable) {
  user->DeleteGroup(user->GetGroupByName("Brooks")->id, 1);
  Drain();
  EXPECT_EQ(Texts(Representation()), (std::vector<std::string>{"<Layer's Default>", "Canals"}));
}

// Tables without a user table get an empty one, so that the tree shows the
// layer's default under it; the tab and its tree take the control's size.
TEST_F(CRETabsTest, ATabWithoutAUserTableBuildsOnAnEmptyOneAndTakesTheControlsSize) {
  auto* other = new CRERSTTabControl(nullptr, window, WUXResList(wuxEnd));
  other->AddRST(fallback);
  other->UpdateTabs();
  Drain();
  CRERSTTab* tab = other->GetCurrentTab();
  ASSERT_EQ(tab->GetRSTs().size(), 2u);
  RSTAbstract* made = tab->GetUserRST();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetRSTType(), 0);
  EXPECT_EQ(made->GetNumREPStyles(), 0);
  YXTTreeItem* root = tab->GetTree()->GetRoot();
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->GetCount(), 2);
  EXPECT_EQ(Texts(root->GetItem(0)), (std::vector<std::string>{"<Layer's Default>"}));
  other->Resize(300, 240);
  other->ChangeGeometry();
  EXPECT_EQ(tab->GetXSize(), other->GetClientXSize());
  EXPECT_EQ(tab->GetYSize(), other->GetClientYSize());
  tab->ChangeGeometry();
  EXPECT_EQ(tab->GetTree()->GetYSize(), tab->GetTree()->GetParent()->GetClientYSize());
  EXPECT_GT(tab->GetTree()->GetYSize(), 0);
  other->DestroyNow();
  Drain();
}

}  // namespace cretabs_test
