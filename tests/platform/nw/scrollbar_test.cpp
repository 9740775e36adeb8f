// The scroll-bar control: what it reports to its parent for arrows, the
// trough and the thumb, and what the scroll-information calls keep.
#include <stdexcept>

#include "nwfixture.h"

namespace scrollbar_test {

namespace {

using ScrollBarTest = NwTest;

struct Scroll {
  uint32_t msg;
  int code, pos;
  NWHWND bar;
};

std::vector<Scroll> Scrolls() {
  std::vector<Scroll> v;
  for (auto& s : NwTest::seen)
    if (s.msg == NW_WM_VSCROLL || s.msg == NW_WM_HSCROLL)
      v.push_back(Scroll{s.msg, NW_LOWORD(s.wParam), (int16_t)NW_HIWORD(s.wParam), (NWHWND)s.lParam});
  return v;
}

std::vector<int> Codes() {
  std::vector<int> v;
  for (auto& s : Scrolls()) v.push_back(s.code);
  return v;
}

// A window with a vertical bar of 16 x 200 at (10, 10), range 0 .. 99 and
// a page of 10, on a red trough the parent answers.
struct BarWindow {
  NWHWND w = nullptr, bar = nullptr;
  NWRect wr{};
  BarWindow() {
    static NWHBRUSH red;
    red = NWCreateSolidBrush(NW_RGB(255, 0, 0));
    NwTest::handler = [](NWHWND, uint32_t m, NWWPARAM, NWLPARAM, NWLRESULT* r) {
      if (m != NW_WM_CTLCOLORSCROLLBAR) return false;
      *r = (NWLRESULT)red;
      return true;
    };
    w = NwTest::TopLevel(0, 0, 300, 300, NW_WS_POPUP | NW_WS_VISIBLE);
    bar = NwTest::Child(w, "scrollbar", "", NW_SBS_VERT, 10, 10, 16, 200, 5);
    NWScrollInfo si{sizeof si, NW_SIF_RANGE | NW_SIF_PAGE | NW_SIF_POS, 0, 99, 10, 0, 0};
    NWSetScrollInfo(bar, NW_SB_CTL, &si, 1);
    NWTestPumpUntilIdle(100);
    NWGetWindowRect(bar, &wr);
    NwTest::seen.clear();
  }
  // The thumb's extent along the bar: the run of pixels of the middle
  // column between the arrows that are not the trough.
  std::pair<int, int> Thumb() const {
    int first = -1, last = -1;
    for (int y = 16; y < 184; ++y)
      if (NWTestWindowPixel(bar, 8, y) != 0xFF0000u) {
        if (first < 0) first = y;
        last = y;
      }
    return {first, last - first + 1};
  }
};

TEST_F(ScrollBarTest, InfoIsKeptWithinTheRangeLessThePageAndTheThumbFollowsThePage) {
  BarWindow b;
  NWScrollInfo si{sizeof si, NW_SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(NWGetScrollInfo(b.bar, NW_SB_CTL, &si));
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nMax, 99);
  EXPECT_EQ(si.nPage, 10u);
  EXPECT_EQ(si.nPos, 0);
  EXPECT_EQ(NWSetScrollPos(b.bar, NW_SB_CTL, 500, 1), 0);
  EXPECT_EQ(NWGetScrollPos(b.bar, NW_SB_CTL), 90);
  NWTestPumpUntilIdle(100);
  // A tenth of the trough of 168, at its end.
  auto [start, length] = b.Thumb();
  EXPECT_EQ(length, 16);
  EXPECT_EQ(start + length, 184);
  NWScrollInfo half{sizeof half, NW_SIF_PAGE | NW_SIF_POS, 0, 0, 50, 0, 0};
  NWSetScrollInfo(b.bar, NW_SB_CTL, &half, 1);
  NWTestPumpUntilIdle(100);
  auto [start2, length2] = b.Thumb();
  EXPECT_EQ(start2, 16);
  EXPECT_EQ(length2, 84);
  ASSERT_TRUE(NWSetScrollRange(b.bar, NW_SB_CTL, 10, 20, 1));
  int lo = 0, hi = 0;
  ASSERT_TRUE(NWGetScrollRange(b.bar, NW_SB_CTL, &lo, &hi));
  EXPECT_EQ(lo, 10);
  EXPECT_EQ(hi, 20);
  EXPECT_EQ(NWGetScrollPos(b.bar, NW_SB_CTL), 10);
  // Null and stale handles, and a window that is no bar, are no-ops.
  EXPECT_EQ(NWSetScrollInfo(nullptr, NW_SB_CTL, &si, 1), 0);
  EXPECT_EQ(NWGetScrollInfo(b.w, NW_SB_CTL, &si), 0);
  NWDestroyWindow(b.bar);
  EXPECT_EQ(NWGetScrollInfo(b.bar, NW_SB_CTL, &si), 0);
  EXPECT_EQ(NWEnableScrollBar(b.bar, NW_SB_CTL, NW_ESB_DISABLE_BOTH), 0);
}

TEST_F(ScrollBarTest, ArrowsAndTroughSendLineAndPageRequestsThatRepeatWhileHeld) {
  BarWindow b;
  int x = b.wr.left + 8;
  NWTestClick(x, b.wr.top + 5);
  NWTestPumpUntilIdle(100);
  std::vector<Scroll> v = Scrolls();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].msg, (uint32_t)NW_WM_VSCROLL);
  EXPECT_EQ(v[0].code, NW_SB_LINEUP);
  EXPECT_EQ(v[0].bar, b.bar);
  EXPECT_EQ(v[1].code, NW_SB_ENDSCROLL);
  seen.clear();
  NWTestClick(x, b.wr.top + 150);
  NWTestPumpUntilIdle(100);
  EXPECT_EQ(Codes(), (std::vector<int>{NW_SB_PAGEDOWN, NW_SB_ENDSCROLL}));
  // Held down, the lower arrow repeats on the clock until released.
  seen.clear();
  NWTestMouseButton(0, 1, x, b.wr.top + 195);
  NWTestPumpUntilIdle(100);
  Advance(399);
  NWTestPumpUntilIdle(100);
  EXPECT_EQ(Codes(), (std::vector<int>{NW_SB_LINEDOWN}));
  Advance(1);
  NWTestPumpUntilIdle(100);
  Advance(100);
  NWTestPumpUntilIdle(100);
  EXPECT_EQ(Codes(), (std::vector<int>{NW_SB_LINEDOWN, NW_SB_LINEDOWN, NW_SB_LINEDOWN}));
  NWTestMouseButton(0, 0, x, b.wr.top + 195);
  NWTestPumpUntilIdle(100);
  EXPECT_EQ(NWGetCapture(), nullptr);
  Advance(1000);
  NWTestPumpUntilIdle(100);
  EXPECT_EQ(Codes().size(), 4u);
  EXPECT_EQ(Codes().back(), NW_SB_ENDSCROLL);

  // Disabled, it sends nothing; enabled again, it does.
  EXPECT_EQ(NWEnableScrollBar(b.bar, NW_SB_CTL, NW_ESB_DISABLE_BOTH), 1);
  seen.clear();
  NWTestClick(x, b.wr.top + 5);
  NWTestPumpUntilIdle(100);
  EXPECT_TRUE(Scrolls().empty());
  NWEnableScrollBar(b.bar, NW_SB_CTL, NW_ESB_ENABLE_BOTH);
  NWTestClick(x, b.wr.top + 5);
  NWTestPumpUntilIdle(100);
  EXPECT_EQ(Scrolls().size(), 2u);

  // A horizontal bar reports WM_HSCROLL.
  NWHWND h = Child(b.w, "ScrollBar", "", NW_SBS_HORZ, 50, 250, 200, 16, 6);
  NWSetScrollRange(h, NW_SB_CTL, 0, 10, 1);
  NWTestPumpUntilIdle(100);
  seen.clear();
  NWTestClick(50 + 195, 250 + 8);
  NWTestPumpUntilIdle(100);
  ASSERT_FALSE(Scrolls().empty());
  EXPECT_EQ(Scrolls()[0].msg, (uint32_t)NW_WM_HSCROLL);
  EXPECT_EQ(Scrolls()[0].code, NW_SB_LINEDOWN);
  EXPECT_EQ(Scrolls()[0].bar, h);
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksThePositionAndEndsWhereItIsLetGo) {
  BarWindow b;
  int x = b.wr.left + 8, y = b.wr.top + 16 + 8;
  NWTestMouseButton(0, 1, x, y);
  NWTestPumpUntilIdle(100);
  NWTestMouseMove(x, y + 42);
  NWTestPumpUntilIdle(100);
  std::vector<Scroll> v = Scrolls();
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].code, NW_SB_THUMBTRACK);
  // 42 of the 152 pixels the thumb travels, of 90 positions.
  EXPECT_EQ(v[0].pos, 25);
  NWScrollInfo si{sizeof si, NW_SIF_POS | NW_SIF_TRACKPOS, 0, 0, 0, 0, 0};
  NWGetScrollInfo(b.bar, NW_SB_CTL, &si);
  EXPECT_EQ(si.nTrackPos, 25);
  EXPECT_EQ(si.nPos, 0) << "the bar leaves its position to its owner";
  // The drawn thumb follows the drag.
  EXPECT_EQ(b.Thumb().first, 16 + 42);
  NWTestMouseButton(0, 0, x, y + 42);
  NWTestPumpUntilIdle(100);
  v = Scrolls();
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[1].code, NW_SB_THUMBPOSITION);
  EXPECT_EQ(v[1].pos, 25);
  EXPECT_EQ(v[2].code, NW_SB_ENDSCROLL);
  EXPECT_EQ(NWGetCapture(), nullptr);
}

TEST_F(ScrollBarTest, AnErrorUnwindingThroughTheBarLeavesNoCaptureAndNoRepeat) {
  BarWindow b;
  auto colours = handler;
  handler = [colours](NWHWND h, uint32_t m, NWWPARAM w, NWLPARAM l, NWLRESULT* r) {
    if (m == NW_WM_VSCROLL && NW_LOWORD(w) == NW_SB_LINEDOWN) throw std::runtime_error("trap");
    return colours(h, m, w, l, r);
  };
  NWTestMouseButton(0, 1, b.wr.left + 8, b.wr.top + 195);
  EXPECT_THROW(NWTestPumpUntilIdle(100), std::runtime_error);
  EXPECT_EQ(NWGetCapture(), nullptr);
  seen.clear();
  Advance(1000);
  NWTestPumpUntilIdle(100);
  EXPECT_TRUE(Scrolls().empty());
}

}  // namespace

}  // namespace scrollbar_test
