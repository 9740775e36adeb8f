/*
 * Builds each digitized shape by the clicks and pointer moves a user would make, then checks its
 * vertices, its kind and when it stops taking points. Shapes are computed from the points already
 * taken together with the current pointer position, so the pointer has to be placed before the
 * finishing click. Most expected vertices follow from simple geometry around the origin. The last
 * case works on a real screen and checks that rubber bands can be removed one by one.
 */
#include "cv/editing/digitizeshapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "../viewfixture.h"
#include "editingfixture.h"

namespace digitizeshapes_test {
namespace {

class ShapeTest : public ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    activeView = NewView(NewMap(400, 400), nullptr, 400, 400);
  }
};

bool At(const GDBVertex& v, double x, double y, double tolerance = 1e-6) {
  // Each axis is compared by itself, so the tolerance is a square around the point; z is ignored.
  return std::fabs(v.x - x) <= tolerance && std::fabs(v.y - y) <= tolerance;
}

// Two clicks: the anchor, then the point the pointer rests on.
template <class Shape>
void Draw(Shape& shape, double ax, double ay, double x, double y) {
  // A failed assertion leaves only this helper, and the calling test carries on with the
  // unfinished shape.
  ASSERT_EQ(shape.AddPoint(ax, ay), 1);
  ASSERT_EQ(shape.SetCurrentAndAdd(x, y), 1);
}

TEST_F(ShapeTest, TheEllipseRunsRoundItsFourAxisPointsAndCloses) {
  DigitizeEllipse ellipse(1, 0, 0.7, nullptr);
  Draw(ellipse, 0, 0, 100, 50);
  const int count = ellipse.GetVertexCount();
  const GDBVertex* v = ellipse.GetLayerVertices();
  // Four quarters of n vertices share three joints, which makes 4n - 3 in all. The quarters
  // therefore end at n - 1, 2n - 2, 3n - 3 and 4n - 4, the last being the start again.
  ASSERT_EQ((count + 3) % 4, 0);
  const int n = (count + 3) / 4;
  EXPECT_TRUE(At(v[0], 0, 50));
  EXPECT_TRUE(At(v[n - 1], 100, 0));
  EXPECT_TRUE(At(v[2 * n - 2], 0, -50));
  EXPECT_TRUE(At(v[3 * n - 3], -100, 0));
  EXPECT_TRUE(At(v[count - 1], 0, 50));
  for (int i = 0; i < count; ++i) {
    // The anchor is the centre and the second point's offsets are the two radii, 100 and 50, so
    // each vertex must satisfy the ellipse equation.
    const double e = (v[i].x / 100) * (v[i].x / 100) + (v[i].y / 50) * (v[i].y / 50);
    EXPECT_NEAR(e, 1, 1e-9) << i;
  }
  EXPECT_EQ(ellipse.GetShapeKind(), 6);
  // A finished ellipse refuses further points.
  EXPECT_EQ(ellipse.AddPoint(10, 10), 0);

  // A sliver is walked in a bounded number of steps; flat ones are a line
  // and a point.
  DigitizeEllipse sliver(1, 0, 0.7, nullptr);
  // A height of 1e-10 counts as flat and gives a two-vertex line. One of 1e-6 is still walked, so
  // its step count needs a limit, and a zero size in both directions leaves one vertex.
  Draw(sliver, 0, 0, 100, 1e-10);
  EXPECT_EQ(sliver.GetVertexCount(), 2);
  DigitizeEllipse thin(1, 0, 0.7, nullptr);
  Draw(thin, 0, 0, 100, 1e-6);
  EXPECT_LT(thin.GetVertexCount(), 100000);
  DigitizeEllipse dot(1, 0, 0.7, nullptr);
  Draw(dot, 5, 5, 5, 5);
  EXPECT_EQ(dot.GetVertexCount(), 1);
}

TEST_F(ShapeTest, TheCircleHasAsManyVerticesAsItsToleranceNeeds) {
  struct Case {
    double radius;
    int count;
  };
  // Radii of 1 and 0 both give 32 vertices, so a small circle does not fall below that number; a
  // radius of 100 needs 55.
  for (const Case& c : {Case{100, 55}, Case{1, 32}, Case{0, 32}}) {
    SCOPED_TRACE(c.radius);
    DigitizeCircle circle(1, 0, 0.7, nullptr);
    ASSERT_EQ(circle.AddPoint(10, 20), 1);
    // The second point is off by r and r / 2, and the radius is r, not the distance between the
    // points. For radius 0 the centre itself is appended, so all 32 vertices fall on it.
    if (c.radius > 0)
      ASSERT_EQ(circle.SetCurrentAndAdd(10 + c.radius, 20 + c.radius / 2), 1);
    else
      ASSERT_EQ(circle.AppendVertex(10, 20), 1);
    ASSERT_EQ(circle.GetVertexCount(), c.count);
    const GDBVertex* v = circle.GetLayerVertices();
    EXPECT_TRUE(At(v[0], 10 + c.radius, 20));
    EXPECT_TRUE(At(v[c.count - 1], 10 + c.radius, 20));
    for (int i = 0; i < c.count; ++i) EXPECT_NEAR(std::hypot(v[i].x - 10, v[i].y - 20), c.radius, 1e-9);
  }
}

TEST_F(ShapeTest, AThreePointCircleCollapsesWithoutARealCentre) {
  struct Case {
    GDBVertex p1, p2, p3;
    double cx, cy, r;
    int count;
  };
  // The first three points lie on a circle of radius 100 about the origin. The second three are in
  // line and have no centre. The last three do have one, near x = 19999.9 with a radius of about
  // 20000, but it is treated like the straight case: centre and radius are all 0.
  const Case cases[] = {
      {{100, 0, 0}, {0, 100, 0}, {-100, 0, 0}, 0, 0, 100, 55},
      {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, 0, 0, 0, 32},
      {{0, 100, 0}, {0, -100, 0}, {40000, 0, 0}, 0, 0, 0, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p3.x);
    DigitizeCircle3P circle(1, 0, nullptr);
    ASSERT_EQ(circle.AddPoint(c.p1.x, c.p1.y), 1);
    ASSERT_EQ(circle.AddPoint(c.p2.x, c.p2.y), 1);
    GDBVertex radii{}, centre{};
    // The third point is only passed in here, before it is taken, as happens while the pointer is
    // still moving.
    circle.GetCentreAndRadii(c.p3.x, c.p3.y, &radii, &centre);
    EXPECT_TRUE(At(centre, c.cx, c.cy));
    EXPECT_NEAR(radii.x, c.r, 1e-6);
    ASSERT_EQ(circle.SetCurrentAndAdd(c.p3.x, c.p3.y), 1);
    ASSERT_EQ(circle.GetVertexCount(), c.count);
    // Index 27 of 55 is halfway round, at the left end of the circle. In a collapsed circle the
    // middle vertex is at the origin.
    EXPECT_TRUE(At(circle.GetLayerVertices()[c.count / 2], c.r > 0 ? -100 : 0, 0, 7));
    EXPECT_EQ(circle.GetShapeKind(), 8);
  }
}

TEST_F(ShapeTest, TheArcSweepsFromTheFirstPointThroughTheSecond) {
  struct Case {
    double x2, y2;
    int degrees;
    double midX, midY;
  };
  // Both arcs run from (100, 0) to (0, 100), and the second point picks the way round: 90 degrees
  // anticlockwise, or 270 degrees clockwise through the lower left.
  for (const Case& c : {Case{70.71, 70.71, 90, 70.71, 70.71}, Case{-70.71, -70.71, 270, -70.71, -70.71}}) {
    SCOPED_TRACE(c.degrees);
    DigitizeArc3P arc(1, 0, nullptr);
    ASSERT_EQ(arc.AddPoint(100, 0), 1);
    ASSERT_EQ(arc.AddPoint(c.x2, c.y2), 1);
    // No arc yet, so the third click is refused.
    EXPECT_EQ(arc.AddPoint(0, 100), 0);
    // Moving the pointer computes the arc that the third click then accepts.
    arc.TrackRubberBand(0, 100);
    const int n = arc.GetArcCount();
    // There is one vertex per degree, and rounding may drop the last one.
    EXPECT_TRUE(n == c.degrees || n == c.degrees - 1) << n;
    const GDBVertex* v = arc.GetArcVertices();
    // The first vertex is already one degree along, so its y is +1.745 or -1.745 depending on the
    // direction.
    EXPECT_TRUE(At(v[0], 100 * std::cos(0.0174533), c.degrees == 90 ? 1.745 : -1.745, 0.05));
    // Vertex i stands at i + 1 degrees, so index 44 is at 45 degrees and index 134 at 135.
    EXPECT_TRUE(At(v[(c.degrees / 2) - 1], c.midX, c.midY, 0.1));
    // If the last degree was dropped the arc ends about 1.75 short, hence the wide tolerance.
    EXPECT_TRUE(At(v[n - 1], 0, 100, 2.0));
    ASSERT_EQ(arc.AddPoint(0, 100), 1);
    EXPECT_EQ(arc.GetVertexCount(), n);
    EXPECT_EQ(arc.AddPoint(5, 5), 0);
    EXPECT_EQ(arc.GetShapeKind(), 9);
  }
}

TEST_F(ShapeTest, TheSquareTakesTheLargerOffsetAndTheRectangleItsFiveCorners) {
  struct Case {
    double x, y, sx, sy;
  };
  // The larger offset sets the side and each axis keeps its own sign: (10, -4) becomes (10, -10).
  // A zero offset counts as positive, so (0, 7) becomes (7, 7).
  for (const Case& c : {Case{10, -4, 10, -10}, Case{0, 7, 7, 7}, Case{-3, 6, -6, 6}, Case{5, 5, 5, 5}}) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.y);
    DigitizeSquare square(1, 0, nullptr);
    double x = c.x, y = c.y;
    square.AdjustPoint(&x, &y);
    EXPECT_EQ(x, c.x);  // nothing to shape before the anchor
    ASSERT_EQ(square.AddPoint(0, 0), 1);
    square.AdjustPoint(&x, &y);
    EXPECT_TRUE(At({x, y, 0}, c.sx, c.sy));
  }
  DigitizeRectangle box(1, 0, nullptr);
  Draw(box, 10, 20, 30, 50);
  const GDBVertex* v = box.GetLayerVertices();
  ASSERT_EQ(box.GetVertexCount(), 5);
  // The ring goes along x first, then y, and returns to the anchor.
  EXPECT_TRUE(At(v[1], 30, 20) && At(v[2], 30, 50) && At(v[3], 10, 50) && At(v[4], 10, 20));
  EXPECT_EQ(box.GetShapeKind(), 4);

  // Shift makes the two-shape tools a square and a circle.
  DigitizeRectangleSquare either(1, 0, nullptr);
  ASSERT_EQ(either.AddPoint(0, 0), 1);
  double x = 10, y = -4;
  either.AdjustPoint(&x, &y);
  EXPECT_EQ(y, -4);
  EXPECT_EQ(either.GetShapeKind(), 4);
  // Bit 1 is Shift; the second bit shows that another modifier held with it does not matter.
  either.SetModifiers(1 | 2);
  either.AdjustPoint(&x, &y);
  EXPECT_EQ(y, -10);
  EXPECT_EQ(either.GetShapeKind(), 5);

  DigitizeEllipseCircle round(1, 0, 0.7, nullptr);
  EXPECT_EQ(round.GetShapeKind(), 6);
  ASSERT_EQ(round.AddPoint(0, 0), 1);
  round.SetModifiers(1);
  EXPECT_EQ(round.GetShapeKind(), 7);
  round.TrackRubberBand(100, 50);
  ASSERT_EQ(round.SetCurrentAndAdd(100, 50), 1);
  // The result matches a plain circle of radius 100: the smaller offset of 50 is ignored, and
  // vertex 20 lies at the full radius, which on an ellipse it would not.
  EXPECT_EQ(round.GetVertexCount(), 55);
  EXPECT_NEAR(std::hypot(round.GetLayerVertices()[20].x, round.GetLayerVertices()[20].y), 100, 1e-9);
}

TEST_F(ShapeTest, ASplineClickNearAControlPointSelectsItAndFarOneInsertsOne) {
  DigitizeBezierSpline spline(1, 0, -1, nullptr);
  ASSERT_EQ(spline.AddPoint(0, 0), 1);
  ASSERT_EQ(spline.AddPoint(200, 0), 1);
  // Two clicks give three control points: the ends and a middle one that follows the pointer until
  // the third click sets it down.
  EXPECT_EQ(spline.GetControlCount(), 3);
  spline.TrackRubberBand(100, 100);
  ASSERT_EQ(spline.AddPoint(100, 100), 1);
  EXPECT_EQ(spline.IsEditing(), 0);
  // Within 15 in both directions: the middle control point is taken.
  ASSERT_EQ(spline.AddPoint(112, 115), 1);
  EXPECT_EQ(spline.GetControlCount(), 3);
  EXPECT_EQ(spline.GetActiveControl(), 1);
  EXPECT_EQ(spline.IsEditing(), 1);
  spline.TrackRubberBand(100, 80);
  ASSERT_EQ(spline.AddPoint(100, 80), 1);
  EXPECT_TRUE(At(spline.GetControlPoints()[1], 100, 80));
  // Farther than 15: a new control point before the nearest segment's end.
  ASSERT_EQ(spline.AddPoint(150, 20), 1);
  EXPECT_EQ(spline.GetControlCount(), 4);
  EXPECT_EQ(spline.GetActiveControl(), 2);
  int count = 0;
  std::unique_ptr<GDBVertex, decltype(&std::free)> curve(spline.GetVertices(&count), &std::free);
  // The returned vertices are the sampled curve, 41 of them, not the four control points.
  EXPECT_EQ(count, 10 * 5 - 9);
}

TEST(DigitizeShapes, TheRectangleRubberBandShowsAndGoesAway) {
  IN_FRESH_PROCESS([] {
    editingtest::EditingApp app;
    editingtest::ScreenView screen(app.map, nullptr, 120);
    const std::vector<uint32_t> blank = screen.Pixels();
    DigitizeRectangle box(1, 0, nullptr);
    double x = 0, y = 0, x2 = 0, y2 = 0;
    // AddPoint takes layer positions while MoveTo takes view pixels, so the anchors are converted
    // first.
    screen.view->ViewToViewLayer(20, 20, &x, &y);
    screen.view->ViewToViewLayer(80, 90, &x2, &y2);
    ASSERT_EQ(box.AddPoint(x, y), 1);
    ASSERT_EQ(box.MoveTo(80, 90), 1);
    const std::vector<uint32_t> shown = screen.Pixels();
    EXPECT_TRUE(editingtest::ScreenView::Holds(shown, 0x000000));
    DigitizeEllipse ellipse(1, 0, 0.7, nullptr);
    ASSERT_EQ(ellipse.AddPoint(x2, y2), 1);
    ASSERT_EQ(ellipse.MoveTo(20, 20), 1);
    EXPECT_NE(screen.Pixels(), shown);
    // Each reset inverts only its own band, so removing the ellipse brings back the rectangle's
    // picture exactly, even where the two overlapped.
    ellipse.Reset();
    EXPECT_EQ(screen.Pixels(), shown);
    box.Reset();
    EXPECT_EQ(screen.Pixels(), blank);
  });
}

}  // namespace
}  // namespace digitizeshapes_test
