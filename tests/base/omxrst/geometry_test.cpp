// Planar geometry: matrices, distances, polygon tests, duplicate removal,
// nearest points and curve smoothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/geometry.h"
#include "testsupport.h"

namespace geometry_test {

namespace {

// Owns the array a curve function allocates and frees it when the test ends, even after a failed
// ASSERT. It starts out null, so a call that makes no curve leaves nothing to free. Do not copy
// it: both copies would free the same array.
struct Curve {
  GDBVertex* v = nullptr;
  int n = 0;
  ~Curve() { std::free(v); }
};

TEST(Geometry, ComparisonsAndSegmentRelations) {
  // The tolerance is 1e-9 and exclusive: a difference of 5e-10 counts as equal, one of exactly
  // 1e-9 does not.
  GDBVertex o = {0, 0, 0}, nearO = {5e-10, -5e-10, 0}, offO = {1e-9, 0, 0};
  EXPECT_EQ(LSCVertexEqual(&o, &nearO), 1);
  EXPECT_EQ(LSCVertexEqual(&o, &offO), 0);

  struct Foot {
    GDBVertex p;
    double x, y;
    int on;
  };
  const GDBVertex a = {0, 0, 0}, b = {10, 0, 0};
  // The foot is written even when it falls beyond the segment, as (15, 0) does; only the answer
  // tells whether it lies on it.
  for (const Foot& c : {Foot{{5, 5, 0}, 5, 0, 1}, Foot{{15, 5, 0}, 15, 0, 0}}) {
    GDBVertex foot = {-1, -1, 0};
    EXPECT_EQ(GetPointPerpendicularVector(&foot, &c.p, &a, &b), c.on);
    EXPECT_DOUBLE_EQ(foot.x, c.x);
    EXPECT_DOUBLE_EQ(foot.y, c.y);
  }

  GDBVertex x = {-1, -1, 0};
  EXPECT_EQ(GetIntersectioOfLines(&x, {0, 0, 0}, {10, 10, 0}, {0, 10, 0}, {10, 0, 0}), 1);
  EXPECT_DOUBLE_EQ(x.x, 5);
  EXPECT_DOUBLE_EQ(x.y, 5);
  // Reset so that the next checks prove the point was written. The first segment ends at (1, 1),
  // short of the crossing at (5, 5), so the answer is 0 although the crossing is still given.
  x = {-1, -1, 0};
  EXPECT_EQ(GetIntersectioOfLines(&x, {0, 0, 0}, {1, 1, 0}, {0, 10, 0}, {10, 0, 0}), 0);
  EXPECT_DOUBLE_EQ(x.x, 5);
  EXPECT_DOUBLE_EQ(x.y, 5);
  EXPECT_EQ(GetIntersectioOfLines(&x, {1, 0, 0}, {1, 5, 0}, {2, 0, 0}, {2, 5, 0}), 0);

  // The precise form is not limited to the segments, and refuses parallels.
  EXPECT_EQ(GetPreciseLineIntersection(1e-6, &x, {0, 0, 7}, {1, 1, 7}, {0, 10, 7}, {10, 0, 7}), 1);
  EXPECT_NEAR(x.x, 5, 1e-12);
  EXPECT_NEAR(x.y, 5, 1e-12);
  // The inputs all have z = 7, but the result is planar and its z is set to 0.
  EXPECT_EQ(x.z, 0);
  EXPECT_EQ(GetPreciseLineIntersection(1e-6, &x, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 2, 0}), 0);

  const GDBVertex p55 = {5, 5, 0};
  // The distance is squared: 5 away gives 25.
  EXPECT_DOUBLE_EQ(GetMinDistance(&p55, &a, &b), 25);
}

TEST(Geometry, DistancesToSegmentEnds) {
  const GDBVertex a = {0, 0, 0}, b = {10, 0, 0};
  const GDBVertex before = {-3, 4, 0}, beyond = {13, 4, 0};
  // Past either end the distance is to that end: 3 across and 4 up gives 9 + 16 = 25.
  EXPECT_DOUBLE_EQ(GetMinDistance(&before, &a, &b), 25);
  EXPECT_DOUBLE_EQ(GetMinDistance(&beyond, &a, &b), 25);
  // A segment of no length is treated as a point, with no division by its zero length.
  EXPECT_DOUBLE_EQ(GetMinDistance(&beyond, &a, &a), 13 * 13 + 16);
}

TEST(Geometry, AngleInTriangleNeverNaN) {
  const GDBVertex a = {0, 0, 0}, b = {1, 0, 0}, c = {0, 1, 0};
  // The angle is measured at the first point given.
  EXPECT_NEAR(GetAngleInTriangle(&a, &b, &c), M_PI / 2, 1e-12);
  // A zero-length side at the corner, and collinear points whose cosine
  // rounds past 1.
  EXPECT_EQ(GetAngleInTriangle(&a, &a, &c), 0);
  const GDBVertex p = {0.1, 0.1, 0}, q = {0.3, 0.3, 0}, r = {0.7, 0.7, 0};
  for (double angle : {GetAngleInTriangle(&p, &q, &r), GetAngleInTriangle(&q, &p, &r)}) {
    EXPECT_FALSE(std::isnan(angle));
  }
  // The tolerance is wider here because arccosine is steep near -1: a rounding error of 1e-16 in
  // the cosine moves the angle by about 1e-8.
  EXPECT_NEAR(GetAngleInTriangle(&q, &p, &r), M_PI, 1e-6);
}

TEST(Geometry, PolygonsExtentsAndRanges) {
  const double xs[] = {0, 10, 10, 0}, ys[] = {0, 0, 10, 10};
  EXPECT_EQ(IsPointInsidePoly(4, xs, ys, 5, 5), 1);
  EXPECT_EQ(IsPointInsidePoly(4, xs, ys, 15, 5), 0);

  const GDBVertex line[] = {{0, 0, 0}, {2, 3, 0}};
  // Touching is enough: the vertex (2, 3) is exactly the box's lower corner. With no vertices the
  // answer is 0, however large the box.
  EXPECT_EQ(CutsOrInside(line, 2, 2, 3, 5, 5), 1);
  EXPECT_EQ(CutsOrInside(line, 2, 2.5, 0, 5, 5), 0);
  EXPECT_EQ(CutsOrInside(line, 0, -10, -10, 10, 10), 0);

  const double r1[] = {0, 0, 10, 10}, r2[] = {5, -5, 20, 8};
  double out[4] = {};
  EXPECT_EQ(LSCRangeIntersection(r1, r2, out), 1);
  // Ranges are low x, low y, high x, high y. The result takes the larger lows, 5 and 0, and the
  // smaller highs, 10 and 8.
  EXPECT_EQ(std::vector<double>(out, out + 4), (std::vector<double>{5, 0, 10, 8}));
  double same[4] = {0, 0, 10, 10};
  // The output may not be one of the inputs: the call answers 0 and leaves the array as it was,
  // which the next line confirms.
  EXPECT_EQ(LSCRangeIntersection(same, r2, same), 0);
  EXPECT_EQ(LSCXYRangeEqual(r1, same), 1);
  EXPECT_EQ(LSCXYRangeEqual(r1, r2), 0);
  EXPECT_EQ(LSCXYRangeEqual(r1, nullptr), 0);
}

TEST(Geometry, FlushDuplicatesAndReverse) {
  std::vector<GDBVertex> v = {{0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {0, 0, 0}};
  // Only neighbours are merged, in place, so the last vertex stays although it equals the first; a
  // closed ring remains closed.
  ASSERT_EQ(LSCFlushDuplicatedPoint(v.data(), 5), 3);
  EXPECT_EQ(v[0].x, 0);
  EXPECT_EQ(v[1].x, 1);
  EXPECT_EQ(v[2].x, 0);
  EXPECT_EQ(LSCFlushDuplicatedPoint(v.data(), 0), 0);
  EXPECT_EQ(LSCFlushDuplicatedPoint(nullptr, 3), 0);
  LSCReverseArrayOfVertices(v.data(), 3);
  EXPECT_EQ(v[0].x, 0);
  EXPECT_EQ(v[1].x, 1);
  // The three points above read the same both ways, so this uneven pair is what shows the order
  // changing, and z moving with its vertex.
  std::vector<GDBVertex> w = {{1, 0, 9}, {2, 0, 8}};
  LSCReverseArrayOfVertices(w.data(), 2);
  EXPECT_EQ(w[0].x, 2);
  EXPECT_EQ(w[0].z, 8);
}

TEST(Geometry, NearestPointOnPolyline) {
  const GDBVertex line[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
  const GDBVertex p = {12, 4, 0};
  int segment = 99;
  GDBVertex* near = LSCFindNearestPoint(&p, line, 3, &segment);
  ASSERT_NE(near, nullptr);
  // Segments count from 0, so 1 is the upright one from (10, 0) to (10, 10), 2 away from the
  // point.
  EXPECT_EQ(segment, 1);
  EXPECT_DOUBLE_EQ(near->x, 10);
  EXPECT_DOUBLE_EQ(near->y, 4);
  // Beyond the end of the chain the nearest end is taken.
  const GDBVertex far = {-5, -1, 0};
  near = LSCFindNearestPoint(&far, line, 3, &segment);
  EXPECT_EQ(segment, 0);
  EXPECT_EQ(near->x, 0);
  // One vertex makes no segment: the answer is null and the index is set to -1, not left as it
  // was.
  EXPECT_EQ(LSCFindNearestPoint(&p, line, 1, &segment), nullptr);
  EXPECT_EQ(segment, -1);
}

TEST(Geometry, Matrices2D) {
  double m[6];
  // The six numbers are two rows of three, with the translation in the last column, m[2] and m[5].
  BuildMatrix(1, 2, 1, 1, 3, 4, M_PI / 2, m);
  EXPECT_NEAR(m[0], 0, 1e-12);
  EXPECT_DOUBLE_EQ(m[1], -1);
  EXPECT_DOUBLE_EQ(m[3], 1);
  EXPECT_NEAR(m[4], 0, 1e-12);
  EXPECT_DOUBLE_EQ(m[2], 1);
  EXPECT_DOUBLE_EQ(m[5], 2);

  // Accumulating in 2-D acts on the 2x2 part: the translation stays.
  Evaluate_Translate(5, 6, m);
  // The point (1, 1) scales to (2, 3), turns to (-3, 2), and with the untouched translation (5, 6)
  // lands on (2, 8). Had the translation been scaled and turned as well, the result would differ.
  Accumulate_Scale(2, 3, m);
  Accumulate_Rotate(M_PI / 2, m);
  GDBVertex in = {1, 1, 9}, out = {0, 0, 0};
  TransformPoint(m, &in, &out);
  EXPECT_NEAR(out.x, 5 - 3, 1e-12);
  EXPECT_NEAR(out.y, 6 + 2, 1e-12);
  Accumulate_Translate(1, 1, m);
  std::vector<GDBVertex> v = {{1, 1, 7}};
  // Input and output may be the same array, and z passes through unchanged.
  TransformVertices(m, 1, v.data(), v.data());
  EXPECT_NEAR(v[0].x, 3, 1e-12);
  EXPECT_NEAR(v[0].y, 9, 1e-12);
  EXPECT_EQ(v[0].z, 7);
}

TEST(Geometry, Matrices3DApplyNewStepsLast) {
  double m[12];
  Evaluate_Translate3D(1, 2, 3, m);
  // Unlike the 2-D functions, these steps act on the translation already in the matrix as well.
  Accumulate_Rotate3DZ(M_PI / 2, m);
  Accumulate_Scale3D(2, 2, 2, m);
  GDBVertex in = {1, 0, 0}, out = {0, 0, 0};
  TransformPoint3D(m, &in, &out);
  // (1,0,0) -> translate (2,2,3) -> rotate about z (-2,2,3) -> scale.
  EXPECT_NEAR(out.x, -4, 1e-12);
  EXPECT_NEAR(out.y, 4, 1e-12);
  EXPECT_NEAR(out.z, 6, 1e-12);

  double rx[12], ry[12], both[12];
  Evaluate_Rotate3DX(M_PI / 2, rx);
  Evaluate_Rotate3DY(M_PI / 2, ry);
  // The order shows in the result: with ry first, the y axis would stay put and rx would then take
  // it to z, not to -x.
  Accumulate3D(ry, rx, both);  // rx first, then ry
  GDBVertex y = {0, 1, 0};
  TransformPoint3D(both, &y, &out);
  // rx takes y to z; ry (m02 = -sin) takes z to -x.
  EXPECT_NEAR(out.x, -1, 1e-12);
  EXPECT_NEAR(out.y, 0, 1e-12);
  EXPECT_NEAR(out.z, 0, 1e-12);
}

TEST(Geometry, SplineCurve) {
  const GDBVertex p[] = {{0, 0, 5}, {10, 0, 5}, {10, 10, 5}};
  Curve c;
  // The answer is the number of points given, while n receives the number of points made.
  EXPECT_EQ(LSCSplineCurve(p, 3, &c.v, &c.n), 3);
  ASSERT_EQ(c.n, 21);
  EXPECT_DOUBLE_EQ(c.v[0].x, 0);
  EXPECT_DOUBLE_EQ(c.v[0].y, 0);
  EXPECT_DOUBLE_EQ(c.v[20].x, 10);
  // The curve starts on the first point but ends halfway between the last two: (10, 0) and (10,
  // 10) give (10, 5).
  EXPECT_DOUBLE_EQ(c.v[20].y, 5);
  EXPECT_EQ(c.v[10].z, 0);
  Curve none;
  EXPECT_EQ(LSCSplineCurve(p, 1, &none.v, &none.n), 0);
  EXPECT_EQ(none.v, nullptr);
  EXPECT_EQ(none.n, 0);
}

TEST(Geometry, BezierCurve) {
  const GDBVertex two[] = {{0, 0, 0}, {9, 3, 0}};
  Curve c;
  LSCBezierCurve(two, 2, &c.v, &c.n);
  ASSERT_EQ(c.n, 10);
  // Two points give a straight line, so every point made keeps y at a third of x.
  for (int i = 0; i < c.n; ++i) EXPECT_NEAR(c.v[i].y * 3, c.v[i].x, 1e-9) << i;
  EXPECT_DOUBLE_EQ(c.v[0].x, 0);
  EXPECT_NEAR(c.v[9].x, 9, 1e-9);

  GDBVertex seven[7];
  for (int i = 0; i < 7; ++i) seven[i] = {double(i), double(i % 2), 0};
  Curve d;
  LSCBezierCurve(seven, 7, &d.v, &d.n);
  // Seven points form two groups of four that share the middle one, 0 to 3 and 3 to 6, with ten
  // curve points each.
  ASSERT_EQ(d.n, 20);
  // Groups share their end point: both appear.
  EXPECT_NEAR(d.v[9].x, 3, 1e-9);
  EXPECT_NEAR(d.v[10].x, 3, 1e-9);
  EXPECT_NEAR(d.v[19].x, 6, 1e-9);

  Curve none;
  LSCBezierCurve(two, 1, &none.v, &none.n);
  EXPECT_EQ(none.v, nullptr);
}

TEST(Geometry, LayerExtentsSkipVerticesOutsideTheStoredOnes) {
  TempDir dir;
  IDBRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, dir.file("ext.zyq").c_str(), 512, 512, 0, 1, "");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* layer = GDBCreateLayer(fp, "L", "layer", nullptr);
  ASSERT_NE(layer, nullptr);
  GDBVertex lo = {7, 7, 7}, hi = {7, 7, 7};
  EXPECT_EQ(LSCCalcExtents(layer, &lo, &hi), 0);
  // The single vertex of b, at y = -2, lies below the stored minimum of -1. If it were counted,
  // the low y would be -2 and not 1.
  const GDBVertex a[] = {{0, 1, 0}, {10, 5, 0}}, b[] = {{3, -2, 0}};
  GDBSetVertices(layer, GDBCreateShape(layer, -1), 2, a);
  GDBSetVertices(layer, GDBCreateShape(layer, -1), 1, b);
  const GDBVertex storedMin = {-1, -1, 0}, storedMax = {20, 20, 0};
  // Extents as a driver stores them, narrower than what the shapes hold.
  _GDBSetExtents(layer, &storedMin, &storedMax);
  // Marks the stored extents as current. The result below depends on them staying narrower than
  // the shapes.
  layer->bExtentsStale = 0;
  ASSERT_EQ(LSCCalcExtents(layer, &lo, &hi), 1);
  EXPECT_EQ(lo.x, 0);
  EXPECT_EQ(lo.y, 1);
  EXPECT_EQ(hi.x, 10);
  EXPECT_EQ(hi.y, 5);
  // Only x and y are written, so z keeps the 7 it started with.
  EXPECT_EQ(lo.z, 7);
  EXPECT_EQ(LSCCalcExtents(layer, nullptr, &hi), 0);
  GDBClose(fp);
}

}  // namespace

}  // namespace geometry_test
