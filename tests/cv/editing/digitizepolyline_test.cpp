/*
 * Exercises the polyline digitizer and the point constraints it consults before taking a vertex.
 * The cases on the fixture work against a 400 by 400 active view, which must be set before a
 * digitizer is made because the digitizer starts from that view's raster width. The two screen
 * cases compare window pixels instead: the rubber band inverts what lies under it, so an even
 * number of drawings removes it and an odd number shows it. Point counts, return values and pixels
 * are checked after refused calls too, since a refusal must leave the figure alone.
 */
#include "cv/editing/digitizepolyline.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "../viewfixture.h"
#include "cv/editing/pointconstraint.h"
#include "editingfixture.h"

namespace digitizepolyline_test {
namespace {

using VertexArray = std::unique_ptr<GDBVertex, decltype(&std::free)>;

// Refuses every point right of x = 50.
struct LeftHalf : PointConstraint {
  // The null means that no further constraint follows, so this one's answer is final.
  LeftHalf() : PointConstraint(nullptr) {}
  // The boundary itself passes: 50 gives 1, 60 gives 0. The out positions are left as they are, so
  // a refused point is not moved to the edge.
  int Accept(double x, double, double*, double*, const GDBVertex*, int) override { return x <= 50 ? 1 : 0; }
};

// Counts the rescalings that reach it.
struct Counting : DigitizePolyline {
  int rescales = 0;
  // Feedback on, open line, no maximum (-1) and no constraint.
  Counting() : DigitizePolyline(1, 0, -1, nullptr) {}
  void RescaleToRaster(double width, double height) override {
    // The call still goes on to the base, so the vertices are scaled as usual and can be checked
    // beside the count.
    ++rescales;
    DigitizePolyline::RescaleToRaster(width, height);
  }
};

class DigitizerTest : public ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    view = NewView(NewMap(400, 400), nullptr, 400, 400);
    activeView = view;
  }
  TYRNWUXView* view = nullptr;
};

TEST(PointConstraint, TheMinimumDistanceRefusesPointsTooNearTheVertexBefore) {
  MinDistanceConstraint constraint(nullptr, 2);
  const GDBVertex before[] = {{10, 10, 0}};
  struct Case {
    double x, y;
    int index;
    int accepted;
  };
  // The vertex before is (10, 10) and the minimum is 2. A distance of 1 is refused and one of
  // exactly 2 is taken. With index 0 there is no vertex before, so even a distance of 0 passes.
  const Case cases[] = {{11, 10, 1, 0}, {12, 10, 1, 1}, {10, 10, 0, 1}, {10.5, 10.5, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.index);
    EXPECT_EQ(constraint.Accept(c.x, c.y, nullptr, nullptr, before, c.index), c.accepted);
  }
  // A refusing next constraint refuses first.
  MinDistanceConstraint chained(new LeftHalf, 2);
  // Index 0 keeps the distance out of the decision, so both answers come from LeftHalf alone.
  EXPECT_EQ(chained.Accept(60, 10, nullptr, nullptr, before, 0), 0);
  EXPECT_EQ(chained.Accept(40, 10, nullptr, nullptr, before, 0), 1);
}

TEST_F(DigitizerTest, TheRectangleClampsAPointAndRefusesIt) {
  const double rect[4] = {100, 100, 300, 300};
  RectConstraint constraint(nullptr, rect);
  double left = 0, bottom = 0, right = 0, top = 0;
  // The rectangle is held in map coordinates but Accept works on raster positions, so the expected
  // edges are converted through the same view.
  view->MapToRaster(100.0, 100.0, &left, &bottom);
  view->MapToRaster(300.0, 300.0, &right, &top);
  ASSERT_LT(left, right);
  // Raster y grows downwards, so the lower map edge has the larger raster y.
  ASSERT_GT(bottom, top);
  // The point lies 5 pixels outside two edges at once. The variables serve as both input and
  // output, and they are clamped although the result is 0.
  double x = left - 5, y = bottom + 5;
  EXPECT_EQ(constraint.Accept(x, y, &x, &y, nullptr, 0), 0);
  EXPECT_DOUBLE_EQ(x, left);
  EXPECT_DOUBLE_EQ(y, bottom);
  // Only the out positions given are written.
  double onlyX = right + 1;
  EXPECT_EQ(constraint.Accept(onlyX, top - 1, &onlyX, nullptr, nullptr, 0), 0);
  EXPECT_DOUBLE_EQ(onlyX, right);
  const double mx = (left + right) / 2, my = (top + bottom) / 2;
  EXPECT_EQ(constraint.Accept(mx, my, nullptr, nullptr, nullptr, 0), 1);
  // Without an active view every point passes.
  activeView = nullptr;
  // This is the very point refused above; without a view the rectangle has no raster position to
  // compare with.
  EXPECT_EQ(constraint.Accept(left - 5, bottom + 5, nullptr, nullptr, nullptr, 0), 1);
}

TEST_F(DigitizerTest, PointsAreTakenUpToTheMaximumAndOnlyWhenNew) {
  DigitizePolyline point(1, 0, 1, nullptr);
  EXPECT_EQ(point.GetShapeKind(), 1);
  // With a maximum of 1 the first point fills the digitizer, and the second is refused without
  // replacing it.
  EXPECT_EQ(point.AddViewPoint(10, 10), 1);
  EXPECT_EQ(point.AddViewPoint(20, 20), 0);
  EXPECT_EQ(point.GetVertexCount(), 1);

  DigitizePolyline line(1, 0, -1, nullptr);
  EXPECT_EQ(line.GetShapeKind(), 2);
  EXPECT_EQ(line.AddViewPoint(30, 40), 1);
  // Repeating the last position returns 0 and leaves the count at 1.
  EXPECT_EQ(line.AddViewPoint(30, 40), 0);
  EXPECT_EQ(line.GetVertexCount(), 1);

  DigitizePolyline polygon(1, 1, -1, nullptr);
  EXPECT_EQ(polygon.GetShapeKind(), 10);
  // Starting from -1 shows that the count is written even when the result is null.
  int count = -1;
  EXPECT_EQ(polygon.GetVertices(&count), nullptr);
  EXPECT_EQ(count, 0);
  polygon.AddViewPoint(10, 10);
  // The array is a copy that the caller must release with free. A single vertex is not closed, so
  // the count stays 1.
  VertexArray one(polygon.GetVertices(&count), &std::free);
  EXPECT_EQ(count, 1);
  polygon.AddViewPoint(50, 10);
  polygon.AddViewPoint(50, 60);
  VertexArray closed(polygon.GetVertices(&count), &std::free);
  // Three points of a closed figure come out as four vertices, the first one repeated at the end.
  ASSERT_EQ(count, 4);
  EXPECT_NEAR(closed.get()[1].x, 50, 1e-9);
  EXPECT_NEAR(closed.get()[2].y, 60, 1e-9);
  EXPECT_EQ(closed.get()[3].x, closed.get()[0].x);
  EXPECT_EQ(closed.get()[3].y, closed.get()[0].y);

  // Removing takes the last vertex; an empty digitizer has nothing to give.
  EXPECT_EQ(polygon.RemoveLastPoint(), 1);
  EXPECT_EQ(polygon.GetVertexCount(), 2);
  DigitizePolyline empty(1, 0, -1, nullptr);
  // Removing from an empty digitizer still reports 1, whereas MoveTo reports 0 because there is no
  // vertex to stretch a band from.
  EXPECT_EQ(empty.RemoveLastPoint(), 1);
  EXPECT_EQ(empty.MoveTo(5, 5), 0);
}

TEST_F(DigitizerTest, ARefusedTranslationMovesNothing) {
  DigitizePolyline line(1, 0, -1, new LeftHalf);
  ASSERT_EQ(line.SetCurrentAndAdd(10, 10), 1);
  ASSERT_EQ(line.AddPoint(40, 10), 1);
  EXPECT_EQ(line.AddPoint(60, 10), 0);
  // Moving by 20 would take 10 to 30, which is allowed, but 40 to 60, which is not. One refused
  // vertex cancels the whole move, so the first must not be left at 30.
  EXPECT_EQ(line.Translate(20, 0), 0);
  EXPECT_DOUBLE_EQ(line.GetLayerVertices()[0].x, 10);
  EXPECT_DOUBLE_EQ(line.GetCurrentPoint().x, 40);
  // Now the farthest vertex reaches only 45. Success is tested as nonzero, not as 1.
  EXPECT_NE(line.Translate(5, 3), 0);
  EXPECT_DOUBLE_EQ(line.GetLayerVertices()[0].x, 15);
  EXPECT_DOUBLE_EQ(line.GetLayerVertices()[1].y, 13);
}

TEST_F(DigitizerTest, AWiderRasterScalesTheVerticesOnceForABurst) {
  Counting line;
  // This width is the base of the scale factor worked out below.
  ASSERT_DOUBLE_EQ(line.GetRasterWidth(), view->GetRasterXSize());
  const double width = view->GetRasterXSize();
  const double height = view->GetRasterYSize();
  line.SetCurrentAndAdd(10, 20);
  line.AddPoint(30, 40);
  // Both changes are made before the queue is pumped, so they arrive as one rescaling from the
  // first width to the last: factor 2, taking x from 10 to 20 and 30 to 60. The height is
  // unchanged, so y stays 40.
  view->SetRasterSize(width * 1.5, height);
  view->SetRasterSize(width * 2, height);
  Pump();
  EXPECT_EQ(line.rescales, 1);
  EXPECT_EQ(line.IsRasterResized(), 1);
  EXPECT_DOUBLE_EQ(line.GetLayerVertices()[0].x, 20);
  EXPECT_DOUBLE_EQ(line.GetLayerVertices()[1].x, 60);
  EXPECT_DOUBLE_EQ(line.GetLayerVertices()[1].y, 40);
  // A height of 0 scales y by the width's factor.
  line.RescaleToRaster(width * 4, 0);
  EXPECT_DOUBLE_EQ(line.GetLayerVertices()[1].x, 120);
  EXPECT_DOUBLE_EQ(line.GetLayerVertices()[1].y, 80);
}

TEST(DigitizePolyline, TheRubberBandDrawnTwiceLeavesTheScreenAsItWas) {
  IN_FRESH_PROCESS([] {
    editingtest::EditingApp app;
    editingtest::ScreenView screen(app.map, nullptr, 120);
    const std::vector<uint32_t> blank = screen.Pixels();
    // Black must be absent at first, or finding it later would prove nothing.
    EXPECT_FALSE(editingtest::ScreenView::Holds(blank, 0x000000));
    // Each point taken moves the rubber band, which shows black on white.
    DigitizePolyline polygon(1, 1, -1, nullptr);
    polygon.AddViewPoint(10, 10);
    polygon.AddViewPoint(90, 20);
    polygon.AddViewPoint(50, 100);
    const std::vector<uint32_t> shown = screen.Pixels();
    EXPECT_TRUE(editingtest::ScreenView::Holds(shown, 0x000000));
    // The band is already on the screen after the third point, so this drawing takes it off and
    // the next one puts it back.
    polygon.DrawPolyline();
    EXPECT_EQ(screen.Pixels(), blank);
    polygon.DrawPolyline();
    EXPECT_EQ(screen.Pixels(), shown);
    const std::vector<uint32_t> before = shown;
    // Without feedback nothing is drawn.
    DigitizePolyline quiet(0, 0, -1, nullptr);
    quiet.AddViewPoint(10, 10);
    quiet.AddViewPoint(90, 90);
    // The polygon's band is still showing, so the comparison is with that picture and not with a
    // blank one.
    quiet.DrawPolyline();
    EXPECT_EQ(screen.Pixels(), before);
  });
}

// The refresh flags are shared by every digitizer: a scroll in one viewer
// window must leave the figure of another window's digitizer as it was,
// and its own figure drawn once.
TEST(DigitizePolyline, AScrollInOneWindowLeavesBothWindowsFiguresShownOnce) {
  IN_FRESH_PROCESS([] {
    editingtest::EditingApp app;
    editingtest::ScreenView first(app.map, nullptr, 120);
    TYRNWUXView* firstView = first.view;
    // An offset of 300 keeps this window clear of the first one's 120-pixel view.
    auto* window =
        new WUXWindow(first.display, "W2", wuxXOff, 300, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
    auto* pixmap = new WUXPixmap(window, "ViewP2", wuxXSize, 120, wuxYSize, 120, wuxXOff, 0, wuxYOff, 0, wuxEnd);
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
    NWTestPumpUntilIdle(1000);
    auto* secondView = new TYRNWUXView(nullptr, "View2", app.map, nullptr, pixmap, 120, 120);
    NWTestPumpUntilIdle(1000);
    ASSERT_NE(secondView->GetScreenDevice(), nullptr);
    // The store is brought to the window first, so that both windows start from the same blank
    // picture.
    OMXRedraw(secondView->GetScreenDevice());
    OMXFlush(secondView->GetScreenDevice());
    // Pixels are read row by row as in ScreenView::Pixels, so the two results can be compared
    // directly.
    auto secondPixels = [pixmap] {
      std::vector<uint32_t> all;
      auto* hwnd = static_cast<NWHWND>(pixmap->GetNTVElement());
      for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x) all.push_back(NWTestWindowPixel(hwnd, x, y));
      return all;
    };
    const std::vector<uint32_t> blank = first.Pixels();
    ASSERT_EQ(secondPixels(), blank);

    DigitizePolyline one(1, 1, -1, nullptr);
    one.AddViewPoint(10, 10);
    one.AddViewPoint(90, 20);
    one.AddViewPoint(50, 100);
    const std::vector<uint32_t> oneShown = first.Pixels();
    // Digitizers draw in whatever view is active, so this must change before the second one is
    // made and given points.
    editingtest::ScreenView::active = secondView;
    DigitizePolyline two(1, 0, -1, nullptr);
    two.AddViewPoint(20, 90);
    two.AddViewPoint(100, 30);
    const std::vector<uint32_t> twoShown = secondPixels();
    // If the figures were blank or alike, the later comparisons could pass with a figure missing
    // or in the wrong window.
    ASSERT_NE(oneShown, blank);
    ASSERT_NE(twoShown, blank);
    ASSERT_NE(twoShown, oneShown);

    // The first window scrolls: its figure is taken off, the window drawn
    // again from its store, and the figure put back.
    editingtest::ScreenView::active = firstView;
    // A nonzero offset marks a scroll. The figure has to come off before the redraw and go back
    // once after it; a further drawing would invert it away.
    EXPECT_EQ(one.ImpendingRefresh(nullptr, 5, 0), 1);
    OMXRedraw(firstView->GetScreenDevice());
    OMXFlush(firstView->GetScreenDevice());
    EXPECT_EQ(one.CompletedRefresh(nullptr, 5, 0), 1);
    EXPECT_EQ(first.Pixels(), oneShown);
    // Then each window has a refresh of its own that does not scroll.
    struct Round {
      TYRNWUXView* view;
      DigitizePolyline* digitizer;
    };
    // The second window goes first, so a flag left over from the first window's scroll would show
    // up as its figure drawn twice or not at all.
    for (const Round& r : {Round{secondView, &two}, Round{firstView, &one}}) {
      editingtest::ScreenView::active = r.view;
      r.digitizer->ImpendingRefresh(nullptr, 0, 0);
      r.digitizer->CompletedRefresh(nullptr, 0, 0);
      EXPECT_EQ(first.Pixels(), oneShown);
      EXPECT_EQ(secondPixels(), twoShown);
    }
  });
}

TEST(DigitizePolyline, PolylinesIntersectWhenTwoOfTheirSegmentsCross) {
  const GDBVertex a[] = {{0, 0, 0}, {10, 10, 0}};
  const GDBVertex b[] = {{0, 10, 0}, {10, 0, 0}};
  const GDBVertex c[] = {{20, 0, 0}, {30, 0, 0}};
  // The diagonals meet at (5, 5); the third line lies wholly to the right of the first. A single
  // vertex makes no segment, so it cannot cross anything.
  EXPECT_EQ(PolylinesIntersect(a, 2, b, 2), 1);
  EXPECT_EQ(PolylinesIntersect(a, 2, c, 2), 0);
  EXPECT_EQ(PolylinesIntersect(a, 1, b, 2), 0);
}

}  // namespace
}  // namespace digitizepolyline_test
