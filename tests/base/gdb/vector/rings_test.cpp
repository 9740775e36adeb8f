/*
 * Checks the ring bookkeeping of multi-ring shapes, then the area, length, centroid and
 * nearest-point routines. The ring tests build shapes on an in-memory layer, run one operation and
 * compare the surviving vertices and the start list with hand-worked results. A start list holds
 * the number of rings after the first, followed by the index where each of those begins; ring 0
 * begins at vertex 0 and is not listed. The measure and nearest-point tests mostly pass plain
 * vertex arrays, so they do not need the fixture's layer.
 */
#include "base/gdb/vector/rings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/measures.h"
#include "base/gdb/vector/nearest.h"

namespace rings_test {

namespace {

// A layer held in memory with a RingStart field, and shapes built on it.
class RingsTest : public ::testing::Test {
 protected:
  // Field order matters: RingStart has to land at index 1, because the helpers below reach the
  // list through pasRecord[1] directly. The assertion stops the test if the layer picked another
  // field as its ring list.
  void SetUp() override {
    layer_ = GDBLayerAlloc(nullptr);
    GDBAddAttInfo(layer_, "Name", GDB_FIELD_STRING, nullptr);
    GDBAddAttInfo(layer_, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
    ASSERT_EQ(layer_->nRingStartField, 1);
  }
  // Shapes go before the layer, since freeing a shape needs the layer it was made on.
  void TearDown() override {
    for (GDBShape* s : shapes_) GDBShapeFree(layer_, s);
    GDBLayerFree(layer_);
  }
  // Vertex i gets x = i, so after an edit the x values tell which original vertices are left and
  // in what order. The shape is recorded in shapes_, which frees it at the end; tests must not
  // free it themselves.
  GDBShape* Shape(int vertices, std::vector<int32_t> list) {
    GDBShape* s = GDBShapeAlloc(layer_);
    s->nVertices = vertices;
    s->pasVertices = vertices ? static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * vertices)) : nullptr;
    for (int i = 0; i < vertices; ++i) s->pasVertices[i] = {double(i), 0, 0};
    SetList(s, list);
    shapes_.push_back(s);
    return s;
  }
  // Replaces the list the shape already owns. With 10 vertices, {2, 4, 7} means two further rings
  // starting at 4 and 7, so the rings are 0-3, 4-6 and 7-9. The extra slot leaves room for the
  // zero count when an empty list is given.
  void SetList(GDBShape* s, std::vector<int32_t> list) {
    std::free(s->pasRecord[1].l);
    s->pasRecord[1].l = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (list.size() + 1)));
    std::memcpy(s->pasRecord[1].l, list.data(), sizeof(int32_t) * list.size());
    if (list.empty()) s->pasRecord[1].l[0] = 0;
  }
  // The leading count is part of the result, so expectations are written in the same form as the
  // argument of SetList.
  std::vector<int32_t> List(const GDBShape* s) {
    const int32_t* l = s->pasRecord[1].l;
    return std::vector<int32_t>(l, l + l[0] + 1);
  }
  std::vector<double> Xs(const GDBShape* s) {
    std::vector<double> xs;
    for (int i = 0; i < s->nVertices; ++i) xs.push_back(s->pasVertices[i].x);
    return xs;
  }
  GDBLayer_t* layer_ = nullptr;
  std::vector<GDBShape*> shapes_;
};

TEST_F(RingsTest, BoundsFromTheStartList) {
  GDBShape* s = Shape(10, {2, 4, 7});
  EXPECT_EQ(GDBGetRingCount(layer_, s, nullptr), 3);
  struct Case {
    int ring, ok, first, last;
  } cases[] = {{0, 1, 0, 3}, {1, 1, 4, 6}, {2, 1, 7, 9}, {3, 0, 0, 9}, {-1, 0, 0, 9}};
  for (const Case& c : cases) {
    // For rings 3 and -1 only the failure is checked; the bounds in those rows are not compared.
    int first = -5, last = -5;
    EXPECT_EQ(GDBGetRingInfo(layer_, s, c.ring, &first, &last, nullptr), c.ok) << c.ring;
    if (c.ok) {
      EXPECT_EQ(first, c.first) << c.ring;
      EXPECT_EQ(last, c.last) << c.ring;
    }
  }
  // Starts out of order make the rings involved fail.
  int32_t disorder[] = {2, 7, 4};
  // The list passed last is used in place of the shape's own. Here ring 1 would run from 7 to 3,
  // the vertex before the next start.
  EXPECT_EQ(GDBGetRingInfo(layer_, s, 1, nullptr, nullptr, disorder), 0);
  // No list, or an empty one: one ring, the whole array.
  GDBShape* plain = Shape(5, {0});
  EXPECT_EQ(GDBGetRingCount(layer_, plain, nullptr), 1);
  EXPECT_EQ(GDBGetRingInfo(layer_, plain, 1, nullptr, nullptr, nullptr), 0);
  GDBShape* empty = Shape(0, {0});
  EXPECT_EQ(GDBGetRingCount(layer_, empty, nullptr), 0);
  EXPECT_EQ(GDBGetRingInfo(layer_, empty, 0, nullptr, nullptr, nullptr), 0);
}

TEST_F(RingsTest, ViewIsSharedAndCopyIsSingleRing) {
  GDBShape* s = Shape(10, {2, 4, 7});
  GDBShape* view = GDBGetRingRef(layer_, s, 1, nullptr);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->nVertices, 3);
  EXPECT_EQ(view->pasVertices, s->pasVertices + 4);
  GDBGetRingRef(layer_, s, 2, nullptr);
  EXPECT_EQ(view->pasVertices, s->pasVertices + 7);  // the next call changed it

  GDBShape* ring = GDBGetRing(layer_, s, 2, nullptr);
  // The copy belongs to the caller, so it is handed to the fixture for freeing. The view above is
  // not, as it points into the vertices of s.
  shapes_.push_back(ring);
  EXPECT_EQ(Xs(ring), (std::vector<double>{7, 8, 9}));
  EXPECT_EQ(List(ring), std::vector<int32_t>{0});
  EXPECT_EQ(List(s), (std::vector<int32_t>{2, 4, 7}));
}

TEST_F(RingsTest, DeleteAndReplaceMoveTheStarts) {
  GDBShape* a = Shape(10, {2, 4, 7});
  // Vertices 4-6 go, and the later start moves down by three, from 7 to 4.
  GDBDeleteRing(layer_, a, 1, nullptr);
  EXPECT_EQ(Xs(a), (std::vector<double>{0, 1, 2, 3, 7, 8, 9}));
  EXPECT_EQ(List(a), (std::vector<int32_t>{1, 4}));

  GDBShape* b = Shape(10, {2, 4, 7});
  // With ring 0 gone, the old ring 1 becomes the unlisted first ring: its start 4 leaves the list,
  // and 7 becomes 7 - 4 = 3.
  GDBDeleteRing(layer_, b, 0, nullptr);
  EXPECT_EQ(Xs(b), (std::vector<double>{4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(List(b), (std::vector<int32_t>{1, 3}));

  GDBShape* c = Shape(10, {2, 4, 7});
  GDBVertex five[5] = {{20, 0, 0}, {21, 0, 0}, {22, 0, 0}, {23, 0, 0}, {24, 0, 0}};
  // Five vertices replace three, so the following start shifts by two, from 7 to 9.
  GDBSetRingVertices(layer_, c, 1, five, 5, nullptr);
  EXPECT_EQ(Xs(c), (std::vector<double>{0, 1, 2, 3, 20, 21, 22, 23, 24, 7, 8, 9}));
  EXPECT_EQ(List(c), (std::vector<int32_t>{2, 4, 9}));

  GDBShape* last = Shape(10, {2, 4, 7});
  GDBDeleteRing(layer_, last, 2, nullptr);
  EXPECT_EQ(last->nVertices, 7);
  EXPECT_EQ(List(last), (std::vector<int32_t>{1, 4}));
}

TEST_F(RingsTest, BadStartListsLeaveTheShapeAlone) {
  GDBVertex one[1] = {{50, 0, 0}};
  // The three lists are a descending pair, a start beyond the 10 vertices, and a second ring
  // starting at 0, which leaves ring 0 empty. In the first two, ring 0 looks sound by itself (0-6
  // and 0-3), yet editing it must still be refused: the whole list has to be valid before anything
  // moves.
  for (std::vector<int32_t> bad :
       {std::vector<int32_t>{2, 7, 4}, std::vector<int32_t>{2, 4, 40}, std::vector<int32_t>{1, 0}}) {
    GDBShape* s = Shape(10, bad);
    GDBSetRingVertices(layer_, s, 0, one, 1, nullptr);
    GDBDeleteRing(layer_, s, 0, nullptr);
    GDBDeleteRing(layer_, s, 1, nullptr);
    EXPECT_EQ(s->nVertices, 10);
    EXPECT_EQ(List(s), bad);
  }
}

TEST_F(RingsTest, AddRingGrowsTheList) {
  GDBShape* s = Shape(0, {0});
  GDBVertex square[5] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}};
  EXPECT_EQ(GDBAddRingToShape(layer_, s, square, 5), 0);
  // The first ring adds no entry, because its start is implied; the second one records start 5.
  EXPECT_EQ(List(s), std::vector<int32_t>{0});
  EXPECT_EQ(GDBAddRingToShape(layer_, s, square, 5), 1);
  EXPECT_EQ(s->nVertices, 10);
  EXPECT_EQ(List(s), (std::vector<int32_t>{1, 5}));
  EXPECT_EQ(GDBAddRingToShape(layer_, s, square, 0), -1);

  // This layer has no fields at all, hence no ring list; a single ring still fits.
  GDBLayer_t* bare = GDBLayerAlloc(nullptr);
  GDBShape* t = GDBShapeAlloc(bare);
  EXPECT_EQ(GDBAddRingToShape(bare, t, square, 5), 0);
  EXPECT_EQ(GDBAddRingToShape(bare, t, square, 5), -1);  // nowhere to keep a second start
  EXPECT_EQ(t->nVertices, 5);
  GDBShapeFree(bare, t);
  GDBLayerFree(bare);
}

TEST_F(RingsTest, ClosedNeedsEveryRingClosed) {
  GDBShape* s = Shape(0, {0});
  EXPECT_EQ(GDBIsShapeClosed(layer_, s), 1);  // no ring to test
  EXPECT_EQ(GDBIsShapeClosed(layer_, nullptr), 0);
  GDBVertex square[5] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}};
  GDBVertex open[3] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  GDBVertex two[2] = {{0, 0, 0}, {0, 0, 0}};
  GDBAddRingToShape(layer_, s, square, 5);
  EXPECT_EQ(GDBIsShapeClosed(layer_, s), 1);
  // The two vertices are equal, so this ring ends where it begins, but it is too short to count as
  // closed.
  GDBAddRingToShape(layer_, s, two, 2);
  EXPECT_EQ(GDBIsShapeClosed(layer_, s), 0);
  // Removes the short ring so that the open one added next is the sole cause of the second
  // failure.
  GDBDeleteRing(layer_, s, 1, nullptr);
  GDBAddRingToShape(layer_, s, open, 3);
  EXPECT_EQ(GDBIsShapeClosed(layer_, s), 0);
}

TEST(Measures, RingAndShapeArea) {
  // Sign carries orientation: clockwise with y up is positive. A result of -1 is also what too few
  // vertices or an open ring give, so for the unit counter-clockwise square the value alone does
  // not tell the two apart.
  GDBVertex clockwise[5] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}};
  GDBVertex counter[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
  GDBVertex segment[3] = {{0, 0, 0}, {1, 1, 0}, {0, 0, 0}};
  // A unit square at large coordinates: the area must still come out as exactly 1.
  GDBVertex far[5] = {
      {500000, 4000000, 0}, {500000, 4000001, 0}, {500001, 4000001, 0}, {500001, 4000000, 0}, {500000, 4000000, 0}};
  EXPECT_EQ(GDBComputeRingArea(clockwise, 5), 1);
  EXPECT_EQ(GDBComputeRingArea(counter, 5), -1);
  EXPECT_EQ(GDBComputeRingArea(segment, 3), 0);
  EXPECT_EQ(GDBComputeRingArea(segment, 2), -1);
  EXPECT_EQ(GDBComputeRingArea(counter, 4), -1);  // open
  EXPECT_EQ(GDBComputeRingArea(far, 5), 1);

  GDBLayer_t* layer = GDBLayerAlloc(nullptr);
  for (GDBVertex* ring : {clockwise, counter}) {
    // A shape on the stack that borrows the ring and has no records. It must not go to
    // GDBShapeFree, which would release memory it does not own. Unlike the signed ring area, the
    // shape area is 1 for both orientations.
    GDBShape s = {ring, 5, nullptr};
    EXPECT_EQ(GDBComputeShapeArea(layer, &s), 1);
    EXPECT_EQ(GDBComputeShapePerimeter(layer, &s), 4);
  }
  // The first four vertices do not return to the start, so the perimeter is 0 and not the length
  // of the chain.
  GDBShape line = {counter, 4, nullptr};
  EXPECT_EQ(GDBComputeShapePerimeter(layer, &line), 0);
  GDBLayerFree(layer);

  EXPECT_EQ(GDBCompute2DLength(counter, 1), 0);
  EXPECT_EQ(GDBCompute2DLength(nullptr, 5), 0);
  EXPECT_EQ(GDBCompute2DLength(counter, 3), 2);
  double c[2] = {0, 0};
  EXPECT_EQ(GDBComputeCentroid(counter, 5, c), 1);
  EXPECT_DOUBLE_EQ(c[0], 0.5);
  EXPECT_DOUBLE_EQ(c[1], 0.5);
  EXPECT_EQ(GDBComputeCentroid(counter, 4, c), -1);
}

TEST_F(RingsTest, HoleStoredOppositeSubtracts) {
  // Outer clockwise 4x4, hole counter-clockwise 2x2: canonical storage.
  GDBShape* s = Shape(0, {0});
  GDBVertex outer[5] = {{0, 0, 0}, {0, 4, 0}, {4, 4, 0}, {4, 0, 0}, {0, 0, 0}};
  GDBVertex hole[5] = {{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}, {1, 1, 0}};
  GDBAddRingToShape(layer_, s, outer, 5);
  GDBAddRingToShape(layer_, s, hole, 5);
  // 16 for the outer square less 4 for the hole gives 12, while the perimeter adds both
  // boundaries: 16 + 8 = 24.
  EXPECT_EQ(GDBComputeShapeArea(layer_, s), 12);
  EXPECT_EQ(GDBComputeShapePerimeter(layer_, s), 24);
}

TEST(Nearest, ClosestOnAChain) {
  GDBVertex p = {2, 3, 0};
  // Starting at 9 shows that the call really writes these outputs, since 9 is never an expected
  // value.
  int segment = 9, vertex = 9;
  double distance = 0;
  GDBVertex one = {5, 7, 0};
  // A single vertex has no segment, yet it is reported as segment 0. The offsets are 3 and 4,
  // hence the distance 5.
  GDBVertex* r = GDBFindClosestFromArray(p, &one, 1, &segment, &distance, &vertex);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->x, 5);
  EXPECT_EQ(segment, 0);
  EXPECT_EQ(vertex, 0);
  EXPECT_EQ(distance, 5);

  EXPECT_EQ(GDBFindClosestFromArray(p, nullptr, 0, &segment, &distance, &vertex), nullptr);
  EXPECT_EQ(distance, -1);
  EXPECT_EQ(vertex, -1);

  GDBVertex chain[3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
  // The vertex is -1 when the closest point falls strictly inside a segment. The point (10, 0)
  // belongs to both segments and the earlier one is reported.
  struct Case {
    GDBVertex p;
    int segment, vertex;
    double x, y, distance;
  } cases[] = {
      {{10, 0, 0}, 0, 1, 10, 0, 0},   // on a vertex
      {{4, 3, 0}, 0, -1, 4, 0, 3},    // projects inside a horizontal segment
      {{13, 6, 0}, 1, -1, 10, 6, 3},  // inside a vertical segment
      {{-3, -4, 0}, 0, 0, 0, 0, 5},   // beyond the start
      {{12, 12, 0}, 1, 2, 10, 10, std::sqrt(8.0)},
  };
  for (const Case& c : cases) {
    GDBVertex* q = GDBFindClosestFromArray(c.p, chain, 3, &segment, &distance, &vertex);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(segment, c.segment) << c.p.x << "," << c.p.y;
    EXPECT_EQ(vertex, c.vertex) << c.p.x << "," << c.p.y;
    EXPECT_DOUBLE_EQ(q->x, c.x);
    EXPECT_DOUBLE_EQ(q->y, c.y);
    EXPECT_DOUBLE_EQ(distance, c.distance);
  }
  // A slanted segment: the foot of the perpendicular.
  GDBVertex slant[2] = {{0, 0, 0}, {4, 4, 0}};
  GDBVertex* q = GDBFindClosestFromArray({0, 4, 0}, slant, 2, &segment, &distance, &vertex);
  EXPECT_DOUBLE_EQ(q->x, 2);
  EXPECT_DOUBLE_EQ(q->y, 2);
  EXPECT_EQ(vertex, -1);

  // Only x and y count: the z values differ by 10, but the distance stays at 5.
  EXPECT_EQ(GDBGetDistance({0, 0, 5}, {3, 4, -5}), 5);
  // Equality is judged per tolerance, not exactly: offsets of 5e-10 in x and y still match, while
  // 1e-9 in x alone does not.
  GDBVertex a = {0, 0, 0}, b = {5e-10, -5e-10, 0}, c = {1e-9, 0, 0};
  EXPECT_EQ(LSCVertexEqual(&a, &b), 1);
  EXPECT_EQ(LSCVertexEqual(&a, &c), 0);
  EXPECT_EQ(LSCVertexEqual(&a, nullptr), 0);
}

}  // namespace

}  // namespace rings_test
