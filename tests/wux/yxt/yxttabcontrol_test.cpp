/*
 * Checks a tab control by its geometry, its selection events and the pixels it paints. The control
 * draws its frame in four pixmaps, TopP, LeftP, RightP and BottomP, with the tabs in the top or
 * the bottom one; the tests fetch these by name and compare single pixels. TabHeight and TabWidth
 * work out the expected tab sizes from the measured text, so the coordinates hold for whatever
 * font is in use. Make ends with the window shown and settled, so tests can read sizes and pixels
 * at once.
 */
#include <string>

#include "../win/pixfixture.h"
#include "base/xom/dispatcher.h"
#include "platform/nw/nwtest.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttabcontrol.h"

namespace yxttabcontrol_test {

namespace {

const uint32_t kLight = 0xFFFFFFu, kShadow = 0x828282u, kDark = 0x464646u;

// A tab control of the given size realised on the headless screen, with a
// page (an area titled by its text) per label.
class TabControlTest : public PixmapTest {
 protected:
  template <class... A>
  YXTTabControl* Make(int width, int height, std::initializer_list<const char*> labels, A... args) {
    OpenDisplay();
    window_ = new WUXWindow(display_, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
    auto* control =
        new YXTTabControl(window_, "Tabs", wuxXOff, 0, wuxYOff, 0, wuxXSize, width, wuxYSize, height, args..., wuxEnd);
    // Names count from 1 while indices count from 0: Page1 is tab 0.
    int i = 0;
    for (const char* label : labels) {
      const std::string name = "Page" + std::to_string(++i);
      new WUXArea(control, name.c_str(), wuxText, label, wuxXSize, 30, wuxYSize, 30, wuxEnd);
    }
    window_->Popup(0, static_cast<const WUXArray*>(nullptr));
    Settle();
    return control;
  }
  void Settle() {
    NWTestPumpUntilIdle(1000);
    dispatcher_.DispatchLoop(EvLow);
    NWTestPumpUntilIdle(1000);
  }
  // The cast is unchecked, so the name must be that of one of the control's four frame pixmaps.
  static WUXPixmap* Piece(YXTTabControl* control, const char* name) {
    return static_cast<WUXPixmap*>(control->FindElement(name));
  }
  // The colour of places where neither tab nor frame is drawn.
  uint32_t Control() { return Rgb(display_->GetCtrlColor(0)); }
  // Expected tab height: the text height plus 8, but no less than 20. It has to follow the
  // control's own rule, as the pixel positions in the tests are built on it.
  int TabHeight(YXTTabControl* control) {
    int h = 0;
    WUXStringSize(control, "TEST", nullptr, &h, WUXFNormal);
    return std::max(20, h + 8);
  }
  // Expected tab width: the label's width plus 14, but no less than 40. A label 10 wide therefore
  // still gets a tab of 40, one 50 wide gets 64.
  static int TabWidth(YXTTabControl* control, const char* label) {
    int w = 0;
    WUXStringSize(control, label, &w, nullptr, WUXFNormal);
    return std::max(40, w + 14);
  }
  // Clicks by way of the screen rather than by calling the control, so the hit test on the strip
  // is part of what is checked.
  void Press(WUXPixmap* strip, int x, int y) {
    const NWPoint at = Screen(strip, x, y);
    NWTestClick(at.x, at.y);
    Settle();
  }
  // Whether any pixel of the rectangle has the colour.
  static bool Shows(const WUXPixmap* p, int x, int y, int w, int h, uint32_t color) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i)
        if (Front(p, i, j) == color) return true;
    return false;
  }
  void SavePng(WUXPixmap* p, const char* file) { ASSERT_TRUE(NWTestWritePNG(Hwnd(p), scratch_.file(file).c_str())); }

  XOMDispatcher dispatcher_;
};

TEST_F(TabControlTest, WithoutPagesNoFrameIsDrawnAndNothingIsSelected) {
  YXTTabControl* control = Make(200, 120, {});
  EXPECT_EQ(control->GetNumTabs(), 0);
  EXPECT_EQ(control->GetSelectedTabElement(), nullptr);
  EXPECT_EQ(control->GetTabsWidth(), 0);
  WUXPixmap* top = Piece(control, "TopP");
  WUXPixmap* left = Piece(control, "LeftP");
  SavePng(top, "empty.png");
  const int H = top->GetYSize();
  // Row H - 2 is where the frame's light top line would run if there were a page; the points must
  // show plain background.
  for (int x : {0, 50, 150}) EXPECT_EQ(Front(top, x, H - 2), Control()) << x;
  EXPECT_EQ(Front(left, 0, 10), Control());
}

TEST_F(TabControlTest, TabsTouchAndFollowTheirLabels) {
  const char* longLabel = "A rather long label for a page";
  // The margin of 4 moves the frame and pages inwards; the strip's own pixel coordinates do not
  // change with it.
  YXTTabControl* control = Make(400, 150, {"A", longLabel}, wuxMargin, 4);
  const int w1 = TabWidth(control, "A"), w2 = TabWidth(control, longLabel), th = TabHeight(control);
  EXPECT_EQ(w1, 40);
  EXPECT_GT(w2, 40);
  EXPECT_EQ(control->GetNumTabs(), 2);
  EXPECT_EQ(control->GetTabsWidth(), w1 + w2);

  // With the second chosen, the first is drawn plain from x = 2 and the
  // second, grown by 2 on each side, from x = 2 + w1 - 2.
  control->SelectTab(1);
  Settle();
  WUXPixmap* top = Piece(control, "TopP");
  SavePng(top, "two.png");
  EXPECT_EQ(top->GetYSize(), 2 + th + 2 + 3);
  // y is the top row of an unselected tab, and x2 is where the second tab would start if it were
  // not selected.
  const int y = top->GetYSize() - 2 - th, x2 = 2 + w1;
  struct Case {
    int x, y;
    uint32_t color;
  };
  // The first tab starts at x = 2, so x = 1 is still background, and its top line is at y. The
  // chosen one spans x2 - 2 to x2 + w2 + 1: light on the left, then shadow and dark as the last
  // two columns on the right. Its top lies at y - 2, so y - 3 is background again.
  const Case cases[] = {
      {2, y + th / 2, kLight},
      {1, y + th / 2, Control()},
      {10, y, kLight},
      {10, y - 1, Control()},
      {x2 - 2, y + th / 2, kLight},
      {x2 + 10, y - 2, kLight},
      {x2 + 10, y - 3, Control()},
      {x2 + w2, y + th / 2, kShadow},
      {x2 + w2 + 1, y + th / 2, kDark},
      {x2 + w2 + 2, y + th / 2, Control()},
  };
  for (const Case& c : cases) EXPECT_EQ(Front(top, c.x, c.y), c.color) << c.x << "," << c.y;

  // The pages fill the client part inside the frame and the border.
  WUXElement* page = control->GetTabElement(0);
  // Margin 4 plus the 2 wide left edge of the frame; below, the strip's whole height takes the
  // place of the edge.
  EXPECT_EQ(page->GetXOff(), 4 + 2);
  EXPECT_EQ(page->GetYOff(), 4 + top->GetYSize());
  EXPECT_EQ(page->GetXSize(), control->GetXSize() - 8 - 4);
  EXPECT_EQ(page->GetYSize(), control->GetYSize() - 8 - top->GetYSize() - 2);
  EXPECT_EQ(control->GetClientXSize(), control->GetXSize() - 2 * (2 + 4));
  // This equals the page height above: the strip is th + 7 high, so 8 + (th + 7) + 2 and 8 + 4 + 2
  // + th + 3 both come to th + 17.
  EXPECT_EQ(control->GetClientYSize(), control->GetYSize() - 8 - 4 - 2 - th - 3);
}

TEST_F(TabControlTest, ChoosingAPageShowsItAloneAndTellsOnce) {
  YXTTabControl* control = Make(300, 150, {"One", "Two", "Three"});
  // Registered after Make, so the selection of the first page at the start is not counted.
  EventCopies sent(control, YXTTabSelectEvent::Code);
  EXPECT_EQ(control->GetSelectedTabIndex(), 0);
  EXPECT_TRUE(control->GetTabElement(0)->IsVisible());
  EXPECT_FALSE(control->GetTabElement(1)->IsVisible());

  control->SelectTab(1);
  EXPECT_EQ(control->GetSelectedTabElement(), control->GetTabElement(1));
  EXPECT_FALSE(control->GetTabElement(0)->IsVisible());
  EXPECT_TRUE(control->GetTabElement(1)->IsVisible());
  EXPECT_FALSE(control->GetTabElement(2)->IsVisible());
  EXPECT_EQ(sent.events.size(), 1u);
  // Choosing the current page again, or an index out of range on either side, changes nothing and
  // sends nothing.
  control->SelectTab(1);
  control->SelectTab(7);
  control->SelectTab(-1);
  EXPECT_EQ(sent.events.size(), 1u);

  // A press inside the third tab chooses it.
  WUXPixmap* top = Piece(control, "TopP");
  // The third tab starts after the left gap of 2 and the two tabs before it; the press goes 10
  // pixels into it, at half its height.
  const int th = TabHeight(control), x3 = 2 + TabWidth(control, "One") + TabWidth(control, "Two");
  Press(top, x3 + 10, top->GetYSize() - 2 - th / 2);
  EXPECT_EQ(control->GetSelectedTabIndex(), 2);
  EXPECT_EQ(sent.events.size(), 2u);
  EXPECT_TRUE(control->GetTabElement(2)->IsVisible());
  EXPECT_FALSE(control->GetTabElement(1)->IsVisible());

  control->SelectTab("PAGE1");
  EXPECT_EQ(control->GetSelectedTabIndex(), 0);
  EXPECT_EQ(sent.events.size(), 3u);
}

TEST_F(TabControlTest, AnInsensitivePageIsRefusedByNameIndexAndPress) {
  YXTTabControl* control = Make(300, 150, {"One", "Two"});
  EventCopies sent(control, YXTTabSelectEvent::Code);
  // The state comes first and the index second: this switches off tab 1. The call near the end,
  // with 1 and 1, switches the same tab on again.
  control->SetTabSensitive(0, 1);
  EXPECT_FALSE(control->GetTabElement(1)->IsSensitive());
  control->SelectTab(1);
  // Index, name and mouse press are tried in turn, since each could get past the check by itself.
  control->SelectTab("page2");
  WUXPixmap* top = Piece(control, "TopP");
  Press(top, 2 + TabWidth(control, "One") + 10, top->GetYSize() - 2 - TabHeight(control) / 2);
  EXPECT_EQ(control->GetSelectedTabIndex(), 0);
  EXPECT_TRUE(sent.events.empty());
  EXPECT_FALSE(control->GetTabElement(1)->IsVisible());
  // Its label is greyed out; the other keeps the control's text colour.
  XOMColor grey;
  grey.SetByName("grey");
  const int y = top->GetYSize() - 2 - TabHeight(control), x2 = 2 + TabWidth(control, "One");
  // The rectangles stay clear of the tabs' edge lines, so a match must come from the label. The
  // first one stops at x2 - 4, as the chosen tab reaches 2 pixels past its plain right end.
  EXPECT_TRUE(Shows(top, x2 + 2, y + 2, TabWidth(control, "Two") - 4, TabHeight(control) - 3, Rgb(grey)));
  EXPECT_TRUE(Shows(top, 4, y, x2 - 8, TabHeight(control) - 3, Rgb(control->GetForeground())));
  EXPECT_FALSE(Shows(top, 4, y, x2 - 8, TabHeight(control) - 3, Rgb(grey)));

  control->SetTabSensitive(1, 1);
  control->SelectTab(1);
  EXPECT_EQ(control->GetSelectedTabIndex(), 1);
  EXPECT_EQ(sent.events.size(), 1u);
}

TEST_F(TabControlTest, ATabPastTheStripIsNeitherDrawnNorPressable) {
  YXTTabControl* control = Make(300, 150, {"A", "B", "C"}, wuxResizable, WUXOBoth);
  // Each tab is 40 wide: the third spans 82 to 121, past a strip of 110.
  control->Resize(110, control->GetYSize());
  Settle();
  WUXPixmap* top = Piece(control, "TopP");
  ASSERT_EQ(top->GetXSize(), 110);
  SavePng(top, "past.png");
  const int y = top->GetYSize() - 2 - TabHeight(control);
  // The second tab starts at 42, so x = 52 is on its top line.
  EXPECT_EQ(Front(top, 52, y), kLight);  // the second still fits
  EXPECT_EQ(Front(top, 82, y + 5), Control());
  EXPECT_EQ(Front(top, 92, y), Control());

  EventCopies sent(control, YXTTabSelectEvent::Code);
  // x = 90 is within the strip and within the third tab's range, so the press is refused because
  // the tab does not fit, not because it misses.
  Press(top, 90, y + 5);
  EXPECT_EQ(control->GetSelectedTabIndex(), 0);
  EXPECT_TRUE(sent.events.empty());
}

TEST_F(TabControlTest, PagesAreFoundByNameInAnyCaseAndIndicesInRange) {
  YXTTabControl* control = Make(300, 150, {"One", "Two"});
  struct Case {
    const char* name;
    int index;
  };
  for (const Case& c :
       {Case{"Page1", 0}, Case{"pAGE2", 1}, Case{"PAGE2", 1}, Case{"Page3", -1}, Case{"LeftP", -1}, Case{"", -1}}) {
    EXPECT_EQ(control->GetTabElementIndex(c.name), c.index) << c.name;
    // A name that is not found has index -1, so both lookups must agree on a null page there.
    EXPECT_EQ(control->GetTabElement(c.name), control->GetTabElement(c.index)) << c.name;
  }
  EXPECT_EQ(control->GetTabElementIndex(nullptr), -1);
  for (int index : {-1, 2, 100}) EXPECT_EQ(control->GetTabElement(index), nullptr) << index;
  EXPECT_STREQ(control->GetTabElement(1)->GetName(), "Page2");
}

TEST_F(TabControlTest, ANarrowControlIsWidenedTo20) {
  YXTTabControl* control = Make(300, 150, {"One"}, wuxResizable, WUXOBoth);
  // 8 is too narrow, and the control corrects its own width to 20; the top strip has to follow.
  control->Resize(8, control->GetYSize());
  Settle();
  EXPECT_EQ(control->GetXSize(), 20);
  EXPECT_EQ(Piece(control, "TopP")->GetXSize(), 20);
}

TEST_F(TabControlTest, TheSelectedTabOnTopOpensIntoItsPage) {
  YXTTabControl* control = Make(300, 150, {"One", "Two"});
  WUXPixmap* top = Piece(control, "TopP");
  WUXPixmap* left = Piece(control, "LeftP");
  WUXPixmap* right = Piece(control, "RightP");
  WUXPixmap* bottom = Piece(control, "BottomP");
  SavePng(top, "top.png");
  const int W = top->GetXSize(), H = top->GetYSize(), th = TabHeight(control);
  const int w1 = TabWidth(control, "One");
  // The chosen tab grows by 2 to the left, right and up.
  const int x = 0, y = H - 2 - th - 2, w = w1 + 4, h = th + 2;
  struct Case {
    WUXPixmap* piece;
    int x, y;
    uint32_t color;
  };
  const Case cases[] = {
      {top, x, y + h / 2, kLight},           // left side of the chosen tab
      {top, x + w / 2, y, kLight},           // its top
      {top, x + w - 2, y + h / 2, kShadow},  // its right side, inner
      {top, x + w - 1, y + h / 2, kDark},    // and outer
      {top, x + w - 2, y + h, kShadow},      // the sides reach down to the page
      {top, x + w / 2, y + h, Control()},    // the opening over the frame's light line
      {top, W - 20, H - 2, kLight},          // the frame's top line past the tabs
      {top, W - 20, H - 1, Control()},
      {top, W - 1, H - 2, kDark},
      {top, W - 2, H - 1, kShadow},
      {left, 0, 20, kLight},
      {left, 1, 20, Control()},
      {right, 0, 20, kShadow},
      {right, 1, 20, kDark},
      {bottom, 30, 0, kShadow},
      {bottom, 30, 1, kDark},
      {bottom, 0, 0, kLight},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Front(c.piece, c.x, c.y), c.color) << c.piece->GetName() << " " << c.x << "," << c.y;
  // A side without tabs is just the frame's two lines, light and background or shadow and dark.
  EXPECT_EQ(bottom->GetYSize(), 2);
  EXPECT_EQ(left->GetXSize(), 2);
  EXPECT_EQ(right->GetXOff(), control->GetXSize() - 2);
}

TEST_F(TabControlTest, TabsAtTheBottomAreTheMirrorImage) {
  YXTTabControl* control = Make(300, 150, {"One", "Two"}, YXTResTabsAtBottom, 1, wuxMargin, 0);
  WUXPixmap* top = Piece(control, "TopP");
  WUXPixmap* bottom = Piece(control, "BottomP");
  SavePng(bottom, "bottom.png");
  const int th = TabHeight(control), w1 = TabWidth(control, "One");
  EXPECT_EQ(top->GetYSize(), 2);
  // As high as the strip with tabs on top: th + 7. The top piece shrinks to 2 in exchange, so the
  // page starts at y = 2.
  EXPECT_EQ(bottom->GetYSize(), 2 + th + 2 + 3);
  EXPECT_EQ(bottom->GetYOff() + bottom->GetYSize(), control->GetYSize());
  EXPECT_EQ(control->GetTabElement(0)->GetYOff(), 2);
  // The unselected second tab hangs from y = 2 (its left side is under the
  // chosen one's right).
  const int x2 = 2 + w1, y = 2, w2 = TabWidth(control, "Two");
  struct Case {
    int x, y;
    uint32_t color;
  };
  const Case cases[] = {
      {x2 + w2 / 2, y + th - 1, kLight},
      {x2 + w2 - 1, y + th / 2, kDark},
      {x2 + w2 - 2, y + th / 2, kShadow},
      {x2 + w2 / 2, 0, kShadow},  // the frame's line above an unselected tab
      {w1 / 2, 0, Control()},     // the chosen tab opens upward into its page
      {0, th / 2, kLight},        // its left side, 2 to the left of the first tab
      {w1 / 2, th + 3, kLight},   // and its bottom, 2 further down
  };
  for (const Case& c : cases) EXPECT_EQ(Front(bottom, c.x, c.y), c.color) << c.x << "," << c.y;
  // The top piece is only the frame's edge.
  EXPECT_EQ(Front(top, 30, 0), kLight);
  EXPECT_EQ(Front(top, 30, 1), Control());
}

}  // namespace

}  // namespace yxttabcontrol_test
