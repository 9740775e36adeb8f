/*
 * Plays one short user session on a real window of the headless screen, with a label, a text field
 * and a button. Input goes in as raw keys and clicks, so it has to pass through native focus and
 * the toolkit before the event logs see it.
 */
#include <string>

#include "pngread.h"
#include "widgetfixture.h"
#include "wux/button.h"
#include "wux/label.h"

namespace milestone_test {

namespace {

constexpr int kSelect = 213, kValueChanged = 214;

class MilestoneTest : public WidgetTest {
 protected:
  static void Press(int vk) {
    NWTestKey(vk, 1);
    // The queue is emptied after each key, so the next one meets settled focus and text.
    NWTestKey(vk, 0);
    NWTestPumpUntilIdle(500);
  }
  static void ClickOn(const WUXElement* e) {
    NWRect r{};
    NWGetWindowRect(Hwnd(e), &r);
    NWTestClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    NWTestPumpUntilIdle(500);
  }
};

// A person's first steps: a name typed into the field, Tab to the button,
// a click on it; the window's picture is written.
TEST_F(MilestoneTest, TypingTabbingAndClickingReachTheFieldAndTheButton) {
  new WUXLabel(window_, "NameL", wuxText, "Name:", wuxXOff, 10, wuxYOff, 14, wuxEnd);
  auto* field = new WUXTextField(window_, "NameTF", wuxXOff, 80, wuxYOff, 10, wuxEnd);
  auto* ok = new WUXButton(window_, "OkB", wuxText, "OK", wuxXOff, 80, wuxYOff, 50, wuxXSize, 60, wuxYSize, 24, wuxEnd);
  Show();
  EventLog fieldLog, okLog;
  fieldLog.Watch(field);
  okLog.Watch(ok);
  ClickOn(field);
  for (int vk : {'A', 'B', 'C'}) Press(vk);
  Press(NW_VK_TAB);
  EXPECT_STREQ(field->GetText(), "abc");
  // Three letters were typed, yet one value change is reported by the time Tab has left the field.
  EXPECT_EQ(fieldLog.Count(kValueChanged), 1);
  EXPECT_EQ(NWGetFocus(), Hwnd(ok));
  ClickOn(ok);
  EXPECT_EQ(okLog.Count(kSelect), 1);

  const std::string png = scratch_.file("milestone.png");
  ASSERT_TRUE(NWTestWritePNG(Hwnd(window_), png.c_str()));
  const Decoded picture = ReadPng(png);
  NWRect outer{};
  NWGetWindowRect(Hwnd(window_), &outer);
  // The picture covers the whole window, so it is compared with the window rectangle.
  EXPECT_EQ(picture.w, outer.right - outer.left);
  EXPECT_EQ(picture.h, outer.bottom - outer.top);
}

}  // namespace

}  // namespace milestone_test
