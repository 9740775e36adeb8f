// The arc dissolve on small topologies: chains joined into one arc with
// the nodes rebuilt at their ends, chains of one key as parts of one
// line, arcs left unselected carried over, and nodes made in memory for a
// topology without them.
#include "base/vector/analysis/dissolvearc.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/layerselection.h"
#include "base/low/fptable.h"
#include "dissolvetopo.h"

namespace dissolvearc_test {

namespace {

using dissolvetopo::Line;

// Arcs: A runs (0,0)-(10,0)-(20,0)-(30,0) in three arcs of POP 1, 2, 4;
// a second chain of A (50,0)-(60,0) of POP 8; B (0,10)-(10,10) of POP 16.
class ArcDissolveTest : public dissolvetopo::TopoFiles {
 protected:
  void Build(int withNodes) {
    MakeTopology(withNodes, 0);
    AddKeyFields(arcs_);
    const Line lines[] = {{{10, 0, 0}, {20, 0, 0}},
                          {{0, 0, 0}, {10, 0, 0}},
                          {{30, 0, 0}, {20, 0, 0}},
                          {{50, 0, 0}, {60, 0, 0}},
                          {{0, 10, 0}, {10, 10, 0}}};
    const char* keys[] = {"A", "A", "A", "A", "B"};
    const int pops[] = {2, 1, 4, 8, 16};
    for (int k = 0; k < 5; ++k) dissolvetopo::SetKey(arcs_, AddArc(lines[k]), key_, keys[k], pop_, pops[k]);
    if (withNodes) {
      ASSERT_NE(GDBPolig(arcs_, nodes_, nullptr, nullptr, nullptr), 0);
    } else {
      // The node ids an outside topology would carry.
      const int starts[] = {1, 0, 3, 4, 6}, ends[] = {2, 1, 2, 5, 7};
      for (int k = 0; k < 5; ++k) {
        GDBField f;
        f.i = starts[k];
        GDBSetFieldValue(arcs_, k, arcs_->psTopo->nStartNodeField, f);
        f.i = ends[k];
        GDBSetFieldValue(arcs_, k, arcs_->psTopo->nEndNodeField, f);
      }
    }
  }
};

}  // namespace

TEST_F(ArcDissolveTest, AdjacentChainsBecomeOneArcWithNodesAtItsEnds) {
  Build(1);
  StateFor(arcs_, out_, -1, 1);
  DLArcLayer dissolve(&state_);
  GDBLayer_t* result = dissolve.StartDissolve();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(GDBLayer2fp(result), out_);
  EXPECT_EQ(std::string(result->pszName), "Arc-Dissolved");
  ASSERT_EQ(GDBGetNumShapes(result), 3);
  const int joined = Find(result, "A", 7);
  ASSERT_NE(joined, -1);
  int n = 0;
  const GDBVertex* v = GDBGetVerticesRef(result, joined, &n);
  ASSERT_EQ(n, 4);
  // One line through all three, whichever way it runs.
  EXPECT_DOUBLE_EQ(std::fabs(v[0].x - v[3].x), 30.0);
  EXPECT_DOUBLE_EQ(v[1].x + v[2].x, 30.0);
  EXPECT_DOUBLE_EQ(Value(result, joined, "Length"), 30.0);
  EXPECT_NE(Find(result, "A", 8), -1);  // the chain apart stays an arc of its own
  EXPECT_NE(Find(result, "B", 16), -1);
  // Nodes only where the new arcs end.
  ASSERT_NE(result->psTopo, nullptr);
  ASSERT_NE(result->psTopo->psNodeLayer, nullptr);
  EXPECT_EQ(GDBGetNumShapes(result->psTopo->psNodeLayer), 6);
  EXPECT_EQ(GDBGetNumShapes(arcs_), 5);  // the input is untouched
}

TEST_F(ArcDissolveTest, AllFeaturesGiveOneLineOfAPartPerChain) {
  Build(1);
  StateFor(arcs_, out_, -1, 2);
  DLArcLayer dissolve(&state_);
  GDBLayer_t* result = dissolve.StartDissolve();
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(GDBGetNumShapes(result), 2);
  const int a = Find(result, "A", 15);
  ASSERT_NE(a, -1);
  int n = 0;
  GDBGetVerticesRef(result, a, &n);
  EXPECT_EQ(n, 6);
  const std::vector<int> starts = RingStarts(result, a);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_TRUE(starts[0] == 4 || starts[0] == 2) << starts[0];
  EXPECT_TRUE(RingStarts(result, Find(result, "B", 16)).empty());
}

TEST_F(ArcDissolveTest, UnselectedArcsAreCarriedOverOneByOne) {
  Build(1);
  const int picked[] = {0, 1};
  GDBSetLayerSelection(arcs_, picked, 2);
  StateFor(arcs_, out_, -1, 1);
  state_.SelectedOnly = 1;
  DLArcLayer dissolve(&state_);
  GDBLayer_t* result = dissolve.StartDissolve();
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(GDBGetNumShapes(result), 4);
  EXPECT_NE(Find(result, "A", 3), -1);  // the two selected, merged
  EXPECT_NE(Find(result, "A", 4), -1);
  EXPECT_NE(Find(result, "A", 8), -1);
  EXPECT_NE(Find(result, "B", 16), -1);
}

TEST_F(ArcDissolveTest, NodesAreMadeInMemoryWhenTheTopologyHasNone) {
  Build(0);
  ASSERT_EQ(arcs_->psTopo->psNodeLayer, nullptr);
  StateFor(arcs_, out_, -1, 2);
  DLArcLayer dissolve(&state_);
  GDBLayer_t* result = dissolve.StartDissolve();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(GDBGetNumShapes(result), 2);
  EXPECT_EQ(RingStarts(result, Find(result, "A", 15)).size(), 1u);
  // The memory file is closed again and the input has no node layer.
  EXPECT_EQ(arcs_->psTopo->psNodeLayer, nullptr);
  EXPECT_FALSE(dissolvetopo::IsOpen("InMemory"));
}

TEST_F(ArcDissolveTest, InPlaceReplacesTheInputTopology) {
  Build(1);
  StateFor(arcs_, in_, GDBLayer2Segment(arcs_), 1);
  DLArcLayer dissolve(&state_);
  GDBLayer_t* result = dissolve.StartDissolve();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(GDBLayer2fp(result), in_);
  EXPECT_EQ(GDBGetNumShapes(result), 3);
}

}  // namespace dissolvearc_test
