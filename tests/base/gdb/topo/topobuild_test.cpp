/*
 * Tests the build that turns a layer of lines into linked arcs, nodes and areas. Lines writes the
 * arcs into a fresh file without building, so a test can still change the layer or cancel the run
 * before it calls GDBPolig. That call returns 2 when areas were built and 0 on failure, while
 * GDBCreateNodes stops after the nodes and returns 1. Results are read back from the id fields on
 * the arcs, the arc lists of nodes and areas, and the messages the build prints, which a handler
 * collects in a list shared by the tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/topo/topobuild.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/imperror.h"
#include "topofakes.h"

namespace topobuild_test {

using namespace topofakes;

namespace {

// Global because the print handler is a plain function pointer and its lambda cannot capture.
// SetUp empties it, but it is not emptied between two builds within one test.
std::vector<std::string> gMessages;

using Line = std::vector<GDBVertex>;

// Closed clockwise squares (y up), starting at their lower left corner.
Line Square(double x, double y, double size) {
  return {{x, y, 0}, {x, y + size, 0}, {x + size, y + size, 0}, {x + size, y, 0}, {x, y, 0}};
}

// Captures the build's printed text for the length of a test and offers the helpers that set up
// and inspect a topology.
class BuildTest : public TopoTest {
 protected:
  void SetUp() override {
    TopoTest::SetUp();
    gMessages.clear();
    InstallGDBPoligPrintfHandler([](const char* text) { gMessages.push_back(text); });
  }
  void TearDown() override {
    // The handler is removed before the base class tears down, so nothing printed later lands in
    // the list.
    InstallGDBPoligPrintfHandler(nullptr);
    TopoTest::TearDown();
  }
  // The mode reaches the open call, so "r" gives a topology whose file cannot be written. The arc
  // ids are the positions in lines.
  Topo Lines(std::vector<Line> lines, const char* mode = "r+") {
    gNextFields = {};
    Topo t;
    t.fp = Open(("VEC:build" + std::to_string(++count_)).c_str(), mode);
    gData()[t.fp].segments[3];
    t.arcs = GDBGetLayer(t.fp, 1);
    t.nodes = GDBGetLayer(t.fp, 2);
    t.areas = GDBGetLayer(t.fp, 3);
    for (size_t i = 0; i < lines.size(); ++i) Put(t.arcs, static_cast<int>(i), lines[i]);
    return t;
  }
  static int Areas(const Topo& t) { return GDBGetNumShapes(t.areas); }
  // Matches a whole message exactly, including leading blanks and the final full stop.
  static bool Has(const std::string& text) {
    for (const std::string& m : gMessages)
      if (m == text) return true;
    return false;
  }
};

TEST_F(BuildTest, OneClosedArcIsOneAreaOnTheRightOfAClockwiseLoop) {
  Topo t = Lines({Square(0, 0, 10)});
  ASSERT_EQ(GDBPolig(t.arcs, t.nodes, t.areas, nullptr, nullptr), 2);
  ASSERT_EQ(Areas(t), 1);
  int area = GDBGetFirst(t.areas);
  // Walking clockwise keeps the inside on the right; the left side is -1, which stands for the
  // outside.
  EXPECT_EQ(Int(t.arcs, 0, "RightAreaId"), area);
  EXPECT_EQ(Int(t.arcs, 0, "LeftAreaId"), -1);
  EXPECT_EQ(Int(t.arcs, 0, "StartNodeId"), 0);
  EXPECT_EQ(Int(t.arcs, 0, "EndNodeId"), 0);
  // A closed arc starts and ends at the same node, so the node lists it twice, once for each end.
  EXPECT_EQ(List(t.nodes, 0), (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(List(t.areas, area), (std::vector<int32_t>{0}));
  EXPECT_DOUBLE_EQ(GDBGetValue(t.areas, area, GDBGetFieldIndex(t.areas, "Area")), 100);
  EXPECT_DOUBLE_EQ(GDBGetValue(t.areas, area, GDBGetFieldIndex(t.areas, "Perimeter")), 40);
  EXPECT_DOUBLE_EQ(GDBGetValue(t.arcs, 0, GDBGetFieldIndex(t.arcs, "Length")), 40);
  EXPECT_TRUE(GDBTopoLayersLinked(t.arcs, t.nodes, t.areas));
  EXPECT_EQ(GDBIsTopoLayer(t.areas), GDB_TOPO_AREAS);
}

TEST_F(BuildTest, IslandsBecomeHolesAndFarPartsStayApart) {
  // 0 the outer square, 1 a square inside it, 2 a square far away; the
  // inner square runs counter-clockwise.
  Line inner = Square(20, 20, 60);
  // Reversing turns the ring counter-clockwise, which puts the island on its left and the
  // surrounding area on its right.
  std::reverse(inner.begin(), inner.end());
  Topo t = Lines({Square(0, 0, 100), inner, Square(500, 0, 10)});
  ASSERT_EQ(GDBPolig(t.arcs, t.nodes, t.areas, nullptr, nullptr), 2);
  ASSERT_EQ(Areas(t), 3);
  int outer = Int(t.arcs, 0, "RightAreaId"), island = Int(t.arcs, 1, "LeftAreaId"), far = Int(t.arcs, 2, "RightAreaId");
  EXPECT_EQ(Int(t.arcs, 0, "LeftAreaId"), -1);
  EXPECT_EQ(Int(t.arcs, 1, "RightAreaId"), outer);
  EXPECT_EQ(Int(t.arcs, 2, "LeftAreaId"), -1);
  EXPECT_NE(outer, island);
  // In an area's list -1 separates rings: arc 0 is the outer ring, and arc 1 after the -1 is the
  // hole.
  EXPECT_EQ(List(t.areas, outer), (std::vector<int32_t>{0, -1, 1}));
  EXPECT_EQ(List(t.areas, island), (std::vector<int32_t>{1}));
  EXPECT_EQ(List(t.areas, far), (std::vector<int32_t>{2}));
  // The hole is taken off: 100 x 100 less 60 x 60 leaves 6400.
  EXPECT_DOUBLE_EQ(GDBGetValue(t.areas, outer, GDBGetFieldIndex(t.areas, "Area")), 10000 - 3600);
}

TEST_F(BuildTest, AGridOfSegmentsGivesOneAreaPerCell) {
  // A 3 x 2 grid of unit cells drawn as single segments, with an island
  // loop inside the last cell.
  std::vector<Line> lines;
  // Nine horizontal and eight vertical segments, plus the loop added last, make 18 arcs with ids
  // in that order.
  for (int y = 0; y <= 2; ++y)
    for (int x = 0; x < 3; ++x) lines.push_back({{double(x), double(y), 0}, {x + 1.0, double(y), 0}});
  for (int x = 0; x <= 3; ++x)
    for (int y = 0; y < 2; ++y) lines.push_back({{double(x), double(y), 0}, {double(x), y + 1.0, 0}});
  lines.push_back(Square(2.25, 1.25, 0.5));
  Topo t = Lines(lines);
  ASSERT_EQ(GDBPolig(t.arcs, t.nodes, t.areas, nullptr, nullptr), 2);
  // Six cells and the island itself.
  EXPECT_EQ(Areas(t), 7);
  int outside = 0;
  for (int arc = 0; arc < static_cast<int>(lines.size()); ++arc) {
    int left = Int(t.arcs, arc, "LeftAreaId"), right = Int(t.arcs, arc, "RightAreaId");
    // No arc may have the same area on both sides, and at least one side must be a real area,
    // since nothing dangles in this drawing.
    EXPECT_NE(left, right) << arc;
    EXPECT_GE(std::max(left, right), 0) << arc;
    outside += (left == -1) + (right == -1);
  }
  // The border of a 3 x 2 grid is 2 x (3 + 2) = 10 unit segments, and each touches the outside on
  // one side.
  EXPECT_EQ(outside, 10);
  // Every area closes; the cell with the island has it as a hole.
  int holes = 0;
  for (int area = GDBGetFirst(t.areas); area != -1; area = GDBGetNext(t.areas, area)) {
    EXPECT_GT(GDBTopoValidateArea(t.areas, area, nullptr, nullptr, nullptr, 1), 0) << area;
    for (int32_t id : List(t.areas, area)) holes += id == -1;
    double size = GDBGetValue(t.areas, area, GDBGetFieldIndex(t.areas, "Area"));
    // A plain cell has size 1, the island is 0.5 x 0.5 = 0.25, and the cell around it keeps 0.75.
    EXPECT_TRUE(size == 1 || size == 0.75 || size == 0.25) << size;
  }
  EXPECT_EQ(holes, 1);
}

TEST_F(BuildTest, SquaresSharingACornerAreTwoAreas) {
  Topo t = Lines({{{10, 10, 0}, {10, 0, 0}, {0, 0, 0}, {0, 10, 0}, {10, 10, 0}},
                  {{10, 10, 0}, {20, 10, 0}, {20, 20, 0}, {10, 20, 0}, {10, 10, 0}}});
  ASSERT_EQ(GDBPolig(t.arcs, t.nodes, t.areas, nullptr, nullptr), 2);
  ASSERT_EQ(Areas(t), 2);
  // Both loops begin and end at (10, 10), so that node holds four entries, two for each arc. The
  // build must still keep the rings apart there instead of running from one into the other.
  EXPECT_EQ(List(t.nodes, 0).size(), 4u);
  // The first runs clockwise, the second counter-clockwise.
  EXPECT_EQ(Int(t.arcs, 0, "LeftAreaId"), -1);
  EXPECT_EQ(Int(t.arcs, 1, "RightAreaId"), -1);
  int first = Int(t.arcs, 0, "RightAreaId"), second = Int(t.arcs, 1, "LeftAreaId");
  EXPECT_GE(first, 0);
  EXPECT_GE(second, 0);
  EXPECT_NE(first, second);
}

TEST_F(BuildTest, ABridgeIsDeletedAndDanglesAreBranches) {
  // Two squares of two arcs each, joined by the bridge 4; arcs 5 and 6
  // dangle from the first square.
  Topo t = Lines({{{10, 5, 0}, {10, 0, 0}, {0, 0, 0}, {0, 5, 0}},
                  {{0, 5, 0}, {0, 10, 0}, {10, 10, 0}, {10, 5, 0}},
                  {{20, 5, 0}, {20, 10, 0}, {30, 10, 0}, {30, 5, 0}},
                  {{30, 5, 0}, {30, 0, 0}, {20, 0, 0}, {20, 5, 0}},
                  {{10, 5, 0}, {20, 5, 0}},
                  {{0, 5, 0}, {-5, 5, 0}},
                  {{-5, 5, 0}, {-5, 9, 0}}});
  ASSERT_EQ(GDBPolig(t.arcs, t.nodes, t.areas, nullptr, nullptr), 2);
  EXPECT_EQ(Areas(t), 2);
  // The bridge has the outside on both of its sides and joins two rings, so the build removes it
  // from the layer. The dangling arcs stay and are merely reported.
  EXPECT_EQ(GDBGetShapeRef(t.arcs, 4), nullptr);
  EXPECT_TRUE(Has("Warning - Branch arcs found"));
  EXPECT_TRUE(Has("   Arc - 5"));
  // Arc 6 hangs from the far end of arc 5, not from a square. Both count as branches although arc
  // 5 has another arc at each end.
  EXPECT_TRUE(Has("   Arc - 6"));
  EXPECT_TRUE(Has("   Number branch arcs is 2"));
  // The branches lie outside both squares, so neither side has an area.
  for (int arc : {5, 6}) {
    EXPECT_EQ(Int(t.arcs, arc, "LeftAreaId"), -1);
    EXPECT_EQ(Int(t.arcs, arc, "RightAreaId"), -1);
  }
  // Arcs 0 and 2 both run clockwise round their squares, so the area is on the right of each.
  int left = Int(t.arcs, 0, "RightAreaId"), right = Int(t.arcs, 2, "RightAreaId");
  EXPECT_GE(left, 0);
  EXPECT_GE(right, 0);
  EXPECT_NE(left, right);
  for (int area : {left, right})
    for (int32_t arc : List(t.areas, area)) EXPECT_TRUE(arc >= 0 && arc <= 3) << arc;
  // The bridge's nodes no longer list it.
  for (int n = GDBGetFirst(t.nodes); n != -1; n = GDBGetNext(t.nodes, n))
    for (int32_t arc : List(t.nodes, n)) EXPECT_NE(arc, 4);
}

// Both arcs leave (0, 0) at 45 degrees, towards (1, 1) and (2, 2), and part later. The first
// segment alone decides the angle at a node, so the later bends do not help.
TEST_F(BuildTest, CoincidentArcsFailAreasButNotNodes) {
  std::vector<Line> lines = {{{0, 0, 0}, {1, 1, 0}, {5, 0, 0}}, {{0, 0, 0}, {2, 2, 0}, {3, 9, 0}}};
  Topo t = Lines(lines);
  EXPECT_EQ(GDBPolig(t.arcs, t.nodes, t.areas, nullptr, nullptr), 0);
  EXPECT_TRUE(Has("Error - coincident arcs (0, 1) both have angle 45.000000 degrees at node 0."));
  // A second topology from the same lines, so the node build starts from arcs that the failed run
  // has not touched.
  Topo u = Lines(lines);
  EXPECT_EQ(GDBCreateNodes(u.arcs, u.nodes, nullptr, nullptr), 1);
  // The order in the node's list is checked too, with the later arc first.
  EXPECT_EQ(List(u.nodes, 0), (std::vector<int32_t>{1, 0}));
  EXPECT_TRUE(GDBTopoLayersLinked(u.arcs, u.nodes, nullptr));
}

TEST_F(BuildTest, NodesAreExactButEndSegmentsUseTheScaledTolerance) {
  Topo t = Lines({{{0, 0, 0}, {1, 0, 0}}, {{1 + 1e-9, 0, 0}, {2, 0, 0}}, {{-0.0, 0, 0}, {0, -3, 0}}});
  ASSERT_EQ(GDBCreateNodes(t.arcs, t.nodes, nullptr, nullptr), 1);
  // The ends at 1 and 1 + 1e-9 do not merge. The five places are (0, 0), (1, 0), (1 + 1e-9, 0),
  // (2, 0) and (0, -3).
  EXPECT_EQ(GDBGetNumShapes(t.nodes), 5);
  // -0.0 is the same place as 0.0.
  EXPECT_EQ(Int(t.arcs, 2, "StartNodeId"), Int(t.arcs, 0, "StartNodeId"));

  // A last segment of 1e-9 is a duplicated point in metres, but not in
  // LONG/LAT, where y is scaled by 111000.
  Line line = {{0, 0, 0}, {0, 1, 0}, {0, 1 + 1e-9, 0}};
  Topo degrees = Lines({line});
  // Set before the build, as the tolerance test depends on the layer's units. Scaled by 111000,
  // the last segment becomes about 1.1e-4 long.
  SegmentOf(degrees.arcs).geosys = "LONG/LAT D000";
  GDBPolig(degrees.arcs, degrees.nodes, degrees.areas, nullptr, nullptr);
  // Has to come before the build in metres: the message list is not cleared in between, and that
  // build prints this very text.
  EXPECT_FALSE(Has("Warning - Shape id 0 has duplicated points."));
  Topo metres = Lines({line});
  EXPECT_EQ(GDBPolig(metres.arcs, metres.nodes, metres.areas, nullptr, nullptr), 0);
  EXPECT_TRUE(Has("Warning - Shape id 0 has duplicated points."));
}

TEST_F(BuildTest, EmptyLayersBuildAndEveryPhaseCanBeCancelled) {
  // No arcs at all is a valid input: the build reports full success and still links the three
  // layers.
  Topo empty = Lines({});
  EXPECT_EQ(GDBPolig(empty.arcs, empty.nodes, empty.areas, nullptr, nullptr), 2);
  EXPECT_TRUE(GDBTopoLayersLinked(empty.arcs, empty.nodes, empty.areas));

  // Static, so that the lambda can read it without a capture and stay convertible to a plain
  // function pointer.
  static std::string gStopAt;
  // Returning 0 asks for a cancel and 1 lets the work go on. The text may be null, which counts as
  // no match.
  IMPProgressFunc stop = [](double, const char* text, void*) {
    return text && std::string(text).find(gStopAt) != std::string::npos ? 0 : 1;
  };
  // The search is case sensitive, so "Building Polygons" and "Build polygons" stop the run at
  // different points. A phase whose text never appeared would let the build finish with 2 and fail
  // the check.
  for (const char* phase :
       {"Build Nodes", "Building Nodes", "Initializing Arcs", "Building Polygons", "Build polygons"}) {
    gStopAt = phase;
    // Each round gets a fresh topology, because a cancelled build may leave its layers half done.
    Topo t = Lines({Square(0, 0, 1), Square(5, 0, 1), Square(10, 0, 1)});
    EXPECT_EQ(GDBPolig(t.arcs, t.nodes, t.areas, stop, nullptr), 0) << phase;
  }
  // A file that is not open for writing builds no areas.
  Topo readOnly = Lines({Square(0, 0, 1)}, "r");
  EXPECT_EQ(GDBPolig(readOnly.arcs, readOnly.nodes, readOnly.areas, nullptr, nullptr), 0);
}

TEST_F(BuildTest, LayersAreCreatedForTheBuildAndForAMissingNodeLayer) {
  AllowCreateLayer();
  gNextFields = {};
  FILE* fp = Open("VEC:created");
  GDBLayer_t* arcs = GDBGetLayer(fp, 1);
  Put(arcs, 0, Square(0, 0, 10));
  // The short form takes no node or area layer, so the build has to create both, and they are
  // looked up through the links afterwards.
  ASSERT_EQ(GDBPolig(arcs, nullptr, nullptr), 2);
  GDBLayer_t *nodes = nullptr, *areas = nullptr;
  ASSERT_EQ(GDBGetTopoLayers(arcs, nullptr, &nodes, &areas), 1);
  ASSERT_NE(nodes, nullptr);
  ASSERT_NE(areas, nullptr);
  EXPECT_STREQ(nodes->pszName, "Node");
  EXPECT_STREQ(areas->pszName, "TopoPoly");

  // Without its node layer the topology gets one from the arcs' node ids.
  GDBUnlinkTopoLayers(arcs);
  // Clears the NODE_REF entries of the arc and area layers, so that neither points to the old node
  // layer any more. The old layer itself stays in the file.
  GDBSetMetaDataEntry(fp, 116, 1, "NODE_REF", nullptr);
  GDBSetMetaDataEntry(fp, 116, areas->nSegment, "NODE_REF", nullptr);
  // The hooks are global. They are saved, replaced by the topology's own, copied out and put back
  // at once, so that later tests find what was there before. The copy is then called directly.
  GDBVectorUpgradeHooks saved = GDBGetVectorUpgradeHooks();
  GDBInstallTopoUpgradeHooks();
  GDBVectorUpgradeHooks upgrade = GDBGetVectorUpgradeHooks();
  GDBSetVectorUpgradeHooks(&saved);
  ASSERT_NE(upgrade.LacksNodeLayer, nullptr);
  // Asked about the node layer itself the answer is 0, while the arc layer, segment 1, does lack
  // one.
  EXPECT_EQ(upgrade.LacksNodeLayer(fp, nodes->nSegment), 0);
  ASSERT_EQ(upgrade.LacksNodeLayer(fp, 1), 1);
  ASSERT_EQ(upgrade.BuildNodeLayer(fp, 1), 1);
  GDBLayer_t* built = nullptr;
  ASSERT_EQ(GDBGetTopoLayers(arcs, nullptr, &built, nullptr), 1);
  ASSERT_NE(built, nullptr);
  EXPECT_NE(built, nodes);
  // Rebuilt from the node ids, the list names the closed arc once, unlike the two entries a full
  // build writes.
  EXPECT_EQ(List(built, 0), (std::vector<int32_t>{0}));
  // The rebuilt layer is linked again, so a second upgrade would find nothing to do.
  EXPECT_EQ(upgrade.LacksNodeLayer(fp, 1), 0);
}

}  // namespace

}  // namespace topobuild_test
