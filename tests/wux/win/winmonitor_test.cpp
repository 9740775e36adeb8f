/*
 * Drives a progress monitor through its values, its minimum time on screen and its quit request,
 * with both clocks under the test's control. A value goes in through SetValue or
 * WUXMonitorProgress and is checked at three levels: the monitor's own state, the native window
 * and the pixels of the bar. IsShowing and the native window may disagree for a while after a run
 * ends, so the timing test reads both. Time moves only through Advance, which also lets the
 * dispatcher and the native queue catch up.
 */
#include <string>

#include "base/xom/dispatcher.h"
#include "platform/clock/clock.h"
#include "widgetfixture.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/monitor.h"
#include "wux/pixmap.h"

namespace winmonitor_test {

namespace {

// Both clocks the monitor meets: the whole-second wall clock of its
// minimum time and the dispatcher's clock of delayed events.
int64_t gWallMicros = 0;
int64_t gMonoMicros = 0;
int64_t Wall() { return gWallMicros; }
int64_t Mono() { return gMonoMicros; }

class MonitorTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    if (IsSkipped()) return;
    // The wall clock starts on an exact second, 100,000 s, so the fractions in the timing test add
    // up from zero: 1.7 s later just one whole second has passed.
    gWallMicros = 100'000'000'000;
    gMonoMicros = 5'000'000;
    PLTInstallWallClockSource(Wall);
    PLTInstallMonotonicSource(Mono);
    dispatcher_ = new XOMDispatcher;
  }
  void TearDown() override {
    // The monitor goes before the dispatcher, and the substituted clocks stay in place until both
    // are gone.
    if (monitor_) monitor_->DestroyNow();
    delete dispatcher_;
    PLTInstallWallClockSource(nullptr);
    PLTInstallMonotonicSource(nullptr);
    WidgetTest::TearDown();
  }
  void Advance(double seconds) {
    // Both clocks move by the same amount before anything is dispatched, so an event that falls
    // due sees the matching wall time. Advance(0) just delivers what is already due.
    gWallMicros += static_cast<int64_t>(seconds * 1e6);
    gMonoMicros += static_cast<int64_t>(seconds * 1e6);
    // Delayed events are looked at once in 25 rounds.
    for (int round = 0; round < 60; ++round) dispatcher_->Dispatch(EvLow);
    NWTestPumpUntilIdle(1000);
  }
  bool NativeVisible() const { return NWIsWindowVisible(Hwnd(monitor_)) != 0; }
  // Whether the bar's pixel at x is drawn (black) rather than cleared.
  bool Filled(int x) const {
    NWTestPumpUntilIdle(1000);
    return NWTestWindowPixel(Hwnd(monitor_->GetBarPixmap()), x, 10) == 0;
  }

  XOMDispatcher* dispatcher_ = nullptr;
  WUXMonitor* monitor_ = nullptr;
};

TEST_F(MonitorTest, TheBarFollowsTheValueAndTheWindowComesAndGoesWithIt) {
  monitor_ = new WUXMonitor(display_, "Save", wuxText, "Saving", wuxEnd);
  EXPECT_STREQ(monitor_->GetName(), "SaveMonitorW");
  EXPECT_EQ(monitor_->GetQuitButton(), nullptr);
  monitor_->SetValue(0.5);
  ASSERT_TRUE(monitor_->IsShowing());
  char title[64] = "";
  NWGetWindowText(Hwnd(monitor_), title, sizeof title);
  EXPECT_STREQ(title, "Progress Monitor");
  EXPECT_EQ(monitor_->GetText(), std::string("Saving"));
  const int w = monitor_->GetBarPixmap()->GetXSize();
  ASSERT_GT(w, 100);
  EXPECT_TRUE(Filled(1));
  EXPECT_TRUE(Filled(w / 2 - 2));
  EXPECT_FALSE(Filled(w / 2 + 2));
  monitor_->SetValue(0.25);
  EXPECT_TRUE(Filled(w / 4 - 2));
  EXPECT_FALSE(Filled(w / 4 + 2));
  EXPECT_FALSE(Filled(w / 2 - 2));

  struct Case {
    double value;
    int shown;
    // Values are clamped to 0..1 and shown in thousandths: -3 gives 0 and 7 gives 1000. Reaching
    // the top ends the run, while 0.999 does not, and the 0.3 after the 7 brings the monitor back.
    bool showing;
  } cases[] = {{0.999, 999, true}, {-3, 0, true}, {7, 1000, false}, {0.3, 300, true}, {1, 1000, false}};
  for (const Case& c : cases) {
    monitor_->SetValue(c.value);
    EXPECT_EQ(monitor_->GetShownValue(), c.shown) << c.value;
    EXPECT_EQ(monitor_->IsShowing() != 0, c.showing) << c.value;
  }
}

TEST_F(MonitorTest, AShortRunStaysVisibleUntilTheWholeSecondClockHasMovedByTwo) {
  monitor_ = new WUXMonitor(display_, "Save", wuxEnd);
  monitor_->SetValue(0.1);
  monitor_->SetValue(1);
  Advance(0);
  EXPECT_FALSE(monitor_->IsShowing());
  EXPECT_TRUE(NativeVisible());
  Advance(1.7);
  EXPECT_TRUE(NativeVisible());
  // The retry 1.75 s on finds the whole seconds moved by only 1.
  Advance(0.1);
  EXPECT_TRUE(NativeVisible());
  // The retry ran at 1.8 s in all, so the next is due at 2.55 s. This step stops at 2.5 s, just
  // short of it, and the following one reaches 2.6 s.
  Advance(0.7);
  EXPECT_TRUE(NativeVisible());
  // 0.75 s after the retry: two whole seconds on.
  Advance(0.1);
  EXPECT_FALSE(NativeVisible());
}

TEST_F(MonitorTest, QuitStopsTheRunOnceAndOnlyWithTheQuitOption) {
  monitor_ = new WUXMonitor(display_, "Run", WUXMonitor::OptionsKey, 1, wuxEnd);
  ASSERT_NE(monitor_->GetQuitButton(), nullptr);
  EXPECT_STREQ(monitor_->GetQuitButton()->GetName(), "QuitB");
  EXPECT_EQ(WUXMonitorProgress(0.2, "Step one", monitor_), 1);
  EXPECT_EQ(static_cast<WUXElement*>(monitor_->GetLabel())->GetText(), std::string("Step one"));
  monitor_->GetQuitButton()->SendEvent(new WUXSelectEvent);
  // The request is used up by the call that reports it: this one returns 0 and hides the monitor,
  // and the next returns 1 and shows it again.
  EXPECT_EQ(WUXMonitorProgress(0.3, nullptr, monitor_), 0);
  EXPECT_FALSE(monitor_->IsShowing());
  EXPECT_EQ(WUXMonitorProgress(0.4, nullptr, monitor_), 1);
  EXPECT_TRUE(monitor_->IsShowing());
  // TearDown destroys just the monitor the pointer holds last, so the first one must go here.
  monitor_->DestroyNow();

  monitor_ = new WUXMonitor(display_, "Plain", wuxEnd);
  EXPECT_EQ(monitor_->GetQuitButton(), nullptr);
  EXPECT_EQ(monitor_->WasQuitRequested(), 0);
  monitor_->SetQuit(1);
  EXPECT_EQ(monitor_->WasQuitRequested(), 1);
  EXPECT_EQ(monitor_->WasQuitRequested(), 0);
}

}  // namespace

}  // namespace winmonitor_test
