/*
 * Checks the title bar's layout and painting, and the tool tip's native control. The first test
 * follows one bar from its size before realisation through child placement, caption pixels, a
 * region request and a wider parent to its destruction. It reads the native side from the bar's
 * WINWidgetRecord, where hwnd is the caption text and second the background behind it. The second
 * test sets a tip's text, position and visibility on the element and reads each back from the
 * control.
 */
#include <string>
#include <vector>

#include "widgetfixture.h"
#include "wux/titlebar.h"
#include "wux/win/wincontrols.h"

namespace wintitlebar_test {

namespace {

// Puts red in the high byte, the order in which NWTestWindowPixel gives a pixel, so the two
// compare directly: red 0x12, green 0x34 and blue 0x56 make 0x123456.
uint32_t Rgb(NWCOLORREF c) {
  return (uint32_t{NW_GetRValue(c)} << 16) | (uint32_t{NW_GetGValue(c)} << 8) | NW_GetBValue(c);
}

// A button-sized child of the bar.
class Box : public RecElement {
 public:
  Box(WUXParent* parent, const char* name, int w, int h) : RecElement(parent, name) { _Resize(w, h); }
};

using TitleBarTest = WidgetTest;

TEST_F(TitleBarTest, TheBarSpansItsParentAndLinesItsChildrenUpFromTheRight) {
  // The child offsets expected below are worked out with an indent of 6, so the test stops here if
  // it differs.
  ASSERT_EQ(display_->GetIndent(), 6);
  auto* area = new WUXArea(window_, "A", wuxMargin, 6, wuxXOff, 0, wuxYOff, 0, wuxXSize, 200, wuxYSize, 100,
                           wuxResizable, WUXOBoth, wuxEnd);
  auto* bar = new WUXTitleBar(area, "Bar", wuxText, "Caption", wuxEnd);
  int tw = 0, th = 0;
  WINTextExtent(bar, 0, "Caption", &tw, &th);
  EXPECT_EQ(bar->GetMargin(), 2);
  // The text's height plus the margin of 2 above and below.
  EXPECT_EQ(bar->GetYSize(), th + 4);
  EXPECT_EQ(bar->IsResizable(), WUXOVertical);
  auto* first = new Box(bar, "First", 16, 10);
  auto* second = new Box(bar, "Second", 20, 10);
  Show();
  ASSERT_TRUE(bar->IsRealized());
  // The width of 0 is not taken, since the bar gets its width from the parent; the extra pixel of
  // height makes the call a real change.
  bar->Resize(0, bar->GetYSize() + 1);
  const int barWidth = bar->GetXSize();
  EXPECT_EQ(barWidth, area->GetXSize() - area->GetXOrigin() - bar->GetXOff());
  // The full width of the parent, margins included.
  EXPECT_EQ(barWidth, 200);
  // The first child ends one indent from the right edge, 200 - 16 - 6 = 178, and the next goes to
  // its left, 178 - 20 - 6 = 152.
  EXPECT_EQ(first->GetXOff(), 178);
  EXPECT_EQ(second->GetXOff(), 152);

  // The caption: blank-padded text at the parent's margin, in the caption
  // colours, over a background of the bar's size.
  auto* record = static_cast<WINWidgetRecord*>(bar->GetNativeRecord());
  EXPECT_EQ(Text(record->hwnd), " Caption ");
  EXPECT_EQ(Placed(record->hwnd).left, bar->GetWinXOff() + 6);
  const NWRect back = Placed(record->second);
  EXPECT_EQ(back.right - back.left, barWidth);
  NWTestPumpUntilIdle(1000);
  const NWHWND win = static_cast<NWHWND>(window_->GetNTVElement());
  const uint32_t caption = Rgb(NWGetSysColor(NW_COLOR_ACTIVECAPTION));
  const uint32_t captionText = Rgb(NWGetSysColor(NW_COLOR_CAPTIONTEXT));
  EXPECT_EQ(NWTestWindowPixel(win, back.right - 30, back.top + 1), caption);
  // Which pixels the glyphs cover depends on the font, so a single pixel in the text colour
  // anywhere in the control is enough.
  bool textShown = false;
  const NWRect t = Placed(record->hwnd);
  for (int y = t.top; y < t.bottom && !textShown; ++y)
    for (int x = t.left; x < t.right && !textShown; ++x) textShown = NWTestWindowPixel(win, x, y) == captionText;
  EXPECT_TRUE(textShown);

  // A region request takes only y and the height.
  const int x0 = bar->GetXOff(), w0 = bar->GetXSize();
  {
    // The log has a scope of its own, so it hears this one request and none of the resizes that
    // follow.
    EventLog log;
    log.Watch(bar);
    bar->SetRegion(10, 20, 30, 40, 0, 0);
    EXPECT_EQ(log.Count(212), 1);
  }
  EXPECT_EQ(bar->GetXOff(), x0);
  EXPECT_EQ(bar->GetYOff(), 20);
  EXPECT_EQ(bar->GetXSize(), w0);
  EXPECT_EQ(bar->GetYSize(), 40);
  EXPECT_EQ(Placed(record->second).bottom - Placed(record->second).top, 40);

  // A wider parent stretches it at the next native resize.
  area->Resize(300, 100);
  ASSERT_EQ(area->GetXSize(), 300);
  bar->Resize(0, bar->GetYSize());
  EXPECT_EQ(bar->GetXSize(), 300 - area->GetXOrigin() - bar->GetXOff());
  EXPECT_EQ(Placed(record->second).right - Placed(record->second).left, bar->GetXSize());
  // The ids are read first, because a destroyed control can no longer be asked for its id.
  const int ids[] = {NWGetDlgCtrlID(record->hwnd), NWGetDlgCtrlID(record->second)};
  bar->DestroyNow();
  for (int id : ids) EXPECT_EQ(WINFindControl(id), nullptr);
}

TEST_F(TitleBarTest, ToolTipsShowWhereAndWhatTheProgramSays) {
  // An explicit 0 is kept and does not fall back to the default of 20 that the next tip shows.
  WUXToolTip zero(window_, "Zero", wuxMaxChars, 0, wuxEnd);
  EXPECT_EQ(zero.GetWidthInChars(), 0);
  auto* tip = new WUXToolTip(window_, "Tip", wuxHintText, "hint", wuxEnd);
  EXPECT_EQ(tip->GetWidthInChars(), 20);
  Show();
  const NWHWND h = Hwnd(tip);
  ASSERT_NE(h, nullptr);
  EXPECT_FALSE(NWIsWindowVisible(h));
  // The width limit is 20 average characters, so it is measured in the font the control itself
  // uses.
  NWTextMetric tm{};
  NWHDC dc = NWGetDC(h);
  NWSelectObject(dc, reinterpret_cast<NWHGDIOBJ>(NWSendMessage(h, NW_WM_GETFONT, 0, 0)));
  NWGetTextMetrics(dc, &tm);
  NWReleaseDC(h, dc);
  // Setting the width answers the one set before.
  EXPECT_EQ(NWSendMessage(h, NW_TTM_SETMAXTIPWIDTH, 0, 0), 20 * tm.tmAveCharWidth);

  tip->SetText("Shown text", 0);
  tip->OveridePointerPos(1, 100, 50);
  tip->SetVisible(1);
  EXPECT_TRUE(NWIsWindowVisible(h));
  NWRect r{};
  NWGetWindowRect(h, &r);
  // The tip lies one pixel right of and below the given point, so (100, 50) becomes (101, 51).
  EXPECT_EQ(r.left, 101);
  EXPECT_EQ(r.top, 51);
  ASSERT_EQ(NWTestToolCount(h), 1);
  EXPECT_STREQ(NWTestToolText(h, 0), "Shown text");
  tip->SetText("Changed", 0);
  // A text set while the tip is showing reaches the control at once, with no need to hide and show
  // it again.
  EXPECT_STREQ(NWTestToolText(h, 0), "Changed");
  tip->SetVisible(0);
  EXPECT_FALSE(NWIsWindowVisible(h));
  tip->DestroyNow();
  EXPECT_FALSE(NWIsWindow(h));
}

}  // namespace

}  // namespace wintitlebar_test
