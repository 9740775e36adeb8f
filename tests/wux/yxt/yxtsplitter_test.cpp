/*
 * Checks that a splitter lays its right pane out from the left pane's size, and that the bar
 * between them can be dragged. Make gives the left pane a width of 100 before the window is shown,
 * and the bar is 8 wide, so the right pane starts at 108. Each change is followed by Settle, since
 * the new layout is read only after pending events ran.
 */
#include "wux/yxt/yxtsplitter.h"
#include "panelfixture.h"
#include "platform/nw/nw.h"

namespace yxtsplitter_test {

namespace {

class SplitterTest : public PanelTest {
 protected:
  YXTSplitter* Make() {
    OpenWindow(500, 300);
    auto* s = new YXTSplitter(window_, "Split", wuxXOff, 0, wuxYOff, 0, wuxXSize, 300, wuxYSize, 200, wuxMargin, 0,
                              wuxResizable, 3, wuxEnd);
    s->GetLeftArea()->Resize(100, 200);
    Show();
    return s;
  }
  static void Expect(const WUXElement* e, int x, int y, int w, int h, const char* what) {
    EXPECT_EQ(e->GetXOff(), x) << what;
    EXPECT_EQ(e->GetYOff(), y) << what;
    EXPECT_EQ(e->GetXSize(), w) << what;
    EXPECT_EQ(e->GetYSize(), h) << what;
  }
};

}  // namespace

TEST_F(SplitterTest, TheRightPaneTakesWhatTheLeftPaneLeaves) {
  YXTSplitter* s = Make();
  WUXArea* left = s->GetLeftArea();
  WUXArea* right = s->GetRightArea();
  const int W = s->GetClientXSize(), H = s->GetClientYSize();
  Expect(right, 108, 0, W - 108, H, "at first");

  // A hidden left pane takes its bar along: the right pane starts at 0, not at 8.
  left->SetVisible(0);
  Settle();
  Expect(right, 0, 0, W, H, "left hidden");
  left->SetVisible(1);
  Settle();
  Expect(right, 108, 0, W - 108, H, "left shown again");

  s->Resize(s->GetXSize() + 50, s->GetYSize());
  Settle();
  EXPECT_EQ(left->GetXSize(), 100);
  Expect(right, 108, 0, W + 50 - 108, H, "splitter widened");

  // A left pane wider than the splitter pushes the right pane off it.
  left->Resize(s->GetClientXSize() + 20, H);
  Settle();
  EXPECT_GT(right->GetXOff(), s->GetClientXSize());
  EXPECT_EQ(right->GetXSize(), 0);
  // One more pixel of height forces another layout; that one gives the pushed-off pane a width of
  // 1 where the first left 0.
  s->Resize(s->GetXSize(), s->GetYSize() + 1);
  Settle();
  EXPECT_EQ(right->GetXSize(), 1);
}

TEST_F(SplitterTest, RealisingRegistersTheBarThatTheUserDrags) {
  YXTSplitter* s = Make();
  WUXArea* left = s->GetLeftArea();
  auto hwnd = static_cast<NWHWND>(window_->GetNTVElement());
  // Window coordinate 3 pixels into the 8 wide bar. Dragging by 40 makes the left pane 100 + 40 =
  // 140 and starts the right one at 148.
  const int bar = left->GetWinXOff() + left->GetXSize() + 3;
  auto send = [&](uint32_t message, NWWPARAM keys, int x) {
    NWSendMessage(hwnd, message, keys, NW_MAKELONG(x, 100));
    Settle();
  };
  send(NW_WM_LBUTTONDOWN, NW_MK_LBUTTON, bar);
  send(NW_WM_MOUSEMOVE, NW_MK_LBUTTON, bar + 40);
  send(NW_WM_LBUTTONUP, 0, bar + 40);
  EXPECT_EQ(left->GetXSize(), 140);
  EXPECT_EQ(s->GetRightArea()->GetXOff(), 148);
  EXPECT_EQ(s->GetRightArea()->GetXSize(), s->GetClientXSize() - 148);
}

}  // namespace yxtsplitter_test
