// Wide polylines: where thin lines give way to filled pieces, and the
// pixels caps and joins add.

#include "base/omxrst/memdevice.h"

#include "base/omxrst/drawing.h"
#include "base/omxrst/llrgeometry.h"
#include "memraster.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace memline_test {

namespace {

using memraster::Block;
using memraster::MemRaster;
using memraster::Pixel;

// Pen settings for one polyline, handed unchanged to the device setters. As the cases below show,
// end 0 is flat, 1 round and 2 square, while join 0 is a mitre, 1 a bevel and 2 round.
struct Stroke {
  double width;
  int end;
  int join;
};

// Each call draws on a fresh raster, so two results can be compared as plain sets of pixels.
std::set<Pixel> Draw(const std::vector<GDBVertex>& line, Stroke s, int size = 40) {
  MemRaster r(size, size);
  OMXSetWidth(r.vds, s.width);
  OMXSetEndStyle(r.vds, s.end);
  OMXSetJoinStyle(r.vds, s.join);
  OMXLine(r.vds, line.data(), static_cast<int>(line.size()));
  return r.Drawn();
}

std::set<Pixel> Disc(int r, int cx, int cy) {
  MemRaster raster(40, 40);
  LLRFilledEllipse(raster.vds, r, r, cx, cy);
  return raster.Drawn();
}

std::set<Pixel> Union(std::set<Pixel> a, const std::set<Pixel>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

}  // namespace

TEST(MEMLineTest, CapsOfAStraightLine) {
  const std::vector<GDBVertex> line = {{10, 10, 0}, {20, 10, 0}};
  struct Case {
    const char* what;
    Stroke stroke;
    std::set<Pixel> expected;
  };
  // A width of 4 around y = 10 spans 8 to 12, which holds the centres of rows 8 to 11; x from 10
  // to 20 gives columns 10 to 19. Square caps add half the width at both ends, hence 8 to 21. The
  // thin line also draws its end pixel, column 20.
  const std::vector<Case> cases = {
      {"1.99 pixels: one-pixel steps", {1.99, 0, 0}, Block(10, 10, 20, 10)},
      {"2.0 pixels: a quadrilateral", {2.0, 0, 0}, Block(10, 9, 19, 10)},
      {"flat caps", {4, 0, 0}, Block(10, 8, 19, 11)},
      {"square caps", {4, 2, 0}, Block(8, 8, 21, 11)},
      {"round caps", {4, 1, 0}, Union(Union(Block(10, 8, 19, 11), Disc(2, 10, 10)), Disc(2, 20, 10))},
  };
  for (const Case& c : cases) EXPECT_EQ(Draw(line, c.stroke), c.expected) << c.what;
  EXPECT_TRUE(Draw({{10, 10, 0}}, {4, 0, 0}).empty()) << "one vertex draws nothing";
}

TEST(MEMLineTest, JoinsFillTheirCorners) {
  const std::vector<GDBVertex> corner = {{10, 10, 0}, {20, 10, 0}, {20, 20, 0}};
  const std::set<Pixel> mitre = Draw(corner, {4, 0, 0});
  const std::set<Pixel> bevel = Draw(corner, {4, 0, 1});
  // The outer corner of the offset edges is (22, 8).
  EXPECT_TRUE(mitre.count({21, 8}));
  EXPECT_FALSE(bevel.count({21, 8}));
  // The two segments leave the 2 by 2 square from (20, 8) to (21, 9) uncovered. The mitre fills it
  // and the bevel does not, so adding the square must make them equal.
  EXPECT_EQ(Union(bevel, Block(20, 8, 21, 9)), mitre);
  const std::set<Pixel> round = Draw(corner, {4, 0, 2});
  // The bevel is added to both sides so that a bevel pixel absent from the round join does not
  // matter.
  EXPECT_EQ(Union(bevel, Disc(2, 20, 10)), Union(round, bevel));

  // A turn so sharp that the mitre would run past 10 widths is bevelled.
  const std::vector<GDBVertex> sharp = {{5, 10, 0}, {30, 10, 0}, {5, 11, 0}};
  // The edges meet at about 0.04 radians, so a mitre would reach some 100 pixels past (30, 10).
  const std::set<Pixel> spike = Draw(sharp, {4, 0, 0}, 80);
  EXPECT_EQ(spike, Draw(sharp, {4, 0, 1}, 80));
  for (Pixel p : spike) EXPECT_LE(p.first, 32);
}

TEST(MEMLineTest, ClosedSquareIsMitredAtEveryCorner) {
  const std::vector<GDBVertex> square = {{10, 10, 0}, {30, 10, 0}, {30, 30, 0}, {10, 30, 0}, {10, 10, 0}};
  const std::set<Pixel> drawn = Draw(square, {4, 0, 0});
  // Edges of width 4 centred on 10 and 30 cover 8 to 11 and 28 to 31. Flat ends would leave the
  // corner at (8, 8) open, so the full frame shows that the closing vertex is joined too.
  std::set<Pixel> frame = Block(8, 8, 31, 31);
  for (Pixel p : Block(12, 12, 27, 27)) frame.erase(p);
  EXPECT_EQ(drawn, frame);
}

TEST(MEMLineTest, RepeatedFirstVertexChangesNothingWithBevels) {
  const std::vector<GDBVertex> plain = {{10, 10, 0}, {20, 10, 0}, {25, 20, 0}};
  const std::vector<GDBVertex> repeated = {{10, 10, 0}, {10, 10, 0}, {20, 10, 0}, {25, 20, 0}};
  for (int end : {0, 1, 2}) EXPECT_EQ(Draw(repeated, {4, end, 1}), Draw(plain, {4, end, 1})) << "end style " << end;
}

}  // namespace memline_test
