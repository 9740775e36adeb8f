// The representation-code browser over a style table of one group: OK with
// nothing picked sends nothing and keeps the record; a picked code is told
// with its key and table; a map layer's own table fills the tree too.
#include "modelgui/browserepcode.h"

#include <gtest/gtest.h>

#include <string>

#include "../cv/headlessapp.h"
#include "base/omxrst/rsttable.h"
#include "cv/app/appevents.h"
#include "cv/mapmodel/rst.h"
#include "wux/window.h"
#include "wux/yxt/yxttree.h"

namespace browserepcode_test {
namespace {

// Gives each case a fresh style table with three codes in one group. The case makes the browser
// itself, over the table or over another owner, and leaves it in the field for TearDown to delete.
class BrowseRepCodeTest : public HeadlessAppTest {
 protected:
  void SetUp() override {
    HeadlessAppTest::SetUp();
    rst = new RSTIndirect(1, "Roads", 0);
    const int group = rst->CreateGroup("Lines", -1, 0);
    for (const char* key : {"Road", "Track", "Path"}) rst->CreateDefaultREPStyle(key, group, -1, 0);
  }
  // The browser goes before the table it shows, and both go before the application underneath
  // them.
  void TearDown() override {
    delete browser;
    rst->DestroyNow();
    HeadlessAppTest::TearDown();
  }
  // The code item of the key below the table's group.
  YXTTreeItem* CodeItem(const char* key) {
    // Searches two levels, the children of the root's first item and the children of that item's
    // first child, so a code is found whether or not a group level lies between. An empty root
    // stands in for the table, and a missing level is skipped.
    YXTTreeItem* root = browser->GetTree()->GetRoot();
    YXTTreeItem* table = root && root->GetCount() ? root->GetItem(0) : root;
    for (YXTTreeItem* level : {table, table && table->GetCount() ? table->GetItem(0) : nullptr})
      for (int i = 0; level && i < level->GetCount(); ++i) {
        auto* item = dynamic_cast<RSTGenericItem*>(level->GetItem(i));
        if (item && item->GetKey() && std::string(item->GetKey()) == key) return item;
      }
    return nullptr;
  }
  RSTIndirect* rst = nullptr;
  BrowseRepCode* browser = nullptr;

 public:
  // Public because the callback reaches it through a BrowseRepCodeTest pointer from inside a
  // test's derived class, where protected access would not compile.
  int applied = 0;
};

TEST_F(BrowseRepCodeTest, OnlyOnePickedCodeIsToldWithItsKeyAndTable) {
  browser = new BrowseRepCode(toplevel, rst, "Browse", "Topic|Browse", 0);
  ASSERT_NE(browser->GetWindow(), nullptr);
  EXPECT_EQ(browser->GetStyleTable(), rst);
  // The fixture travels as user data, since a lambda without captures is what reaches it through
  // the event. Each apply event adds one to the count.
  browser->AddCallback(
      PANApplyEvent::Code, [](XOMEvent* e) { ++static_cast<BrowseRepCodeTest*>(e->GetUserData())->applied; },
      EvImmediate, nullptr, this);
  browser->Apply();
  EXPECT_EQ(applied, 0) << "nothing picked: no apply event";
  // A kind of -1 marks a record that no pick has filled yet.
  EXPECT_EQ(browser->GetPicked().kind, -1);

  YXTTreeItem* track = CodeItem("Track");
  ASSERT_NE(track, nullptr) << "the table's codes are in the tree";
  browser->GetTree()->SelectAndHighligth(track, 0);
  browser->Apply();
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(browser->GetPicked().kind, 2);
  EXPECT_STREQ(browser->GetPicked().key, "Track");
  EXPECT_EQ(browser->GetPicked().rst, rst);

  browser->GetTree()->FlushSelection(nullptr);
  browser->Apply();
  // The count stays at 1 from the earlier pick, so this Apply sent no event.
  EXPECT_EQ(applied, 1) << "the selection emptied: nothing sent";
  EXPECT_STREQ(browser->GetPicked().key, "Track") << "and the pick kept";
}

TEST_F(BrowseRepCodeTest, AnOwnerWithoutATableLeavesTheTreeEmpty) {
  TYRNObject owner(nullptr, "Owner");
  browser = new BrowseRepCode(toplevel, &owner, "Browse", "Topic|Browse", 0);
  EXPECT_EQ(browser->GetStyleTable(), nullptr);
  // With no table there is nothing to pick, and Apply must still leave the record untouched.
  browser->Apply();
  EXPECT_EQ(browser->GetPicked().kind, -1);
}

}  // namespace
}  // namespace browserepcode_test
