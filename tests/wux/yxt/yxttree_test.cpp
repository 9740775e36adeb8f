/*
 * Exercises a tree widget and its items by building small trees, drawing them and comparing item
 * state, redraw counts and single pixels. Items hang themselves under the tree or item given as
 * parent, and most tests then call Draw, because rows, rectangles and regions are read from the
 * last drawing. Node counts the hooks an item receives, while Holder ties an item to a pointer for
 * lookups. The icon tests add a small image library written to the scratch folder and swap the
 * file finder while they run. Expected positions follow from rows starting at y 10 and, with the
 * default sizes, being 23 pixels high and indented 17 per level.
 */
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/environment.h"
#include "base/xom/dispatcher.h"
#include "platform/nw/nwtest.h"
#include "testsupport.h"
#include "treefixture.h"
#include "wux/image.h"
#include "wux/region.h"
#include "wux/scrollbar.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttree.h"

namespace yxttree_test {

namespace {

// An item that counts its hooks.
class Node : public YXTTreeItem {
 public:
  // The parent may be a tree or another item, and further arguments go on as resource name and
  // value pairs.
  template <class P, class... A>
  Node(P parent, const char* text, A... args) : YXTTreeItem(parent, text, args...) {}
  // Each hook only counts, so a test can tell that a call caused exactly one notification or none.
  void ActionWhenNameChanged() override { ++named; }
  void ActionWhenExpanded() override { ++expanded; }
  void ActionWhenChecked() override { ++checks; }
  void ActionWhenUnChecked() override { ++unchecks; }
  int named = 0, expanded = 0, checks = 0, unchecks = 0;
};

TEST_F(TreeTest, MetricsAreNormalisedAsTheTableSays) {
  struct Case {
    // Each case departs from the base 21, 13, 17, 2 in one value, so a changed result can be put
    // down to that value. For example, a cell height of 20 becomes 19, and a box of 21 in a cell
    // of 21 becomes 19.
    int cell, box, indent, spacing;
    int wantCell, wantBox, wantIndent, wantSpacing;
  } cases[] = {
      {20, 13, 17, 2, 19, 13, 17, 2}, {21, 20, 17, 2, 21, 19, 17, 2}, {21, 6, 17, 2, 21, 13, 17, 2},
      {21, 21, 17, 2, 21, 19, 17, 2}, {21, 13, 17, 3, 21, 13, 17, 2}, {21, 13, 3, 2, 21, 13, 7, 2},
  };
  OpenDisplay();
  for (const Case& c : cases) {
    auto* tree = new YXTTree(display_, "M", YXTResCellHeight2, c.cell, YXTResBoxSize, c.box, YXTResChildIndent,
                             c.indent, YXTResItemSpacing, c.spacing, wuxXSize, 200, wuxYSize, 150);
    EXPECT_EQ(tree->GetCellHeigth(), c.wantCell) << c.cell;
    EXPECT_EQ(tree->GetBoxSize(), c.wantBox) << c.box;
    EXPECT_EQ(tree->GetChildIndent(), c.wantIndent) << c.indent;
    EXPECT_EQ(tree->GetItemSpacing(), c.wantSpacing) << c.spacing;
    // For a height of 150 this is 140 / 23 = 6 whole rows, or 140 / 21 = 6 with the cell height of
    // 19; a row cut off at the bottom does not count.
    EXPECT_EQ(tree->GetRowsPerPage(), (150 - 10) / (c.wantSpacing + c.wantCell));
    tree->DestroyNow();
  }
  // Sizes below 100 are ignored.
  auto* small = new YXTTree(display_, "S", wuxXSize, 50, wuxYSize, 60);
  EXPECT_EQ(small->GetXSize(), 100);
  EXPECT_EQ(small->GetYSize(), 100);
  small->DestroyNow();
}

TEST_F(TreeTest, ItemsKeepTheirChildrenAndIgnoreWhatNeedsATree) {
  YXTTree* tree = Make(200, 150, YXTResUseCheckMark, 0);
  auto* root = new Node(tree, "Root");
  auto* a = new Node(root, "Alpha");
  auto* a1 = new Node(a, "A1");
  auto* b = new Node(root, "beta");
  EXPECT_EQ(root->GetCount(), 2);
  root->Add(a, 0);  // already a child
  EXPECT_EQ(root->GetCount(), 2);
  // The repeated Add asked for index 0. That beta is still at 1 shows that the order did not
  // change either.
  EXPECT_EQ(root->GetIndex(b), 1);
  // The search by text ignores case.
  EXPECT_EQ(root->FindImmediateChildByText("BETA"), b);
  int n = 0;
  // The array lists descendants depth first, so A1 comes before beta. It ends with a null after
  // the n entries and belongs to the caller, who must free it.
  YXTTreeItem** all = root->GetAllChildrenUnderneath(&n);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(all[0], a);
  EXPECT_EQ(all[1], a1);
  EXPECT_EQ(all[2], b);
  EXPECT_EQ(all[3], nullptr);
  free(all);
  // Without check marks the answer is null with a count of -1. That differs from a tree with check
  // marks where nothing is ticked, which gives an empty array and 0.
  EXPECT_EQ(root->GetAllCheckedChildren(&n), nullptr);
  EXPECT_EQ(n, -1);

  // The cast gives the forwarding constructor a definite pointer type for the absent parent. An
  // item outside a tree refuses children, state changes and new texts, and does so without calling
  // hooks.
  Node lone(static_cast<YXTTreeItem*>(nullptr), "Lone");
  lone.Add(a, -1);
  EXPECT_EQ(lone.GetCount(), 0);
  lone.SetState(YXTCollapsed, 1);
  EXPECT_EQ(lone.GetState(), YXTExpanded);
  lone.SetText("Other", 1);
  EXPECT_EQ(lone.named, 0);
  EXPECT_EQ(lone.GetAllChildrenUnderneath(&n), nullptr);

  // Clearing a clear bit leaves the mask.
  a->SetSensitive(0, 4);
  EXPECT_EQ(a->GetSensitivity(), 1u);
  a->SetSensitive(1, 4);
  // The mask starts at 1, and setting bit 4 gives 1 + 4 = 5.
  EXPECT_EQ(a->GetSensitivity(), 5u);
}

TEST_F(TreeTest, CheckBoxesAndCollapsingOverASelection) {
  YXTTree* tree = Make(200, 150, YXTResUseCheckMark, 1);
  Show();
  auto* root = new Node(tree, "Root");
  auto* a = new Node(root, "A");
  auto* b = new Node(a, "B");
  auto* noBox = new Node(root, "N", YXTResShowCheckBox, 0);
  tree->Draw();
  // Starts at a value that cannot be the answer, so the 0 below must have been written by the
  // call.
  int n = 5;
  YXTTreeItem** none = root->GetAllCheckedChildren(&n);
  // Nothing ticked still gives an array holding just the closing null, which has to be freed.
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(none[0], nullptr);
  free(none);

  b->SetChecked(1, 1);
  EXPECT_EQ(b->checks, 1);
  b->SetChecked(1, 1);  // same value
  EXPECT_EQ(b->checks, 1);
  // An item made without a check box cannot be ticked.
  noBox->SetChecked(1, 1);
  EXPECT_EQ(noBox->IsChecked(), 0);
  // While the item is insensitive, SetChecked leaves the tick as it is; once sensitivity is back,
  // the same call works and calls the hook.
  b->SetSensitive(0, 1);
  b->SetChecked(0, 1);
  EXPECT_EQ(b->IsChecked(), 1);
  b->SetSensitive(1, 1);
  b->SetChecked(0, 1);
  EXPECT_EQ(b->unchecks, 1);

  b->SetSelected(1, 1);
  // Created after B was selected, so that the only event recorded is the one caused by collapsing.
  EventCopies events(tree, YXTSelectEvent::Code);
  // Collapsing hides B, and a hidden item may not stay selected, so B is deselected and one select
  // event goes out.
  a->SetState(YXTCollapsed, 1);
  EXPECT_EQ(b->IsSelected(), 0);
  EXPECT_EQ(events.Of(YXTSelectEvent::Code).size(), 1u);
}

// A click on a selected item's box: the other selected siblings follow as
// the action says; Y starts ticked, W and the hidden Z not.
TEST_F(TreeTest, MultiCheckActionsDecideWhatTheOtherSelectedSiblingsDo) {
  struct Case {
    // Expected ticks after X has been ticked. Action 0 leaves the others alone, 1 gives them all
    // X's new value, and 2 flips each one, so Y loses its tick. With 3 and 4, W follows X and Y
    // stays ticked, while the hidden Z is left out.
    int action, y, w, z;
  } cases[] = {{0, 1, 0, 0}, {1, 1, 1, 1}, {2, 0, 1, 1}, {3, 1, 1, 0}, {4, 1, 1, 0}};
  for (const Case& c : cases) {
    YXTTree* tree = Make(200, 200, YXTResUseCheckMark, 1, YXTResMultiCheckAction, c.action);
    Show();
    auto* root = new Node(tree, "Root");
    auto* x = new Node(root, "X");
    auto* y = new Node(root, "Y");
    auto* w = new Node(root, "W");
    auto* z = new Node(root, "Z", YXTResDisplayable, 0);
    tree->Draw();
    y->SetChecked(1, 0);
    // X has to be selected too, since the action reaches the siblings only through a click on a
    // selected item.
    for (Node* n : {x, y, w, z}) n->SetSelected(1, 1);
    x->CheckMarkRegionCB();
    EXPECT_EQ(x->IsChecked(), 1) << c.action;
    EXPECT_EQ(y->IsChecked(), c.y) << c.action;
    EXPECT_EQ(w->IsChecked(), c.w) << c.action;
    EXPECT_EQ(z->IsChecked(), c.z) << c.action;
    window_->DestroyNow();
    // Cleared so that no pointer to the destroyed window is carried into the next round.
    window_ = nullptr;
  }
}

TEST_F(TreeTest, AnIndexPastTheCountAppends) {
  YXTTree* tree = Make(200, 150);
  auto* root = new Node(tree, "Root");
  auto* a = new Node(root, "A");
  new Node(root, "B");
  // Removing A leaves one child, so the index 99 is past the end and A lands at 1, behind B.
  root->Remove(a);
  root->Add(a, 99);
  EXPECT_EQ(root->GetIndex(a), 1);
  EXPECT_EQ(a->GetParent(), root);
}

TEST_F(TreeTest, ChangeWithOnlyDormantGivesBackTheTreeColours) {
  YXTTree* tree = Make(200, 150);
  auto* root = new Node(tree, "Root");
  XOMColor red(255, 0, 0);
  auto* a = new Node(root, "A", YXTResSelectColor, &red, YXTResIconToText, 9);
  // Checked first, so that the null after the change means the colour was given up and not that it
  // was never set.
  ASSERT_NE(a->GetOwnColor(YXTResSelectColor), nullptr);
  WUXResList list;
  list.AddInt(YXTResDormant, 1);
  // The list names nothing but the dormant flag, yet the item's own colour and its gap of 9 are
  // dropped. The gap reads -1 once the item has none of its own.
  a->Change(list);
  EXPECT_EQ(a->GetOwnColor(YXTResSelectColor), nullptr);
  EXPECT_EQ(a->GetIconToTextGap(), -1);
  EXPECT_EQ(a->IsDormant(), 1);
}

TEST_F(TreeTest, RowsShowLinesBoxesSignsTicksAndSelection) {
  YXTTree* tree = Make(300, 200, YXTResUseCheckMark, 1);
  Show();
  auto* root = new Node(tree, "Root");
  auto* a = new Node(root, "A");
  new Node(a, "A1");
  auto* b = new Node(root, "B", YXTResInitialState, 0);
  new Node(b, "B1");
  auto* c = new Node(root, "C");
  new Node(root, "Hidden", YXTResDisplayable, 0);
  tree->Draw();
  // B is collapsed, so B1 takes no row, and neither does the item that is not displayable.
  EXPECT_EQ(tree->GetVisibleRows(), 5);  // Root, A, A1, B, C
  // Rows start at y 10, are 23 high; the expander column of level L is at
  // 10 + 17 L.
  const int row = 23, box = 13, off = (row - box) / 2;
  // For example, row 3 starts at 10 + 3 * 23 = 79.
  auto rowTop = [&](int r) { return 10 + r * row; };
  // The root's box outline and minus.
  EXPECT_EQ(At(10 - box / 2, rowTop(0) + off), kBlack);
  // The middle of the root's box: 10 + 5 + 6 = 21. The sign reaches 3 pixels to each side of it.
  const int mid0 = rowTop(0) + off + box / 2;
  for (int dx = -3; dx <= 3; ++dx) EXPECT_EQ(At(10 + dx, mid0), kBlack) << dx;
  EXPECT_EQ(At(10, mid0 - 2), kWhite);  // no plus: the root is expanded
  // B at row 3, level 1, collapsed: a plus.
  const int midB = rowTop(3) + off + box / 2;
  // The middle of B's box is at 79 + 5 + 6 = 90, so the upright of the plus is probed at 87 and
  // 93.
  EXPECT_EQ(At(27, midB - 3), kBlack);
  EXPECT_EQ(At(27, midB + 3), kBlack);
  // A's line down to its siblings passes A1's row as dashes on even rows,
  // and the root, which is no one's sibling, draws none.
  EXPECT_EQ(At(27, rowTop(2) + 2), kGrey);
  // Row 2 starts at 56, so 58 is even and carries a dash while 59 is a gap.
  EXPECT_EQ(At(27, rowTop(2) + 3), kWhite);
  EXPECT_FALSE(Shows(10, rowTop(2), 1, row, kGrey));
  // C is last (the hidden sibling after it does not count): nothing below
  // its connector.
  const int midC = rowTop(4) + row / 2;
  // The middle of row 4 is 102 + 11 = 113. Starting 2 below it keeps the connector itself out of
  // the 9 rows searched.
  EXPECT_FALSE(Shows(27, midC + 2, 1, row / 2 - 2, kGrey));
  EXPECT_TRUE(c->IsLast());
  // Ticking C draws the tick inside its box.
  const XOMRect& cr = c->GetCheckRect();
  // The search stays within the box's outline. Finding no grey before the tick proves that the
  // grey found afterwards is the tick.
  EXPECT_FALSE(Shows(cr.x + 2, cr.y + off + 2, box - 3, box - 3, kGrey));
  c->SetChecked(1, 0);
  EXPECT_TRUE(Shows(cr.x + 2, cr.y + off + 2, box - 3, box - 3, kGrey));
  // A selected item's text lies on yellow inside a black frame.
  a->SetSelected(1, 1);
  a->Change(wuxEnd);
  const XOMRect& tr = a->GetTextRect();
  EXPECT_EQ(At(tr.x, tr.y), kBlack);
  EXPECT_EQ(At(tr.x + 1, tr.y + 1), kYellow);
  // Without an icon the box starts at the text rectangle and adds the gap.
  int tw = 0;
  WUXStringSize(tree->GetPixmap(), "A", &tw, nullptr, WUXFNormal);
  EXPECT_EQ(a->GetXPos(), tr.x);
  EXPECT_EQ(a->GetXSize(), tw + 4 + 5);
}

TEST_F(TreeTest, RegionsAreMadeOnceAndTheExpanderToggles) {
  YXTTree* tree = Make(300, 200);
  Show();
  auto* root = new Node(tree, "Root");
  auto* a = new Node(root, "A");
  new Node(a, "A1");
  tree->Draw();
  WUXRegion* box = a->GetBoxRegion();
  ASSERT_NE(box, nullptr);
  EXPECT_STREQ(box->GetName(), "Box0_A");
  EXPECT_STREQ(a->GetTextRegion()->GetName(), "SelRegion1_A");
  // Taken before the click, since both are compared with the values after it.
  const int rows = tree->GetVisibleRows(), draws = tree->GetRedrawCount();
  // Three pixels inside the region, turned into screen coordinates, because the test click is
  // given in those.
  const NWPoint at = Screen(tree->GetPixmap(), box->GetXOff() + 3, box->GetYOff() + 3);
  NWTestClick(at.x, at.y);
  // The click's events and the redraw they cause have to be worked off before the state is read.
  Settle();
  EXPECT_EQ(a->GetState(), YXTCollapsed);
  EXPECT_EQ(tree->GetVisibleRows(), rows - 1);
  EXPECT_EQ(tree->GetRedrawCount(), draws + 1);
  // The redraw keeps using the same region object instead of making another.
  EXPECT_EQ(a->GetBoxRegion(), box);
  a->BoxRegionCB();
  EXPECT_EQ(a->GetState(), YXTExpanded);
  // The hook has run once although the item was toggled twice: collapsing does not count as
  // expanding.
  EXPECT_EQ(a->expanded, 1);
  EXPECT_EQ(tree->GetVisibleRows(), rows);
}

TEST_F(TreeTest, ScrollingKeepsExpandedChildrenOnThePage) {
  // (130 - 10) / 23 gives the 5 rows.
  YXTTree* tree = Make(200, 130);  // 5 rows
  Show();
  auto* root = new Node(tree, "Root");
  Node* items[6];
  for (int i = 0; i < 6; ++i) items[i] = new Node(root, std::to_string(i).c_str());
  for (int i = 0; i < 3; ++i) new Node(items[3], ("c" + std::to_string(i)).c_str(), YXTResInitialState, 0);
  items[3]->SetState(YXTCollapsed, 1);
  tree->Draw();
  ASSERT_EQ(tree->GetRowsPerPage(), 5);
  // The children take rows 5 to 7, below the page of rows 0 to 4. Expanding has to scroll far
  // enough to show the last child while item 3 itself stays in view.
  items[3]->SetState(YXTExpanded, 1);
  // Item 3 is visible row 4 (index 4): its last child lands on the bottom.
  EXPECT_TRUE(items[3]->IsDrawn());
  EXPECT_TRUE(items[3]->GetItem(2)->IsDrawn());
  ASSERT_NE(tree->GetVScrollBar(), nullptr);
  EXPECT_TRUE(tree->GetVScrollBar()->IsVisible());
  tree->VScrollUntilDrawn(items[0]);
  EXPECT_TRUE(items[0]->IsDrawn());
  // When everything fits the bar goes and the view returns to the top.
  items[3]->SetState(YXTCollapsed, 1);
  // Leaves the root and items 0 to 3, which is exactly one page of 5 rows.
  for (int i = 4; i < 6; ++i) items[i]->DestroyNow();
  tree->Draw();
  EXPECT_EQ(tree->GetFirstRow(), 0);
  EXPECT_FALSE(tree->GetVScrollBar()->IsVisible());
}

TEST_F(TreeTest, DeepTreesDrawEveryLevel) {
  // Narrow rows so that level 150's line lies on the pixmap.
  YXTTree* tree = Make(1000, 600, YXTResDashLine, 0, YXTResBoxSize, 7, YXTResChildIndent, 4);
  Show();
  YXTTreeItem* item = new Node(tree, "Root");
  YXTTreeItem* at149 = nullptr;
  for (int i = 1; i <= 200; ++i) {
    item = new Node(item, "d");
    // Kept so that a second child can be hung under it once the chain is complete.
    if (i == 149) at149 = item;
  }
  new Node(at149, "s");  // level 150's item gets a sibling below it
  tree->Draw();
  EXPECT_FALSE(item->IsDrawn());
  // The last item lies far below the first page and has no position to probe until it has been
  // scrolled into view.
  tree->VScrollUntilDrawn(item);
  ASSERT_TRUE(item->IsDrawn());
  // Level 150's line must pass every deeper row to reach the sibling below them, and it runs at 10
  // + 150 * 4 = 610. Level 149 has no later sibling, so its column at 606 stays free of grey.
  EXPECT_EQ(At(10 + 150 * 4, item->GetYPos()), kGrey);
  EXPECT_NE(At(10 + 149 * 4, item->GetYPos()), kGrey);
}

TEST_F(TreeTest, AnEmptyTreeClearsItsPixmap) {
  YXTTree* tree = Make(200, 150);
  Show();
  tree->Draw();
  EXPECT_EQ(At(50, 50), kWhite);
  ASSERT_NE(tree->GetVScrollBar(), nullptr);
  EXPECT_FALSE(tree->GetVScrollBar()->IsVisible());
}

// Icons come from a small library in the test's folder: "ramp.gif" is 12 x 8
// with red 20 x and green 40 y at (x, y); "dot.gif" is 2 x 2 red.
class TreeIconTest : public TreeTest {
 protected:
  // Takes the name as a path and ignores the first argument. The result is a fresh copy from
  // strdup, or null if the file cannot be opened.
  static char* Find(const char*, const char* name) {
    FILE* f = std::fopen(name, "rb");
    if (!f) return nullptr;
    std::fclose(f);
    return strdup(name);
  }
  void SetUp() override {
    TreeTest::SetUp();
    // Closes library files left open by earlier tests, so that the next icon lookup has to open
    // the ones written here.
    WUXCloseIconLibraryFiles();
    former_ = IMPOverrideFindFileFunc(Find);
    std::string index = "ICONLIBRARY 2";
    // The header is filled up with blanks to 20 bytes; the records follow directly.
    index.resize(20, ' ');
    auto entry = [&](const char* name, const char* w, const char* h, const char* off) {
      // A record takes 100 bytes: the name filled with zero bytes to 80, then width, height and
      // data offset as text, filled with blanks to 5, 5 and 10.
      std::string rec = name;
      rec.resize(80, '\0');
      for (auto [v, width] : {std::pair<const char*, size_t>{w, 5}, {h, 5}, {off, 10}}) {
        std::string field = v;
        field.resize(width, ' ');
        rec += field;
      }
      index += rec;
    };
    entry("ramp.gif", "12", "8", "0");
    // The offset 288 is the size of the first image, 12 * 8 pixels in 3 planes, and must change
    // with it.
    entry("dot.gif", "2", "2", "288");
    std::string data;
    // The planes lie one after another, all red, then all green, then all blue, not mixed pixel by
    // pixel.
    for (int plane = 0; plane < 3; ++plane)
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) data += char(plane == 0 ? 20 * x : plane == 1 ? 40 * y : 0);
    // Two by two pixels: 4 full red bytes, then 4 green and 4 blue ones at zero.
    data += std::string("\xff\xff\xff\xff", 4) + std::string(8, '\0');
    WriteFile(scratch_.file("icons.icl"), index);
    WriteFile(scratch_.file("icons.dat"), data);
  }
  void TearDown() override {
    TreeTest::TearDown();
    WUXCloseIconLibraryFiles();
    // Put back last, so that later tests find files as they did before.
    IMPOverrideFindFileFunc(former_);
  }
  IMPFindFileFunc former_ = nullptr;
};

TEST_F(TreeIconTest, ANarrowColumnShowsTheMiddleOfTheImage) {
  YXTTree* tree = Make(200, 150, YXTResImageAlignment, 3, YXTResImageXSize, 4);
  Show();
  auto* root = new Node(tree, "R", YXTResImageName, "ramp.gif");
  tree->Draw();
  // A leaf root: the icon column starts at 10 + 12; row top 11, cell 21.
  const int cursor = 22, iy = 11 + 21 / 2 - 8 / 2;
  // The image is centred on the column and reaches past it on both sides: 22 + 2 - 6 = 18.
  EXPECT_EQ(root->GetXPos(), cursor + 4 / 2 - 12 / 2);
  EXPECT_EQ(root->GetYPos(), std::min(iy, root->GetTextRect().y));
  // Shifted by (fx / 2, fx / 4) = (4, 2) inside the image.
  EXPECT_EQ(At(cursor - 4, iy), 0x505000u);
  // Three pixels further right and one down is image pixel (7, 3): red 7 * 20 = 0x8C, green 3 * 40
  // = 0x78.
  EXPECT_EQ(At(cursor - 1, iy + 1), 0x8C7800u);
}

TEST_F(TreeIconTest, AnUnknownAlignmentIsReported) {
  YXTTree* tree = Make(200, 150, YXTResImageAlignment, 9);
  Show();
  new Node(tree, "R", YXTResImageName, "ramp.gif");
  // Collecting starts after the item is made, so the warning seen comes from drawing.
  Warnings warnings;
  tree->Draw();
  ASSERT_FALSE(warnings.seen.empty());
  EXPECT_EQ(warnings.seen.back(), "Warning: Not yet implemented\n");
}

TEST_F(TreeIconTest, LinkingANewImageReleasesTheOldOne) {
  YXTTree* tree = Make(200, 150);
  Show();
  auto* root = new Node(tree, "R");
  auto* a = new Node(root, "A", YXTResImageName, "dot.gif");
  tree->Draw();
  ImageContainer* icons = tree->GetImageContainer();
  ImageInfo* dot = a->GetImage();
  ASSERT_NE(dot, nullptr);
  const int dotIndex = icons->Find(dot), uses = icons->GetReferences(dotIndex);
  // The name differs only in case, so the image stays linked and its reference count neither rises
  // nor falls.
  a->LinkToNewImage("DOT.GIF");
  EXPECT_EQ(a->GetImage(), dot);
  EXPECT_EQ(icons->GetReferences(dotIndex), uses);
  const int textX = a->GetTextRect().x;
  a->LinkToNewImage("ramp.gif");
  EXPECT_STREQ(a->GetCurrentImageFile(), "ramp.gif");
  EXPECT_EQ(icons->GetReferences(icons->Find(dot)), uses - 1);
  // 12 - 2 = 10, and it holds without a call to Draw because linking redraws the row itself.
  EXPECT_EQ(a->GetTextRect().x, textX + 10);  // redrawn in place, 10 wider
  // Row 1 starts at 33; the 8 rows of the icon are centred in 21 from 34.
  EXPECT_EQ(At(a->GetXPos() + 1, 34 + 21 / 2 - 4 + 1), 0x142800u);
  a->LinkToNewImage(nullptr);
  EXPECT_EQ(a->GetImage(), nullptr);
  EXPECT_EQ(a->GetCurrentImageFile(), nullptr);
  // A name that cannot be loaded lays the row out as without an icon.
  auto* b = new Node(root, "B", YXTResImageName, "absent.gif");
  // A sibling without an icon at the same level, as the measure for where B's text should start.
  auto* c = new Node(root, "C");
  tree->Draw();
  EXPECT_EQ(b->GetImage(), nullptr);
  EXPECT_EQ(b->GetTextRect().x, c->GetTextRect().x);
}

TEST_F(TreeIconTest, ItemsWhoseImageContainerWentDrawWithoutTheirImages) {
  YXTTree* tree = Make(200, 150);
  Show();
  auto* root = new Node(tree, "R");
  auto* a = new Node(root, "A", YXTResImageName, "ramp.gif");
  auto* b = new Node(a, "B", YXTResImageName, "dot.gif");
  auto* c = new Node(root, "C");
  tree->Draw();
  ASSERT_NE(a->GetImage(), nullptr);
  const int withImage = a->GetTextRect().x;
  // The container goes while two items still hold images from it. The tree and the items must drop
  // their pointers at once, since the later redraws would otherwise read freed images.
  tree->GetImageContainer()->DestroyNow();
  EXPECT_EQ(tree->GetImageContainer(), nullptr);
  EXPECT_EQ(a->GetImage(), nullptr);
  EXPECT_EQ(b->GetImage(), nullptr);
  EXPECT_EQ(a->GetImageContainer(), nullptr);
  // Under the sanitizer: nothing reads the images that went.
  tree->RemakeTreeCB();
  tree->Draw();
  EXPECT_LT(a->GetTextRect().x, withImage);
  // Measured from each item's own left edge, A is now laid out like C, which never had an icon.
  EXPECT_EQ(a->GetTextRect().x - a->GetXPos(), c->GetTextRect().x - c->GetXPos());
  a->LinkToNewImage("dot.gif");
  EXPECT_EQ(a->GetImage(), nullptr) << "no container to take it from";
  // Destroying an item that once had an image must not try to release it in the container that is
  // gone.
  b->DestroyNow();
}

// An item standing for a number.
class Holder : public YXTTreeItem {
 public:
  template <class P>
  Holder(P parent, const char* text, int* held) : YXTTreeItem(parent, text), held(held) {}
  // Compares addresses, not the numbers they point to.
  int HasReferenceEqualTo(void* reference) override { return reference == held; }
  int* held;
};

TEST_F(TreeTest, FindingAnItemByReferenceTakesTheFirstInTreeOrder) {
  YXTTree* tree = Make(200, 150);
  int one = 1, two = 2, three = 3;
  // The root holds null, so a search for null would match it if the tree asked its items; the
  // expected result is still no item.
  auto* root = new Holder(tree, "R", nullptr);
  auto* a = new Holder(root, "A", &one);
  auto* a1 = new Holder(a, "A1", &two);
  auto* b = new Holder(root, "B", &two);
  new Holder(b, "B1", &one);
  a->SetState(YXTCollapsed, 0);
  EXPECT_EQ(tree->FindItemWithReference(nullptr), nullptr) << "none for a null reference";
  // B1 holds the same pointer, but A comes first in tree order.
  EXPECT_EQ(tree->FindItemWithReference(&one), a);
  EXPECT_EQ(tree->FindItemWithReference(&two), a1) << "a child comes before its parent's next sibling, shown or not";
  EXPECT_EQ(tree->FindItemWithReference(&three), nullptr);
  // A plain item accepts no reference.
  auto* plain = new YXTTreeItem(root, "Plain");
  // The base class's own hook matches nothing, so only items that override it can be found.
  EXPECT_EQ(plain->HasReferenceEqualTo(&three), 0);
}

TEST_F(TreeTest, TextDestructionAndBarsCostNoMoreRedrawsThanNeeded) {
  YXTTree* tree = Make(200, 100, wuxHasScrollBar, 2);
  Show();
  auto* root = new Node(tree, "Root");
  auto* a = new Node(root, "A");
  for (int i = 0; i < 20; ++i) new Node(a, "leaf");
  tree->Draw();
  a->SetText("A", 1);
  // Setting the text an item already has does not call the name hook.
  EXPECT_EQ(a->named, 0);
  a->SetText("Longer", 1);
  EXPECT_EQ(a->named, 1);
  EXPECT_STREQ(a->GetText(), "Longer");

  // A burst of scroll events gives one redraw.
  WUXScrollBar* bar = tree->GetVScrollBar();
  ASSERT_TRUE(bar && bar->IsVisible());
  int draws = tree->GetRedrawCount();
  // The bar's value is set first; the events sent below carry no position, so the tree has to read
  // it from the bar.
  bar->SetValue(7, 0);
  for (int i = 0; i < 5; ++i)
    bar->SendEvent(i % 2 ? static_cast<XOMEvent*>(new WUXValueChangedEvent)
                         : static_cast<XOMEvent*>(new WUXSelectEvent));
  // The redraw waits for the pending events, which lets the five sent above be answered by a
  // single one.
  Settle();
  EXPECT_EQ(tree->GetRedrawCount(), draws + 1);
  EXPECT_EQ(tree->GetFirstRow(), 7);

  // Destroying a parent costs one redraw, not one per child.
  draws = tree->GetRedrawCount();
  a->DestroyNow();
  // A and its 20 leaves go together, and the redraw has happened by the time DestroyNow returns,
  // with no Settle in between.
  EXPECT_EQ(tree->GetRedrawCount(), draws + 1);
  EXPECT_EQ(tree->GetVisibleRows(), 1);
}

TEST_F(TreeTest, ARootThatIsNotDisplayedTakesNoRowAndAFixedTreeKeepsItsSize) {
  YXTTree* tree = Make(200, 150, wuxResizable, 0);
  Show();
  auto* root = new Node(tree, "Root", YXTResDisplayable, 0);
  auto* a = new Node(root, "A");
  new Node(a, "A1");
  new Node(root, "B");
  tree->Draw();
  // The undisplayed root stands at -1, so its children start at level 0 and are drawn without an
  // indent.
  EXPECT_EQ(root->GetLevel(), -1);
  EXPECT_EQ(a->GetLevel(), 0);
  EXPECT_EQ(tree->GetVisibleRows(), 3);
  EXPECT_FALSE(root->IsDrawn());
  // A's box is in the first row, at level 0; no parent lines left of it.
  EXPECT_EQ(a->GetBoxRegion()->GetYOff(), 10 + (23 - 13) / 2);
  // The strip is the 4 pixels left of the box, 10 - 6, over the full height of all three rows.
  EXPECT_FALSE(Shows(0, 10, 10 - 13 / 2, 3 * 23, 0xC3C3C3u));
  tree->Resize(300, 300);
  // A tree that is not resizable ignores the new size.
  EXPECT_EQ(tree->GetXSize(), 200);
}

}  // namespace

}  // namespace yxttree_test
