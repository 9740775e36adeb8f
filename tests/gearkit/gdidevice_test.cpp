/*
 * Tests the GDI drawing devices, from their registration to the pixels they leave. One test walks
 * the device list and one calls the vertex conversion directly; the others open a memory context
 * through the GdiMem fixture, set colour, clip or pattern, draw, and then count or compare pixels.
 * Drawing coordinates have y going up, while the pixel vectors start with the top row, so a high y
 * is found at a low index. Tests that need dithering detach the alpha renderer before they draw.
 */
#include "gearkit/gdidevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/prndevice.h"
#include "gdifixture.h"
#include "platform/nw/nwgdi.h"
#include "platform/nw/nwtest.h"
#include "testsupport.h"

namespace gdidevice_test {

namespace {

std::string gTrace;
void KeepTrace(const char* text) { gTrace += text; }

TEST(GdiRegistration, NineDevicesInOrderWithTheirTables) {
  // The device list is shared by the whole process, so the registration runs in a fresh one;
  // devices registered by another test would otherwise upset the count and the order.
  IN_FRESH_PROCESS([] {
    GDIRegisterDevices();
    struct Case {
      const char* name;
      uint32_t kind;
      const char* description;
      bool drawsItself;  // the shared slots filled
    } cases[] = {
        {"Screen", 1, "Screen", true},
        {"GDIScreen", 17, "GDIScreen", true},
        {"GDIPRNScreen", 27, "GDIPRNScreen", true},
        {"GDI PostScript Level 2", 2, "GDI PostScript Level 2", true},
        {"GDIMEMDevice", 20, "GDIMEMDevice", true},
        {"GDIZYQDSK file", 26, "GDIZYQDSK file", false},
        {"GDITIFF file", 26, "GDITIFF file", false},
        {"GDI HPRTL", 26, "GDIZYQDSK3 file", false},
        {"GDIGDB file", 26, "GDI GDB Export File", false},
    };
    OMXDevice_t* d = OMXGetDeviceList();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      ASSERT_NE(d, nullptr);
      EXPECT_STREQ(d->name, c.name);
      EXPECT_EQ(d->caps, c.kind);
      EXPECT_STREQ(d->funcs->name, c.description);
      EXPECT_NE(d->funcs->Open, nullptr);
      if (c.drawsItself) {
        EXPECT_NE(d->funcs->Close, nullptr);
        EXPECT_NE(d->funcs->Flush, nullptr);
        EXPECT_NE(d->funcs->FilledPolygon, nullptr);
        EXPECT_NE(d->funcs->GetTextBox, nullptr);
      }
      // The four file devices close and flush through the PRN functions but draw with the GDI
      // ones. Only GDI HPRTL also takes its resolution from PRN, hence the comparison of two truth
      // values.
      if (c.kind == 26) {
        EXPECT_EQ(d->funcs->Close, PRNCloseDevice);
        EXPECT_EQ(d->funcs->Flush, PRNFlush);
        EXPECT_EQ(d->funcs->Redraw, GDIFileRedraw);
        EXPECT_EQ(d->funcs->FilledPolygon, GDIFilledPolygon);
        EXPECT_EQ(d->funcs->GetResolution == PRNGetResolution, std::string(c.name) == "GDI HPRTL");
      }
      d = d->next;
    }
    // Window slots only on the two screen devices.
    OMXDevice_t* list = OMXGetDeviceList();
    EXPECT_NE(list->funcs->LineWUX, nullptr);
    EXPECT_NE(list->next->funcs->LineWUX, nullptr);
    EXPECT_EQ(list->next->next->next->next->funcs->LineWUX, nullptr);
  });
}

TEST(GdiVertices, ConvertToDevicePixels) {
  VDS_t* v = OMXCreateVDS();
  v->pixHeight = 100;
  v->speed = 7;  // no closing step in these cases
  struct Case {
    int scaling, cell;
    GDBVertex in;
    NWPoint out;
  } cases[] = {
      {1, 0, {2.5, 10.2, 0}, {2, 90}},   {1, 0, {-0.5, 0, 0}, {-1, 100}}, {1, 1, {2.5, 10.2, 0}, {2, 90}},
      {1, 1, {-0.5, 0, 0}, {0, 100}},    {1, 1, {2.8, 0, 0}, {3, 100}},   {1, 0, {2.8, 0, 0}, {2, 100}},
      {0, 0, {10.9, -3.7, 0}, {10, -3}},
  };
  // With scaling on, y is turned over from the height of 100: 10.2 goes to 10 and then to 90.
  // Without cell mode x is rounded down, so -0.5 gives -1 and 2.8 gives 2. In cell mode x goes to
  // the nearest integer, and the halves tried go to the even one: 2.5 to 2, -0.5 to 0. With
  // scaling off, both are cut towards zero and y is not turned.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.in.x) + "," + std::to_string(c.in.y) + " cell " + std::to_string(c.cell));
    v->scaling = c.scaling;
    v->cellMode = c.cell;
    int n = 1;
    NWPoint* p = GDIVertsToPoints(v, &c.in, &n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(p[0].x, c.out.x);
    EXPECT_EQ(p[0].y, c.out.y);
  }
  v->scaling = 1;
  v->cellMode = 0;
  // Vertices on one pixel make one point.
  GDBVertex onePixel[3] = {{3.1, 4.1, 0}, {3.5, 4.6, 0}, {3.9, 4.2, 0}};
  int n = 3;
  GDIVertsToPoints(v, onePixel, &n);
  EXPECT_EQ(n, 1);
  // A closed ring is closed over its first side only with all speed bits.
  GDBVertex ring[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}};
  // The value 15 has all four bits set, and each of the others lacks one. With 15 the ring's
  // second vertex is added again as a fifth point, which is why x is 10 there.
  for (uint32_t speed : {15u, 14u, 13u, 11u, 7u}) {
    v->speed = speed;
    n = 4;
    NWPoint* p = GDIVertsToPoints(v, ring, &n);
    EXPECT_EQ(n, speed == 15 ? 5 : 4) << speed;
    if (speed == 15) {
      EXPECT_EQ(p[4].x, 10);
    }
  }
  // A long line grows the buffer; a short one after it keeps it.
  std::vector<GDBVertex> many(1025);
  // Each vertex has an x of its own, so no neighbours merge and the count stays 1025.
  for (int i = 0; i < 1025; ++i) many[i] = {double(i), double(i % 7), 0};
  n = 1025;
  GDIVertsToPoints(v, many.data(), &n);
  EXPECT_EQ(n, 1025);
  const int grown = GDIPointCapacity();
  EXPECT_GT(grown, 1025);
  n = 10;
  GDIVertsToPoints(v, many.data(), &n);
  EXPECT_EQ(GDIPointCapacity(), grown);
  OMXDestroyVDS(v);
}

TEST_F(GdiMem, ALineOnOnePixelDrawsNothing) {
  VDS_t* v = Open(8, 8);
  Clear(v, 255, 255, 255);
  OMXSetRgbColor(v, 0, 0, 0);
  GDBVertex line[2] = {{3.2, 3.2, 0}, {3.7, 3.9, 0}};
  OMXLine(v, line, 2);
  EXPECT_EQ(CountOf(Pixels(v), 0xFFFFFF), 64);
}

TEST_F(GdiMem, DitheredTransparencyPaintsTheBayerCells) {
  static const int kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                   {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                   {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                   {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
  struct Case {
    double transparency;
    uint32_t colour, background;
    int painted;  // cells in the colour
  } cases[] = {
      {0.0, 0x0000FF, 0xFFFFFF, 64},
      {0.5, 0x0000FF, 0xFFFFFF, 32},
      {1.0, 0x0000FF, 0xFFFFFF, 0},
      // White is keyed on black, so that it shows at all.
      {0.5, 0xFFFFFF, 0x000000, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.transparency);
    VDS_t* v = Open(8, 8);
    // Without this the context would blend the colour instead of choosing whole pixels, and no
    // exact count could be expected.
    GDIDetachRenderer(v);
    Clear(v, c.background >> 16, (c.background >> 8) & 255, c.background & 255);
    OMXSetRgbColor(v, c.colour >> 16, (c.colour >> 8) & 255, c.colour & 255);
    v->fillKind = OMX_FILL_TRANSPARENT;
    v->transparency = c.transparency;
    Rect(v, 0, 0, 8, 8);
    std::vector<uint32_t> px = Pixels(v);
    EXPECT_EQ(CountOf(px, c.colour), c.painted);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        if (c.painted == 32) {
          // The matrix holds each value from 0 to 63 once. At half transparency the cells below 32
          // are painted, which is 32 of the 64.
          EXPECT_EQ(px[y * 8 + x] == c.colour, kBayer[y][x] < 32) << x << "," << y;
        }
  }
}

TEST_F(GdiMem, WithTheAlphaRendererATranslucentFillBlends) {
  VDS_t* v = Open(4, 4);
  Clear(v, 255, 255, 255);
  OMXSetRgbColor(v, 255, 0, 0);
  OMXSetTransparency(v, 50);
  Rect(v, 0, 0, 4, 4);
  std::vector<uint32_t> px = Pixels(v);
  for (uint32_t p : px) {
    EXPECT_EQ(p >> 16, 255u);
    // Half red over white leaves red at 255 and brings green and blue to about 255 / 2 = 127.5;
    // the tolerance allows for rounding.
    EXPECT_NEAR(double((p >> 8) & 255), 128, 2);
    EXPECT_NEAR(double(p & 255), 128, 2);
  }
}

TEST_F(GdiMem, AnOversizedPatternIsRefusedAndTheFillIsPlain) {
  VDS_t* v = Open(8, 8);
  Clear(v, 255, 255, 255);
  OMXSetRgbColor(v, 0, 0, 255);
  // With an extent of 1 by 1, this scale asks for a pattern cell of 1101 pixels a side.
  OMXSetRep2PixScale(v, 1101);
  OMXSetVec2PixScale(v, 1, 1);
  DebugON();
  gTrace.clear();
  DebugHandler old = InstallDebugHandler(KeepTrace);
  const double extent[4] = {0, 0, 1, 1}, spacing[2] = {0, 0};
  EXPECT_EQ(OMXSetPattern(v, 1, 1, extent, nullptr, spacing, 0, 0), 1);
  InstallDebugHandler(old);
  DebugRESTORE();
  EXPECT_EQ(gTrace, "******  ERROR Set Pattern called Error Stop Pattern\n");
  Rect(v, 0, 0, 8, 8);
  EXPECT_EQ(CountOf(Pixels(v), 0x0000FF), 64);
}

TEST_F(GdiMem, ATiledPatternFollowsItsOrigin) {
  // A 4 x 4 cell with its lower-left 2 x 2 quarter painted.
  auto painted = [&](double originX) {
    VDS_t* v = Open(12, 12);
    Clear(v, 255, 255, 255);
    // The scale applies while the cell is drawn: the unit extent becomes 4 pixels and the 0.5
    // square becomes 2. It is set back to 1 before the fill, so that 12 units again cover the 12
    // pixels.
    OMXSetRep2PixScale(v, 4);
    const double extent[4] = {0, 0, 1, 1}, spacing[2] = {0, 0};
    EXPECT_EQ(OMXSetPattern(v, 1, 1, extent, nullptr, spacing, originX, 0), 0);
    OMXSetRgbColor(v, 0, 0, 0);
    Rect(v, 0, 0, 0.5, 0.5);
    OMXEndPattern(v);
    OMXSetRep2PixScale(v, 1);
    OMXSetVec2PixScale(v, 1, 1);
    const double origin[2] = {0, 0};
    OMXSetOrigin(v, origin);
    Rect(v, 0, 0, 12, 12);
    std::vector<uint32_t> px = Pixels(v);
    std::vector<bool> black;
    for (uint32_t p : px) black.push_back(p == 0);
    return black;
  };
  std::vector<bool> at0 = painted(0), at1 = painted(1);
  int count = 0;
  for (bool b : at0) count += b;
  // The picture holds nine cells of 4 by 4 with four black pixels each. An origin of 1 must shift
  // them by one pixel, so each pixel is compared with its left neighbour, starting at column 1.
  EXPECT_EQ(count, 36);  // a quarter of every cell
  for (int y = 0; y < 12; ++y)
    for (int x = 1; x < 12; ++x) EXPECT_EQ(at1[y * 12 + x], at0[y * 12 + x - 1]) << x << "," << y;
}

TEST_F(GdiMem, AFlatEllipseIsOnePixel) {
  VDS_t* v = Open(16, 16);
  Clear(v, 255, 255, 255);
  OMXSetRgbColor(v, 0, 0, 0);
  GDBVertex centre{8, 8, 0};
  OMXFilledEllipse(v, &centre, 6, 2);
  EXPECT_EQ(CountOf(Pixels(v), 0), 1);
  // This is drawn over the single pixel from before, which cannot account for a count above 20.
  OMXFilledEllipse(v, &centre, 6, 3);
  EXPECT_GT(CountOf(Pixels(v), 0), 20);
}

TEST_F(GdiMem, AnAreaDropsATwoPointRingAndKeepsItsHole) {
  for (bool renderer : {true, false}) {
    SCOPED_TRACE(renderer);
    VDS_t* v = Open(16, 16);
    if (!renderer) GDIDetachRenderer(v);
    Clear(v, 255, 255, 255);
    OMXSetRgbColor(v, 0, 0, 0);
    OMXStartArea(v);
    Rect(v, 1, 1, 15, 15);
    GDBVertex stroke[2] = {{2, 2, 0}, {14, 14, 0}};
    OMXFilledPolygon(v, stroke, 2);
    Rect(v, 5, 5, 11, 11);
    OMXEndArea(v);
    std::vector<uint32_t> px = Pixels(v);
    EXPECT_EQ(px[8 * 16 + 8], 0xFFFFFFu);  // the hole
    EXPECT_EQ(px[13 * 16 + 3], 0u);        // the ring around it
    // The outer square covers 14 * 14 = 196 pixels and the hole 6 * 6 = 36, leaving 160. A trace
    // of the two-point ring would change this number.
    EXPECT_EQ(CountOf(px, 0), 14 * 14 - 6 * 6);
  }
}

TEST_F(GdiMem, ClipModesCombineRegions) {
  // A first clip to the left half, then one to the top half in the mode.
  struct Case {
    int mode;
    bool leftTop, rightTop, leftBottom, rightBottom;
  } cases[] = {
      {1, true, false, false, false}, {2, true, true, true, false},  {3, false, true, true, false},
      {4, false, false, true, false}, {5, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    VDS_t* v = Open(8, 8);
    Clear(v, 255, 255, 255);
    GDBVertex left[4] = {{0, 0, 0}, {4, 0, 0}, {4, 8, 0}, {0, 8, 0}};
    GDBVertex top[4] = {{0, 4, 0}, {8, 4, 0}, {8, 8, 0}, {0, 8, 0}};
    OMXClip(v, left, 4, 1);
    // The modes act on the left half already set: 1 keeps the part common to both, 2 joins them, 3
    // keeps what lies in just one, 4 takes the top half away from the left, and 5 puts the top
    // half in its place.
    OMXClip(v, top, 4, c.mode);
    OMXSetRgbColor(v, 0, 0, 0);
    Rect(v, 0, 0, 8, 8);
    std::vector<uint32_t> px = Pixels(v);
    EXPECT_EQ(px[1 * 8 + 1] == 0, c.leftTop);
    EXPECT_EQ(px[1 * 8 + 6] == 0, c.rightTop);
    EXPECT_EQ(px[6 * 8 + 1] == 0, c.leftBottom);
    EXPECT_EQ(px[6 * 8 + 6] == 0, c.rightBottom);
  }
}

TEST_F(GdiMem, PensAreMadeOnlyWhenTheirLookChanges) {
  VDS_t* v = Open(8, 8);
  GDBVertex line[2] = {{1, 1, 0}, {6, 6, 0}};
  auto made = [&] {
    // The counter keeps running, so only the difference across one line is used.
    const int64_t before = NWTestCounter(NW_COUNT_PENS_CREATED);
    OMXLine(v, line, 2);
    return NWTestCounter(NW_COUNT_PENS_CREATED) - before;
  };
  OMXSetRgbColor(v, 0, 0, 0);
  EXPECT_EQ(made(), 1);
  EXPECT_EQ(made(), 0);
  OMXSetRgbColor(v, 0, 0, 0);  // the same colour again
  EXPECT_EQ(made(), 0);
  OMXSetRgbColor(v, 9, 0, 0);
  EXPECT_EQ(made(), 1);
  OMXSetWidth(v, 3);
  EXPECT_EQ(made(), 1);
  OMXSetEndStyle(v, 2);
  EXPECT_EQ(made(), 1);
  OMXSetJoinStyle(v, 2);
  EXPECT_EQ(made(), 1);
  EXPECT_EQ(made(), 0);
}

TEST_F(GdiMem, RowsArePaddedInTheDibButNotInThePlanes) {
  // Each plane has 15 pixels and four more bytes of 7 as a guard. A copy that used the padded row
  // of 16 bytes would run into them.
  std::vector<uint8_t> r(5 * 3 + 4, 7), g(5 * 3 + 4, 7), b(5 * 3 + 4, 7);
  VDS_t* v = Open(5, 3, 0, r.data(), g.data(), b.data());
  EXPECT_EQ(v->stride, 16);
  OMXSetRgbColor(v, 10, 20, 30);
  Rect(v, 0, 0, 5, 3);
  OMXFlush(v);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(r[i] * 10000 + g[i] * 100 + b[i], 102030) << i;
  for (int i = 15; i < 19; ++i) EXPECT_EQ(r[i], 7) << "past the planes " << i;
}

TEST_F(GdiMem, CallerPlanesOfNoneDrawAndCopyNothing) {
  VDS_t* v = Open(6, 6, 0);
  OMXSetRgbColor(v, 10, 20, 30);
  Rect(v, 0, 0, 6, 6);
  EXPECT_EQ(OMXFlush(v), 0);
  EXPECT_EQ(v->planes[0], nullptr);
}

TEST_F(GdiMem, TwoCallerPlaneContextsKeepTheirOwnPictures) {
  std::vector<uint8_t> a[3], b[3];
  for (auto& p : a) p.assign(4 * 4, 0);
  for (auto& p : b) p.assign(6 * 3, 0);
  VDS_t* one = Open(4, 4, 0, a[0].data(), a[1].data(), a[2].data());
  VDS_t* two = Open(6, 3, 0, b[0].data(), b[1].data(), b[2].data());
  OMXSetRgbColor(one, 255, 0, 0);
  OMXSetRgbColor(two, 0, 0, 255);
  Rect(one, 0, 0, 4, 4);
  Rect(two, 0, 0, 6, 3);
  // The contexts are flushed in the opposite order to the drawing, so a buffer shared between them
  // would show as a wrong colour.
  OMXFlush(two);
  OMXFlush(one);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(a[0][i] * 1000 + a[2][i], 255000) << i;
  for (int i = 0; i < 18; ++i) EXPECT_EQ(b[0][i] * 1000 + b[2][i], 255) << i;
}

TEST_F(GdiMem, FlushCopiesOnlyMaskedPixels) {
  VDS_t* v = Open(8, 2);
  OMXSetRgbColor(v, 255, 255, 255);
  Rect(v, 0, 0, 8, 2);
  // The highest bit is the leftmost pixel: 0xA0 is 10100000, pixels 0 and 2, and 0x01 is the last
  // pixel of the second row. The mask is set after the drawing, so it acts on the copy.
  const uint8_t mask[3] = {0xA0, 0x01, 0};  // pixels 0, 2 and 15
  OMXSetClippingMask(v, mask);
  std::vector<uint32_t> px = Pixels(v);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(px[i] == 0xFFFFFF, i == 0 || i == 2 || i == 15) << i;
}

// The stored picture is made again with ZYQ_GOLDEN_UPDATE=1 (and looked
// at before it is committed).
TEST_F(GdiMem, TheSceneEqualsItsStoredPicture) {
  VDS_t* v = Open(256, 256);
  // The window device has no alpha renderer: both dither alike.
  GDIDetachRenderer(v);
  DrawScene(v);
  std::vector<uint32_t> px = Pixels(v);
  if (const char* update = std::getenv("ZYQ_GOLDEN_UPDATE"); update && std::string(update) == "1")
    ASSERT_TRUE(WritePng(GoldenScene(), px, 256, 256));
  Decoded golden = ReadPng(GoldenScene());
  // Both sizes are asserted first, because the loop below indexes the stored picture by the length
  // of the drawn one.
  ASSERT_EQ(golden.w, 256);
  ASSERT_EQ(golden.h, 256);
  int differ = 0;
  for (size_t i = 0; i < px.size(); ++i) differ += px[i] != golden.px[i];
  EXPECT_EQ(differ, 0);
}

}  // namespace

}  // namespace gdidevice_test
