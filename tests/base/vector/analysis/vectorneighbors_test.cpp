// Area neighbours of whole polygons and of topological areas: shared
// stretches, merging and separate rows, outside rows, containment levels,
// and nc.shp's county boundaries against shapely.
#include "base/vector/analysis/vectorneighbors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/layerdef.h"
#include "base/gdb/topo/topoarea.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/neighborreport.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/shp/shp.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/vocabulary.h"
#include "testsupport.h"

namespace vectorneighbors_test {

namespace {

using Ring = std::vector<GDBVertex>;

// Gives a closed ring of five vertices, counterclockwise when x0 < x1 and y0 < y1, with the lower
// left corner both first and last. Several checks build on that start: AreaThrough looks for a
// lower left corner, and expected percentages use the perimeter of such boxes.
Ring Box(double x0, double y0, double x1, double y1) {
  return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
}

// One result row copied out of an analysis. The level stays 0 when the analysis offers no level
// array, so a level of 0 here means "not reported".
struct Found {
  int neighbor;
  double shared, percent;
  int level;
};

// The rows of one input area, or of all with their input ids.
std::vector<Found> RowsOf(const AreaNeighbors& a) {
  // The values are copied, so rows taken from one run remain usable after the same analysis object
  // runs again, as the topology test does with W, Z and Y.
  std::vector<Found> rows;
  for (int k = 0; k < a.GetCount(); ++k)
    rows.push_back({a.GetNeighborShapeId()[k], a.GetSharedPerimeter()[k], a.GetSharedPercentage()[k],
                    a.GetLevel() ? a.GetLevel()[k] : 0});
  return rows;
}

class VectorNeighborsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The formats have to be registered before GDBCreate can make a file of the native format.
    IDBRegister();
    fp_ = GDBCreate(GDB_FORMAT_NATIVE, dir_.file("n.zyq").c_str(), 8, 8, 1, 1, "BAND");
    ASSERT_NE(fp_, nullptr);
  }
  void TearDown() override {
    // gtest calls TearDown even when the assertion in SetUp failed, and then there is no file to
    // close. A test may also have replaced fp_ with another file; the one held last is closed
    // here.
    if (fp_) GDBClose(fp_);
  }
  // A polygon layer of one-ring shapes, ids from 0.
  LayerDef Polygons(const std::vector<Ring>& rings) {
    GDBLayer_t* layer = GDBCreateLayer(fp_, "areas", "", nullptr);
    EXPECT_NE(layer, nullptr);
    for (const Ring& r : rings) {
      const int id = GDBCreateShape(layer, -1);
      GDBSetVertices(layer, id, static_cast<int>(r.size()), r.data());
    }
    // The layer is named to the analyses by its file and segment number, not by its pointer, so
    // the file must stay open while an analysis uses it.
    return LayerDef(fp_, LAYERDEF_VECTOR, layer->nSegment, 0);
  }
  // A topology of the lines; its area layer.
  LayerDef Topology(const std::vector<Ring>& lines) {
    GDBLayer_t* arcs = GDBCreateTopoLayers(fp_, "", 1, "", 1, "");
    EXPECT_NE(arcs, nullptr);
    for (const Ring& l : lines) EXPECT_NE(GDBAddTopoArc(arcs, static_cast<int>(l.size()), l.data()), -1);
    // Fills areas_, which AreaThrough reads, so Topology has to be called before AreaThrough.
    EXPECT_EQ(GDBGetTopoLayers(arcs, nullptr, nullptr, &areas_), 1);
    return LayerDef(fp_, LAYERDEF_VECTOR, areas_->nSegment, 0);
  }
  // The area of the topology whose arcs hold the point as a vertex and
  // which lies inside the box round it (its first vertex there).
  int AreaThrough(double x, double y, double maxX) {
    // Finds an area by its extents alone: the lower left corner must equal (x, y) and the right
    // edge maxX. The exact comparison of doubles works because the tests use small whole
    // coordinates. With no match the answer is -1, which callers must check before using the id.
    for (int id = GDBGetFirst(areas_); id != -1; id = GDBGetNext(areas_, id)) {
      GDBVertex lo, hi;
      if (!GDBFindShapeExtents(areas_, id, &lo, &hi, 0)) continue;
      if (lo.x == x && lo.y == y && hi.x == maxX) return id;
    }
    return -1;
  }
  TempDir dir_;
  FILE* fp_ = nullptr;
  GDBLayer_t* areas_ = nullptr;
};

// Square 0 is compared with one other polygon per case. An expected stretch of 0 still demands a
// row, since a corner touch is a neighbour without shared length, while an empty list demands no
// row.
TEST_F(VectorNeighborsTest, SquaresShareEdgesHalfEdgesAndCorners) {
  struct Case {
    const char* what;
    Ring other;
    std::vector<double> stretches;
  } cases[] = {
      {"a full edge", Box(10, 0, 20, 10), {10}},
      {"half an edge", Box(10, 5, 20, 20), {5}},
      {"a corner", Box(10, 10, 20, 20), {0}},
      {"nothing", Box(11, 0, 20, 10), {}},
  };
  for (const Case& c : cases) {
    // Each case gets a file of its own, so the two polygons have ids 0 and 1 again and the
    // neighbour is 1 in every case. The last file is left to TearDown.
    GDBClose(fp_);
    fp_ = GDBCreate(GDB_FORMAT_NATIVE, dir_.file(std::string(c.what) + ".zyq").c_str(), 8, 8, 1, 1, "BAND");
    NeighborAdjacentPlg analysis(Polygons({Box(0, 0, 10, 10), c.other}));
    analysis.Run(0);
    const std::vector<Found> rows = RowsOf(analysis);
    ASSERT_EQ(rows.size(), c.stretches.size()) << c.what;
    for (size_t k = 0; k < rows.size(); ++k) {
      EXPECT_EQ(rows[k].neighbor, 1) << c.what;
      EXPECT_NEAR(rows[k].shared, c.stretches[k], 1e-12) << c.what;
      // The perimeter of the 10 by 10 input square is 40, so half an edge gives 100 * 5 / 40 =
      // 12.5 percent.
      EXPECT_NEAR(rows[k].percent, 100 * c.stretches[k] / 40, 1e-9) << c.what;
    }
  }
}

TEST_F(VectorNeighborsTest, AStretchThroughTheFirstVertexIsOneAndSeparateStretchesSumUnlessAsked) {
  // Ring A starts halfway along the edge it shares with the square below.
  const Ring a = {{5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {5, 0, 0}};
  // An arch over A's top edge touching it along 0..3 and 7..10.
  const Ring arch = {{0, 10, 0}, {0, 20, 0}, {10, 20, 0}, {10, 10, 0}, {7, 10, 0},
                     {7, 15, 0}, {3, 15, 0}, {3, 10, 0},  {0, 10, 0}};
  const LayerDef input = Polygons({a, Box(0, -10, 10, 0), arch});
  {
    NeighborAdjacentPlg analysis(input);
    analysis.Run(0);
    const std::vector<Found> rows = RowsOf(analysis);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].neighbor, 1);
    // The shared edge 0..10 is split by A's first vertex into 5..10 at the start of the ring and
    // 0..5 at its end; the two halves add up to 10.
    EXPECT_DOUBLE_EQ(rows[0].shared, 10);
    EXPECT_EQ(rows[1].neighbor, 2);
    EXPECT_DOUBLE_EQ(rows[1].shared, 6);
  }
  NeighborAdjacentPlg separate(input);
  // With separate rows the arch gives one row for each of its two contacts, 0..3 and 7..10, where
  // the run above gave one row of 3 + 3 = 6.
  separate.SetSeparateReport();
  separate.Run(0);
  const std::vector<Found> rows = RowsOf(separate);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_DOUBLE_EQ(rows[0].shared, 10) << "the stretch round the first vertex stays one";
  EXPECT_DOUBLE_EQ(rows[1].shared + rows[2].shared, 6);
  EXPECT_DOUBLE_EQ(rows[1].shared, 3);
  // A filter list keeps only listed neighbours, with their own lengths.
  NeighborAdjacentPlg filtered(input);
  int only[1] = {2};
  filtered.SetFilterShapeId(1, only);
  filtered.Run(0);
  const std::vector<Found> kept = RowsOf(filtered);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].neighbor, 2);
  EXPECT_DOUBLE_EQ(kept[0].shared, 6);
  // The percentage still refers to A's whole perimeter of 40, not to the length shared with the
  // listed neighbours: 6 of 40 is 15 percent.
  EXPECT_DOUBLE_EQ(kept[0].percent, 100 * 6 / 40.0);
}

TEST_F(VectorNeighborsTest, SegmentOverlapCodesAndTouchingEnds) {
  // The polygon only serves to construct the analysis; the geometry methods are called directly,
  // without a Run.
  NeighborAdjacentPlg analysis(Polygons({Box(0, 0, 1, 1)}));
  // The first four numbers are the first segment's ends, the next four the second's. The code
  // depends on how the second lies along the first, including its direction: 4..12 on 0..10 shares
  // 6 with code 4, while the reversed 12..4 shares the same 6 with code 13. The vertical 5..20 on
  // 0..10 also gives 4, so the axis does not matter. Segments that meet at an end or are not
  // collinear give length 0 and code 0.
  struct Case {
    double s[8];
    double length;
    int code;
  } cases[] = {
      {{0, 0, 10, 0, 2, 0, 10, 0}, 8, 1},  {{0, 0, 10, 0, 0, 0, 10, 0}, 10, 2},  {{0, 0, 10, 0, 4, 0, 12, 0}, 6, 4},
      {{0, 0, 10, 0, -2, 0, 4, 0}, 4, 9},  {{0, 0, 10, 0, 10, 0, 0, 0}, 10, 11}, {{0, 0, 10, 0, 12, 0, 4, 0}, 6, 13},
      {{0, 0, 10, 0, 6, 0, -3, 0}, 6, 18}, {{0, 0, 10, 0, 10, 0, 20, 0}, 0, 0},  {{0, 0, 0, 10, 0, 5, 0, 20}, 5, 4},
      {{0, 0, 0, 10, 0, 5, 1, 20}, 0, 0},
  };
  for (const Case& c : cases) {
    int code = 0;
    const double* s = c.s;
    EXPECT_DOUBLE_EQ(analysis.GetCommonLength(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], &code), c.length)
        << s[4] << "," << s[5] << " " << s[6] << "," << s[7];
    EXPECT_EQ(code, c.code) << s[4] << "," << s[5] << " " << s[6] << "," << s[7];
  }
  const Ring triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  double* lengths = nullptr;
  EXPECT_EQ(analysis.GetRingSharedPerimeters(triangle.data(), 3, triangle.data(), 3, &lengths), 0)
      << "under 4 vertices shares nothing";
  // No array is handed out when the answer is 0, so there is nothing to free.
  EXPECT_EQ(lengths, nullptr);
}

TEST_F(VectorNeighborsTest, NestedPolygonsGetContainAndInsideLevels) {
  // Ids 0 big, 1 middle, 2 small, 3 one with a vertex on the big one's ring.
  const LayerDef input = Polygons({Box(0, 0, 100, 100),
                                   Box(10, 10, 90, 90),
                                   Box(20, 20, 80, 80),
                                   {{0, 50, 0}, {5, 50, 0}, {5, 55, 0}, {0, 50, 0}}});
  NeighborContainPlg contain(input);
  contain.Run();
  // Keyed by input and neighbour id, so the comparison does not depend on the order of the rows.
  std::map<std::pair<int, int>, int> levels;
  for (int k = 0; k < contain.GetCount(); ++k)
    levels[{contain.GetInputShapeId()[k], contain.GetNeighborShapeId()[k]}] = contain.GetLevel()[k];
  // The level counts the steps of nesting: the small box lies in the middle one, which lies in the
  // big one, so the pair (0, 2) has level 2. Polygon 3 must appear in no pair.
  const std::map<std::pair<int, int>, int> want = {{{0, 1}, 1}, {{0, 2}, 2}, {{1, 2}, 1}};
  EXPECT_EQ(levels, want) << "a vertex on the container's ring is not inside";
  NeighborInsidePlg inside(input);
  inside.Run();
  levels.clear();
  for (int k = 0; k < inside.GetCount(); ++k)
    levels[{inside.GetInputShapeId()[k], inside.GetNeighborShapeId()[k]}] = inside.GetLevel()[k];
  // The same pairs seen from within, with the levels counted outwards from the input: for polygon
  // 2 the middle box is 1 and the big one 2.
  const std::map<std::pair<int, int>, int> surrounding = {{{1, 0}, 1}, {{2, 1}, 1}, {{2, 0}, 2}};
  EXPECT_EQ(levels, surrounding);
  // Containment alone gives no shared length; these nested rings do not touch.
  EXPECT_EQ(contain.GetSharedPerimeter()[0], 0);
}

TEST_F(VectorNeighborsTest, TopologicalAreasReportOutsideIslandsAndLevels) {
  // X the frame 0..60 round a hole filled by Y (10..50), whose hole is Z
  // (20..40); W beside X on the right.
  const LayerDef input = Topology({{{60, 0, 0}, {0, 0, 0}, {0, 60, 0}, {60, 60, 0}},
                                   {{60, 0, 0}, {60, 60, 0}},
                                   {{60, 0, 0}, {80, 0, 0}, {80, 60, 0}, {60, 60, 0}},
                                   Box(10, 10, 50, 50),
                                   Box(20, 20, 40, 40)});
  // Areas are looked up by their extents, so the test does not depend on the order in which the
  // topology numbers them.
  const int x = AreaThrough(0, 0, 60), y = AreaThrough(10, 10, 50), z = AreaThrough(20, 20, 40),
            w = AreaThrough(60, 0, 80);
  ASSERT_TRUE(x != -1 && y != -1 && z != -1 && w != -1) << x << y << z << w;
  {
    NeighborAdjacentTopo adjacent(input);
    adjacent.Run(w);
    std::vector<Found> rows = RowsOf(adjacent);
    ASSERT_EQ(rows.size(), 1u) << "no outside row without outside report";
    EXPECT_EQ(rows[0].neighbor, x);
    EXPECT_DOUBLE_EQ(rows[0].shared, 60);
    // The setting lasts for the later runs on this object. W has a perimeter of 160: 60 shared
    // with X is 37.5 percent, and the 100 facing outside makes up the other 62.5, under neighbour
    // -1.
    adjacent.SetOutsideReport();
    adjacent.Run(w);
    rows = RowsOf(adjacent);
    ASSERT_EQ(rows.size(), 2u);
    double percent = 0;
    for (const Found& r : rows) percent += r.percent;
    EXPECT_NEAR(percent, 100, 1e-9);
    EXPECT_TRUE(rows[0].neighbor == -1 || rows[1].neighbor == -1);
    // The island and the area round it list each other.
    adjacent.Run(z);
    rows = RowsOf(adjacent);
    // Although outside rows are now on, Z gets none, because its whole boundary of 4 * 20 = 80
    // borders Y.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].neighbor, y);
    EXPECT_DOUBLE_EQ(rows[0].shared, 80);
    adjacent.Run(y);
    std::map<int, double> shared;
    // Lengths are summed by neighbour, so neither the number of rows per neighbour nor their order
    // matters. Y shares its outer ring, 4 * 40 = 160, with X and its hole, 80, with Z.
    for (const Found& r : RowsOf(adjacent)) shared[r.neighbor] += r.shared;
    EXPECT_EQ(shared, (std::map<int, double>{{x, 160}, {z, 80}}));
  }
  NeighborContainTopo contain(input);
  contain.Run(x);
  std::vector<Found> rows = RowsOf(contain);
  // W borders X but is not enclosed by it, so only Y and Z are listed.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].neighbor, y);
  EXPECT_EQ(rows[0].level, 1);
  EXPECT_DOUBLE_EQ(rows[0].shared, 160);
  EXPECT_EQ(rows[1].neighbor, z);
  EXPECT_EQ(rows[1].level, 2);
  // Z is enclosed by X but separated from it by Y, so the row has a level and no shared length.
  EXPECT_EQ(rows[1].shared, 0);
  NeighborInsideTopo inside(input);
  inside.Run(z);
  rows = RowsOf(inside);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].neighbor, y);
  EXPECT_EQ(rows[0].level, 1);
  EXPECT_DOUBLE_EQ(rows[0].shared, 80);
  EXPECT_EQ(rows[1].neighbor, x);
  EXPECT_EQ(rows[1].level, 2);
  EXPECT_EQ(rows[1].percent, 0);
}

TEST_F(VectorNeighborsTest, TheNeighbourReportRunsTheInstalledAnalyses) {
  // Installs the analyses that GDBGetNeighbors below relies on; the last line of the test takes
  // them out again, so they do not carry over into other tests.
  VCTAreaNeighborsInit();
  const LayerDef input = Polygons({Box(0, 0, 10, 10), Box(10, 0, 20, 10)});
  GDBLayer_t* output = GDBCreateLayer(fp_, "report", "", nullptr);
  ASSERT_EQ(GDBGetNeighbors(input, 0, 0, 0, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, output), 1);
  std::vector<std::pair<int, int>> pairs;
  for (int id = GDBGetFirst(output); id != -1; id = GDBGetNext(output, id)) {
    const GDBShape* s = GDBGetShapeRef(output, id);
    // The first two fields of an output shape hold the input and neighbour ids, the next two the
    // shared length and its percentage, here 10 of 40.
    pairs.push_back({s->pasRecord[0].i, s->pasRecord[1].i});
    EXPECT_DOUBLE_EQ(s->pasRecord[2].d, 10);
    EXPECT_DOUBLE_EQ(s->pasRecord[3].d, 25);
  }
  // Each square is an input in its turn, so the one shared edge is reported in both directions.
  EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}}));
  GDBSetAreaNeighborsMaker(nullptr);
}

// shapely's common boundary of every pair of nc.shp's counties, measured
// as the analysis measures a layer in degrees: great-circle kilometres on
// the sphere of 6367 km, segment by segment. Prints "i j length" for each
// pair that shares a line.
const char* kSharedOracle = R"(import sys, math
from osgeo import ogr
from shapely import wkb
from shapely.geometry import LineString, MultiLineString, GeometryCollection

def km(line):
    k = 0.017453292222222222
    total = 0.0
    c = list(line.coords)
    for (x1, y1), (x2, y2) in zip(c, c[1:]):
        v = math.cos((x1 - x2) * k) * math.cos(y2 * k) * math.cos(y1 * k) + math.sin(y2 * k) * math.sin(y1 * k)
        total += 6367.0 * math.acos(min(1.0, max(-1.0, v)))
    return total

def lines(g):
    if isinstance(g, LineString):
        return [g]
    if hasattr(g, 'geoms'):
        return [l for p in g.geoms for l in lines(p)]
    return []

ds = ogr.Open(sys.argv[1])
layer = ds.GetLayer(0)
shapes = [wkb.loads(bytes(f.GetGeometryRef().ExportToWkb())) for f in layer]
for i, a in enumerate(shapes):
    for j, b in enumerate(shapes):
        if i == j or not a.boundary.intersects(b.boundary):
            continue
        common = lines(a.boundary.intersection(b.boundary))
        if common:
            print(i, j, repr(sum(km(l) for l in common)))
)";

TEST_F(VectorNeighborsTest, SharedLengthsOfCountiesEqualShapely) {
#ifndef ZYQ_SF_DIR
  GTEST_SKIP() << "the test data of nc.shp are not configured";
#else
  int status = 0;
  // Probes for the Python modules first, so a machine without them skips the test instead of
  // failing on an empty oracle.
  CommandOutput("/usr/bin/python3 -c 'import shapely, osgeo' 2>&1", &status);
  if (status != 0) GTEST_SKIP() << "no python3 with shapely and osgeo (tools/install-deps.sh test)";
  const std::string path = std::string(ZYQ_SF_DIR) + "/nc.shp";
  WriteFile(dir_.file("oracle.py"), kSharedOracle);
  const std::string oracle =
      CommandOutput("/usr/bin/python3 " + ShellWord(dir_.file("oracle.py")) + " " + ShellWord(path));
  // The oracle walks ordered pairs, so each common boundary stands here twice, as (i, j) and (j,
  // i), just as the analysis reports it. The indexes are positions in the file and must match the
  // shape ids.
  std::map<std::pair<int, int>, double> want;
  std::istringstream in(oracle);
  int i = 0, j = 0;
  double length = 0;
  while (in >> i >> j >> length) want[{i, j}] = length;
  // Stops here if the script failed or printed too little, before its output is taken as the
  // expected result.
  ASSERT_GT(want.size(), 400u);

  SHPRegister();
  FILE* nc = GDBOpen(path.c_str(), "r");
  ASSERT_NE(nc, nullptr);
  {
    NeighborAdjacentPlg analysis(LayerDef(nc, LAYERDEF_VECTOR, 1, 0));
    analysis.Run();
    std::map<std::pair<int, int>, double> got;
    // Rows of length 0 are counties that meet at points only; the oracle prints no such pairs, so
    // they are dropped. Several rows of one pair would be added up.
    for (int k = 0; k < analysis.GetCount(); ++k)
      if (analysis.GetSharedPerimeter()[k] > 0)
        got[{analysis.GetInputShapeId()[k], analysis.GetNeighborShapeId()[k]}] += analysis.GetSharedPerimeter()[k];
    // Equal sizes together with the lookup of every expected pair below prove that both sides hold
    // the same pairs.
    EXPECT_EQ(got.size(), want.size());
    for (const auto& [pair, expected] : want) {
      // Checked before the value is read, because operator[] on a missing pair would insert a 0.
      ASSERT_TRUE(got.count(pair)) << pair.first << " " << pair.second;
      // The tolerance is relative: a boundary of 50 km may differ by 5e-8 km.
      EXPECT_NEAR(got[pair], expected, 1e-9 * expected) << pair.first << " " << pair.second;
    }
  }
  // The analysis lives in the inner block, so it is destroyed before the file it reads is closed.
  GDBClose(nc);
#endif
}

}  // namespace

}  // namespace vectorneighbors_test
