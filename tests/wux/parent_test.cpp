/*
 * Exercises the container half of the toolkit: element arrays, lookup by path, the sizing of
 * framed areas, the passing of state to children, and grid layout. The elements do no native work;
 * they append each native call as "name:call" to one list shared by the whole program, so a test
 * clears that list just before the step it examines. Geometry is prepared with _Move and _Resize
 * and then read back from the parent or the array. Tests that watch events declare the log after
 * the watched objects, because its destructor still has to reach them.
 */
#include "wux/parent.h"

#include <gtest/gtest.h>

#include <string>

#include "recording.h"

namespace parent_test {

namespace {

// Fixed text metrics: every text is 8 pixels wide per character and 13 high.
void FixedMeasure(WUXElement*, const char* text, WUXFont, int* width, int* height) {
  *width = 8 * static_cast<int>(std::string(text).size());
  *height = 13;
}

// Scope guard: the member initialiser installs the fixed metrics and keeps the former measurer,
// which the destructor puts back. Declare it before the areas whose titles are to be measured with
// it.
struct FixedMeasurer {
  WUXStringMeasurer former = WUXSetStringMeasurer(FixedMeasure);
  ~FixedMeasurer() { WUXSetStringMeasurer(former); }
};

TEST(WUXArray, IndexingGrowthExtentsAndRemoval) {
  RecArea holder(nullptr, "Holder", wuxEnd);
  RecElement a(&holder, "a"), b(&holder, "b"), c(&holder, "c");
  // Both far edges of a lie at -1000 + 500 = -500, so a adds nothing to the extents.
  a._Move(-1000, -1000);
  a._Resize(500, 500);
  b._Move(10, 20);
  b._Resize(5, 6);
  WUXArray array;
  array.Add(&a);
  EXPECT_EQ(array.GetCapacity(), 4);
  EXPECT_EQ(array.GetXExtents(), 0);  // only unplaced elements
  EXPECT_EQ(array.GetYExtents(), 0);
  // Appends c b c b, five elements with a. The fifth no longer fits 4 slots, and the capacity
  // becomes 2 * 4 + 4 = 12. The extents now come from b: 10 + 5 = 15 across and 20 + 6 = 26 down.
  for (int i = 0; i < 4; ++i) array.Add(i % 2 ? &b : &c);
  EXPECT_EQ(array.GetCapacity(), 12);
  EXPECT_EQ(array[-1], nullptr);
  EXPECT_EQ(array[array.GetCount()], nullptr);
  EXPECT_EQ(array.GetXExtents(), 15);
  EXPECT_EQ(array.GetYExtents(), 26);
  // The name is matched without regard to case, so "B" finds the element called "b".
  EXPECT_EQ(array.Find("B"), &b);

  // a c b c b: removing c once per pass; two neighbouring copies need two.
  WUXArray twins;
  twins.Add(&a);
  twins.Add(&c);
  twins.Add(&c);
  twins.Add(&b);
  // Starting from a c c b, the first copy goes, the second slides into its index and is passed
  // over in this call, leaving a c b.
  twins.Remove(&c);
  EXPECT_EQ(twins.GetCount(), 3);
  EXPECT_EQ(twins[1], &c);
  twins.Remove(&c);
  EXPECT_EQ(twins.GetCount(), 2);
  EXPECT_EQ(twins[1], &b);
}

TEST(WUXParent, FindElementFollowsPaths) {
  auto* window = new RecArea(nullptr, "Window", wuxEnd);
  auto* area = new RecArea(window, "MainArea", wuxEnd);
  auto* ok = new RecElement(area, "OkB");
  EXPECT_EQ(window->FindElement("MainArea|OkB"), ok);
  EXPECT_EQ(window->FindElement("mainarea|okb"), ok);
  // The first part of a path has to match a child before the rest is looked at; an OkB further
  // down does not help.
  EXPECT_EQ(window->FindElement("Missing|OkB"), nullptr);
  EXPECT_EQ(window->FindElement("OkB"), nullptr);  // not a direct child
  EXPECT_EQ(window->FindElement("MainArea"), area);
  window->DestroyNow();
}

TEST(WUXArea, TitlesFramesAndFixedSizes) {
  FixedMeasurer measure;
  RecArea holder(nullptr, "Holder", wuxEnd);
  // Each row gives the resources and the frame style, frame width and title flag they lead to. A
  // title alone brings style 1 with a frame 2 wide, but an explicit style 0 takes away both the
  // frame and the title.
  struct Case {
    WUXResList resources;
    int style, frameWidth, titled;
  } cases[] = {
      {WUXResList(wuxTitle, "Options", wuxEnd), 1, 2, 1},
      {WUXResList(wuxTitle, "Options", wuxFrameStyle, 0, wuxEnd), 0, 0, 0},
      {WUXResList(wuxFrame, 1, wuxFrameStyle, 6, wuxEnd), 6, 1, 0},
      {WUXResList(wuxFrame, 1, wuxEnd), 1, 2, 0},
      {WUXResList(wuxText, "plain", wuxFrameStyle, 8, wuxEnd), 8, 0, 0},
  };
  for (const Case& c : cases) {
    RecArea area(&holder, "A", wuxResources, &c.resources, wuxMargin, 3, wuxEnd);
    EXPECT_EQ(area.GetFrameStyle(), c.style);
    EXPECT_EQ(area.GetFrameWidth(), c.frameWidth);
    EXPECT_EQ(area.HasTitle(), c.titled);
  }

  // A titled area: origins and sizes make room for frame, title and margin.
  RecArea titled(&holder, "T", wuxTitle, "Options", wuxMargin, 3, wuxEnd);
  RecElement inside(&titled, "In");
  inside._Resize(40, 20);
  // The origin is frame plus margin, 2 + 3 = 5, and 13 more for the title vertically, 18. The
  // child ends at 1 + 40 = 41 and 1 + 20 = 21; adding frame and margin on both sides gives 51
  // wide, and with the title 44 high.
  inside.Move(1, 1);
  EXPECT_EQ(titled.GetXOrigin(), 5);
  EXPECT_EQ(titled.GetYOrigin(), 18);
  EXPECT_EQ(titled.GetXSize(), 41 + 10);
  EXPECT_EQ(titled.GetYSize(), 21 + 6 + 4 + 13);
  EXPECT_EQ(titled.GetClientXSize(), 41);
  EXPECT_EQ(titled.GetClientYSize(), 21 + 2);

  // A fixed width stays while the height follows the children.
  RecArea fixed(&holder, "F", wuxXSize, 200, wuxMargin, 0, wuxEnd);
  RecElement child(&fixed, "C");
  child._Resize(300, 30);
  // The child is 300 wide, yet the explicit 200 holds. The height has no such setting and becomes
  // 10 + 30 = 40, with neither margin nor frame to add.
  child.Move(0, 10);
  EXPECT_EQ(fixed.GetXSize(), 200);
  EXPECT_EQ(fixed.GetYSize(), 40);
}

TEST(WUXParent, SensitivityAndVisibilityReachEveryChild) {
  RecArea area(nullptr, "Area", wuxEnd);
  RecElement a(&area, "a"), b(&area, "b");
  area.realized = 1;
  // b is already insensitive when the parent is switched off, so the walk also meets a child that
  // has nothing to change.
  b.SetSensitive(0);
  NativeCalls().clear();
  area.SetSensitive(0);
  EXPECT_FALSE(a.IsSensitive());
  EXPECT_FALSE(b.IsSensitive());
  area.SetSensitive(0);  // unchanged, and still told natively
  EXPECT_EQ(CountCalls("Area:SetSensitive"), 2);

  // A child's callback that destroys a sibling during the walk.
  auto* doomed = new RecElement(&area, "doomed");
  // The callback captures nothing and finds its target through this static. It is set to null
  // after the first use, so a further visibility event cannot destroy the same element twice.
  static WUXElement* victim;
  victim = doomed;
  a.AddCallback(
      WUXVisibilityChangeEvent::Code,
      [](XOMEvent*) {
        if (victim) victim->DestroyNow();
        victim = nullptr;
      },
      EvImmediate, nullptr, nullptr);
  // The immediate callback on a runs while the area is still walking its children, and doomed
  // comes later in that walk. The walk therefore has to cope with its child list shrinking, and b
  // must still be reached.
  area.SetVisible(0);
  EXPECT_FALSE(a.IsVisible());
  EXPECT_FALSE(b.IsVisible());
  EXPECT_EQ(area.GetNumChildren(), 2);
}

TEST(WUXParent, RealizingChildrenPassesTheirStateButLeavesWindows) {
  RecArea area(nullptr, "Area", wuxEnd);
  EventLog parentLog;
  parentLog.Watch(&area, WUXChildListChangeEvent::Code);
  RecElement shown(&area, "shown");
  RecElement hidden(&area, "hidden");
  auto* dialog = new RecWindow(&area, "dialog", wuxEnd);
  EXPECT_EQ(parentLog.codes.size(), 3u);
  hidden.SetSensitive(0);
  hidden.SetVisible(0);
  EventLog log;
  log.Watch(&shown, WUXRealizeEvent::Code);
  log.Watch(dialog, WUXRealizeEvent::Code);
  NativeCalls().clear();
  // State that differs from the default is passed on after Realize: hidden gets SetSensitive and
  // SetVisible, shown gets neither. The dialog is a window, so it adds no native call and no
  // realize event, which leaves the single event from shown.
  area.RealizeChildren();
  EXPECT_EQ(NativeCalls(), (std::vector<std::string>{"shown:Realize", "shown:SetText", "hidden:Realize",
                                                     "hidden:SetSensitive", "hidden:SetText", "hidden:SetVisible"}));
  EXPECT_EQ(log.codes, (std::vector<int>{WUXRealizeEvent::Code}));
}

TEST(WUXArrangeGrid, FillsRowsOrColumnsFirst) {
  RecArea area(nullptr, "Grid", wuxMargin, 0, wuxEnd);
  std::vector<RecElement*> e;
  for (int i = 0; i < 5; ++i) {
    e.push_back(new RecElement(&area, "cell"));
    e.back()->_Resize(10 + i, 5);
  }
  // With two cells to a row the second column starts at 100 + 14 + 2 = 116, and each row lies 5 +
  // 2 = 7 below the one before.
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxMargin, 2, wuxElement, e[0], wuxElement, e[1], wuxElement, e[2],
                 wuxElement, e[3], wuxElement, e[4], wuxXOff, 100, wuxEnd);
  // Columns 14 (elements 0, 2, 4) and 13 wide; rows 5 high, spaced by 2.
  struct Where {
    int x, y;
  } rows[] = {{100, 0}, {116, 0}, {100, 7}, {116, 7}, {100, 14}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(e[i]->GetXOff(), rows[i].x) << i;
    EXPECT_EQ(e[i]->GetYOff(), rows[i].y) << i;
  }
  // The third argument is now 1, and every column takes the widest width, 14, so they start at 0,
  // 16 and 32. By their own widths of 11, 13 and 14 they would start at 0, 13 and 28.
  WUXArrangeGrid(WUXOVertical, 2, 1, 0, wuxMargin, 2, wuxElement, e[0], wuxElement, e[1], wuxElement, e[2], wuxElement,
                 e[3], wuxElement, e[4], wuxEnd);
  // Three columns of two rows, all 14 wide.
  Where columns[] = {{0, 0}, {0, 7}, {16, 0}, {16, 7}, {32, 0}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(e[i]->GetXOff(), columns[i].x) << i;
    EXPECT_EQ(e[i]->GetYOff(), columns[i].y) << i;
  }
  // Nothing to lay out: no elements, or no cells.
  WUXArrangeGrid(WUXOVertical, 2, 1, 0, wuxEnd);
  // With zero cells the call returns without placing anything, so e[0] keeps the 0 from the
  // previous layout instead of moving to 50.
  WUXArrangeGrid(WUXOVertical, 0, 1, 0, wuxElement, e[0], wuxXOff, 50, wuxEnd);
  EXPECT_EQ(e[0]->GetXOff(), 0);
}

}  // namespace

}  // namespace parent_test
