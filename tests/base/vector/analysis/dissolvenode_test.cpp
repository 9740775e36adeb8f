// The node dissolve: the nodes of a key as the parts of one point shape,
// the same in either mode, the result a plain point layer, and unselected
// nodes carried over one by one.
#include "base/vector/analysis/dissolvenode.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "dissolvetopo.h"

namespace dissolvenode_test {

namespace {

// Nodes at (0,0), (10,0), (20,0) of key A (POP 1, 2, 4) and at (50,0),
// (60,0) of key B (POP 8, 16).
class NodeDissolveTest : public dissolvetopo::TopoFiles {
 protected:
  void SetUp() override {
    TopoFiles::SetUp();
    MakeTopology(1, 0);
    AddArc({{0, 0, 0}, {10, 0, 0}});
    AddArc({{10, 0, 0}, {20, 0, 0}});
    AddArc({{50, 0, 0}, {60, 0, 0}});
    ASSERT_NE(GDBPolig(arcs_, nodes_, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(GDBGetTopoLayers(arcs_, nullptr, &nodes_, nullptr), 1);
    AddKeyFields(nodes_);
    for (int id : Ids(nodes_)) {
      int n = 0;
      const double x = GDBGetVerticesRef(nodes_, id, &n)[0].x;
      const int pop = x == 0 ? 1 : x == 10 ? 2 : x == 20 ? 4 : x == 50 ? 8 : 16;
      dissolvetopo::SetKey(nodes_, id, key_, x < 30 ? "A" : "B", pop_, pop);
      idAt_[static_cast<int>(x)] = id;
    }
  }
  std::map<int, int> idAt_;  // node id by its x
};

}  // namespace

TEST_F(NodeDissolveTest, TheNodesOfAKeyArePartsOfOnePointShapeInEitherMode) {
  for (int mode : {1, 2}) {
    StateFor(nodes_, out_, -1, mode);
    state_.LayerName = "Nodes" + std::to_string(mode);
    DLNodeLayer dissolve(&state_);
    GDBLayer_t* result = dissolve.StartDissolve();
    ASSERT_NE(result, nullptr) << mode;
    ASSERT_EQ(GDBGetNumShapes(result), 2);
    const int a = Find(result, "A", 7), b = Find(result, "B", 24);
    ASSERT_NE(a, -1);
    ASSERT_NE(b, -1);
    EXPECT_EQ(RingStarts(result, a), (std::vector<int>{1, 2}));
    EXPECT_EQ(RingStarts(result, b), (std::vector<int>{1}));
    EXPECT_EQ(GDBGetLayerType(result, 0), static_cast<unsigned>(GDB_LTYPE_POINTS));
    EXPECT_EQ(GDBFetchMetaDataEntry(out_, GDB_SEG_VECTOR, GDBLayer2Segment(result), "NODE_REF"), nullptr);
  }
}

TEST_F(NodeDissolveTest, UnselectedNodesAreCarriedOverOneByOne) {
  const int picked[] = {idAt_[0], idAt_[20]};
  GDBSetLayerSelection(nodes_, picked, 2);
  StateFor(nodes_, out_, -1, 2);
  state_.SelectedOnly = 1;
  DLNodeLayer dissolve(&state_);
  GDBLayer_t* result = dissolve.StartDissolve();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(GDBGetNumShapes(result), 4);
  for (auto [key, pop] : std::vector<std::pair<const char*, int>>{{"A", 5}, {"A", 2}, {"B", 8}, {"B", 16}})
    EXPECT_NE(Find(result, key, pop), -1) << key << pop;
  EXPECT_EQ(DLNodeLayer::Test(0), 1);
}

}  // namespace dissolvenode_test
