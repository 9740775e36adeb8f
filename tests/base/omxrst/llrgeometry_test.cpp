// The raster drawing entry points: which pixels lines, ellipses, glyphs,
// clears and filled polygons touch, against the clip rectangle and mask.

#include "base/omxrst/llrgeometry.h"

#include "base/omxrst/colors.h"
#include "memraster.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

namespace llrgeometry_test {

namespace {

using memraster::Block;
using memraster::MemRaster;
using memraster::Pixel;

// Every pixel of the line by plain stepping from its start, kept when
// inside the rectangle: the oracle for lines whose start is clipped away.
std::set<Pixel> SteppedLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int cx0, int cy0, int cx1, int cy1) {
  std::set<Pixel> out;
  const int64_t dx = std::llabs(x1 - x0), dy = std::llabs(y1 - y0);
  const int64_t sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  const bool xMajor = dy < dx;
  const int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  // The sign of d decides whether the next step also moves along the minor axis. With equal
  // extents d never turns negative, so every step is diagonal.
  int64_t d = 2 * minor - major, x = x0, y = y0;
  for (int64_t i = 0;; ++i) {
    // The upper clip bounds are exclusive: a clip from 10 to 30 keeps 10 to 29.
    if (x >= cx0 && x < cx1 && y >= cy0 && y < cy1) out.insert({static_cast<int>(x), static_cast<int>(y)});
    // Leaving only after the pixel was tested keeps the end point in the set, and a line of no
    // length still gives one pixel.
    if (i == major) break;
    if (xMajor)
      x += sx;
    else
      y += sy;
    if (d < 0) {
      d += 2 * minor;
    } else {
      d += 2 * (minor - major);
      if (xMajor)
        y += sy;
      else
        x += sx;
    }
  }
  return out;
}

}  // namespace

// Here the major extent is 5 and the minor 2, so the decision value runs -1, 3, -3, 1, -5, -1. It
// is 3 at x = 1 and 1 at x = 3, and y rises on the steps after those two.
TEST(LLRGeometryTest, ThinLineSteps) {
  MemRaster r(10, 10);
  LLRThinLine(r.vds, 0, 0, 5, 2);
  EXPECT_EQ(r.Drawn(), (std::set<Pixel>{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}));
}

// A line entering the clip from far away must continue with the decision value that stepping from
// its true start would have reached. Restarting it at the clip edge would move some pixels by one,
// which the comparison with SteppedLine shows.
TEST(LLRGeometryTest, ClippedStartsDrawTheSamePixelsInEveryOctant) {
  struct Case {
    int x0, y0, x1, y1;
  };
  // Starts far outside in all eight directions, ends inside or across.
  const std::vector<Case> cases = {
      {-100000, -37001, 25, 21}, {100003, -41000, 14, 26},  {-99999, 52000, 27, 13}, {120001, 70007, 11, 12},
      {-31000, -100000, 22, 27}, {44000, -100001, 12, 29},  {-27000, 99998, 28, 11}, {29999, 100000, 13, 14},
      {-100000, 20, 100000, 23}, {21, -100000, 18, 100000}, {-5, 40, 45, -3},        {45, 45, -7, -6},
  };
  for (const Case& c : cases) {
    MemRaster r(40, 40);
    r.vds->clipX0 = 10;
    r.vds->clipY0 = 10;
    r.vds->clipX1 = 30;
    r.vds->clipY1 = 30;
    LLRThinLine(r.vds, c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(r.Drawn(), SteppedLine(c.x0, c.y0, c.x1, c.y1, 10, 10, 30, 30))
        << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
  }
  // Passing above the top left corner: the box overlaps, no pixel is in.
  MemRaster r(40, 40);
  // Every pixel of this diagonal has x + y = 15, while the nearest clip corner (10, 10) already
  // needs 20.
  r.vds->clipX0 = r.vds->clipY0 = 10;
  LLRThinLine(r.vds, 0, 15, 15, 0);
  EXPECT_TRUE(r.Drawn().empty());
}

TEST(LLRGeometryTest, EllipsesReachTheirRadii) {
  MemRaster small(20, 20);
  // The radii come first and the centre after them: radius 1 around (10, 10) leaves just the four
  // direct neighbours.
  LLREllipse(small.vds, 1, 1, 10, 10);
  EXPECT_EQ(small.Drawn(), (std::set<Pixel>{{10, 9}, {9, 10}, {11, 10}, {10, 11}}));

  MemRaster circle(30, 30);
  LLREllipse(circle.vds, 5, 5, 15, 15);
  const std::set<Pixel> ring = circle.Drawn();
  for (Pixel p : {Pixel{10, 15}, Pixel{20, 15}, Pixel{15, 10}, Pixel{15, 20}}) EXPECT_TRUE(ring.count(p));
  for (Pixel p : ring) EXPECT_TRUE(std::abs(p.first - 15) <= 5 && std::abs(p.second - 15) <= 5);
  EXPECT_FALSE(ring.count({15, 15}));

  MemRaster disc(30, 30);
  LLRFilledEllipse(disc.vds, 5, 5, 15, 15);
  const std::set<Pixel> filled = disc.Drawn();
  for (Pixel p : ring) EXPECT_TRUE(filled.count(p)) << "the outline is inside the disc";
  EXPECT_TRUE(filled.count({15, 15}));
  // Clipped on the left, what stays is the same.
  MemRaster clipped(30, 30);
  // The clip edge runs through the centre column, so the rows of the disc must be cut at 15
  // without moving their right ends.
  clipped.vds->clipX0 = 15;
  LLRFilledEllipse(clipped.vds, 5, 5, 15, 15);
  std::set<Pixel> right;
  for (Pixel p : filled)
    if (p.first >= 15) right.insert(p);
  EXPECT_EQ(clipped.Drawn(), right);
}

TEST(LLRGeometryTest, GlyphColumnsFollowThePen) {
  MemRaster r(120, 20);
  const uint8_t bits[2] = {0xFF, 0x81};
  const LLRGlyph_t glyph{0, 8, 2, 0, bits};
  LLRDisplayGlyph(r.vds, &glyph, 100, 10);
  // With the pen at (100, 10) the first column lands at x = 101 and the two rows at y = 8 and 9.
  // 0xFF fills 101 to 108, and 0x81 has only its outer bits set, giving 101 and 108.
  std::set<Pixel> want = Block(101, 8, 108, 8);
  want.insert({101, 9});
  want.insert({108, 9});
  EXPECT_EQ(r.Drawn(), want);
  const LLRGlyph_t empty{0, 8, 2, 0, nullptr};
  LLRDisplayGlyph(r.vds, &empty, 10, 10);
  EXPECT_EQ(r.Drawn(), want);
}

TEST(LLRGeometryTest, ClearUsesTheBackgroundAndLeavesTheDrawingColour) {
  MemRaster r(12, 12);
  r.vds->backColor.c.byte[0] = 77;
  LLRClear(r.vds, 0, 0, 0, 10);
  EXPECT_TRUE(r.Drawn().empty()) << "a one-column rectangle clears nothing";
  // Both corners belong to the cleared rectangle, so 2 to 5 covers four columns and four rows.
  LLRClear(r.vds, 2, 2, 5, 5);
  EXPECT_EQ(r.Drawn(), Block(2, 2, 5, 5));
  EXPECT_EQ(r.Red(3, 3), 77);
  LLRThinLine(r.vds, 0, 8, 11, 8);
  EXPECT_EQ(r.Red(4, 8), 255) << "the line after a clear is in the drawing colour";
}

TEST(LLRGeometryTest, FilledPolygonHonoursTheMask) {
  const std::vector<GDBVertex> square = {{1, 1, 0}, {5, 1, 0}, {5, 5, 0}, {1, 5, 0}};
  MemRaster plain(8, 8);
  LLRFilledPolygon(plain.vds, square.data(), 4);
  // The far edges stay unfilled: corners at 1 and 5 cover 1 to 4, unlike the inclusive corners of
  // a clear.
  EXPECT_EQ(plain.Drawn(), Block(1, 1, 4, 4));

  MemRaster masked(8, 8);
  masked.vds->mask = static_cast<uint8_t*>(std::calloc(9, 1));
  // The mask holds one bit per pixel, high bit first, and at width 8 each row is one byte. 0x3C is
  // 00111100; the square ends at column 4, so only columns 2 to 4 are drawn.
  masked.vds->mask[2] = 0x3C;  // row 2, columns 2 to 5
  masked.vds->maskOn = 1;
  LLRFilledPolygon(masked.vds, square.data(), 4);
  EXPECT_EQ(masked.Drawn(), Block(2, 2, 4, 2));
  // Single pixels obey the mask too: the bit for (1, 1) is clear, so the drawn set does not grow.
  LLRPutPixel(masked.vds, 1, 1);
  EXPECT_EQ(masked.Drawn(), Block(2, 2, 4, 2));
}

}  // namespace llrgeometry_test
