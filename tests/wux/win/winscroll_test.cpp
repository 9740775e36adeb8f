/*
 * Works scroll bars and sliders with mouse input on their native controls and with direct Scroll
 * calls, then compares the value, the control's own scroll data and the codes of the events sent.
 * The helpers turn a control's pixels into screen positions and pump messages after each step, so
 * a check can follow directly. Program callbacks are queued, and the slider test holds a
 * dispatcher to see when they run.
 */
#include <string>
#include <vector>

#include "base/xom/dispatcher.h"
#include "widgetfixture.h"
#include "wux/scrollbar.h"

namespace winscroll_test {

namespace {

// As the tests use them, the first comes while a thumb is being dragged and the second when a
// value has been set.
constexpr int kSelect = 213, kValueChanged = 214;

class ScrollTest : public WidgetTest {
 protected:
  static NWScrollInfo Info(const WUXElement* e) {
    NWScrollInfo info{};
    // The size must be filled in before the call, which uses it to recognise the structure.
    info.cbSize = sizeof info;
    info.fMask = NW_SIF_ALL;
    NWGetScrollInfo(Hwnd(e), NW_SB_CTL, &info);
    return info;
  }
  // A press and release at a point of the control, in its own pixels.
  static void ClickAt(const WUXElement* e, int x, int y) {
    NWPoint at{x, y};
    NWClientToScreen(Hwnd(e), &at);
    NWTestClick(at.x, at.y);
    NWTestPumpUntilIdle(500);
  }
  static void Drag(const WUXElement* e, int x0, int x1, int y) {
    NWPoint from{x0, y}, to{x1, y};
    NWClientToScreen(Hwnd(e), &from);
    NWClientToScreen(Hwnd(e), &to);
    NWTestMouseMove(from.x, from.y);
    NWTestMouseButton(0, 1, from.x, from.y);
    NWTestPumpUntilIdle(500);
    for (int i = 1; i <= 4; ++i) {
      // Goes in quarters of the way: from 24 to 124 the stops are 49, 74, 99 and 124. Each is
      // pumped on its own, so the control sees several moves and not one jump.
      NWTestMouseMove(from.x + (to.x - from.x) * i / 4, to.y);
      NWTestPumpUntilIdle(500);
    }
    NWTestMouseButton(0, 0, to.x, to.y);
    NWTestPumpUntilIdle(500);
  }
};

TEST_F(ScrollTest, TheBarsControlShowsItsRangeAndKeepsAPageInside) {
  auto* bar = new WUXScrollBar(window_, "Bar", wuxXOff, 0, wuxYOff, 0, wuxSize, 200, wuxResizable, 3, wuxEnd);
  auto* grey = new WUXScrollBar(window_, "Grey", wuxXOff, 0, wuxYOff, 40, wuxSize, 200, wuxEnd);
  grey->SetSensitive(0);
  Show();
  EXPECT_EQ(bar->IsResizable(), WUXOHorizontal);
  // The range 0 to 100 is shown as 0 to 99, since the control's maximum is inclusive. With a page
  // of 10 the highest position is 99 - 10 + 1 = 90.
  bar->SetValues(0, 100, 1, 10, 50, 0);
  NWScrollInfo info = Info(bar);
  EXPECT_EQ(info.nMin, 0);
  EXPECT_EQ(info.nMax, 99);
  EXPECT_EQ(info.nPage, 10u);
  EXPECT_EQ(info.nPos, 50);

  // Arrows, trough and thumb: never above 90.
  EventLog log;
  log.Watch(bar);
  const int w = bar->GetXSize(), h = bar->GetYSize();
  ClickAt(bar, w - 3, h / 2);
  EXPECT_EQ(bar->GetValue(), 51);
  EXPECT_EQ(log.codes, std::vector<int>{kValueChanged});
  // Six pages of 10 from 51 would pass 100, but the value stops at 90.
  for (int i = 0; i < 6; ++i) ClickAt(bar, w - 20, h / 2);
  EXPECT_EQ(bar->GetValue(), 90);
  for (int i = 0; i < 3; ++i) ClickAt(bar, w - 3, h / 2);
  EXPECT_EQ(bar->GetValue(), 90);
  bar->SetValue(0, 0);
  Drag(bar, 20, w + 100, h / 2);
  EXPECT_EQ(bar->GetValue(), 90);
  EXPECT_EQ(Info(bar).nPos, 90);
  EXPECT_GT(log.Count(kSelect), 0);

  // A greyed bar takes no clicks.
  const int before = grey->GetValue();
  ClickAt(grey, w - 3, h / 2);
  EXPECT_EQ(grey->GetValue(), before);
  grey->SetSensitive(1);
  // The same click now counts, which proves that the earlier one failed because of the greying and
  // not of its position.
  ClickAt(grey, w - 3, h / 2);
  EXPECT_EQ(grey->GetValue(), before + 1);
}

TEST_F(ScrollTest, SlidersMapTheirRangeOntoThePixels) {
  XOMDispatcher dispatcher;
  auto* s = new WUXSlider(window_, "S", wuxXOff, 0, wuxYOff, 0, wuxSize, 200, wuxResizable, 3, wuxEnd);
  auto* down = new WUXSlider(window_, "Down", wuxMin, 10.0, wuxMax, 0.0, wuxXOff, 0, wuxYOff, 40, wuxEnd);
  auto* flat = new WUXSlider(window_, "Flat", wuxMin, 5.0, wuxMax, 5.0, wuxXOff, 0, wuxYOff, 80, wuxEnd);
  auto* live = new WUXSlider(window_, "Live", WUXSlider::OptionsKey, 1, wuxXOff, 0, wuxYOff, 120, wuxEnd);
  Show();
  EXPECT_EQ(s->IsResizable(), 0);
  // Equal bounds leave no span to divide by, and the position is then 0.
  EXPECT_EQ(Info(flat).nPos, 0);
  EXPECT_EQ(Info(s).nMax, 200);

  EventLog log;
  log.Watch(s);
  s->Scroll(WUXScrollLineDown, 0);
  EXPECT_EQ(s->GetValue(), 1);
  s->Scroll(WUXScrollPageDown, 0);
  EXPECT_EQ(s->GetValue(), 11);
  EXPECT_EQ(log.codes, (std::vector<int>{kValueChanged, kValueChanged}));
  log.codes.clear();
  // A thumb drag: Select at each move, one ValueChanged at the release,
  // also when the value did not change.
  s->Scroll(WUXScrollThumbTrack, 100);
  s->Scroll(WUXScrollThumbTrack, 120);
  // The control runs over 200 pixels, so position 120 stands for 120 / 200 of the range 0 to 100,
  // which is 60.
  s->Scroll(WUXScrollThumbPosition, 120);
  EXPECT_EQ(log.codes, (std::vector<int>{kSelect, kSelect, kValueChanged}));
  EXPECT_DOUBLE_EQ(s->GetValue(), 60);
  EXPECT_EQ(Info(s).nPos, 120);

  // From 10 down to 0: a line moves toward 0, values stay between.
  down->Scroll(WUXScrollLineDown, 0);
  EXPECT_DOUBLE_EQ(down->GetValue(), 9);
  down->SetValue(12, 0);
  EXPECT_DOUBLE_EQ(down->GetValue(), 10);
  down->SetValue(-1, 0);
  EXPECT_DOUBLE_EQ(down->GetValue(), 0);
  down->Scroll(WUXScrollLineDown, 0);
  EXPECT_DOUBLE_EQ(down->GetValue(), 0);

  s->SetValue(80, 0);
  log.codes.clear();
  // The value 80 no longer fits the new range, so it is pulled to 50 and the change is reported.
  s->SetRange(0, 50, 1.1754943508222875e-38);
  EXPECT_DOUBLE_EQ(s->GetValue(), 50);
  EXPECT_EQ(log.codes, std::vector<int>{kValueChanged});

  // With live updates the program's callbacks run at each thumb message.
  std::vector<int> seen;
  auto keep = [](XOMEvent* e) { static_cast<std::vector<int>*>(e->GetUserData())->push_back(e->GetCode()); };
  for (WUXSlider* k : {s, live}) k->AddCallback(kSelect, keep, EvNormal, nullptr, &seen);
  s->Scroll(WUXScrollThumbTrack, 10);
  // The callback of s waits in the dispatcher's queue. The thumb message to live then runs the
  // queue, which makes two entries.
  EXPECT_TRUE(seen.empty());
  live->Scroll(WUXScrollThumbTrack, 10);
  EXPECT_EQ(seen.size(), 2u);  // the queued one ran too

  // Through the window procedure: a drag of the thumb moves it.
  log.codes.clear();
  s->SetRange(0, 100, 0);
  // Cleared again so that an event from SetRange is not counted with those of the drag.
  log.codes.clear();
  Drag(s, 24, 124, s->GetYSize() / 2);  // the thumb is past the left arrow
  EXPECT_GT(s->GetValue(), 30);
  EXPECT_GT(log.Count(kSelect), 0);
  EXPECT_EQ(log.Count(kValueChanged), 1);
  // Runs the callbacks still queued while the vector they write to exists.
  while (dispatcher.Dispatch(EvForever)) {
  }
}

}  // namespace

}  // namespace winscroll_test
