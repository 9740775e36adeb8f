// The per-layout pixel members: the bytes and bits they set and where,
// the dither, the pattern and transparency tests, the converters and the
// clip-mask combinators.

#include "base/omxrst/llrprims.h"

#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/llrgeometry.h"
#include "base/omxrst/memdevice.h"
#include "base/omxrst/pixmap.h"
#include "memraster.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace llrprims_test {

namespace {

using memraster::Block;
using memraster::MemRaster;
using memraster::Pixel;

// A display layout with the channel shifts of a little-endian BGRA
// pixmap and small colour tables whose entries the tests can name.
PMHPreferPixmap Layout(int bytes, bool tables, bool topDown, int alignment = 4) {
  PMHPreferPixmap p{};
  p.bytesPerPixel = bytes;
  p.rowAlignment = alignment;
  p.redShift = 16;
  p.greenShift = 8;
  p.blueShift = 0;
  p.rowsTopDown = topDown ? 1 : 0;
  p.useTables = tables ? 1 : 0;
  p.redTable[0x11] = 2;
  p.greenTable[0x22] = 3;
  p.blueTable[0x33] = 4;
  p.greyTable[128] = 20;
  for (int i = 0; i < 256; ++i) p.abyMap8Index[i] = static_cast<uint8_t>(255 - i);
  return p;
}

// A memory device drawing into a packed buffer of exactly the bytes the
// layout needs, so that ASan sees any byte written outside it.
struct PackedRaster {
  PMHPreferPixmap layout;
  std::vector<uint8_t> buffer;
  VDS_t* vds;
  PackedRaster(int width, int height, const PMHPreferPixmap& l) : layout(l) {
    buffer.assign(static_cast<size_t>(PMHPackedRowBytes(&layout, width) * height), 0);
    RegisterOMXDevice();
    vds = OMXCreateVDS();
    OMXOpenDevice(vds, "Memory", height, width, 0, buffer.data(), static_cast<uint8_t*>(nullptr),
                  static_cast<uint8_t*>(nullptr));
    MEMSetPrefered(vds, &layout);
    vds->scaling = 0;
  }
  ~PackedRaster() { OMXDestroyVDS(vds); }
  PackedRaster(const PackedRaster&) = delete;
  PackedRaster& operator=(const PackedRaster&) = delete;
  int64_t RowBytes() const { return PMHPackedRowBytes(&layout, vds->pixWidth); }
  // The row's offset in the buffer, as the layout stores it.
  int64_t RowAt(int y) const { return (layout.rowsTopDown ? y : vds->pixHeight - 1 - y) * RowBytes(); }
};

// A raster of one of the bit layouts, set up as a device of those layouts
// sets it: the 3-bit planes or the 1-bit plane at the first row.
struct BitRaster {
  std::vector<uint8_t> planes[3];
  VDS_t* vds;
  BitRaster(int width, int height, bool oneBit) {
    vds = OMXCreateVDS();
    const size_t bytes = static_cast<size_t>(width) * height / 8 + 1;
    for (auto& p : planes) p.assign(bytes, 0);
    vds->pixWidth = width;
    vds->pixHeight = height;
    vds->clipX1 = width;
    vds->clipY1 = height;
    if (oneBit) {
      vds->firstRow = planes[0].data();
      vds->pp = vds->ppNormal = LLRPP1;
      vds->cc = LLRCC2Bit;
      vds->clear = LLRClear1;
    } else {
      for (int c = 0; c < 3; ++c) vds->planes[c] = planes[c].data();
      vds->pp = vds->ppNormal = LLRPP3;
      vds->ppTransparent = LLRPPTransp3;
      vds->cc = LLRCC2RGB;
      vds->clear = LLRClear3;
    }
  }
  ~BitRaster() { OMXDestroyVDS(vds); }
  BitRaster(const BitRaster&) = delete;
  BitRaster& operator=(const BitRaster&) = delete;
  bool Bit(int plane, int x, int y) const {
    const int64_t k = x + int64_t{y} * vds->pixWidth;
    return (planes[plane][static_cast<size_t>(k >> 3)] >> (7 - (k & 7))) & 1;
  }
  int CountSet(int plane, int size) const {
    int n = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) n += Bit(plane, x, y);
    return n;
  }
};

void DrawBlock(VDS_t* vds, int size) {
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) LLRPutPixel(vds, x, y);
}

}  // namespace

TEST(LLRPrimitivesTest, DitherIsTheRecursiveEightByEightMatrix) {
  EXPECT_EQ(LLRDitherValue(0, 0), 0);
  EXPECT_EQ(LLRDitherValue(1, 0), 128);
  EXPECT_EQ(LLRDitherValue(0, 1), 192);
  EXPECT_EQ(LLRDitherValue(1, 1), 64);
  for (int by : {0, 8, 24})
    for (int bx : {0, 16, -8}) {
      std::set<int> seen;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          const int t = LLRDitherValue(bx + x, by + y);
          EXPECT_EQ(t, LLRDitherValue(x, y)) << "period 8";
          EXPECT_EQ(t % 4, 0);
          seen.insert(t);
        }
      EXPECT_EQ(seen.size(), 64u);
      EXPECT_EQ(*seen.rbegin(), 252);
    }
}

TEST(LLRPrimitivesTest, PlainWritersSetTheLayoutsBytesAtTheLayoutsAddress) {
  struct Case {
    int bytes;
    bool tables;
    bool topDown;
    std::vector<uint8_t> expected;  // the pixel (2, 1) of colour (0x11, 0x22, 0x33)
  };
  const std::vector<Case> cases = {
      {4, false, true, {0x33, 0x22, 0x11, 0x00}},  // 32-bit, red shifted 16
      {4, true, false, {0x33, 0x22, 0x11, 0x00}},
      {3, false, false, {0x33, 0x22, 0x11}},
      {2, false, true, {0x06, 0x11}},  // 5-6-5: 0x1106, low byte first
      {1, true, true, {255 - 9}},      // colour-map entry at 2 + 3 + 4
  };
  for (const Case& c : cases) {
    PackedRaster r(5, 3, Layout(c.bytes, c.tables, c.topDown));
    OMXSetRgbColor(r.vds, 0x11, 0x22, 0x33);
    LLRPutPixel(r.vds, 2, 1);
    std::vector<uint8_t> want(r.buffer.size(), 0);
    std::memcpy(want.data() + r.RowAt(1) + 2 * c.bytes, c.expected.data(), c.expected.size());
    EXPECT_EQ(r.buffer, want) << c.bytes << " bytes, tables " << c.tables;
  }
  // Planar: index x + y * width in each plane.
  MemRaster planar(5, 3);
  OMXSetRgbColor(planar.vds, 0x11, 0x22, 0x33);
  LLRPutPixel(planar.vds, 2, 1);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(planar.vds->planes[c][7], 0x11 * (c + 1));
    EXPECT_EQ(planar.vds->planes[c][6] + planar.vds->planes[c][8] + planar.vds->planes[c][2], 0);
  }
}

TEST(LLRPrimitivesTest, BitLayoutsRecordCoverage) {
  BitRaster three(8, 8, false);
  OMXSetRgbColor(three.vds, 0, 0, 0);
  DrawBlock(three.vds, 8);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(three.CountSet(c, 8), 64) << "black sets every plane";
  OMXSetRgbColor(three.vds, 255, 255, 255);
  DrawBlock(three.vds, 8);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(three.CountSet(c, 8), 0) << "white clears every plane";
  OMXSetGreyColor(three.vds, 128);
  DrawBlock(three.vds, 8);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(three.CountSet(c, 8), 32) << "mid grey half";

  BitRaster one(16, 4, true);
  OMXSetRgbColor(one.vds, 255, 255, 255);
  LLRPutPixel(one.vds, 9, 2);
  EXPECT_EQ(one.planes[0][(9 + 32) / 8], 0x80 >> ((9 + 32) % 8));
  EXPECT_EQ(one.CountSet(0, 4), 0);
  // A clear of the 1-bit layout sets the whole rectangle.
  LLRClear(one.vds, 1, 0, 4, 2);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(one.Bit(0, x, y), (x >= 1 && x <= 4 && y <= 2) || (x == 9 && y == 2));
}

TEST(LLRPrimitivesTest, TransparencyDrawsItsShareOfEveryBlock) {
  struct Case {
    double transparency;
    int drawn;
  };
  for (const Case& c : std::vector<Case>{{0.5, 32}, {0.0, 64}, {1.0, 0}, {0.25, 48}}) {
    MemRaster planar(8, 8);
    planar.vds->transparency = c.transparency;
    planar.vds->pp = LLRPPTransp24;
    DrawBlock(planar.vds, 8);
    EXPECT_EQ(planar.Drawn().size(), static_cast<size_t>(c.drawn)) << c.transparency;

    BitRaster three(8, 8, false);
    OMXSetRgbColor(three.vds, 0, 0, 0);
    three.vds->transparency = c.transparency;
    three.vds->pp = LLRPPTransp3;
    DrawBlock(three.vds, 8);
    EXPECT_EQ(three.CountSet(0, 8), c.drawn) << "3-bit " << c.transparency;
  }
}

TEST(LLRPrimitivesTest, PatternWriterReadsTheCellMirroredBeforeThePhase) {
  MemRaster r(8, 1);
  OMXPattern_t pattern{};
  uint8_t cell = 0x01;  // a 3 x 1 cell with only its first pixel set
  pattern.cell = &cell;
  pattern.cellState[LLR_CELL_WIDTH] = 3;
  pattern.cellState[LLR_CELL_HEIGHT] = 1;
  pattern.cellState[LLR_CELL_WIDTH1000] = 3000;
  pattern.cellState[LLR_CELL_HEIGHT1000] = 1000;
  pattern.cellState[LLR_PHASE_X] = 4000;
  r.vds->pattern = &pattern;
  r.vds->pp = LLRPPPattern24;
  for (int x = 0; x < 8; ++x) LLRPutPixel(r.vds, x, 0);
  // Right of x = 4 the cell repeats forwards, left of it mirrored: the
  // set first pixel lands at distances 0 and 3 either way.
  EXPECT_EQ(r.Drawn(), (std::set<Pixel>{{1, 0}, {4, 0}, {7, 0}}));
  cell = 0x02;  // the middle pixel: distances 1, 4 on both sides
  std::memset(r.vds->planes[0], 0, 8);
  for (int x = 0; x < 8; ++x) LLRPutPixel(r.vds, x, 0);
  EXPECT_EQ(r.Drawn(), (std::set<Pixel>{{0, 0}, {3, 0}, {5, 0}}));
  // A cell of no size draws nothing.
  pattern.cellState[LLR_CELL_WIDTH1000] = 0;
  std::memset(r.vds->planes[0], 0, 8);
  for (int x = 0; x < 8; ++x) LLRPutPixel(r.vds, x, 0);
  EXPECT_TRUE(r.Drawn().empty());
  r.vds->pattern = nullptr;
}

TEST(LLRPrimitivesTest, ConvertersGiveTheTabledPixelValues) {
  PMHPreferPixmap layout = Layout(4, false, true);
  struct Case {
    OMXPixelFunc converter;
    OMXColor2_t color;
    std::vector<uint8_t> pixel;
  };
  auto rgb = [](uint8_t r, uint8_t g, uint8_t b) {
    OMXColor2_t c{};
    c.space = OMX_RGB;
    c.c.byte[0] = r;
    c.c.byte[1] = g;
    c.c.byte[2] = b;
    return c;
  };
  auto grey = [](uint8_t level) {
    OMXColor2_t c{};
    c.space = OMX_GREY;
    c.c.byte[0] = level;
    return c;
  };
  const std::vector<Case> cases = {
      {LLRCC2RGB, rgb(10, 20, 30), {10, 20, 30}},
      {LLRCCRgb2Grey, grey(77), {77, 77, 77}},
      {LLRCC2CMY, rgb(10, 20, 30), {245, 235, 225}},
      {LLRCC2Bit, grey(128), {0, 0, 0}},
      {LLRCC2Bit, grey(129), {255, 255, 255}},
      {LLRCC2RGBNative, rgb(0x11, 0x22, 0x33), {0x33, 0x22, 0x11, 0}},
      {LLRCC2RGBNative16, rgb(0x11, 0x22, 0x33), {0x06, 0x11}},
      {LLRCC2Pseudo, rgb(0x11, 0x22, 0x33), {255 - 9}},
      {LLRCC2Pseudo, rgb(128, 128, 128), {255 - 20}},
  };
  MemRaster r(2, 2);
  r.vds->preferred = &layout;
  for (const Case& c : cases) {
    std::memset(r.vds->pixel, 0xEE, 4);
    r.vds->cc = c.converter;
    OMXSetColor2(r.vds, &c.color);
    LLRPutPixel(r.vds, -1, -1);  // outside: converts, draws nothing
    EXPECT_EQ(std::vector<uint8_t>(r.vds->pixel, r.vds->pixel + c.pixel.size()), c.pixel)
        << "case " << (&c - cases.data());
  }
  r.vds->preferred = nullptr;
}

TEST(LLRPrimitivesTest, CombinatorsChangeTheMaskBitOfThePixel) {
  struct Case {
    OMXPixelFunc combinator;
    uint8_t before, after;  // the mask byte holding pixels 0 to 7 of row 1
  };
  const std::vector<Case> cases = {
      {LLRClipAnd, 0xFF, 0xDF}, {LLRClipOr, 0x00, 0x20},   {LLRClipXOr, 0x20, 0x00},
      {LLRClipXOr, 0x00, 0x20}, {LLRClipDiff, 0xFF, 0xDF},
  };
  for (const Case& c : cases) {
    MemRaster r(8, 2);
    r.vds->mask = static_cast<uint8_t*>(std::calloc(3, 1));
    r.vds->mask[1] = c.before;
    r.vds->pp = c.combinator;
    LLRPutPixel(r.vds, 2, 1);
    EXPECT_EQ(r.vds->mask[1], c.after);
    EXPECT_EQ(r.vds->mask[0], 0);
  }
}

TEST(LLRPrimitivesTest, ClearsCoverTheirRectangleAndNothingElse) {
  // Planar: the whole raster reaches the last pixel; a narrower rectangle
  // leaves both sides of every row.
  MemRaster planar(6, 4);
  OMXSetRgbColor(planar.vds, 9, 9, 9);
  planar.vds->backColor.c.byte[0] = 200;
  LLRClear(planar.vds, 0, 0, 5, 3);
  EXPECT_EQ(planar.Drawn(), Block(0, 0, 5, 3));
  EXPECT_EQ(planar.Red(5, 3), 200);
  std::memset(planar.vds->planes[0], 0, 24);
  LLRClear(planar.vds, 1, 1, 4, 2);
  EXPECT_EQ(planar.Drawn(), Block(1, 1, 4, 2));

  // Packed layouts, rows padded and stored bottom-up or top-down.
  for (int bytes : {1, 2, 3, 4})
    for (bool topDown : {false, true}) {
      PackedRaster r(5, 3, Layout(bytes, bytes == 1, topDown));
      r.vds->backColor = {};
      r.vds->backColor.space = OMX_RGB;
      std::memset(r.vds->backColor.c.byte, 0x11, 3);
      // The first byte of every pixel this grey fills is non-zero.
      auto check = [&r, bytes](int x0, int x1) {
        for (int y = 0; y < 3; ++y)
          for (int i = 0; i < r.RowBytes(); ++i) {
            const uint8_t b = r.buffer[static_cast<size_t>(r.RowAt(y) + i)];
            const int x = i / bytes;
            if (i % bytes == 0 && x < 5)
              EXPECT_EQ(b != 0, x >= x0 && x <= x1) << bytes << " bytes (" << x << "," << y << ")";
            if (i >= 5 * bytes) EXPECT_EQ(b, 0) << "row padding stays";
          }
      };
      LLRClear(r.vds, 0, 0, 4, 2);
      check(0, 4);
      std::fill(r.buffer.begin(), r.buffer.end(), 0);
      LLRClear(r.vds, 1, 0, 3, 2);
      check(1, 3);
    }
}

TEST(LLRPrimitivesTest, BottomUpRasterPutsPixelZeroAtTheHighestRow) {
  PackedRaster r(4, 3, Layout(4, false, false, 1));
  ASSERT_LT(r.vds->stride, 0);
  EXPECT_EQ(r.vds->firstRow, r.buffer.data() + 2 * 16);
  OMXSetRgbColor(r.vds, 0x11, 0x22, 0x33);
  LLRPutPixel(r.vds, 0, 0);
  EXPECT_EQ(r.buffer[32], 0x33);
  // The whole raster: every byte of the buffer, none outside (ASan).
  LLRClear(r.vds, 0, 0, 3, 2);
  for (size_t i = 0; i < r.buffer.size(); ++i) EXPECT_EQ(r.buffer[i], i % 4 == 3 ? 0 : 255) << i;
}

TEST(LLRPrimitivesTest, PutImageRepeatsSourcePixelsAndStaysInTheClip) {
  MemRaster r(8, 8);
  const uint8_t red[4] = {10, 20, 30, 40}, green[4] = {1, 2, 3, 4}, blue[4] = {5, 6, 7, 8};
  LLRPutImage(r.vds, red, green, blue, 0, 0, 2, 2, 1, 1, 0.5, 0.5);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool in = x >= 1 && x <= 4 && y >= 1 && y <= 4;
      const uint8_t want = in ? red[((y - 1) / 2) * 2 + (x - 1) / 2] : 0;
      EXPECT_EQ(r.Red(x, y), want) << x << "," << y;
    }
  EXPECT_EQ(r.vds->planes[1][4 + 4 * 8], 4);
  std::memset(r.vds->planes[0], 0, 64);
  r.vds->clipX0 = 2;
  r.vds->clipY1 = 3;
  LLRPutImage(r.vds, red, green, blue, 0, 0, 2, 2, 1, 1, 0.5, 0.5);
  EXPECT_EQ(r.Drawn(), Block(2, 1, 4, 2));
}

}  // namespace llrprims_test
