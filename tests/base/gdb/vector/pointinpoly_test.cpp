#include <gtest/gtest.h>

#include <cstdlib>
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

}  // namespace

}  // namespace pointinpoly_test
