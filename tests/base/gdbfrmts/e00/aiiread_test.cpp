// Reading E00 files: the probe, a two-polygon coverage's sections and INFO tables as layers with their topology,
// labels matched to their PAT records, seeks back through the arcs, bounds, and grids as one channel; checked against
// GDAL's AVCE00 reader where it is installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/e00/aii.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "layerwalk.h"
#include "testsupport.h"

namespace aiiread_test {

namespace {

// A formatted line of the fixture.
#define F(...) std::string(HeapText(HSPrintf(__VA_ARGS__)).get())

// Seven decimals and a sign column make 14 characters, so E(5) is " 5.0000000E+00". The blank
// before a positive number lets records be built by joining numbers with no separator.
std::string E(double v) { return F("%14.7E", v); }

// Seven numbers of ten characters, the first -1, end the ARC, CNT and PAL sections of the fixture.
// LAB ends in a shorter line of its own.
const char* kEnd7 = "        -1         0         0         0         0         0         0\n";

// The width counts towards an item's position and the record length, not the characters in the
// file: an item of type 50 or 60 with width 4 is written in 11 or 14 characters. Only the type 20
// text takes as many characters as its width.
struct Item {
  const char* name;
  int width, output, decimals, type;
};

// A table header, its item lines and its records (each record's items
// already in their E00 characters).
std::string Table(const std::string& name, const std::vector<Item>& items, int length,
                  const std::vector<std::string>& records) {
  // The name is cut or padded to 32 characters, and the item count is written twice. The length
  // comes from the caller and must equal the sum of the item widths, such as 4 * 4 = 16 for the
  // PAT.
  std::string out = F("%-32.32sXX%4d%4d%4d%10d\n", name.c_str(), static_cast<int>(items.size()),
                      static_cast<int>(items.size()), length, static_cast<int>(records.size()));
  // Positions count from 1 and are written as position * 10 + 4: AREA at 1 gives 14, and
  // PERIMETER, after a width of 4, stands at 5 and gives 54.
  int position = 1;
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    out += F("%-16.16s%3d-1%5d-1%4d%2d%3d-1  -1  -1-1%16.16s%4d-\n", it.name, it.width, position * 10 + 4, it.output,
             it.decimals, it.type, "", static_cast<int>(i + 1));
    position += it.width;
  }
  // Records run on in lines of 80 characters.
  for (const std::string& r : records)
    for (size_t at = 0; at < r.size(); at += 80) out += r.substr(at, 80) + "\n";
  // An AAT record has 92 characters here, so it takes a line of 80 and one of 12, while a PAT
  // record of 50 stays on one line. An empty record would add no line at all.
  return out;
}

// The flat list xy holds x and y in turn, so its size must be even and the vertex count is half of
// it.
std::string ArcRecord(int n, int id, int from, int to, int left, int right, const std::vector<double>& xy) {
  std::string out = F("%10d%10d%10d%10d%10d%10d%10d\n", n, id, from, to, left, right, static_cast<int>(xy.size() / 2));
  // Two vertices go on a line and an odd last one stands alone, so three vertices take a header
  // and two lines. The line counts in the test of backward seeks rest on this.
  for (size_t i = 0; i < xy.size(); i += 4) {
    out += E(xy[i]) + E(xy[i + 1]);
    if (i + 2 < xy.size()) out += E(xy[i + 2]) + E(xy[i + 3]);
    out += "\n";
  }
  return out;
}

// A square of 10 split at x = 5 into polygon 2 (west, label 101) and
// polygon 3 (east, label 102); the labels are listed east first. With
// `extraArcs`, arcs 4.. follow as short separate lines.
std::string Coverage(int extraArcs = 0, bool badBounds = false, bool secondArcs = true) {
  std::string s = "EXP  0 /tmp/TEST.E00\nARC  2\n";
  // The shared arc runs up x = 5 from node 1 to node 2, with the west square on its left and the
  // east one on its right.
  s += ArcRecord(1, 1, 1, 2, 2, 3, {5, 0, 5, 10});
  // Both outer arcs run counterclockwise, so their square is on the left and polygon 1, the
  // outside, on the right.
  s += ArcRecord(2, 2, 2, 1, 2, 1, {5, 10, 0, 10, 0, 0, 5, 0});
  s += ArcRecord(3, 3, 1, 2, 3, 1, {5, 0, 10, 0, 10, 10, 5, 10});
  // Extra arc k gets number 4 + k and starts at x = 20 + k, so a test can tell from its first
  // vertex which arc it has read. Its node and polygon numbers are 0.
  for (int k = 0; k < extraArcs; ++k) s += ArcRecord(4 + k, 4 + k, 0, 0, 0, 0, {20.0 + k, 0, 20.0 + k, 1, 21.0 + k, 2});
  s += kEnd7;
  if (secondArcs) s += "ARC  2\n" + ArcRecord(1, 1, 0, 0, 0, 0, {0, 0, 1, 1}) + kEnd7;  // ignored
  s += "CNT  2\n";
  // Each entry has a label count and a point, and the label numbers follow on a line of their own
  // only if there are any. The outside has none and takes one line.
  s += F("%10d", 0) + E(5) + E(5) + "\n";
  // The label number is a place in the LAB section, not a label id: the west centroid names 2
  // because label 101 is listed second there.
  s += F("%10d", 1) + E(2.5) + E(5) + "\n" + F("%10d\n", 2);
  s += F("%10d", 1) + E(7.5) + E(5) + "\n" + F("%10d\n", 1);
  s += kEnd7;
  s += "LAB  2\n";
  s += F("%10d%10d", 102, 3) + E(7.5) + E(5) + "\n" + E(7.5) + E(5) + E(7.5) + E(5) + "\n";
  s += F("%10d%10d", 101, 2) + E(2.5) + E(5) + "\n" + E(2.5) + E(5) + E(2.5) + E(5) + "\n";
  // The LAB section ends in id -1 with a polygon and one point, not in the seven numbers of the
  // other sections.
  s += F("%10d%10d", -1, 0) + E(0) + E(0) + "\n";
  s += "PAL  2\n";
  // Each arc is a triple of arc number, the node where the walk along it starts and the polygon
  // across it. A negative number walks the arc backwards: -2 here starts at node 1, where arc 2
  // ends.
  s += F("%10d", 2) + E(0) + E(0) + E(10) + E(10) + "\n" + F("%10d%10d%10d%10d%10d%10d\n", -2, 1, 2, -3, 2, 3);
  s += F("%10d", 2) + E(0) + E(0) + E(5) + E(10) + "\n" + F("%10d%10d%10d%10d%10d%10d\n", 1, 1, 3, 2, 2, 1);
  s += F("%10d", 2) + E(5) + E(0) + E(10) + E(10) + "\n" + F("%10d%10d%10d%10d%10d%10d\n", -1, 2, 2, 3, 1, 1);
  s += kEnd7;
  s += "SIN  2\nEOX\nIFO  2\n";
  const std::vector<Item> pat = {
      {"AREA", 4, 12, 3, 60}, {"PERIMETER", 4, 12, 3, 60}, {"TEST#", 4, 5, -1, 50}, {"TEST-ID", 4, 5, -1, 50}};
  // The outside comes first with the whole area made negative, -100. Each half is 5 by 10, which
  // gives area 50 and perimeter 30. These records run west to east, the opposite of the LAB
  // section.
  s += Table("TEST.PAT", pat, 16,
             {E(-100) + E(40) + F("%11d%11d", 1, 0), E(50) + E(30) + F("%11d%11d", 2, 101),
              E(50) + E(30) + F("%11d%11d", 3, 102)});
  const std::vector<Item> aat = {{"FNODE#", 4, 5, -1, 50},  {"TNODE#", 4, 5, -1, 50}, {"LPOLY#", 4, 5, -1, 50},
                                 {"RPOLY#", 4, 5, -1, 50},  {"LENGTH", 4, 12, 3, 60}, {"TEST#", 4, 5, -1, 50},
                                 {"TEST-ID", 4, 5, -1, 50}, {"NAME", 12, 12, -1, 20}};
  std::vector<std::string> arcs;
  // From node, to node, left and right polygon of the three arcs, repeated from their ARC records.
  // The two must be changed together.
  const int topo[3][4] = {{1, 2, 2, 3}, {2, 1, 2, 1}, {1, 2, 3, 1}};
  for (int k = 1; k <= 3 + extraArcs; ++k) {
    // Extra arcs borrow the topology of arc 1 in the table, though their ARC records hold zeros.
    const int* t = k <= 3 ? topo[k - 1] : topo[0];
    // The length is simply k * 10, not measured: arc 3 gets 30 though its line is 20 long. The
    // numbers before the name fill exactly 80 characters, so the name begins the second line of
    // the record.
    arcs.push_back(F("%11d%11d%11d%11d", t[0], t[1], t[2], t[3]) + E(k * 10.0) + F("%11d%11d", k, k) +
                   F("%-12s", F("arc%d", k).c_str()));
  }
  s += Table("TEST.AAT", aat, 40, arcs);
  const std::vector<Item> bnd = {
      {"XMIN", 4, 12, 3, 60}, {"YMIN", 4, 12, 3, 60}, {"XMAX", 4, 12, 3, 60}, {"YMAX", 4, 12, 3, 60}};
  // The bad bounds give XMIN 10 and XMAX 0, while the Y pair stays in order.
  s += Table("TEST.BND", bnd, 16, {badBounds ? E(10) + E(0) + E(0) + E(10) : E(0) + E(0) + E(10) + E(10)});
  s += "EOI\nEOS\n";
  return s;
}

// The format is registered before each test, so that GDBOpen can find it.
struct AII : ::testing::Test {
  void SetUp() override { AIIRegister(); }
  // Gives null if the text is not accepted as a file, so callers check the handle before use and
  // close it themselves.
  FILE* Open(const std::string& name, const std::string& text) {
    WriteFile(dir.file(name), text);
    return GDBOpen(dir.file(name).c_str(), "r");
  }
  GDBLayer_t* Layer(FILE* fp, const char* description) { return LayerCalled(fp, description, true); }
  std::vector<int> Ids(GDBLayer_t* layer) { return ShapeIds(layer); }
  TempDir dir;
  IMPFatalScope trappable;
};

// A missing value gives -999, which no fixture field holds, so it fails the comparison instead of
// crashing the test. The field must be an integer one.
int Int(GDBLayer_t* layer, int id, const char* field) {
  const GDBField* v = GDBGetFieldValue(layer, id, GDBGetFieldIndex(layer, field));
  return v ? v->i : -999;
}

TEST_F(AII, TheProbeTakesExportFilesByTheirFirstSection) {
  // The accepted cases cover lower case, carriage returns, blank lines before the first section, a
  // first line with no end, and EXP 1 followed by text that names no section. An unknown section
  // word or a misspelt EXP is refused.
  struct Case {
    const char* text;
    int mine;
  } cases[] = {
      {"EXP  0 /x.e00\nARC  2\n", 1}, {"exp  0 /x.e00\r\n\r\ngrd  2\n", 1},  {"EXP  1 /x.e00 ~}ZZZ", 1},
      {"EXP  0 /x.e00\nHELLO\n", 0},  {"EXP  0 /x.e00 with no line end", 1}, {"EX  0\nARC  2\n", 0},
      {"EXP  0 /x.e00\nIFO  2\n", 1},
  };
  for (const Case& c : cases) {
    WriteFile(dir.file("p.e00"), c.text);
    const std::string path = dir.file("p.e00");
    GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
    EXPECT_EQ(AIITestOpen(probe), c.mine) << c.text;
    GDBTestInfoDestroy(probe);
  }
  // A folder also reaches the probe and must be refused.
  GDBTestInfo* folder = GDBTestInfoMarshal(dir.path().c_str(), nullptr);
  EXPECT_EQ(AIITestOpen(folder), 0);
  GDBTestInfoDestroy(folder);
}

TEST_F(AII, ACoverageShowsItsSectionsAsLayersWithTopologyAndAttributes) {
  FILE* fp = Open("test.e00", Coverage());
  ASSERT_TRUE(fp) << (imp_errstring ? imp_errstring : "");
  EXPECT_EQ(fp2type(fp), AII_FORMAT);
  GDBLayer_t* arcs = Layer(fp, "AII-Arcs Layer");
  GDBLayer_t* polygons = Layer(fp, "AII-Polygons Layer");
  GDBLayer_t* labels = Layer(fp, "AII-Labels Layer");
  GDBLayer_t* centroids = Layer(fp, "AII-Centroids Layer");
  GDBLayer_t* nodes = Layer(fp, "AII-Nodes Layer");
  ASSERT_TRUE(arcs && polygons && labels && centroids);
  // The second ARC section adds nothing.
  EXPECT_EQ(Ids(arcs), (std::vector<int>{1, 2, 3}));
  int n = 0;
  // The vertices come back in memory of the caller's own, to be released with free.
  GDBVertex* v = GDBGetVertices(arcs, 2, &n);
  ASSERT_EQ(n, 4);
  EXPECT_DOUBLE_EQ(v[1].x, 0);
  EXPECT_DOUBLE_EQ(v[1].y, 10);
  std::free(v);
  EXPECT_EQ(Int(arcs, 1, "FNODE#"), 1);
  EXPECT_EQ(Int(arcs, 1, "LPOLY#"), 2);
  EXPECT_EQ(Int(arcs, 2, "RPOLY#"), -1) << "the outside polygon is no polygon";
  // This value lies wholly on the second line of its record, so it also shows that records are
  // joined across lines.
  EXPECT_STREQ(GDBGetFieldValue(arcs, 3, GDBGetFieldIndex(arcs, "NAME"))->s, "arc3");
  EXPECT_DOUBLE_EQ(GDBGetFieldValue(arcs, 2, GDBGetFieldIndex(arcs, "LENGTH"))->d, 20);

  // Polygon and centroid ids start at 2: number 1 is the outside.
  EXPECT_EQ(Ids(polygons), (std::vector<int>{2, 3}));
  EXPECT_EQ(Ids(centroids), (std::vector<int>{2, 3}));
  const GDBField* list = GDBGetFieldValue(polygons, 3, GDBGetFieldIndex(polygons, "ArcIdList"));
  ASSERT_TRUE(list && list->l);
  // The first entry of the list is the count and the ids follow. The PAL record holds -1 and 3,
  // but the list gives the arcs without their direction.
  EXPECT_EQ(std::vector<int>(list->l + 1, list->l + 1 + list->l[0]), (std::vector<int>{1, 3}));
  EXPECT_EQ(Int(polygons, 3, "TEST-ID"), 102);
  EXPECT_EQ(GDBIsTopoLayerLinked(arcs), GDB_TOPO_ARCS);
  EXPECT_EQ(GDBIsTopoLayerLinked(polygons), GDB_TOPO_AREAS);
  ASSERT_TRUE(nodes);
  EXPECT_EQ(Ids(nodes), (std::vector<int>{1, 2}));
  // Node 2 is the upper end of the shared arc, (5, 10).
  GDBVertex* node = GDBGetVertices(nodes, 2, &n);
  ASSERT_EQ(n, 1);
  EXPECT_DOUBLE_EQ(node[0].y, 10);
  std::free(node);

  // Labels find their PAT records by label and polygon id, whatever the
  // order of the two.
  EXPECT_EQ(Ids(labels), (std::vector<int>{2, 3}));
  // Each label is judged by its own point: one west of x = 5 must carry 101 and polygon 2, the
  // other 102 and polygon 3. The test does not depend on which label gets which id.
  for (int id : {2, 3}) {
    const int labelId = Int(labels, id, "TEST-ID");
    const int polygon = Int(labels, id, "TEST#");
    GDBVertex* p = GDBGetVertices(labels, id, &n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(labelId, p[0].x < 5 ? 101 : 102) << id;
    EXPECT_EQ(polygon, p[0].x < 5 ? 2 : 3) << id;
    std::free(p);
  }

  GDBVertex lo, hi;
  GDBGetExtents(arcs, &lo, &hi);
  EXPECT_DOUBLE_EQ(hi.x, 10);
  char** meta = GDBMetaDataIO(fp, 0, GDB_SEG_VECTOR, arcs->nSegment, nullptr);
  EXPECT_STREQ(FetchAuxEntry(meta, "LAYER_TYPE"), "TOPO_ARCS");
  EXPECT_STREQ(FetchAuxEntry(meta, "Length_FieldId"), "LENGTH");
  DestroyStringList(meta);
  GDBClose(fp);
}

TEST_F(AII, ArcsAreReachedBackwardsThroughTheirRecordedPositions) {
  FILE* fp = Open("many.e00", Coverage(90));
  ASSERT_TRUE(fp);
  GDBLayer_t* arcs = Layer(fp, "AII-Arcs Layer");
  ASSERT_TRUE(arcs);
  EXPECT_EQ(GDBGetNumShapes(arcs), 93);
  // The list of open files gives its first entry, and the assertion makes sure that this is the
  // file just opened before its reader is looked at.
  AIIFileInfo* f = AIIOpenFiles();
  ASSERT_EQ(f->handle, fp);
  int n = 0;
  // Only the reader's new place matters here, so the vertices are dropped at once.
  std::free(GDBGetVertices(arcs, 81, &n));
  const int lineAfter80 = f->reader.line;
  // Arc 37 after arc 80 starts at the recorded arc 31 (record 30), so
  // that fewer lines are read than from the section's start.
  AIISeek(f, 0);
  GDBVertex* v = GDBGetVertices(arcs, 37, &n);
  ASSERT_EQ(n, 3);
  // Arc 37 is extra arc 33, since 4 + 33 = 37, so it starts at x = 53.
  EXPECT_DOUBLE_EQ(v[0].x, 20 + 33);
  std::free(v);
  EXPECT_GT(f->reader.line, 30 * 3);
  EXPECT_LT(f->reader.line, lineAfter80);
  EXPECT_EQ(Int(arcs, 37, "TEST-ID"), 37);
  GDBClose(fp);
}

TEST_F(AII, BoundsInTheWrongOrderAreNotTaken) {
  FILE* fp = Open("bad.e00", Coverage(0, true));
  ASSERT_TRUE(fp);
  ASSERT_TRUE(Layer(fp, "AII-Arcs Layer"));
  // The arcs still open as a layer; only the bounds are dropped, and the projection below falls
  // back to origin 0 and pixel size 1.
  EXPECT_EQ(AIIOpenFiles()->boundsValid, 0);
  ProjInfo_t proj;
  GDBProjectionIO(fp, 0, &proj);
  EXPECT_DOUBLE_EQ(proj.ul_x, 0);
  EXPECT_DOUBLE_EQ(proj.pixel_x, 1);
  GDBClose(fp);
}

std::string Grid(int type, const std::vector<double>& values, int columns, int rows) {
  std::string s = "EXP  0 /tmp/G.E00\nGRD  2\n";
  s += F("%10d%10d%10d", columns, rows, type) + E(-9999) + "\n";
  // Cell size, then the lower left corner, then the upper right one. With 7 columns and 3 rows of
  // size 2 the last is (114, 206).
  s += E(2) + E(2) + "\n" + E(100) + E(200) + "\n" + E(100 + 2.0 * columns) + E(200 + 2.0 * rows) + "\n";
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const double v = values[static_cast<size_t>(r * columns + c)];
      // Integer cells are cut towards zero, so -16.75 is written as -16. The test below makes the
      // same cut in what it expects.
      s += type == 2 ? E(v) : F("%14d", static_cast<int>(v));
      // Five cells go on a line and each grid row starts a new one, so 7 columns take lines of 5
      // and 2.
      if (c % 5 == 4 || c == columns - 1) s += "\n";
    }
  }
  return s + "EOG\nEOS\n";
}

TEST_F(AII, AGridIsOneChannelOfItsCellType) {
  std::vector<double> values;
  // Negative values and quarters let the test tell real cells from integer ones, and all 21 values
  // differ.
  for (int i = 0; i < 7 * 3; ++i) values.push_back(i * 3 - 20 + (i % 2 ? 0.25 : 0));
  for (int type : {1, 2}) {
    SCOPED_TRACE(type);
    FILE* fp = Open("g.e00", Grid(type, values, 7, 3));
    ASSERT_TRUE(fp) << (imp_errstring ? imp_errstring : "");
    int x = 0, y = 0, c = 0;
    GDBSizeInfo(fp, &x, &y, &c);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 3);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(GDBChanType(fp, 1), type == 2 ? 4 : 2);
    EXPECT_EQ(GDBSegNext(fp, GDB_SEG_VECTOR, 0), -1) << "a grid has no vector layers";
    std::vector<float> row(7 * 3);
    const int channel = 1;
    GDBRealChanIO(fp, 0, 0, 0, 7, 3, row.data(), 7, 3, 1, &channel);
    for (int i = 0; i < 21; ++i)
      EXPECT_FLOAT_EQ(row[static_cast<size_t>(i)],
                      type == 2 ? values[static_cast<size_t>(i)] : static_cast<int>(values[static_cast<size_t>(i)]))
          << i;
    ProjInfo_t proj;
    GDBProjectionIO(fp, 0, &proj);
    EXPECT_DOUBLE_EQ(proj.ul_x, 100);
    // The origin is the top left corner, though the file gives the lower left: 200 + 3 * 2 = 206.
    // Rows run down, so the pixel height is negative.
    EXPECT_DOUBLE_EQ(proj.ul_y, 206);
    EXPECT_DOUBLE_EQ(proj.pixel_y, -2);
    char** meta = GDBMetaDataIO(fp, 0, GDB_LAYERTYPE_IMAGE, 1, nullptr);
    EXPECT_STREQ(FetchAuxEntry(meta, "NO_DATA_VALUE"), "-9999");
    DestroyStringList(meta);
    GDBClose(fp);
  }
}

TEST_F(AII, TheCoverageReadsAsGdalsReaderReadsIt) {
  if (CommandOutput("ogrinfo --formats 2>/dev/null").find("AVCE00") == std::string::npos)
    GTEST_SKIP() << "ogrinfo with the AVCE00 reader is not installed";
  // GDAL's reader reads a second ARC section on, so the fixture has one.
  WriteFile(dir.file("test.e00"), Coverage(5, false, false));
  // Only the summaries are asked for, and error output is kept so that a failed check shows it.
  const std::string out = CommandOutput("ogrinfo -ro -al -so '" + dir.file("test.e00") + "' 2>&1");
  FILE* fp = GDBOpen(dir.file("test.e00").c_str(), "r");
  ASSERT_TRUE(fp);
  GDBLayer_t* arcs = Layer(fp, "AII-Arcs Layer");
  GDBLayer_t* labels = Layer(fp, "AII-Labels Layer");
  GDBLayer_t* polygons = Layer(fp, "AII-Polygons Layer");
  ASSERT_TRUE(arcs && labels && polygons);
  // The expected counts come from our own reader, so the two readers are compared with each other
  // and not with fixed numbers.
  EXPECT_NE(out.find("Layer name: PAL\nGeometry: Polygon\nFeature Count: " + std::to_string(Ids(polygons).size())),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Layer name: ARC\nGeometry: Line String\nFeature Count: " + std::to_string(GDBGetNumShapes(arcs))),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Layer name: LAB\nGeometry: Point\nFeature Count: " + std::to_string(Ids(labels).size())),
            std::string::npos)
      << out;
  GDBClose(fp);
}

}  // namespace

}  // namespace aiiread_test
