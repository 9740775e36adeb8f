/*
 * Draws through screen devices into window pixmaps and reads the window's pixels back to see what
 * has arrived there and when. A window test opens a device on the fixture's VDS, draws, flushes,
 * pumps window messages where needed, and compares colours from Front. It closes the device itself
 * before the fixture destroys the VDS. One plain test needs no window and checks how a pixmap
 * format maps to a pixel mode.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../wux/win/pixfixture.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/pixmap.h"
#include "base/xom/dispatcher.h"
#include "gdifixture.h"
#include "gearkit/gdidevice.h"

namespace gdiscreen_test {

namespace {

class GdiScreen : public PixmapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    if (IsSkipped()) return;
    // The static initializer runs once per process, so the devices are registered a single time
    // however many tests use the fixture.
    static bool registered = (GDIRegisterDevices(), true);
    (void)registered;
    vds_ = OMXCreateVDS();
  }
  void TearDown() override {
    // vds_ is still null when SetUp returned early for a skipped test.
    if (vds_) OMXDestroyVDS(vds_);
    PixmapTest::TearDown();
  }
  static void Fill(VDS_t* v, double x0, double y0, double x1, double y1) {
    GDBVertex r[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    OMXFilledPolygon(v, r, 4);
  }
  VDS_t* vds_ = nullptr;
};

TEST_F(GdiScreen, AnElementNotYetShownIsDrawnOnlyAfterItsFirstExpose) {
  XOMDispatcher dispatcher;
  OpenDisplay();
  window_ = new WUXWindow(display_, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
  auto* pixmap = new WUXPixmap(window_, "P", wuxXSize, 40, wuxYSize, 30, wuxXOff, 0, wuxYOff, 0, wuxEnd);
  // The pixmap has no native element until the popup, yet the device must open and take its width,
  // 40, from the widget.
  ASSERT_EQ(pixmap->GetNTVElement(), nullptr);
  ASSERT_EQ(OMXOpenDevice(vds_, "GDIScreen", static_cast<WUXElement*>(pixmap)), 1);
  EXPECT_EQ(vds_->pixWidth, 40);
  OMXSetRgbColor(vds_, 255, 0, 0);
  Fill(vds_, 0, 0, 40, 30);  // into nothing
  EXPECT_EQ(OMXFlush(vds_), 0);
  window_->Popup(0, static_cast<const WUXArray*>(nullptr));
  NWTestPumpUntilIdle(1000);
  OMXFlush(vds_);
  // The fill made before the popup is lost, not kept for later, so it has to be drawn again.
  EXPECT_NE(Front(pixmap, 20, 15), 0xFF0000u);
  OMXRedraw(vds_);
  Fill(vds_, 10, 10, 30, 20);
  EXPECT_NE(Front(pixmap, 20, 15), 0xFF0000u);  // still only in the back buffer
  OMXFlush(vds_);
  EXPECT_EQ(Front(pixmap, 20, 15), 0xFF0000u);
  EXPECT_EQ(Front(pixmap, 5, 5), 0xFFFFFFu);
  // An expose copies the back buffer again.
  NWHWND hwnd = Hwnd(pixmap);
  // Painting the window black behind the device's back proves that the red seen later comes from
  // the expose alone, since nothing is redrawn or flushed in between.
  NWHDC dc = NWGetDC(hwnd);
  NWRect spoilt{0, 0, 40, 30};
  NWFillRect(dc, &spoilt, static_cast<NWHBRUSH>(NWGetStockObject(NW_BLACK_BRUSH)));
  NWReleaseDC(hwnd, dc);
  WINResetDCCache();
  EXPECT_EQ(Front(pixmap, 20, 15), 0u);
  NWInvalidateRect(hwnd, &spoilt, 0);
  NWTestPumpUntilIdle(1000);
  dispatcher.DispatchLoop(EvLow);
  EXPECT_EQ(Front(pixmap, 20, 15), 0xFF0000u);
  OMXCloseDevice(vds_);
}

TEST_F(GdiScreen, AnInvertingWindowLineDrawnTwiceTakesItselfAway) {
  WUXPixmap* pixmap = Make(40, 30);
  NWTestPumpUntilIdle(1000);
  ASSERT_EQ(OMXOpenDevice(vds_, "GDIScreen", static_cast<WUXElement*>(pixmap)), 1);
  OMXRedraw(vds_);
  OMXSetRgbColor(vds_, 0, 128, 255);
  Fill(vds_, 0, 0, 20, 30);
  OMXFlush(vds_);
  // Row 12 crosses both the filled left half and the bare right half, so the second line has to
  // restore two different backgrounds.
  auto row = [&] {
    std::vector<uint32_t> r;
    for (int x = 0; x < 40; ++x) r.push_back(Front(pixmap, x, 12));
    return r;
  };
  const std::vector<uint32_t> before = row();
  OMXSetMixMode(vds_, 0);
  OMXSetRgbColor(vds_, 200, 10, 10);
  OMXLineWUX(vds_, 2, 12, 38, 12);
  // No flush comes between the line and this read, so the line must reach the window at once.
  EXPECT_NE(row(), before);
  OMXLineWUX(vds_, 2, 12, 38, 12);
  EXPECT_EQ(row(), before);
  OMXCloseDevice(vds_);
}

TEST(ScreenMode, FollowsThePreferredPixmap) {
  // With tables only 4 bytes and 1 byte per pixel have a mode; without them 4, 3 and 2 do. Other
  // pairs, and a null pixmap, give 0.
  struct Case {
    int tables, bytes, mode;
  } cases[] = {{1, 4, 1}, {1, 1, 5}, {0, 4, 2}, {0, 3, 3}, {0, 2, 4}, {1, 3, 0}, {0, 1, 0}, {1, 2, 0}};
  for (const Case& c : cases) {
    PMHPreferPixmap p{};
    p.useTables = c.tables;
    p.bytesPerPixel = c.bytes;
    EXPECT_EQ(ScreenPixelMode(&p), c.mode) << c.tables << " " << c.bytes;
  }
  EXPECT_EQ(ScreenPixelMode(nullptr), 0);
}

TEST_F(GdiScreen, ScreenShowsItsRasterAndRedrawClearsAllOfIt) {
  WUXPixmap* pixmap = Make(30, 20);
  NWTestPumpUntilIdle(1000);
  // The raster size is passed as 20, 30 for a pixmap made with 30, 20: rows come before columns.
  ASSERT_EQ(OMXOpenDevice(vds_, "Screen", static_cast<WUXElement*>(pixmap), 20, 30, 1, nullptr), 1);
  const OMXColor_t back{0, 0, 255};
  OMXSetBackColor(vds_, &back);
  OMXRedraw(vds_);
  OMXSetRgbColor(vds_, 255, 255, 0);
  Fill(vds_, 5, 5, 25, 15);
  OMXFlush(vds_);
  NWTestPumpUntilIdle(1000);
  EXPECT_EQ(Front(pixmap, 15, 10), 0xFFFF00u);
  EXPECT_EQ(Front(pixmap, 1, 1), 0x0000FFu);
  OMXRedraw(vds_);
  OMXFlush(vds_);
  NWTestPumpUntilIdle(1000);
  // Every third pixel is sampled up to the edges, including points such as (15, 9) that were
  // yellow before the redraw.
  for (int y = 0; y < 20; y += 3)
    for (int x = 0; x < 30; x += 3) EXPECT_EQ(Front(pixmap, x, y), 0x0000FFu) << x << "," << y;
  OMXCloseDevice(vds_);
}

TEST_F(GdiScreen, TheSceneReadsBackFromTheWindow) {
  WUXPixmap* pixmap = Make(256, 256);
  NWTestPumpUntilIdle(1000);
  ASSERT_EQ(OMXOpenDevice(vds_, "GDIScreen", static_cast<WUXElement*>(pixmap)), 1);
  DrawScene(vds_);
  OMXFlush(vds_);
  NWTestPumpUntilIdle(1000);
  Decoded golden = ReadPng(GoldenScene());
  ASSERT_EQ(golden.w, 256);
  // Differences are counted and checked once, so a broken scene gives one failure instead of up to
  // 65536.
  int differ = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) differ += Front(pixmap, x, y) != golden.px[y * 256 + x];
  EXPECT_EQ(differ, 0);
  OMXCloseDevice(vds_);
}

}  // namespace

}  // namespace gdiscreen_test
