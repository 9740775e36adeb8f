#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "base/gdb/vector/pointinpoly.h"
#include "base/gdb/vector/rings.h"
#include "vectorfakes.h"

namespace pointinpoly_test {

using namespace vecfakes;

namespace {

const std::vector<GDBVertex> kSquare = {{1, 1, 0}, {100, 1, 0}, {100, 100, 0}, {1, 100, 0}};
const std::vector<GDBVertex> kHole = {{20, 20, 0}, {80, 20, 0}, {80, 80, 0}, {20, 80, 0}, {20, 20, 0}};
const std::vector<GDBVertex> kSmall = {{5, 5, 0}, {10, 5, 0}, {10, 10, 0}, {5, 10, 0}, {5, 5, 0}};

std::vector<GDBVertex> Closed(std::vector<GDBVertex> v) {
  v.push_back(v[0]);
  return v;
}
std::vector<GDBVertex> Join(std::vector<std::vector<GDBVertex>> rings) {
  std::vector<GDBVertex> all;
  for (auto& r : rings) all.insert(all.end(), r.begin(), r.end());
  return all;
}

TEST(PointInPolygon, TheSquareCases) {
  std::vector<GDBVertex> closed = Closed(kSquare), holed = Join({closed, kHole}), three = Join({closed, kHole, kSmall});
  int32_t none[] = {0}, one[] = {1, 5}, two[] = {2, 5, 10};
  struct Case {
    const std::vector<GDBVertex>* v;
    const int32_t* starts;
    double x, y;
    int expected;
  } cases[] = {
      {&kSquare, nullptr, 50, 50, 0},  // not closed
      {&closed, nullptr, 50, 50, 1},  {&closed, none, 50, 50, 1},   {&closed, nullptr, 150, 50, 0},
      {&holed, one, 50, 50, 0},       {&holed, one, 50, 10, 1},     {&three, two, 50, 10, 1},
      {&three, two, 6, 6, 0},         {&closed, nullptr, 1, 50, 7}, {&closed, nullptr, 100, 100, 7},
      {&closed, nullptr, 50, 1, 7},   {&holed, one, 80, 50, 7},     {&closed, nullptr, 0.5, 1, 0},
  };
  for (const Case& c : cases) {
    double p[2] = {c.x, c.y};
    EXPECT_EQ(GDBIsPointInsideOrOnVertices(p, static_cast<int>(c.v->size()), c.v->data(), c.starts, 7), c.expected)
        << c.x << "," << c.y;
  }
  double edge[2] = {1, 50};
  EXPECT_EQ(GDBIsPointInsideVertices(edge, 5, closed.data(), nullptr), 1);
  // A two-vertex first ring is no polygon.
  EXPECT_EQ(GDBIsPointInsideVertices(edge, 2, closed.data(), nullptr), 0);
}

class SplitTest : public VectorTest {};

TEST_F(SplitTest, ClockwiseRingsBecomeShapesLargestFirst) {
  gNextFields = {{"RingStart", GDB_FIELD_COUNTED_INT}};
  FILE* fp = Open("VEC:split");
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_NE(layer, nullptr);
  ASSERT_GE(layer->nRingStartField, 0);
  // Clockwise (y up): small square, large square with a clockwise island
  // inside it, and a counter-clockwise square far away.
  std::vector<GDBVertex> small = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}};
  std::vector<GDBVertex> large = {{10, 0, 0}, {10, 5, 0}, {15, 5, 0}, {15, 0, 0}, {10, 0, 0}};
  std::vector<GDBVertex> island = {{11, 1, 0}, {11, 2, 0}, {12, 2, 0}, {12, 1, 0}, {11, 1, 0}};
  std::vector<GDBVertex> ccw = {{30, 0, 0}, {31, 0, 0}, {31, 1, 0}, {30, 1, 0}, {30, 0, 0}};
  GDBShape* shape = GDBShapeAlloc(layer);
  for (auto* ring : {&small, &large, &island, &ccw})
    ASSERT_GE(GDBAddRingToShape(layer, shape, ring->data(), static_cast<int>(ring->size())), 0);
  GDBShape** parts = nullptr;
  int n = GDBSplitShapeByOuterRings(layer, shape, &parts);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(parts[0]->nVertices, 10);
  EXPECT_EQ(parts[0]->pasVertices[0].x, 10);
  EXPECT_EQ(GDBGetRingCount(layer, parts[0], nullptr), 2);
  EXPECT_EQ(parts[1]->nVertices, 5);
  EXPECT_EQ(parts[1]->pasVertices[0].x, 0);
  for (int i = 0; i < n; ++i) GDBShapeFree(layer, parts[i]);
  std::free(parts);
  GDBShapeFree(layer, shape);
}

// A closed square of the given corner and side, clockwise or not (y up).
std::vector<GDBVertex> Square(double x, double y, double side, bool clockwise = true) {
  std::vector<GDBVertex> v = {{x, y, 0}, {x, y + side, 0}, {x + side, y + side, 0}, {x + side, y, 0}, {x, y, 0}};
  if (!clockwise) std::reverse(v.begin(), v.end());
  return v;
}

TEST_F(SplitTest, PolygonsByNestingLargestOuterRingFirstWithItsHoles) {
  gNextFields = {{"RingStart", GDB_FIELD_COUNTED_INT}, {"Name", GDB_FIELD_STRING}};
  FILE* fp = Open("VEC:polygons");
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_NE(layer, nullptr);
  const int name = GDBGetFieldIndex(layer, "Name");
  using Rings = std::vector<std::vector<GDBVertex>>;
  // Each polygon made, as the first x of its rings in order.
  using Made = std::vector<std::vector<double>>;
  struct Case {
    const char* what;
    Rings rings;
    Made made;
  } cases[] = {
      {"one ring", {Square(0, 0, 10)}, {{0}}},
      // Holes of either orientation, listed before their outer rings; the
      // smaller polygon first in the shape comes out second.
      {"two outer rings with a hole each",
       {Square(21, 21, 1, false), Square(20, 20, 5), Square(0, 0, 10), Square(2, 2, 2)},
       {{0, 2}, {20, 21}}},
      // An island inside a hole is a polygon of its own; a hole touching
      // its outer ring at a corner is still its hole.
      {"island in a hole", {Square(0, 0, 10), Square(1, 1, 8, false), Square(3, 3, 2)}, {{0, 1}, {3}}},
      {"touching hole", {Square(0, 0, 10), Square(0, 0, 3, false)}, {{0, 0}}},
      // Rings stored open (last vertex not repeated) are split the same.
      {"open rings", {{{0, 0, 0}, {0, 9, 0}, {9, 9, 0}, {9, 0, 0}}, {{30, 0, 0}, {30, 1, 0}, {31, 1, 0}}}, {{0}, {30}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GDBShape* shape = GDBShapeAlloc(layer);
    std::free(shape->pasRecord[name].s);
    shape->pasRecord[name].s = strdup("parcel");
    for (const auto& ring : c.rings)
      ASSERT_GE(GDBAddRingToShape(layer, shape, ring.data(), static_cast<int>(ring.size())), 0);
    GDBShape** parts = nullptr;
    const int n = GDBSplitPolygons(layer, shape, &parts);
    ASSERT_EQ(n, static_cast<int>(c.made.size()));
    int vertices = 0;
    for (int i = 0; i < n; ++i) {
      Made::value_type firsts;
      for (int r = 0; r < GDBGetRingCount(layer, parts[i], nullptr); ++r) {
        int first = 0, last = 0;
        ASSERT_TRUE(GDBGetRingInfo(layer, parts[i], r, &first, &last, nullptr));
        firsts.push_back(parts[i]->pasVertices[first].x);
      }
      EXPECT_EQ(firsts, c.made[static_cast<size_t>(i)]) << "polygon " << i;
      EXPECT_STREQ("parcel", parts[i]->pasRecord[name].s);
      vertices += parts[i]->nVertices;
      GDBShapeFree(layer, parts[i]);
    }
    // No ring is lost or doubled.
    EXPECT_EQ(vertices, shape->nVertices);
    std::free(parts);
    GDBShapeFree(layer, shape);
  }

  // Ring starts that go backwards cannot be read.
  GDBShape* shape = GDBShapeAlloc(layer);
  for (const auto& ring : {Square(0, 0, 10), Square(2, 2, 2), Square(20, 20, 5)})
    ASSERT_GE(GDBAddRingToShape(layer, shape, ring.data(), static_cast<int>(ring.size())), 0);
  int32_t* starts = shape->pasRecord[layer->nRingStartField].l;
  ASSERT_EQ(2, starts[0]);
  std::swap(starts[1], starts[2]);
  GDBShape* unchanged[1] = {shape};
  GDBShape** parts = unchanged;
  EXPECT_EQ(-1, GDBSplitPolygons(layer, shape, &parts));
  EXPECT_EQ(nullptr, parts);
  GDBShapeFree(layer, shape);
}

}  // namespace

}  // namespace pointinpoly_test
