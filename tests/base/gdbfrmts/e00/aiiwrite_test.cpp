// Writing E00 files: arcs split into records of at most 500 vertices with the later arc numbers shifted, single
// precision, text and label layers, whole topologies, and the closing tables, read back by our reader and by GDAL's
// AVCE00 reader.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/topo/topoarea.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdb/vector/vectorcopy.h"
#include "base/gdbfrmts/e00/aii.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "layerwalk.h"
#include "testsupport.h"

namespace aiiwrite_test {

namespace {

struct AIIWrite : ::testing::Test {
  // The second format is the native one, in which the topology tests build their source layers.
  void SetUp() override {
    AIIRegister();
    IDBRegister();
  }
  TempDir dir;
  IMPFatalScope trappable;
};

GDBLayer_t* LayerOf(FILE* fp, const char* description) { return LayerCalled(fp, description, true); }

// Writes shapes of the given vertex lists, each with a name and a class.
void WriteShapes(GDBLayer_t* layer, const std::vector<std::vector<GDBVertex>>& shapes) {
  // The index is negative if the layer lacks the field, so layers with only one of the two can use
  // this helper too.
  const int name = GDBGetFieldIndex(layer, "NAME");
  const int klass = GDBGetFieldIndex(layer, "CLASS");
  for (size_t k = 0; k < shapes.size(); ++k) {
    // The ids must run from 1, since the tests find shape k + 1 by its place in the list. A failed
    // assertion leaves only this helper, not the calling test.
    const int id = GDBCreateShape(layer, -1);
    ASSERT_EQ(id, static_cast<int>(k + 1));
    GDBShape* s = GDBShapeAlloc(layer);
    s->nVertices = static_cast<int>(shapes[k].size());
    // The shape gets its own copy of the vertices, because it is freed at the end of each round
    // while the caller's list lives on.
    s->pasVertices = shapes[k].empty() ? nullptr : GDBVertexCopy(shapes[k].data(), s->nVertices);
    if (name >= 0) {
      // The string that came with the new shape is released before another takes its place, or it
      // would leak.
      std::free(s->pasRecord[name].s);
      s->pasRecord[name].s = _HString(("road " + std::to_string(k + 1)).c_str());
    }
    if (klass >= 0) s->pasRecord[klass].i = static_cast<int>(10 * (k + 1));
    GDBSetShape(layer, id, s);
    GDBShapeFree(layer, s);
  }
}

// A zigzag with x going up by 1 and y switching by 1, so each segment is the square root of 2 long
// and the last x is n - 1. A single vertex gives no line at all.
std::vector<GDBVertex> Line(int n, double y) {
  std::vector<GDBVertex> v;
  for (int i = 0; i < n; ++i) v.push_back({static_cast<double>(i), y + (i % 2), 0});
  return v;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST_F(AIIWrite, ALongArcIsSplitAndLaterArcsMoveUpReadBackByBothReaders) {
  const std::string path = dir.file("roads.e00");
  Warnings warnings;
  {
    // The block closes the file before the text is read, since the warning and the closing tables
    // are there only after the close.
    FILE* fp = GDBCreate(AII_FORMAT, path.c_str(), 512, 512, 0, 1, "");
    ASSERT_TRUE(fp) << (imp_errstring ? imp_errstring : "");
    GDBLayer_t* layer = GDBCreateLayer(fp, "roads", "Roads", "ARC");
    ASSERT_TRUE(layer);
    ASSERT_GE(GDBAddField(layer, "NAME", GDB_FIELD_STRING, nullptr, "%12s"), 0);
    ASSERT_GE(GDBAddField(layer, "CLASS", GDB_FIELD_INTEGER, nullptr), 0);
    // The four shapes are a plain arc, one vertex more than a record may hold, an arc whose number
    // must move up, and a single point that cannot be an arc.
    WriteShapes(layer, {Line(2, 0), Line(501, 100), Line(3, 200), Line(1, 300)});
    GDBClose(fp);
  }
  ASSERT_EQ(warnings.seen.size(), 1u);
  EXPECT_NE(warnings.seen[0].find("1 shapes not written to arc layer"), std::string::npos) << warnings.seen[0];

  const std::string text = ReadFile(path);
  const std::vector<std::string> lines = Lines(text);
  // The section number 3 marks double precision, which is used when no option asks for single.
  EXPECT_EQ(lines[1], "ARC  3");
  // The columns are arc number, user id, from node, to node, left polygon, right polygon and
  // vertex count. Without topology the nodes and polygons are 0.
  EXPECT_EQ(lines[2], "         1         1         0         0         0         0         2");
  EXPECT_EQ(lines[3].size(), 42u) << "one vertex of 21-character numbers per line";
  // The first piece takes the full 500 vertices and ends at node 1, which is made up for the
  // split.
  EXPECT_NE(text.find("\n         2         2         0         1         0         0       500\n"), std::string::npos);
  // The second piece keeps user id 2 but has arc number 3, and starts at node 1. It has 2 vertices
  // since the one at the cut is repeated: 500 + 2 - 1 = 501.
  EXPECT_NE(text.find("\n         3         2         1         0         0         0         2\n"), std::string::npos);
  // The third shape becomes arc 4 but keeps 3 as its user id.
  EXPECT_NE(text.find("\n         4         3         0         0         0         0         3\n"), std::string::npos);
  // Seven standard items and the two added fields make 9. The record length is six integers of 4,
  // a length of 8, a name of 12 and a class of 4, which is 48. The table has one record for each
  // piece.
  EXPECT_NE(text.find("\nROADS.AAT                       XX   9   9  48         4\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nROADS.BND "), std::string::npos);
  EXPECT_EQ(lines.back(), "EOS");

  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_TRUE(fp);
  GDBLayer_t* arcs = LayerOf(fp, "AII-Arcs Layer");
  ASSERT_TRUE(arcs);
  EXPECT_EQ(GDBGetNumShapes(arcs), 4);
  int a = 0, b = 0;
  GDBVertex* first = GDBGetVertices(arcs, 2, &a);
  GDBVertex* second = GDBGetVertices(arcs, 3, &b);
  ASSERT_EQ(a, 500);
  ASSERT_EQ(b, 2);
  EXPECT_DOUBLE_EQ(first[499].x, second[0].x) << "the pieces share a vertex";
  // The source line ends at x = 500, so the second piece runs from 499 to 500.
  EXPECT_DOUBLE_EQ(second[1].x, 500);
  std::free(first);
  std::free(second);
  EXPECT_STREQ(GDBGetFieldValue(arcs, 4, GDBGetFieldIndex(arcs, "NAME"))->s, "road 3");
  // Both pieces carry the attributes of the shape they came from, so arc 3 still has the class of
  // shape 2.
  EXPECT_EQ(GDBGetFieldValue(arcs, 3, GDBGetFieldIndex(arcs, "CLASS"))->i, 20);
  EXPECT_EQ(GDBGetFieldValue(arcs, 4, GDBGetFieldIndex(arcs, "ROADS-ID"))->i, 3);
  // The length is that of the piece alone, one zigzag segment, not of the whole source line.
  EXPECT_NEAR(GDBGetFieldValue(arcs, 3, GDBGetFieldIndex(arcs, "LENGTH"))->d, std::sqrt(2.0), 1e-9);
  GDBClose(fp);

  if (CommandOutput("ogrinfo --formats 2>/dev/null").find("AVCE00") == std::string::npos)
    GTEST_SKIP() << "ogrinfo with the AVCE00 reader is not installed";
  const std::string out = CommandOutput("ogrinfo -ro -al '" + path + "' 2>&1");
  EXPECT_NE(out.find("Layer name: ARC\nGeometry: Line String\nFeature Count: 4"), std::string::npos) << out;
  EXPECT_NE(out.find("NAME (String) = road 3"), std::string::npos) << out;
  // The class 30 belongs to the third shape, so the other reader also finds the right record after
  // the shift.
  EXPECT_NE(out.find("CLASS (Integer) = 30"), std::string::npos) << out;
}

TEST_F(AIIWrite, SingleOnlyHeadersEndInTwoAndCoordinatesTakeFourteenCharacters) {
  const std::string path = dir.file("pts.e00");
  {
    FILE* fp = GDBCreate(AII_FORMAT, path.c_str(), 512, 512, 0, 1, "SINGLEONLY");
    ASSERT_TRUE(fp);
    GDBLayer_t* layer = GDBCreateLayer(fp, "points", "Points", "");
    ASSERT_TRUE(layer);
    ASSERT_GE(GDBAddField(layer, "CLASS", GDB_FIELD_INTEGER, nullptr), 0);
    // Two shapes of one vertex each, which are written as labels.
    WriteShapes(layer, {{{1.5, -2.25, 0}}, {{3, 4, 0}}});
    GDBClose(fp);
  }
  const std::vector<std::string> lines = Lines(ReadFile(path));
  int headers = 0;
  for (const std::string& l : lines) {
    // A section header is six characters: three letters, two blanks and the precision digit. Lines
    // such as EOI are shorter and are not counted.
    if (l.size() == 6 && l.compare(3, 2, "  ") == 0 && std::isupper(static_cast<unsigned char>(l[0]))) {
      ++headers;
      EXPECT_EQ(l.back(), '2') << l;
    }
  }
  EXPECT_GE(headers, 4);  // LAB, TOL, SIN, IFO
  ASSERT_GT(lines.size(), 3u);
  EXPECT_EQ(lines[1], "LAB  2");
  // Label id, polygon 0 and the point. The minus sign takes the sign column, so the two numbers
  // touch.
  EXPECT_EQ(lines[2], "         1         0 1.5000000E+00-2.2500000E+00");
  // The second line of a label holds two more points, which is four numbers of 14 characters.
  EXPECT_EQ(lines[3].size(), 56u);

  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_TRUE(fp);
  GDBLayer_t* labels = LayerOf(fp, "AII-Labels Layer");
  ASSERT_TRUE(labels);
  EXPECT_EQ(GDBGetNumShapes(labels), 2);
  EXPECT_EQ(GDBGetFieldValue(labels, 2, GDBGetFieldIndex(labels, "CLASS"))->i, 20);
  GDBClose(fp);
}

TEST_F(AIIWrite, ATextOfTwoVerticesIsNotWrittenAndCounted) {
  const std::string path = dir.file("text.e00");
  Warnings warnings;
  {
    FILE* fp = GDBCreate(AII_FORMAT, path.c_str(), 512, 512, 0, 1, "");
    ASSERT_TRUE(fp);
    GDBLayer_t* layer = GDBCreateLayer(fp, "notes", "Notes", "");
    ASSERT_TRUE(layer);
    ASSERT_GE(GDBAddField(layer, "TextString", GDB_FIELD_STRING, nullptr), 0);
    ASSERT_GE(GDBAddField(layer, "TextHeight", GDB_FIELD_DOUBLE, nullptr), 0);
    // Naming the string and height fields makes this a text layer; the points of the test before,
    // with no such fields, went out as labels.
    GDBSetTextField(layer, "TextString");
    GDBSetHeightField(layer, "TextHeight");
    for (int k = 0; k < 2; ++k) {
      const int id = GDBCreateShape(layer, -1);
      GDBShape* s = GDBShapeAlloc(layer);
      // The first text has one vertex and is kept. The second has two and must be left out and
      // counted.
      std::vector<GDBVertex> v = k == 0 ? std::vector<GDBVertex>{{7, 8, 0}} : Line(2, 0);
      s->nVertices = static_cast<int>(v.size());
      s->pasVertices = GDBVertexCopy(v.data(), s->nVertices);
      // Record entries 0 and 1 are the string and the height, in the order the fields were added
      // above. The old string is released first.
      std::free(s->pasRecord[0].s);
      s->pasRecord[0].s = _HString(k == 0 ? "Town hall" : "lost");
      s->pasRecord[1].d = 2.5;
      GDBSetShape(layer, id, s);
      GDBShapeFree(layer, s);
    }
    GDBClose(fp);
  }
  ASSERT_EQ(warnings.seen.size(), 1u);
  EXPECT_NE(warnings.seen[0].find("1 shapes not written to text layer"), std::string::npos) << warnings.seen[0];
  // A text layer has no table: the bounds and tics still sit in an INFO
  // section of their own.
  const std::string written = ReadFile(path);
  // The table is named after the file, not after the layer, which is called notes.
  EXPECT_NE(written.find("\nIFO  3\nTEXT.BND "), std::string::npos) << written;
  EXPECT_NE(written.find("\nEOI\nEOS\n"), std::string::npos);
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_TRUE(fp);
  GDBLayer_t* text = LayerOf(fp, "AII-Text Layer");
  ASSERT_TRUE(text);
  EXPECT_EQ(GDBGetNumShapes(text), 1);
  EXPECT_STREQ(GDBGetFieldValue(text, 1, GDBGetFieldIndex(text, "TextString"))->s, "Town hall");
  EXPECT_DOUBLE_EQ(GDBGetFieldValue(text, 1, GDBGetFieldIndex(text, "TextHeight"))->d, 2.5);
  int n = 0;
  GDBVertex* v = GDBGetVertices(text, 1, &n);
  ASSERT_EQ(n, 1) << "the repeated point is one vertex";
  EXPECT_DOUBLE_EQ(v[0].y, 8);
  std::free(v);
  GDBClose(fp);
}

TEST_F(AIIWrite, NumbersTakeASignColumnAndTwoExponentDigits) {
  // A positive number gets a blank where a negative one has its sign, so both take 14 characters.
  EXPECT_EQ(_AIIFormatDouble("%1.7E", 123.0), " 1.2300000E+02");
  EXPECT_EQ(_AIIFormatDouble("%1.7E", -0.5), "-5.0000000E-01");
  // Fourteen decimals normally give 21 characters. An exponent of three digits cannot be
  // shortened, so the number grows to 22.
  EXPECT_EQ(_AIIFormatDouble("%1.14E", 1e-300).size(), 22u);
}

TEST_F(AIIWrite, CreationRefusesAnExistingFileAndUnknownOptions) {
  // Even a file that holds no E00 data blocks the creation.
  WriteFile(dir.file("there.e00"), "x");
  EXPECT_EQ(GDBCreate(AII_FORMAT, dir.file("there.e00").c_str(), 512, 512, 0, 1, ""), nullptr);
  FILE* fp = GDBCreate(AII_FORMAT, dir.file("new.e00").c_str(), 512, 512, 0, 1, "");
  ASSERT_TRUE(fp);
  // A refused option leaves the file open with no layer, so the valid request below still
  // succeeds.
  EXPECT_EQ(GDBCreateLayer(fp, "x", "", "POLYGON"), nullptr);
  EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find("Illegal file creation option: POLYGON"),
            std::string::npos);
  GDBLayer_t* layer = GDBCreateLayer(fp, "x", "", "POINT");
  ASSERT_TRUE(layer);
  EXPECT_EQ(GDBCreateLayer(fp, "y", "", ""), nullptr) << "the format holds one layer";
  GDBClose(fp);
}

// Two squares (0, 0)-(10, 10) and (10, 0)-(20, 10) sharing the arc x = 10
// in a native file's topology; with `long` the eastern square's outer arc,
// added first, has 601 vertices and is written in two records.
struct Squares {
  FILE* fp = nullptr;
  // These stay null until the step that makes them has succeeded. The areas are set last, so
  // testing them tells whether the whole build worked.
  GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
};

// The caller closes the file handle, which may be set even when a later step failed.
Squares MakeSquares(const std::string& path, bool longArc) {
  Squares t;
  t.fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
  if (!t.fp) return t;
  // Creates the three linked layers and returns the arc layer. The node and area layers are
  // fetched from it once all arcs are in.
  t.arcs = GDBCreateTopoLayers(t.fp, "", 1, "", 1, "");
  if (!t.arcs) return t;
  std::vector<GDBVertex> east = {{10, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}};
  if (longArc) {
    east = {{10, 0, 0}};
    // One start, 597 points along the bottom edge and three corners make 601 vertices. The last of
    // the 597 lies at about 19.98, short of the corner at 20, so no vertex is repeated.
    for (int k = 1; k <= 597; ++k) east.push_back({10 + 10.0 * k / 598, 0, 0});
    east.push_back({20, 0, 0});
    east.push_back({20, 10, 0});
    east.push_back({10, 10, 0});
  }
  // The east arc goes first so that its split shifts the numbers of all the arcs after it. The
  // third line is the shared side.
  const std::vector<std::vector<GDBVertex>> lines = {
      east, {{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 10, 0}}, {{10, 10, 0}, {0, 10, 0}, {0, 0, 0}}};
  for (const auto& line : lines)
    if (GDBAddTopoArc(t.arcs, static_cast<int>(line.size()), line.data()) == -1) return t;
  GDBGetTopoLayers(t.arcs, nullptr, &t.nodes, &t.areas);
  return t;
}

int Value(GDBLayer_t* layer, int id, const char* field) {
  const GDBField* v = GDBGetFieldValue(layer, id, GDBGetFieldIndex(layer, field));
  return v ? v->i : -999;
}

std::string Upper(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char may have.
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

TEST_F(AIIWrite, ATopologyOfTwoSquaresReadsBackWithItsPolygonsThroughBothReaders) {
  struct Case {
    const char* name;
    bool longArc;
    // The long arc needs a second record, so its case has five arcs where the others have four.
    int arcs;  // records in the file
    const char* options;
  } cases[] = {{"plain", false, 4, ""}, {"split", true, 5, ""}, {"single", false, 4, "SINGLEONLY"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    const char digit = *c.options ? '2' : '3';
    Squares t = MakeSquares(dir.file(name + ".zyq"), c.longArc);
    ASSERT_TRUE(t.areas) << (imp_errstring ? imp_errstring : "");
    ASSERT_EQ(GDBGetNumShapes(t.areas), 2);
    // Nodes lie at (10, 0) and (10, 10), and also at (0, 0), where two arcs of the west square
    // meet.
    ASSERT_EQ(GDBGetNumShapes(t.nodes), 3);
    const std::string path = dir.file(name + ".e00");
    FILE* out = GDBCreate(AII_FORMAT, path.c_str(), 512, 512, 0, 1, c.options);
    ASSERT_TRUE(out);
    GDBLayer_t *newArcs = nullptr, *newNodes = nullptr, *newAreas = nullptr;
    ASSERT_EQ(GDBCopyTopoLayers(out, t.arcs, &newArcs, "", t.nodes, &newNodes, "", t.areas, &newAreas, "", nullptr), 1)
        << (imp_errstring ? imp_errstring : "");
    ASSERT_TRUE(newArcs && newNodes && newAreas);
    EXPECT_STREQ(newAreas->pszName, "Topo");
    // The refusal returns 0 and must not spoil the topology already written, which is read back
    // below.
    EXPECT_EQ(AIIWriteTopology(out, t.arcs, nullptr, "", t.areas, nullptr, "", t.nodes, nullptr, "", nullptr), 0)
        << "a file with layers takes no second topology";
    GDBClose(out);
    GDBClose(t.fp);

    const std::string text = ReadFile(path);
    for (const char* section : {"ARC", "PAL", "CNT", "LAB"})
      EXPECT_NE(text.find("\n" + std::string(section) + "  " + digit + "\n"), std::string::npos) << section;
    for (const char* table : {".AAT ", ".PAT ", ".NAT "})
      EXPECT_NE(text.find("\n" + Upper(name) + table), std::string::npos) << table;

    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_TRUE(fp);
    // The refusal must come before any layer is looked at, since all of them are null here.
    EXPECT_EQ(AIIWriteTopology(fp, nullptr, nullptr, "", nullptr, nullptr, "", nullptr, nullptr, "", nullptr), 0)
        << "a file open for reading is not written";
    GDBLayer_t* arcs = LayerOf(fp, "AII-Arcs Layer");
    GDBLayer_t* polygons = LayerOf(fp, "AII-Polygons Layer");
    GDBLayer_t* centroids = LayerOf(fp, "AII-Centroids Layer");
    GDBLayer_t* labels = LayerOf(fp, "AII-Labels Layer");
    ASSERT_TRUE(arcs && polygons && centroids && labels);
    ASSERT_EQ(GDBGetNumShapes(arcs), c.arcs);
    // Every arc has a polygon of a square on at least one side and the
    // outside (read as none) or the other square on the other; the nodes at one place
    // have one number, the pieces of the split arc a new one between them.
    std::map<int, std::set<int>> bordering;
    std::map<std::pair<double, double>, int> nodeAt;
    int shared = 0;
    for (int id : ShapeIds(arcs)) {
      const int left = Value(arcs, id, "LPOLY#"), right = Value(arcs, id, "RPOLY#");
      EXPECT_NE(left, right) << "arc " << id;
      EXPECT_TRUE((left == -1 || left == 2 || left == 3) && (right == -1 || right == 2 || right == 3))
          << left << " " << right;
      if (left > 1 && right > 1) ++shared;
      bordering[left].insert(id);
      bordering[right].insert(id);
      int n = 0;
      GDBVertex* v = GDBGetVertices(arcs, id, &n);
      ASSERT_GE(n, 2);
      const int ends[2] = {Value(arcs, id, "FNODE#"), Value(arcs, id, "TNODE#")};
      const GDBVertex at[2] = {v[0], v[n - 1]};
      for (int k = 0; k < 2; ++k) {
        // Insert keeps the number first seen at a place, so a later arc end at the same place with
        // another number shows up as a difference.
        auto [it, added] = nodeAt.insert({{at[k].x, at[k].y}, ends[k]});
        EXPECT_EQ(it->second, ends[k]) << "node at " << at[k].x << " " << at[k].y;
        EXPECT_GE(ends[k], 1);
      }
      std::free(v);
    }
    EXPECT_EQ(shared, 1) << "one arc between the squares";
    // Splitting the long arc adds one node to the three of the source topology.
    EXPECT_EQ(nodeAt.size(), c.longArc ? 4u : 3u);

    EXPECT_EQ(ShapeIds(polygons), std::vector<int>({2, 3}));
    std::set<double> easting;
    for (int p : {2, 3}) {
      const GDBField* list = GDBGetFieldValue(polygons, p, GDBGetFieldIndex(polygons, "ArcIdList"));
      ASSERT_TRUE(list && list->l);
      std::set<int> listed(list->l + 1, list->l + 1 + list->l[0]);
      // Entries of -1 are no arc ids and are dropped before the comparison.
      listed.erase(-1);
      EXPECT_EQ(listed, bordering[p]) << "polygon " << p;
      const GDBField* area = GDBGetFieldValue(polygons, p, GDBGetFieldIndex(polygons, "AREA"));
      const GDBField* perimeter = GDBGetFieldValue(polygons, p, GDBGetFieldIndex(polygons, "PERIMETER"));
      ASSERT_TRUE(area && perimeter);
      // Both squares are 10 by 10, so area 100 and perimeter 40 hold for each, also when one side
      // is made of two records.
      EXPECT_NEAR(area->d, 100, 1e-9);
      EXPECT_NEAR(perimeter->d, 40, 1e-9);
      // Centroids and labels both have the polygon's number as their id, so one index serves for
      // both layers.
      for (GDBLayer_t* points : {centroids, labels}) {
        int n = 0;
        GDBVertex* v = GDBGetVertices(points, p, &n);
        ASSERT_EQ(n, 1);
        // The remainder by 10 moves the east square onto the west one, so one test serves both.
        // The point must lie at least half a unit inside each edge.
        EXPECT_TRUE(v[0].y > 0.5 && v[0].y < 9.5 && std::fmod(v[0].x, 10) > 0.5 && std::fmod(v[0].x, 10) < 9.5)
            << v[0].x << " " << v[0].y;
        // The west square gives 0 and the east one 1. Two points in the same square would leave a
        // single entry in the set.
        if (points == centroids) easting.insert(std::floor(v[0].x / 10));
        std::free(v);
      }
    }
    EXPECT_EQ(easting, std::set<double>({0, 1})) << "one centroid in each square";
    GDBClose(fp);

    if (CommandOutput("ogrinfo --formats 2>/dev/null").find("AVCE00") == std::string::npos)
      GTEST_SKIP() << "ogrinfo with the AVCE00 reader is not installed";
    const std::string oracle = CommandOutput("ogrinfo -ro -al " + ShellWord(path) + " 2>&1");
    EXPECT_EQ(oracle.find("ERROR"), std::string::npos) << oracle;
    EXPECT_NE(oracle.find("Layer name: ARC\nGeometry: Line String\nFeature Count: " + std::to_string(c.arcs)),
              std::string::npos)
        << oracle;
    // The outside polygon is not one of its features.
    EXPECT_NE(oracle.find("Layer name: PAL\nGeometry: Polygon\nFeature Count: 2"), std::string::npos) << oracle;
    // The ring is left open in this text because the long arc puts many more vertices after (20,
    // 0). The west ring below is the same in every case and is compared whole.
    EXPECT_NE(oracle.find("POLYGON ((10 0,10 10,20 10,20 0,"), std::string::npos) << oracle;
    EXPECT_NE(oracle.find("POLYGON ((10 0,10 10,0 10,0 0,10 0))"), std::string::npos) << oracle;
    EXPECT_NE(oracle.find("Layer name: LAB\nGeometry: Point\nFeature Count: 2"), std::string::npos) << oracle;
  }
}

// The sections from the first ARC line up to TOL, without the record of
// the outside polygon (of a double-precision file), whose rings may start
// anywhere.
std::string Sections(const std::string& text) {
  // The piece starts at the newline before ARC and ends before the one at TOL, so the tolerances
  // and the tables are not compared.
  const size_t from = text.find("\nARC  "), to = text.find("\nTOL  ");
  if (from == std::string::npos || to == std::string::npos) return "";
  std::string out = text.substr(from, to - from);
  const size_t pal = out.find("\nPAL  3\n");
  if (pal == std::string::npos) return "";
  // The section header with its two newlines is 8 characters, which leads to the arc count of the
  // first record, that of the outside.
  const size_t record = pal + 8;
  size_t end = record;
  // In double precision the count and the bounds take two lines, and the arcs follow two to a
  // line. Four arcs give 2 + 5 / 2 = 4 lines to remove.
  for (int k = 0; k < 2 + (std::atoi(out.c_str() + record) + 1) / 2 && end != std::string::npos; ++k)
    end = out.find('\n', end) + 1;
  return out.erase(record, end - record);
}

TEST_F(AIIWrite, ATopologyReadFromAnE00FileIsWrittenAgainAsItWas) {
  // The long arc is used so that the second export starts from arcs that have already been split.
  Squares t = MakeSquares(dir.file("first.zyq"), true);
  ASSERT_TRUE(t.areas);
  const std::string first = dir.file("first.e00"), second = dir.file("second.e00");
  FILE* out = GDBCreate(AII_FORMAT, first.c_str(), 512, 512, 0, 1, "");
  ASSERT_EQ(GDBCopyTopoLayers(out, t.arcs, nullptr, "", t.nodes, nullptr, "", t.areas, nullptr, "", nullptr), 1);
  // The first file must be closed before it is opened for reading, since the close writes its last
  // part.
  GDBClose(out);
  GDBClose(t.fp);
  FILE* fp = GDBOpen(first.c_str(), "r");
  ASSERT_TRUE(fp);
  GDBLayer_t *arcs = LayerOf(fp, "AII-Arcs Layer"), *nodes = nullptr, *areas = nullptr;
  ASSERT_TRUE(arcs);
  // The node and area layers are found through the arc layer, as they are for a native file, so
  // the same copy function serves both kinds of source.
  ASSERT_EQ(GDBGetTopoLayers(arcs, nullptr, &nodes, &areas), 1);
  ASSERT_TRUE(nodes && areas);
  out = GDBCreate(AII_FORMAT, second.c_str(), 512, 512, 0, 1, "");
  ASSERT_EQ(GDBCopyTopoLayers(out, arcs, nullptr, "", nodes, nullptr, "", areas, nullptr, "", nullptr), 1)
      << (imp_errstring ? imp_errstring : "");
  GDBClose(out);
  GDBClose(fp);
  const std::string written = Sections(ReadFile(first));
  // With the outside removed, the first record must be the east square: 3 arcs, which are the two
  // pieces and the shared side, and a lowest x of 10. This also checks that the right number of
  // lines was cut out.
  ASSERT_NE(written.find("\nPAL  3\n         3 1.0"), std::string::npos) << "the eastern square follows";
  EXPECT_EQ(Sections(ReadFile(second)), written)
      << "the split arc comes back as two arcs, the outside as no polygon of the layer";
}

TEST_F(AIIWrite, APolygonWhoseArcsDoNotCloseIsAnErrorNamingIt) {
  Squares t = MakeSquares(dir.file("open.zyq"), false);
  ASSERT_TRUE(t.areas);
  // The first area keeps only one of its arcs.
  const int area = GDBGetFirst(t.areas);
  GDBShape* shape = GDBGetShape(t.areas, area);
  ASSERT_TRUE(shape);
  // The list is taken by reference to the pointer inside the shape, so the change below is part of
  // what is stored back.
  int32_t*& list = shape->pasRecord[t.areas->psTopo->nAreaArcListField].l;
  ASSERT_TRUE(list && list[0] > 1);
  // Only the count is lowered; the memory stays as it is. One arc of a square cannot close a ring.
  list[0] = 1;
  GDBSetShape(t.areas, area, shape);
  GDBShapeFree(t.areas, shape);
  FILE* out = GDBCreate(AII_FORMAT, dir.file("open.e00").c_str(), 512, 512, 0, 1, "");
  ASSERT_TRUE(out);
  // The copy fails as a whole with 0, and the message names the polygon by its id in the source
  // layer.
  EXPECT_EQ(GDBCopyTopoLayers(out, t.arcs, nullptr, "", t.nodes, nullptr, "", t.areas, nullptr, "", nullptr), 0);
  EXPECT_NE(std::string(imp_errstring ? imp_errstring : "")
                .find("Area layer has inconsistent topology in polygon " + std::to_string(area)),
            std::string::npos)
      << (imp_errstring ? imp_errstring : "");
  GDBClose(out);
  GDBClose(t.fp);
}

// The fractions the export reports through the topology copy, in order.
std::vector<double> gReported;

void Report(double fraction) { gReported.push_back(fraction); }

TEST_F(AIIWrite, TheExportReportsProgressInTheSharesOfArcsAreasAndNodes) {
  // A row of ten unit squares: 31 arcs, 10 areas and 22 nodes, so a report
  // comes every second shape.
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, dir.file("row.zyq").c_str(), 8, 8, 1, 1, "BAND");
  ASSERT_TRUE(fp);
  GDBLayer_t* arcs = GDBCreateTopoLayers(fp, "", 1, "", 1, "");
  ASSERT_TRUE(arcs);
  // Eleven upright sides and ten pairs of edges make 11 + 20 = 31 arcs, and two nodes on each side
  // make 22.
  for (int x = 0; x <= 10; ++x) {
    const GDBVertex side[2] = {{double(x), 0, 0}, {double(x), 1, 0}};
    ASSERT_NE(GDBAddTopoArc(arcs, 2, side), -1);
    for (double y : {0.0, 1.0}) {
      const GDBVertex edge[2] = {{double(x), y, 0}, {x + 1.0, y, 0}};
      // The last side has no square to its right, so no edges start there.
      if (x < 10) ASSERT_NE(GDBAddTopoArc(arcs, 2, edge), -1);
    }
  }
  GDBLayer_t *nodes = nullptr, *areas = nullptr;
  GDBGetTopoLayers(arcs, nullptr, &nodes, &areas);
  ASSERT_TRUE(nodes && areas);
  ASSERT_EQ(GDBGetNumShapes(arcs), 31);
  ASSERT_EQ(GDBGetNumShapes(areas), 10);
  ASSERT_EQ(GDBGetNumShapes(nodes), 22);
  FILE* out = GDBCreate(AII_FORMAT, dir.file("row.e00").c_str(), 512, 512, 0, 1, "");
  ASSERT_TRUE(out);
  gReported.clear();
  ASSERT_EQ(GDBCopyTopoLayers(out, arcs, nullptr, "", nodes, nullptr, "", areas, nullptr, "", Report), 1)
      << (imp_errstring ? imp_errstring : "");
  GDBClose(out);
  GDBClose(fp);
  // 15 reports for the arcs from 0, 5 for the areas from 31 / 64 and 11 for
  // the nodes from 41 / 64, each 0.02 on from the one before.
  ASSERT_EQ(gReported.size(), 31u);
  // Each share starts from the shapes done before it, divided by 64, which is one more than the 63
  // shapes. The areas start at 31 / 64, about 0.484, although the last report for the arcs was
  // only 15 * 0.02 = 0.30.
  const struct {
    size_t first, count;
    double start;
  } shares[] = {{0, 15, 0}, {15, 5, 31 / 64.0}, {20, 11, 41 / 64.0}};
  for (const auto& share : shares)
    for (size_t k = 0; k < share.count; ++k)
      EXPECT_NEAR(gReported[share.first + k], share.start + 0.02 * double(k + 1), 1e-9) << share.first + k;
  // The last report is 41 / 64 + 11 * 0.02, about 0.861, so the export itself does not report
  // completion.
  EXPECT_LT(gReported.back(), 1.0);
}

}  // namespace

}  // namespace aiiwrite_test
