// Layers of memory files converted between plain lines, topological lines,
// topological areas and whole polygons, and the vector overlay run end to
// end on the cleaning and intersection installed here.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/topo/topobuild.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/measures.h"
#include "base/gdb/vector/overlay.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/low/tempnames.h"
#include "base/low/vocabulary.h"
#include "base/vector/analysis/analysisinit.h"
#include "base/vector/analysis/layerconvert.h"
#include "namedlines.h"
#include "testsupport.h"

namespace layerconvert_test {

using namespace namedlines;

// Clockwise squares (y up) from their lower left corner.
Line Square(double x, double y, double size) {
  // The first corner is repeated at the end, so each ring is closed and has five vertices; the
  // vertex counts checked on whole polygons further down rest on that.
  return {{x, y, 0}, {x, y + size, 0}, {x + size, y + size, 0}, {x + size, y, 0}, {x, y, 0}};
}

// Fixture around one native file per test. The tests make their layers through Layer or Output,
// which record them in linked_, so that TearDown can take the topologies apart while the file is
// still open and then close it.
class ConvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registrations come before GDBCreate, which is then asked for a native file.
    MRYRegister();
    IDBRegister();
    VCTAnalysisInitLayer();
    // A native file: its layers can lose fields, which memory layers cannot.
    fp_ = GDBCreate(GDB_FORMAT_NATIVE, dir_.file("convert.zyq").c_str(), 10, 10, 0, 1, "BAND");
    ASSERT_NE(fp_, nullptr);
  }
  void TearDown() override {
    // psTopo is looked at afresh for each entry, because most layers here never get a topology and
    // a layer may be listed twice, as "topolines" is. Unlinking needs the layers, so it has to
    // come before GDBClose.
    for (GDBLayer_t* layer : linked_)
      if (layer->psTopo) GDBUnlinkTopoLayers(layer);
    GDBClose(fp_);
  }
  // The shapes are named a, b, c in the order of the given lines; the tests use these names to
  // tell which source line a result came from.
  GDBLayer_t* Layer(const char* name, const std::vector<Line>& lines) {
    GDBLayer_t* layer = NamedLinesLayer(fp_, name, lines);
    linked_.push_back(layer);
    return layer;
  }
  // An empty layer to convert into. It goes through Layer, so a topology the conversion ties to it
  // is unlinked at the end as well.
  GDBLayer_t* Output(const char* name) { return Layer(name, {}); }
  // Two squares sharing the edge x = 10 as a topology: the left square's
  // open outline, the shared edge and the right square's open outline.
  GDBLayer_t* TwoAreas() {
    // All three arcs run between the nodes (10,0) and (10,10). Arc a goes round the left square, b
    // comes back down the shared edge and closes it, and c goes round the right square, so b is
    // the one arc with an area on both sides.
    GDBLayer_t* arcs = Layer("arcs", {{{10, 0, 0}, {0, 0, 0}, {0, 10, 0}, {10, 10, 0}},
                                      {{10, 10, 0}, {10, 0, 0}},
                                      {{10, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}}});
    // One area per square. This is an EXPECT because the ASSERT macros return without a value and
    // cannot stand in a function that returns a layer.
    EXPECT_EQ(GDBPolig(arcs, 1, nullptr, nullptr), 2);
    return arcs;
  }
  // Role 1 is the node layer and role 2 the area layer of the topology the given layer belongs to.
  // The pointers start as null, so a role the call does not fill comes back as null, which the
  // tests use to see that there are no areas yet.
  static GDBLayer_t* Role(GDBLayer_t* layer, int role) {
    GDBLayer_t* l[3] = {nullptr, nullptr, nullptr};
    GDBGetTopoLayers(layer, &l[0], &l[1], &l[2]);
    return l[role];
  }
  // The area whose assembled outline reaches x = lowX.
  static int AreaFrom(GDBLayer_t* areas, double lowX) {
    // Areas are found by their geometry so that no test depends on the ids the build hands out. In
    // TwoAreas the left outline has x values 0 and 10 and the right one 10 and 20, so 0 picks the
    // left area, while 10 would match both and return whichever comes first. The exact comparison
    // works because the coordinates are whole numbers taken over unchanged.
    for (int id = GDBGetFirst(areas); id != -1; id = GDBGetNext(areas, id)) {
      int error = 0;
      GDBShape* whole = GDBGetWholePolygon(areas, id, nullptr, 0, &error);
      bool found = false;
      for (int i = 0; whole && i < whole->nVertices; ++i) found |= whole->pasVertices[i].x == lowX;
      GDBShapeFree(areas, whole);
      if (found) return id;
    }
    return -1;
  }
  // Sorted, so a comparison checks which pieces exist and how many, not the order in which they
  // were written.
  static std::vector<std::string> Names(GDBLayer_t* layer) {
    std::vector<std::string> out;
    for (const NamedShape& shape : NamedShapes(layer)) out.push_back(shape.name);
    std::sort(out.begin(), out.end());
    return out;
  }
  static bool HasField(GDBLayer_t* layer, const char* name) { return GDBGetFieldIndex(layer, name) >= 0; }
  static double Sum(GDBLayer_t* layer, const char* field) {
    const int f = GDBGetFieldIndex(layer, field);
    double sum = 0;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) sum += GDBGetValue(layer, id, f);
    return sum;
  }
  TempDir dir_;
  FILE* fp_ = nullptr;
  std::vector<GDBLayer_t*> linked_;
};

// The diagonals of a 10 by 10 square meet at (5,5). That gives four halves of length sqrt(50) and
// five nodes, the four outer ends and the crossing. Both halves keep the name of their line, and
// without areas there are no fields for the area on the left or right.
TEST_F(ConvertTest, CrossingLinesBecomeFourArcsWithFiveNodesAndTheirLengths) {
  GDBLayer_t* in = Layer("lines", {{{0, 0, 0}, {10, 10, 0}}, {{0, 10, 0}, {10, 0, 0}}});
  GDBLayer_t* out = Output("topo");
  ASSERT_EQ(GDBLineToTopoLines(in, out, nullptr, nullptr), 1);
  EXPECT_EQ(GDBGetNumShapes(out), 4);
  GDBLayer_t* nodes = Role(out, 1);
  ASSERT_NE(nodes, nullptr);
  EXPECT_EQ(GDBGetNumShapes(nodes), 5);
  EXPECT_FALSE(HasField(out, "LeftAreaId"));
  EXPECT_FALSE(HasField(out, "RightAreaId"));
  ASSERT_TRUE(HasField(out, "Length"));
  EXPECT_NEAR(Sum(out, "Length"), 4 * std::sqrt(50.0), 1e-9);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"a", "a", "b", "b"}));
}

TEST_F(ConvertTest, SelectedAreasAndArcsChooseWhatIsCopied) {
  GDBLayer_t* arcs = TwoAreas();
  GDBLayer_t* areas = Role(arcs, 2);
  ASSERT_NE(areas, nullptr);
  const int left = AreaFrom(areas, 0);
  ASSERT_NE(left, -1);
  // With only the left area selected, arcs a and b are copied and c, which has just the right area
  // beside it, is left out.
  GDBSetLayerSelection(areas, &left, 1);
  GDBLayer_t* lines = Output("lines");
  ASSERT_EQ(GDBPolygonToLines(areas, lines, 1, nullptr, nullptr), 1);
  EXPECT_EQ(Names(lines), (std::vector<std::string>{"a", "b"})) << "the arcs with the left area on a side";
  for (const char* f : {"StartNodeId", "EndNodeId", "LeftAreaId", "RightAreaId"}) EXPECT_FALSE(HasField(lines, f));
  EXPECT_EQ(GDBGetLayerType(lines, 0), static_cast<unsigned>(GDB_LTYPE_ARCS));
  EXPECT_TRUE(HasField(lines, "Length"));

  // The third arc in layer order, which is c. The left area is still selected among the areas, so
  // the two selections disagree on purpose: following the areas would give a and b, following the
  // arcs gives c.
  const int right = GDBGetNext(arcs, GDBGetNext(arcs, GDBGetFirst(arcs)));
  GDBSetLayerSelection(arcs, &right, 1);
  GDBLayer_t* topo = Output("topolines");
  ASSERT_EQ(GDBTopoPolygonToTopoLines(areas, topo, 1, nullptr, nullptr), 1);
  EXPECT_EQ(Names(topo), (std::vector<std::string>{"c"})) << "the arcs selected among the arcs";
  EXPECT_FALSE(HasField(topo, "LeftAreaId"));
  ASSERT_NE(Role(topo, 1), nullptr);
  // The two ends of arc c, (10,0) and (10,10).
  EXPECT_EQ(GDBGetNumShapes(Role(topo, 1)), 2);
  linked_.push_back(topo);

  GDBLayer_t* plain = Output("plainlines");
  // All three arcs come out although only c was selected above; this conversion takes no selection
  // flag.
  ASSERT_EQ(GDBTopoLineToLines(arcs, plain, nullptr, nullptr), 1);
  EXPECT_EQ(GDBGetNumShapes(plain), 3);
  EXPECT_FALSE(HasField(plain, "StartNodeId"));
  EXPECT_EQ(GDBTopoLineToLines(Layer("untied", {{{0, 0, 0}, {1, 1, 0}}}), Output("none"), nullptr, nullptr), 0)
      << "a layer without a topology has no arcs to give";
}

TEST_F(ConvertTest, AreasBecomeWholePolygonsIntoTheirFieldsOrTheShapesOfTheirIds) {
  GDBLayer_t* arcs = TwoAreas();
  GDBLayer_t* areas = Role(arcs, 2);
  GDBLayer_t* out = Output("whole");
  // Area and Perimeter exist before the conversion, so it has to fill these fields and not add its
  // own. The field count may then grow by one only.
  GDBField zero;
  zero.d = 0;
  GDBAddField(out, "Area", GDB_FIELD_DOUBLE, &zero);
  GDBAddField(out, "Perimeter", GDB_FIELD_DOUBLE, &zero);
  const int fields = GDBGetNumFields(out);
  ASSERT_EQ(GDBPolygonToWholePoly(areas, out, 0, nullptr, nullptr), 1);
  EXPECT_EQ(GDBGetNumShapes(out), 2);
  EXPECT_EQ(GDBGetLayerType(out, 0), static_cast<unsigned>(GDB_LTYPE_WHOLE_POLYGONS));
  EXPECT_EQ(GDBGetNumFields(out), fields + 1) << "only the ring starts were added";
  for (int id = GDBGetFirst(out); id != -1; id = GDBGetNext(out, id)) {
    int n = 0;
    GDBGetVerticesRef(out, id, &n);
    // The left ring, for example, joins the four vertices of arc a and the two of arc b at a
    // shared node, and ends on its first vertex: 4 + 2 - 1 = 5.
    EXPECT_EQ(n, 5);
  }

  // Shapes already there under the areas' ids take the areas' rings.
  GDBLayer_t* target = Output("target");
  for (int id = GDBGetFirst(areas); id != -1; id = GDBGetNext(areas, id)) {
    // The shapes must carry exactly the ids of the areas, since the id is what pairs a ring with
    // its shape. The two-vertex line is a placeholder that the ring replaces, so the shape count
    // stays at two.
    ASSERT_EQ(GDBCreateShape(target, id), id);
    GDBSetVertices(target, id, 2, Line{{50, 50, 0}, {60, 60, 0}}.data());
  }
  EXPECT_EQ(GDBAddVerticesToWholePolyLayer(areas, target), 1);
  EXPECT_EQ(GDBGetNumShapes(target), 2);
  const int left = AreaFrom(areas, 0);
  int n = 0;
  const GDBVertex* v = GDBGetVerticesRef(target, left, &n);
  ASSERT_EQ(n, 5);
  EXPECT_NEAR(GDBComputeRingArea(v, n), 100, 1e-9);
}

TEST_F(ConvertTest, TopologicalLinesWithoutAreasGetThemBuiltInAScratchFileThatGoes) {
  // The scratch file goes to a folder of this case's own.
  TempDir temp;
  // The value is copied into a string because setenv may invalidate the pointer getenv returned.
  // The pointer itself is only tested for null later, to tell a variable that was unset from one
  // that was empty.
  const char* savedTemp = std::getenv("TEMP");
  const std::string saved = savedTemp ? savedTemp : "";
  setenv("TEMP", temp.path().c_str(), 1);
  // Lists the folder, with the check that the library really uses it; otherwise comparing two
  // listings of an unused folder would prove nothing. The entries for the folder and its parent
  // are in both listings and cancel out.
  auto tempFiles = [&] {
    EXPECT_EQ(std::string(IMPGetTempDir()), temp.path());
    std::set<std::string> names;
    if (DIR* d = opendir(temp.path().c_str())) {
      while (dirent* e = readdir(d)) names.insert(e->d_name);
      closedir(d);
    }
    return names;
  };
  GDBLayer_t* lines = Layer("lines", {Square(0, 0, 10), Square(10, 0, 10), {{30, 30, 0}, {40, 40, 0}}});
  GDBLayer_t* topo = Output("topo");
  ASSERT_EQ(GDBLineToTopoLines(lines, topo, nullptr, nullptr), 1);
  ASSERT_EQ(Role(topo, 2), nullptr);
  // Taken after the line topology is built, so only what the next conversion leaves behind can
  // make a difference.
  const std::set<std::string> before = tempFiles();
  GDBLayer_t* whole = Output("whole");
  ASSERT_EQ(GDBTopoLineToWholePoly(topo, whole, nullptr, nullptr), 1) << imp_errstring;
  EXPECT_EQ(tempFiles(), before) << "the scratch file is deleted";
  if (savedTemp)
    setenv("TEMP", saved.c_str(), 1);
  else
    unsetenv("TEMP");
  EXPECT_EQ(GDBGetNumShapes(whole), 2) << "the dangling line encloses nothing";
  EXPECT_NEAR(Sum(whole, "Area"), 200, 1e-9);
  // Each square counts its whole outline, so the shared edge is in the sum twice: 2 * 40 = 80.
  EXPECT_NEAR(Sum(whole, "Perimeter"), 80, 1e-9);
  EXPECT_EQ(GDBGetLayerType(whole, 0), static_cast<unsigned>(GDB_LTYPE_WHOLE_POLYGONS));
  EXPECT_EQ(GDBTopoLineToWholePoly(Layer("untied", {{{0, 0, 0}, {1, 1, 0}}}), Output("none"), nullptr, nullptr), 0);
}

TEST_F(ConvertTest, WholePolygonsSharingAnEdgeGiveItOnce) {
  GDBLayer_t* polygons = Layer("polygons", {Square(0, 0, 10), Square(10, 0, 10)});
  GDBSetLayerType(polygons, GDB_LTYPE_WHOLE_POLYGONS);
  GDBLayer_t* lines = Output("lines");
  ASSERT_EQ(GDBWholePolygonToLines(polygons, lines, 0, 0, 0, nullptr, nullptr), 1);
  int shared = 0;
  double length = 0;
  for (int id = GDBGetFirst(lines); id != -1; id = GDBGetNext(lines, id)) {
    int n = 0;
    const GDBVertex* v = GDBGetVerticesRef(lines, id, &n);
    // Counts segments lying on x = 10, which would be two if both polygons gave their copy of the
    // edge. The total length says the same: 2 * 40 less one shared edge of 10 is 70.
    for (int i = 1; i < n; ++i) {
      shared += v[i - 1].x == 10 && v[i].x == 10;
      length += std::hypot(v[i].x - v[i - 1].x, v[i].y - v[i - 1].y);
    }
  }
  EXPECT_EQ(shared, 1);
  EXPECT_NEAR(length, 70, 1e-9);
  EXPECT_EQ(GDBGetLayerType(lines, 0), static_cast<unsigned>(GDB_LTYPE_ARCS));

  GDBLayer_t* topo = Output("topo");
  // The last of the three flags asks for topological output: the same polygons now give arcs tied
  // to a node layer, where 0 gave plain arcs.
  ASSERT_EQ(GDBWholePolygonToLines(polygons, topo, 0, 0, 1, nullptr, nullptr), 1);
  EXPECT_EQ(GDBGetLayerType(topo, 0), static_cast<unsigned>(GDB_LTYPE_TOPO_ARCS));
  ASSERT_NE(Role(topo, 1), nullptr);
  EXPECT_EQ(GDBGetNumShapes(Role(topo, 1)), 3) << "the outline is cut where the shared edge starts";

  GDBLayer_t* cancelled = Output("cancelled");
  EXPECT_EQ(GDBWholePolygonToLines(
                polygons, cancelled, 0, 0, 0, [](double, const char*, void*) { return 0; }, nullptr),
            0)
      << "a cancel is no success";
  EXPECT_EQ(GDBGetNumShapes(cancelled), 0);
}

// The squares cover 0 to 10 and 5 to 15 on both axes, so they overlap in 5 * 5 = 25 and each keeps
// 100 - 25 = 75 of its own.
TEST_F(ConvertTest, TheOverlayOfTwoOverlappingSquaresGivesTheirIntersectionAndDifferences) {
  GDBLayer_t* a = Layer("A", {Square(0, 0, 10)});
  GDBLayer_t* b = Layer("B", {Square(5, 5, 10)});
  GDBSetLayerType(a, GDB_LTYPE_WHOLE_POLYGONS);
  GDBSetLayerType(b, GDB_LTYPE_WHOLE_POLYGONS);
  GDBLayer_t* arcs = Output("Arcs");
  GDBLayer_t* nodes = Output("Nodes");
  GDBLayer_t* areas = Output("Areas");
  ASSERT_EQ(GDBVectorOverlay(a, b, arcs, nodes, areas, nullptr, nullptr), 1) << imp_errstring;
  const int fa = GDBGetFieldIndex(areas, "Layer1_A"), fb = GDBGetFieldIndex(areas, "Layer2_B");
  ASSERT_GE(fa, 0);
  ASSERT_GE(fb, 0);
  // Each entry pairs the source ids from A and B with the area, and -1 stands for no polygon of
  // that layer. A multiset makes the order of the result areas irrelevant.
  std::multiset<std::pair<std::pair<int, int>, long>> got;
  for (int id = GDBGetFirst(areas); id != -1; id = GDBGetNext(areas, id)) {
    int error = 0;
    GDBShape* whole = GDBGetWholePolygon(areas, id, nullptr, 0, &error);
    ASSERT_NE(whole, nullptr);
    // The absolute value removes the effect of ring direction, and rounding allows an exact
    // comparison of the areas.
    const long area = std::lround(std::fabs(GDBComputeRingArea(whole->pasVertices, whole->nVertices)));
    GDBShapeFree(areas, whole);
    got.insert({{static_cast<int>(GDBGetValue(areas, id, fa)), static_cast<int>(GDBGetValue(areas, id, fb))}, area});
  }
  const int sa = GDBGetFirst(a), sb = GDBGetFirst(b);
  EXPECT_EQ(got, (std::multiset<std::pair<std::pair<int, int>, long>>{{{sa, sb}, 25}, {{sa, -1}, 75}, {{-1, sb}, 75}}));
}

}  // namespace layerconvert_test
