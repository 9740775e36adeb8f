// Boundaries of topological areas with their star-node anchors, what the
// collapse writes when the engine finds no centre line, and the centre line
// the installed engine gives.
#include "base/vector/analysis/collapse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/topo/topoarea.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/vocabulary.h"
#include "base/vector/analysis/analysisinit.h"
#include "testsupport.h"

namespace collapse_test {

namespace {

using Line = std::vector<GDBVertex>;

// Build makes a native data set in a temporary folder and a topology from the given lines. It has
// to run first in a test, since it sets the arc, node and area layers that everything else reads.
// Areas are then looked up by a corner with AreaWith, so that no test relies on the ids the
// topology hands out.
class CollapseTest : public ::testing::Test {
 protected:
  // A topology of the lines; the area whose boundary holds the point.
  void Build(const std::vector<Line>& lines) {
    IDBRegister();
    fp_ = GDBCreate(GDB_FORMAT_NATIVE, dir_.file("topo.zyq").c_str(), 8, 8, 1, 1, "BAND");
    ASSERT_NE(fp_, nullptr);
    arcs_ = GDBCreateTopoLayers(fp_, "", 1, "", 1, "");
    ASSERT_NE(arcs_, nullptr);
    for (const Line& l : lines) ASSERT_NE(GDBAddTopoArc(arcs_, static_cast<int>(l.size()), l.data()), -1);
    ASSERT_EQ(GDBGetTopoLayers(arcs_, nullptr, &nodes_, &areas_), 1);
  }
  void TearDown() override {
    if (fp_) GDBClose(fp_);
  }
  // The area whose outer ring has a vertex at x.
  int AreaWith(double x, double y) {
    // Compares exactly with the outer ring, parts[0], and returns the first area that matches, or
    // -1. The point should therefore belong to one area alone: (0, 10) is a corner of the left
    // square only, while (10, 0) lies on both.
    for (int id = GDBGetFirst(areas_); id != -1; id = GDBGetNext(areas_, id)) {
      int count = 0;
      CollapsePart* parts = CreateShapeAndMarkStarNode(areas_, id, nullptr, &count, nullptr, 0);
      bool found = false;
      for (int k = 0; count > 0 && k < parts[0].count; ++k)
        if (parts[0].vertices[k].x == x && parts[0].vertices[k].y == y) found = true;
      FreeCollapseParts(parts, count);
      if (found) return id;
    }
    return -1;
  }
  TempDir dir_;
  FILE* fp_ = nullptr;
  GDBLayer_t *arcs_ = nullptr, *nodes_ = nullptr, *areas_ = nullptr;
};

int Anchors(const CollapsePart& part) {
  int n = 0;
  for (int k = 0; k < part.count; ++k) n += part.vertices[k].anchor;
  return n;
}

TEST_F(CollapseTest, StarNodesOfTwoSquaresAreTheAnchorsOfEach) {
  // Three arcs meet at (10, 0) and at (10, 10), the ends of the shared side, which makes these the
  // star nodes. At (0, 0) only two arcs meet, so that corner is none.
  Build({{{0, 0, 0}, {10, 0, 0}},
         {{10, 0, 0}, {10, 10, 0}},
         {{10, 10, 0}, {0, 10, 0}, {0, 0, 0}},
         {{10, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}}});
  const int left = AreaWith(0, 10);
  ASSERT_NE(left, -1);
  int count = 0;
  int* stars = IdentifyStarNodes(areas_, left, &count, nullptr, 0);
  // The list is ended by a -1 that is not part of the count, and the caller frees it, also when
  // the count is 0.
  ASSERT_NE(stars, nullptr);
  EXPECT_EQ(count, 2) << "the seam's two ends, each once";
  EXPECT_EQ(stars[count], -1);
  free(stars);
  int parts = 0;
  CollapsePart* boundary = CreateShapeAndMarkStarNode(areas_, left, nullptr, &parts, nullptr, 0);
  ASSERT_EQ(parts, 1);
  EXPECT_EQ(boundary[0].kind, 1);
  EXPECT_EQ(Anchors(boundary[0]), 2);
  FreeCollapseParts(boundary, parts);
  // A valid-arc list that holds no arc of the star nodes: no anchors.
  const int none[1] = {1000};
  stars = IdentifyStarNodes(areas_, left, &count, none, 1);
  EXPECT_EQ(count, 0);
  free(stars);
  parts = 0;
  boundary = CreateShapeAndMarkStarNode(areas_, left, nullptr, &parts, none, 1);
  EXPECT_EQ(Anchors(boundary[0]), 0);
  FreeCollapseParts(boundary, parts);
  // The square collapses to the seam's ends joined through its centre.
  GDBLayer_t* out = GDBCreateLayer(fp_, "Centre", "", "");
  out->nFlags |= GDB_LAYER_WRITABLE;
  const int ids[2] = {left, -1};
  int* made = GDBCollapseTopoLayer(areas_, ids, 1, out, nullptr, 0, 0, 0, 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made[1], -1);
  GDBShape* line = GDBGetShapeRef(out, made[0]);
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->nVertices, 4);
  int centres = 0, seam = 0;
  // Counted by place and not by position in the line, so either order of the anchors passes: two
  // vertices at the centre (5, 5) and two on the seam at x = 10.
  for (int k = 0; k < 4; ++k) {
    centres += line->pasVertices[k].x == 5 && line->pasVertices[k].y == 5;
    seam += line->pasVertices[k].x == 10;
  }
  EXPECT_EQ(centres, 2);
  EXPECT_EQ(seam, 2);
  free(made);
}

TEST_F(CollapseTest, TheInstalledEngineJoinsTheSeamsEndsThroughTheSquaresCentre) {
  // Has to run before the collapse; the test above does without this call.
  VCTAnalysisInitLayer();
  Build({{{0, 0, 0}, {10, 0, 0}},
         {{10, 0, 0}, {10, 10, 0}},
         {{10, 10, 0}, {0, 10, 0}, {0, 0, 0}},
         {{10, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}}});
  const int left = AreaWith(0, 10);
  ASSERT_NE(left, -1);
  GDBLayer_t* out = GDBCreateLayer(fp_, "Centre", "", "");
  out->nFlags |= GDB_LAYER_WRITABLE;
  int created = 0;
  // Takes a single area and reports the number of lines through created, where the layer call
  // above takes a list of ids.
  int* ids = GDBCollapseTopoShape(areas_, left, out, nullptr, 0, &created);
  ASSERT_NE(ids, nullptr);
  ASSERT_EQ(created, 1);
  int count = 0;
  GDBVertex* v = GDBGetVerticesRef(out, ids[0], &count);
  free(ids);
  ASSERT_EQ(count, 4);
  // Each anchor, then the centre.
  EXPECT_EQ(v[0].x, 10);
  EXPECT_EQ(v[2].x, 10);
  // The anchors are (10, 0) and (10, 10) in either order, so their y values add up to 10.
  EXPECT_EQ(v[0].y + v[2].y, 10);
  for (int k : {1, 3}) {
    EXPECT_EQ(v[k].x, 5);
    EXPECT_EQ(v[k].y, 5);
  }
}

TEST_F(CollapseTest, AnAreaWithTwoIslandsHasThreeParts) {
  Build({{{0, 0, 0}, {0, 30, 0}, {30, 30, 0}, {30, 0, 0}, {0, 0, 0}},
         {{5, 5, 0}, {10, 5, 0}, {10, 10, 0}, {5, 10, 0}, {5, 5, 0}},
         {{20, 20, 0}, {25, 20, 0}, {25, 25, 0}, {20, 25, 0}, {20, 20, 0}}});
  const int outer = AreaWith(0, 30);
  ASSERT_NE(outer, -1);
  int parts = 0;
  CollapsePart* boundary = CreateShapeAndMarkStarNode(areas_, outer, nullptr, &parts, nullptr, 0);
  ASSERT_EQ(parts, 3);
  EXPECT_EQ(boundary[0].kind, 1);
  EXPECT_EQ(boundary[1].kind, 3);
  EXPECT_EQ(boundary[2].kind, 3);
  EXPECT_EQ(boundary[0].islands, 2);
  // The islands' ids count on from the area's own: the first island has outer, the second outer +
  // 1.
  EXPECT_EQ(boundary[1].id, outer);
  EXPECT_EQ(boundary[2].id, outer + 1);
  // Each line is a closed ring that touches no other, so its one node has no third arc to make it
  // a star node.
  EXPECT_EQ(Anchors(boundary[0]), 0) << "no node of three arcs";
  FreeCollapseParts(boundary, parts);
  // Without an anchor nothing collapses; the copy flag still copies.
  areas_->nFlags |= GDB_LAYER_WRITABLE;
  GDBLayer_t* out = GDBCreateLayer(fp_, "Centre", "", "");
  out->nFlags |= GDB_LAYER_WRITABLE;
  const int ids[2] = {outer, -1};
  // The last argument, 1, asks for the copy. The null result says that no line was made, yet the
  // area is then found in out under its old id.
  EXPECT_EQ(GDBCollapseTopoLayer(areas_, ids, 1, out, nullptr, 0, 0, 0, 1), nullptr);
  EXPECT_NE(GDBGetShapeRef(out, outer), nullptr);
}

}  // namespace

}  // namespace collapse_test
