// The memory device: the vector transform, thinning, pattern cells,
// clipping, sizes, packed layouts and images, opened through the device
// registry as a caller would.

#include "base/omxrst/memdevice.h"

#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/llrgeometry.h"
#include "base/omxrst/llrprims.h"
#include "base/omxrst/pixmap.h"
#include "memraster.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace memdevice_test {

namespace {

using memraster::Block;
using memraster::MemRaster;
using memraster::Pixel;

// The count goes in as the number of vertices and comes back as the number kept. The result is
// copied at once and not freed, as the buffer it lies in is not the caller's.
std::vector<GDBVertex> Scaled(VDS_t* vds, std::vector<GDBVertex> in) {
  int count = static_cast<int>(in.size());
  const GDBVertex* out = MEMScaleVector(vds, in.data(), &count);
  return std::vector<GDBVertex>(out, out + count);
}

std::vector<std::pair<double, double>> XY(const std::vector<GDBVertex>& v) {
  std::vector<std::pair<double, double>> out;
  for (const GDBVertex& p : v) out.push_back({p.x, p.y});
  return out;
}

// Mask bits of the whole raster as pixels.
std::set<Pixel> MaskPixels(const VDS_t* vds) {
  // Asks for one bit at a time, so the tests can compare masks without knowing how the bits are
  // packed.
  std::set<Pixel> out;
  for (int y = 0; y < vds->pixHeight; ++y)
    for (int x = 0; x < vds->pixWidth; ++x)
      if (LLRMaskBit(vds, x, y)) out.insert({x, y});
  return out;
}

}  // namespace

TEST(MEMDeviceTest, VerticesMapToPixelsWithYDownwards) {
  MemRaster r(100, 100);
  // With scaling on, y is turned over against the raster height: 100 - 20 is 80. With it off,
  // vertices pass through unchanged, fractions included.
  r.vds->scaling = 1;
  EXPECT_EQ(XY(Scaled(r.vds, {{10, 20, 0}})), (std::vector<std::pair<double, double>>{{10, 80}}));
  r.vds->scaling = 0;
  EXPECT_EQ(XY(Scaled(r.vds, {{10.5, 20.25, 0}})), (std::vector<std::pair<double, double>>{{10.5, 20.25}}));
  // Pattern cells sit their vertices a quarter pixel past whole pixels.
  r.vds->scaling = 1;
  r.vds->cellMode = 1;
  r.vds->pixHeight = 0;
  // The expected values fit adding a quarter, rounding down and adding a quarter again: 3.6 gives
  // 3.85, then 3, then 3.25, while 3.8 gives 4.05 and ends at 4.25. Rounding goes down for
  // negative values too, so -3.6 becomes -3.75 and not -2.75.
  const std::vector<GDBVertex> cell = Scaled(r.vds, {{3.6, 0, 0}, {3.8, 0, 0}, {-3.6, 0, 0}});
  EXPECT_EQ(cell[0].x, 3.25);
  EXPECT_EQ(cell[1].x, 4.25);
  EXPECT_EQ(cell[2].x, -3.75);
  r.vds->cellMode = 0;
  // The height was set to 0 above to take the y turn out of the sums; the raster gets its real
  // size back before it is destroyed.
  r.vds->pixHeight = 100;
}

TEST(MEMDeviceTest, ThinningDropsNearAndCollinearVertices) {
  MemRaster r(100, 100);
  r.vds->scaling = 1;
  r.vds->speed = 0;
  r.vds->pixHeight = 0;  // y' = -y: keeps the expected values readable
  auto thinned = [&r](std::vector<GDBVertex> in) {
    std::vector<std::pair<double, double>> out;
    for (const GDBVertex& p : Scaled(r.vds, in)) out.push_back({p.x, -p.y});
    return out;
  };
  using XYs = std::vector<std::pair<double, double>>;
  // The second vertex is less than a pixel from the first and is dropped.
  EXPECT_EQ(thinned({{0, 0, 0}, {0.5, 0.5, 0}, {5, 0, 0}}), (XYs{{0, 0}, {5, 0}}));
  // (5, 0) lies on the line from (0, 0) to (10, 0) and goes; (10, 0) stays because the line turns
  // there.
  EXPECT_EQ(thinned({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 5, 0}}), (XYs{{0, 0}, {10, 0}, {10, 5}}));
  // With any low speed bit nothing is thinned.
  r.vds->speed = 1;
  EXPECT_EQ(thinned({{0, 0, 0}, {0.5, 0.5, 0}, {5, 0, 0}}).size(), 3u);
}

TEST(MEMDeviceTest, PatternCellIsSizedAndTheStateComesBack) {
  MemRaster r(50, 40);
  VDS_t* vds = r.vds;
  vds->scaling = 1;
  // The scales, origin and clip edges get values of their own here, so that a field which is not
  // put back after the pattern shows up below.
  OMXSetRep2PixScale(vds, 10);
  OMXSetVec2PixScale(vds, 2, 3);
  const double origin[2] = {7, 8};
  OMXSetOrigin(vds, origin);
  vds->clipX0 = 4;
  vds->clipY1 = 30;
  // A plain copy of the struct: it holds the values of the fields, and shares whatever the
  // pointers in it point to.
  const VDS_t before = *vds;

  const double extent[4] = {0, 0, 2, 1};
  // Drawing the cell happens between the two calls, with the device's
  // state switched to the cell.
  struct Seen {
    int32_t width, height;
    double rep2pix;
    OMXPixelFunc pp;
  } seen{};
  // The hook below has to be a plain function pointer, so its lambda can capture nothing. It
  // reaches the local record through this static pointer instead.
  static Seen* gSeen;
  gSeen = &seen;
  OMXDeviceFuncs_t* funcs = vds->funcs;
  auto* savedEnd = funcs->EndPattern;
  // Looks at the device at the last moment of the definition: MEMEndPattern puts the old state
  // back, so the values must be read before it is called.
  funcs->EndPattern = [](VDS_t* v) {
    *gSeen = {v->pixWidth, v->pixHeight, v->rep2pix, v->pp};
    return MEMEndPattern(v);
  };
  // A size of 1.0 at 10 pixels per unit makes a cell 10 pixels wide. The extent is 2 units across,
  // so the drawing inside runs at 10 / 2, or 5 pixels per unit.
  ASSERT_EQ(OMXSetPattern(vds, 1, 1.0, extent, nullptr, nullptr, 0, 0), 0);
  ASSERT_TRUE(vds->pattern);
  EXPECT_EQ(vds->pattern->cellState[LLR_CELL_WIDTH], 10);
  EXPECT_EQ(vds->pattern->cellState[LLR_CELL_HEIGHT], 10);
  // The width again in thousandths of a pixel.
  EXPECT_EQ(vds->pattern->cellState[LLR_CELL_WIDTH1000], 10000);
  OMXEndPattern(vds);
  // Put back at once, because the hook writes through a pointer to a local of this test.
  funcs->EndPattern = savedEnd;
  EXPECT_EQ(seen.width, 10);
  EXPECT_EQ(seen.height, 10);
  EXPECT_EQ(seen.rep2pix, 5.0) << "drawn at 5 pixels per unit";
  EXPECT_EQ(seen.pp, LLRPPPatternCell);

  // From here the device must be as it was before the definition; what stays changed is the pixel
  // function, which now fills with the pattern.
  EXPECT_EQ(vds->pixWidth, before.pixWidth);
  EXPECT_EQ(vds->pixHeight, before.pixHeight);
  EXPECT_EQ(vds->rep2pix, before.rep2pix);
  EXPECT_EQ(vds->vec2pixX, before.vec2pixX);
  EXPECT_EQ(vds->vec2pixY, before.vec2pixY);
  EXPECT_EQ(vds->originX, before.originX);
  EXPECT_EQ(vds->originY, before.originY);
  EXPECT_EQ(vds->clipX0, before.clipX0);
  EXPECT_EQ(vds->clipY1, before.clipY1);
  EXPECT_EQ(vds->maskOn, before.maskOn);
  EXPECT_EQ(vds->outsideArea, before.outsideArea);
  EXPECT_EQ(vds->cc, before.cc);
  EXPECT_EQ(vds->cellMode, 0);
  EXPECT_EQ(std::memcmp(&vds->color, &before.color, sizeof before.color), 0);
  EXPECT_EQ(vds->pp, LLRPPPattern24) << "the pattern fills from here on";
}

TEST(MEMDeviceTest, PatternsDrawTheirCellOrNothing) {
  struct Case {
    const char* what;
    double scale;
    double extent[4];
    size_t drawn;  // of a 20 x 20 square
  };
  // Both cases define their pattern successfully; the difference shows in the fill. 400 is the
  // whole 20 x 20 raster.
  const std::vector<Case> cases = {
      {"cell below 2 x 2 pixels fills solid", 1.0, {0, 0, 0.1, 0.1}, 400},
      {"zero scale draws nothing", 0.0, {0, 0, 2, 1}, 0},
  };
  for (const Case& c : cases) {
    MemRaster r(20, 20);
    ASSERT_EQ(OMXSetPattern(r.vds, 1, c.scale, c.extent, nullptr, nullptr, 0, 0), 0) << c.what;
    OMXEndPattern(r.vds);
    const std::vector<GDBVertex> square = {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}};
    OMXFilledPolygon(r.vds, square.data(), 4);
    EXPECT_EQ(r.Drawn().size(), c.drawn) << c.what;
  }
  // A cell drawn with a symbol shows through the fill where the symbol is.
  MemRaster r(20, 20);
  r.vds->scaling = 1;
  // Makes the unit cell 4 x 4 pixels.
  OMXSetRep2PixScale(r.vds, 4);
  const double unit[4] = {0, 0, 1, 1};
  ASSERT_EQ(OMXSetPattern(r.vds, 1, 1.0, unit, nullptr, nullptr, 0, 0), 0);
  const std::vector<GDBVertex> half = {{0, 0, 0}, {0.5, 0, 0}, {0.5, 1, 0}, {0, 1, 0}};
  // Drawn while the definition is open, so it goes into the cell and not onto the raster. It
  // covers the left half, 2 x 4 pixels.
  OMXFilledPolygon(r.vds, half.data(), 4);
  OMXEndPattern(r.vds);
  // The square below is given in pixels, so scaling is switched off. 20 x 20 pixels hold 25 cells
  // with 8 pixels drawn in each, which makes 200.
  r.vds->scaling = 0;
  const std::vector<GDBVertex> square = {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}};
  OMXFilledPolygon(r.vds, square.data(), 4);
  EXPECT_EQ(r.Drawn().size(), 200u) << "half of every 4 x 4 cell";
}

TEST(MEMDeviceTest, PatternDefinitionsDoNotNestNorOutliveTheirContext) {
  const double extent[4] = {0, 0, 2, 1};
  {
    MemRaster first(20, 20);
    ASSERT_EQ(OMXSetPattern(first.vds, 1, 1.0, extent, nullptr, nullptr, 0, 0), 0);
    MemRaster second(20, 20);
    // The open definition is shared by all devices, not kept per device: a second device is
    // refused with 1 while the first is still drawing its cell.
    EXPECT_EQ(OMXSetPattern(second.vds, 1, 1.0, extent, nullptr, nullptr, 0, 0), 1) << "one definition at a time";
    EXPECT_EQ(first.vds->cellMode, 1) << "the open definition goes on";
  }  // the first context closes with its definition open
  MemRaster next(20, 20);
  // Succeeds only if destroying the first context also gave up its unfinished definition.
  EXPECT_EQ(OMXSetPattern(next.vds, 1, 1.0, extent, nullptr, nullptr, 0, 0), 0);
  OMXEndPattern(next.vds);
  EXPECT_EQ(next.vds->pixWidth, 20);
}

TEST(MEMDeviceTest, RectangleClipCoversTheCornersPixels) {
  MemRaster r(100, 100);
  r.vds->scaling = 1;
  OMXInitClip(r.vds);
  // The edges are widened to whole pixels and y is turned over: 100 - 9.5 is 90.5, which goes down
  // to 90, while 9.5 in x goes up to 10.
  OMXRectClip(r.vds, 0, 0, 9.5, 9.5);
  EXPECT_EQ(r.vds->clipX0, 0);
  EXPECT_EQ(r.vds->clipX1, 10);
  EXPECT_EQ(r.vds->clipY0, 90);
  EXPECT_EQ(r.vds->clipY1, 100);
}

TEST(MEMDeviceTest, RegionClipsCombineIntoTheMask) {
  const std::vector<GDBVertex> triangle = {{2, 2, 0}, {18.3, 2, 0}, {2, 17.9, 0}};
  const std::vector<GDBVertex> square = {{8, 0, 0}, {20, 0, 0}, {20, 20, 0}, {8, 20, 0}};
  // An independent even-odd test to compare with: it counts the edges crossed to the right of the
  // point. An edge counts only if its ends lie on different sides of py, so a level edge is
  // skipped and the division is never by zero.
  auto inside = [](const std::vector<GDBVertex>& v, double px, double py) {
    bool in = false;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++)
      if ((v[i].y > py) != (v[j].y > py) && px < v[j].x + (py - v[j].y) * (v[i].x - v[j].x) / (v[i].y - v[j].y))
        in = !in;
    return in;
  };
  MemRaster fresh(20, 20);
  // Code 1 keeps what the mask and the region have in common. On a new device the mask holds
  // nothing yet, so the result is empty, yet masking is on.
  ASSERT_EQ(OMXClip(fresh.vds, triangle.data(), 3, 1), 1);
  EXPECT_TRUE(MaskPixels(fresh.vds).empty()) << "intersection with an empty mask";
  EXPECT_EQ(fresh.vds->maskOn, 1);

  MemRaster r(20, 20);
  // Code 2 puts the triangle into the mask, which gives the following intersection something to
  // work on.
  OMXClip(r.vds, triangle.data(), 3, 2);
  OMXClip(r.vds, square.data(), 4, 1);
  std::set<Pixel> common;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      if (inside(triangle, x + 0.5, y + 0.5) && inside(square, x + 0.5, y + 0.5)) common.insert({x, y});
  ASSERT_FALSE(common.empty());
  EXPECT_EQ(MaskPixels(r.vds), common);
  // Drawing now lands only in the common part.
  const std::vector<GDBVertex> all = {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}};
  OMXFilledPolygon(r.vds, all.data(), 4);
  EXPECT_EQ(r.Drawn(), common);
  // Codes outside 1 to 4 are refused and the mask stays.
  const std::vector<uint8_t> kept(r.vds->mask, r.vds->mask + 51);
  for (int code : {0, 5, -1}) {
    EXPECT_EQ(OMXClip(r.vds, all.data(), 4, code), 0) << code;
    EXPECT_EQ(std::vector<uint8_t>(r.vds->mask, r.vds->mask + 51), kept) << code;
  }
}

// A device clipped anew, shape after shape, keeps its mask's buffer: each
// new clip must leave the same mask and drawing as on a fresh device,
// whatever the clips before it set (the whole outside, rings with holes, a
// mask given whole).
TEST(MEMDeviceTest, EachNewClipMasksAsOnAFreshDevice) {
  const std::vector<GDBVertex> triangle = {{2, 2, 0}, {18.3, 2, 0}, {2, 17.9, 0}};
  const std::vector<GDBVertex> square = {{8, 0, 0}, {20, 0, 0}, {20, 20, 0}, {8, 20, 0}};
  const std::vector<GDBVertex> hole = {{10, 4, 0}, {16, 4, 0}, {16, 10, 0}, {10, 10, 0}};
  const std::vector<GDBVertex> low = {{0, 0, 0}, {20, 0, 0}, {20, 3, 0}, {0, 3, 0}};
  const std::vector<GDBVertex> all = {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}};
  struct Clip {
    const std::vector<GDBVertex>* ring;
    int code;
  };
  const std::vector<std::vector<Clip>> shapes = {
      {{&triangle, 2}}, {{&low, 2}}, {{&square, 2}, {&hole, 3}}, {{&all, 2}, {&triangle, 1}},
      {{&low, 2}},      {},  // a mask given whole, below
      {{&hole, 2}}};
  // Bytes with mixed bits, so that the given mask is neither full nor empty.
  const std::vector<uint8_t> given(51, 0xa5);
  // An empty clip list stands for the mask given whole. The fill afterwards covers the raster, so
  // what is drawn shows the mask at work.
  auto apply = [&](VDS_t* vds, size_t k) {
    if (shapes[k].empty()) OMXSetClippingMask(vds, given.data());
    for (const Clip& c : shapes[k]) OMXClip(vds, c.ring->data(), static_cast<int>(c.ring->size()), c.code);
    OMXFilledPolygon(vds, all.data(), 4);
  };
  // Lives outside the loop on purpose: the same device and mask buffer go through all the shapes,
  // while its counterpart is made anew for each.
  MemRaster reused(20, 20);
  for (size_t k = 0; k < shapes.size(); ++k) {
    SCOPED_TRACE(k);
    OMXInitClip(reused.vds);
    // Each plane holds 20 * 20 bytes. They are wiped so that pixels drawn for the previous shape
    // do not count for this one.
    std::memset(reused.vds->planes[0], 0, 400);
    std::memset(reused.vds->planes[1], 0, 400);
    std::memset(reused.vds->planes[2], 0, 400);
    apply(reused.vds, k);
    MemRaster fresh(20, 20);
    apply(fresh.vds, k);
    EXPECT_EQ(MaskPixels(reused.vds), MaskPixels(fresh.vds));
    EXPECT_EQ(reused.Drawn(), fresh.Drawn());
  }
}

TEST(MEMDeviceTest, HugeMasksAreIndexedIn64Bits) {
  // 50,000 x 50,000 pixels: 2.5e9 mask bits, beyond any 32-bit index. No
  // planes, so only the mask is allocated, and only its last rows touched.
  RegisterOMXDevice();
  VDS_t* vds = OMXCreateVDS();
  ASSERT_EQ(OMXOpenDevice(vds, "Memory", 50000, 50000, 0, static_cast<uint8_t*>(nullptr)), 1);
  vds->scaling = 0;
  const std::vector<GDBVertex> corner = {{49990, 49990, 0}, {50000, 49990, 0}, {50000, 50000, 0}};
  ASSERT_EQ(OMXClip(vds, corner.data(), 3, 2), 1);
  // The triangle covers the part where x is greater than y, so this pixel is inside and (49991,
  // 49998) is outside. Its bit index is 49995 * 50000 + 49999, or 2499799999, above the signed
  // 32-bit limit of 2147483647.
  EXPECT_TRUE(LLRMaskBit(vds, 49999, 49995));
  EXPECT_FALSE(LLRMaskBit(vds, 49991, 49998));
  EXPECT_FALSE(LLRMaskBit(vds, 49999, 10)) << "a wrapped index would land near the top";
  OMXDestroyVDS(vds);
}

TEST(MEMDeviceTest, SizesFollowOpenAndSetMedia) {
  RegisterOMXDevice();
  VDS_t* vds = OMXCreateVDS();
  // The last argument turns the raster on its side, so 200 by 100 opens as 100 wide and 200 high.
  // OMXSetMedia below takes its sizes as given.
  ASSERT_EQ(OMXOpenDevice(vds, "Memory", 200, 100, 1), 1);
  EXPECT_EQ(vds->pixWidth, 100);
  EXPECT_EQ(vds->pixHeight, 200);
  EXPECT_STREQ(OMXGetDevName(vds), "Memory");
  EXPECT_EQ(OMXGetDeviceCaps(vds), 5u);
  OMXSetMedia(vds, 300, 150, static_cast<uint8_t*>(nullptr), static_cast<uint8_t*>(nullptr),
              static_cast<uint8_t*>(nullptr));
  EXPECT_EQ(vds->pixWidth, 300);
  EXPECT_EQ(vds->pixHeight, 150);
  EXPECT_EQ(vds->clipX1, 300);
  EXPECT_EQ(vds->clipY1, 150);
  // The owned planes follow: the last pixel is writable (ASan).
  LLRClear(vds, 0, 0, 299, 149);
  EXPECT_EQ(vds->planes[2][300 * 150 - 1], 255);
  OMXDestroyVDS(vds);
}

TEST(MEMDeviceTest, PreferredLayoutChoosesThePackedSet) {
  struct Case {
    int tables;
    int bytes;
    OMXPixelFunc plain;
  };
  // With tables, 4 and 1 bytes per pixel have a packed form; without them, 4, 3 and 2 do. Other
  // combinations stay with the plain three-plane function.
  const std::vector<Case> cases = {
      {1, 4, LLRPPNative32}, {1, 1, LLRPPNative8},  {1, 2, LLRPP24},       {1, 3, LLRPP24},
      {0, 4, LLRPPNative32}, {0, 3, LLRPPNative24}, {0, 2, LLRPPNative16}, {0, 1, LLRPP24},
  };
  for (const Case& c : cases) {
    MemRaster r(6, 4);
    PMHPreferPixmap layout{};
    layout.bytesPerPixel = c.bytes;
    layout.useTables = c.tables;
    layout.rowAlignment = 4;
    layout.rowsTopDown = 1;
    MEMSetPrefered(r.vds, &layout);
    EXPECT_EQ(r.vds->ppNormal, c.plain) << c.tables << "/" << c.bytes;
    EXPECT_EQ(r.vds->pp, c.plain);
    EXPECT_EQ(r.vds->clipOr, LLRClipOr) << "the combinators stay";
    if (c.plain != LLRPP24) {
      // Rows are padded to a multiple of 4 bytes: 6 pixels of 3 bytes are 18, stored as 20, and 6
      // of 1 byte are stored as 8.
      EXPECT_EQ(r.vds->stride, (6 * c.bytes + 3) / 4 * 4);
      // The device's own buffer holds the packed rows: the last pixel of
      // the last row is writable (ASan).
      LLRClear(r.vds, 0, 0, 5, 3);
      LLRPutPixel(r.vds, 5, 3);
    }
    // The device keeps a pointer to the layout, which is destroyed before the raster because it
    // was declared later. The pointer is cleared so that it does not dangle meanwhile.
    r.vds->preferred = nullptr;
  }
}

TEST(MEMDeviceTest, ImagesDrawOnlyWithTheImageSpeedBit) {
  const uint8_t red[4] = {10, 20, 30, 40}, green[4] = {}, blue[4] = {};
  MemRaster r(4, 4);
  r.vds->scaling = 1;
  // 7 sets the three lower bits and leaves out bit 8, which is the one that allows images. The
  // call then returns 0 and draws nothing.
  r.vds->speed = 7;
  EXPECT_EQ(OMXPutImage(r.vds, red, green, blue, 2, 2, 0, 4, 0, 4), 0);
  EXPECT_TRUE(r.Drawn().empty());
  r.vds->speed = 8;
  // The 2 x 2 source is spread over 4 x 4 pixels, so each source pixel covers a 2 x 2 block and
  // the four corners show the four red values.
  EXPECT_EQ(OMXPutImage(r.vds, red, green, blue, 2, 2, 0, 4, 0, 4), 1);
  // Rows count from the top: the first source row fills the top half.
  EXPECT_EQ(r.Red(0, 0), 10);
  EXPECT_EQ(r.Red(3, 0), 20);
  EXPECT_EQ(r.Red(0, 3), 30);
  EXPECT_EQ(r.Red(3, 3), 40);
}

}  // namespace memdevice_test
