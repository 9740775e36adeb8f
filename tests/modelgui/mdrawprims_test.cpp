/*
 * Checks drawing primitives, bitmap fonts, text in images and the named image store by reading
 * back single pixels and plane bytes. The drawing tests start from a black pixmap and pump the
 * events before reading, so an untouched pixel reads 0 and each shade can be worked out by hand.
 * Font tests either load the shared port font and unload it when done, or own small caches built
 * from inline tables. The image store is tested as a sequence: each request changes the queue of
 * scaled copies that later expectations count.
 */
#include "modelgui/mdrawprims.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "../wux/win/pixfixture.h"
#include "gearkit/fontcache.h"
#include "modelgui/mimagecontainer.h"
#include "wux/image.h"

namespace mdrawprims_test {

namespace {

class DrawPrimsTest : public PixmapTest {
 protected:
  // Pumping before the return lets the black background settle, so that what a test draws
  // afterwards is not painted over.
  WUXPixmap* Black(int w, int h) {
    const XOMColor black(0, 0, 0);
    WUXPixmap* p = Make(w, h, wuxBackground, &black, wuxEnd);
    NWTestPumpUntilIdle(1000);
    return p;
  }
};

// Repeats v in the red, green and blue bytes: 155 gives 0x9B9B9B. v must lie in 0 to 255, or it
// spills into the next channel.
uint32_t Grey(int v) { return (uint32_t(v) << 16) | (uint32_t(v) << 8) | uint32_t(v); }

TEST_F(DrawPrimsTest, ShadedColoursStayInThePaletteAndBottomOutAtBlack) {
  WUXPixmap* p = Black(20, 20);
  WUXDrawContext dc(p, wuxEnd);
  // The shade is taken off each channel: 0x9B is 255 - 100, and 0x2C is 44, or 144 - 100.
  SetShadedColour(&dc, 12, 100);
  EXPECT_EQ(Rgb(dc.GetDCAttrib()->color), 0x9B9B2Cu);
  // Neither 13 nor -1 is a usable index, so both calls leave the colour as it was.
  SetShadedColour(&dc, 13, 0);
  SetShadedColour(&dc, -1, 0);
  EXPECT_EQ(Rgb(dc.GetDCAttrib()->color), 0x9B9B2Cu);
  // A shade above 255 stops each channel at 0 instead of wrapping round to a bright value.
  SetShadedColour(&dc, 1, 300);
  EXPECT_EQ(Rgb(dc.GetDCAttrib()->color), 0u);
}

// The shades fit a whole-number step of 220 / halfWidth times the distance from the axis. For 3
// the step is 73, so the edge has 219 and not 220; for 4 it is 55 and the edge has exactly 220.
TEST_F(DrawPrimsTest, AWedgeDarkensTowardsBothEdges) {
  struct Case {
    int halfWidth;
    std::vector<int> shades;
  } cases[] = {{3, {219, 146, 73, 0, 73, 146, 219}}, {4, {220, 165, 110, 55, 0, 55, 110, 165, 220}}};
  for (const Case& c : cases) {
    WUXPixmap* p = Black(60, 40);
    {
      // The inner block ends the context before the window it draws on is destroyed at the end of
      // the pass.
      WUXDrawContext dc(p, wuxEnd);
      // White, so that every shade shows as a grey of 255 less it.
      DrawShadedWedge(&dc, 1, 10, 20, c.halfWidth, 40, 20, 7);
    }
    NWTestPumpUntilIdle(1000);
    // Entry i is the row 20 - halfWidth + i, so the middle entry, with shade 0, falls on the axis
    // at row 20. A half width of 3 covers rows 17 to 23, and row 16 must stay black.
    for (size_t i = 0; i < c.shades.size(); ++i)
      EXPECT_EQ(Front(p, 10, 20 - c.halfWidth + int(i)), Grey(255 - c.shades[i])) << c.halfWidth << " " << i;
    EXPECT_EQ(Front(p, 10, 20 - c.halfWidth - 1), 0u);
    // Every pass makes a new pixmap, so the old window goes first, and the cleared pointer keeps
    // later code from using it.
    window_->DestroyNow();
    window_ = nullptr;
  }
}

TEST_F(DrawPrimsTest, ABevelOfTwoShortensItsInnerTopLine) {
  WUXPixmap* p = Black(20, 20);
  WUXDrawContext dc(p, wuxEnd);
  // White with shade 0 gives the light sides (255), with shade 100 the dark ones (155). On row 1
  // the light line ends at x = 7, since columns 8 and 9 belong to the two-pixel dark right side.
  DrawBevel(&dc, XOMRect(0, 0, 10, 10), 2, 1, 0, 100);
  NWTestPumpUntilIdle(1000);
  EXPECT_EQ(Front(p, 8, 0), Grey(255));
  EXPECT_EQ(Front(p, 7, 1), Grey(255));
  EXPECT_EQ(Front(p, 8, 1), Grey(155));
  EXPECT_EQ(Front(p, 9, 1), Grey(155));
  EXPECT_EQ(Front(p, 8, 5), Grey(155));
  EXPECT_EQ(Front(p, 7, 5), 0u);
  EXPECT_EQ(Front(p, 10, 0), 0u);
  // The context is left in the colour of the dark sides; the call does not restore the former one.
  EXPECT_EQ(Rgb(dc.GetDCAttrib()->color), Grey(155));
}

TEST(PortFont, SignedBytesOddCodesAndTheRecordSize) {
  LoadPortFont();
  FontCache_t* font = MGetPortFont();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetCharDefSize(), 38);
  // Codes from -128 to -1 are read as signed bytes and get 256 added: -23 becomes 233. Below -128
  // or above 255 there is no glyph.
  EXPECT_EQ(GetCharDef(font, -23), GetCharDef(font, 233));
  EXPECT_NE(GetCharDef(font, 233), nullptr);
  EXPECT_EQ(GetCharDef(font, -128), GetCharDef(font, 128));
  EXPECT_EQ(GetCharDef(font, -129), nullptr);
  EXPECT_EQ(GetCharDef(font, 256), nullptr);
  EXPECT_EQ(GetCharDef(font, 31), nullptr);
  // The digit one has ink; the space has none but moves on.
  const CharDef* one = GetCharDef(font, '1');
  int ink = 0;
  for (int i = 0; i < 22; ++i) ink += one->bitmap[i] != 0;
  EXPECT_GT(ink, 0);
  EXPECT_GT(GetCharDef(font, ' ')->advanceX, 0);
  UnloadPortFont();

  // A code the table lacks gives nothing each time it is asked for.
  static const int32_t table[] = {65, 5, 0, 1, int32_t(0x80000000u), 0};
  const int32_t size[6] = {0, 11, 0, 8, 2, 11};
  std::unique_ptr<FontCache_t> small(CreateStaticFontCache("small", size, table));
  EXPECT_EQ(GetCharDef(small.get(), 66), nullptr);
  EXPECT_EQ(GetCharDef(small.get(), 66), nullptr);
  ASSERT_NE(GetCharDef(small.get(), 65), nullptr);
  // The table's 32-bit words are unpacked from the high byte down, so 0x80000000 puts 0x80 in the
  // first bitmap byte.
  EXPECT_EQ(GetCharDef(small.get(), 65)->bitmap[0], 0x80);
  EXPECT_EQ(GetCharDef(small.get(), 65)->advanceX, 5);
}

TEST(PortFont, ADerivedCacheDoublesTheBaseGlyphs) {
  // One glyph: the top-left pixel and the one right of it, advance 3.
  static const int32_t table[] = {65, 3, 0, 1, int32_t(0xC0000000u), 0};
  const int32_t baseSize[6] = {0, 4, 0, 3, 1, 4};
  std::unique_ptr<FontCache_t> base(CreateStaticFontCache("base", baseSize, table));
  FontCache_t twice;
  // Each non-zero entry is twice that of baseSize. With no table of its own, the derived cache
  // takes its glyphs from the source font, which base still owns and which outlives it.
  const int32_t big[6] = {0, 8, 0, 6, 2, 8};
  std::unique_ptr<FontCache_t> derived(CreateStaticFontCache("twice", big, nullptr));
  const double half[6] = {0.5, 0, 0, 0, 0.5, 0};
  // The matrix leads from a target pixel back to a source pixel: column 3 gives 1.5, inside source
  // column 1, which is set, while column 4 gives 2, which is clear. The factor 2.0 turns the
  // advance of 3 into 6.
  derived->SetSourceFont(base.get(), 2.0, 0.0, half);
  const CharDef* glyph = GetCharDef(derived.get(), 65);
  ASSERT_NE(glyph, nullptr);
  EXPECT_EQ(glyph->advanceX, 6);
  EXPECT_EQ(glyph->advanceY, 0);
  // Columns 0 to 3 of rows 0 and 1 are set, nothing else.
  EXPECT_EQ(glyph->bitmap[0], 0xF0);
  EXPECT_EQ(glyph->bitmap[2], 0xF0);
  EXPECT_EQ(glyph->bitmap[4], 0x00);
  EXPECT_EQ(GetCharDef(derived.get(), 66), nullptr);
  // A cache with neither table nor source font answers null.
  EXPECT_EQ(GetCharDef(&twice, 65), nullptr);
}

TEST(TextInImage, SkipsControlCodesAndClipsAtTheEdge) {
  LoadPortFont();
  const XOMColor white(255, 255, 255);
  WUXImage plain(40, 12, white), withControl(40, 12, white), clipped(12, 12, white);
  DrawTextInImage(&plain, "12", 1, 0, 0x0000FF);
  // The literal is split because a hex escape takes all the digits that follow: "\x012" would be
  // one character, not a control code and a 2.
  DrawTextInImage(&withControl,
                  "1\x01"
                  "2",
                  1, 0, 0x0000FF);
  EXPECT_EQ(std::memcmp(plain.GetRedData(), withControl.GetRedData(), 40 * 12), 0);
  int red = 0;
  // White has red 255 as well, so only a green of 0 tells an inked pixel from the background.
  for (int i = 0; i < 40 * 12; ++i) red += plain.GetRedData()[i] == 255 && plain.GetGreenData()[i] == 0;
  EXPECT_GT(red, 4);
  // Runs off the right edge without wrapping onto the next rows.
  DrawTextInImage(&clipped, "8888888888", 1, 0, 0x0000FF);
  for (int x = 0; x < 12; ++x) EXPECT_EQ(clipped.GetGreenData()[11 * 12 + x], 255) << x;
  EXPECT_EQ(DrawGlyphInImage(&clipped, '8', 40, 8, 0), 0);
  UnloadPortFont();
}

TEST(Images, DarkenedAndSolidImages) {
  EXPECT_EQ(DarkenImage(nullptr, 10), nullptr);
  std::unique_ptr<WUXImage> solid(CreateSolidImage(3, 2, 0x30C860));
  ASSERT_TRUE(solid);
  // The low byte of the colour is red and the high one blue, so 0x30C860 has red 0x60. Index 5 is
  // the last of the 3 by 2 pixels.
  EXPECT_EQ(solid->GetRedData()[5], 0x60);
  EXPECT_EQ(solid->GetGreenData()[5], 0xC8);
  EXPECT_EQ(solid->GetBlueData()[5], 0x30);
  std::unique_ptr<WUXImage> same(DarkenImage(solid.get(), 0));
  EXPECT_EQ(std::memcmp(same->GetGreenData(), solid->GetGreenData(), 6), 0);
  std::unique_ptr<WUXImage> darker(DarkenImage(solid.get(), 0x50));
  // Red goes from 0x60 to 0x10, while blue, 0x30 less 0x50, stops at 0.
  EXPECT_EQ(darker->GetRedData()[0], 0x10);
  EXPECT_EQ(darker->GetBlueData()[0], 0);
}

TEST(ImageContainer, NamesScalesAndPlaceholders) {
  MImageContainer container;
  EXPECT_EQ(container.AddBaseImage("icon", new WUXImage(4, 4, XOMColor(10, 20, 30)), 4, 4), 1);
  auto* second = new WUXImage(4, 4, XOMColor(99, 99, 99));
  // A name already in use is refused with 0 and the image stays with the caller, which is why it
  // is deleted here and the first one is not.
  EXPECT_EQ(container.AddBaseImage("icon", second, 4, 4), 0);
  delete second;
  EXPECT_EQ(container.GetImage("icon", 1.0, 0)->GetRedData()[0], 10);

  // A file that cannot be loaded still makes an entry, a grey placeholder of the size given. The
  // last argument of GetImage, when 1, asks for the darker copy: 190 - 80 = 110.
  EXPECT_EQ(container.AddBaseImage("missing", "no_such_icon.bmp", 7, 5), 1);
  WUXImage* grey = container.GetImage("missing", 1.0, 0);
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(grey->GetXSize(), 7);
  EXPECT_EQ(grey->GetYSize(), 5);
  EXPECT_EQ(grey->GetRedData()[0], 190);
  EXPECT_EQ(container.GetImage("missing", 1.0, 1)->GetRedData()[0], 110);

  MImage* icon = container.GetBaseImage("icon");
  WUXImage* one = container.GetImage("icon", 1.0, 0);
  // 1.05 is near enough to reuse the copy at 1.0, but 0.95 gets its own, so two copies are queued.
  EXPECT_EQ(container.GetImage("icon", 1.05, 0), one);
  WUXImage* smaller = container.GetImage("icon", 0.95, 0);
  EXPECT_NE(smaller, one);
  EXPECT_EQ(icon->GetQueueCount(), 2);
  // Adds the eight scales 3.0 to 10.0 to the two already held, which fills the queue to its limit
  // of ten.
  for (int i = 2; i <= 9; ++i) container.GetImage("icon", 1.0 + i, 0);
  EXPECT_EQ(icon->GetQueueCount(), 10);
  // An eleventh scale drops the oldest copy, the one at 1.0.
  container.GetImage("icon", 20.0, 0);
  EXPECT_EQ(icon->GetQueueCount(), 10);
  EXPECT_DOUBLE_EQ(icon->GetQueuedScale(0), 0.95);
  EXPECT_DOUBLE_EQ(icon->GetQueuedScale(9), 20.0);
  // 2.0 was not among the scales asked for so far, so it makes a new copy, 4 * 2 = 8 pixels wide,
  // at the end of the queue.
  EXPECT_EQ(container.GetImage("icon", 2.0, 0)->GetXSize(), 8);
  EXPECT_DOUBLE_EQ(icon->GetQueuedScale(9), 2.0);
  EXPECT_EQ(container.GetImage("nothing", 1.0, 0), nullptr);
}

}  // namespace

}  // namespace mdrawprims_test
