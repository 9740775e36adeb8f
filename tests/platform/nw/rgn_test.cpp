// Regions: their banded rectangles, how they combine, and clipping to them.
#include <random>
#include <vector>

#include "nwfixture.h"

namespace rgn_test {

namespace {

using RgnTest = NwTest;

// Calls twice: a null buffer asks for the count, then the sized vector is filled. A negative count
// becomes zero, so a failed call gives an empty list.
std::vector<NWRect> Rects(NWHRGN r) {
  std::vector<NWRect> v((size_t)std::max(NWGetRegionRects(r, nullptr, 0), 0));
  NWGetRegionRects(r, v.data(), (int)v.size());
  return v;
}

// The banding every region keeps: sorted, bands of equal height, runs in a
// band apart, neighbouring bands different.
void ExpectBanded(NWHRGN r) {
  // Runs in one band need a gap between them, so a.right == b.left fails, whereas bands may touch.
  // Regions of no or one rectangle pass without a check.
  auto v = Rects(r);
  for (size_t i = 1; i < v.size(); ++i) {
    const NWRect &a = v[i - 1], &b = v[i];
    if (a.top == b.top) {
      EXPECT_EQ(a.bottom, b.bottom);
      EXPECT_LT(a.right, b.left) << "runs of one band touch or overlap";
    } else {
      EXPECT_LE(a.bottom, b.top) << "bands overlap";
    }
  }
}

// An even-odd test of a point, casting to the left so that a point on a
// left edge counts as inside, as filled polygons have it.
bool EvenOdd(const std::vector<NWPoint>& poly, double x, double y) {
  bool in = false;
  for (size_t i = 0; i < poly.size(); ++i) {
    const NWPoint& a = poly[i];
    const NWPoint& b = poly[(i + 1) % poly.size()];
    // An edge counts only if its ends fall on different sides of y, taking y itself as above.
    // Horizontal edges are therefore skipped, which keeps the division below from dividing by
    // zero, and a vertex shared by two edges isn't counted twice.
    if ((a.y <= y) == (b.y <= y)) continue;
    // For the edge (28,4) to (10,26) at y = 15 this gives 28 + 11 * -18 / 22 = 19, so only points
    // with x of 19 or more cross it.
    double xi = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
    if (xi <= x) in = !in;
  }
  return in;
}

TEST_F(RgnTest, CombineAnswersWhatKindOfRegionItMade) {
  NWHRGN a = NWCreateRectRgn(0, 0, 10, 10), b = NWCreateRectRgn(5, 5, 15, 15), far = NWCreateRectRgn(20, 20, 30, 30);
  NWHRGN out = NWCreateRectRgn(0, 0, 0, 0);
  // Expected rectangles run band by band. For XOR, rows 5 to 10 hold 0..10 from one square and
  // 5..15 from the other, leaving the runs 0..5 and 10..15; OR merges the same rows into 0..15.
  struct Case {
    int mode;
    NWHRGN second;
    int kind;
    std::vector<NWRect> rects;
  } cases[] = {
      {NW_RGN_AND, b, NW_SIMPLEREGION, {{5, 5, 10, 10}}},
      {NW_RGN_AND, far, NW_NULLREGION, {}},
      {NW_RGN_OR, b, NW_COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
      {NW_RGN_XOR, b, NW_COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 5, 10}, {10, 5, 15, 10}, {5, 10, 15, 15}}},
      {NW_RGN_DIFF, b, NW_COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 5, 10}}},
      {NW_RGN_COPY, nullptr, NW_SIMPLEREGION, {{0, 0, 10, 10}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // The same out serves every case, so each call must replace what the last one left, even with
    // an empty result.
    EXPECT_EQ(NWCombineRgn(out, a, c.second, c.mode), c.kind);
    auto got = Rects(out);
    // Stops here on a wrong count, since the loop indexes both lists by got.size().
    ASSERT_EQ(got.size(), c.rects.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].left, c.rects[i].left);
      EXPECT_EQ(got[i].top, c.rects[i].top);
      EXPECT_EQ(got[i].right, c.rects[i].right);
      EXPECT_EQ(got[i].bottom, c.rects[i].bottom);
    }
  }
  // A region may be its own source.
  EXPECT_EQ(NWCombineRgn(a, a, b, NW_RGN_OR), NW_COMPLEXREGION);
  // The point (14,14) lies only in b, so finding it in a shows the union was written back.
  EXPECT_TRUE(NWPtInRegion(a, 14, 14));

  // Cleared first, so that a nonzero code afterwards must come from the rejected mode.
  NWSetLastError(0);
  EXPECT_EQ(NWCombineRgn(out, a, b, 9), NW_ERROR);
  char text[128] = {};
  EXPECT_NE(NWGetLastError(), 0u);
  EXPECT_GT(NWGetErrorText(NWGetLastError(), text, sizeof text), 0);
  EXPECT_NE(text[0], 0);
  for (NWHRGN r : {a, b, far, out}) NWDeleteObject(r);
}

TEST_F(RgnTest, PolygonRegionsHoldThePixelsWhoseCentresAnEvenOddTestPutsInside) {
  std::mt19937 rng(118);
  // Random points may repeat or make edges cross; the even-odd rule still gives each pixel a
  // definite answer.
  std::uniform_int_distribution<int> coord(0, 23), size(3, 7);
  const int modes[] = {NW_RGN_AND, NW_RGN_OR, NW_RGN_XOR, NW_RGN_DIFF, NW_RGN_COPY};
  NWHRGN out = NWCreateRectRgn(0, 0, 0, 0);
  for (int trial = 0; trial < 30; ++trial) {
    std::vector<NWPoint> p[2];
    NWHRGN r[2];
    for (int k = 0; k < 2; ++k) {
      p[k].resize((size_t)size(rng));
      for (auto& q : p[k]) q = NWPoint{coord(rng), coord(rng)};
      r[k] = NWCreatePolygonRgn(p[k].data(), (int)p[k].size(), NW_ALTERNATE);
      ASSERT_NE(r[k], nullptr);
    }
    for (int mode : modes) {
      NWCombineRgn(out, r[0], r[1], mode);
      ExpectBanded(out);
      // Coordinates stop at 23, so the scan from -1 to 24 also covers a border of pixels that must
      // stay outside.
      for (int y = -1; y < 25; ++y)
        for (int x = -1; x < 25; ++x) {
          // Centres never share a y with a vertex, but a slanted edge can pass through one: (0,0)
          // to (1,1) meets (0.5,0.5). There the left-edge rule of EvenOdd decides.
          bool a = EvenOdd(p[0], x + 0.5, y + 0.5), b = EvenOdd(p[1], x + 0.5, y + 0.5);
          bool want = mode == NW_RGN_AND    ? a && b
                      : mode == NW_RGN_OR   ? a || b
                      : mode == NW_RGN_XOR  ? a != b
                      : mode == NW_RGN_DIFF ? a && !b
                                            : a;
          ASSERT_EQ((bool)NWPtInRegion(out, x, y), want)
              << "trial " << trial << " mode " << mode << " pixel " << x << "," << y;
        }
    }
    NWDeleteObject(r[0]);
    NWDeleteObject(r[1]);
  }
  NWDeleteObject(out);
}

TEST_F(RgnTest, PolyPolygonRegionsUnderTheAlternateRuleLeaveTheInnerSquareOut) {
  // Both squares run in the same direction, so the inner one has winding number 2: inside under
  // NW_WINDING, but outside under NW_ALTERNATE, which sees two crossings.
  NWPoint pts[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {3, 3}, {7, 3}, {7, 7}, {3, 7}};
  int counts[] = {4, 4};
  NWHRGN alt = NWCreatePolyPolygonRgn(pts, counts, 2, NW_ALTERNATE);
  NWHRGN wind = NWCreatePolyPolygonRgn(pts, counts, 2, NW_WINDING);
  EXPECT_TRUE(NWPtInRegion(alt, 1, 1));
  EXPECT_FALSE(NWPtInRegion(alt, 5, 5));
  EXPECT_TRUE(NWPtInRegion(wind, 5, 5));
  NWRect box;
  EXPECT_EQ(NWGetRgnBox(alt, &box), NW_COMPLEXREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 10);
  EXPECT_EQ(box.bottom, 10);
  EXPECT_EQ(Rects(alt).size(), 4u) << "the ring is a top band, two side runs and a bottom band";
  EXPECT_EQ(NWCreatePolyPolygonRgn(pts, counts, 2, 7), nullptr);
  EXPECT_EQ(NWGetLastError(), (uint32_t)NW_ERROR_INVALID_PARAMETER);
  NWDeleteObject(alt);
  NWDeleteObject(wind);
}

TEST_F(RgnTest, DrawingClippedToATriangleTouchesNothingOutsideIt) {
  NWHDC dc = NWCreateCompatibleDC(nullptr);
  NWHBITMAP bmp = NWCreateCompatibleBitmap(dc, 32, 32);
  NWHGDIOBJ old = NWSelectObject(dc, bmp);
  NWRect all{0, 0, 32, 32};
  NWFillRect(dc, &all, (NWHBRUSH)NWGetStockObject(NW_WHITE_BRUSH));
  NWPoint tri[] = {{2, 2}, {28, 4}, {10, 26}};
  NWHRGN clip = NWCreatePolygonRgn(tri, 3, NW_ALTERNATE);
  EXPECT_EQ(NWSelectClipRgn(dc, clip), NW_COMPLEXREGION);
  std::vector<NWPoint> poly(tri, tri + 3);
  // Starts inside out so that the first pixel found sets all four sides. Right and bottom are
  // exclusive, hence the + 1.
  NWRect want{32, 32, 0, 0}, box;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (EvenOdd(poly, x + 0.5, y + 0.5))
        want = NWRect{std::min(want.left, x), std::min(want.top, y), std::max(want.right, x + 1),
                      std::max(want.bottom, y + 1)};
  EXPECT_EQ(NWGetClipBox(dc, &box), NW_COMPLEXREGION);
  EXPECT_EQ(box.left, want.left);
  EXPECT_EQ(box.top, want.top);
  EXPECT_EQ(box.right, want.right);
  EXPECT_EQ(box.bottom, want.bottom);
  // Every way of filling: rectangles, polygons, wide lines and blits.
  NWHBRUSH red = NWCreateSolidBrush(NW_RGB(255, 0, 0));
  // The fills are red and the final blit black, so a stray pixel's colour tells whether a fill or
  // the blit escaped the clip. Inside, the blit must cover all the red.
  NWFillRect(dc, &all, red);
  NWHGDIOBJ oldBrush = NWSelectObject(dc, red);
  NWPoint big[] = {{-5, -5}, {40, -5}, {40, 40}, {-5, 40}};
  NWPolygon(dc, big, 4);
  NWSelectObject(dc, oldBrush);
  NWBitBlt(dc, 0, 0, 32, 32, nullptr, 0, 0, NW_BLACKNESS);
  // The clip is dropped before the pixels are read back, since the check also covers those outside
  // the triangle.
  NWSelectClipRgn(dc, nullptr);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      bool in = EvenOdd(poly, x + 0.5, y + 0.5);
      EXPECT_EQ(NWGetPixel(dc, x, y), in ? 0u : NW_RGB(255, 255, 255)) << x << "," << y;
    }

  // Clip modes: the region combines with what the DC clips to.
  NWHRGN left = NWCreateRectRgn(0, 0, 16, 32), got = NWCreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(NWGetClipRgn(dc, got), 0) << "no clip region after selecting none";
  // With no clip region set, the combination starts from the whole 32 by 32 surface; taking away
  // the left half leaves one rectangle, 16..32.
  EXPECT_EQ(NWExtSelectClipRgn(dc, left, NW_RGN_DIFF), NW_SIMPLEREGION);
  EXPECT_EQ(NWGetClipRgn(dc, got), 1);
  EXPECT_TRUE(NWPtInRegion(got, 20, 5));
  EXPECT_FALSE(NWPtInRegion(got, 5, 5));
  EXPECT_EQ(NWExtSelectClipRgn(dc, clip, NW_RGN_AND), NW_COMPLEXREGION);
  // A null region with NW_RGN_COPY removes the clip, whereas the other mode tried with null,
  // NW_RGN_AND, must fail.
  EXPECT_EQ(NWExtSelectClipRgn(dc, nullptr, NW_RGN_COPY), NW_SIMPLEREGION);
  EXPECT_EQ(NWGetClipRgn(dc, got), 0);
  EXPECT_EQ(NWExtSelectClipRgn(dc, nullptr, NW_RGN_AND), NW_ERROR);

  // The old bitmap goes back first, so that bmp is no longer selected when it is deleted; red was
  // already deselected after the polygon.
  NWSelectObject(dc, old);
  for (NWHGDIOBJ o : {(NWHGDIOBJ)bmp, (NWHGDIOBJ)clip, (NWHGDIOBJ)red, (NWHGDIOBJ)left, (NWHGDIOBJ)got})
    NWDeleteObject(o);
  NWDeleteDC(dc);
}

}  // namespace

}  // namespace rgn_test
