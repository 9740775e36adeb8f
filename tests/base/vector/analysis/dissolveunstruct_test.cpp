// The unstructured dissolve on plain layers of lines, points and whole
// polygons: chains of a key joined, points kept apart, polygons merged,
// and the shapes that could not take part carried over and reported.
#include "base/vector/analysis/dissolveunstruct.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "dissolvetopo.h"

namespace dissolveunstruct_test {

namespace {

using dissolvetopo::Line;

class UnstructDissolveTest : public dissolvetopo::TopoFiles {
 protected:
  // A plain layer of the type with the key and population fields.
  GDBLayer_t* Plain(unsigned type) {
    GDBLayer_t* layer = GDBCreateLayer(in_, "Vector", "Plain", "");
    GDBSetLayerType(layer, type);
    AddKeyFields(layer);
    return layer;
  }
  int Add(GDBLayer_t* layer, const Line& vertices, const char* key, int pop) {
    const int id = GDBCreateShape(layer, -1);
    GDBSetVertices(layer, id, static_cast<int>(vertices.size()), vertices.data());
    dissolvetopo::SetKey(layer, id, key_, key, pop_, pop);
    return id;
  }
  static Line Square(double x, double y, double side) {
    return {{x, y, 0}, {x + side, y, 0}, {x + side, y + side, 0}, {x, y + side, 0}, {x, y, 0}};
  }
  static std::vector<std::pair<int, int>> Pairs(DLUnstructLayer& dissolve) {
    int* pairs = nullptr;
    const int n = dissolve.GetMappedUnUsedShapeIds(&pairs);
    std::vector<std::pair<int, int>> out;
    for (int k = 0; k < n; ++k) out.emplace_back(pairs[2 * k], pairs[2 * k + 1]);
    free(pairs);
    return out;
  }
};

}  // namespace

// Key A: two lines meeting end to end and one apart; key B: one line. A
// closed line is carried over unreported, a line of one vertex carried
// over and reported with its new id.
TEST_F(UnstructDissolveTest, ChainsOfAKeyBecomeOneLineAndOddLinesAreCarriedOver) {
  GDBLayer_t* lines = Plain(GDB_LTYPE_ARCS);
  Add(lines, {{0, 0, 0}, {10, 0, 0}}, "A", 1);
  Add(lines, {{10, 0, 0}, {20, 0, 0}}, "A", 2);
  Add(lines, {{50, 0, 0}, {60, 0, 0}}, "A", 4);
  Add(lines, {{0, 20, 0}, {10, 20, 0}}, "B", 8);
  Add(lines, {{0, 40, 0}, {10, 40, 0}, {10, 50, 0}, {0, 40, 0}}, "B", 16);
  const int dot = Add(lines, {{5, 60, 0}}, "B", 32);
  StateFor(lines, out_, -1, 1);
  DLUnstructLayer dissolve(&state_);
  GDBLayer_t* result = dissolve.StartDissolve();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(GDBGetNumShapes(result), 5);
  const int joined = Find(result, "A", 3);
  ASSERT_NE(joined, -1) << "the two touching lines are one";
  int n = 0;
  GDBGetVerticesRef(result, joined, &n);
  EXPECT_EQ(n, 3);
  EXPECT_NE(Find(result, "A", 4), -1);
  EXPECT_NE(Find(result, "B", 8), -1);
  EXPECT_NE(Find(result, "B", 16), -1) << "the closed line is carried over";
  const int copy = Find(result, "B", 32);
  ASSERT_NE(copy, -1);
  EXPECT_EQ(Pairs(dissolve), (std::vector<std::pair<int, int>>{{dot, copy}}));
  EXPECT_EQ(GDBGetFieldIndex(result, "Length") >= 0, true);
}

TEST_F(UnstructDissolveTest, PointsStayApartAndNoneIsReported) {
  GDBLayer_t* points = Plain(GDB_LTYPE_POINTS);
  Add(points, {{1, 1, 0}}, "A", 1);
  Add(points, {{2, 2, 0}}, "A", 2);
  Add(points, {{3, 3, 0}, {4, 4, 0}}, "A", 4);
  StateFor(points, out_, -1, 1);
  DLUnstructLayer dissolve(&state_);
  GDBLayer_t* result = dissolve.StartDissolve();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(GDBGetNumShapes(result), 3);
  EXPECT_EQ(dissolve.GetMappedUnUsedIdNum(), 0);
  // All features: the usable points of the key as the parts of one shape.
  StateFor(points, out_, -1, 2);
  state_.LayerName = "All";
  DLUnstructLayer all(&state_);
  result = all.StartDissolve();
  ASSERT_NE(result, nullptr);
  const int gathered = Find(result, "A", 3);
  ASSERT_NE(gathered, -1);
  EXPECT_EQ(RingStarts(result, gathered), (std::vector<int>{1}));
}

// Two squares of key A side by side become one polygon; an unclosed one
// is copied with its rings and reported.
TEST_F(UnstructDissolveTest, TouchingPolygonsMergeAndAnUnclosedOneIsReported) {
  GDBLayer_t* polygons = Plain(GDB_LTYPE_WHOLE_POLYGONS);
  Add(polygons, Square(0, 0, 10), "A", 1);
  Add(polygons, Square(10, 0, 10), "A", 2);
  const int open = Add(polygons, {{40, 0, 0}, {50, 0, 0}, {50, 10, 0}, {40, 10, 0}}, "B", 4);
  StateFor(polygons, out_, -1, 1);
  DLUnstructLayer dissolve(&state_);
  GDBLayer_t* result = dissolve.StartDissolve();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(GDBGetNumShapes(result), 2);
  const int merged = Find(result, "A", 3);
  ASSERT_NE(merged, -1);
  EXPECT_NEAR(Value(result, merged, "Area"), 200, 1e-6);
  const int copy = Find(result, "B", 4);
  ASSERT_NE(copy, -1);
  EXPECT_EQ(Pairs(dissolve), (std::vector<std::pair<int, int>>{{open, copy}}));
}

// With the selection only, the selected lines are dissolved and the
// others carried over as they are, each once.
TEST_F(UnstructDissolveTest, UnselectedShapesAreCopiedOnceWhenOnlyTheSelectionTakesPart) {
  GDBLayer_t* lines = Plain(GDB_LTYPE_ARCS);
  const int a = Add(lines, {{0, 0, 0}, {10, 0, 0}}, "A", 1);
  const int b = Add(lines, {{10, 0, 0}, {20, 0, 0}}, "A", 2);
  Add(lines, {{30, 0, 0}, {40, 0, 0}}, "A", 4);
  const int picked[] = {a, b};
  GDBSetLayerSelection(lines, picked, 2);
  StateFor(lines, out_, -1, 1);
  state_.SelectedOnly = 1;
  DLUnstructLayer dissolve(&state_);
  GDBLayer_t* result = dissolve.StartDissolve();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(GDBGetNumShapes(result), 2);
  EXPECT_NE(Find(result, "A", 3), -1);
  EXPECT_NE(Find(result, "A", 4), -1);
  EXPECT_EQ(DLUnstructLayer::Test(0), 1);
}

}  // namespace dissolveunstruct_test
