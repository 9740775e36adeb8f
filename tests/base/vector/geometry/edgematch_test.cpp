// The seam between two line layers and the lines joined across it.
#include "base/vector/geometry/edgematch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"

namespace edgematch_test {

namespace {

using Line = std::vector<GDBVertex>;

std::string Text(const GDBVertex& a, const GDBVertex& b) {
  std::ostringstream s;
  s << "(" << a.x << " " << a.y << ")-(" << b.x << " " << b.y << ")";
  return s.str();
}

TEST(EdgeMatchTest, TheDefaultSeamIsTheSecondsFacingSide) {
  struct Case {
    const char* what;
    EMExtents e1, e2;
    std::string want;
  };
  // Extents read as left, bottom, right, top. Where the two overlap, the overlap's longer side
  // gives the direction: {0, 8, 10, 20} shares an area 10 wide and 2 high, hence a horizontal seam
  // at 8, the second's lower side. Vertical seams run downwards, horizontal ones to the right.
  const Case cases[] = {
      {"second to the right", {0, 0, 10, 10}, {12, 0, 20, 10}, "(12 10)-(12 0)"},
      {"second to the left", {0, 0, 10, 10}, {-10, 0, -2, 10}, "(-2 10)-(-2 0)"},
      {"second above", {0, 0, 10, 10}, {0, 11, 10, 20}, "(0 11)-(10 11)"},
      {"second below", {0, 0, 10, 10}, {0, -10, 10, -1}, "(0 -1)-(10 -1)"},
      {"a wide overlap: a horizontal seam", {0, 0, 10, 10}, {0, 8, 10, 20}, "(0 8)-(10 8)"},
      {"a tall overlap: a vertical seam", {0, 0, 10, 10}, {8, 0, 20, 10}, "(8 10)-(8 0)"},
  };
  for (const Case& c : cases) {
    GDBVertex a{0, 0, 0}, b{0, 0, 0};
    MGZGetDefaultEdgeFromExtents(&c.e1, &c.e2, &a, &b);
    EXPECT_EQ(Text(a, b), c.want) << c.what;
  }
  double edge = 0, node = 0;
  EMAdjustToleranceValues(0.1, 0.3, &edge, 0.9, &node);
  EXPECT_DOUBLE_EQ(edge, 0.3);
  EXPECT_DOUBLE_EQ(node, 0.5);
}

// Holds a reference and a target layer. A test that needs empty layers again calls TearDown and
// then SetUp itself. The two must come in pairs, since gtest calls TearDown once more at the end
// and would close a database twice.
class MatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    fp_ = GDBCreate(GDB_FORMAT_MEMORY, "sheets", 10, 10, 0, 1, "");
    ASSERT_NE(fp_, nullptr);
    ref_ = GDBCreateLayer(fp_, "West", "", "");
    target_ = GDBCreateLayer(fp_, "East", "", "");
  }
  void TearDown() override { GDBClose(fp_); }
  static int Add(GDBLayer_t* layer, const Line& line) {
    const int id = GDBCreateShape(layer, -1);
    GDBSetVertices(layer, id, static_cast<int>(line.size()), line.data());
    return id;
  }
  // Reads the target layer only, as matching writes its results there, reference lines included.
  // The order is the layer's own, which tests rely on when they look at entry 0. GDBGetVertices
  // hands over an array that the caller frees.
  std::vector<std::string> Lines() {
    std::vector<std::string> all;
    for (int id = GDBGetFirst(target_); id != -1; id = GDBGetNext(target_, id)) {
      int n = 0;
      GDBVertex* v = GDBGetVertices(target_, id, &n);
      std::ostringstream s;
      for (int k = 0; k < n; ++k) s << "(" << v[k].x << " " << v[k].y << ")";
      free(v);
      all.push_back(s.str());
    }
    return all;
  }
  // A west sheet (x 0 to 10, a frame line at y 0) and an east sheet whose
  // road starts near the seam at x = 10.
  int Match(double targetStartX, double nodeTolerance, int snap, int merge) {
    // The four lines are added on each call, so a second call needs rebuilt layers.
    Add(ref_, {{0, 0, 0}, {5, 0, 0}});
    Add(ref_, {{2, 5, 0}, {10, 5, 0}});
    Add(target_, {{targetStartX, 5.2, 0}, {20, 6, 0}});
    Add(target_, {{15, 0, 0}, {20, 0, 0}});
    GDBVertex a, b;
    // The second layer's facing side becomes the seam, so it lies at x = targetStartX and moves
    // with the road's start.
    MGZGetDefaultEdge(ref_, target_, &a, &b);
    GDBLayer_t* refs[1] = {ref_};
    GDBLayer_t* targets[1] = {target_};
    return MGZEdgeMatching(refs, 1, targets, 1, &a, &b, 1.0, nodeTolerance, 0, 0, 0, snap, merge, 0);
  }
  FILE* fp_ = nullptr;
  GDBLayer_t* ref_ = nullptr;
  GDBLayer_t* target_ = nullptr;
};

TEST_F(MatchTest, SnapMovesTheTargetEndAndJoinAddsASegment) {
  // The road's start (11, 5.2) is about 1.02 from the reference end (10, 5), within the node
  // tolerance of 2. Snapped, it moves there; both reference lines follow after the target's own.
  ASSERT_EQ(Match(11, 2, 1, 0), 1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"(10 5)(20 6)", "(15 0)(20 0)", "(0 0)(5 0)", "(2 5)(10 5)"}));
  TearDown();
  SetUp();
  ASSERT_EQ(Match(11, 2, 0, 0), 1);
  // Without snapping the start stays and the reference end is put before it as a new vertex.
  EXPECT_EQ(Lines()[0], "(10 5)(11 5.2)(20 6)");
}

TEST_F(MatchTest, MergingMakesTheRoadOneLine) {
  ASSERT_EQ(Match(11, 2, 1, 1), 1);
  // The point (10, 5) where the two lines meet is written once, and the merged line comes after
  // the untouched one.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"(15 0)(20 0)", "(2 5)(10 5)(20 6)", "(0 0)(5 0)"}));
}

TEST_F(MatchTest, TolerancesAtTheirLimits) {
  // The seam runs along the east sheet's west side: the reference end at
  // (10, 5) lies exactly at the edge tolerance (1) from it and takes part,
  // but not when exactly at the node tolerance from the target end.
  const double apart = std::hypot(1.0, 0.2);
  ASSERT_EQ(Match(11, apart + 1e-9, 1, 0), 1);
  EXPECT_EQ(Lines()[0], "(10 5)(20 6)");
  TearDown();
  SetUp();
  ASSERT_EQ(Match(11, apart, 1, 0), 1);
  EXPECT_EQ(Lines()[0], "(11 5.2)(20 6)");
  TearDown();
  SetUp();
  // The node tolerance of 5 is ample, so only the edge tolerance can decide: the seam is now at
  // 11.01, and the reference end 1.01 from it.
  ASSERT_EQ(Match(11.01, 5, 1, 0), 1);
  EXPECT_EQ(Lines()[0], "(11.01 5.2)(20 6)") << "the reference end beyond the edge tolerance";
}

TEST_F(MatchTest, TheSeamMovesOntoTheReferenceSheetsOwnEdge) {
  struct Case {
    const char* what;
    // Pieces join when one carries on straight from another: (10, 0)-(10.1, 4) and (10.1,
    // 4)-(10.25, 10) both lean 0.025 per unit of height and form one frame, whichever way they are
    // drawn. The two that meet at (10.25, 5) lean opposite ways and stay separate.
    std::vector<Line> lines;
    int search;
    int moved;
    std::string want;
  };
  // The seam is given along x = 10.5, on the sheet's right.
  const Case cases[] = {
      {"a frame side, drawn downwards", {{{0, 5, 0}, {9.9, 5, 0}}, {{10, 10, 0}, {10, 0, 0}}}, 1, 1, "(10 0)-(10 10)"},
      {"a leaning frame in two pieces, the second drawn backwards",
       {{{10, 0, 0}, {10.1, 4, 0}}, {{10.25, 10, 0}, {10.1, 4, 0}}, {{0, 5, 0}, {9.9, 5, 0}}},
       1,
       1,
       "(10 0)-(10.25 10)"},
      {"a longer line inside the frame is no frame",
       {{{9.4, 0, 0}, {9.4, 10, 0}}, {{10, 2, 0}, {10.4, 10, 0}}, {{0, 5, 0}, {9, 5, 0}}},
       1,
       1,
       "(10 2)-(10.4 10)"},
      {"a steep falling line is no frame",
       {{{10, 2, 0}, {9.5, 4.5, 0}}, {{0, 0, 0}, {5, 0, 0}}},
       1,
       0,
       "(10.5 10)-(10.5 0)"},
      {"of two frames of equal length the rising one wins",
       {{{10.25, 5, 0}, {10, 10, 0}}, {{10, 0, 0}, {10.25, 5, 0}}, {{0, 5, 0}, {9, 5, 0}}},
       1,
       1,
       "(10 0)-(10.25 5)"},
      {"a sheet pointed at the seam: the rising side",
       {{{10.5, 5, 0}, {10, 10, 0}}, {{10.5, 5, 0}, {10, 0, 0}}, {{0, 0, 0}, {1, 1, 0}}},
       1,
       1,
       "(10 0)-(10.5 5)"},
      {"without the search: from the point, along the rising side",
       {{{10.5, 5, 0}, {10, 10, 0}}, {{10.5, 5, 0}, {10, 0, 0}}, {{0, 0, 0}, {1, 1, 0}}},
       0,
       1,
       "(10.5 5)-(10 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    for (const Line& l : c.lines) Add(ref_, l);
    GDBVertex a{10.5, 10, 0}, b{10.5, 0, 0};
    int type = 0, horizontal = 0;
    EMExtents e{};
    // The type, extents and direction worked out here are inputs of EMGetRealEdge, so this call
    // has to come first.
    EMSetEdgeParameters(ref_, &a, &b, &type, &e, &horizontal);
    ASSERT_EQ(type, 3);
    EXPECT_EQ(EMGetRealEdge(ref_, &a, &b, type, &e, horizontal, c.search), c.moved);
    EXPECT_EQ(Text(a, b), c.want);
  }
}

TEST_F(MatchTest, GeographicSheetsKeepTheSeamTheCallerGave) {
  for (const char* geosys : {"", "LONG/LAT"}) {
    SCOPED_TRACE(geosys);
    TearDown();
    SetUp();
    // Only the reference layer gets the projection, and only in the second pass; that alone keeps
    // the seam from moving.
    if (*geosys) {
      ProjInfo_t p{};
      Geosys2ProjInfo(&p, geosys, 0, 0, 1, 1);
      GDBSetProjectionInfo(ref_, &p);
    }
    Add(ref_, {{10, 0, 0}, {10, 10, 0}});
    Add(ref_, {{2, 5, 0}, {10, 5, 0}});
    Add(target_, {{10.6, 5, 0}, {20, 5, 0}});
    // The given seam is 2 long and 0.6 from the frame at x = 10, within the edge tolerance of 1.
    // MGZEdgeMatching writes through a and b, so the caller sees where the seam was moved.
    GDBVertex a{10.6, 6, 0}, b{10.6, 4, 0};
    GDBLayer_t* refs[1] = {ref_};
    GDBLayer_t* targets[1] = {target_};
    ASSERT_EQ(MGZEdgeMatching(refs, 1, targets, 1, &a, &b, 1.0, 1.0, 0, 0, 0, 1, 0, 0), 1);
    // Planar sheets match along the reference's frame, stretched to it.
    EXPECT_EQ(Text(a, b), *geosys ? "(10.6 6)-(10.6 4)" : "(10 0)-(10 10)");
  }
}

}  // namespace

}  // namespace edgematch_test
