// The alpha drawing facade: translucent fills, fill rules, paths, page
// units and outlines on memory DCs.
#include "nwfixture.h"

namespace alpha_test {

namespace {

// Nests the drawing layer's lifetime inside the base fixture's: it starts after the window system
// is up and is shut down before that goes away.
class AlphaTest : public NwTest {
 protected:
  void SetUp() override {
    NwTest::SetUp();
    // A skip raised in the base SetUp leaves that function alone, so it is asked for again here.
    // TearDown asks too and then shuts nothing down.
    if (IsSkipped()) return;
    NWGpStartupInput in{1, nullptr, 0, 0};
    ASSERT_EQ(NWGpStartup(&token_, &in, nullptr), NW_GP_OK);
  }
  void TearDown() override {
    if (!IsSkipped()) NWGpShutdown(token_);
    NwTest::TearDown();
  }
  uintptr_t token_ = 0;
};

TEST_F(AlphaTest, HalfRedOverWhiteIsPinkAndTheFillRuleDecidesTheMiddle) {
  // The corners are joined by skipping a neighbour, so the edges cross and run twice round the
  // middle: even-odd counting leaves it empty, non-zero counting fills it.
  NWPoint star[] = {{16, 2}, {24, 28}, {3, 12}, {29, 12}, {8, 28}};
  for (int mode : {NW_GP_FILL_ALTERNATE, NW_GP_FILL_WINDING}) {
    Canvas cv;
    NWGpGraphics* g = nullptr;
    ASSERT_EQ(NWGpCreateFromHDC(cv.dc, &g), NW_GP_OK);
    NWGpSetSmoothingMode(g, NW_GP_SMOOTHING_NONE);
    ASSERT_EQ(NWGpSetCompositingMode(g, NW_GP_COMPOSITING_SOURCE_OVER), NW_GP_OK);
    NWGpBrush* red = nullptr;
    // Alpha 0x80 is 128 of 255, so white keeps 127/255 of its green and blue: 255 becomes 127,
    // while red stays 255. The checks allow 1 for rounding.
    ASSERT_EQ(NWGpCreateSolidFill(0x80FF0000u, &red), NW_GP_OK);
    ASSERT_EQ(NWGpFillPolygonI(g, red, star, 5, mode), NW_GP_OK);
    NWCOLORREF tip = NWGetPixel(cv.dc, 16, 5);
    EXPECT_EQ(NW_GetRValue(tip), 255);
    EXPECT_NEAR(NW_GetGValue(tip), 127, 1);
    EXPECT_NEAR(NW_GetBValue(tip), 127, 1);
    // Comparing with the tip also proves that the doubly wound middle is blended once, not twice.
    EXPECT_EQ(NWGetPixel(cv.dc, 16, 15), mode == NW_GP_FILL_WINDING ? tip : NW_RGB(255, 255, 255));
    EXPECT_EQ(NWGetPixel(cv.dc, 16, 1), NW_RGB(255, 255, 255));
    NWGpDeleteBrush(red);
    NWGpDeleteGraphics(g);
  }
}

TEST_F(AlphaTest, APathOfSeveralPolygonsFillsAtOnceInAnyPageUnit) {
  NWPoint outer[] = {{2, 2}, {20, 2}, {20, 20}, {2, 20}}, inner[] = {{6, 6}, {16, 6}, {16, 16}, {6, 16}},
          apart[] = {{24, 24}, {30, 24}, {30, 30}, {24, 30}};
  NWGpPath* path = nullptr;
  ASSERT_EQ(NWGpCreatePath(NW_GP_FILL_ALTERNATE, &path), NW_GP_OK);
  for (auto* p : {outer, inner, apart}) NWGpAddPathPolygonI(path, p, 4);
  NWGpBrush* black = nullptr;
  NWGpCreateSolidFill(0xFF000000u, &black);
  // Under the alternate rule the inner square is a hole in the outer one, and the separate square
  // is filled as usual.
  Pixels want = Minus(Box(2, 2, 20, 20), Box(6, 6, 16, 16));
  for (auto& q : Box(24, 24, 30, 30)) want.insert(q);
  // Document units at 300 / dpi are device pixels again, as on a printer
  // page; a printer handle changes nothing on these DCs.
  struct Case {
    int unit;
    float scale;
    void* printer;
  } cases[] = {{NW_GP_UNIT_PIXEL, 1.0f, nullptr}, {NW_GP_UNIT_DOCUMENT, 300.0f / 96.0f, (void*)&want}};
  for (auto& c : cases) {
    Canvas cv;
    NWGpGraphics* g = nullptr;
    ASSERT_EQ(NWGpCreateFromHDC2(cv.dc, c.printer, &g), NW_GP_OK);
    ASSERT_EQ(NWGpSetPageUnit(g, c.unit), NW_GP_OK);
    ASSERT_EQ(NWGpSetPageScale(g, c.scale), NW_GP_OK);
    ASSERT_EQ(NWGpFillPath(g, black, path), NW_GP_OK);
    EXPECT_EQ(cv.Where(0), want) << c.unit;
    NWGpDeleteGraphics(g);
  }
  // A pen of width 1 outlines the pixels the polygon's corners name.
  Canvas cv;
  NWGpGraphics* g = nullptr;
  NWGpCreateFromHDC(cv.dc, &g);
  NWGpPen* pen = nullptr;
  ASSERT_EQ(NWGpCreatePen1(0xFF000000u, 1.0f, NW_GP_UNIT_WORLD, &pen), NW_GP_OK);
  NWPoint sq[] = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
  ASSERT_EQ(NWGpDrawPolygonI(g, pen, sq, 4), NW_GP_OK);
  // Corners 2 to 8 take in both ends, so the ring is 7 x 7 less its 5 x 5 inside: 24 pixels.
  EXPECT_EQ(cv.Where(0), Minus(Box(2, 2, 9, 9), Box(3, 3, 8, 8)));
  NWGpDeletePen(pen);
  NWGpDeleteGraphics(g);
  NWGpDeleteBrush(black);
  NWGpDeletePath(path);
}

TEST_F(AlphaTest, NothingWorksBeforeStartupOrAfterShutdown) {
  // Ends the session SetUp began; the test has to start another before it returns, because
  // TearDown shuts one down.
  NWGpShutdown(token_);
  Canvas cv;
  NWGpGraphics* g = nullptr;
  EXPECT_EQ(NWGpCreateFromHDC(cv.dc, &g), NW_GP_NOT_INITIALIZED);
  EXPECT_EQ(g, nullptr);
  NWGpStartupInput v2{2, nullptr, 0, 0};
  EXPECT_EQ(NWGpStartup(&token_, &v2, nullptr), NW_GP_UNSUPPORTED_VERSION);
  NWGpStartupInput v1{1, nullptr, 0, 0};
  // The refused version 2 does not block a later start with version 1. This token is the one
  // TearDown uses.
  ASSERT_EQ(NWGpStartup(&token_, &v1, nullptr), NW_GP_OK);
  EXPECT_NE(token_, 0u);
  // With the session running, the error can come from the null DC alone.
  EXPECT_EQ(NWGpCreateFromHDC(nullptr, &g), NW_GP_INVALID_PARAMETER);
}

}  // namespace

}  // namespace alpha_test
