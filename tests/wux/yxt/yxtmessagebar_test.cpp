/*
 * Checks how a message bar shares out its row and how it answers progress reports. Make opens a
 * window, puts one bar in it and shows it; the layout test resizes such a bar case by case, while
 * the abort test feeds it through YXTMonitorProgress. A report returns 1 to carry on and 0 once
 * the abort button was pressed, until ResetMonitor.
 */
#include <string>

#include "panelfixture.h"
#include "wux/image.h"
#include "wux/pixmapbutton.h"
#include "wux/region.h"
#include "wux/yxt/yxtmessagebar.h"

namespace yxtmessagebar_test {

namespace {

class MessageBarTest : public PanelTest {
 protected:
  YXTMessageBar* Make(int iconWidth) {
    OpenWindow(500, 200);
    WUXImage image(iconWidth > 0 ? iconWidth : 1, 16, XOMColor(0, 0, 255));
    auto* bar = iconWidth > 0 ? new YXTMessageBar(window_, "Bar", wuxImage, &image, wuxEnd)
                              : new YXTMessageBar(window_, "Bar", wuxEnd);
    Show();
    return bar;
  }
};

}  // namespace

TEST_F(MessageBarTest, TheRowSharesTheWidthBetweenIconMessageMonitorAndButton) {
  // Of 400 the monitor takes 140 and leaves 260. A 16 wide icon with its gap of 8, and 8 more
  // before the monitor, give the message 260 - 24 - 8 = 228. An icon of 100 is cut to 52, a fifth
  // of the 260.
  struct Case {
    int width, iconWidth, monitor, button;
    int icon, message, monitorWidth, arranged;
  } cases[] = {
      {400, 16, 1, 0, 16, 228, 140, 4},
      {400, 100, 1, 0, 52, 260 - 60 - 8, 140, 4},
      // A - 8 below zero: no icon, but message, monitor and button.
      {40, 16, 1, 0, 0, 26 - 8 - 8, 14, 3},
      {400, 16, 0, 0, 16, 400 - 24, 1, 2},
      {400, 0, 0, 0, 0, 400, 1, 1},
  };
  for (const Case& c : cases) {
    YXTMessageBar* bar = Make(c.iconWidth);
    bar->HasProgressMonitor(c.monitor);
    bar->HasAbortButton(c.button);
    bar->Resize(c.width, bar->GetYSize());
    bar->ChangeGeometry();
    Settle();
    ASSERT_EQ(bar->GetClientXSize(), c.width);
    EXPECT_EQ(bar->GetIcon()->GetXSize(), c.icon) << c.width << " " << c.iconWidth;
    EXPECT_EQ(bar->GetMessage()->GetXSize(), c.message) << c.width << " " << c.iconWidth;
    EXPECT_EQ(bar->GetMonitor()->GetXSize(), c.monitorWidth) << c.width << " " << c.iconWidth;
    EXPECT_EQ(bar->GetArrangedCount(), c.arranged) << c.width << " " << c.iconWidth;
    // Make opens a new window on the next pass, so this one goes first, together with its queued
    // events.
    window_->DestroyNow();
    window_ = nullptr;
    Drain();
  }
}

TEST_F(MessageBarTest, AbortStopsTheProgressUntilTheMonitorIsReset) {
  YXTMessageBar* bar = Make(16);
  EXPECT_EQ(YXTMonitorProgress(0.25, "Reading", bar), 1);
  EXPECT_STREQ(bar->GetText(), "Reading");
  EXPECT_EQ(bar->IsAborted(), 0);
  auto* select = new WUXSelectEvent;
  select->button = 1;
  bar->GetAbortButton()->SendEvent(select);
  EXPECT_EQ(bar->IsAborted(), 1);
  EXPECT_EQ(YXTMonitorProgress(0.5, "Writing", bar), 0);
  // The refused report must leave the old text standing.
  EXPECT_STREQ(bar->GetText(), "Reading");
  bar->ResetMonitor();
  EXPECT_EQ(YXTMonitorProgress(0.5, "Writing", bar), 1);
  EXPECT_STREQ(bar->GetText(), "Writing");
  EXPECT_STREQ(bar->GetMessage()->GetText(), "Writing");
}

}  // namespace yxtmessagebar_test
