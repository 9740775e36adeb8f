// The model editor's share of the element tabs: the hook table the program start installs, its preview
// rectangles on a realised pixmap and its code browser's pick as the tabs read it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../cv/headlessapp.h"
#include "../wux/win/pixfixture.h"
#include "base/omxrst/rsttable.h"
#include "cv/layout/srdelementtab.h"
#include "cv/mapmodel/rst.h"
#include "modelgui/browserepcode.h"
#include "wux/yxt/yxttree.h"

namespace srdtabhooks_test {
namespace {

class TabFrameTest : public PixmapTest {};

TEST_F(TabFrameTest, ThePreviewRectangleKeepsItsSizeAndItsChosenPointFollowsAMove) {
  const SRDElementTabHooks* hooks = SRDGetElementTabHooks();
  ASSERT_NE(hooks, nullptr) << "installed when the editor is part of the program";
  ASSERT_NE(hooks->newPreviewFrame, nullptr);
  // Without a pixmap to draw on there is no frame.
  EXPECT_EQ(hooks->newPreviewFrame(nullptr), nullptr);
  WUXPixmap* p = Make(200, 200);
  NWTestPumpUntilIdle(1000);
  SRDPreviewFrame* frame = hooks->newPreviewFrame(p);
  ASSERT_NE(frame, nullptr);
  // Chosen before it is placed, the point holds once it is.
  frame->SelectAnchor(8);
  // The nine points count row by row from the top left, so 8 is the bottom right corner: 20 + 60 =
  // 80 and 30 + 40 = 70.
  frame->Place(20, 30, 60, 40);
  EXPECT_EQ(frame->GetAnchor(), 8);
  int x = 0, y = 0;
  frame->GetAnchorPoint(&x, &y);
  EXPECT_EQ(x, 80);
  EXPECT_EQ(y, 70);
  // Later places move it with its first size.
  frame->SelectAnchor(4);
  // The 5 by 5 given here is not used. Point 4 is the centre of the first size, 60 by 40, at the
  // new place: 100 + 30 = 130 and 110 + 20 = 130.
  frame->Place(100, 110, 5, 5);
  frame->GetAnchorPoint(&x, &y);
  EXPECT_EQ(x, 130);
  EXPECT_EQ(y, 130);
  frame->SelectAnchor(12);
  EXPECT_EQ(frame->GetAnchor(), 4) << "a point past the nine is ignored";
  frame->Draw();
  // The frame made by the hook belongs to the caller.
  delete frame;
}

class TabBrowserTest : public HeadlessAppTest {};

TEST_F(TabBrowserTest, TheBrowserOpensOnTheTableAndItsPickIsReadBack) {
  const SRDElementTabHooks* hooks = SRDGetElementTabHooks();
  ASSERT_NE(hooks, nullptr);
  auto* rst = new RSTIndirect(1, "Roads", 0);
  const int group = rst->CreateGroup("Lines", -1, 0);
  for (const char* key : {"Road", "Track"}) rst->CreateDefaultREPStyle(key, group, -1, 0);
  // A browser needs a parent; with none the hook returns null instead of a panel.
  EXPECT_EQ(hooks->openRepCodeBrowser(nullptr, rst, "Browse", "Topic|Browse", 0), nullptr);
  Panel* panel = hooks->openRepCodeBrowser(toplevel, rst, "Browse", "Topic|Browse", 0);
  auto* browser = dynamic_cast<BrowseRepCode*>(panel);
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->GetStyleTable(), rst);
  std::string code;
  RSTAbstract* table = nullptr;
  EXPECT_EQ(hooks->pickedRepCode(browser, &code, &table), 0) << "nothing picked yet";

  YXTTreeItem* root = browser->GetTree()->GetRoot();
  YXTTreeItem* track = nullptr;
  // A std::function lets the search call itself. Items of other kinds, such as groups, fail the
  // cast but are still searched for children, and the walk stops once the key is found.
  std::function<void(YXTTreeItem*)> find = [&](YXTTreeItem* item) {
    for (int i = 0; item && !track && i < item->GetCount(); ++i) {
      auto* child = dynamic_cast<RSTGenericItem*>(item->GetItem(i));
      if (child && child->GetKey() && std::string(child->GetKey()) == "Track") track = child;
      find(item->GetItem(i));
    }
  };
  find(root);
  ASSERT_NE(track, nullptr);
  browser->GetTree()->SelectAndHighligth(track, 0);
  // The pick is read back after Apply, with the selection already made in the tree; before both,
  // the hook returned 0.
  browser->Apply();
  ASSERT_EQ(hooks->pickedRepCode(browser, &code, &table), 1);
  EXPECT_EQ(code, "Track");
  EXPECT_EQ(table, rst);
  // The browser refers to the table, so it goes first and the table after it.
  delete browser;
  rst->DestroyNow();
}

}  // namespace
}  // namespace srdtabhooks_test
