/*
 * Tests WUXDrawContext by drawing into a pixmap and reading the result back, either pixel by pixel
 * through Front and Back or as whole images through GetImage. Where pixels cannot tell how the
 * work was done, the tests compare NWTestCounter values from before and after a call. Tests that
 * draw make the pixmap and pump the native layer until it is idle before they draw or take a
 * reference pixel. Pattern supplies images whose contents give away a shifted or swapped row, and
 * SamePlanes compares them.
 */
#include "wux/win/wingdi.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "pixfixture.h"
#include "platform/nw/nwtest.h"
#include "wux/image.h"
#include "wux/win/windisplay.h"

namespace wingdi_test {

namespace {

class GdiTest : public PixmapTest {};

const XOMColor kRed(255, 0, 0), kBlue(0, 0, 255), kWhite(255, 255, 255);

TEST_F(GdiTest, EachContextDrawsInItsOwnColourAndCachesItsPen) {
  // Covers both states at the time of deletion: the red context being the last that drew, and blue
  // having drawn since. Blue must keep its colour either way.
  struct Case {
    bool destroyRedLast;  // the red context drew last before it goes
  } cases[] = {{true}, {false}};
  for (const Case& c : cases) {
    WUXPixmap* p = Make(40, 20, wuxEnd);
    NWTestPumpUntilIdle(1000);
    auto* red = new WUXDrawContext(p, wuxDrawColor, &kRed, wuxEnd);
    auto* blueContext = new WUXDrawContext(p, wuxDrawColor, &kBlue, wuxEnd);
    WUXDrawContext& blue = *blueContext;
    red->DrawLine(0, 0, 10, 0);
    blue.DrawLine(0, 2, 10, 2);
    red->DrawLine(0, 4, 10, 4);
    EXPECT_EQ(Front(p, 5, 0), 0xFF0000u);
    EXPECT_EQ(Front(p, 5, 2), 0x0000FFu);
    EXPECT_EQ(Front(p, 5, 4), 0xFF0000u);
    // Read once both contexts have drawn, so their pens exist; two more red lines must not create
    // another.
    const int64_t pens = NWTestCounter(NW_COUNT_PENS_CREATED);
    red->DrawLine(0, 6, 10, 6);
    red->DrawLine(0, 8, 10, 8);
    EXPECT_EQ(NWTestCounter(NW_COUNT_PENS_CREATED), pens);
    if (!c.destroyRedLast) blue.DrawPoint(30, 0);
    delete red;
    blue.DrawLine(0, 10, 10, 10);
    EXPECT_EQ(Front(p, 5, 10), 0x0000FFu) << c.destroyRedLast;
    // The pixmap deletes the contexts still on it.
    window_->DestroyNow();
    // The window is gone, so the pointer is cleared to keep the next round and the fixture from
    // using it.
    window_ = nullptr;
  }
}

TEST_F(GdiTest, InvertingLinesSetTheirLastPixel) {
  WUXPixmap* p = Make(40, 20, wuxEnd);
  NWTestPumpUntilIdle(1000);
  const uint32_t background = Front(p, 0, 10);
  // Draw function 1 inverts. The line from 0 to 9 inverts pixels 0 to 8, but its end pixel, 9,
  // gets the plain draw colour, and 10 stays background.
  WUXDrawContext dc(p, wuxDrawColor, &kRed, wuxDrawFunction, 1, wuxEnd);
  dc.DrawLine(0, 10, 9, 10);
  // The mask cuts off the top byte, which the complement sets and a pixel value does not have.
  for (int x = 0; x < 9; ++x) EXPECT_EQ(Front(p, x, 10), ~background & 0xFFFFFFu) << x;
  EXPECT_EQ(Front(p, 9, 10), 0xFF0000u);
  EXPECT_EQ(Front(p, 10, 10), background);
}

TEST_F(GdiTest, LongPolylinesGoInPiecesThatShareTheirEnds) {
  WUXPixmap* p = Make(40, 20, wuxEnd);
  NWTestPumpUntilIdle(1000);
  WUXDrawContext dc(p, wuxEnd);
  // A piece takes up to 8000 new points, and each piece after the first also repeats the last
  // point of the one before, so the points sent are the points given plus the calls minus one. For
  // 8001 that is 8000 and then 2, or 8002 in all; for 20000 it is 8000, 8001 and 4001.
  struct Case {
    int points, calls, sent;
  } cases[] = {{1000, 1, 1000}, {8000, 1, 8000}, {8001, 2, 8002}, {20000, 3, 8000 + 8001 + 4001}};
  for (const Case& c : cases) {
    std::vector<WUXPoint> points(c.points);
    // Wraps the points so that they stay inside the 40 by 20 pixmap.
    for (int i = 0; i < c.points; ++i) points[i] = WUXPoint{i % 40, (i / 40) % 20};
    const int64_t calls = NWTestCounter(NW_COUNT_POLYLINE_CALLS), sent = NWTestCounter(NW_COUNT_POLYLINE_POINTS);
    dc.DrawLines(points.data(), c.points);
    EXPECT_EQ(NWTestCounter(NW_COUNT_POLYLINE_CALLS) - calls, c.calls) << c.points;
    EXPECT_EQ(NWTestCounter(NW_COUNT_POLYLINE_POINTS) - sent, c.sent) << c.points;
  }
}

// A picture with something different in every row and column.
std::unique_ptr<WUXImage> Pattern(int w, int h) {
  auto image = std::make_unique<WUXImage>(WUXImageRGB, w, h, nullptr, nullptr, nullptr, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int64_t i = int64_t{y} * w + x;
      // The casts keep the low 8 bits, so large patterns repeat every 256 pixels each way. Pixel
      // (5, 4) is 35, 12, 1: 5 * 7, 4 * 3 and 5 ^ 4.
      image->GetRedData()[i] = static_cast<unsigned char>(x * 7);
      image->GetGreenData()[i] = static_cast<unsigned char>(y * 3);
      image->GetBlueData()[i] = static_cast<unsigned char>((x ^ y) & 0xFF);
    }
  return image;
}

bool SamePlanes(const WUXImage* a, const WUXImage* b) {
  const size_t n = static_cast<size_t>(a->GetXSize()) * a->GetYSize();
  // The sizes are compared first, so n holds for both images by the time memory is read.
  return a->GetXSize() == b->GetXSize() && a->GetYSize() == b->GetYSize() &&
         std::memcmp(a->GetRedData(), b->GetRedData(), n) == 0 &&
         std::memcmp(a->GetGreenData(), b->GetGreenData(), n) == 0 &&
         std::memcmp(a->GetBlueData(), b->GetBlueData(), n) == 0;
}

TEST_F(GdiTest, ImagesComeBackAsTheyWereDrawn) {
  WUXPixmap* p = Make(40, 30, wuxBackingStore, 1, wuxEnd);
  NWTestPumpUntilIdle(1000);
  auto image = Pattern(8, 6);
  WUXDrawContext dc(p, wuxEnd);
  dc.DrawImage(image.get(), 0, 0, 3, 2, 8, 6);
  std::unique_ptr<WUXImage> back(p->GetImage(WUXImageRGB, 3, 2, 8, 6));
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(SamePlanes(back.get(), image.get()));
  // Image pixel (5, 4) lands at (8, 6), because the image was drawn at (3, 2).
  EXPECT_EQ(Front(p, 3 + 5, 2 + 4), Rgb(XOMColor(35, 12, 1)));
  // Format 0 gives the display's own layout.
  std::unique_ptr<WUXImage> packed(p->GetImage(WUXImagePacked, 3, 2, 8, 6));
  EXPECT_EQ(packed->GetFormat(), WUXImagePacked);
  // SamePlanes needs separate colour planes, so the packed image is unpacked before it is
  // compared.
  packed->Unpack(display_->GetPreferPixmap());
  EXPECT_TRUE(SamePlanes(packed.get(), image.get()));
}

TEST_F(GdiTest, OnAnEightBitScreenImagesTakeTheColourCube) {
  // The screen must be 8 bits deep before Make, since the display record is taken from it.
  NWTestReset(1280, 1024, 8);
  WUXPixmap* p = Make(20, 20, wuxEnd);
  NWTestPumpUntilIdle(1000);
  const WINDisplayRecord* r = WINGetDisplayRecord(display_);
  ASSERT_EQ(r->depth, 8);
  auto image = Pattern(10, 4);
  WUXDrawContext dc(p, wuxEnd);
  dc.DrawImage(image.get(), 0, 0, 0, 0, 10, 4);
  std::unique_ptr<WUXImage> back(p->GetImage(WUXImageRGB, 0, 0, 10, 4));
  for (int i = 0; i < 40; ++i) {
    const uint8_t red = image->GetRedData()[i], green = image->GetGreenData()[i], blue = image->GetBlueData()[i];
    // Equal channels go through the grey table; other colours add up one share from each cube.
    // Pixel 0 is 0, 0, 0 and takes greyCube[0], while pixel 1 is 7, 0, 1 and takes the sum. The
    // palette holds 256 reds, then the greens, then the blues, hence the offsets 256 and 512
    // below.
    const int index =
        red == green && green == blue ? r->greyCube[red] : r->redCube[red] + r->greenCube[green] + r->blueCube[blue];
    EXPECT_EQ(back->GetRedData()[i], r->indexToRGB[index]) << i;
    EXPECT_EQ(back->GetGreenData()[i], r->indexToRGB[256 + index]) << i;
    EXPECT_EQ(back->GetBlueData()[i], r->indexToRGB[512 + index]) << i;
  }
}

TEST_F(GdiTest, WithoutBitBltLargeImagesGoInStripsFromTheBottom) {
  WUXPixmap* p = Make(1024, 1024, wuxEnd);
  NWTestPumpUntilIdle(1000);
  auto image = Pattern(1024, 1024);
  WUXDrawContext dc(p, wuxEnd);
  dc.DrawImage(image.get(), 0, 0, 0, 0, 1024, 1024);
  std::unique_ptr<WUXImage> blitted(p->GetImage(WUXImageRGB, 0, 0, 1024, 1024));
  // Wipes the first drawing, so that the second read cannot pass on pixels left over from it.
  dc.ClearArea(0, 0, 1024, 1024);
  // Set on the display's record only now, so the first drawing took the normal way and can serve
  // as the reference.
  WINGetDisplayRecord(display_)->noBitBlt = 1;
  const int64_t strips = NWTestCounter(NW_COUNT_STRETCHDIBITS_CALLS);
  dc.DrawImage(image.get(), 0, 0, 0, 0, 1024, 1024);
  // 0x90000 / 1024 = 576 rows, then the 448 left.
  EXPECT_EQ(NWTestCounter(NW_COUNT_STRETCHDIBITS_CALLS) - strips, 2);
  std::unique_ptr<WUXImage> stretched(p->GetImage(WUXImageRGB, 0, 0, 1024, 1024));
  EXPECT_TRUE(SamePlanes(stretched.get(), blitted.get()));
  EXPECT_TRUE(SamePlanes(stretched.get(), image.get()));
}

TEST_F(GdiTest, WithoutAWindowDCNothingIsDrawnNotEvenBehind) {
  WUXPixmap* p = Make(30, 20, wuxBackingStore, 1, wuxEnd);
  NWTestPumpUntilIdle(1000);
  const uint32_t before = Back(p, 5, 5);
  // Only the native window goes; the pixmap object and its backing store remain. Each drawing call
  // below must then leave the back buffer alone too, or the two would differ.
  NWDestroyWindow(Hwnd(p));
  WUXDrawContext dc(p, wuxDrawColor, &kRed, wuxEnd);
  dc.FillRectangle(0, 0, 30, 20);
  auto image = Pattern(4, 4);
  dc.DrawImage(image.get(), 0, 0, 4, 4, 4, 4);
  dc.DrawText(2, 15, "x");
  EXPECT_EQ(Back(p, 5, 5), before);
}

TEST_F(GdiTest, ContextsDrawIntoTheBuffersTheirMaskNames) {
  WUXPixmap* p = Make(30, 20, wuxDoubleBuffer, 1, wuxEnd);
  NWTestPumpUntilIdle(1000);
  const uint32_t front = Front(p, 1, 1);
  // Buffer mask 2 is the back buffer and 1 the front. After the change to 1 the back must still
  // show the red drawn before.
  WUXDrawContext back(p, wuxDrawColor, &kRed, wuxDrawBuffer, 2, wuxEnd);
  back.FillRectangle(0, 0, 10, 10);
  EXPECT_EQ(Back(p, 1, 1), 0xFF0000u);
  EXPECT_EQ(Front(p, 1, 1), front);
  back.Change(wuxDrawBuffer, 1, wuxDrawColor, &kBlue, wuxEnd);
  back.FillRectangle(0, 0, 10, 10);
  EXPECT_EQ(Front(p, 1, 1), 0x0000FFu);
  EXPECT_EQ(Back(p, 1, 1), 0xFF0000u);
}

TEST_F(GdiTest, TextIsDrawnAboveItsBottomEdgeInTheContextColour) {
  WUXPixmap* p = Make(60, 30, wuxEnd);
  NWTestPumpUntilIdle(1000);
  WUXDrawContext dc(p, wuxDrawColor, &kRed, wuxEnd);
  dc.DrawText(2, 20, "HH");
  int above = 0, below = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x)
      if (Front(p, x, y) == 0xFF0000u) (y < 20 ? above : below)++;
  // A low threshold instead of exact pixels, as the glyph shapes depend on the font.
  EXPECT_GT(above, 5);
  EXPECT_EQ(below, 0);
}

TEST_F(GdiTest, ImagesBecomeBitmapsPixelByPixel) {
  OpenDisplay();
  auto image = Pattern(5, 3);
  NWHBITMAP bitmap = WUXImageToBitmap(display_, image.get());
  ASSERT_NE(bitmap, nullptr);
  NWHDC dc = NWCreateCompatibleDC(nullptr);
  NWHGDIOBJ former = NWSelectObject(dc, bitmap);
  // Pixel (4, 2) of the pattern is 4 * 7 = 28, 2 * 3 = 6 and 4 ^ 2 = 6.
  EXPECT_EQ(NWGetPixel(dc, 4, 2), NW_RGB(28, 6, 6));
  // The former bitmap goes back in first, because a bitmap cannot be deleted while it is selected
  // into a device context.
  NWSelectObject(dc, former);
  NWDeleteDC(dc);
  NWDeleteObject(bitmap);
}

}  // namespace

}  // namespace wingdi_test
