#include <sys/stat.h>

#include "base/xom/dispatcher.h"
#include "pixfixture.h"
#include "platform/nw/nwtest.h"
#include "wux/pixmapbutton.h"
#include "wux/pixmapeditor.h"
#include "wux/region.h"

namespace pixmapwidgets_test {

namespace {

class PixmapWidgetsTest : public PixmapTest {
 protected:
  // Whether any pixel of the rectangle has the colour, in the window and
  // in the store alike.
  static bool Shows(const WUXPixmap* p, int x, int y, int w, int h, uint32_t color) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i)
        if (Front(p, i, j) == color && Back(p, i, j) == color) return true;
    return false;
  }
};

TEST_F(PixmapWidgetsTest, AStoreBackedPixmapShowsItsSelfDrawnWidgets) {
  XOMDispatcher dispatcher;
  WUXPixmap* p = Make(320, 120, wuxBackingStore, 1, wuxEnd);
  auto* region =
      new WUXRegion(p, "Region", wuxText, "Region", wuxXOff, 5, wuxYOff, 5, wuxXSize, 90, wuxYSize, 20, wuxEnd);
  auto* status = new WUXMessageArea(p, "Status");
  status->Move(5, 30);
  auto* monitor = new WUXPixmapMonitor(p, "Monitor", wuxEnd);
  monitor->Move(5, 60);
  new WUXPixmapButton(p, "OK", wuxText, "OK", wuxXOff, 120, wuxYOff, 5, wuxEnd);
  new WUXPixmapButton(p, "Cancel", wuxText, "Cancel", wuxButtonStyle, 5, wuxComboMode, 1, wuxXOff, 120, wuxYOff, 45,
                      wuxEnd);
  NWTestPumpUntilIdle(1000);
  const XOMRect field(200, 80, 100, 22);
  WUXPixmapEditor editor(p, wuxClipRect, &field, wuxText, "edit me", wuxEnd);

  // The program's answer to the first exposure: every region draws itself.
  WUXExposeEvent all;
  all.rect = XOMRect(0, 0, 320, 120);
  p->PropogateWUXEvents(&all);
  status->SetText("Ready", 0);
  monitor->Resize(66, 19);
  monitor->UpdateMonitor(0.5);
  editor.Enable(1);
  dispatcher.DispatchLoop(EvLow);
  NWTestPumpUntilIdle(1000);

  const std::string png = scratch_.file("widgets.png");
  ASSERT_TRUE(NWTestWritePNG(Hwnd(p), png.c_str()));
  struct stat st {};
  ASSERT_EQ(stat(png.c_str(), &st), 0);
  EXPECT_GT(st.st_size, 100);

  const uint32_t black = 0x000000u, white = 0xFFFFFFu;
  EXPECT_TRUE(Shows(p, region->GetXOff(), 5, 90, 20, black));  // the region's text
  EXPECT_FALSE(Shows(p, 0, 0, 40, 5, black));                  // buttons draw only where they are
  EXPECT_TRUE(Shows(p, 5, 30, 100, 24, black));                // frame and text of the status line
  EXPECT_EQ(Front(p, 5 + 3 + 4, 60 + 4), 0x0000FFu);           // the monitor's first cell
  EXPECT_EQ(Front(p, 5 + 3 + 4 + 9 * 3, 60 + 4), Rgb(monitor->GetBackground()));
  EXPECT_EQ(Front(p, 121, 6), white);              // the raised bevel of OK
  EXPECT_TRUE(Shows(p, 120, 45, 60, 25, black));   // Cancel's text and triangle
  EXPECT_TRUE(Shows(p, 200, 80, 100, 22, black));  // the edited text
  editor.Enable(0);
}

}  // namespace

}  // namespace pixmapwidgets_test
