// The spatial overlay: crossing points and cut lines carrying the fields of the lines they come from, the areas of
// overlapping polygons kept by intersection or union, and the inputs it refuses.
#include "base/vector/analysis/spatialoverlay.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorcopy.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/gdbfrmts/shp/shp.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/vector/analysis/analysisinit.h"
#include "ncoracle.h"
#include "testsupport.h"

namespace spatialoverlay_test {

using Line = std::vector<GDBVertex>;

// Fixture for the spatial overlay tests. SetUp opens one in-memory file, and the tests build their
// input layers in it with NewLayer and Add. Input then wraps a layer as a LayerDef that passes one
// field on under an output name, Run performs a single overlay into a layer of the same file, and
// Features reads that layer back as plain values. Features looks for NAME_OUT and CODE_OUT only,
// so an Input given another output name has to be checked by hand.
class SpatialOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The memory format has to be registered before GDBCreate can be asked for it by name.
    MRYRegister();
    VCTAnalysisInitLayer();
    fp_ = GDBCreate(GDB_FORMAT_MEMORY, "spatial", 10, 10, 0, 1, "");
    ASSERT_NE(fp_, nullptr);
  }
  void TearDown() override { GDBClose(fp_); }

  // A layer with a text field NAME and an integer field CODE.
  GDBLayer_t* NewLayer(const char* name) {
    GDBLayer_t* layer = GDBCreateLayer(fp_, name, "", "");
    // Add and Input address these fields by number, NAME as 0 and CODE as 1, so the order of the
    // two calls matters.
    GDBAddField(layer, "NAME", GDB_FIELD_STRING, nullptr);
    GDBAddField(layer, "CODE", GDB_FIELD_INTEGER, nullptr);
    return layer;
  }
  static int Add(GDBLayer_t* layer, const Line& line, const char* name, int code) {
    // With -1 no id is asked for; the id that comes back is the one the vertices and both fields
    // are stored under.
    const int id = GDBCreateShape(layer, -1);
    GDBSetVertices(layer, id, static_cast<int>(line.size()), line.data());
    GDBField f;
    f.s = const_cast<char*>(name);
    GDBSetFieldValue(layer, id, 0, f);
    f.i = code;
    GDBSetFieldValue(layer, id, 1, f);
    return id;
  }
  // An input carrying one of its fields under an output name.
  LayerDef Input(GDBLayer_t* layer, int field, const char* output) {
    LayerDef def(fp_, LAYERDEF_VECTOR, GDBLayer2Segment(layer), 0);
    GDBField none{};
    if (field == 0) none.s = const_cast<char*>("");
    // This default is what a piece shows when no line or polygon of this input contributed to it,
    // so -1 in CODE_OUT means that the layer had no part in the piece.
    if (field == 1) none.i = -1;
    def.SetAttDef(field, AGGR_NONE, -1, output, none);
    return def;
  }
  struct Feature {
    Line line;
    std::string name;
    int code;
  };
  // The output's shapes with the fields named NAME_OUT and CODE_OUT.
  static std::vector<Feature> Features(GDBLayer_t* layer) {
    // A field that is absent has a negative index. Its code then reads -99, which differs from the
    // -1 default set by Input, so a missing field can be told from one that was never filled.
    const int name = GDBGetFieldIndex(layer, "NAME_OUT"), code = GDBGetFieldIndex(layer, "CODE_OUT");
    std::vector<Feature> out;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
      int n = 0;
      const GDBVertex* v = GDBGetVerticesRef(layer, id, &n);
      const GDBField* record = GDBGetRecordRef(layer, id);
      // Vertices and text are copied here, so the features stay valid when the layers are changed
      // or deleted later.
      out.push_back(
          Feature{Line(v, v + n), name >= 0 && record[name].s ? record[name].s : "", code >= 0 ? record[code].i : -99});
    }
    return out;
  }
  // Each call uses a new OverlaySpatial, so no setting carries over from one run to the next. The
  // point and line tests leave the method at 0, while the polygon tests name theirs. The result is
  // 1 for success and 0 for a refused run.
  int Run(std::vector<LayerDef> inputs, GDBLayer_t* output, GDBLayerType_e type, OverlayMethod method = 0) {
    OverlaySpatial overlay;
    overlay.SetLayers(inputs);
    overlay.SetOutput(fp_, LAYERDEF_VECTOR, GDBLayer2Segment(output));
    overlay.SetOutputLayerType(type);
    overlay.SetOverlayMethod(method);
    return overlay.Run();
  }

  FILE* fp_ = nullptr;
};

TEST_F(SpatialOverlayTest, TwoCrossingLinesGiveOnePointOrFourPieces) {
  GDBLayer_t* a = NewLayer("A");
  GDBLayer_t* b = NewLayer("B");
  // The lines are y = x and y = 3 - x / 2. They meet where x = 3 - x / 2, that is at (2, 2),
  // inside both segments.
  Add(a, {{0, 0, 0}, {4, 4, 0}}, "diagonal", 7);
  Add(b, {{0, 3, 0}, {4, 1, 0}}, "falling", 9);
  // Only A supplies the name and only B the code, so the fields of a result tell which inputs
  // reached it.
  const std::vector<LayerDef> inputs = {Input(a, 0, "NAME_OUT"), Input(b, 1, "CODE_OUT")};

  GDBLayer_t* points = GDBCreateLayer(fp_, "Points", "", "");
  ASSERT_EQ(Run(inputs, points, GDB_LTYPE_POINTS), 1) << IMPErrString();
  std::vector<Feature> found = Features(points);
  ASSERT_EQ(found.size(), 1u);
  ASSERT_EQ(found[0].line.size(), 1u);
  EXPECT_NEAR(found[0].line[0].x, 2, 1e-8);
  EXPECT_NEAR(found[0].line[0].y, 2, 1e-8);
  EXPECT_EQ(found[0].name, "diagonal");
  EXPECT_EQ(found[0].code, 9);

  GDBLayer_t* lines = GDBCreateLayer(fp_, "Lines", "", "");
  ASSERT_EQ(Run(inputs, lines, GDB_LTYPE_ARCS), 1) << IMPErrString();
  found = Features(lines);
  ASSERT_EQ(found.size(), 4u);
  // Two pieces of each line, each with its own line's field only; all four
  // meet at one point.
  int diagonal = 0, falling = 0;
  for (const Feature& f : found) {
    diagonal += f.name == "diagonal";
    falling += f.code == 9;
    ASSERT_EQ(f.line.size(), 2u);
    // The last vertex of the first piece serves as the meeting point, so that piece has to run
    // towards the crossing. The comparison is exact on purpose: pieces cut at one crossing must
    // share the very same coordinates, not merely close ones.
    const bool startsThere = f.line.front().x == found[0].line.back().x && f.line.front().y == found[0].line.back().y;
    const bool endsThere = f.line.back().x == found[0].line.back().x && f.line.back().y == found[0].line.back().y;
    EXPECT_TRUE(startsThere || endsThere);
  }
  EXPECT_EQ(diagonal, 2);
  EXPECT_EQ(falling, 2);
  // The input layers have no such field: the run itself adds it to line output.
  EXPECT_GE(GDBGetFieldIndex(lines, "Length"), 0);
}

TEST_F(SpatialOverlayTest, TheRegionCutsTheInputsFirst) {
  // The clippers work through the layers' objects: a native file has them.
  IDBRegister();
  TempDir dir;
  // The file from SetUp is closed first because fp_ is about to be replaced. The helpers all work
  // on fp_, and TearDown closes the new file in its place.
  GDBClose(fp_);
  fp_ = IDBCreate(dir.file("region.zyq").c_str(), 4, 4, 1, 0, 0, 0, "BAND");
  ASSERT_NE(fp_, nullptr) << IMPErrString();
  GDBLayer_t* a = NewLayer("A");
  GDBLayer_t* b = NewLayer("B");
  Add(a, {{0, 0, 0}, {4, 4, 0}}, "diagonal", 7);
  Add(b, {{0, 3, 0}, {4, 1, 0}}, "falling", 9);
  // Each case gives the left edge and width of the region and the shapes expected. From 0 to 4
  // nothing is lost: one crossing, four pieces. From 2.5 to 4 the diagonal starts at (2.5, 2.5)
  // and the falling line at (2.5, 1.75); their crossing at x = 2 is cut away, leaving no point and
  // two pieces.
  struct Case {
    double x, width;
    int points, lines;
  } cases[] = {{0, 4, 1, 4}, {2.5, 1.5, 0, 2}};
  for (const Case& c : cases) {
    GDBLayer_t* points = GDBCreateLayer(fp_, "Points", "", "");
    GDBLayer_t* lines = GDBCreateLayer(fp_, "Lines", "", "");
    for (GDBLayer_t* out : {points, lines}) {
      // The overlay is set up by hand here because Run has no way to pass a region.
      OverlaySpatial overlay;
      overlay.SetLayers({Input(a, 0, "NAME_OUT"), Input(b, 1, "CODE_OUT")});
      overlay.SetOutput(fp_, LAYERDEF_VECTOR, GDBLayer2Segment(out));
      overlay.SetOutputLayerType(out == points ? GDB_LTYPE_POINTS : GDB_LTYPE_ARCS);
      // In y the region reaches from -1 to 5 and so holds both lines entirely; only the x range
      // cuts anything.
      overlay.SetRegion(c.x, -1, c.width, 6);
      ASSERT_EQ(overlay.Run(), 1) << IMPErrString();
    }
    // Right of x = 2.5 the lines no longer meet: each is one piece.
    EXPECT_EQ(GDBGetNumShapes(points), c.points) << c.x;
    EXPECT_EQ(GDBGetNumShapes(lines), c.lines) << c.x;
    for (int id = GDBGetFirst(lines); id != -1; id = GDBGetNext(lines, id)) {
      int n = 0;
      const GDBVertex* v = GDBGetVerticesRef(lines, id, &n);
      for (int k = 0; k < n; ++k) EXPECT_GE(v[k].x, c.x - 1e-9);
    }
  }
}

TEST_F(SpatialOverlayTest, LinesThroughOnePointMakeOnePointFilledByTheFirstToReachIt) {
  GDBLayer_t* a = NewLayer("A");
  GDBLayer_t* b = NewLayer("B");
  GDBLayer_t* c = NewLayer("C");
  Add(a, {{0, 1, 0}, {2, 1, 0}}, "across", 1);
  Add(b, {{1, 0, 0}, {1, 2, 0}}, "up", 2);
  Add(c, {{0, 0, 0}, {2, 2, 0}}, "diagonal", 3);
  GDBLayer_t* points = GDBCreateLayer(fp_, "Points", "", "");
  // All three pairs of lines cross at (1, 1), yet one point is expected. The third input needs an
  // output name of its own, since CODE_OUT is already taken by B.
  ASSERT_EQ(Run({Input(a, 0, "NAME_OUT"), Input(b, 1, "CODE_OUT"), Input(c, 1, "C_CODE")}, points, GDB_LTYPE_POINTS),
            1);
  const std::vector<Feature> found = Features(points);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "across");
  EXPECT_EQ(found[0].code, 2);
  // C's field was still at its default when C's line came: filled too.
  const int field = GDBGetFieldIndex(points, "C_CODE");
  ASSERT_GE(field, 0);
  EXPECT_EQ(GDBGetRecordRef(points, GDBGetFirst(points))[field].i, 3);
}

TEST_F(SpatialOverlayTest, OverlappingSquaresKeepTheOverlapOrEveryPart) {
  // The squares span 0 to 2 and 1 to 3 in both directions and share the unit square from (1, 1) to
  // (2, 2). Intersection keeps just that part; union also keeps the rest of each square, which
  // makes three.
  struct Case {
    OverlayMethod method;
    size_t areas;
  } cases[] = {{OVERLAY_INTERSECTION, 1}, {OVERLAY_UNION, 3}};
  for (const Case& c : cases) {
    GDBLayer_t* a = NewLayer("A");
    GDBLayer_t* b = NewLayer("B");
    Add(a, {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}, {0, 0, 0}}, "left", 1);
    Add(b, {{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}, {1, 1, 0}}, "right", 2);
    GDBLayer_t* areas = GDBCreateLayer(fp_, "Areas", "", "");
    ASSERT_EQ(Run({Input(a, 0, "NAME_OUT"), Input(b, 1, "CODE_OUT")}, areas, GDB_LTYPE_TOPO_AREAS, c.method), 1)
        << IMPErrString();
    const std::vector<Feature> found = Features(areas);
    EXPECT_EQ(found.size(), c.areas) << c.method;
    int both = 0;
    // Only the shared part may carry the fields of both inputs, so the count is one under either
    // method.
    for (const Feature& f : found) both += f.name == "left" && f.code == 2;
    EXPECT_EQ(both, 1) << c.method;
    // Area output brings further layers with it, and one of them has to sit at the segment right
    // after the areas.
    EXPECT_NE(GDBGetLayer(fp_, GDBLayer2Segment(areas) + 1), nullptr);
    GDBUnlinkTopoLayers(areas);
    for (GDBLayer_t* layer : {a, b}) GDBDeleteLayer(fp_, GDBLayer2Segment(layer));
  }
}

TEST_F(SpatialOverlayTest, WholePolygonsComeBackWithTheirFields) {
  GDBLayer_t* a = NewLayer("A");
  GDBLayer_t* b = NewLayer("B");
  Add(a, {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}, {0, 0, 0}}, "left", 1);
  Add(b, {{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}, {1, 1, 0}}, "right", 2);
  GDBLayer_t* polygons = GDBCreateLayer(fp_, "Polygons", "", "");
  // Counted once the inputs and the output exist, so any layer the run leaves behind would raise
  // the later count.
  const int layers = GDBSegCount(fp_, LAYERDEF_VECTOR);
  ASSERT_EQ(Run({Input(a, 0, "NAME_OUT"), Input(b, 1, "CODE_OUT")}, polygons, GDB_LTYPE_WHOLE_POLYGONS, OVERLAY_UNION),
            1)
      << IMPErrString();
  const std::vector<Feature> found = Features(polygons);
  ASSERT_EQ(found.size(), 3u);
  std::vector<std::string> kinds;
  for (const Feature& f : found) {
    double area = 0;
    // Shoelace sum: it gives twice the signed area, and the sign depends on the direction of the
    // ring. The ring repeats its first vertex at the end, so stopping one short still covers every
    // edge. Each square has area 4 and loses the shared 1, hence 3, 1 and 3. Writing k + 1 on the
    // left avoids an unsigned wrap on an empty line.
    for (size_t k = 0; k + 1 < f.line.size(); ++k)
      area += f.line[k].x * f.line[k + 1].y - f.line[k + 1].x * f.line[k].y;
    kinds.push_back(f.name + "/" + std::to_string(f.code) + "/" + std::to_string(std::lround(std::fabs(area) * 0.5)));
  }
  // Sorting makes the check independent of the order in which the polygons are written.
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds, (std::vector<std::string>{"/2/3", "left/-1/3", "left/2/1"}));
  // The node and arc layers stayed in the temporary file.
  EXPECT_EQ(GDBSegCount(fp_, LAYERDEF_VECTOR), layers);
  EXPECT_LT(GDBGetFieldIndex(polygons, "ArcIdList"), 0);
}

TEST_F(SpatialOverlayTest, InputsItCannotOverlayFailTheRun) {
  GDBLayer_t* a = NewLayer("A");
  GDBLayer_t* mixed = NewLayer("Mixed");
  Add(a, {{0, 0, 0}, {4, 4, 0}}, "line", 1);
  Add(mixed, {{0, 3, 0}, {4, 1, 0}}, "line", 2);
  Add(mixed, {{1, 1, 0}}, "point", 3);
  GDBLayer_t* out = GDBCreateLayer(fp_, "Out", "", "");
  // One input alone is refused, and so is the next run, whose second layer holds both a line and a
  // point. Neither may leave shapes in the output.
  EXPECT_EQ(Run({Input(a, 0, "NAME_OUT")}, out, GDB_LTYPE_POINTS), 0);
  EXPECT_EQ(Run({Input(a, 0, "NAME_OUT"), Input(mixed, 1, "CODE_OUT")}, out, GDB_LTYPE_POINTS), 0);
  EXPECT_EQ(GDBGetNumShapes(out), 0);
  // Fields named like the ones an output computes are not carried over.
  GDBLayer_t* b = NewLayer("B");
  Add(b, {{0, 3, 0}, {4, 1, 0}}, "falling", 9);
  GDBLayer_t* lines = GDBCreateLayer(fp_, "Lines", "", "");
  // The name differs from Length in case and in its last letter, yet the field is still dropped.
  // Only the field is lost: the run itself succeeds.
  ASSERT_EQ(Run({Input(a, 0, "NAME_OUT"), Input(b, 1, "lengthy")}, lines, GDB_LTYPE_ARCS), 1);
  EXPECT_LT(GDBGetFieldIndex(lines, "lengthy"), 0);
  EXPECT_EQ(Run({Input(a, 0, "NAME_OUT"), Input(b, 1, "CODE_OUT")}, lines, GDB_LTYPE_TABLE), 0);
}

#ifdef ZYQ_SF_DIR
// The counties of nc.shp cut by a grid of squares into whole polygons: the
// area of every county and square pair against shapely's intersection.
TEST_F(SpatialOverlayTest, CountiesCutByAGridAgreeWithShapely) {
  const std::string missing = ncoracle::Missing("shapely, osgeo");
  if (!missing.empty()) GTEST_SKIP() << missing;
  GDBLayer_t* counties = ncoracle::Counties(fp_);
  ASSERT_NE(counties, nullptr);
  GDBLayer_t* grid = NewLayer("Grid");
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 6; ++column) {
      // Cells are 1.55 wide and 1 high and are numbered row by row from 0 to 17; row 1, column 2
      // is cell 8 with its corner at (-81.4, 34.8). The Python script repeats these numbers, so
      // both have to change together.
      const double x = -84.5 + column * 1.55, y = 33.8 + row * 1.0;
      Add(grid, {{x, y, 0}, {x, y + 1, 0}, {x + 1.55, y + 1, 0}, {x + 1.55, y, 0}, {x, y, 0}}, "cell",
          row * 6 + column);
    }
  LayerDef countyDef(fp_, LAYERDEF_VECTOR, GDBLayer2Segment(counties), 0);
  GDBField none{};
  none.i = -1;
  // Field -1 stands for the shape's id rather than a stored attribute, which lets COUNTY match the
  // fid counted by the script.
  countyDef.SetAttDef(-1, AGGR_NONE, -1, "COUNTY", none);
  GDBLayer_t* pieces = GDBCreateLayer(fp_, "Pieces", "", "");
  ASSERT_EQ(Run({countyDef, Input(grid, 1, "CODE_OUT")}, pieces, GDB_LTYPE_WHOLE_POLYGONS, OVERLAY_INTERSECTION), 1)
      << IMPErrString();
  // Area per county and cell, summed over the pieces.
  std::map<std::pair<int, int>, double> got;
  const int county = GDBGetFieldIndex(pieces, "COUNTY"), cell = GDBGetFieldIndex(pieces, "CODE_OUT");
  const int rings = GDBGetFieldIndex(pieces, "RingStart");
  for (int id = GDBGetFirst(pieces); id != -1; id = GDBGetNext(pieces, id)) {
    const GDBShape* shape = GDBGetShapeRef(pieces, id);
    // The first entry holds how many ring starts follow, and those are the first vertices of the
    // rings after the outer one. Without the field or a list the shape is a single ring.
    const int32_t* starts = rings >= 0 ? shape->pasRecord[rings].l : nullptr;
    const int n = starts ? starts[0] : 0;
    double area = 0;
    for (int r = 0, first = 0; r <= n; ++r) {
      // With starts {1, 5} and 10 vertices, the first ring takes vertices 0 to 4 and the second 5
      // to 9. Stopping the inner loop at end keeps the last vertex of one ring from being joined
      // to the first of the next.
      const int end = r < n ? starts[r + 1] : shape->nVertices;
      double twice = 0;
      for (int k = first; k + 1 < end; ++k)
        twice += shape->pasVertices[k].x * shape->pasVertices[k + 1].y -
                 shape->pasVertices[k + 1].x * shape->pasVertices[k].y;
      // The outer ring and its holes turn opposite ways.
      area += twice / 2;
      first = end;
    }
    // The sign is dropped only after holes have been subtracted from their outer ring. A county
    // can have several pieces in one cell, so their areas add up.
    got[{shape->pasRecord[county].i, shape->pasRecord[cell].i}] += std::fabs(area);
  }
  TempDir dir;
  const std::string script =
      "import sys\nfrom osgeo import ogr\nfrom shapely import wkb\nfrom shapely.geometry import box\n"
      "ds=ogr.Open(sys.argv[1])\n"
      "for fid,f in enumerate(ds.GetLayer(0)):\n"
      "  g=wkb.loads(bytes(f.GetGeometryRef().ExportToWkb()))\n"
      "  for row in range(3):\n"
      "    for col in range(6):\n"
      "      x=-84.5+col*1.55; y=33.8+row*1.0\n"
      "      a=g.intersection(box(x,y,x+1.55,y+1)).area\n"
      "      if a>0: print(fid,row*6+col,repr(a))\n";
  std::istringstream lines(ncoracle::Run(dir, script));
  std::map<std::pair<int, int>, double> expected;
  int a = 0, b = 0;
  double area = 0;
  while (lines >> a >> b >> area) expected[{a, b}] = area;
  // An empty or broken script result would let the loop below pass without comparing anything.
  ASSERT_GT(expected.size(), 150u);
  // Shape ids of the copy follow the file's order from 0.
  for (const auto& [key, value] : expected) {
    auto found = got.find(key);
    // Tiny overlaps may be absent from the output, so they are skipped before the lookup result is
    // used.
    if (value < 1e-9) continue;
    ASSERT_NE(found, got.end()) << key.first << "/" << key.second;
    // Cleaning moves vertices within the layer's tolerance of 1e-8 degrees:
    // a sliver of a few thousandths of a degree may differ by 1e-12.
    EXPECT_NEAR(found->second, value, value * 1e-9 + 1e-12) << key.first << "/" << key.second;
  }
  // The reverse check: the overlay may not report a pair that shapely finds disjoint. The script
  // prints every positive area, so even slivers too small to be compared above count as known
  // pairs.
  for (const auto& [key, value] : got) EXPECT_TRUE(expected.count(key)) << key.first << "/" << key.second;
}
#endif

}  // namespace spatialoverlay_test
