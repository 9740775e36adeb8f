// Lines added to and edited in the linked topologies of memory files: the
// arcs cut at crossings, nodes moved with the area outlines, z taken from
// the line under a vertex, and the topology of a plain line layer built.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/topo/topoarea.h"
#include "base/gdb/topo/topobuild.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/vector/analysis/topoarcedit.h"

namespace topoarcedit_test {

using Line = std::vector<GDBVertex>;
using Point = std::pair<double, double>;

// Kept at namespace level so that the warning handler, a lambda without captures, can reach it.
// SetUp empties it, so a test sees only its own warnings.
std::vector<std::string> gWarnings;

// Gives each test an open memory file and a warning handler, and keeps a list of the layers whose
// topology has to be unlinked before that file closes. Tests that need a fresh file call Close and
// create another in fp_.
class TopoEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    gWarnings.clear();
    InstallIMPWarningHandler([](const char* text) { gWarnings.push_back(text); });
    fp_ = GDBCreate(GDB_FORMAT_MEMORY, "topoedit", 10, 10, 0, 1, "");
    ASSERT_NE(fp_, nullptr);
  }
  void TearDown() override {
    // Balances the handler installed in SetUp, so handlers do not pile up from test to test.
    PopIMPWarningHandler();
    Close();
  }
  // The links of the topologies made here go with the file.
  void Close() {
    // A listed layer may have no topology, for instance when a build failed, so psTopo is checked
    // before unlinking.
    for (GDBLayer_t* layer : linked_)
      if (layer->psTopo) GDBUnlinkTopoLayers(layer);
    // The pointers must not outlive the file: Close runs again in TearDown, and would otherwise
    // look into layers of a file already closed.
    linked_.clear();
    GDBClose(fp_);
    fp_ = nullptr;
  }
  // Records a layer for Close and hands it back, so it can wrap the creating call. A null layer
  // passes through unrecorded and is left for the caller to check.
  GDBLayer_t* Linked(GDBLayer_t* layer) {
    if (layer) linked_.push_back(layer);
    return layer;
  }
  std::vector<GDBLayer_t*> linked_;
  // A linked arc, node and area set.
  GDBLayer_t* Topology(bool withNodes = true) {
    GDBLayer_t* arcs = Linked(GDBCreateTopoLayers(fp_, "", withNodes ? 1 : 0, "", 1, ""));
    EXPECT_NE(arcs, nullptr);
    return arcs;
  }
  // The line is taken by value, which gives the call a writable vertex array of its own. A failed
  // assertion here ends only this helper; the calling test goes on.
  static void Add(GDBLayer_t* arcs, Line line) {
    ASSERT_EQ(GDBAddBreakTopoArc(arcs, static_cast<int>(line.size()), line.data(), -1, nullptr), 1);
  }
  // Copies the vertices out in the layer's walking order, so an index into the result is the
  // position of the shape in the layer, and the copies stay usable after later edits.
  static std::vector<Line> Lines(GDBLayer_t* layer) {
    std::vector<Line> out;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
      int n = 0;
      const GDBVertex* v = GDBGetVerticesRef(layer, id, &n);
      out.emplace_back(v, v + n);
    }
    return out;
  }
  // The arcs as their end points, each end in ascending order.
  static std::set<std::pair<Point, Point>> Ends(GDBLayer_t* layer) {
    std::set<std::pair<Point, Point>> out;
    for (const Line& l : Lines(layer)) {
      Point a{l.front().x, l.front().y}, b{l.back().x, l.back().y};
      // Points compare by x and then y, so an arc from (10, 5) to (5, 5) is stored as (5, 5), (10,
      // 5) and its direction does not matter. Arcs with the same two ends fall together in the
      // set, which is why tests also compare the shape count.
      out.insert(std::minmax(a, b));
    }
    return out;
  }
  static GDBLayer_t* Nodes(GDBLayer_t* layer) {
    GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
    GDBGetTopoLayers(layer, &arcs, &nodes, &areas);
    return nodes;
  }
  static GDBLayer_t* Areas(GDBLayer_t* layer) {
    GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
    GDBGetTopoLayers(layer, &arcs, &nodes, &areas);
    return areas;
  }
  FILE* fp_ = nullptr;
};

// Adds the lines of each case one after another to an empty topology and compares the arcs that
// result, by their ends and by their number.
TEST_F(TopoEditTest, AddedLinesAreCutAndCutTheArcsTheyCross) {
  struct Case {
    const char* what;
    std::vector<Line> lines;
    std::set<std::pair<Point, Point>> arcs;
  };
  // In the last case the first segment follows y = x and the third x + y = 10, so they meet at (5,
  // 5). The middle piece, through (10, 10) and (10, 0), starts and ends there and appears as an
  // arc with two equal ends.
  const Case cases[] = {
      {"a line across an arc: four arcs meet at the crossing",
       {{{0, 5, 0}, {10, 5, 0}}, {{5, 0, 0}, {5, 10, 0}}},
       {{{0, 5}, {5, 5}}, {{5, 5}, {10, 5}}, {{5, 0}, {5, 5}}, {{5, 5}, {5, 10}}}},
      {"a line ending on an arc cuts it and stays whole",
       {{{0, 5, 0}, {10, 5, 0}}, {{5, 5, 0}, {5, 10, 0}}},
       {{{0, 5}, {5, 5}}, {{5, 5}, {10, 5}}, {{5, 5}, {5, 10}}}},
      {"a line crossing itself is cut there",
       {{{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}}},
       {{{0, 0}, {5, 5}}, {{5, 5}, {5, 5}}, {{0, 10}, {5, 5}}}},
  };
  for (const Case& c : cases) {
    // Each case starts in a new file, so no arc of the case before can be cut or counted. Close
    // also takes care of the file that SetUp opened.
    Close();
    fp_ = GDBCreate(GDB_FORMAT_MEMORY, "topoedit", 10, 10, 0, 1, "");
    GDBLayer_t* arcs = Topology();
    for (const Line& l : c.lines) Add(arcs, l);
    EXPECT_EQ(Ends(arcs), c.arcs) << c.what;
    // Catches an extra arc that shares both ends with another one and so vanishes in the set.
    EXPECT_EQ(GDBGetNumShapes(arcs), static_cast<int>(c.arcs.size())) << c.what;
  }
}

TEST_F(TopoEditTest, AnAreaLayerWithoutNodesRefusesAndAPlainLayerTakesTheLineAsItIs) {
  GDBLayer_t* arcs = Topology(false);
  GDBLayer_t* areas = Areas(arcs);
  ASSERT_NE(areas, nullptr);
  Line line = {{0, 0, 0}, {10, 0, 0}};
  EXPECT_EQ(GDBAddBreakTopoArc(areas, 2, line.data(), -1, nullptr), 0);
  ASSERT_FALSE(gWarnings.empty());
  EXPECT_NE(gWarnings.back().find("Cannot add a arc to area layer without node layer."), std::string::npos);
  // The refusal must come before anything is written: the linked arc layer is still empty.
  EXPECT_EQ(GDBGetNumShapes(arcs), 0);

  GDBLayer_t* plain = GDBCreateLayer(fp_, "plain", "", "");
  Line first = {{0, 5, 0}, {10, 5, 0}};
  // Crosses the first line at (5, 5) and holds that vertex twice. In a layer without topology
  // neither line is cut, so two shapes remain, and the second goes from four vertices to three.
  Line second = {{5, 0, 0}, {5, 5, 0}, {5, 5, 0}, {5, 10, 0}};
  Add(plain, first);
  Add(plain, second);
  EXPECT_EQ(Lines(plain).size(), 2u);
  EXPECT_EQ(Lines(plain)[1].size(), 3u) << "only the repeated vertex went";
}

TEST_F(TopoEditTest, AnUpdatedArcMovesItsNodesAndIsReNoded) {
  GDBLayer_t* arcs = Topology();
  Add(arcs, {{0, 5, 0}, {10, 5, 0}});
  // This arc stops at (5, 1), short of the first one, so nothing is cut until it is lengthened
  // below.
  Add(arcs, {{5, 0, 0}, {5, 1, 0}});
  const int moved = GDBGetNext(arcs, GDBGetFirst(arcs));
  GDBShape* shape = GDBGetShape(arcs, moved);
  // Moving the end from (5, 1) to (5, 10) makes the arc cross the first one at (5, 5), so the
  // update has both to move a node and to cut two arcs into four.
  shape->pasVertices[1] = GDBVertex{5, 10, 0};
  EXPECT_EQ(GDBUpdateBreakTopoArc(arcs, moved, shape), 1);
  GDBShapeFree(arcs, shape);
  EXPECT_EQ(Ends(arcs), (std::set<std::pair<Point, Point>>{
                            {{0, 5}, {5, 5}}, {{5, 5}, {10, 5}}, {{5, 0}, {5, 5}}, {{5, 5}, {5, 10}}}));
  bool nodeMoved = false;
  // A node shape has its position in its first vertex. One node at (5, 10) is enough, wherever it
  // stands in the layer.
  for (const Line& n : Lines(Nodes(arcs))) nodeMoved |= n[0].x == 5 && n[0].y == 10;
  EXPECT_TRUE(nodeMoved) << "the end node followed the arc";

  GDBLayer_t* plain = GDBCreateLayer(fp_, "plain", "", "");
  GDBShape* none = GDBShapeAlloc(plain);
  EXPECT_EQ(GDBUpdateBreakTopoArc(plain, 0, none), 0) << "no linked arcs and nodes";
  GDBShapeFree(plain, none);
}

TEST_F(TopoEditTest, AVertexOnALineTakesItsZ) {
  GDBLayer_t* layer = GDBCreateLayer(fp_, "z", "", "");
  const Line line = {{0, 0, 0}, {10, 0, 10}};
  const int id = GDBCreateShape(layer, -1);
  GDBSetVertices(layer, id, 2, line.data());
  // The line climbs from z 0 to z 10 over ten units of x, so at x = 4 its z is 4. The starting
  // value 99 lies outside that range and shows whether z was written.
  GDBVertex on{4, 0, 99}, off{4, 1, 99}, own{4, 0, 99};
  EXPECT_EQ(GDBGetSnapedInterpolateZ(layer, &on, -1), 1);
  EXPECT_DOUBLE_EQ(on.z, 4);
  // One unit beside the line is too far to snap, so z keeps its 99.
  GDBGetSnapedInterpolateZ(layer, &off, -1);
  EXPECT_EQ(off.z, 99);
  GDBGetSnapedInterpolateZ(layer, &own, id);
  EXPECT_EQ(own.z, 99) << "the shape being edited is left out";
  // There is no result to check: the test only requires that a call without a vertex returns.
  GDBGetSnapedInterpolateZ(layer, nullptr, -1);
}

// Adds a small topology to the fixture, built from existing lines and not arc by arc. Its tests
// change the outline of the one area and then look at what happened to the arcs and nodes beneath
// it.
class AreaEditTest : public TopoEditTest {
 protected:
  // A square area of two arcs with nodes at (0, 0) and (10, 10), and a
  // dangling arc from (10, 10).
  void SetUp() override {
    // The base set-up comes first because it opens the file in which the layer is created.
    TopoEditTest::SetUp();
    arcs_ = Linked(GDBCreateLayer(fp_, "arcs", "", ""));
    for (const Line& l : {Line{{0, 0, 0}, {0, 10, 0}, {10, 10, 0}}, Line{{10, 10, 0}, {10, 0, 0}, {0, 0, 0}},
                          Line{{10, 10, 0}, {20, 20, 0}}}) {
      const int id = GDBCreateShape(arcs_, -1);
      GDBSetVertices(arcs_, id, static_cast<int>(l.size()), l.data());
    }
    ASSERT_EQ(GDBPolig(arcs_, 1, nullptr, nullptr), 2);
    areas_ = Areas(arcs_);
    ASSERT_NE(areas_, nullptr);
    // The two arcs enclose a single face and the dangling arc bounds none, so the first area is
    // the square.
    area_ = GDBGetFirst(areas_);
    ASSERT_NE(area_, -1);
  }
  // The outline with the vertex at `from` moved to `to`, or with `to`
  // inserted after `from` when insert is set.
  GDBShape* Edited(Point from, GDBVertex to, bool insert) {
    int error = 0;
    GDBShape* shape = GDBGetWholePolygon(areas_, area_, nullptr, 0, &error);
    std::vector<GDBVertex> v(shape->pasVertices, shape->pasVertices + shape->nVertices);
    // A closed outline holds its first vertex again at the end, so a move goes on through the
    // whole list and changes both copies. An insertion stops at the first match, or a closing copy
    // would receive a second new vertex.
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i].x == from.first && v[i].y == from.second) {
        if (insert) {
          v.insert(v.begin() + static_cast<long>(i) + 1, to);
          break;
        }
        v[i] = to;
      }
    // The shape owns its vertex array, so the old one is freed and replaced by a copy of the
    // edited list. The caller releases the shape, new array included, with GDBShapeFree.
    std::free(shape->pasVertices);
    shape->pasVertices = GDBVertexCopy(v.data(), static_cast<int>(v.size()));
    shape->nVertices = static_cast<int32_t>(v.size());
    return shape;
  }
  // Compares coordinates exactly, which suits the whole numbers used here; a vertex moved by even
  // a rounding error would not be found.
  bool HasVertex(double x, double y) {
    for (const Line& l : Lines(arcs_))
      for (const GDBVertex& v : l)
        if (v.x == x && v.y == y) return true;
    return false;
  }
  bool NodeAt(double x, double y) {
    for (const Line& n : Lines(Nodes(arcs_)))
      if (n[0].x == x && n[0].y == y) return true;
    return false;
  }
  GDBLayer_t* arcs_ = nullptr;
  GDBLayer_t* areas_ = nullptr;
  int area_ = -1;
};

// All three arcs have an end at (10, 10), so no vertex may be left there once the node has moved.
// The dangling arc is not part of the outline and can only follow through the node.
TEST_F(AreaEditTest, MovingANodeVertexMovesTheNodeAndItsOtherArcs) {
  GDBShape* shape = Edited({10, 10}, {11, 12, 0}, false);
  EXPECT_EQ(GDBUpdateTopoPolygon(areas_, area_, shape), 1);
  GDBShapeFree(areas_, shape);
  EXPECT_FALSE(HasVertex(10, 10));
  EXPECT_TRUE(NodeAt(11, 12));
  const std::vector<Line> lines = Lines(arcs_);
  EXPECT_EQ(lines[2][0].x, 11) << "the dangling arc's end moved with the node";
  EXPECT_EQ(lines[2][0].y, 12);

  // The vertex at (0, 10) lies inside the first arc and is no node, so this second edit changes
  // the arc alone.
  GDBShape* inner = Edited({0, 10}, {-1, 10, 0}, false);
  EXPECT_EQ(GDBUpdateTopoPolygon(areas_, area_, inner), 1);
  GDBShapeFree(areas_, inner);
  EXPECT_TRUE(HasVertex(-1, 10));
  EXPECT_TRUE(NodeAt(0, 0));
}

TEST_F(AreaEditTest, AnAddedVertexGoesIntoItsArcAndTheNodesStay) {
  // Both neighbours of (10, 0) in the outline lie on the second arc, so the new vertex belongs to
  // that arc whichever way the outline runs.
  GDBShape* shape = Edited({10, 0}, {5, -3, 0}, true);
  EXPECT_EQ(GDBUpdateTopoPolygon(areas_, area_, shape), 1);
  GDBShapeFree(areas_, shape);
  EXPECT_TRUE(HasVertex(5, -3));
  EXPECT_TRUE(NodeAt(0, 0));
  EXPECT_TRUE(NodeAt(10, 10));
  int error = 0;
  GDBShape* whole = GDBGetWholePolygon(areas_, area_, nullptr, 0, &error);
  ASSERT_NE(whole, nullptr);
  // The closed square has five vertices, its first one repeated at the end, and the inserted one
  // makes six.
  EXPECT_EQ(whole->nVertices, 6) << "the area follows its arcs";
  GDBShapeFree(areas_, whole);
}

TEST_F(TopoEditTest, TheBuilderCleansAndNodesALineLayerBeforeBuildingItsAreas) {
  // The builder links new layers to this one, so it is recorded for unlinking although it starts
  // out plain.
  GDBLayer_t* layer = Linked(GDBCreateLayer(fp_, "lines", "", ""));
  // A square drawn as one closed line twice over, and a cross through it
  // that overshoots: four areas once cleaned.
  for (const Line& l : {Line{{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}},
                        Line{{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}},
                        Line{{5, -1, 0}, {5, 5, 0}, {5, 5, 0}, {5, 11, 0}}, Line{{-1, 5, 0}, {11, 5, 0}}}) {
    const int id = GDBCreateShape(layer, -1);
    GDBSetVertices(layer, id, static_cast<int>(l.size()), l.data());
  }
  EXPECT_EQ(GDBTopoBuilder(layer, 1, nullptr, nullptr), 2);
  GDBLayer_t* areas = Areas(layer);
  ASSERT_NE(areas, nullptr);
  // The lines x = 5 and y = 5 divide the square into quarters of 5 by 5. The ends reaching one
  // unit outside it enclose nothing, and the repeated square must not add faces of its own.
  EXPECT_EQ(GDBGetNumShapes(areas), 4);
}

}  // namespace topoarcedit_test
