// The animation widgets on the headless screen: what a speed or step
// field shows after a typed value, the pace a frame steps at under a
// clock the test moves, and the rate readout after Stop.
#include "cv/rastertools/animwidgets.h"

#include <gtest/gtest.h>

#include <string>

#include "base/xom/dispatcher.h"
#include "cv/display/displayframes.h"
#include "platform/nw/nwtest.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

namespace animwidgets_test {

namespace {

double gNow = 100;
double FakeNow() { return gNow; }

struct Scene {
  WUXDisplay* display = nullptr;
  WUXWindow* window = nullptr;
  Scene() {
    NWTestReset(1280, 1024, 24);
    WINInstallNativeLayer();
    WINGetStartup()->hInstance = NWGetModuleHandle();
    display = new WUXDisplay("Screen", wuxEnd);
    window = new WUXWindow(display, "W", wuxXOff, 0, wuxYOff, 0, wuxEnd);
  }
};

std::string Text(const WUXElement* element) { return element && element->GetText() ? element->GetText() : ""; }

// One timer tick reaching the frame, as the dispatcher delivers it.
void Tick(TYRNDisplayFrame* frame) { frame->SendEvent(new XOMMessageEvent(frame)); }

TEST(AnimationWidgets, TypedSpeedsAndStepsAreKeptInRange) {
  IN_FRESH_PROCESS([] {
    Scene s;
    TYRNMergeFrames frame(nullptr, "MergeStrategy");
    auto* speed = new TYRNWUXSpeedFrame(s.window, "SpeedA", &frame);
    EXPECT_EQ(Text(speed->GetField()), "0.5");
    EXPECT_DOUBLE_EQ(frame.GetPeriod(), 2.0) << "half a frame a second from the start";
    struct SpeedCase {
      const char* typed;
      const char* shown;
      double period;
    } speeds[] = {{"4", "4", 0.25}, {"0", "0.1", 10.0}, {"-2", "0.1", 10.0}, {"fast", "0.1", 10.0}};
    for (const SpeedCase& c : speeds) {
      speed->GetField()->SetText(c.typed, 1);
      EXPECT_EQ(Text(speed->GetField()), c.shown) << c.typed;
      EXPECT_DOUBLE_EQ(frame.GetPeriod(), c.period) << c.typed;
    }
    auto* step = new TYRNWUXStepSize(s.window, "StepA", &frame);
    struct StepCase {
      const char* typed;
      const char* shown;
      int step;
    } steps[] = {{"250", "100", 100}, {"-3", "1", 1}, {"0", "1", 1}, {"40", "40", 40}};
    for (const StepCase& c : steps) {
      step->GetField()->SetText(c.typed, 1);
      EXPECT_EQ(Text(step->GetField()), c.shown) << c.typed;
      EXPECT_EQ(step->GetStep(), c.step) << c.typed;
    }
    // The frame takes the step: a position of 0 moves by it.
    frame.SetPosition(0);
    frame.Step();
    EXPECT_EQ(frame.GetPosition(), 40);
  });
}

TEST(AnimationWidgets, ASpeedOfZeroStepsEveryTenSecondsAndStopKeepsTheLastRate) {
  IN_FRESH_PROCESS([] {
    Scene s;
    const TYRNFrameClock former = TYRNSetFrameClock(FakeNow);
    {
      TYRNMergeFrames frame(nullptr, "MergeStrategy");
      auto* speed = new TYRNWUXSpeedFrame(s.window, "SpeedA", &frame);
      auto* control = new TYRNWUXControlFrame(s.window, "ControlA", &frame, 1, "Stop", "Start", "Step", s.window);
      speed->GetField()->SetText("0", 1);
      ASSERT_EQ(Text(speed->GetField()), "0.1");
      gNow = 100;
      control->FindElement("PlayB")->SendEvent(new WUXSelectEvent);
      ASSERT_EQ(frame.IsAnimating(), 1);
      const std::string first = Text(speed->GetActualLabel());
      // Steps show in the rate readout: one each time ten seconds have
      // passed, none between.
      struct At {
        double time;
        const char* rate;
      } ticks[] = {{105, nullptr}, {109.9, nullptr}, {110, "0.10"}, {115, "0.10"}, {119.5, "0.10"}, {122, "0.08"}};
      for (const At& t : ticks) {
        gNow = t.time;
        Tick(&frame);
        EXPECT_EQ(Text(speed->GetActualLabel()), t.rate ? t.rate : first) << "at " << t.time;
      }
      control->FindElement("StopB")->SendEvent(new WUXSelectEvent);
      EXPECT_EQ(frame.IsAnimating(), 0);
      gNow = 200;
      Tick(&frame);
      EXPECT_EQ(Text(speed->GetActualLabel()), "0.08") << "Stop leaves the last measured rate shown";
      EXPECT_NE(control->GetNextButton(), nullptr);
    }
    TYRNSetFrameClock(former);
  });
}

}  // namespace

}  // namespace animwidgets_test
