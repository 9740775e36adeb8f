/*
 * Checks two drawing helpers: CheckMark, by drawing into a pixmap and reading single pixels, and
 * BuildWUXImageFromXPMData, by reading the image's colour arrays. The mark tests need the message
 * pump to run between drawing and reading.
 */
#include "wux/yxt/yxtdraw.h"

#include <gtest/gtest.h>

#include <memory>

#include "../win/pixfixture.h"
#include "base/xom/rect.h"
#include "wux/image.h"

namespace yxtdraw_test {

namespace {

class CheckMarkTest : public PixmapTest {};

TEST_F(CheckMarkTest, FillsTheMarkInTheCellColourOrRedAndStaysInTheCell) {
  const XOMColor white(255, 255, 255), blue(0, 0, 255);
  WUXPixmap* p = Make(80, 40, wuxBackground, &white, wuxEnd);
  NWTestPumpUntilIdle(1000);
  WUXDrawContext dc(p, wuxEnd);
  // s = 10 and x0 = x + 3: the mark's row 7 spans from x0 + 2 to x0 + 6;
  // its tip (x0 + 12, y - 1) lies above the cell and is clipped away.
  XOMRect content(10, 20, 20, 10);
  CheckMark(&dc, 0, 0, &content, nullptr, 0);
  XOMRect second(40, 20, 20, 10);
  // The cell only points at this colour, so it must live as long as the cell is drawn with it.
  XOMColor own(blue);
  YXTCell_t cell{};
  cell.foreground = &own;
  CheckMark(&dc, 0, 0, &second, &cell, 0);
  NWTestPumpUntilIdle(1000);
  // Row 27 is the mark's row 7. With x0 = 13 it covers 15 to 19, so 17 is red while 14 and 20 stay
  // white.
  EXPECT_EQ(Front(p, 10 + 3 + 4, 27), 0xFF0000u);
  EXPECT_EQ(Front(p, 10 + 3 + 1, 27), 0xFFFFFFu);
  EXPECT_EQ(Front(p, 10 + 3 + 7, 27), 0xFFFFFFu);
  EXPECT_EQ(Front(p, 10 + 3 + 11, 19), 0xFFFFFFu);
  EXPECT_EQ(Front(p, 40 + 3 + 4, 27), 0x0000FFu);
  cell.foreground = nullptr;
  // A cell without a foreground of its own falls back to red, as no cell at all does.
  CheckMark(&dc, 0, 0, &second, &cell, 0);
  NWTestPumpUntilIdle(1000);
  EXPECT_EQ(Front(p, 40 + 3 + 4, 27), 0xFF0000u);
}

TEST(BuildWUXImageFromXPMData, TakesEachPixelsColourAndReplacesOne) {
  // The header reads width 2, height 1, two colours, one character per pixel; two colour lines and
  // one row of pixels follow.
  const char* const xpm[] = {"2 1 2 1", "a c #FF0000", "b c #0000FF", "ab", nullptr};
  std::unique_ptr<WUXImage> plain(BuildWUXImageFromXPMData(xpm, nullptr, nullptr));
  ASSERT_TRUE(plain);
  ASSERT_EQ(plain->GetXSize(), 2);
  ASSERT_EQ(plain->GetYSize(), 1);
  EXPECT_EQ(plain->GetRedData()[0], 255);
  EXPECT_EQ(plain->GetBlueData()[0], 0);
  EXPECT_EQ(plain->GetRedData()[1], 0);
  EXPECT_EQ(plain->GetBlueData()[1], 255);
  const XOMColor red(255, 0, 0), green(0, 255, 0);
  // Pixels of the first colour take the second: "a" turns from red to green and "b" stays blue.
  std::unique_ptr<WUXImage> swapped(BuildWUXImageFromXPMData(xpm, &red, &green));
  EXPECT_EQ(swapped->GetRedData()[0], 0);
  EXPECT_EQ(swapped->GetGreenData()[0], 255);
  EXPECT_EQ(swapped->GetBlueData()[1], 255);
  // An unknown character is black; a malformed header gives nothing.
  const char* const unknown[] = {"1 1 1 1", "a c #FFFFFF", "z", nullptr};
  std::unique_ptr<WUXImage> black(BuildWUXImageFromXPMData(unknown, nullptr, nullptr));
  EXPECT_EQ(black->GetRedData()[0] + black->GetGreenData()[0] + black->GetBlueData()[0], 0);
  const char* const bad[] = {"two by one", nullptr};
  EXPECT_EQ(BuildWUXImageFromXPMData(bad, nullptr, nullptr), nullptr);
}

}  // namespace

}  // namespace yxtdraw_test
