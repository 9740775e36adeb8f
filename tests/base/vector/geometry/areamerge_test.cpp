// Union and intersection of polygon shapes by boundary tracing and through
// the polygon clipper, and the ring helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/topo/topoedit.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/vector/geometry/areamerge.h"
#include "base/vector/geometry/clipshape.h"
#include "base/vector/geometry/geometryinit.h"

namespace areamerge_test {

namespace {

using Ring = std::vector<GDBVertex>;

// Four corners and the first one repeated, hence the vertex count of 5 that several tests pass or
// index by.
Ring Box(double x0, double y0, double x1, double y1) {  // clockwise, y up
  return {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}, {x0, y0, 0}};
}

// Half the absolute sum of the cross products of neighbouring vertices, so the ring's direction
// does not matter. For Box(0, 0, 2, 2) the sum is -8 and the area 4. The last vertex is not linked
// back to the first, so the figure is right for closed rings; an open one is measured without its
// closing edge.
double RingArea(const GDBVertex* v, int n) {
  double a = 0;
  for (int i = 0; i + 1 < n; ++i) a += v[i].x * v[i + 1].y - v[i + 1].x * v[i].y;
  return std::fabs(a) / 2;
}

// Gives each test a memory layer for rings and a list of the shapes to free afterwards. Inputs
// made by Shape are on that list already; results have to be passed through Own.
class MergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    fp_ = GDBCreate(GDB_FORMAT_MEMORY, "merge", 10, 10, 0, 1, "");
    ASSERT_NE(fp_, nullptr);
    layer_ = GDBCreateLayer(fp_, "L", "D", "");
    GDBAddField(layer_, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  }
  // Freeing a shape needs the layer, so the shapes go before the dataset that holds it is closed.
  void TearDown() override {
    for (GDBShape* s : owned_) GDBShapeFree(layer_, s);
    GDBClose(fp_);
  }
  // Rings are added as given, without closing them, which the open ring cases rely on. The fixture
  // frees the shape, so a test must not.
  GDBShape* Shape(const std::vector<Ring>& rings) {
    GDBShape* s = GDBShapeAlloc(layer_);
    for (auto& r : rings) GDBAddRingToShape(layer_, s, r.data(), static_cast<int>(r.size()));
    owned_.push_back(s);
    return s;
  }
  // Null passes through unrecorded, so a merge that may give nothing can be wrapped directly.
  GDBShape* Own(GDBShape* s) {
    if (s) owned_.push_back(s);
    return s;
  }
  int Rings(const GDBShape* s) { return GDBGetRingCount(layer_, s, nullptr); }
  // Each ring's area, in ring order.
  std::vector<double> Areas(const GDBShape* s) {
    std::vector<double> out;
    for (int r = 0; r < Rings(s); ++r) {
      // The ring is measured before the next one is asked for, and it is not freed here.
      GDBShape* ring = GDBGetRingRef(layer_, s, r, nullptr);
      out.push_back(RingArea(ring->pasVertices, ring->nVertices));
    }
    return out;
  }
  // Compares exactly, without a tolerance, so the expected corners must be numbers the merge
  // reaches without rounding, such as the crossing (2, 1).
  bool HasVertex(const GDBShape* s, double x, double y) {
    for (int i = 0; i < s->nVertices; ++i)
      if (s->pasVertices[i].x == x && s->pasVertices[i].y == y) return true;
    return false;
  }
  FILE* fp_ = nullptr;
  GDBLayer_t* layer_ = nullptr;
  std::vector<GDBShape*> owned_;
};

TEST_F(MergeTest, TracedUnionAndIntersectionFollowTheFigures) {
  Ring open = {{1, 1, 0}, {5, 1, 0}, {5, 5, 0}, {1, 5, 0}};  // starts inside the square, never closed
  struct Case {
    const char* name;
    std::vector<Ring> a, b;
    // 1 asks for the union, 2 for the intersection.
    int mode;
    // The overlapping squares give 4 + 4 - 1 = 7 for the union. The open ring encloses 16, but
    // RingArea leaves out its closing edge and gets 36 / 2 = 18, which shows that the ring came
    // back unclosed.
    std::vector<double> areas;  // empty: null
    std::vector<std::pair<double, double>> corners;
  } cases[] = {
      {"disjoint union", {Box(0, 0, 1, 1)}, {{Box(3, 3, 4, 4)}}, 1, {}, {}},
      {"disjoint intersection", {Box(0, 0, 1, 1)}, {{Box(3, 3, 4, 4)}}, 2, {}, {}},
      {"inside, union", {Box(1, 1, 2, 2)}, {{Box(0, 0, 4, 4)}}, 1, {16}, {{0, 0}, {4, 4}}},
      {"inside, intersection", {Box(1, 1, 2, 2)}, {{Box(0, 0, 4, 4)}}, 2, {1}, {{1, 1}, {2, 2}}},
      {"overlap, union", {Box(0, 0, 2, 2)}, {{Box(1, 1, 3, 3)}}, 1, {7}, {{2, 1}, {1, 2}, {0, 0}, {3, 3}}},
      {"overlap, intersection", {Box(0, 0, 2, 2)}, {{Box(1, 1, 3, 3)}}, 2, {1}, {{2, 1}, {1, 2}, {1, 1}, {2, 2}}},
      {"open ring, union", {open}, {{Box(0, 0, 2, 2)}}, 1, {4}, {{0, 0}, {2, 2}}},
      {"open ring, intersection", {open}, {{Box(0, 0, 2, 2)}}, 2, {18}, {{1, 5}}},  // copied as it was
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    GDBShape* merged = Own(Merge2ShapeArea(layer_, Shape(c.a), layer_, Shape(c.b), layer_, c.mode));
    if (c.areas.empty()) {
      EXPECT_EQ(merged, nullptr);
      continue;
    }
    ASSERT_NE(merged, nullptr);
    std::vector<double> areas = Areas(merged);
    // Fatal, as the loop below indexes the expected areas by the rings found.
    ASSERT_EQ(areas.size(), c.areas.size());
    for (size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(areas[i], c.areas[i], 1e-12);
    // Equal areas could belong to a figure in another place, so some corners are checked as well.
    for (auto& p : c.corners) EXPECT_TRUE(HasVertex(merged, p.first, p.second)) << p.first << " " << p.second;
  }
}

TEST_F(MergeTest, TheUnionOfManyKeepsWhatDoesNotMeetApart) {
  // The null entry stands in the middle to show that the union passes over it and still takes the
  // shapes behind it.
  GDBShape* shapes[] = {GDBShapeAlloc(layer_), nullptr, GDBShapeAlloc(layer_), GDBShapeAlloc(layer_)};
  Ring a = Box(0, 0, 2, 2), b = Box(10, 10, 11, 11), c = Box(1, 1, 3, 3);
  GDBAddRingToShape(layer_, shapes[0], a.data(), 5);
  GDBAddRingToShape(layer_, shapes[2], b.data(), 5);
  GDBAddRingToShape(layer_, shapes[3], c.data(), 5);
  GDBShape* all = Own(GDBGetShapeAreaUnion(layer_, 4, shapes));
  std::vector<double> areas = Areas(all);
  ASSERT_EQ(areas.size(), 2u);
  // The two overlapping squares make 7 and the one apart adds 1. The order of the rings is left
  // open, so the sum is checked here and either ring may be the 1 below.
  EXPECT_NEAR(areas[0] + areas[1], 8, 1e-12);
  EXPECT_TRUE(areas[0] == 1 || areas[1] == 1);
  EXPECT_EQ(Rings(Own(GDBGetShapeAreaUnion(layer_, 0, nullptr))), 0);
}

TEST_F(MergeTest, ClipperUnionGivesOneClosedRingOrNothing) {
  GDBShape* a = Shape({Box(0, 0, 2, 2)});
  Ring high = Box(1, 1, 3, 3);
  // Heights on one input show that the clipper's result does not carry them: its vertices all have
  // z 0.
  for (auto& v : high) v.z = 9;
  GDBShape* u = Own(gpc_Merge2ShapeArea(layer_, a, Shape({high})));
  ASSERT_NE(u, nullptr);
  ASSERT_EQ(Rings(u), 1);
  EXPECT_NEAR(Areas(u)[0], 7, 1e-12);
  const GDBVertex *v = u->pasVertices, &last = v[u->nVertices - 1];
  EXPECT_TRUE(v[0].x == last.x && v[0].y == last.y);
  for (int i = 0; i < u->nVertices; ++i) EXPECT_EQ(v[i].z, 0);
  // Two squares apart would need two outer rings, which this form does not return. The shape a
  // serves in three merges, so merging must leave its inputs intact.
  EXPECT_EQ(gpc_Merge2ShapeArea(layer_, a, Shape({Box(5, 5, 6, 6)})), nullptr);
  // The second form refuses two outer rings only when nothing merged.
  EXPECT_EQ(gpc_Merge2ShapeArea2(layer_, a, Shape({Box(5, 5, 6, 6)})), nullptr);
  // The second box covers x from 3 to 5 and touches the hole's right edge without entering it. The
  // outer ring grows from 16 to 5 * 4 = 20 and the hole keeps its 2 * 2 = 4.
  GDBShape* holed =
      Own(gpc_Merge2ShapeArea2(layer_, Shape({Box(0, 0, 4, 4), Box(1, 1, 3, 3)}), Shape({Box(3, 0, 5, 4)})));
  ASSERT_NE(holed, nullptr);
  std::vector<double> areas = Areas(holed);
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_NEAR(areas[0], 20, 1e-12);  // the outer ring first
  EXPECT_NEAR(areas[1], 4, 1e-12);
}

TEST_F(MergeTest, ReversingKeepsRingsAndSizes) {
  GDBShape* s = Shape({Box(0, 0, 4, 4), Box(1, 1, 2, 2)});
  // Marks one vertex, so the test also sees that z moves with x and y: it goes from index 1 to
  // index 3.
  s->pasVertices[1].z = 7;
  GDBShape* r = Own(ReverseAreaShape(layer_, s));
  ASSERT_EQ(Rings(r), 2);
  ASSERT_EQ(r->nVertices, 10);
  for (int ring = 0; ring < 2; ++ring)
    for (int k = 0; k < 5; ++k) {
      // Each ring is reversed within its own block of five, and the blocks keep their order: index
      // 5 of the result must match index 9 of the source.
      const GDBVertex &got = r->pasVertices[ring * 5 + k], &want = s->pasVertices[ring * 5 + 4 - k];
      EXPECT_TRUE(got.x == want.x && got.y == want.y && got.z == want.z);
    }
}

TEST_F(MergeTest, PiecesStartingAtOneCrossingDoNotUpsetTheTrace) {
  // Both rings of the first shape meet the triangle's edge at their shared
  // corner, so two of its pieces start at one point; the earlier is lost,
  // as it is not known under its start any more.
  GDBShape* a = Shape({Box(0, 0, 1, 1), Box(1, 1, 2, 2)});
  // The edge from (2, 0) to (0, 2) runs along x + y = 2 and so through the shared corner (1, 1).
  Ring triangle = {{0, 2, 0}, {3, 3, 0}, {2, 0, 0}, {0, 2, 0}};
  GDBShape* merged = Own(Merge2ShapeArea(layer_, a, layer_, Shape({triangle}), layer_, 1));
  ASSERT_NE(merged, nullptr);
  // The exact figure is not pinned down, just that a shape comes back and that no ring in it has
  // collapsed.
  for (double area : Areas(merged)) EXPECT_GT(area, 0);
}

TEST_F(MergeTest, JoiningWholePolygonsUsesTheClipperUnion) {
  // Both hooks are emptied first, so the join has to work with what the initialisation below
  // installs. The earlier values are kept to be put back.
  GDBPolygonUnionFunc before = GDBSetPolygonUnionFunc(nullptr);
  GDBClipShapeFunc clipBefore = GDBSetClipShapeFunc(nullptr);
  VCTGeometryInitLayer();
  Ring a = Box(0, 0, 10, 10), b = Box(10, 0, 20, 10);
  int ia = GDBCreateShape(layer_, -1), ib = GDBCreateShape(layer_, -1);
  GDBSetVertices(layer_, ia, 5, a.data());
  GDBSetVertices(layer_, ib, 5, b.data());
  // The type makes the join treat the shapes as areas. The boxes share the edge x = 10, so their
  // union is one ring of 20 by 10.
  GDBSetLayerType(layer_, GDB_LTYPE_WHOLE_POLYGONS);
  EXPECT_EQ(GDBJoinShapes(layer_, ia, ib), 1);
  // Restored before the fatal check further down, which could otherwise leave the test's hooks in
  // place for later tests.
  GDBSetPolygonUnionFunc(before);
  GDBSetClipShapeFunc(clipBefore);
  EXPECT_EQ(GDBGetNumShapes(layer_), 1);
  // The layer still holds this shape, so it is not handed to Own.
  GDBShape* kept = GDBGetShapeRef(layer_, ia);
  ASSERT_NE(kept, nullptr);
  EXPECT_NEAR(RingArea(kept->pasVertices, kept->nVertices), 200, 1e-9);
}

}  // namespace

}  // namespace areamerge_test
