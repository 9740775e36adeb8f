#include "wux/drawcontext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "base/low/imperror.h"
#include "drawrecorder.h"
#include "recording.h"
#include "wux/region.h"

namespace drawcontext_test {

namespace {

class DrawContextTest : public RecordedPixmapTest {};

TEST_F(DrawContextTest, RectanglesAreNormalisedAndEmptyOnesDrawNothing) {
  WUXDrawContext dc(pixmap_, wuxEnd);
  dc.DrawRectangle(10, 10, -4, 6);
  dc.FillRectangle(0, 0, 0, 5);
  dc.FillRectangle(0, 0, 5, 0);
  dc.ClearArea(8, 9, -3, -4);
  ASSERT_EQ(DrawCalls().size(), 2u);
  EXPECT_EQ(DrawCalls()[0].op, "Rect");
  EXPECT_EQ(DrawCalls()[0].args, (std::vector<int>{6, 10, 4, 6}));
  EXPECT_EQ(DrawCalls()[1].op, "Clear");
  EXPECT_EQ(DrawCalls()[1].args, (std::vector<int>{5, 5, 3, 4}));
}

TEST_F(DrawContextTest, NothingReachesTheNativeSideBeforeRealisation) {
  WUXDrawContext dc(pixmap_, wuxEnd);
  pixmap_->Unrealize();
  WUXPoint points[2] = {{0, 0}, {5, 5}};
  WUXImage image(4, 4, XOMColor(1, 2, 3));
  const XOMRect rect(0, 0, 50, 20);
  dc.DrawPoint(1, 1);
  dc.DrawLine(0, 0, 5, 5);
  dc.DrawLines(points, 2);
  dc.FillPolygon(points, 2);
  dc.DrawRectangle(0, 0, 5, 5);
  dc.FillRectangle(0, 0, 5, 5);
  dc.ClearArea(0, 0, 5, 5);
  dc.DrawEllipse(10, 10, 5, 5);
  dc.DrawText(1, 10, "x");
  dc.DrawText(&rect, 0, "x");
  dc.DrawImage(&image, 0, 0, 0, 0, 4, 4);
  dc.DrawLeftImage(&image, 0, 0, 0, 0, 4, 4);
  EXPECT_TRUE(DrawCalls().empty());
}

TEST_F(DrawContextTest, ARegionGivesOffsetsAndClipUntilItIsTakenAway) {
  auto* region = new WUXRegion(pixmap_, "R", wuxXOff, 20, wuxYOff, 30, wuxXSize, 10, wuxYSize, 5, wuxEnd);
  auto* inner = new WUXRegion(region, "Inner", wuxXOff, 2, wuxYOff, 1, wuxXSize, 4, wuxYSize, 3, wuxEnd);
  WUXDrawContext dc(pixmap_, wuxDrawRegion, region, wuxEnd);
  const WUXDCAttrib* a = dc.GetDCAttrib();
  EXPECT_EQ(a->clip.x, 20);
  EXPECT_EQ(a->clip.y, 30);
  EXPECT_EQ(a->clip.width, 10);
  EXPECT_EQ(a->clip.height, 5);
  dc.DrawLine(0, 0, 5, 0);
  ASSERT_EQ(DrawCalls().size(), 1u);
  EXPECT_EQ(DrawCalls()[0].args, (std::vector<int>{20, 30, 25, 30}));

  // A region inside a region adds its parent's offsets.
  dc.Change(wuxDrawRegion, inner, wuxEnd);
  EXPECT_EQ(a->xOffset, 22);
  EXPECT_EQ(a->yOffset, 31);

  // A clip named after the region replaces the region's clip, not its
  // offsets.
  const XOMRect clip(0, 0, 7, 7);
  dc.Change(wuxDrawRegion, region, wuxClipRect, &clip, wuxEnd);
  EXPECT_EQ(a->xOffset, 20);
  EXPECT_EQ(a->clip.width, 7);

  dc.Change(wuxDrawRegion, nullptr, wuxEnd);
  EXPECT_EQ(a->xOffset, 0);
  EXPECT_EQ(a->yOffset, 0);
  EXPECT_FALSE(a->HasClip());
  DrawCalls().clear();
  dc.DrawLine(0, 0, 5, 0);
  EXPECT_EQ(DrawCalls()[0].args, (std::vector<int>{0, 0, 5, 0}));
}

TEST_F(DrawContextTest, OnlyRealChangesReachTheNativeSide) {
  const XOMColor red(255, 0, 0);
  WUXDrawContext dc(pixmap_, wuxDrawColor, &red, wuxEnd);
  dc.Change(wuxDrawColor, &red, wuxLineWidth, 1, wuxEnd);
  EXPECT_EQ(CountDraws("Change"), 0);
  dc.Change(wuxLineStyle, 2, wuxEnd);
  EXPECT_EQ(CountDraws("Change"), 1);
  // The region key always counts.
  dc.Change(wuxDrawRegion, nullptr, wuxEnd);
  EXPECT_EQ(CountDraws("Change"), 2);
  // The buffer mask never does, and is taken only by a double-buffered
  // pixmap.
  dc.Change(wuxDrawBuffer, 2, wuxEnd);
  EXPECT_EQ(CountDraws("Change"), 2);
  EXPECT_EQ(dc.GetDCAttrib()->bufferMask, 3);
  FakePixmap doubled(parent_, "D", wuxDoubleBuffer, 1, wuxEnd);
  WUXDrawContext back(&doubled, wuxDrawBuffer, 2, wuxEnd);
  EXPECT_EQ(back.GetDCAttrib()->bufferMask, 2);
}

WUXPoint* gSeen = nullptr;
void FailingLines(WUXDrawContext*, const WUXPoint* points, int) {
  gSeen = const_cast<WUXPoint*>(points);
  IMPError(99, IMP_ERROR, "%s", "drawing failed\n");
}

TEST_F(DrawContextTest, OffsetsMovePolylinesButLeaveTheCallersPoints) {
  auto* region = new WUXRegion(pixmap_, "R", wuxXOff, 5, wuxYOff, 0, wuxXSize, 10, wuxYSize, 5, wuxEnd);
  WUXDrawContext dc(pixmap_, wuxDrawRegion, region, wuxClipRect, nullptr, wuxEnd);
  WUXPoint points[3] = {{0, 0}, {10, 0}, {10, 10}};
  dc.DrawLines(points, 3);
  dc.FillPolygon(points, 3);
  ASSERT_EQ(DrawCalls().size(), 2u);
  for (const DrawCall& call : DrawCalls()) {
    EXPECT_EQ(call.points[0].x, 5) << call.op;
    EXPECT_EQ(call.points[2].x, 15) << call.op;
    EXPECT_EQ(call.points[2].y, 10) << call.op;
  }
  EXPECT_EQ(points[0].x, 0);
  EXPECT_EQ(points[2].x, 10);

  // An error unwinding through the drawing gives the points back as well.
  WUXDrawContextHooks failing{};
  failing.drawLines = FailingLines;
  const WUXDrawContextHooks* former = WUXSetDrawContextHooks(&failing);
  EXPECT_FALSE(IMPTrap([&] { dc.DrawLines(points, 3); }));
  WUXSetDrawContextHooks(former);
  EXPECT_EQ(gSeen, points);
  EXPECT_EQ(points[0].x, 0);
  EXPECT_EQ(points[1].x, 10);
}

TEST_F(DrawContextTest, TextPositionFollowsTheJustification) {
  WUXDrawContext dc(pixmap_, wuxEnd);
  const XOMRect rect(10, 20, 100, 40);
  // "abcd" measures 8 by 10.
  struct Case {
    int justify, x, y;
  } cases[] = {{0, 56, 45}, {1, 10, 45},  {2, 102, 45}, {3, 56, 59}, {4, 56, 30},
               {5, 10, 30}, {6, 102, 30}, {7, 10, 59},  {8, 102, 59}};
  for (const Case& c : cases) {
    int x = -1, y = -1;
    dc.CalculateTextPosition(&rect, c.justify, "abcd", &x, &y);
    EXPECT_EQ(x, c.x) << c.justify;
    EXPECT_EQ(y, c.y) << c.justify;
  }
  int x = 7, y = 8;
  dc.CalculateTextPosition(&rect, 10, "abcd", &x, &y);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
  dc.CalculateTextPosition(&rect, 0, "abcd", nullptr, nullptr);
}

TEST_F(DrawContextTest, RectangleTextSpreadsAndStacksLines) {
  WUXDrawContext dc(pixmap_, wuxEnd);
  const XOMRect rect(10, 0, 40, 20);
  dc.DrawText(&rect, 9, "ab  ");
  ASSERT_EQ(DrawCalls().size(), 2u);
  // "a" (2 wide) centred in the left half, "b" at the half.
  EXPECT_EQ(DrawCalls()[0].text, "a");
  EXPECT_EQ(DrawCalls()[0].args[0], 10 + (20 - 2) / 2);
  EXPECT_EQ(DrawCalls()[1].text, "b");
  EXPECT_EQ(DrawCalls()[1].args[0], 30);
  EXPECT_EQ(DrawCalls()[1].args[1], DrawCalls()[0].args[1]);

  DrawCalls().clear();
  dc.DrawText(&rect, 1, "one\ntwo");
  ASSERT_EQ(DrawCalls().size(), 2u);
  // Two lines of 10 centred in 20: the first one's bottom at 0 + 0 + 5 + 10 / 2.
  EXPECT_EQ(DrawCalls()[0].args[1], 10);
  EXPECT_EQ(DrawCalls()[1].args[1], 20);

  DrawCalls().clear();
  dc.DrawText(&rect, 0, "");
  dc.DrawText(&rect, 0, nullptr);
  EXPECT_TRUE(DrawCalls().empty());
}

TEST_F(DrawContextTest, ImagesAreClippedToTheImageAndThePixmap) {
  WUXImage image(50, 40, XOMColor(1, 2, 3));
  auto* region = new WUXRegion(pixmap_, "R", wuxXOff, 7, wuxYOff, 9, wuxXSize, 10, wuxYSize, 5, wuxEnd);
  WUXDrawContext dc(pixmap_, wuxEnd);
  struct Case {
    int sx, sy, dx, dy, w, h;
    std::vector<int> want;  // empty: nothing drawn
  } cases[] = {
      {-3, 0, 10, 10, 20, 10, {0, 0, 13, 10, 17, 10}},
      {10, 0, 10, 10, -5, 10, {5, 0, 5, 10, 5, 10}},
      {45, 35, 0, 0, 20, 20, {45, 35, 0, 0, 5, 5}},
      {0, 0, -8, 95, 20, 20, {8, 0, 0, 95, 12, 5}},
      {50, 0, 0, 0, 5, 5, {}},
      {0, 0, 200, 0, 5, 5, {}},
      {0, 0, 0, 0, 0, 5, {}},
  };
  for (const Case& c : cases) {
    DrawCalls().clear();
    dc.DrawImage(&image, c.sx, c.sy, c.dx, c.dy, c.w, c.h);
    if (c.want.empty()) {
      EXPECT_TRUE(DrawCalls().empty()) << c.sx << " " << c.dx;
    } else {
      ASSERT_EQ(DrawCalls().size(), 1u) << c.sx << " " << c.dx;
      EXPECT_EQ(DrawCalls()[0].args, c.want) << c.sx << " " << c.dx;
    }
  }
  // The destination is clipped before the offsets are added.
  dc.Change(wuxDrawRegion, region, wuxEnd);
  DrawCalls().clear();
  dc.DrawImage(&image, 0, 0, 190, 0, 20, 20);
  ASSERT_EQ(DrawCalls().size(), 1u);
  EXPECT_EQ(DrawCalls()[0].args, (std::vector<int>{0, 0, 197, 9, 10, 20}));
}

TEST_F(DrawContextTest, AnEllipseIsAClosedPolylineOf32Points) {
  WUXDrawContext dc(pixmap_, wuxEnd);
  dc.DrawEllipse(50, 40, 20, 10);
  ASSERT_EQ(DrawCalls().size(), 1u);
  const std::vector<WUXPoint>& p = DrawCalls()[0].points;
  ASSERT_EQ(p.size(), 32u);
  EXPECT_EQ(p[0].x, 50);
  EXPECT_EQ(p[0].y, 45);
  EXPECT_EQ(p[31].x, p[0].x);
  EXPECT_EQ(p[31].y, p[0].y);
  // A quarter of the way round: the right end of the horizontal axis.
  int rightmost = 0;
  for (const WUXPoint& q : p) rightmost = std::max(rightmost, q.x);
  EXPECT_EQ(rightmost, 59);
}

TEST_F(DrawContextTest, StereoImagesNeedAnOpenGLPixmap) {
  WUXDrawContext dc(pixmap_, wuxEnd);
  WUXImage image(4, 4, XOMColor(1, 2, 3));
  EXPECT_FALSE(IMPTrap([&] { dc.DrawLeftImage(&image, 0, 0, 0, 0, 4, 4); }));
  EXPECT_EQ(imp_errno, -1);
  EXPECT_NE(std::string(imp_errstring).find("Draw left image is not available on a standard pixmap.\n"),
            std::string::npos);
  // The right image makes no such check.
  EXPECT_TRUE(IMPTrap([&] { dc.DrawRightImage(&image, 0, 0, 0, 0, 4, 4); }));
}

TEST_F(DrawContextTest, APixmapTakesItsContextsWithIt) {
  auto* other = new FakePixmap(parent_, "Other", wuxEnd);
  new WUXDrawContext(other, wuxEnd);
  new WUXDrawContext(other, wuxEnd);
  EXPECT_EQ(other->GetNumDrawContexts(), 2);
  other->DestroyNow();  // the sanitizer would catch a context left behind
}

}  // namespace

}  // namespace drawcontext_test
