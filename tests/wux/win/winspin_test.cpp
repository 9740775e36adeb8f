#include <cstdint>
#include <string>
#include <vector>

#include "widgetfixture.h"
#include "wux/label.h"

namespace winspin_test {

namespace {

// A clock that moves half a millisecond whenever it is read, so that a
// loop polling it runs through time at a fixed pace.
int64_t gMicros = 0;
int64_t Ticking() { return gMicros += 500; }

uint32_t Color(int index) {
  const NWCOLORREF c = NWGetSysColor(index);
  return static_cast<uint32_t>(NW_GetRValue(c)) << 16 | NW_GetGValue(c) << 8 | NW_GetBValue(c);
}

class SpinTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    if (IsSkipped()) return;
    gMicros = 1000000000;
    NWTestSetClock(&Ticking);
    field_ = new WUXTextField(window_, "N", wuxText, "5", wuxFieldType, 1, wuxXOff, 0, wuxYOff, 0, wuxEnd);
    field_->AddCallback(WUXValueChangedEvent::Code, Stepped, EvImmediate, nullptr, this);
    Show();
    spin_ = static_cast<WINWidgetRecord*>(field_->GetNativeRecord())->second;
  }
  void TearDown() override {
    if (!IsSkipped()) NWTestSetClock(nullptr);
    WidgetTest::TearDown();
  }
  // A press at the spin button's pixel row y, the button let go after
  // the given time (never when 0).
  void Hold(int y, uint32_t millis) {
    const uint32_t now = NWGetTickCount();
    const uint32_t times[] = {now, now + millis};
    const uint8_t down[] = {1, 0};
    NWTestScriptKey(NW_VK_LBUTTON, times, down, millis ? 2 : 1);
    start_ = now;
    NWSendMessage(spin_, NW_WM_LBUTTONDOWN, NW_MK_LBUTTON, NW_MAKELONG(3, y));
  }
  static void Stepped(XOMEvent* event) {
    auto* self = static_cast<SpinTest*>(event->GetUserData());
    self->steps_.push_back(NWGetTickCount() - self->start_);
    self->sunkenLeft_ = NWTestWindowPixel(self->spin_, 0, self->pressedY_);
    if (self->onStep_) self->onStep_(self);
  }
  int Height() const {
    NWRect r{};
    NWGetClientRect(spin_, &r);
    return r.bottom;
  }

 public:
  WUXWindow* Window() const { return window_; }
  WUXTextField* field_ = nullptr;
  NWHWND spin_ = nullptr;
  uint32_t start_ = 0;
  std::vector<uint32_t> steps_;
  uint32_t sunkenLeft_ = 0;
  int pressedY_ = 2;
  void (*onStep_)(SpinTest*) = nullptr;
};

TEST_F(SpinTest, TheButtonShowsAnOutlineAndTwoRaisedHalvesWithArrows) {
  NWRect r{};
  NWGetClientRect(spin_, &r);
  const int w = r.right, h = r.bottom;
  ASSERT_GT(h, 12);
  const uint32_t frame = Color(NW_COLOR_WINDOWFRAME), shadow = Color(NW_COLOR_BTNSHADOW), white = 0xFFFFFF;
  struct Case {
    int x, y;
    uint32_t want;
  } cases[] = {
      {w / 2, 0, frame},          {w / 2, h / 2, frame},  {w - 1, h / 4, frame},      {w / 2, h - 1, frame},
      {0, h / 4, white},          {w / 2, 1, white},      {0, h / 2 + 3, white},      {w / 2, h / 2 + 1, white},
      {w - 2, h / 4, shadow},     {w - 3, h / 4, shadow}, {w / 2, h / 2 - 1, shadow}, {w / 2, h / 2 - 2, shadow},
      {w - 2, h * 3 / 4, shadow}, {w / 2, h - 2, shadow},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NWTestWindowPixel(spin_, c.x, c.y), c.want) << c.x << "," << c.y << " of " << w << "x" << h;
  // Each arrow: a one-pixel point and a five-pixel base, up in the upper
  // half and down in the lower one.
  const int cx = (w - 2) / 2, cyUp = (1 + h / 2 - 1) / 2, cyDown = (h / 2 + 1 + h - 2) / 2;
  EXPECT_EQ(NWTestWindowPixel(spin_, cx, cyUp - 1), 0u);
  EXPECT_EQ(NWTestWindowPixel(spin_, cx - 2, cyUp + 1), 0u);
  EXPECT_NE(NWTestWindowPixel(spin_, cx - 2, cyUp - 1), 0u);
  EXPECT_EQ(NWTestWindowPixel(spin_, cx, cyDown + 1), 0u);
  EXPECT_EQ(NWTestWindowPixel(spin_, cx - 2, cyDown - 1), 0u);
  EXPECT_NE(NWTestWindowPixel(spin_, cx - 2, cyDown + 1), 0u);
}

TEST_F(SpinTest, HoldingAHalfStepsTheFieldAtOnceAndEvery150Milliseconds) {
  Hold(2, 400);
  EXPECT_EQ(std::string(field_->GetText()), "8");
  ASSERT_EQ(steps_.size(), 3u);
  const uint32_t want[] = {0, 150, 300};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(steps_[i], want[i], 2.0) << i;
  // Sunken while held, released and posted up afterwards, raised again
  // once that is handled.
  EXPECT_EQ(sunkenLeft_, Color(NW_COLOR_BTNSHADOW));
  EXPECT_EQ(NWGetCapture(), nullptr);
  NWMsg m{};
  EXPECT_TRUE(NWPeekMessage(&m, spin_, NW_WM_LBUTTONUP, NW_WM_LBUTTONUP, NW_PM_NOREMOVE));
  NWTestPumpUntilIdle(100);
  EXPECT_EQ(NWTestWindowPixel(spin_, 0, 2), 0xFFFFFFu);

  // The lower half steps down; an insensitive field does nothing.
  steps_.clear();
  pressedY_ = Height() - 3;
  Hold(Height() - 3, 100);
  EXPECT_EQ(std::string(field_->GetText()), "7");
  field_->SetSensitive(0);
  Hold(2, 100);
  EXPECT_EQ(std::string(field_->GetText()), "7");
  EXPECT_EQ(NWGetCapture(), nullptr);
}

TEST_F(SpinTest, TheLoopEndsWhenTheFieldsWindowIsDisabledOrDestroyed) {
  onStep_ = [](SpinTest* self) {
    if (self->steps_.size() == 2) NWEnableWindow(static_cast<NWHWND>(self->Window()->GetNTVElement()), 0);
  };
  Hold(2, 0);  // never let go
  EXPECT_EQ(steps_.size(), 2u);
  NWEnableWindow(static_cast<NWHWND>(window_->GetNTVElement()), 1);
  NWTestPumpUntilIdle(100);

  steps_.clear();
  onStep_ = [](SpinTest* self) {
    self->field_->DestroyNow();
    self->field_ = nullptr;
  };
  Hold(2, 0);
  EXPECT_EQ(steps_.size(), 1u);
  EXPECT_FALSE(NWIsWindow(spin_));
}

}  // namespace

}  // namespace winspin_test
