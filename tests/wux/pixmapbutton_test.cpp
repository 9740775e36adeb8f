/*
 * Drives buttons drawn inside a fake pixmap by handing pointer events to the pixmap, then checks
 * the events the buttons send, their sizes and what they draw. The fixture swaps in a fixed text
 * measurer and a wall clock that moves only when a test moves it, so hold times and repeat
 * intervals are exact. Pointer positions are in pixmap coordinates, and the dispatcher runs after
 * each one. Time passing triggers nothing by itself: a test that needs a timeout advances the
 * clock and then sends the timed event.
 */
#include "wux/pixmapbutton.h"

#include <gtest/gtest.h>

#include "base/xom/dispatcher.h"
#include "drawrecorder.h"
#include "platform/clock/clock.h"
#include "recording.h"
#include "wux/events.h"

namespace pixmapbutton_test {

namespace {

// Microseconds, held in a global because the clock source is a plain function without user data.
// SetUp resets it, so no test inherits another's time.
int64_t gWallMicros = 0;
int64_t Wall() { return gWallMicros; }

// Ignores the text, so whatever a button measures beyond 40 by 13 is its own padding.
void MeasureFortyByThirteen(WUXElement*, const char*, WUXFont, int* width, int* height) {
  *width = 40;
  *height = 13;
}

class PixmapButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    formerMeasurer_ = WUXSetStringMeasurer(MeasureTwoByTen);
    formerWall_ = PLTInstallWallClockSource(Wall);
    gWallMicros = int64_t{1700000000} * 1000000;
    parent_ = new RecArea(nullptr, "Parent", wuxEnd);
    pixmap_ = new FakePixmap(parent_, "P", wuxXSize, 200, wuxYSize, 100, wuxBackground, &kBack, wuxEnd);
    pixmap_->Realize();
  }
  void TearDown() override {
    // The tree goes first, while the fake clock and measurer are still installed; the former ones
    // are put back afterwards in the reverse order of SetUp.
    parent_->DestroyNow();
    PLTInstallWallClockSource(formerWall_);
    WUXSetStringMeasurer(formerMeasurer_);
  }
  // The event lives on the stack, so the pixmap must be finished with it when PropogateWUXEvents
  // returns. The dispatcher then handles what was queued meanwhile, before the caller checks its
  // log.
  template <class E>
  void Pointer(int x, int y, int button = 1, int modifier = 0) {
    E event;
    event.x = x;
    event.y = y;
    event.button = button;
    event.modifier = modifier;
    pixmap_->PropogateWUXEvents(&event);
    dispatcher_.DispatchLoop(EvLow);
  }
  // Moves the clock only; it neither sends an event nor runs the dispatcher.
  void Later(double seconds) { gWallMicros += static_cast<int64_t>(seconds * 1e6); }

  static const XOMColor kBack;
  XOMDispatcher dispatcher_;
  ScopedDrawRecorder recorder_;
  WUXStringMeasurer formerMeasurer_ = nullptr;
  PLTMicrosSource formerWall_ = nullptr;
  RecArea* parent_ = nullptr;
  FakePixmap* pixmap_ = nullptr;
};
const XOMColor PixmapButtonTest::kBack(10, 20, 30);

TEST_F(PixmapButtonTest, AClickSelectsWithTheReleasesButtonAndModifier) {
  auto* button = new WUXPixmapButton(pixmap_, "B", wuxText, "ab", wuxXOff, 10, wuxYOff, 10, wuxEnd);
  EventLog log;
  log.Watch(button, WUXSelectEvent::Code);
  WUXSelectEvent selected;
  // EventLog keeps just codes and names, so this callback copies the whole event into selected,
  // which it reaches through the user data.
  button->AddCallback(
      WUXSelectEvent::Code,
      [](XOMEvent* e) { *static_cast<WUXSelectEvent*>(e->GetUserData()) = *static_cast<WUXSelectEvent*>(e); },
      EvImmediate, nullptr, &selected);
  // The press carries modifier 0 and the release 5; the 5 in the select event shows which of the
  // two it was taken from.
  Pointer<WUXButtonPressEvent>(12, 12, 1, 0);
  Pointer<WUXButtonReleaseEvent>(12, 12, 1, 5);
  ASSERT_EQ(log.Count(WUXSelectEvent::Code), 1);
  EXPECT_EQ(selected.button, 1);
  EXPECT_EQ(selected.modifier, 5);

  // Leaving while pressed gives up the click, even when the pointer comes
  // back for the release.
  Pointer<WUXButtonPressEvent>(12, 12);
  Pointer<WUXButtonMotionEvent>(150, 80);
  Pointer<WUXButtonReleaseEvent>(150, 80);
  Pointer<WUXButtonPressEvent>(12, 12);
  Pointer<WUXButtonMotionEvent>(150, 80);
  Pointer<WUXButtonMotionEvent>(12, 12);
  Pointer<WUXButtonReleaseEvent>(12, 12);
  EXPECT_EQ(log.Count(WUXSelectEvent::Code), 1);
}

TEST_F(PixmapButtonTest, AnInsensitiveButtonIgnoresClicksAndStipplesItsImage) {
  WUXImage image(4, 3, XOMColor(200, 0, 0));
  auto* button = new WUXPixmapButton(pixmap_, "B", wuxImage, &image, wuxXOff, 10, wuxYOff, 10, wuxEnd);
  // The button is sized from its image: 4 pixels plus 4 around it.
  EXPECT_EQ(button->GetXSize(), 4 + 4);
  EventLog log;
  log.Watch(button, WUXSelectEvent::Code);
  DrawCalls().clear();
  button->SetSensitive(0);
  Pointer<WUXButtonPressEvent>(12, 12);
  Pointer<WUXButtonReleaseEvent>(12, 12);
  EXPECT_EQ(log.Count(WUXSelectEvent::Code), 0);
  const WUXImage* shown = nullptr;
  // Later draws overwrite earlier ones, so shown ends up as the last image drawn. It has to differ
  // from the one supplied, because the stipple goes into a separate image and the caller's stays
  // as it was.
  for (const DrawCall& call : DrawCalls())
    if (call.op == "Image") shown = call.image;
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(shown, &image);
  // The image is 4 wide, so index 5 is column 1 of row 1; the sum 2 is even and the pixel takes
  // the pixmap's background, red 10 and blue 30. Index 4 is column 0 of row 1, an odd sum, and
  // keeps its red of 200.
  for (int i : {0, 2, 5, 7}) {  // (column + row) even
    EXPECT_EQ(shown->GetRedData()[i], 10) << i;
    EXPECT_EQ(shown->GetBlueData()[i], 30) << i;
  }
  for (int i : {1, 3, 4, 6}) EXPECT_EQ(shown->GetRedData()[i], 200) << i;
}

TEST_F(PixmapButtonTest, AFlatComboPartPressesAtOnceButNotTwiceInATenthOfASecond) {
  auto* button = new WUXPixmapButton(pixmap_, "B", wuxText, "ab", wuxButtonStyle, 5, wuxComboMode, 1, wuxXOff, 0,
                                     wuxYOff, 0, wuxEnd);
  // Text 4 by 10, flat padding 10, one more row, and the combo part.
  EXPECT_EQ(button->GetXSize(), 4 + 10 + 9);
  EXPECT_EQ(button->GetYSize(), 21);
  EventLog log;
  log.Watch(button);
  // The button is 23 wide and its last 9 columns, 14 to 22, form the combo part; this is column
  // 20.
  const int inCombo = button->GetXSize() - 3;
  // In the flat look the press itself sends the combo event, without any hold, and button 3 works
  // as well as button 1. The release is reported as a combo release and not as a select.
  Pointer<WUXButtonPressEvent>(inCombo, 5, 3);
  EXPECT_EQ(log.Count(WUXComboPressEvent::Code), 1);
  Pointer<WUXButtonReleaseEvent>(inCombo, 5, 3);
  EXPECT_EQ(log.Count(WUXComboReleaseEvent::Code), 1);
  EXPECT_EQ(log.Count(WUXSelectEvent::Code), 0);
  // Only 0.05 seconds have passed since the accepted press, so the next press is dropped, and its
  // release along with it. After 0.2 more seconds a press counts again.
  Later(0.05);
  Pointer<WUXButtonPressEvent>(inCombo, 5);
  Pointer<WUXButtonReleaseEvent>(inCombo, 5);
  EXPECT_EQ(log.Count(WUXComboPressEvent::Code), 1);
  EXPECT_EQ(log.Count(WUXComboReleaseEvent::Code), 1);
  Later(0.2);
  Pointer<WUXButtonPressEvent>(inCombo, 5);
  EXPECT_EQ(log.Count(WUXComboPressEvent::Code), 2);
  // Left of the combo part it is an ordinary button.
  Pointer<WUXButtonReleaseEvent>(inCombo, 5);
  Pointer<WUXButtonPressEvent>(2, 5);
  Pointer<WUXButtonReleaseEvent>(2, 5);
  EXPECT_EQ(log.Count(WUXSelectEvent::Code), 1);
}

// The combo part of a flat button is filled with its parent's background
// as the parent has it when the button is drawn, not when it was made.
TEST_F(PixmapButtonTest, AFlatComboPartTakesTheParentsBackgroundWhenItIsDrawn) {
  auto* button = new WUXPixmapButton(pixmap_, "B", wuxText, "ab", wuxButtonStyle, 5, wuxComboMode, 1, wuxXOff, 0,
                                     wuxYOff, 0, wuxEnd);
  const XOMColor later(200, 210, 220);
  pixmap_->SetColor(nullptr, &later);
  DrawCalls().clear();
  // Turning sensitivity off and on makes the button redraw without any pointer event, after the
  // parent's colour has changed.
  button->SetSensitive(0);
  button->SetSensitive(1);
  int fills = 0;
  for (const DrawCall& call : DrawCalls()) {
    // Picks out the fill of the combo part by its left edge, 23 - 9 + 1 = 15. Counting the matches
    // keeps the test from passing when no such fill was made.
    if (call.op != "Fill" || call.args.size() != 4 || call.args[0] != button->GetXSize() - 9 + 1) continue;
    ++fills;
    EXPECT_EQ(call.attrib.color.GetRed(), 200);
    EXPECT_EQ(call.attrib.color.GetBlue(), 220);
  }
  EXPECT_GT(fills, 0) << "the combo part was not drawn";
}

TEST_F(PixmapButtonTest, ABevelledComboButtonHeldLongSendsComboPress) {
  auto* button = new WUXPixmapButton(pixmap_, "B", wuxText, "ab", wuxComboMode, 1, wuxXOff, 0, wuxYOff, 0, wuxEnd);
  EventLog log;
  log.Watch(button);
  WUXComboPressEvent combo;
  button->AddCallback(
      WUXComboPressEvent::Code,
      [](XOMEvent* e) { *static_cast<WUXComboPressEvent*>(e->GetUserData()) = *static_cast<WUXComboPressEvent*>(e); },
      EvImmediate, nullptr, &combo);
  // Each row gives the seconds the button is held and the combo presses that must follow. Either
  // way exactly one select is expected.
  struct Case {
    double held;
    int comboPresses;
  } cases[] = {{0.8, 1}, {0.3, 0}};
  for (const Case& c : cases) {
    // The log runs on through both cases, so the checks compare against the counts taken here.
    const int before = log.Count(WUXComboPressEvent::Code);
    const int selects = log.Count(WUXSelectEvent::Code);
    Pointer<WUXButtonMotionEvent>(3, 3);
    Pointer<WUXButtonPressEvent>(3, 3, 2);
    // In the short case the release comes at 0.3 seconds and the timed event at 0.3 + 0.5 = 0.8,
    // when the button is already up, so no combo press follows. In the long case the timed event
    // arrives at 0.8 seconds with the button still down.
    if (c.held < 0.75) {
      Later(c.held);
      Pointer<WUXButtonReleaseEvent>(3, 3, 2);
      Later(0.8 - c.held);
      button->SendEvent(new WUXTimedEvent);
    } else {
      Later(c.held);
      button->SendEvent(new WUXTimedEvent);
      Pointer<WUXButtonReleaseEvent>(3, 3, 2);
    }
    EXPECT_EQ(log.Count(WUXComboPressEvent::Code) - before, c.comboPresses) << c.held;
    EXPECT_EQ(log.Count(WUXSelectEvent::Code) - selects, 1) << c.held;
  }
  EXPECT_EQ(combo.button, 2);
  // The button sits at y 0 in the pixmap, so its height is also its lower edge; the event reports
  // that edge converted out of the pixmap's coordinates.
  EXPECT_EQ(combo.y, WUXConvertYOff(pixmap_, nullptr, button->GetYSize()));
}

TEST_F(PixmapButtonTest, TextButtonsAreSizedByTheirLook) {
  // Replaces the fixture's measurer for this test; TearDown puts back the one from before SetUp,
  // so nothing has to be restored here.
  WUXSetStringMeasurer(MeasureFortyByThirteen);
  // Around the 40 by 13 text, style 0 adds 12 across and 13 down, giving 52 by 26. Styles 1, 4 and
  // 5 add 10 and 11, giving 50 by 24.
  struct Case {
    int style, width, height;
  } cases[] = {{0, 52, 26}, {1, 50, 24}, {4, 50, 24}, {5, 50, 24}};
  for (const Case& c : cases) {
    auto* button = new WUXPixmapButton(pixmap_, "B", wuxText, "OK", wuxButtonStyle, c.style, wuxEnd);
    EXPECT_EQ(button->GetXSize(), c.width) << c.style;
    EXPECT_EQ(button->GetYSize(), c.height) << c.style;
    button->DestroyNow();
  }
}

TEST_F(PixmapButtonTest, AnAutoRaiseButtonThickensWhileThePointerIsOver) {
  auto* button = new WUXPixmapButton(pixmap_, "B", wuxText, "ab", wuxButtonStyle, 4, wuxXOff, 0, wuxYOff, 0, wuxEnd);
  EXPECT_TRUE(button->IsThin());
  // Style 4 starts thin. Motion onto the button thickens it without a press, and motion to a point
  // outside makes it thin again.
  Pointer<WUXButtonMotionEvent>(3, 3);
  EXPECT_FALSE(button->IsThin());
  Pointer<WUXButtonMotionEvent>(150, 80);
  EXPECT_TRUE(button->IsThin());
}

}  // namespace

}  // namespace pixmapbutton_test
