// Tool tips as a user meets them: a hint that shows when the pointer rests
// on a control or an area, and a tip the program places itself.
#include "nwfixture.h"

namespace tooltip_test {

namespace {

const uint32_t kInfoBk = 0xffffe1;

class ToolTipTest : public NwTest {
 public:
  NWHWND w = nullptr, edit = nullptr, tips = nullptr;
  void SetUp() override {
    NwTest::SetUp();
    if (IsSkipped()) return;
    w = TopLevel(100, 100, 400, 300, NW_WS_POPUP | NW_WS_VISIBLE);
    edit = Child(w, "edit", "typed", 0, 10, 10, 100, 20, 3);
    tips = NWCreateWindowEx(0, "tooltips_class32", "", NW_TTS_ALWAYSTIP, 0, 0, 0, 0, w, nullptr, 1, nullptr);
    NWSetFocus(edit);
    NWTestPumpUntilIdle(1000);
  }
  NWToolInfo WindowTool(NWHWND tool, const char* text) {
    return NWToolInfo{sizeof(NWToolInfo), NW_TTF_IDISHWND | NW_TTF_SUBCLASS, w, (uintptr_t)tool, {}, 1, text};
  }
  NWToolInfo AreaTool(uintptr_t id, NWRect r, const char* text) {
    return NWToolInfo{sizeof(NWToolInfo), NW_TTF_SUBCLASS, w, id, r, 1, text};
  }
  bool Shown() { return NWIsWindowVisible(tips) != 0; }
  NWRect TipRect() {
    NWRect r;
    NWGetWindowRect(tips, &r);
    return r;
  }
  // Rests the pointer at a screen point for the hover delay.
  void Rest(int x, int y, int ms = 500) {
    NWTestMouseMove(x, y);
    NWTestPumpUntilIdle(1000);
    Advance(ms);
    NWTestPumpUntilIdle(1000);
  }
  // Whether the tip shows any text-coloured pixel.
  bool ShowsText() {
    NWRect r = TipRect();
    for (int y = r.top + 1; y < r.bottom - 1; ++y)
      for (int x = r.left + 1; x < r.right - 1; ++x)
        if (NWTestScreenPixel(x, y) != kInfoBk) return true;
    return false;
  }
};

TEST_F(ToolTipTest, AWindowToolAndAnAreaToolShowAfterTheHoverDelayAndHideOnLeaveOrClick) {
  NWToolInfo ti = WindowTool(edit, "Type a name");
  NWToolInfo area = AreaTool(5, NWRect{200, 100, 300, 200}, "Drop here");
  ASSERT_TRUE(NWSendMessage(tips, NW_TTM_ADDTOOL, 0, (NWLPARAM)&ti));
  ASSERT_TRUE(NWSendMessage(tips, NW_TTM_ADDTOOL, 0, (NWLPARAM)&area));
  struct Case {
    int x, y;  // client point of w
    bool shows;
  } cases[] = {{50, 20, true}, {250, 150, true}, {150, 50, false}};
  for (auto& c : cases) {
    Rest(100 + c.x, 100 + c.y, 499);
    EXPECT_FALSE(Shown()) << c.x << " before the delay";
    Advance(1);
    NWTestPumpUntilIdle(1000);
    EXPECT_EQ(Shown(), c.shows) << c.x;
    if (!c.shows) continue;
    // Near the pointer, in the info colours, and nobody lost the focus.
    NWRect r = TipRect();
    EXPECT_LE(std::abs(r.left - (100 + c.x)), 4);
    EXPECT_GT(r.top, 100 + c.y);
    EXPECT_LT(r.top, 100 + c.y + 40);
    EXPECT_EQ(NWTestScreenPixel(r.left + 2, r.top + 2), kInfoBk);
    EXPECT_TRUE(ShowsText());
    EXPECT_EQ(NWGetFocus(), edit);
    EXPECT_EQ(NWGetActiveWindow(), w);
    // Leaving hides it.
    NWTestMouseMove(100 + 150, 100 + 50);
    EXPECT_FALSE(Shown());
  }
  // A press hides it, and it comes back only after resting again.
  Rest(150, 120);
  ASSERT_TRUE(Shown());
  NWTestMouseButton(0, 1, 150, 120);
  NWTestMouseButton(0, 0, 150, 120);
  NWTestPumpUntilIdle(1000);
  EXPECT_FALSE(Shown());
  Advance(1000);
  NWTestPumpUntilIdle(1000);
  EXPECT_FALSE(Shown());
  char text[16];
  NWGetWindowText(edit, text, sizeof text);
  EXPECT_STREQ(text, "typed");
}

TEST_F(ToolTipTest, TextsChangeWrapAndKeepTheirAmpersand) {
  NWToolInfo ti = WindowTool(edit, "Short");
  NWSendMessage(tips, NW_TTM_ADDTOOL, 0, (NWLPARAM)&ti);
  Rest(150, 120);
  ASSERT_TRUE(Shown());
  int shortW = TipRect().right - TipRect().left;
  ti.lpszText = "A much longer hint text";
  NWSendMessage(tips, NW_TTM_UPDATETIPTEXT, 0, (NWLPARAM)&ti);
  NWRect longR = TipRect();
  EXPECT_GT(longR.right - longR.left, shortW) << "the shown tip follows its new text";
  // A maximum width wraps the long text onto more lines.
  NWSendMessage(tips, NW_TTM_SETMAXTIPWIDTH, 0, 60);
  NWTestMouseMove(400, 400);
  Rest(150, 120);
  NWRect wrapped = TipRect();
  EXPECT_LE(wrapped.right - wrapped.left, 60 + 10);
  EXPECT_GT(wrapped.bottom - wrapped.top, longR.bottom - longR.top);
  NWSendMessage(tips, NW_TTM_SETMAXTIPWIDTH, 0, -1);

  // TTM_SETTOOLINFO replaces the tool; TTM_DELTOOL hides a shown one.
  ti.lpszText = "a&b";
  NWSendMessage(tips, NW_TTM_SETTOOLINFO, 0, (NWLPARAM)&ti);
  EXPECT_STREQ(NWTestToolText(tips, 0), "a&b");
  // On the X server the pointer's moves arrive when the server sends them:
  // the tip is measured once it shows the new text.
  const int wrappedW = wrapped.right - wrapped.left;
  for (int tries = 0; tries < 20 && (!Shown() || TipRect().right - TipRect().left == wrappedW); ++tries) {
    NWTestMouseMove(400, 400);
    Rest(150, 120);
  }
  int prefixed = TipRect().right - TipRect().left;
  NWSendMessage(tips, NW_TTM_DELTOOL, 0, (NWLPARAM)&ti);
  EXPECT_FALSE(Shown());
  NWDestroyWindow(tips);

  // TTS_NOPREFIX shows the "&" itself: a wider tip.
  tips = NWCreateWindowEx(0, "tooltips_class32", "", NW_TTS_ALWAYSTIP | NW_TTS_NOPREFIX, 0, 0, 0, 0, w, nullptr, 1,
                          nullptr);
  NWSendMessage(tips, NW_TTM_ADDTOOL, 0, (NWLPARAM)&ti);
  NWTestMouseMove(400, 400);
  Rest(150, 120);
  ASSERT_TRUE(Shown());
  EXPECT_GT(TipRect().right - TipRect().left, prefixed);
}

TEST_F(ToolTipTest, ATrackingToolShowsWhereItIsToldWithoutHover) {
  NWToolInfo ti{sizeof(NWToolInfo), NW_TTF_TRACK | NW_TTF_ABSOLUTE | NW_TTF_TRANSPARENT, w, 9, {}, 1, "Here"};
  NWSendMessage(tips, NW_TTM_ADDTOOL, 0, (NWLPARAM)&ti);
  NWSendMessage(tips, NW_TTM_TRACKPOSITION, 0, NW_MAKELONG(321, 234));
  NWSendMessage(tips, NW_TTM_TRACKACTIVATE, 1, (NWLPARAM)&ti);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(TipRect().left, 321);
  EXPECT_EQ(TipRect().top, 234);
  NWTestPumpUntilIdle(1000);
  EXPECT_TRUE(ShowsText());
  EXPECT_EQ(NWGetFocus(), edit);
  // A tip laid over what it explains (a tree row's whole label) keeps no
  // click for itself: the press and release reach the window below it.
  EXPECT_EQ(NWWindowFromPoint(NWPoint{325, 240}), w);
  seen.clear();
  NWTestMouseButton(1, 1, 325, 240);
  NWTestMouseButton(1, 0, 325, 240);
  NWTestPumpUntilIdle(1000);
  EXPECT_EQ(Count(NW_WM_RBUTTONDOWN, w), 1);
  EXPECT_EQ(Count(NW_WM_RBUTTONUP, w), 1);
  // It moves with the position and ignores the pointer.
  NWSendMessage(tips, NW_TTM_TRACKPOSITION, 0, NW_MAKELONG(10, 20));
  EXPECT_EQ(TipRect().left, 10);
  NWTestMouseMove(600, 600);
  EXPECT_TRUE(Shown());
  NWSendMessage(tips, NW_TTM_TRACKACTIVATE, 0, (NWLPARAM)&ti);
  EXPECT_FALSE(Shown());

  // A tool that does not track, activated by the program, shows at once
  // just below the pointer, whatever its rectangle, until deactivated.
  NWToolInfo plain{sizeof(NWToolInfo), 0, w, 11, {}, 1, "Pointer"};
  NWSendMessage(tips, NW_TTM_ADDTOOL, 0, (NWLPARAM)&plain);
  NWTestMouseMove(150, 120);
  NWSendMessage(tips, NW_TTM_TRACKACTIVATE, 1, (NWLPARAM)&plain);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(TipRect().left, 150);
  EXPECT_GT(TipRect().top, 120);
  EXPECT_LT(TipRect().top, 120 + NWGetSystemMetrics(NW_SM_CYCURSOR));
  NWTestMouseMove(160, 125);
  EXPECT_TRUE(Shown());
  NWSendMessage(tips, NW_TTM_TRACKACTIVATE, 0, (NWLPARAM)&plain);
  EXPECT_FALSE(Shown());

  // Its font: the default one, or the one it was given.
  EXPECT_NE(NWSendMessage(tips, NW_WM_GETFONT, 0, 0), 0);
  NWHFONT f = (NWHFONT)NWGetStockObject(NW_ANSI_VAR_FONT);
  NWSendMessage(tips, NW_WM_SETFONT, (NWWPARAM)f, 0);
  EXPECT_EQ((NWHFONT)NWSendMessage(tips, NW_WM_GETFONT, 0, 0), f);
}

}  // namespace

}  // namespace tooltip_test
