// Timers and the caret on the nw clock that the test moves.
#include "nwfixture.h"

namespace timers_test {

namespace {

using TimersTest = NwTest;

std::vector<uintptr_t> TimerIds(NWHWND h) {
  std::vector<uintptr_t> ids;
  for (auto& s : NwTest::seen)
    if (s.msg == NW_WM_TIMER && s.hwnd == h) ids.push_back((uintptr_t)s.wParam);
  return ids;
}

TEST_F(TimersTest, ATimerComesOncePerPeriodAfterOtherMessagesAndStopsWhenKilledOrItsWindowGoes) {
  NWHWND w = TopLevel(0, 0, 100, 100, NW_WS_POPUP | NW_WS_VISIBLE);
  NWHWND c = Child(w, "Rec", "", 0, 0, 0, 10, 10, 1);
  NWTestPumpUntilIdle(100);
  EXPECT_EQ(NWSetTimer(w, 7, 100, nullptr), 7u);
  EXPECT_EQ(NWSetTimer(c, 3, 50, nullptr), 3u);
  seen.clear();
  Advance(49);
  NWTestPumpUntilIdle(100);
  EXPECT_TRUE(TimerIds(w).empty());
  EXPECT_TRUE(TimerIds(c).empty());
  // Three periods passed while nothing looked: one message, not three.
  Advance(251);
  NWPostMessage(w, NW_WM_USER, 0, 0);
  NWTestPumpUntilIdle(100);
  EXPECT_EQ(TimerIds(w), std::vector<uintptr_t>{7});
  EXPECT_EQ(TimerIds(c), std::vector<uintptr_t>{3});
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().msg, (uint32_t)NW_WM_USER);
  // The next one a period after the last.
  seen.clear();
  Advance(99);
  NWTestPumpUntilIdle(100);
  EXPECT_TRUE(TimerIds(w).empty());
  Advance(1);
  NWTestPumpUntilIdle(100);
  EXPECT_EQ(TimerIds(w).size(), 1u);

  EXPECT_EQ(NWKillTimer(w, 7), 1);
  EXPECT_EQ(NWKillTimer(w, 7), 0);
  NWDestroyWindow(c);
  EXPECT_EQ(NWKillTimer(c, 3), 0);
  seen.clear();
  Advance(1000);
  NWTestPumpUntilIdle(100);
  EXPECT_EQ(Count(NW_WM_TIMER), 0);
  EXPECT_EQ(NWSetTimer(c, 3, 50, nullptr), 0u);

  // A thread timer gets an identifier of its own and calls its procedure.
  static int calls;
  calls = 0;
  uintptr_t id = NWSetTimer(nullptr, 0, 20, [](NWHWND, uint32_t m, uintptr_t, uint32_t) { calls += m == NW_WM_TIMER; });
  EXPECT_NE(id, 0u);
  Advance(20);
  NWTestPumpUntilIdle(100);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(NWKillTimer(nullptr, id), 1);
  // A WM_TIMER posted by anyone calls no procedure it names.
  NWPostMessage(
      w, NW_WM_TIMER, 99, (NWLPARAM)(NWTIMERPROC)[](NWHWND, uint32_t, uintptr_t, uint32_t) { calls += 100; });
  seen.clear();
  NWTestPumpUntilIdle(100);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(TimerIds(w), std::vector<uintptr_t>{99});
}

TEST_F(TimersTest, TheCaretRoundTripsAndBlinksOnlyInTheFocusedWindow) {
  NWHWND w = TopLevel(0, 0, 100, 60, NW_WS_POPUP | NW_WS_VISIBLE);
  NWHWND other = TopLevel(200, 0, 50, 50, NW_WS_POPUP | NW_WS_VISIBLE);
  NWSetFocus(w);
  NWTestPumpUntilIdle(100);
  uint32_t back = NWTestWindowPixel(w, 11, 10);
  ASSERT_TRUE(NWCreateCaret(w, nullptr, 2, 16));
  ASSERT_TRUE(NWSetCaretPos(10, 5));
  NWPoint p{};
  ASSERT_TRUE(NWGetCaretPos(&p));
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 5);
  NWTestPumpUntilIdle(100);
  EXPECT_EQ(NWTestWindowPixel(w, 11, 10), back) << "created hidden";
  NWShowCaret(w);
  NWTestPumpUntilIdle(100);
  EXPECT_EQ(NWTestWindowPixel(w, 11, 10), back ^ 0xffffffu);
  EXPECT_EQ(NWTestWindowPixel(w, 12, 10), back) << "two pixels wide";
  Advance((int)NWGetCaretBlinkTime());
  NWTestPumpUntilIdle(100);
  EXPECT_EQ(NWTestWindowPixel(w, 11, 10), back);
  Advance((int)NWGetCaretBlinkTime());
  NWTestPumpUntilIdle(100);
  EXPECT_EQ(NWTestWindowPixel(w, 11, 10), back ^ 0xffffffu);
  // A repaint under the caret keeps it right.
  NWInvalidateRect(w, nullptr, 1);
  NWTestPumpUntilIdle(100);
  EXPECT_EQ(NWTestWindowPixel(w, 11, 10), back ^ 0xffffffu);
  // Without the focus it does not show.
  NWSetFocus(other);
  NWTestPumpUntilIdle(100);
  EXPECT_EQ(NWTestWindowPixel(w, 11, 10), back);
  NWSetFocus(w);
  NWTestPumpUntilIdle(100);
  EXPECT_TRUE(NWDestroyCaret());
  NWTestPumpUntilIdle(100);
  EXPECT_EQ(NWTestWindowPixel(w, 11, 10), back);
  EXPECT_FALSE(NWGetCaretPos(&p));
  EXPECT_FALSE(NWSetCaretPos(1, 1));
  EXPECT_FALSE(NWCreateCaret(nullptr, nullptr, 1, 1));
}

}  // namespace

}  // namespace timers_test
