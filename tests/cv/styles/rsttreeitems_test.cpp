#include "cv/styles/rsttreeitems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/rsttable.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/tyrnmap.h"
#include "projectfixture.h"
#include "wux/window.h"

namespace rsttreeitems_test {

namespace {

std::vector<std::string> Texts(const YXTTreeItem* item) {
  std::vector<std::string> texts;
  for (int i = 0; item && i < item->GetCount(); ++i) texts.push_back(item->GetItem(i)->GetText());
  return texts;
}

// Groups 3, 1 and 2; group 1 holds keys "10", "9" and "100" (points),
// group 2 a line, group 3 a text.
class RSTTreeTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    rst = new RSTIndirect(1, "Towns", 0);
    for (int id : {3, 1, 2}) rst->CreateGroup(("G" + std::to_string(id)).c_str(), id, 0);
    for (const char* key : {"10", "9", "100"}) AddStyle(key, 1, REPCreatePointSymbolPart(7, nullptr, 1.0, nullptr, 0));
    AddStyle("road", 2, REPCreateLineSolidPart(8, nullptr, 1.0, 0, 0, 0));
    AddStyle("name", 3, REPCreateVectorTextPart(9, nullptr, "Arial\tWestern", 3.0, nullptr));
    tree = new YXTTree(window, "RSTTree", wuxEnd);
  }
  void TearDown() override {
    tree->DestroyNow();
    rst->DestroyNow();
    ProjectFixture::TearDown();
  }
  void AddStyle(const char* key, int group, ARTPart_t* part) {
    ASSERT_NE(rst->CreateDefaultREPStyle(key, group, -1, 0), nullptr);
    rst->ChangeREPCodeDesc(rst->GetREPCodeByKey(key), key);
    rst->AddPart(rst->GetREPCodeByKey(key), part, 0);
  }
  RSTRSTItem* Build(int filter) {
    auto* item = new RSTRSTItem(tree, rst, rst->GetName(), 0, filter);
    tree->RemakeTree();
    return item;
  }
  RSTIndirect* rst = nullptr;
  YXTTree* tree = nullptr;
};

}  // namespace

// Groups by id, keys by their numbers; the info record says what an item is.
TEST_F(RSTTreeTest, GroupsAndKeysSortByValue) {
  RSTRSTItem* item = Build(0);
  EXPECT_EQ(Texts(item), (std::vector<std::string>{"1-G1", "2-G2", "3-G3"}));
  EXPECT_EQ(Texts(item->GetItem(0)), (std::vector<std::string>{"9-9", "10-10", "100-100"}));
  RSTItemInfo info{};
  ASSERT_EQ(GetItemInfo(item->GetItem(0)->GetItem(1), &info), &info);
  EXPECT_EQ(info.kind, RSTItemREPCode);
  EXPECT_STREQ(info.key, "10");
  EXPECT_EQ(info.repCode, rst->GetREPCodeByKey("10"));
  EXPECT_EQ(info.rst, rst);
  EXPECT_EQ(GetItemInfo(item, nullptr), nullptr);
}

// The text filter hides the groups without a text style.
TEST_F(RSTTreeTest, TheFilterHidesGroupsWithoutMatchingStyles) {
  RSTRSTItem* item = Build(ART_PRIM_TEXT);
  ASSERT_EQ(item->GetCount(), 3);
  EXPECT_FALSE(item->GetItem(0)->IsDisplayable());
  EXPECT_FALSE(item->GetItem(1)->IsDisplayable());
  EXPECT_TRUE(item->GetItem(2)->IsDisplayable());
  EXPECT_EQ(Texts(item->GetItem(2)), (std::vector<std::string>{"name-name"}));
}

// A new group id re-texts and re-sorts the group; deleting a code removes
// the item of that key whatever its case.
TEST_F(RSTTreeTest, GroupIdsAndDeletedCodesFollowTheTable) {
  rst->CreateGroup("G5", 5, 0);
  RSTRSTItem* item = Build(0);
  rst->ChangeGroupId(2, 7);
  tree->RemakeTree();
  EXPECT_EQ(Texts(item), (std::vector<std::string>{"1-G1", "3-G3", "5-G5", "7-G2"}));
  rst->DeleteStyle(rst->GetREPCodeByKey("10"), -1, 1);
  tree->RemakeTree();
  EXPECT_EQ(Texts(item->GetItem(0)), (std::vector<std::string>{"9-9", "100-100"}));
  rst->SendEvent(new RSTDeleteREPCodeEvent(-1, "ROAD", -1, -1, nullptr));
  EXPECT_EQ(item->GetItem(3)->GetCount(), 0);
  EXPECT_EQ(item->GetItem(0)->GetCount(), 2);
}

// A map whose only table is hidden shows the root alone.
TEST_F(RSTTreeTest, AMapWithOnlyAHiddenTableShowsTheRootAlone) {
  TYRNMap* map = NewMap("Towns");
  auto* hidden = new RSTIndirect(1, "Hidden", 0);
  hidden->SetUserVisible(0);
  map->AddRST(hidden);
  RSTMapRSTTree builder(map, tree, 0);
  ASSERT_NE(tree->GetRoot(), nullptr);
  EXPECT_STREQ(tree->GetRoot()->GetText(), "RST");
  EXPECT_EQ(tree->GetRoot()->GetCount(), 0);
  EXPECT_EQ(builder.GetItemCount(), 1);
}

}  // namespace rsttreeitems_test
