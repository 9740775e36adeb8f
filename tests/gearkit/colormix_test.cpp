// The colour mixer: typed and slid components, grey mode, picks from the
// ramp, and the caller's colour and events kept in step.
#include "gearkit/colormix.h"

#include <gtest/gtest.h>

#include "gearkit/wuevents.h"
#include "gearkit/wuutil.h"
#include "legacyfixture.h"
#include "testsupport.h"
#include "wux/label.h"
#include "wux/pixmap.h"
#include "wux/scrollbar.h"
#include "wux/window.h"

namespace colormix_test {

// Host starts the layer before it makes the window, so each mixer test calls it inside
// IN_FRESH_PROCESS, as the parent argument of CreateColorMix. Nothing here destroys the window.
struct ColorMixTest : LegacyTest {
  static WUXWindow* Host() {
    StartLayer();
    return new WUXWindow(WUGetPrimaryDisplay(), "HostW", wuxEnd);
  }
};

// The match is exact in all three components. A failure only reports false, so the table-driven
// tests stream the entry or the x that failed.
bool Is(const XOMColor& c, int r, int g, int b) { return c.GetRed() == r && c.GetGreen() == g && c.GetBlue() == b; }

int gChanges = 0;
void CountCB(XOMEvent*) { ++gChanges; }

TEST(ColorMixRamp, EntriesAsTabled) {
  // The entries lie at and next to the joints of the ramp, where a step error shows. From 102 to
  // 152 red rises by 5 an entry (5 + 50 * 5 = 255), from 153 to 203 green falls by 5, and from 249
  // to 253 blue rises by 6 (231 + 4 * 6 = 255).
  struct Case {
    int entry, r, g, b;
  } cases[] = {{0, 0, 0, 0},       {1, 0, 0, 255},     {3, 0, 16, 255},    {5, 0, 30, 255},      {50, 0, 255, 255},
               {100, 0, 255, 5},   {102, 5, 255, 0},   {152, 255, 255, 0}, {153, 255, 250, 0},   {203, 255, 0, 0},
               {248, 255, 0, 225}, {249, 255, 0, 231}, {253, 255, 0, 255}, {254, 255, 160, 255}, {255, 255, 255, 255}};
  for (const Case& c : cases) EXPECT_TRUE(Is(ColorMixRampEntry(c.entry, 0), c.r, c.g, c.b)) << c.entry;
  // With 1 as second argument the ramp is grey and an entry's number is its level.
  EXPECT_TRUE(Is(ColorMixRampEntry(77, 1), 77, 77, 77));
}

TEST_F(ColorMixTest, TypedAndSlidComponentsAreLimitedAndShown) {
  IN_FRESH_PROCESS([] {
    XOMColor caller(10, 20, 30);
    ColorMix_t* m = CreateColorMix(Host(), kColorMixSample, &caller, nullptr);
    EXPECT_STREQ(m->fields[1]->GetText(), "20") << "the controls show the caller's colour at once";
    EXPECT_EQ(m->sliders[2]->GetValue(), 30);
    // The mixer's own colour is limited at once, before any events are dispatched: 300 becomes 255
    // and, below, -5 becomes 0, while the other two components stay.
    m->fields[0]->SetText("300", 1);
    EXPECT_TRUE(Is(m->GetColor(), 255, 20, 30));
    m->fields[1]->SetText("-5", 1);
    EXPECT_TRUE(Is(m->GetColor(), 255, 0, 30));
    m->sliders[2]->SetValue(77, 1);
    EXPECT_TRUE(Is(m->GetColor(), 255, 0, 77));
    // The caller's colour and the corrected field texts are compared only after the pending events
    // have run.
    WUDispatchEvents(0);
    EXPECT_TRUE(Is(caller, 255, 0, 77)) << "the caller's colour follows";
    EXPECT_STREQ(m->fields[0]->GetText(), "255");
    EXPECT_STREQ(m->fields[1]->GetText(), "0");
  });
}

TEST_F(ColorMixTest, GreyModeGivesGreys) {
  IN_FRESH_PROCESS([] {
    ColorMix_t* m = CreateColorMix(Host(), kColorMixGrey | kColorMixSample, nullptr, nullptr);
    // In grey mode the first slider sets all three components.
    m->sliders[0]->SetValue(90, 1);
    EXPECT_TRUE(Is(m->GetColor(), 90, 90, 90));
    // Unequal components become one level: (30 + 60 + 90) / 3 = 60.
    m->SetColor(XOMColor(30, 60, 90));
    EXPECT_TRUE(Is(m->GetColor(), 60, 60, 60));
    EXPECT_TRUE(Is(m->PickAt(100), 100, 100, 100)) << "the ramp is grey";
  });
}

// A pick left of the ramp takes its second column; one past its end the
// last entry.
TEST_F(ColorMixTest, PicksFromTheRampStayOnIt) {
  IN_FRESH_PROCESS([] {
    ColorMix_t* m = CreateColorMix(Host(), kColorMixSample, nullptr, nullptr);
    struct Case {
      // Inside the ramp x is the entry number, so 100 gives entry 100. Both 0 and -3 give entry 1,
      // blue, and not the black entry 0; 300 gives entry 255, white.
      int x, r, g, b;
    } cases[] = {{100, 0, 255, 5}, {0, 0, 0, 255}, {-3, 0, 0, 255}, {300, 255, 255, 255}};
    for (const Case& c : cases) {
      auto* press = new WUXButtonPressEvent(m->sample);
      press->x = c.x;
      m->sample->SendEvent(press);
      EXPECT_TRUE(Is(m->GetColor(), c.r, c.g, c.b)) << c.x;
    }
  });
}

struct Target : XOMEvObject {
  const char* GetClassName() const override { return "Target"; }
};

// A second counter keeps what the notify target hears apart from what the mixer itself sends.
int gTold = 0;
void ToldCB(XOMEvent*) { ++gTold; }

// Setting the colour the mixer has sends nothing; a change reaches the
// caller's colour and the notify target once.
TEST_F(ColorMixTest, SettingThePresentColourSendsNothingAndTheTargetIsTold) {
  IN_FRESH_PROCESS([] {
    XOMColor caller(1, 2, 3);
    Target target;
    target.AddCallback(WColorChangeEvent::Code, ToldCB, EvImmediate, &target, nullptr);
    ColorMix_t* m = CreateColorMix(Host(), 0, &caller, &target);
    m->AddCallback(WColorChangeEvent::Code, CountCB, EvImmediate, m, nullptr);
    // Zeroed after the mixer is made, so that events sent while it is being built don't count.
    gChanges = gTold = 0;
    EXPECT_EQ(m->SetColor(XOMColor(1, 2, 3)), 0);
    WUDispatchEvents(0);
    EXPECT_EQ(gChanges, 0);
    EXPECT_EQ(gTold, 0);
    EXPECT_EQ(m->SetColor(XOMColor(4, 5, 6)), 1);
    // The mixer's own callback has run by the time SetColor returns; the caller's colour and the
    // target are checked after the dispatch.
    EXPECT_EQ(gChanges, 1);
    WUDispatchEvents(0);
    EXPECT_TRUE(Is(caller, 4, 5, 6));
    EXPECT_EQ(gTold, 1);
    EXPECT_EQ(m->sliders[1]->GetValue(), 5);
  });
}

}  // namespace colormix_test
