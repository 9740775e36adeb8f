// Noding and snap rounding of memory layers: where lines are cut, what the
// pieces carry, which layers are left alone, and what a cancel leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/overlay.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/vector/analysis/analysisinit.h"
#include "base/vector/analysis/intersections.h"

namespace intersections_test {

using Line = std::vector<GDBVertex>;

class IntersectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    VCTAnalysisInitLayer();
    fp_ = GDBCreate(GDB_FORMAT_MEMORY, "intersect", 10, 10, 0, 1, "");
    ASSERT_NE(fp_, nullptr);
    a_ = NewLayer("A");
    b_ = NewLayer("B");
  }
  void TearDown() override { GDBClose(fp_); }
  GDBLayer_t* NewLayer(const char* name) {
    GDBLayer_t* layer = GDBCreateLayer(fp_, name, "", "");
    GDBAddField(layer, "NAME", GDB_FIELD_STRING, nullptr);
    return layer;
  }
  static int Add(GDBLayer_t* layer, const Line& line, const char* name) {
    const int id = GDBCreateShape(layer, -1);
    GDBSetVertices(layer, id, static_cast<int>(line.size()), line.data());
    GDBField f;
    f.s = const_cast<char*>(name);
    GDBSetFieldValue(layer, id, 0, f);
    return id;
  }
  struct Shape {
    Line line;
    std::string name;
  };
  static std::vector<Shape> Shapes(GDBLayer_t* layer) {
    std::vector<Shape> out;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
      int n = 0;
      const GDBVertex* v = GDBGetVerticesRef(layer, id, &n);
      const GDBField* record = GDBGetRecordRef(layer, id);
      out.push_back(Shape{Line(v, v + n), record && record[0].s ? record[0].s : ""});
    }
    return out;
  }
  static std::string Text(const Line& line) {
    std::string s;
    for (const GDBVertex& v : line)
      s += "(" + std::to_string(v.x).substr(0, std::to_string(v.x).find('.') + 2) + "," +
           std::to_string(v.y).substr(0, std::to_string(v.y).find('.') + 2) + ")";
    return s;
  }
  static std::vector<std::string> Texts(GDBLayer_t* layer) {
    std::vector<std::string> out;
    for (const Shape& s : Shapes(layer)) out.push_back(Text(s.line));
    return out;
  }
  FILE* fp_ = nullptr;
  GDBLayer_t* a_ = nullptr;
  GDBLayer_t* b_ = nullptr;
};

// Two lines of different layers crossing inside a segment: each becomes
// two shapes, the second piece with its line's attributes and z 0.
TEST_F(IntersectTest, CrossingLinesOfTwoLayersAreCutThroughTheHooks) {
  Add(a_, {{0, 0, 7}, {10, 10, 7}}, "a");
  Add(b_, {{0, 10, 3}, {4, 6, 3}, {10, 0, 3}}, "b");
  GDBLayer_t* layers[] = {a_, nullptr, b_};
  GDBIntersect(layers, 3, nullptr, nullptr);
  const auto sa = Shapes(a_), sb = Shapes(b_);
  ASSERT_EQ(sa.size(), 2u);
  ASSERT_EQ(sb.size(), 2u);
  EXPECT_EQ(Text(sa[0].line), "(0.0,0.0)(5.0,5.0)");
  EXPECT_EQ(Text(sa[1].line), "(5.0,5.0)(10.0,10.0)");
  EXPECT_EQ(Text(sb[0].line), "(0.0,10.0)(4.0,6.0)(5.0,5.0)");
  EXPECT_EQ(Text(sb[1].line), "(5.0,5.0)(10.0,0.0)");
  EXPECT_EQ(sa[1].name, "a");
  EXPECT_EQ(sb[1].name, "b");
  for (const auto* shapes : {&sa, &sb})
    for (const Shape& s : *shapes)
      for (const GDBVertex& v : s.line) EXPECT_EQ(v.z, 0.0);
}

TEST_F(IntersectTest, TouchesOverlapsAndSharedVertices) {
  struct Case {
    const char* what;
    std::vector<Line> lines;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      // The touching line's first piece is a point and goes; it stays one
      // shape, the other is cut.
      {"first vertex on a middle",
       {{{0, 0, 0}, {10, 0, 0}}, {{5, 0, 0}, {5, 5, 0}}},
       {"(0.0,0.0)(5.0,0.0)", "(5.0,0.0)(5.0,5.0)", "(5.0,0.0)(10.0,0.0)"}},
      {"collinear overlap",
       {{{0, 0, 0}, {10, 0, 0}}, {{5, 0, 0}, {15, 0, 0}}},
       {"(0.0,0.0)(5.0,0.0)", "(5.0,0.0)(10.0,0.0)", "(5.0,0.0)(10.0,0.0)", "(10.0,0.0)(15.0,0.0)"}},
      // An end on another line's inner vertex cuts that line there.
      {"end on an inner vertex",
       {{{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, {{5, 0, 0}, {5, 5, 0}}},
       {"(0.0,0.0)(5.0,0.0)", "(5.0,0.0)(5.0,5.0)", "(5.0,0.0)(10.0,0.0)"}},
      {"vertical through three",
       {{{5, -1, 0}, {5, 11, 0}}, {{0, 0, 0}, {10, 0, 0}}, {{0, 10, 0}, {10, 10, 0}}},
       {"(5.0,-1.0)(5.0,0.0)", "(0.0,0.0)(5.0,0.0)", "(0.0,10.0)(5.0,10.0)", "(5.0,0.0)(5.0,10.0)",
        "(5.0,10.0)(5.0,11.0)", "(5.0,0.0)(10.0,0.0)", "(5.0,10.0)(10.0,10.0)"}},
      // Everything at one x meets: the inner vertex ends both its
      // segments there, yet the line starting on it still cuts the other.
      {"start on an inner vertex at the last x of its segments",
       {{{0, 0, 0}, {5, 3, 0}, {5, 1, 0}}, {{5, 3, 0}, {9, 9, 0}}},
       {"(0.0,0.0)(5.0,3.0)", "(5.0,3.0)(9.0,9.0)", "(5.0,3.0)(5.0,1.0)"}},
      // A loop is cut where the line crosses itself; a repeated vertex
      // is no crossing.
      {"line crossing itself",
       {{{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {5, 5, 0}, {5, -5, 0}}},
       {"(0.0,0.0)(5.0,0.0)", "(5.0,0.0)(10.0,0.0)(5.0,5.0)(5.0,0.0)", "(5.0,0.0)(5.0,-5.0)"}},
  };
  for (const Case& c : cases) {
    GDBLayer_t* layer = NewLayer(c.what);
    for (const Line& l : c.lines) Add(layer, l, "x");
    VCTIntersectLayers(&layer, 1, nullptr, nullptr);
    std::vector<std::string> got = Texts(layer);
    EXPECT_EQ(got, c.want) << c.what;
  }
}

TEST_F(IntersectTest, UnchangedReadOnlyLayersAndCancelLeaveShapesAlone) {
  Add(a_, {{0, 0, 0}, {10, 10, 0}}, "a");
  Add(b_, {{0, 10, 0}, {10, 0, 0}}, "b");
  // As a layer of a file opened for reading, not changed since.
  b_->nFlags &= ~static_cast<uint32_t>(0x02 | GDB_LAYER_MODIFIED);
  GDBLayer_t* layers[] = {a_, b_};
  VCTIntersectLayers(layers, 2, nullptr, nullptr);
  EXPECT_EQ(Shapes(a_).size(), 1u);
  EXPECT_EQ(Shapes(b_).size(), 1u);

  b_->nFlags |= GDB_LAYER_MODIFIED;
  struct Stop {
    static int At(double, const char* message, void*) { return std::string(message) != "Intersecting shapes"; }
  };
  const int finished = IMPTrap([&] { VCTIntersectLayers(layers, 2, Stop::At, nullptr); });
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(IMPErrno(), 3);
  EXPECT_EQ(Texts(a_), (std::vector<std::string>{"(0.0,0.0)(10.0,10.0)"}));
  EXPECT_EQ(Texts(b_), (std::vector<std::string>{"(0.0,10.0)(10.0,0.0)"}));
  struct StopMerging {
    static int At(double, const char* message, void*) { return std::string(message) != "Merging shapes"; }
  };
  EXPECT_EQ(IMPTrap([&] { GDBMergeElements(layers, 2, 0.3, StopMerging::At, nullptr); }), 0);
  EXPECT_EQ(IMPErrno(), 3);
  EXPECT_EQ(Texts(a_), (std::vector<std::string>{"(0.0,0.0)(10.0,10.0)"}));
}

// Snap rounding at tolerance 1: the crossing at (10.2, 20.7) becomes the
// cell centre (10.5, 20.5) in both lines; lone end vertices stay.
TEST_F(IntersectTest, MergeElementsSnapsCrossingsToCellCentres) {
  Add(a_, {{5.2, 20.7, 4}, {15.2, 20.7, 4}}, "a");
  Add(b_, {{10.2, 15.7, 0}, {10.2, 25.7, 0}}, "b");
  GDBLayer_t* layers[] = {a_, b_};
  GDBMergeElements(layers, 2, 1.0, nullptr, nullptr);
  EXPECT_EQ(Texts(a_), (std::vector<std::string>{"(5.2,20.7)(10.5,20.5)(15.2,20.7)"}));
  EXPECT_EQ(Texts(b_), (std::vector<std::string>{"(10.2,15.7)(10.5,20.5)(10.2,25.7)"}));
  EXPECT_EQ(Shapes(a_)[0].line[0].z, 4.0);

  // A vertex sharing a cell with another line, at a negative coordinate:
  // both go to the centre of the cell below zero.
  GDBLayer_t* c = NewLayer("C");
  Add(c, {{-0.3, 0.2, 0}, {-5, 0.2, 0}}, "c");
  Add(c, {{-0.9, -3, 0}, {-0.9, 3, 0}}, "d");
  GDBMergeElements(&c, 1, 1.0, nullptr, nullptr);
  EXPECT_EQ(Texts(c), (std::vector<std::string>{"(-0.5,0.5)(-5.0,0.2)", "(-0.9,-3.0)(-0.5,0.5)(-0.9,3.0)"}));

  // A grid ten million cells across the lines: the crossing still goes to
  // its cell's centre, found without walking the cells.
  GDBLayer_t* d = NewLayer("D");
  Add(d, {{0.0004, 0.0004, 0}, {1e4, 1e4, 0}}, "e");
  Add(d, {{0, 10000.0008, 0}, {10000.0008, 0, 0}}, "f");
  GDBMergeElements(&d, 1, 1e-3, nullptr, nullptr);
  for (const Shape& s : Shapes(d)) {
    ASSERT_EQ(s.line.size(), 3u);
    EXPECT_NEAR(s.line[1].x, 5000.0005, 1e-7);
    EXPECT_NEAR(s.line[1].y, 5000.0005, 1e-7);
  }
}

}  // namespace intersections_test
