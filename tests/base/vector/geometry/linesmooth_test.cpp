// Line smoothing: the three kernels on small lines, z and the ends kept,
// a boundary two polygons share staying shared, selection into another
// layer, and the layer types left alone.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/topo/topobuild.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/vector/geometry/linesmooth.h"

namespace linesmooth_test {

namespace {

using Line = std::vector<GDBVertex>;

class SmoothTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    fp_ = GDBCreate(GDB_FORMAT_MEMORY, "smooth", 10, 10, 0, 1, "");
    ASSERT_NE(fp_, nullptr);
    in_ = GDBCreateLayer(fp_, "In", "D", "");
    out_ = GDBCreateLayer(fp_, "Out", "D", "");
  }
  void TearDown() override { GDBClose(fp_); }
  int Add(GDBLayer_t* layer, const Line& l) {
    int id = GDBCreateShape(layer, -1);
    GDBSetVertices(layer, id, static_cast<int>(l.size()), l.data());
    return id;
  }
  static Line Read(GDBLayer_t* layer, int id) {
    int n = 0;
    const GDBVertex* v = GDBGetVerticesRef(layer, id, &n);
    return Line(v, v + n);
  }
  FILE* fp_ = nullptr;
  GDBLayer_t* in_ = nullptr;
  GDBLayer_t* out_ = nullptr;
};

void ExpectLine(const Line& got, const Line& want) {
  // A fatal assertion leaves only this helper, not the calling test; it keeps the loop from
  // indexing past a shorter result. z is compared exactly because it is copied, not computed.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
    EXPECT_EQ(got[i].z, want[i].z) << i;
  }
}

// The different z values show which vertex a result took its z from.
const Line kCorner = {{0, 0, 7}, {1, 1, 8}, {2, 0, 9}};
const Line kBend = {{0, 0, 1}, {4, 0, 2}, {4, 4, 3}};

struct KernelCase {
  const char* name;
  int method;  // 0 McMaster, 1 Boyle, 2 Chaikin
  double a;
  double b;
  Line input;
  // Empty for the straight-line cases, which are checked by properties instead of coordinates.
  Line want;
};

// The parameters differ by kernel: b is cut to an int for McMaster and Boyle but stays a fraction
// for Chaikin. With no ids and a count of 0 the whole layer is smoothed.
void SmoothWith(int method, GDBLayer_t* in, GDBLayer_t* out, double a, double b, const int32_t* ids = nullptr,
                int count = 0) {
  if (method == 0) VCTSmoothMcMaster(in, out, a, static_cast<int>(b), ids, count, nullptr, nullptr);
  if (method == 1) VCTSmoothBoyle(in, out, a, static_cast<int>(b), ids, count, nullptr, nullptr);
  if (method == 2) VCTSmoothChaiken(in, out, a, b, ids, count, nullptr, nullptr);
}

}  // namespace

// Moved vertices keep their z; new ones take the z of their segment's start.
TEST_F(SmoothTest, KernelsOnSmallLines) {
  // McMaster's average of y over 0, 1, 0 is 1/3; slide 1 moves the vertex all the way there, slide
  // 0.5 half way, to 2/3. Boyle's (1, 0) is the midpoint of the two ends. Chaikin cuts a quarter
  // off the segments at each inner vertex, so (4, 0) becomes (3, 0) and (4, 1), and a second pass
  // cuts again: 3/4 of 3 gives 2.25.
  const KernelCase cases[] = {
      {"McMaster average, s 1", 0, 1.0, 1, kCorner, {{0, 0, 7}, {1, 1.0 / 3, 8}, {2, 0, 9}}},
      {"McMaster slide 0 does nothing", 0, 0.0, 1, kCorner, kCorner},
      {"McMaster out of range is 0.5", 0, 3.0, 1, kCorner, {{0, 0, 7}, {1, 2.0 / 3, 8}, {2, 0, 9}}},
      {"McMaster weighted, straight stays", 0, 0.7, 0, {{0, 0, 0}, {1, 1, 0}, {3, 3, 0}, {4, 4, 0}, {9, 9, 0}}, {}},
      {"Boyle straight stays", 1, 0.3, 3, {{0, 0, 0}, {1, 1, 0}, {3, 3, 0}, {4, 4, 0}, {9, 9, 0}}, {}},
      {"Boyle k 0.5 look 2", 1, 0.5, 2, kCorner, {{0, 0, 7}, {1, 0, 8}, {2, 0, 9}}},
      {"Boyle defaults for bad values", 1, -1, 0, kCorner, {{0, 0, 7}, {1, 0, 8}, {2, 0, 9}}},
      {"Chaikin one pass", 2, 10, 0.5, kBend, {{0, 0, 1}, {3, 0, 1}, {4, 1, 2}, {4, 4, 3}}},
      {"Chaikin second pass",
       2,
       0.5,
       0.5,
       kBend,
       {{0, 0, 1}, {2.25, 0, 1}, {3.25, 0.25, 1}, {3.75, 0.75, 1}, {4, 1.75, 2}, {4, 4, 3}}},
  };
  for (const KernelCase& c : cases) {
    SCOPED_TRACE(c.name);
    GDBLayer_t* layer = GDBCreateLayer(fp_, "K", "", "");
    GDBSetLayerType(layer, GDB_LTYPE_ARCS);
    int id = Add(layer, c.input);
    SmoothWith(c.method, layer, layer, c.a, c.b);
    Line got = Read(layer, id);
    if (!c.want.empty()) {
      ExpectLine(got, c.want);
      continue;
    }
    // A straight line stays on itself, its ends where they were.
    ASSERT_EQ(got.size(), c.input.size());
    // The input has x equal to y throughout, so this equality alone tells that a vertex is on the
    // line.
    for (const GDBVertex& v : got) EXPECT_NEAR(v.x, v.y, 1e-9);
    EXPECT_EQ(got.front().x, c.input.front().x);
    EXPECT_EQ(got.back().x, c.input.back().x);
    // Without this a kernel that did nothing would pass. The input is unevenly spaced, so
    // smoothing has to shift inner vertices: the mean of 0, 1 and 3 is not 1.
    bool moved = false;
    for (size_t i = 1; i + 1 < got.size(); ++i) moved = moved || got[i].x != c.input[i].x;
    EXPECT_TRUE(moved) << "inner vertices move along the line";
  }
}

// The stretch (10,10)…(10,0) is walked one way by A and the other way by B.
TEST_F(SmoothTest, SharedBoundaryOfWholePolygonsStaysShared) {
  const Line a = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {11, 8, 0}, {8, 6, 0}, {12, 3, 0}, {10, 0, 0}, {0, 0, 0}};
  const Line b = {{10, 0, 0}, {12, 3, 0}, {8, 6, 0}, {11, 8, 0}, {10, 10, 0}, {20, 10, 0}, {20, 0, 0}, {10, 0, 0}};
  const struct {
    int method;
    double a, b;
    // Five common vertices stay five when they are only moved. Chaikin keeps the two ends and
    // replaces each of the three inner vertices by two: 2 + 3 * 2 = 8.
    size_t shared;
  } cases[] = {{0, 0.8, 1, 5}, {1, 0.5, 2, 5}, {2, 100, 0.5, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    GDBLayer_t* layer = GDBCreateLayer(fp_, "P", "", "");
    GDBSetLayerType(layer, GDB_LTYPE_WHOLE_POLYGONS);
    int ida = Add(layer, a), idb = Add(layer, b);
    SmoothWith(c.method, layer, layer, c.a, c.b);
    Line sa = Read(layer, ida), sb = Read(layer, idb);
    // Points are matched on exact coordinates, so a result that depended on the direction of the
    // walk, even by rounding, would leave fewer in common.
    std::set<std::pair<double, double>> inA, common, originals;
    for (const GDBVertex& v : sa) inA.insert({v.x, v.y});
    for (const GDBVertex& v : sb)
      if (inA.count({v.x, v.y})) common.insert({v.x, v.y});
    for (const GDBVertex& v : a) originals.insert({v.x, v.y});
    EXPECT_EQ(common.size(), c.shared);
    // The polygons part at these two points, so they have to stay where they are.
    EXPECT_TRUE(common.count({10, 10}) && common.count({10, 0}));
    // For McMaster and Boyle the count of five would also hold if nothing had moved.
    EXPECT_FALSE(common.count({8, 6})) << "the shared stretch was smoothed";
  }
}

// Unselected shapes reach the other layer as they were; the input stays.
TEST_F(SmoothTest, SelectionIntoAnotherLayer) {
  GDBSetLayerType(in_, GDB_LTYPE_ARCS);
  int first = Add(in_, kCorner), second = Add(in_, kCorner);
  const int32_t ids[] = {second};
  VCTSmoothBoyle(in_, out_, 0.5, 2, ids, 1, nullptr, nullptr);
  ExpectLine(Read(in_, first), kCorner);
  ExpectLine(Read(in_, second), kCorner);
  ExpectLine(Read(out_, first), kCorner);
  ExpectLine(Read(out_, second), {{0, 0, 7}, {1, 0, 8}, {2, 0, 9}});
  EXPECT_EQ(GDBGetLayerType(out_, 0), static_cast<unsigned>(GDB_LTYPE_ARCS));
}

TEST_F(SmoothTest, OtherLayerTypesAreLeftAlone) {
  for (unsigned type : {GDB_LTYPE_POINTS, GDB_LTYPE_TOPO_NODES, GDB_LTYPE_TABLE}) {
    SCOPED_TRACE(type);
    GDBLayer_t* layer = GDBCreateLayer(fp_, "T", "", "");
    GDBSetLayerType(layer, type);
    int id = Add(layer, kCorner);
    // The kernels run one after another on the same shape, so a change by any of them shows in the
    // check below.
    for (int method : {0, 1, 2}) SmoothWith(method, layer, layer, 0.5, 2);
    ExpectLine(Read(layer, id), kCorner);
  }
}

// A stop at the first shape leaves every shape as it was.
TEST_F(SmoothTest, StopKeepsTheLayer) {
  GDBSetLayerType(in_, GDB_LTYPE_ARCS);
  int id = Add(in_, kCorner);
  // The callback's 0 asks for a stop, and the call then returns normally, with no protected run
  // around it.
  VCTSmoothBoyle(
      in_, in_, 0.5, 2, nullptr, 0, [](double, const char*, void*) { return 0; }, nullptr);
  ExpectLine(Read(in_, id), kCorner);
}

// Corner cutting grows both rings of a polygon with a hole; the ring
// starts follow, so each ring stays closed on its own.
TEST_F(SmoothTest, CornerCuttingKeepsTheRingsOfAPolygonApart) {
  GDBLayer_t* layer = GDBCreateLayer(fp_, "Holes", "", "");
  // This field holds the ring starts, so it is added before the shape is allocated from the layer.
  GDBAddField(layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  GDBSetLayerType(layer, GDB_LTYPE_WHOLE_POLYGONS);
  const Line outer = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}};
  const Line hole = {{4, 4, 0}, {6, 4, 0}, {6, 6, 0}, {4, 6, 0}, {4, 4, 0}};
  GDBShape* shape = GDBShapeAlloc(layer);
  GDBAddRingToShape(layer, shape, outer.data(), 5);
  GDBAddRingToShape(layer, shape, hole.data(), 5);
  int id = GDBCreateShape(layer, -1);
  GDBSetShape(layer, id, shape);
  GDBShapeFree(layer, shape);
  VCTSmoothChaiken(layer, layer, 100, 0.5, nullptr, 0, nullptr, nullptr);
  GDBShape* got = GDBGetShape(layer, id);
  ASSERT_NE(got, nullptr);
  ASSERT_EQ(GDBGetRingCount(layer, got, nullptr), 2);
  for (int ring = 0; ring < 2; ++ring) {
    SCOPED_TRACE(ring);
    int first = 0, last = 0;
    ASSERT_TRUE(GDBGetRingInfo(layer, got, ring, &first, &last, nullptr));
    // Each ring goes in as five vertices, the first repeated at the end. That point stays and the
    // three others are cut into two: 2 + 3 * 2 = 8.
    EXPECT_EQ(last - first + 1, 8);
    const Line& before = ring ? hole : outer;
    EXPECT_EQ(got->pasVertices[first].x, before[0].x);
    EXPECT_EQ(got->pasVertices[last].y, before[0].y);
    for (int k = first; k <= last; ++k) {
      const double x = got->pasVertices[k].x;
      // Treating both rings as one line would cut the jump from (0, 0) to (4, 4) and put points at
      // (1, 1) and (3, 3). The first breaks the bound of the outer ring, the second that of the
      // hole.
      EXPECT_TRUE(ring ? x >= 4 && x <= 6 : x <= 0 || x >= 2.5) << k;
    }
  }
  GDBShapeFree(layer, got);
}

// Smoothing a topology into another layer gives a linked topology of its
// own: smoothed arcs, and copies of the nodes and areas; in place the
// topology's own arcs move.
TEST_F(SmoothTest, TopologyIntoAnotherLayerIsRebuilt) {
  GDBLayer_t* arcs = GDBCreateLayer(fp_, "Arcs", "", "");
  // The two arcs meet at (0, 0) and (10, 10) and together close a square, which gives GDBPolig
  // nodes to link and an area to build.
  int first = Add(arcs, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  Add(arcs, {{10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
  ASSERT_TRUE(GDBPolig(arcs, 1, nullptr, nullptr));
  GDBLayer_t *a = nullptr, *nodes = nullptr, *areas = nullptr;
  ASSERT_TRUE(GDBGetTopoLayers(arcs, &a, &nodes, &areas));
  ASSERT_TRUE(nodes && areas);
  for (bool fromAreas : {false, true}) {
    SCOPED_TRACE(fromAreas ? "areas" : "arcs");
    GDBLayer_t* out = GDBCreateLayer(fp_, fromAreas ? "OutAreas" : "OutArcs", "", "");
    VCTSmoothBoyle(fromAreas ? areas : arcs, out, 0.5, 2, nullptr, 0, nullptr, nullptr);
    // Type 1 is arcs and 2 is areas: the target takes the kind of its source, and the other layers
    // of its topology are new.
    EXPECT_EQ(GDBGetLayerType(out, 0), fromAreas ? 2u : 1u);
    GDBLayer_t *newArcs = nullptr, *newNodes = nullptr, *newAreas = nullptr;
    ASSERT_TRUE(GDBGetTopoLayers(out, &newArcs, &newNodes, &newAreas));
    ASSERT_TRUE(newArcs && newNodes && newAreas);
    EXPECT_NE(newArcs, arcs);
    EXPECT_EQ(newArcs == out, !fromAreas);
    EXPECT_EQ(newAreas == out, fromAreas);
    EXPECT_EQ(GDBGetNumShapes(newNodes), GDBGetNumShapes(nodes));
    EXPECT_EQ(GDBGetNumShapes(newAreas), GDBGetNumShapes(areas));
    Line smoothed = Read(newArcs, first);
    ASSERT_EQ(smoothed.size(), 3u);
    // The corner (10, 0) moves to the midpoint of the arc's ends, which stay on their nodes.
    EXPECT_DOUBLE_EQ(smoothed[1].x, 5);
    EXPECT_DOUBLE_EQ(smoothed[1].y, 5);
    EXPECT_EQ(Read(arcs, first)[1].x, 10) << "the source stays";
    // Only the output is unlinked; the next turn and the in-place run still need the source
    // topology.
    GDBUnlinkTopoLayers(out);
  }
  // In place an area layer has its topology's arcs smoothed.
  VCTSmoothBoyle(areas, areas, 0.5, 2, nullptr, 0, nullptr, nullptr);
  // The in-place run comes after the loop because it overwrites the arcs the loop checks.
  EXPECT_DOUBLE_EQ(Read(arcs, first)[1].x, 5);
  EXPECT_DOUBLE_EQ(Read(arcs, first)[1].y, 5);
  GDBUnlinkTopoLayers(arcs);
}

}  // namespace linesmooth_test
