#include <algorithm>
#include <cstdint>
#include <vector>

#include "widgetfixture.h"
#include "wux/win/windisplay.h"
#include "wux/win/winsplitter.h"

namespace winsplitter_test {

namespace {

constexpr int kSplitterBarRelease = 229;

// A splitter of its own: an area of the splitter class with a left area
// whose bar is registered when the window is shown.
class SplitterTest : public WidgetTest {
 protected:
  void Build(int leftX) {
    splitter_ = new FakeArea(window_, "Split", 2, "YXTSplitter", wuxXOff, 0, wuxYOff, 0, wuxMargin, 0, wuxEnd);
    left_ = new WUXArea(splitter_, "Left", wuxXOff, leftX, wuxYOff, 20, wuxXSize, 150, wuxYSize, 200, wuxResizable, 3,
                        wuxEnd);
    Show();
    WINAddSplitterBar(left_, 50, 60, 8);
    hwnd_ = Hwnd(window_);
    events_.clear();
    splitter_->AddCallback(kSplitterBarRelease, Keep, EvImmediate, nullptr, this);
  }
  static void Keep(XOMEvent* event) {
    auto* self = static_cast<SplitterTest*>(event->GetUserData());
    const auto* e = static_cast<WUXButtonEvent*>(event);
    self->events_.push_back(Seen{e->GetButton(), e->GetModifier(), e->GetXPos(), e->GetYPos()});
  }
  void Send(uint32_t message, NWWPARAM keys, int x, int y) { NWSendMessage(hwnd_, message, keys, NW_MAKELONG(x, y)); }
  // The pixels of a band of columns over the window's height.
  std::vector<uint32_t> Band(int x0, int x1) const {
    std::vector<uint32_t> pixels;
    for (int x = x0; x <= x1; ++x)
      for (int y = 0; y < 400; ++y) pixels.push_back(NWTestWindowPixel(hwnd_, x, y));
    return pixels;
  }
  int Bar() const { return left_->GetWinXOff() + left_->GetXSize() + 3; }

  FakeArea* splitter_ = nullptr;
  WUXArea* left_ = nullptr;
  NWHWND hwnd_ = nullptr;
  struct Seen {
    int button, modifier, x, y;
  };
  std::vector<Seen> events_;
};

TEST_F(SplitterTest, OverTheBarTheCursorSizesAndTheMouseIsHeld) {
  Build(0);
  Send(NW_WM_MOUSEMOVE, 0, Bar(), 100);
  EXPECT_EQ(WINCurrentCursor(), NWLoadCursor(0, NW_IDC_SIZEWE));
  EXPECT_EQ(NWGetCapture(), hwnd_);
  // Just outside the six pixels, and above the left area's top.
  Send(NW_WM_MOUSEMOVE, 0, Bar() + 3, 100);
  EXPECT_EQ(WINCurrentCursor(), NWLoadCursor(0, NW_IDC_ARROW));
  EXPECT_EQ(NWGetCapture(), nullptr);
  Send(NW_WM_MOUSEMOVE, 0, Bar(), 20);
  EXPECT_EQ(NWGetCapture(), nullptr);
}

TEST_F(SplitterTest, AReleaseWherePressedChangesNothingAndLeavesNoLine) {
  Build(0);
  const int bar = Bar();
  const std::vector<uint32_t> before = Band(bar - 10, bar + 10);
  Send(NW_WM_LBUTTONDOWN, NW_MK_LBUTTON, bar, 100);
  EXPECT_NE(Band(bar - 10, bar + 10), before);
  Send(NW_WM_MOUSEMOVE, NW_MK_LBUTTON, bar + 5, 100);
  Send(NW_WM_MOUSEMOVE, NW_MK_LBUTTON, bar, 100);
  Send(NW_WM_LBUTTONUP, 0, bar, 100);
  EXPECT_EQ(Band(bar - 10, bar + 10), before);
  EXPECT_EQ(left_->GetXSize(), 150);
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(NWGetCapture(), nullptr);
  EXPECT_EQ(WINCurrentCursor(), NWLoadCursor(0, NW_IDC_ARROW));
}

TEST_F(SplitterTest, ADragResizesTheLeftAreaWithinItsLimits) {
  struct Case {
    int leftX, to;
    NWWPARAM held;
    int width, button;
  } cases[] = {
      // Beyond the right edge: the line stops at 500 - 60 - 8.
      {0, 700, NW_MK_RBUTTON, 150 + 432 - 153, 3},
      {0, 120, 0, 150 - 33, 0},
      // Past the left end: the line stops at the minimum width from the
      // area's own edge, and the area keeps its minimum width (the line's
      // place alone would leave it three short, the bar's middle).
      {0, 10, NW_MK_MBUTTON, 50, 2},
      {100, 20, NW_MK_LBUTTON, 50, 1},
      {100, 300, 0, 150 + 300 - 253, 0},
  };
  for (const Case& c : cases) {
    Build(c.leftX);
    const int bar = Bar();
    Send(NW_WM_LBUTTONDOWN, NW_MK_LBUTTON, bar, 100);
    Send(NW_WM_MOUSEMOVE, NW_MK_LBUTTON, c.to, 100);
    const int line = std::min(std::max(c.to, c.leftX + 50), 432);
    // The 6-pixel line is drawn one right of its x.
    const std::vector<uint32_t> drawn = Band(line - 1, line + 3);
    Send(NW_WM_LBUTTONUP, c.held, c.to, 100);
    EXPECT_NE(Band(line - 1, line + 3), drawn) << c.to;
    EXPECT_EQ(left_->GetXSize(), c.width) << c.leftX << " to " << c.to;
    EXPECT_EQ(left_->GetYSize(), 200);
    ASSERT_EQ(events_.size(), 1u) << c.to;
    EXPECT_EQ(events_[0].button, c.button);
    EXPECT_EQ(events_[0].modifier, 0);
    EXPECT_EQ(events_[0].x, line);
    EXPECT_EQ(events_[0].y, 100);
    window_->DestroyNow();
    window_ = new WUXWindow(display_, "W", wuxXOff, 10, wuxYOff, 10, wuxXSize, 500, wuxYSize, 400, wuxWindowStyle, 1,
                            wuxMargin, 0, wuxEnd);
  }
}

}  // namespace

}  // namespace winsplitter_test
