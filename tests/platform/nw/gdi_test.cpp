// Device contexts and drawing: which pixels each call sets, raster
// operations, bitmaps, DIBs, palettes and scrolling.
#include <cstring>
#include <functional>
#include <set>

#include "drawscript.h"
#include "nwfixture.h"

namespace gdi_test {

namespace {

using GdiTest = NwTest;

TEST_F(GdiTest, EachCallSetsExactlyItsPixels) {
  const NWCOLORREF black = 0, grey = NW_RGB(128, 128, 128);
  // Each case draws on a fresh white canvas and names the full set of pixels that must be black,
  // so a pixel too many fails as one too few does.
  struct Case {
    const char* name;
    void (*draw)(NWHDC);
    Pixels black;
  } cases[] = {
      {"LineTo leaves out its end",
       [](NWHDC dc) {
         NWMoveToEx(dc, 0, 0, nullptr);
         // The line runs towards (5, 2), which is missing from the expected set.
         NWLineTo(dc, 5, 2);
       },
       {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {"Polyline leaves out its last point, joints once",
       [](NWHDC dc) {
         NWPoint p[] = {{0, 0}, {3, 0}, {3, 2}};
         NWPolyline(dc, p, 3);
       },
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}}},
      {"Rectangle outlines its columns and rows, brush inside",
       [](NWHDC dc) {
         NWHBRUSH b = NWCreateSolidBrush(NW_RGB(128, 128, 128));
         NWHGDIOBJ old = NWSelectObject(dc, b);
         // Right and bottom are exclusive: the outline takes columns 2 to 5 and rows 2 to 4, which
         // leaves the brush only (3, 3) and (4, 3).
         NWRectangle(dc, 2, 2, 6, 5);
         // The brush leaves the DC before it is deleted, so that the deletion can take effect at
         // once.
         NWSelectObject(dc, old);
         NWDeleteObject(b);
       },
       Minus(Box(2, 2, 6, 5), Box(3, 3, 5, 4))},
      {"an inside-frame pen 3 wide stays inside",
       [](NWHDC dc) {
         NWHPEN p = NWCreatePen(NW_PS_INSIDEFRAME, 3, 0);
         NWHGDIOBJ old = NWSelectObject(dc, p);
         NWSelectObject(dc, NWGetStockObject(NW_NULL_BRUSH));
         // Three pixels inward from each side leave a hole from 5 up to 9.
         NWRectangle(dc, 2, 2, 12, 12);
         NWSelectObject(dc, old);
         NWDeleteObject(p);
       },
       Minus(Box(2, 2, 12, 12), Box(5, 5, 9, 9))},
      {"a pen-less polygon square fills 4 x 4",
       [](NWHDC dc) {
         // With no outline the fill alone counts, and it covers columns and rows 0 to 3 but not 4.
         NWSelectObject(dc, NWGetStockObject(NW_NULL_PEN));
         NWSelectObject(dc, NWGetStockObject(NW_BLACK_BRUSH));
         NWPoint p[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
         NWPolygon(dc, p, 4);
       },
       Box(0, 0, 4, 4)},
      {"a clip of (10, 10, 20, 20) admits (19, 19) and refuses (20, 20)",
       [](NWHDC dc) {
         NWIntersectClipRect(dc, 10, 10, 20, 20);
         // A pixel outside the clip isn't set, and the answer says so.
         EXPECT_EQ(NWSetPixel(dc, 20, 20, 0), NW_CLR_INVALID);
         EXPECT_EQ(NWSetPixel(dc, 9, 10, 0), NW_CLR_INVALID);
         NWSetPixel(dc, 19, 19, 0);
         NWSetPixel(dc, 10, 10, 0);
       },
       {{19, 19}, {10, 10}}},
  };
  for (const Case& c : cases) {
    Canvas cv;
    c.draw(cv.dc);
    // A clip left by a case must play no part in reading the canvas.
    NWSelectClipRgn(cv.dc, nullptr);
    EXPECT_EQ(cv.Where(black), c.black) << c.name;
  }
  (void)grey;
}

TEST_F(GdiTest, APentagramLeavesItsCentreEmptyUnlessWinding) {
  // Five points in the order a pen would draw the star, so the lines cross and go round the centre
  // twice.
  NWPoint star[] = {{16, 2}, {24, 28}, {3, 11}, {29, 11}, {8, 28}};
  for (int mode : {NW_ALTERNATE, NW_WINDING}) {
    Canvas cv;
    NWSelectObject(cv.dc, NWGetStockObject(NW_NULL_PEN));
    NWSelectObject(cv.dc, NWGetStockObject(NW_BLACK_BRUSH));
    NWSetPolyFillMode(cv.dc, mode);
    NWPolygon(cv.dc, star, 5);
    // Twice round is even, so the alternate rule leaves the centre empty; it isn't zero, so
    // winding fills it. The tip below is enclosed once and filled by both.
    EXPECT_EQ(NWGetPixel(cv.dc, 16, 16), mode == NW_WINDING ? 0u : 0xffffffu);
    EXPECT_EQ(NWGetPixel(cv.dc, 16, 6), 0u);  // a point of the star
  }
}

TEST_F(GdiTest, RasterOperationsCombineAndDrawingTwiceRestores) {
  // NOT inverts whatever the pen; XOR, OR and AND combine with it.
  struct Case {
    // For the red bytes: NOT turns 0x10 into 0xEF, XOR turns 0x0F with 0xFF into 0xF0, OR joins
    // 0x0F and 0xF0 to 0xFF, and AND keeps 0x30 of 0x3C and 0xF0.
    int rop;
    NWCOLORREF pen, before, after;
  } cases[] = {
      {NW_R2_NOT, NW_RGB(1, 2, 3), NW_RGB(0x10, 0x20, 0xF0), NW_RGB(0xEF, 0xDF, 0x0F)},
      {NW_R2_XORPEN, NW_RGB(0xFF, 0x0F, 0x00), NW_RGB(0x0F, 0x0F, 0x0F), NW_RGB(0xF0, 0x00, 0x0F)},
      {NW_R2_MERGEPEN, NW_RGB(0xF0, 0, 0), NW_RGB(0x0F, 1, 2), NW_RGB(0xFF, 1, 2)},
      {NW_R2_MASKPEN, NW_RGB(0xF0, 0xFF, 0), NW_RGB(0x3C, 0x12, 0x34), NW_RGB(0x30, 0x12, 0)},
  };
  for (const Case& c : cases) {
    Canvas cv;
    NWSetPixel(cv.dc, 1, 0, c.before);
    NWHPEN p = NWCreatePen(NW_PS_SOLID, 1, c.pen);
    NWHGDIOBJ old = NWSelectObject(cv.dc, p);
    NWSetROP2(cv.dc, c.rop);
    NWMoveToEx(cv.dc, 0, 0, nullptr);
    // The line covers pixels 0 to 2, so it passes over the one prepared at 1.
    NWLineTo(cv.dc, 3, 0);
    EXPECT_EQ(NWGetPixel(cv.dc, 1, 0), c.after) << c.rop;
    // SetPixel ignores the raster operation.
    NWSetPixel(cv.dc, 5, 5, NW_RGB(9, 8, 7));
    EXPECT_EQ(NWGetPixel(cv.dc, 5, 5), NW_RGB(9, 8, 7));
    NWSelectObject(cv.dc, old);
    NWDeleteObject(p);
  }
  // A line, a wide line and a polyline with joints drawn twice with NOT
  // or XOR leave every pixel as it was.
  for (int rop : {NW_R2_NOT, NW_R2_XORPEN})
    for (int width : {1, 4}) {
      Canvas cv;
      // A diagonal in 32 different colours, so that restoring has to bring back more than white.
      for (int i = 0; i < 32; ++i) NWSetPixel(cv.dc, i, i, NW_RGB(i * 8, 255 - i * 8, 77));
      std::vector<NWCOLORREF> before;
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) before.push_back(NWGetPixel(cv.dc, x, y));
      NWHPEN p = NWCreatePen(NW_PS_SOLID, width, NW_RGB(200, 100, 50));
      NWSelectObject(cv.dc, p);
      NWSetROP2(cv.dc, rop);
      NWPoint pts[] = {{1, 1}, {30, 7}, {12, 28}, {12, 2}, {25, 25}};
      // Two equal rounds of NOT or XOR cancel out, which holds only if both rounds touch the same
      // pixels equally often.
      for (int k = 0; k < 2; ++k) {
        NWPolyline(cv.dc, pts, 5);
        NWMoveToEx(cv.dc, 0, 31, nullptr);
        NWLineTo(cv.dc, 31, 0);
      }
      size_t i = 0, changed = 0;
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) changed += NWGetPixel(cv.dc, x, y) != before[i++];
      EXPECT_EQ(changed, 0u) << rop << " width " << width;
      // A stock pen takes its place first, so the pen is free when deleted.
      NWSelectObject(cv.dc, NWGetStockObject(NW_BLACK_PEN));
      NWDeleteObject(p);
    }
  // Two operations, two widths and two rounds make 8 calls of 5 points each. The LineTo calls
  // don't count here.
  EXPECT_EQ(NWTestCounter(NW_COUNT_POLYLINE_CALLS), 8);
  EXPECT_EQ(NWTestCounter(NW_COUNT_POLYLINE_POINTS), 40);
}

TEST_F(GdiTest, OwnDCsKeepTheirSelectionsAndObjectsOutliveTheirSelection) {
  NWWndClass wc{};
  wc.style = NW_CS_OWNDC;
  wc.lpfnWndProc = &NwTest::RecProc;
  wc.hInstance = NWGetModuleHandle();
  wc.lpszClassName = "Own";
  ASSERT_TRUE(NWRegisterClass(&wc));
  NWHWND own = NWCreateWindowEx(0, "Own", "", NW_WS_POPUP, 0, 0, 40, 40, nullptr, nullptr, 1, nullptr);
  NWHWND plain = TopLevel(0, 0, 40, 40);
  // Counted from here, so that pens made earlier don't matter.
  int64_t pens = NWTestCounter(NW_COUNT_PENS);
  NWHPEN pen = NWCreatePen(NW_PS_DOT, 1, NW_RGB(255, 0, 0));
  EXPECT_EQ(NWTestCounter(NW_COUNT_PENS), pens + 1);
  for (NWHWND w : {own, plain}) {
    NWHDC dc = NWGetDC(w);
    NWSelectObject(dc, pen);
    NWSetROP2(dc, NW_R2_XORPEN);
    // Asked for while the first is held: the own DC again, a common one
    // anew. (Once released, a common DC's memory may serve the next one,
    // so only a held one tells them apart.)
    NWHDC held = NWGetDC(w);
    // The window of the own-DC class hands out the same DC again, while the plain one gives a
    // second DC as long as the first is held.
    EXPECT_EQ(held == dc, w == own);
    NWReleaseDC(w, held);
    NWReleaseDC(w, dc);
    NWHDC again = NWGetDC(w);
    // The own DC keeps its raster operation through release; a common one comes back with the
    // default.
    EXPECT_EQ(NWGetROP2(again), w == own ? NW_R2_XORPEN : NW_R2_COPYPEN);
    if (w == own) EXPECT_EQ(again, dc);
    NWReleaseDC(w, again);
  }
  // Deleted while the own DC still holds it: kept until deselected.
  EXPECT_TRUE(NWDeleteObject(pen));
  // The delete call succeeds, but the own DC still has the pen selected, so the count hasn't
  // dropped yet.
  EXPECT_EQ(NWTestCounter(NW_COUNT_PENS), pens + 1);
  NWHDC dc = NWGetDC(own);
  NWMoveToEx(dc, 0, 0, nullptr);
  NWLineTo(dc, 10, 0);
  // Taking the pen out of the last DC that holds it carries out the deletion.
  NWSelectObject(dc, NWGetStockObject(NW_BLACK_PEN));
  EXPECT_EQ(NWTestCounter(NW_COUNT_PENS), pens);
  EXPECT_EQ(NWSelectObject(dc, pen), nullptr);  // gone now
  NWReleaseDC(own, dc);

  // A trap unwinding out of painting leaves no paint clip on the own DC.
  struct Trap {};
  handler = [](NWHWND h, uint32_t m, NWWPARAM, NWLPARAM, NWLRESULT*) -> bool {
    if (m != NW_WM_PAINT) return false;
    NWPaintStruct ps;
    NWBeginPaint(h, &ps);
    // Leaves between BeginPaint and EndPaint, so nothing in the handler ends the painting.
    throw Trap{};
  };
  NWShowWindow(own, NW_SW_SHOW);
  NWRect small{0, 0, 2, 2};
  // First nothing is left to paint, then only a 2 x 2 corner, so the paint clip is exactly that
  // corner.
  NWValidateRect(own, nullptr);
  NWInvalidateRect(own, &small, 0);
  EXPECT_THROW(NWUpdateWindow(own), Trap);
  // Without this, a later paint message would throw again.
  handler = nullptr;
  dc = NWGetDC(own);
  // (30, 30) lies far outside the 2 x 2 corner, so a clip left behind would refuse it.
  EXPECT_NE(NWSetPixel(dc, 30, 30, NW_RGB(1, 2, 3)), NW_CLR_INVALID);
  NWReleaseDC(own, dc);
}

TEST_F(GdiTest, OverlappingBitBltInOneDCMovesLikeMemmove) {
  for (int shift : {3, -3}) {
    Canvas cv;
    // The red value is the column, so each pixel tells where it came from.
    for (int x = 0; x < 32; ++x) NWSetPixel(cv.dc, x, 0, NW_RGB(x, 0, 0));
    if (shift > 0)
      NWBitBlt(cv.dc, shift, 0, 32 - shift, 1, cv.dc, 0, 0, NW_SRCCOPY);
    else
      NWBitBlt(cv.dc, 0, 0, 32 + shift, 1, cv.dc, -shift, 0, NW_SRCCOPY);
    for (int x = 0; x < 32; ++x) {
      // With a shift of 3, column 10 must hold 7. Copying from left to right without care would
      // overwrite column 3 before it was read and repeat the first three colours.
      int from = x - shift;
      if (from < 0 || from >= 32) continue;
      if ((shift > 0 && x < shift) || (shift < 0 && x >= 32 + shift)) continue;
      EXPECT_EQ(NWGetPixel(cv.dc, x, 0), NW_RGB(from, 0, 0)) << shift << " " << x;
    }
  }
  // Without a DC the call answers 0.
  EXPECT_EQ(NWBitBlt(nullptr, 0, 0, 1, 1, nullptr, 0, 0, NW_SRCCOPY), 0);
}

TEST_F(GdiTest, DIBsAreReadBottomUpPaddedBlueFirstAndThroughPalettes) {
  // 3 x 2 at 24 bits: rows of 9 bytes padded to 12, the bottom row first.
  const uint8_t bits24[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  0xEE, 0xEE, 0xEE,
                            10, 11, 12, 13, 14, 15, 16, 17, 18, 0xEE, 0xEE, 0xEE};
  NWBitmapInfo info{};
  info.bmiHeader = NWBitmapInfoHeader{sizeof(NWBitmapInfoHeader), 3, 2, 1, 24, NW_BI_RGB, 0, 0, 0, 0, 0};
  Canvas cv;
  NWHBITMAP b = NWCreateCompatibleBitmap(cv.dc, 3, 2);
  // The answer is the number of rows set.
  EXPECT_EQ(NWSetDIBits(cv.dc, b, 0, 2, bits24, &info, NW_DIB_RGB_COLORS), 2);
  NWHDC src = NWCreateCompatibleDC(cv.dc);
  NWHGDIOBJ old = NWSelectObject(src, b);
  EXPECT_EQ(NWGetPixel(src, 0, 0), NW_RGB(12, 11, 10));  // top row: the second in memory
  // The bottom row comes first in memory and its third pixel is 7, 8, 9 as blue, green and red.
  EXPECT_EQ(NWGetPixel(src, 2, 1), NW_RGB(9, 8, 7));
  // Read back in the same layout, padding zeroed.
  uint8_t back[24];
  // Filled with another value, so zeros in the padding prove that they were written.
  std::memset(back, 0x55, sizeof back);
  EXPECT_EQ(NWGetDIBits(src, b, 0, 2, back, &info, NW_DIB_RGB_COLORS), 2);
  // Bytes 9 to 11 of each 12-byte row are padding: zero in the answer though 0xEE in the source.
  for (int i = 0; i < 24; ++i) EXPECT_EQ(back[i], (i % 12) >= 9 ? 0 : bits24[i]) << i;

  // 8-bit palette indices, through a colour table and through the DC's
  // palette; a negative height is top-down.
  const uint8_t bits8[] = {0, 1, 2, 0};  // one row of 3, padded to 4
  info.bmiHeader.biBitCount = 8;
  info.bmiHeader.biHeight = -1;
  // Table entries are stored blue first, so these three are red, green and blue.
  info.bmiColors[0] = NWRgbQuad{0, 0, 255, 0};
  info.bmiColors[1] = NWRgbQuad{0, 255, 0, 0};
  info.bmiColors[2] = NWRgbQuad{255, 0, 0, 0};
  // The indices 0, 1 and 2 go through the table, so the row shows red, green and blue.
  EXPECT_EQ(NWStretchDIBits(cv.dc, 0, 0, 3, 1, 0, 0, 3, 1, bits8, &info, NW_DIB_RGB_COLORS, NW_SRCCOPY), 1);
  EXPECT_EQ(NWGetPixel(cv.dc, 0, 0), NW_RGB(255, 0, 0));
  EXPECT_EQ(NWGetPixel(cv.dc, 2, 0), NW_RGB(0, 0, 255));
  // The palette structure has room for one entry, and the array right behind it holds the other
  // three, so the four lie in one run.
  struct {
    NWLogPalette p;
    NWPaletteEntry more[3];
  } pal{{0x300, 4, {{9, 9, 9, 0}}}, {{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}}};
  NWHPALETTE hp = NWCreatePalette(&pal.p);
  NWSelectPalette(cv.dc, hp, 0);
  EXPECT_EQ(NWRealizePalette(cv.dc), 4);
  NWPaletteEntry sys[256];
  EXPECT_EQ(NWGetSystemPaletteEntries(cv.dc, 0, 256, sys), 256);
  // Entry 1 of the palette sits in slot 11: the first ten slots are reserved, and the palette's
  // own entries follow from slot 10.
  EXPECT_EQ(sys[11].peRed, 10);
  EXPECT_EQ(sys[255].peRed, 255);  // the reserved white
  // With palette colours the table holds 16-bit indices into the DC's palette instead of colours,
  // written here over the same memory.
  uint16_t* idx = reinterpret_cast<uint16_t*>(info.bmiColors);
  idx[0] = 3;
  idx[1] = 2;
  idx[2] = 1;
  NWStretchDIBits(cv.dc, 0, 1, 3, 1, 0, 0, 3, 1, bits8, &info, NW_DIB_PAL_COLORS, NW_SRCCOPY);
  // Pixel value 0 leads to table entry 0, which is 3, and so to the palette's last colour. Value 1
  // leads to entry 2 in the same way.
  EXPECT_EQ(NWGetPixel(cv.dc, 0, 1), NW_RGB(70, 80, 90));
  EXPECT_EQ(NWGetPixel(cv.dc, 1, 1), NW_RGB(40, 50, 60));
  // Scaled up twice, bottom-up source rectangle counted from the bottom.
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biHeight = 2;
  // Source row 1 counted from the bottom is the top row, second in memory. Its three pixels become
  // 6 x 2, so each covers a 2 x 2 block.
  NWStretchDIBits(cv.dc, 10, 10, 6, 2, 0, 1, 3, 1, bits24, &info, NW_DIB_RGB_COLORS, NW_SRCCOPY);
  EXPECT_EQ(NWGetPixel(cv.dc, 10, 10), NW_RGB(12, 11, 10));
  EXPECT_EQ(NWGetPixel(cv.dc, 11, 11), NW_RGB(12, 11, 10));
  // The last block takes columns 14 and 15 and shows the third pixel.
  EXPECT_EQ(NWGetPixel(cv.dc, 15, 10), NW_RGB(18, 17, 16));
  // Malformed headers are refused.
  info.bmiHeader.biBitCount = 7;
  // No format has 7 bits to the pixel, so no rows are set.
  EXPECT_EQ(NWSetDIBits(cv.dc, b, 0, 2, bits24, &info, NW_DIB_RGB_COLORS), 0);
  NWSelectObject(src, old);
  NWDeleteDC(src);
  NWDeleteObject(b);
  // The default palette replaces it first, so the one made here is no longer in use when deleted.
  NWSelectPalette(cv.dc, (NWHPALETTE)NWGetStockObject(NW_DEFAULT_PALETTE), 0);
  NWDeleteObject(hp);
}

TEST_F(GdiTest, FocusRectanglesUndoThemselvesAndIconsTakeTheirMask) {
  Canvas cv;
  NWRect r{2, 2, 9, 7};
  NWDrawFocusRect(cv.dc, &r);
  // The frame is dotted: the corner is drawn, its neighbour left out, and the inside untouched.
  EXPECT_EQ(NWGetPixel(cv.dc, 2, 2), 0u);
  EXPECT_EQ(NWGetPixel(cv.dc, 3, 2), 0xffffffu);
  EXPECT_EQ(NWGetPixel(cv.dc, 4, 4), 0xffffffu);
  NWDrawFocusRect(cv.dc, &r);
  // The second drawing inverts the same dots again, so all 1024 pixels are white.
  EXPECT_EQ(cv.Where(0xffffff).size(), 32u * 32u);

  NWHBITMAP colour = NWCreateBitmap(2, 1), mask = NWCreateBitmap(2, 1);
  NWHDC dc = NWCreateCompatibleDC(nullptr);
  NWHGDIOBJ old = NWSelectObject(dc, mask);
  NWSetPixel(dc, 1, 0, NW_RGB(255, 255, 255));
  // The mask leaves the DC before the icon is built from it.
  NWSelectObject(dc, old);
  // The first 0 asks for a cursor rather than an icon, with its hot spot at (1, 0), which is why
  // DestroyCursor frees it.
  NWIconInfo ii{0, 1, 0, mask, colour};
  NWHICON icon = NWCreateIconIndirect(&ii);
  EXPECT_NE(icon, nullptr);
  // A 3 x 3 mask doesn't fit a 2 x 1 colour bitmap, so the call must refuse.
  NWIconInfo bad{0, 0, 0, NWCreateBitmap(3, 3), colour};
  EXPECT_EQ(NWCreateIconIndirect(&bad), nullptr);
  NWDestroyCursor(icon);
  NWDeleteObject(bad.hbmMask);
  // The bitmaps remain the caller's after the icon has been made and destroyed, so both are
  // deleted here.
  NWDeleteObject(colour);
  NWDeleteObject(mask);
  NWDeleteDC(dc);
}

TEST_F(GdiTest, ScrollWindowExMovesThePixelsAndInvalidatesTheStrip) {
  NWHWND w = TopLevel(0, 0, 100, 50, NW_WS_POPUP | NW_WS_VISIBLE);
  // The first paint is done before the red pixel is set, or it could wipe it out.
  NWTestPumpUntilIdle(100);
  NWHDC dc = NWGetDC(w);
  NWSetPixel(dc, 5, 20, NW_RGB(255, 0, 0));
  NWReleaseDC(w, dc);
  NWRect upd;
  EXPECT_EQ(NWScrollWindowEx(w, 0, -10, nullptr, nullptr, nullptr, &upd, NW_SW_INVALIDATE), NW_SIMPLEREGION);
  // The content moves up by 10 in a window 50 high, so rows 40 to 49 are uncovered across the full
  // width.
  EXPECT_EQ(upd.top, 40);
  EXPECT_EQ(upd.bottom, 50);
  EXPECT_EQ(upd.right, 100);
  // The pixel set at row 20 is now at row 10, read as 0xRRGGBB.
  EXPECT_EQ(NWTestWindowPixel(w, 5, 10), 0xff0000u);
  NWRect u;
  ASSERT_TRUE(NWGetUpdateRect(w, &u, 0));
  // The strip is also part of the window's own update region, not just of the rectangle handed
  // back.
  EXPECT_EQ(u.top, 40);
  EXPECT_EQ(u.left, 0);
}

// Selects a geometric pen for one drawing, then frees it.
void WithPen(NWHDC dc, uint32_t style, int width, const std::function<void()>& draw) {
  NWLogBrush lb{NW_BS_SOLID, 0, 0};
  NWHPEN p = NWExtCreatePen(NW_PS_GEOMETRIC | style, (uint32_t)width, &lb, 0, nullptr);
  // A failed assertion returns from this helper only; the calling test goes on with nothing drawn.
  ASSERT_NE(p, nullptr);
  NWHGDIOBJ old = NWSelectObject(dc, p);
  draw();
  NWSelectObject(dc, old);
  NWDeleteObject(p);
}

TEST_F(GdiTest, GeometricPensCoverTheirWidthCapsAndJoins) {
  auto line = [](NWHDC dc) {
    NWMoveToEx(dc, 10, 10, nullptr);
    NWLineTo(dc, 20, 10);
  };
  auto corner = [](NWHDC dc) {
    NWPoint p[] = {{10, 10}, {20, 10}, {20, 20}};
    NWPolyline(dc, p, 3);
  };
  // A pen 4 wide centred on row 10 covers rows 8 to 11, and a flat cap ends it at column 19.
  Pixels flat = Box(10, 8, 20, 12);
  Pixels roundCaps = flat;
  // Half discs of radius 2 add four pixels in the column next to each end and two in the one
  // beyond. The outermost corners, such as (8, 8), lie outside the circle.
  for (auto q : {std::make_pair(9, 8),
                 {9, 9},
                 {9, 10},
                 {9, 11},
                 {8, 9},
                 {8, 10},
                 {20, 8},
                 {20, 9},
                 {20, 10},
                 {20, 11},
                 {21, 9},
                 {21, 10}})
    roundCaps.insert(q);
  struct Case {
    const char* name;
    uint32_t style;
    std::function<void(NWHDC)> draw;
    Pixels black;
  } cases[] = {
      {"a flat cap ends at the end points", NW_PS_ENDCAP_FLAT, line, flat},
      {"a square cap reaches half the width further", NW_PS_ENDCAP_SQUARE, line, Box(8, 8, 22, 12)},
      {"a round cap adds half discs", NW_PS_ENDCAP_ROUND, line, roundCaps},
  };
  for (auto& c : cases) {
    // Names the case in any failure below, including one inside WithPen.
    SCOPED_TRACE(c.name);
    Canvas cv;
    WithPen(cv.dc, c.style, 4, [&] { c.draw(cv.dc); });
    EXPECT_EQ(cv.Where(0), c.black);
  }
  // The outer corner of a right angle: filled by a mitre, cut by a bevel.
  for (auto join : {NW_PS_JOIN_MITER, NW_PS_JOIN_BEVEL}) {
    Canvas cv;
    WithPen(cv.dc, NW_PS_ENDCAP_FLAT | join, 4, [&] { corner(cv.dc); });
    // The outer edges meet at (22, 8). The bevel cuts straight from (20, 8) to (22, 10), so (21,
    // 8) stays white without the mitre.
    EXPECT_EQ(NWGetPixel(cv.dc, 21, 8), join == NW_PS_JOIN_MITER ? 0u : NW_RGB(255, 255, 255)) << join;
    EXPECT_EQ(NWGetPixel(cv.dc, 19, 9), 0u);
    EXPECT_EQ(NWGetPixel(cv.dc, 21, 19), 0u);
    // The upright leg covers columns 18 to 21, so 22 is the first one outside.
    EXPECT_EQ(NWGetPixel(cv.dc, 22, 12), NW_RGB(255, 255, 255));
  }
  // An inside-frame rectangle stays in its box however wide the pen.
  {
    Canvas cv;
    WithPen(cv.dc, NW_PS_INSIDEFRAME | NW_PS_JOIN_MITER, 5, [&] {
      NWSelectObject(cv.dc, NWGetStockObject(NW_NULL_BRUSH));
      NWRectangle(cv.dc, 4, 4, 20, 16);
    });
    // Five pixels inward from each side of (4, 4, 20, 16) leave the hole (9, 9, 15, 11).
    EXPECT_EQ(cv.Where(0), Minus(Box(4, 4, 20, 16), Box(9, 9, 15, 11)));
  }
  // The null pen and the null brush draw nothing; SetPixelV sets.
  {
    Canvas cv;
    NWSelectObject(cv.dc, NWGetStockObject(NW_NULL_PEN));
    NWSelectObject(cv.dc, NWGetStockObject(NW_NULL_BRUSH));
    NWRectangle(cv.dc, 2, 2, 20, 20);
    NWPoint tri[] = {{0, 0}, {30, 0}, {0, 30}};
    NWPolygon(cv.dc, tri, 3);
    line(cv.dc);
    EXPECT_TRUE(NWSetPixelV(cv.dc, 3, 4, 0));
    // Only the pixel set directly shows; the rectangle, the triangle and the line left nothing.
    EXPECT_EQ(cv.Where(0), Pixels({{3, 4}}));
  }
  // A pen wider than the device covers it all, cosmetic or geometric.
  for (bool geometric : {false, true}) {
    Canvas cv;
    NWLogBrush black{NW_BS_SOLID, 0, 0};
    // Half of this width reaches past each side of the 32 x 32 canvas by far, so the drawing has
    // to cope with very large coordinates and still finish.
    NWHPEN p = geometric ? NWExtCreatePen(NW_PS_GEOMETRIC | NW_PS_ENDCAP_ROUND, 1u << 30, &black, 0, nullptr)
                         : NWCreatePen(NW_PS_SOLID, 1 << 30, 0);
    ASSERT_NE(p, nullptr);
    NWHGDIOBJ old = NWSelectObject(cv.dc, p);
    line(cv.dc);
    NWSelectObject(cv.dc, old);
    NWDeleteObject(p);
    EXPECT_EQ(cv.Where(0).size(), 32u * 32u) << geometric;
  }
  NWLogBrush hatched{2, 0, 0};
  // A geometric pen takes no hatched brush here: no pen comes back, and the code tells why.
  EXPECT_EQ(NWExtCreatePen(NW_PS_GEOMETRIC, 4, &hatched, 0, nullptr), nullptr);
  EXPECT_EQ(NWGetLastError(), (uint32_t)NW_ERROR_NOT_SUPPORTED);
  NWLogBrush solid{NW_BS_SOLID, 0, 0};
  EXPECT_EQ(NWExtCreatePen(NW_PS_COSMETIC, 4, &solid, 0, nullptr), nullptr) << "cosmetic pens are one pixel wide";
}

TEST_F(GdiTest, PathsFillUnderTheDCsRuleAndStrokeWithItsPen) {
  // Both squares run the same way round, so the inner one is enclosed twice: a hole under the
  // alternate rule, filled under winding.
  NWPoint squares[] = {{2, 2}, {22, 2}, {22, 22}, {2, 22}, {7, 7}, {17, 7}, {17, 17}, {7, 17}};
  int counts[] = {4, 4};
  for (int mode : {NW_ALTERNATE, NW_WINDING}) {
    Canvas cv;
    NWSetPolyFillMode(cv.dc, mode);
    NWSelectObject(cv.dc, NWGetStockObject(NW_BLACK_BRUSH));
    ASSERT_TRUE(NWBeginPath(cv.dc));
    NWPolyPolygon(cv.dc, squares, counts, 2);
    EXPECT_EQ(cv.Where(0), Pixels()) << "recording draws nothing";
    // The path must be closed with EndPath before it can be filled.
    ASSERT_TRUE(NWEndPath(cv.dc));
    ASSERT_TRUE(NWFillPath(cv.dc));
    Pixels want = mode == NW_ALTERNATE ? Minus(Box(2, 2, 22, 22), Box(7, 7, 17, 17)) : Box(2, 2, 22, 22);
    EXPECT_EQ(cv.Where(0), want) << mode;
    EXPECT_FALSE(NWFillPath(cv.dc)) << "filling uses the path up";
  }
  // Stroking draws the figures as the pen would, open ones open.
  Canvas cv, ref;
  // Both canvases get the same moved origin, so the path must apply it just as direct drawing
  // does, and not twice.
  NWSetViewportOrgEx(cv.dc, 1, 2, nullptr);
  NWSetViewportOrgEx(ref.dc, 1, 2, nullptr);
  NWBeginPath(cv.dc);
  NWMoveToEx(cv.dc, 3, 3, nullptr);
  NWLineTo(cv.dc, 12, 3);
  NWLineTo(cv.dc, 12, 9);
  NWRectangle(cv.dc, 15, 15, 25, 20);
  NWEndPath(cv.dc);
  NWStrokePath(cv.dc);
  // In a path the rectangle keeps its corner at (25, 20), so the stroke reaches that column and
  // row, unlike a rectangle drawn directly, which stops one short. The fifth point closes the box.
  NWPoint open[] = {{3, 3}, {12, 3}, {12, 9}}, box[] = {{15, 15}, {25, 15}, {25, 20}, {15, 20}, {15, 15}};
  NWPolyline(ref.dc, open, 3);
  NWPolyline(ref.dc, box, 5);
  EXPECT_EQ(cv.Where(0), ref.Where(0));
  // Two empty canvases would be equal too, so this makes sure that something was drawn.
  EXPECT_FALSE(cv.Where(0).empty());
  // A path as a region.
  NWBeginPath(cv.dc);
  // Four points take the outer square alone.
  NWPolygon(cv.dc, squares, 4);
  NWEndPath(cv.dc);
  NWHRGN r = NWPathToRegion(cv.dc);
  ASSERT_NE(r, nullptr);
  // The origin of (1, 2) moves the corner from (2, 2) to (3, 4), which is inside, while (2, 3) is
  // not.
  EXPECT_TRUE(NWPtInRegion(r, 3, 4)) << "in device coordinates";
  EXPECT_FALSE(NWPtInRegion(r, 2, 3));
  NWDeleteObject(r);
}

TEST_F(GdiTest, DevicesAnswerTheirSizeResolutionAndCapabilitiesAndFailuresLeaveACode) {
  NWHWND w = TopLevel(0, 0, 100, 50, NW_WS_POPUP | NW_WS_VISIBLE);
  NWHDC win = NWGetDC(w), mem = NWCreateCompatibleDC(nullptr);
  struct Case {
    int index, want;
  } cases[] = {
      {NW_LOGPIXELSX, 96},      {NW_LOGPIXELSY, 96},       {NW_HORZRES, 1280},      {NW_VERTRES, 1024},
      {NW_PHYSICALWIDTH, 1280}, {NW_PHYSICALHEIGHT, 1024}, {NW_PHYSICALOFFSETX, 0}, {NW_PHYSICALOFFSETY, 0},
  };
  // Apart from the colour depth below, the window and the memory DC must give the same answers.
  for (NWHDC dc : {win, mem}) {
    for (auto& c : cases) EXPECT_EQ(NWGetDeviceCaps(dc, c.index), c.want) << c.index;
    int caps = NWGetDeviceCaps(dc, NW_RASTERCAPS);
    for (int bit : {NW_RC_STRETCHDIB, NW_RC_BITBLT, NW_RC_BITMAP64}) EXPECT_TRUE(caps & bit) << bit;
    EXPECT_EQ(NWGetMapMode(dc), NW_MM_TEXT);
    EXPECT_EQ(NWSetMapMode(dc, NW_MM_TEXT), NW_MM_TEXT);
  }
  EXPECT_EQ(NWGetDeviceCaps(win, NW_BITSPIXEL), 24);
  EXPECT_EQ(NWGetDeviceCaps(mem, NW_BITSPIXEL), 32);

  // A failed call leaves a code whose text says something.
  struct Failure {
    // Makes the failing call and says whether it answered with its failure value; the code is
    // checked apart from that.
    std::function<bool()> call;
    uint32_t code;
  } failures[] = {
      {[&] { return NWSetMapMode(mem, 2) == 0; }, NW_ERROR_NOT_SUPPORTED},
      {[&] { return NWGetDeviceCaps(mem, 9999) == 0; }, NW_ERROR_INVALID_PARAMETER},
      {[&] { return NWFillRgn(mem, (NWHRGN)mem, (NWHBRUSH)NWGetStockObject(NW_BLACK_BRUSH)) == 0; },
       NW_ERROR_INVALID_HANDLE},
  };
  for (auto& f : failures) {
    // Cleared before each call, so a code left by the one before can't pass for this one's.
    NWSetLastError(0);
    EXPECT_TRUE(f.call());
    EXPECT_EQ(NWGetLastError(), f.code);
    char text[256] = {};
    EXPECT_GT(NWGetErrorText(NWGetLastError(), text, sizeof text), 0);
    EXPECT_GT(std::strlen(text), 0u);
  }
  NWReleaseDC(w, win);
  NWDeleteDC(mem);
}

TEST_F(GdiTest, TheOutputScriptDrawsAlikeInAWindowAndAMemoryBitmap) {
  NWHWND w = TopLevel(0, 0, kScriptW, kScriptH, NW_WS_POPUP | NW_WS_VISIBLE);
  // The window's first paint is over before the script draws, so it can't cover the result.
  NWTestPumpUntilIdle(100);
  NWHDC dc = NWGetDC(w);
  DrawOutputScript(dc);
  NWReleaseDC(w, dc);
  Canvas cv(kScriptW, kScriptH);
  DrawOutputScript(cv.dc);
  // The chosen pixels are checked on the bitmap alone; the full comparison below carries the
  // result over to the window.
  ExpectScriptPixels([&](int x, int y) { return NWGetPixel(cv.dc, x, y); });
  int differ = 0;
  for (int y = 0; y < kScriptH; ++y)
    for (int x = 0; x < kScriptW; ++x) {
      uint32_t p = NWTestWindowPixel(w, x, y);
      // Window pixels read as 0xRRGGBB, so they are split and packed again with red lowest before
      // comparing.
      differ += NW_RGB(p >> 16, (p >> 8) & 0xff, p & 0xff) != NWGetPixel(cv.dc, x, y);
    }
  EXPECT_EQ(differ, 0);
}

}  // namespace

}  // namespace gdi_test
