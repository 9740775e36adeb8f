// Whole polygons made and split by a drawn line, shapes broken where they
// cross, the crossings both rest on, and undoing the edits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/pointinpoly.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/undoshapesets.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/vector/geometry/unstructedit.h"

namespace unstructedit_test {

namespace {

using Line = std::vector<GDBVertex>;

// Closed ring of five vertices from (x0, y0) up the left side first, clockwise when x0 < x1 and y0
// < y1. The same z goes on each vertex.
Line Square(double x0, double y0, double x1, double y1, double z = 0) {
  return {{x0, y0, z}, {x0, y1, z}, {x1, y1, z}, {x1, y0, z}, {x0, y0, z}};
}

// Needs a closed ring, as the last vertex is not joined back to the first. The sign is dropped, so
// outlines and holes both give a positive area.
double RingArea(const GDBVertex* v, int n) {
  double twice = 0;
  for (int i = 0; i + 1 < n; ++i) twice += v[i].x * v[i + 1].y - v[i + 1].x * v[i].y;
  return std::fabs(twice) / 2;
}

// A memory layer with the ring-start list and a code to follow attributes.
struct EditLayer {
  FILE* fp = nullptr;
  GDBLayer_t* layer = nullptr;
  int code = -1;
  // Both fields are in place before any shape is added, so each shape's record has room for the
  // ring starts and the code that Add writes.
  EditLayer() {
    MRYRegister();
    fp = GDBCreate(GDB_FORMAT_MEMORY, "edit", 10, 10, 0, 1, "");
    layer = GDBCreateLayer(fp, "L", "D", "");
    GDBAddField(layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
    code = GDBAddField(layer, "Code", GDB_FIELD_INTEGER, nullptr);
  }
  ~EditLayer() { GDBClose(fp); }
  EditLayer(const EditLayer&) = delete;
  EditLayer& operator=(const EditLayer&) = delete;
  // The id is made first with an empty shape; the rings and the code are then put together in a
  // detached shape, stored under that id and freed. One entry in rings gives a plain polygon or
  // line, several give holes or parts.
  int Add(const std::vector<Line>& rings, int value) {
    int id = GDBCreateShape(layer, -1);
    GDBShape* s = GDBShapeAlloc(layer);
    for (const Line& r : rings) GDBAddRingToShape(layer, s, r.data(), static_cast<int>(r.size()));
    s->pasRecord[code].i = value;
    GDBSetShape(layer, id, s);
    GDBShapeFree(layer, s);
    return id;
  }
  // The rings of a shape.
  std::vector<Line> Rings(int id) {
    std::vector<Line> out;
    GDBShape* s = GDBGetShapeRef(layer, id);
    // A missing shape gives an empty list. The vertices are copied out, so the result can be kept
    // while the layer is read or edited further.
    for (int r = 0; s && r < GDBGetRingCount(layer, s, nullptr); ++r) {
      GDBShape* ring = GDBGetRingRef(layer, s, r, nullptr);
      out.emplace_back(ring->pasVertices, ring->pasVertices + ring->nVertices);
    }
    return out;
  }
  // Area (outlines less the rings inside another), or length for lines.
  double Measure(int id, bool area) {
    double m = 0;
    std::vector<Line> rings = Rings(id);
    for (size_t r = 0; r < rings.size(); ++r) {
      const Line& v = rings[r];
      if (area) {
        // A ring counts as a hole as soon as one of its vertices lies inside another ring,
        // whatever its position or winding. A 10 by 10 outline with a 4 by 4 ring inside gives 100
        // - 16 = 84.
        bool hole = false;
        for (size_t o = 0; o < rings.size(); ++o)
          for (const GDBVertex& p : v) {
            double xy[2] = {p.x, p.y};
            hole = hole || (o != r && GDBIsPointInsideOrOnVertices(xy, static_cast<int>(rings[o].size()),
                                                                   rings[o].data(), nullptr, 0) == 1);
          }
        m += (hole ? -1 : 1) * RingArea(v.data(), static_cast<int>(v.size()));
      } else {
        // Lengths add up over all parts. Nothing closes a part, so an open line gets no extra
        // segment.
        for (size_t i = 0; i + 1 < v.size(); ++i) m += std::hypot(v[i + 1].x - v[i].x, v[i + 1].y - v[i].y);
      }
    }
    return m;
  }
  // Each shape's measure, code and ring count, in id order.
  std::vector<std::tuple<double, int, int>> Shapes(bool area = true) {
    // Rounding to six decimals lets whole lists be sorted and compared with ==: half a diagonal of
    // the 10 by 10 square, the root of 50, becomes 7.071068.
    std::vector<std::tuple<double, int, int>> out;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id))
      out.emplace_back(std::round(Measure(id, area) * 1e6) / 1e6, GDBGetShapeRef(layer, id)->pasRecord[code].i,
                       static_cast<int>(Rings(id).size()));
    return out;
  }
};

using Shapes = std::vector<std::tuple<double, int, int>>;

// One 10 by 10 square with z 5 and code 7 is the starting point. The code shows which pieces
// inherited the attributes, the z which vertices kept their height.
class WholePolygonTest : public ::testing::Test {
 protected:
  // Some tests call this again after TearDown to get back to the untouched square, so it must set
  // fp_, layer_, code_ and id_ anew.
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
      // All vertices are taken as one ring, so this measure suits shapes without holes;
      // EditLayer::Measure handles the others.
      out.emplace_back(RingArea(s->pasVertices, s->nVertices), s->pasRecord[code_].i);
    }
    return out;
  }
  // Passes the square's id for both shape arguments and asks for splitting. The result is 1 when
  // the edit was carried out and 0 when the polygon was left alone.
  int Edit(const Line& line, double tolerance = 0) {
    return GDBCreateWholePolygons(layer_, id_, id_, static_cast<int>(line.size()), line.data(), tolerance, 1, 0);
  }
  FILE* fp_ = nullptr;
  GDBLayer_t* layer_ = nullptr;
  int code_ = -1, id_ = -1;
};

using Result = std::vector<std::pair<double, int>>;

// Where the areas come from: the arc that leaves at x = 2 and returns at x = 8 encloses 6 by 2 =
// 12 above the square. The line at y = 4 cuts 100 into 40 and 60. The double run leaves 40, 20 and
// 40, and its stretch from x = 10 to 11 between y = 4 and 6 adds 2. A single crossing encloses
// nothing, so the square stays whole.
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
    // Each case needs an unedited square. The last SetUp is matched by the TearDown that gtest
    // runs itself.
    TearDown();
    SetUp();
    EXPECT_EQ(Edit(c.line), c.run);
    Result got = Shapes();
    ASSERT_EQ(got.size(), c.shapes.size());
    // The first piece stays under the polygon's id.
    EXPECT_NEAR(got[0].first, c.shapes[0].first, 1e-9);
    // The order of the new ids is not part of the test, so everything after the first shape is
    // sorted before comparing.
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
    // The layer still holds the last case, where the only vertices beyond x = 10 are the drawn
    // (11, 4) and (11, 6).
    GDBShape* s = GDBGetShapeRef(layer_, id);
    for (int i = 0; i < s->nVertices; ++i)
      EXPECT_EQ(s->pasVertices[i].z, s->pasVertices[i].x > 10 ? 0 : 5) << id << " " << i;
  }
  // Two different ids are turned down, and so is a line of a single vertex.
  Line across = {{-1, 4, 0}, {11, 4, 0}};
  EXPECT_EQ(GDBCreateWholePolygons(layer_, id_, id_ + 1, 2, across.data(), 0, 1, 0), 0);
  EXPECT_EQ(GDBCreateWholePolygons(layer_, id_, id_, 1, across.data(), 0, 1, 0), 0);
}

TEST_F(WholePolygonTest, CrossingsAreFoundOnceAndKeptInLineOrder) {
  // Through a corner, the first one (which closes the ring) too.
  for (Line corner : {Line{{-1, 11, 0}, {5, 5, 0}}, Line{{-1, -1, 0}, {5, 5, 0}}}) {
    // The lines pass through (0, 10) and (0, 0). Two sides of the square meet at each, yet one
    // crossing must come out; (0, 0) is also stored twice, as first and last vertex.
    CreateWholePolygon atVertex(layer_, id_, id_, corner.data(), 2);
    // The crossings have to be collected before ReArrangeCrossData can order or check them.
    ASSERT_EQ(atVertex.BuildLineSegmentCrossData(), 1) << corner[0].y;
    atVertex.ReArrangeCrossData(0);
    EXPECT_EQ(atVertex.GetCrossList()[0].ringType, 0);
  }

  Line once = {{5, 5, 0}, {15, 5, 0}};
  // The line starts inside and leaves at (10, 5). A lone crossing cannot split anything, so
  // validation drops it, while without validation it stays in the list.
  for (int validate : {0, 1}) {
    CreateWholePolygon edit(layer_, id_, id_, once.data(), 2);
    edit.BuildLineSegmentCrossData();
    edit.ReArrangeCrossData(validate);
    EXPECT_EQ(edit.GetCrossList().size(), validate ? 0u : 1u);
  }
  for (double from : {-1.0, 11.0}) {
    // The second end mirrors the first: from -1 the line runs to 11, and from 11 back to -1. The
    // crossings must follow the drawing direction, not the order of the ring's sides.
    Line across = {{from, 5, 0}, {10 - from, 5, 0}};
    CreateWholePolygon edit(layer_, id_, id_, across.data(), 2);
    ASSERT_EQ(edit.BuildLineSegmentCrossData(), 2);
    edit.ReArrangeCrossData(1);
    EXPECT_EQ(edit.GetCrossList()[0].x, from < 0 ? 0 : 10);
    EXPECT_EQ(edit.GetCrossList()[1].x, from < 0 ? 10 : 0);
  }
}

TEST_F(WholePolygonTest, TheEditIsUndone) {
  // Recording has to start before the edit, or there would be nothing to take back.
  GDBStartRecordingUndoInfo(layer_);
  Line across = {{-1, 4, 0}, {11, 4, 0}};
  ASSERT_EQ(Edit(across), 1);
  // The set hangs on the layer, so a copy is taken while recording is still on. Recording stops
  // before the undo is played back, and the copy is freed by the test.
  GDBUndoShapeSet* set = GDBUndoShapeSetCopy(layer_->psUndoShapeSet);
  GDBStopRecordingUndoInfo(layer_);
  ASSERT_EQ(Shapes().size(), 2u);
  GDBProcessUndoInfo(set);
  GDBUndoShapeSetFree(set);
  EXPECT_EQ(Shapes(), (Result{{100, 7}}));
}

TEST_F(WholePolygonTest, ToleranceZeroKeepsTheLayers) {
  // Ending short of the far edge by less than the layer's tolerance.
  Line almost = {{-1, 4, 0}, {9.999, 4, 0}};
  // The line stops 0.001 short of the side x = 10. A tolerance of 0 falls back to the layer's own,
  // which bridges that gap; the explicit 1e-6 further down is smaller than the gap, so the far
  // crossing is missed and the square stays whole.
  EXPECT_EQ(Edit(almost, 0), 1);
  EXPECT_EQ(Shapes().size(), 2u);
  TearDown();
  SetUp();
  EXPECT_EQ(Edit(almost, 1e-6), 0);
  EXPECT_EQ(Shapes(), (Result{{100, 7}}));
}

TEST(WholePolygonsWithHoles, ArcsAcrossAroundAndInsideAHole) {
  // The polygon covers 100 - 16 = 84. A cut at y = 1 gives 10 and 90 - 16 = 74; one at y = 5 gives
  // 50 - 8 = 42 twice, and without split the two halves of the hole, 4 by 2 = 8 each, are added.
  // The arc from the hole reaches one unit above it over a width of 2, so 2 is cut off and 82
  // remains.
  struct Case {
    const char* name;
    Line line;
    int split;
    Shapes shapes;  // sorted
  } cases[] = {
      {"a piece keeps the hole it holds", {{-1, 1, 0}, {11, 1, 0}}, 1, {{10, 7, 1}, {74, 7, 2}}},
      {"a hole partly in a piece is cut out", {{-1, 5, 0}, {11, 5, 0}}, 1, {{42, 7, 1}, {42, 7, 1}}},
      {"and filled without split", {{-1, 5, 0}, {11, 5, 0}}, 0, {{8, 7, 1}, {8, 7, 1}, {42, 7, 1}, {42, 7, 1}}},
      {"an arc from the hole and back widens it",
       {{4, 6, 0}, {4, 8, 0}, {6, 8, 0}, {6, 6, 0}},
       1,
       {{2, 7, 1}, {82, 7, 2}}},
      {"split ignores an arc inside the hole", {{5, 2, 0}, {5, 8, 0}}, 1, {{84, 7, 2}}},
      {"without split it fills the hole", {{5, 2, 0}, {5, 8, 0}}, 0, {{8, 7, 1}, {8, 7, 1}, {84, 7, 2}}},
      // Every piece keeps the attributes, also the strip the hole cuts in
      // two outlines; the stretch from the hole out of the polygon adds
      // nothing over the outer ring's own arc.
      {"a hole cutting a piece in two",
       {{-1, 4, 0}, {11, 4, 0}, {11, 6, 0}, {-1, 6, 0}},
       1,
       {{2, 7, 1}, {12, 7, 2}, {36, 7, 1}, {36, 7, 1}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditLayer l;
    int id = l.Add({Square(0, 0, 10, 10, 5), Square(3, 3, 7, 7, 5)}, 7);
    // In the last case the strip from y = 4 to 6 has 20 - 8 = 12 left, in two outlines beside the
    // hole. The parts above and below keep 40 - 4 = 36 each, and the stretch outside adds 1 by 2 =
    // 2.
    EXPECT_EQ(GDBCreateWholePolygons(l.layer, id, id, static_cast<int>(c.line.size()), c.line.data(), 0, c.split, 0),
              1);
    Shapes got = l.Shapes();
    // Sorted because only the set of pieces matters here, not which id each one got.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.shapes);
    // The polygon's own vertices keep their z.
    for (const Line& r : l.Rings(id))
      for (const GDBVertex& v : r)
        if ((v.x == 0 || v.x == 10) && (v.y == 0 || v.y == 10)) EXPECT_EQ(v.z, 5);
  }
}

// Lines of an ARCS layer cut each other; the first piece keeps the id.
TEST(BreakShapes, LinesCutEachOther) {
  // firstKept and secondKept are the lengths left under the two original ids; shapes lists
  // everything in the layer afterwards as length, code and ring count. In the three-part case the
  // line is cut at x = 2 and 8 into 2, 6 and 2, the two crossed parts fall into four pieces of 5,
  // and the part at x = 20 stays 10 long.
  struct Case {
    const char* name;
    std::vector<Line> first, second;
    double firstKept, secondKept;
    Shapes shapes;  // sorted
  } cases[] = {
      {"crossing once",
       {{{0, 0, 0}, {10, 10, 0}}},
       {{{0, 10, 0}, {10, 0, 0}}},
       std::sqrt(50.0),
       std::sqrt(50.0),
       {{7.071068, 1, 1}, {7.071068, 1, 1}, {7.071068, 2, 1}, {7.071068, 2, 1}}},
      {"an end touching the other",
       {{{0, 5, 0}, {5, 5, 0}}},
       {{{5, 0, 0}, {5, 10, 0}}},
       5,
       5,
       {{5, 1, 1}, {5, 2, 1}, {5, 2, 1}}},
      // The line is cut once at the crossings with all parts; a part it
      // does not cross stays.
      {"a line across a shape of three parts",
       {{{0, 5, 0}, {10, 5, 0}}},
       {{{2, 0, 0}, {2, 10, 0}}, {{8, 0, 0}, {8, 10, 0}}, {{20, 0, 0}, {20, 10, 0}}},
       2,
       5,
       {{2, 1, 1}, {2, 1, 1}, {5, 2, 1}, {5, 2, 1}, {5, 2, 1}, {5, 2, 1}, {6, 1, 1}, {10, 2, 1}}},
  };
  // Bare segments enclose nothing: a layer of unknown type breaks them as
  // lines too.
  for (unsigned type : {GDB_LTYPE_ARCS, GDB_LTYPE_UNKNOWN})
    for (auto& c : cases) {
      SCOPED_TRACE(c.name);
      EditLayer l;
      GDBSetLayerType(l.layer, type);
      int a = l.Add(c.first, 1), b = l.Add(c.second, 2);
      EXPECT_EQ(GDBBreakUnstructShapes(l.layer, a, b, 0), 1) << type;
      EXPECT_NEAR(l.Measure(a, false), c.firstKept, 1e-9);
      EXPECT_NEAR(l.Measure(b, false), c.secondKept, 1e-9);
      // The piece that keeps the id must be the one at the line's original start.
      EXPECT_EQ(l.Rings(a)[0][0].x, c.first[0][0].x);
      Shapes got = l.Shapes(false);
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, c.shapes);
    }
  // A line cut twice keeps its z at both cuts.
  EditLayer l;
  GDBSetLayerType(l.layer, GDB_LTYPE_ARCS);
  int a = l.Add({{{0, 5, 2}, {10, 5, 2}}}, 1);
  // One open U-shaped line whose sides cross y = 5 at x = 2 and x = 8, so a single part makes both
  // cuts.
  l.Add({{{2, 0, 0}, {2, 10, 0}, {8, 10, 0}, {8, 0, 0}}}, 2);
  // The second shape's id is taken as a + 1, since it was added directly after the first.
  ASSERT_EQ(GDBBreakUnstructShapes(l.layer, a, a + 1, 0), 1);
  int pieces = 0;
  for (int id = GDBGetFirst(l.layer); id != -1; id = GDBGetNext(l.layer, id)) {
    // The code tells the pieces of the flat line from those of the U, whose vertices have z 0.
    if (GDBGetShapeRef(l.layer, id)->pasRecord[l.code].i != 1) continue;
    ++pieces;
    const Line piece = l.Rings(id)[0];
    for (const GDBVertex& v : piece) EXPECT_EQ(v.z, 2) << id;
  }
  // Two cuts make three pieces; the count also shows that the z check above really ran on them.
  EXPECT_EQ(pieces, 3);
}

// The part common to both polygons becomes a shape of its own with the first one's code, and the
// original ids keep what is left. Two 10 by 10 squares overlapping by 5 by 5 give 25, 75 and 75.
// The outline with the hole covers 400 - 100 = 300: the strip from y = -5 to 10 shares 4 by 5 = 20
// with it, leaving 280, and keeps 20 below it and 20 in the hole. The strip from y = 2 shares 4 by
// 3 = 12, leaving 288.
TEST(BreakShapes, PolygonsSplitIntoCommonAndOwnParts) {
  struct Case {
    const char* name;
    std::vector<Line> first, second;
    double firstKept, secondKept;
    std::vector<std::pair<double, int>> shapes;  // area and code, sorted
  } cases[] = {
      {"overlapping", {Square(0, 0, 10, 10, 3)}, {Square(5, 5, 15, 15, 4)}, 75, 75, {{25, 1}, {75, 1}, {75, 2}}},
      {"one inside the other", {Square(0, 0, 10, 10)}, {Square(2, 2, 4, 4)}, 96, 4, {{4, 1}, {4, 2}, {96, 1}}},
      {"a part in the other's hole",
       {Square(8, -5, 12, 10)},
       {Square(0, 0, 20, 20), Square(5, 5, 15, 15)},
       20,
       280,
       {{20, 1}, {20, 1}, {20, 1}, {280, 2}}},
      // Kept whole beside its parts, it would cover them twice.
      {"its own part wholly in the other's hole",
       {Square(8, 2, 12, 10)},
       {Square(0, 0, 20, 20), Square(5, 5, 15, 15)},
       20,
       288,
       {{12, 1}, {20, 1}, {288, 2}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditLayer l;
    // The type is set before the break, which treats shapes of whole-polygon layers as areas and
    // those of ARCS layers as lines.
    GDBSetLayerType(l.layer, GDB_LTYPE_WHOLE_POLYGONS);
    int a = l.Add(c.first, 1), b = l.Add(c.second, 2);
    EXPECT_EQ(GDBBreakUnstructShapes(l.layer, a, b, 0), 1);
    EXPECT_NEAR(l.Measure(a, true), c.firstKept, 1e-9);
    EXPECT_NEAR(l.Measure(b, true), c.secondKept, 1e-9);
    std::vector<std::pair<double, int>> got;
    // The ring count is dropped; these cases are compared by area and code alone.
    for (auto& s : l.Shapes()) got.emplace_back(std::get<0>(s), std::get<1>(s));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.shapes);
  }
  // z comes back where a vertex of either polygon was, 0 at new corners.
  EditLayer l;
  int a = l.Add({Square(0, 0, 10, 10, 3)}, 1), b = l.Add({Square(5, 5, 15, 15, 4)}, 2);
  ASSERT_EQ(GDBBreakUnstructShapes(l.layer, a, b, 0), 1);
  int corners = 0;
  for (int id = GDBGetFirst(l.layer); id != -1; id = GDBGetNext(l.layer, id)) {
    const Line outline = l.Rings(id)[0];
    for (const GDBVertex& v : outline) {
      // The two squares share no corner, so a vertex belongs to one of them at most. The new
      // corners (5, 10) and (10, 5) mix a coordinate of each square and match neither.
      bool ofA = (v.x == 0 || v.x == 10) && (v.y == 0 || v.y == 10),
           ofB = (v.x == 5 || v.x == 15) && (v.y == 5 || v.y == 15);
      EXPECT_EQ(v.z, ofA ? 3 : ofB ? 4 : 0) << v.x << " " << v.y;
      corners += ofA || ofB;
    }
  }
  // Without this the z check could pass on output that kept none of the original corners.
  EXPECT_GT(corners, 0);
}

// The return value does not say whether anything changed: a point layer gives 1 and the other
// cases 0, yet the shapes stay the same in all of them. In the last case the lines do cross, but
// both shapes have two parts and are therefore left alone.
TEST(BreakShapes, ShapesThatDoNotFitOrMeetStayAsTheyAre) {
  struct Case {
    const char* name;
    unsigned type;
    std::vector<Line> first, second;
    int run;
  } cases[] = {
      {"points", GDB_LTYPE_POINTS, {{{0, 0, 0}, {10, 10, 0}}}, {{{0, 10, 0}, {10, 0, 0}}}, 1},
      {"a line among whole polygons", GDB_LTYPE_WHOLE_POLYGONS, {Square(0, 0, 10, 10)}, {{{0, 10, 0}, {10, 0, 0}}}, 0},
      {"polygons apart", GDB_LTYPE_WHOLE_POLYGONS, {Square(0, 0, 1, 1)}, {Square(5, 5, 6, 6)}, 0},
      {"lines apart", GDB_LTYPE_ARCS, {{{0, 0, 0}, {1, 1, 0}}}, {{{5, 5, 0}, {6, 6, 0}}}, 0},
      {"two parts each",
       GDB_LTYPE_ARCS,
       {{{0, 0, 0}, {1, 1, 0}}, {{2, 0, 0}, {3, 1, 0}}},
       {{{0, 1, 0}, {1, 0, 0}}, {{2, 1, 0}, {3, 0, 0}}},
       0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditLayer l;
    GDBSetLayerType(l.layer, c.type);
    int a = l.Add(c.first, 1), b = l.Add(c.second, 2);
    // Lengths serve for the polygons too, as the sum over a closed ring is its perimeter.
    Shapes before = l.Shapes(false);
    EXPECT_EQ(GDBBreakUnstructShapes(l.layer, a, b, 0), c.run);
    EXPECT_EQ(l.Shapes(false), before);
  }
}

// Lines and whole polygons are broken in different ways, so the undo is tried on both. Either way
// it must bring back the two shapes and remove the added pieces.
TEST(BreakShapes, TheBreakIsUndone) {
  for (bool polygons : {false, true}) {
    EditLayer l;
    GDBSetLayerType(l.layer, polygons ? GDB_LTYPE_WHOLE_POLYGONS : GDB_LTYPE_ARCS);
    int a = polygons ? l.Add({Square(0, 0, 10, 10)}, 1) : l.Add({{{0, 0, 0}, {10, 10, 0}}}, 1);
    int b = polygons ? l.Add({Square(5, 5, 15, 15)}, 2) : l.Add({{{0, 10, 0}, {10, 0, 0}}}, 2);
    Shapes before = l.Shapes(!polygons ? false : true);
    GDBStartRecordingUndoInfo(l.layer);
    ASSERT_EQ(GDBBreakUnstructShapes(l.layer, a, b, 0), 1);
    // Copied before recording stops, because the copy is what the undo below works from.
    GDBUndoShapeSet* set = GDBUndoShapeSetCopy(l.layer->psUndoShapeSet);
    GDBStopRecordingUndoInfo(l.layer);
    // Makes sure the break really added shapes, or the comparison after the undo would prove
    // nothing. Crossing lines leave four, the overlapping squares three.
    ASSERT_GT(l.Shapes().size(), 2u);
    GDBProcessUndoInfo(set);
    GDBUndoShapeSetFree(set);
    // Measured the same way as before the break, by area for polygons and by length for lines, so
    // the two lists can be compared directly.
    EXPECT_EQ(l.Shapes(polygons), before) << polygons;
  }
}

}  // namespace

}  // namespace unstructedit_test
