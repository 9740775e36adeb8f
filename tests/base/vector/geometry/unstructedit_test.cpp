// Whole polygons made and split by a drawn line, the crossings they rest
// on, and undoing the edit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/undoshapesets.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/vector/geometry/unstructedit.h"

namespace unstructedit_test {

namespace {

using Line = std::vector<GDBVertex>;

class WholePolygonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    fp_ = GDBCreate(GDB_FORMAT_MEMORY, "edit", 10, 10, 0, 1, "");
    ASSERT_NE(fp_, nullptr);
    layer_ = GDBCreateLayer(fp_, "L", "D", "");
    GDBAddField(layer_, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
    code_ = GDBAddField(layer_, "Code", GDB_FIELD_INTEGER, nullptr);
    Line square = {{0, 0, 5}, {0, 10, 5}, {10, 10, 5}, {10, 0, 5}, {0, 0, 5}};
    id_ = GDBCreateShape(layer_, -1);
    GDBShape* s = GDBShapeAlloc(layer_);
    GDBAddRingToShape(layer_, s, square.data(), 5);
    s->pasRecord[code_].i = 7;
    GDBSetShape(layer_, id_, s);
    GDBShapeFree(layer_, s);
  }
  void TearDown() override { GDBClose(fp_); }
  // Each shape's area and code, in id order.
  std::vector<std::pair<double, int>> Shapes() {
    std::vector<std::pair<double, int>> out;
    for (int id = GDBGetFirst(layer_); id != -1; id = GDBGetNext(layer_, id)) {
      GDBShape* s = GDBGetShapeRef(layer_, id);
      double twice = 0;
      for (int i = 0; i + 1 < s->nVertices; ++i)
        twice += s->pasVertices[i].x * s->pasVertices[i + 1].y - s->pasVertices[i + 1].x * s->pasVertices[i].y;
      out.emplace_back(std::fabs(twice) / 2, s->pasRecord[code_].i);
    }
    return out;
  }
  int Edit(const Line& line) {
    return GDBCreateWholePolygons(layer_, id_, id_, static_cast<int>(line.size()), line.data(), 0, 1, 0);
  }
  FILE* fp_ = nullptr;
  GDBLayer_t* layer_ = nullptr;
  int code_ = -1, id_ = -1;
};

using Result = std::vector<std::pair<double, int>>;

TEST_F(WholePolygonTest, ArcsAddAndSplitPolygons) {
  struct Case {
    const char* name;
    Line line;
    int run;
    Result shapes;
  } cases[] = {
      {"crossing once", {{5, 5, 0}, {15, 5, 0}}, 0, {{100, 7}}},
      {"out and back in", {{2, 5, 0}, {2, 12, 0}, {8, 12, 0}, {8, 5, 0}}, 1, {{100, 7}, {12, 7}}},
      {"right across", {{-1, 4, 0}, {11, 4, 0}}, 1, {{40, 7}, {60, 7}}},
      // The stretch outside between the two runs across adds a polygon too.
      {"twice across", {{-1, 4, 0}, {11, 4, 0}, {11, 6, 0}, {-1, 6, 0}}, 1, {{40, 7}, {2, 7}, {20, 7}, {40, 7}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    EXPECT_EQ(Edit(c.line), c.run);
    Result got = Shapes();
    ASSERT_EQ(got.size(), c.shapes.size());
    // The first piece stays under the polygon's id.
    EXPECT_NEAR(got[0].first, c.shapes[0].first, 1e-9);
    Result rest(got.begin() + 1, got.end()), want(c.shapes.begin() + 1, c.shapes.end());
    std::sort(rest.begin(), rest.end());
    std::sort(want.begin(), want.end());
    for (size_t i = 0; i < rest.size(); ++i) {
      EXPECT_NEAR(rest[i].first, want[i].first, 1e-9);
      EXPECT_EQ(rest[i].second, want[i].second);
    }
  }
  // z comes back where a vertex was, and from the ring at a crossing;
  // the drawn line's own vertices have none.
  for (int id = GDBGetFirst(layer_); id != -1; id = GDBGetNext(layer_, id)) {
    GDBShape* s = GDBGetShapeRef(layer_, id);
    for (int i = 0; i < s->nVertices; ++i)
      EXPECT_EQ(s->pasVertices[i].z, s->pasVertices[i].x > 10 ? 0 : 5) << id << " " << i;
  }
  Line across = {{-1, 4, 0}, {11, 4, 0}};
  EXPECT_EQ(GDBCreateWholePolygons(layer_, id_, id_ + 1, 2, across.data(), 0, 1, 0), 0);
  EXPECT_EQ(GDBCreateWholePolygons(layer_, id_, id_, 1, across.data(), 0, 1, 0), 0);
}

TEST_F(WholePolygonTest, CrossingsAreFoundOnceAndKeptInLineOrder) {
  // Through a corner, the first one (which closes the ring) too.
  for (Line corner : {Line{{-1, 11, 0}, {5, 5, 0}}, Line{{-1, -1, 0}, {5, 5, 0}}}) {
    CreateWholePolygon atVertex(layer_, id_, id_, corner.data(), 2);
    ASSERT_EQ(atVertex.BuildLineSegmentCrossData(), 1) << corner[0].y;
    atVertex.ReArrangeCrossData(0);
    EXPECT_EQ(atVertex.GetCrossList()[0].ringType, 0);
  }

  Line once = {{5, 5, 0}, {15, 5, 0}};
  for (int validate : {0, 1}) {
    CreateWholePolygon edit(layer_, id_, id_, once.data(), 2);
    edit.BuildLineSegmentCrossData();
    edit.ReArrangeCrossData(validate);
    EXPECT_EQ(edit.GetCrossList().size(), validate ? 0u : 1u);
  }
  for (double from : {-1.0, 11.0}) {
    Line across = {{from, 5, 0}, {10 - from, 5, 0}};
    CreateWholePolygon edit(layer_, id_, id_, across.data(), 2);
    ASSERT_EQ(edit.BuildLineSegmentCrossData(), 2);
    edit.ReArrangeCrossData(1);
    EXPECT_EQ(edit.GetCrossList()[0].x, from < 0 ? 0 : 10);
    EXPECT_EQ(edit.GetCrossList()[1].x, from < 0 ? 10 : 0);
  }
}

TEST_F(WholePolygonTest, TheEditIsUndone) {
  GDBStartRecordingUndoInfo(layer_);
  Line across = {{-1, 4, 0}, {11, 4, 0}};
  ASSERT_EQ(Edit(across), 1);
  GDBUndoShapeSet* set = GDBUndoShapeSetCopy(layer_->psUndoShapeSet);
  GDBStopRecordingUndoInfo(layer_);
  ASSERT_EQ(Shapes().size(), 2u);
  GDBProcessUndoInfo(set);
  GDBUndoShapeSetFree(set);
  EXPECT_EQ(Shapes(), (Result{{100, 7}}));
}

}  // namespace

}  // namespace unstructedit_test
