// DIB sections, stretching modes and blits through monochrome masks.
#include <cstring>
#include <vector>

#include "nwfixture.h"

namespace dib_test {

namespace {

using DibTest = NwTest;

// Builds a header with one plane and a zeroed colour table, so entries a test does not fill are
// black. A negative height means the first row in memory is the top one.
NWBitmapInfo Info(int w, int h, int bpp, uint32_t compression = NW_BI_RGB) {
  NWBitmapInfo info{};
  info.bmiHeader = NWBitmapInfoHeader{sizeof(NWBitmapInfoHeader), w, h, 1, (uint16_t)bpp, compression, 0, 0, 0, 0, 0};
  return info;
}

void PutMasks(NWBitmapInfo* info, uint32_t r, uint32_t g, uint32_t b) {
  // With bit fields the three channel masks stand where the colour table would begin. They are
  // written low byte first: 0xF800 becomes 00 F8 00 00.
  uint8_t* p = reinterpret_cast<uint8_t*>(info->bmiColors);
  uint32_t m[3] = {r, g, b};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 4; ++k) p[4 * i + k] = (uint8_t)(m[i] >> (8 * k));
}

TEST_F(DibTest, DibSectionsHoldWhatIsDrawnInTheirOwnLayout) {
  struct Case {
    const char* name;
    int bpp;
    uint32_t compression;
    int height;  // negative: top-down
    // Rows are padded to a multiple of 4 bytes: five pixels take 5 bytes at 8 bits and are padded
    // to 8, and 10 bytes at 16 bits, padded to 12.
    size_t stride;
    NWCOLORREF drawn;
    // At 1 bit the fifth pixel is 0x80 >> 4 = 0x08. At 4 bits it is the high half of byte 2, so
    // index 5 gives 0x50. Wider pixels are stored low byte first, so at 24 bits blue comes before
    // green and red.
    std::vector<uint8_t> bytes;  // at the top row's fifth pixel
    size_t at;                   // their offset in that row
  } cases[] = {
      {"1 bit, white of a black and white table", 1, NW_BI_RGB, 3, 4, NW_RGB(255, 255, 255), {0x08}, 0},
      {"4 bits, the nearest table entry", 4, NW_BI_RGB, -3, 4, NW_RGB(12, 20, 30), {0x50}, 2},
      {"8 bits", 8, NW_BI_RGB, 3, 8, NW_RGB(200, 100, 50), {7}, 4},
      {"16 bits 5-5-5", 16, NW_BI_RGB, -3, 12, NW_RGB(255, 0, 0), {0x00, 0x7C}, 8},
      {"16 bits 5-6-5 through bit fields", 16, NW_BI_BITFIELDS, 3, 12, NW_RGB(0, 255, 0), {0xE0, 0x07}, 8},
      {"24 bits, a 5-pixel row is 16 bytes", 24, NW_BI_RGB, 3, 16, NW_RGB(1, 2, 3), {3, 2, 1}, 12},
      {"32 bits", 32, NW_BI_RGB, -3, 20, NW_RGB(1, 2, 3), {3, 2, 1, 0}, 16},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    NWBitmapInfo info = Info(5, c.height, c.bpp, c.compression);
    if (c.compression == NW_BI_BITFIELDS) PutMasks(&info, 0xF800, 0x07E0, 0x001F);
    if (c.bpp == 1) info.bmiColors[1] = NWRgbQuad{255, 255, 255, 0};
    // The table stores blue first, so this is RGB(10, 20, 30). The drawn colour (12, 20, 30) is
    // not in the table and must settle on this entry.
    if (c.bpp == 4) info.bmiColors[5] = NWRgbQuad{30, 20, 10, 0};
    if (c.bpp == 8) info.bmiColors[7] = NWRgbQuad{50, 100, 200, 0};
    void* bits = nullptr;
    NWHBITMAP b = NWCreateDIBSection(nullptr, &info, NW_DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(bits, nullptr);
    NWBitmapDesc desc;
    ASSERT_TRUE(NWGetObjectBitmap(b, &desc));
    EXPECT_EQ(desc.bmBitsPixel, c.bpp);
    NWHDC dc = NWCreateCompatibleDC(nullptr);
    NWHGDIOBJ old = NWSelectObject(dc, b);
    NWSetPixel(dc, 4, 0, c.drawn);
    // Drawing may be held back in a batch, so it is flushed before the memory is read directly.
    NWGdiFlush();
    // In a bottom-up bitmap the top row is the last scan: with 3 rows it is scan 2, so at 24 bits
    // the pixel begins at 2 * 16 + 12 = 44.
    size_t topScan = c.height < 0 ? 0 : (size_t)c.height - 1;
    const uint8_t* row = static_cast<const uint8_t*>(bits) + topScan * c.stride;
    for (size_t i = 0; i < c.bytes.size(); ++i) EXPECT_EQ(row[c.at + i], c.bytes[i]) << "byte " << i;
    // The padding and the other rows stay zero (the table's first colour).
    const uint8_t* all = static_cast<const uint8_t*>(bits);
    for (size_t i = 0; i < c.stride * 3; ++i)
      if (i < topScan * c.stride + c.at || i >= topScan * c.stride + c.at + c.bytes.size())
        EXPECT_EQ(all[i], 0) << "byte " << i;
    // What the caller writes is what the next drawing call sees.
    std::memcpy(static_cast<uint8_t*>(bits) + topScan * c.stride, row + c.at, c.bytes.size());
    // Below 8 bits several pixels share a byte, so a copied byte need not move pixel 4 to pixel 0.
    // At 1 bit it is copied onto itself, and pixel 0 stays black.
    if (c.bpp >= 8) EXPECT_EQ(NWGetPixel(dc, 0, 0), NWGetPixel(dc, 4, 0));
    // The old bitmap goes back into the DC first, as a bitmap still selected should not be
    // deleted.
    NWSelectObject(dc, old);
    NWDeleteDC(dc);
    NWDeleteObject(b);
  }
  NWBitmapInfo none = Info(0, 4, 24);
  // Starts out non-null, so that the check below can see the failed call set it to null.
  void* bits = &none;
  NWSetLastError(0);
  EXPECT_EQ(NWCreateDIBSection(nullptr, &none, NW_DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  EXPECT_NE(NWGetLastError(), 0u);
  // 2^20 by 2^20 pixels of 4 bytes are 2^42 bytes. The size has to be worked out without wrapping
  // at 32 bits, or it would look small enough to allocate.
  NWBitmapInfo huge = Info(1 << 20, 1 << 20, 32);
  EXPECT_EQ(NWCreateDIBSection(nullptr, &huge, NW_DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(NWGetLastError(), (uint32_t)NW_ERROR_NOT_ENOUGH_MEMORY);
}

TEST_F(DibTest, HalftoneAveragesTheAreaAndTheOtherModesTakeTheNearestPixel) {
  // The two pixels take 6 bytes, and two more pad the row to a multiple of 4.
  const uint8_t blackWhite[] = {0, 0, 0, 255, 255, 255, 0, 0};  // 2 x 1 at 24 bits
  NWBitmapInfo info = Info(2, 1, 24);
  struct Case {
    int mode, width;
    std::vector<NWCOLORREF> want;
  } cases[] = {
      {NW_HALFTONE, 1, {NW_RGB(128, 128, 128)}},
      {NW_COLORONCOLOR, 1, {0}},
      {NW_BLACKONWHITE, 1, {0}},
      {NW_HALFTONE, 4, {0, 0, NW_RGB(255, 255, 255), NW_RGB(255, 255, 255)}},
      {NW_HALFTONE, 3, {0, NW_RGB(128, 128, 128), NW_RGB(255, 255, 255)}},
      {NW_COLORONCOLOR, 3, {0, 0, NW_RGB(255, 255, 255)}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " to " << c.width);
    Canvas cv(8, 2);
    NWSetStretchBltMode(cv.dc, c.mode);
    EXPECT_EQ(NWGetStretchBltMode(cv.dc), c.mode);
    // The result is the number of source rows used, here 1, whatever the target width.
    EXPECT_EQ(NWStretchDIBits(cv.dc, 0, 0, c.width, 1, 0, 0, 2, 1, blackWhite, &info, NW_DIB_RGB_COLORS, NW_SRCCOPY),
              1);
    for (int x = 0; x < c.width; ++x) EXPECT_EQ(NWGetPixel(cv.dc, x, 0), c.want[(size_t)x]) << x;
    // The pixel just right of the target must still be the canvas's white, so the stretch does not
    // run over its edge.
    EXPECT_EQ(NWGetPixel(cv.dc, c.width, 0), NW_RGB(255, 255, 255));
  }
  // Palette indices shrunk 4 x 2 to 2 x 1: each pixel the mean of its four.
  struct {
    NWLogPalette p;
    // The palette struct has room for one entry; this adds the second right behind it, to match
    // the count of 2.
    NWPaletteEntry more[1];
  } pal{{0x300, 2, {{0, 0, 0, 0}}}, {{200, 100, 40, 0}}};
  NWHPALETTE hp = NWCreatePalette(&pal.p);
  Canvas cv(4, 2);
  NWSelectPalette(cv.dc, hp, 0);
  NWBitmapInfo pi = Info(4, -2, 8);
  // With NW_DIB_PAL_COLORS the table holds 16-bit indices into the DC's palette instead of
  // colours, so the palette has to be selected before the blit.
  uint16_t* idx = reinterpret_cast<uint16_t*>(pi.bmiColors);
  idx[0] = 0;
  idx[1] = 1;
  // The left 2 x 2 block is all index 1 and keeps (200, 100, 40). The right one has a single 1
  // among four pixels and gives a quarter of it: (50, 25, 10).
  const uint8_t bits8[] = {1, 1, 0, 1, 1, 1, 0, 0};
  NWSetStretchBltMode(cv.dc, NW_HALFTONE);
  NWStretchDIBits(cv.dc, 0, 0, 2, 1, 0, 0, 4, 2, bits8, &pi, NW_DIB_PAL_COLORS, NW_SRCCOPY);
  EXPECT_EQ(NWGetPixel(cv.dc, 0, 0), NW_RGB(200, 100, 40));
  EXPECT_EQ(NWGetPixel(cv.dc, 1, 0), NW_RGB(50, 25, 10));
  // An unknown mode is refused with 0.
  EXPECT_EQ(NWSetStretchBltMode(cv.dc, 9), 0);
  // Selects the default palette back in, so hp is no longer in use when it is deleted.
  NWSelectPalette(cv.dc, (NWHPALETTE)NWGetStockObject(NW_DEFAULT_PALETTE), 0);
  NWDeleteObject(hp);
}

TEST_F(DibTest, AMaskFromTheKeyColourMakesATransparentBlit) {
  const NWCOLORREF key = NW_RGB(255, 0, 255), white = NW_RGB(255, 255, 255);
  const NWCOLORREF src[4] = {key, NW_RGB(10, 20, 30), key, NW_RGB(0, 0, 0)};
  const NWCOLORREF dst[4] = {NW_RGB(1, 2, 3), NW_RGB(4, 5, 6), NW_RGB(200, 200, 200), NW_RGB(255, 255, 255)};
  Canvas s(4, 1), d(4, 1);
  for (int i = 0; i < 4; ++i) NWSetPixel(s.dc, i, 0, src[i]), NWSetPixel(d.dc, i, 0, dst[i]);
  // The mask: white where the source has its background colour.
  NWHDC mdc = NWCreateCompatibleDC(nullptr);
  NWHBITMAP mono = NWCreateBitmapEx(4, 1, 1, 1, nullptr);
  ASSERT_NE(mono, nullptr);
  NWHGDIOBJ oldMono = NWSelectObject(mdc, mono);
  // Has to come before the blit into the mask: pixels of the source's background colour turn white
  // there and the others black.
  NWSetBkColor(s.dc, key);
  NWBitBlt(mdc, 0, 0, 4, 1, s.dc, 0, 0, NW_SRCCOPY);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(NWGetPixel(mdc, i, 0), src[i] == key ? white : 0u) << i;
  // XOR, AND, XOR. Under white the two XORs cancel: red 1 ^ 255 = 254, & 255 = 254, ^ 255 = 1, the
  // target again. Under black the AND clears the pixel and the last XOR puts the source in: 4 ^ 10
  // = 14, & 0 = 0, ^ 10 = 10.
  NWBitBlt(d.dc, 0, 0, 4, 1, s.dc, 0, 0, NW_SRCINVERT);
  // The mask is turned into the target's colours here. It works because the target still has black
  // text and a white background, which is why other colours are set only after the three blits.
  NWBitBlt(d.dc, 0, 0, 4, 1, mdc, 0, 0, NW_SRCAND);
  NWBitBlt(d.dc, 0, 0, 4, 1, s.dc, 0, 0, NW_SRCINVERT);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(NWGetPixel(d.dc, i, 0), src[i] == key ? dst[i] : src[i]) << i;
  // A monochrome source takes the target's text and background colours.
  NWSetTextColor(d.dc, NW_RGB(0, 0, 200));
  NWSetBkColor(d.dc, NW_RGB(0, 150, 0));
  NWBitBlt(d.dc, 0, 0, 4, 1, mdc, 0, 0, NW_SRCCOPY);
  // Pixel 0 was the key colour and is white in the mask, so it takes the background colour; pixel
  // 1 is black there and takes the text colour.
  EXPECT_EQ(NWGetPixel(d.dc, 0, 0), NW_RGB(0, 150, 0));
  EXPECT_EQ(NWGetPixel(d.dc, 1, 0), NW_RGB(0, 0, 200));
  NWBitmapDesc desc;
  NWGetObjectBitmap(mono, &desc);
  EXPECT_EQ(desc.bmBitsPixel, 1);
  // The mask leaves its DC before it is deleted, and the DC goes last.
  NWSelectObject(mdc, oldMono);
  NWDeleteObject(mono);
  NWDeleteDC(mdc);
}

}  // namespace

}  // namespace dib_test
