// The merge of whole polygons by shared edges and overlaps, with the
// polygons' holes kept, and how its results reach the output shapes.
#include "base/vector/analysis/wholepolymerge.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "wholepolys.h"

namespace wholepolymerge_test {

namespace {

using wholepolys::Ring;
using wholepolys::Square;

class WholePolyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    fp_ = GDBCreate(GDB_FORMAT_MEMORY, "whole-polygons", 10, 10, 0, 1, "");
    ASSERT_NE(fp_, nullptr);
    layer_ = GDBCreateLayer(fp_, "Polygons", "", "");
    GDBAddField(layer_, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
    merge_.SetInLayer(layer_);
    merge_.SetOutLayer(layer_);
  }
  void TearDown() override {
    merge_.ReleaseResources();
    GDBClose(fp_);
  }
  int Add(const std::vector<Ring>& rings) { return wholepolys::AddPolygon(layer_, rings); }
  void Merge(const std::vector<int>& ids) {
    for (int id : ids) ASSERT_EQ(merge_.AddShapeToMap(id), 1);
    ASSERT_EQ(merge_.MergeWholePolygons(), 1);
  }
  // The member ids of every result, in result order.
  std::vector<std::vector<int>> Members() {
    std::vector<std::vector<int>> all;
    for (int more = merge_.GotoFirst(); more == 1; more = merge_.GotoNext()) {
      int* ids = nullptr;
      const int n = merge_.GetCurrIdGroups(&ids);
      all.emplace_back(ids, ids + n);
      free(ids);
    }
    return all;
  }
  // The rings of the current result, each as its vertex count.
  std::vector<int> RingSizes() {
    int count = 0;
    merge_.GetCurrVertices(count);
    const int* starts = merge_.GetCurrRingInts();
    std::vector<int> sizes;
    int begin = 0;
    for (int k = 1; k <= starts[0]; ++k) {
      sizes.push_back(starts[k] - begin);
      begin = starts[k];
    }
    sizes.push_back(count - begin);
    return sizes;
  }
  FILE* fp_ = nullptr;
  GDBLayer_t* layer_ = nullptr;
  DisWholePoly merge_;
};

TEST_F(WholePolyTest, PolygonsSharingAnEdgeBecomeOneAndOthersStayApart) {
  const int a = Add({Square(0, 0, 1)});
  const int b = Add({Square(1, 0, 1)});
  // An L of three cells around the notch at (1..2, 1..2), and a smaller
  // square inside the notch's box that touches nothing.
  const int l = Add({{{4, 0}, {6, 0}, {6, 1}, {5, 1}, {5, 2}, {4, 2}, {4, 0}}});
  const int inNotch = Add({Square(5.25, 1.25, 0.5)});
  Merge({a, b, l, inNotch});
  EXPECT_EQ(Members(), (std::vector<std::vector<int>>{{a, b}, {l}, {inNotch}}));
  merge_.GotoFirst();
  EXPECT_EQ(RingSizes(), std::vector<int>({5})) << "one outer ring of four corners, closed";
}

TEST_F(WholePolyTest, GrowthReachesPolygonsMetEarlierInTheMap) {
  // P3 lies lowest, so the map meets it before P2, which alone touches
  // both P1 and P3.
  const int p1 = Add({Square(0, 5, 1)});
  const int p2 = Add({Square(0, 3, 2)});
  const int p3 = Add({Square(2, 0, 3)});
  Merge({p1, p2, p3});
  const auto members = Members();
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0].size(), 3u);
  EXPECT_EQ(members[0][0], p3) << "the lowest polygon seeds";
}

TEST_F(WholePolyTest, AnAbsorbedPolygonKeepsItsHoleAfterTheOuterRings) {
  const int framed = Add({Square(0, 0, 3), Square(1, 1, 1)});
  const int beside = Add({Square(3, 0, 1)});
  const int apart = Add({Square(8, 8, 1)});
  Merge({beside, framed, apart});
  ASSERT_EQ(Members().size(), 2u);
  merge_.GotoFirst();
  EXPECT_EQ(RingSizes().size(), 2u);
  // The second ring is the hole: its vertices are those of the inner square.
  int count = 0;
  const GDBVertex* v = merge_.GetCurrVertices(count);
  const int hole = merge_.GetCurrRingInts()[1];
  for (int i = hole; i < count; ++i) {
    EXPECT_GE(v[i].x, 1.0);
    EXPECT_LE(v[i].x, 2.0);
  }
  EXPECT_EQ(v[hole].x, v[count - 1].x);
  EXPECT_EQ(v[hole].y, v[count - 1].y);
}

TEST_F(WholePolyTest, DegeneratePolygonsGiveNoResult) {
  const GDBVertex two[] = {{0, 0, 0}, {1, 1, 0}};
  const int id = GDBCreateShape(layer_, -1);
  GDBSetVertices(layer_, id, 2, two);
  Merge({id});
  EXPECT_EQ(merge_.GotoFirst(), -1);
  EXPECT_TRUE(Members().empty());
}

TEST_F(WholePolyTest, ModeTwoPutsEveryResultIntoOneShape) {
  const int a = Add({Square(0, 0, 1)});
  const int b = Add({Square(3, 0, 1), Square(3.25, 0.25, 0.5)});
  const int c = Add({Square(6, 0, 1)});
  merge_.SetMode(2);
  Merge({a, b, c});
  ASSERT_EQ(merge_.GotoFirst(), 1);
  GDBShape* shape = GDBShapeAlloc(layer_);
  merge_.AddCurrVeritces(shape);
  int* ids = nullptr;
  EXPECT_EQ(merge_.GetCurrIdGroups(&ids), 3);
  free(ids);
  EXPECT_EQ(merge_.GotoNext(), -1);
  EXPECT_EQ(GDBGetRingCount(layer_, shape, nullptr), 4);
  EXPECT_EQ(shape->nVertices, 20);
  GDBShapeFree(layer_, shape);
}

TEST_F(WholePolyTest, ACancelEndsTheMergeAndKeepsTheFinishedResults) {
  const int a = Add({Square(0, 0, 1)});
  const int b = Add({Square(0, 3, 1)});
  const int c = Add({Square(1, 3, 1)});
  int calls = 0;
  merge_.SetProgress(
      [](double, const char* message, void* data) {
        EXPECT_STREQ(message, "Dissolve Whole Polygon");
        return ++*static_cast<int*>(data) < 2 ? 1 : 0;
      },
      &calls);
  for (int id : {a, b, c}) merge_.AddShapeToMap(id);
  EXPECT_EQ(merge_.MergeWholePolygons(), 0);
  EXPECT_EQ(Members(), (std::vector<std::vector<int>>{{a}}));
}

}  // namespace

}  // namespace wholepolymerge_test
