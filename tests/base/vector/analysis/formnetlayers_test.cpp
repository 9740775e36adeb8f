// Line networks on layers: lines noded where they cross against shapely's
// union of the same lines, lines broken in place at the vertices of point
// shapes, and the order of two shapes' values by field type.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/vector/analysis/formnet.h"
#include "base/vector/geometry/vclshapes.h"
#include "testsupport.h"

namespace formnetlayers_test {

namespace {

using Line = std::vector<GDBVertex>;
using Segment = std::tuple<long long, long long, long long, long long>;

// Rounds to whole millionths, so 1.5 becomes 1500000. Coordinates computed in different ways then
// compare as integers, without a tolerance at each comparison.
long long Micro(double v) { return std::llround(v * 1e6); }

// The elementary segments of the lines, either direction one.
std::set<Segment> Segments(const std::vector<Line>& lines) {
  std::set<Segment> all;
  for (const Line& l : lines)
    for (size_t k = 1; k < l.size(); ++k) {
      // The smaller end is put first, so a segment drawn from either side gives the same entry and
      // the set keeps a stretch covered by two lines once.
      std::pair<long long, long long> a{Micro(l[k - 1].x), Micro(l[k - 1].y)}, b{Micro(l[k].x), Micro(l[k].y)};
      // Ends that round to the same millionths make no segment, so repeated vertices do not count
      // as a difference.
      if (a == b) continue;
      if (b < a) std::swap(a, b);
      all.insert({a.first, a.second, b.first, b.second});
    }
  return all;
}

// The exit status is 0 only when the interpreter runs and the import succeeds. Its error text is
// discarded, since a missing package leads to a skipped test and not a failure.
bool HaveShapely() { return std::system("/usr/bin/python3 -c 'import shapely' 2>/dev/null") == 0; }

// Gives each test one memory file with an input, an output and a point layer. The helpers reach
// fields by number and rely on the order in which they were added: Name is field 0 of the two line
// layers, and a field a test adds to them next is field 1.
class FormNetLayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    fp_ = GDBCreate(GDB_FORMAT_MEMORY, "network", 10, 10, 0, 1, "");
    ASSERT_NE(fp_, nullptr);
    lines_ = GDBCreateLayer(fp_, "Lines", "", "");
    out_ = GDBCreateLayer(fp_, "Noded", "", "");
    points_ = GDBCreateLayer(fp_, "Points", "", "");
    // The point layer gets no field here, so a test that adds its own can number them from 0.
    for (GDBLayer_t* layer : {lines_, out_}) GDBAddField(layer, "Name", GDB_FIELD_STRING, nullptr);
  }
  void TearDown() override { GDBClose(fp_); }
  // Pass a name only for a layer whose field 0 is a string: the value is written there without a
  // check of the field's type.
  static int Add(GDBLayer_t* layer, const Line& vertices, const char* name = nullptr) {
    const int id = GDBCreateShape(layer, -1);
    GDBSetVertices(layer, id, static_cast<int>(vertices.size()), vertices.data());
    if (name) {
      GDBField* value = GDBGetFieldValue(layer, id, 0);
      // The old string is released before its pointer is replaced, and the new one comes from
      // strdup, so that it can be released with free in turn.
      std::free(value->s);
      value->s = strdup(name);
    }
    return id;
  }
  // The list must start with its own count, which is stored as element 0: {2, 5, 1} holds the two
  // values 5 and 1. Nothing here checks that the count fits the length.
  static void SetList(GDBLayer_t* layer, int id, int field, const std::vector<int32_t>& list) {
    GDBField* value = GDBGetFieldValue(layer, id, field);
    std::free(value->l);
    value->l = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * list.size()));
    std::memcpy(value->l, list.data(), sizeof(int32_t) * list.size());
  }
  // Copies the vertices out, so the result stays usable after the layer is changed or its file
  // closed.
  static std::vector<Line> Shapes(GDBLayer_t* layer) {
    std::vector<Line> all;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
      int n = 0;
      const GDBVertex* v = GDBGetVerticesRef(layer, id, &n);
      all.emplace_back(v, v + n);
    }
    return all;
  }
  // A missing value and a null string both come back as an empty string, so a comparison with a
  // real name simply fails.
  static std::string Name(GDBLayer_t* layer, int id) {
    const GDBField* value = GDBGetFieldValue(layer, id, 0);
    return value && value->s ? value->s : "";
  }
  FILE* fp_ = nullptr;
  GDBLayer_t* lines_ = nullptr;
  GDBLayer_t* out_ = nullptr;
  GDBLayer_t* points_ = nullptr;
};

// shapely's noding of the lines as elementary segments.
std::set<Segment> ShapelyNoding(const TempDir& dir, const std::vector<Line>& lines) {
  std::ostringstream wkt;
  // Seventeen significant digits carry a double through text unchanged, so shapely nodes the very
  // same coordinates.
  wkt.precision(17);
  for (const Line& l : lines) {
    wkt << "LINESTRING (";
    for (size_t k = 0; k < l.size(); ++k) wkt << (k ? ", " : "") << l[k].x << " " << l[k].y;
    wkt << ")\n";
  }
  const std::string file = dir.file("lines.wkt");
  // The file is closed before the command starts, otherwise buffered lines might not be on disk
  // when Python reads them.
  if (FILE* out = std::fopen(file.c_str(), "w")) {
    std::fputs(wkt.str().c_str(), out);
    std::fclose(out);
  }
  // Prints one row of x y pairs for each noded line. The getattr covers a union that is a single
  // line and has no geoms. Nine decimals are finer than the millionths that Micro keeps, so
  // printing costs the comparison nothing.
  const std::string text = CommandOutput(
      "/usr/bin/python3 -c 'import sys\nfrom shapely import wkt\nfrom shapely.ops import unary_union\n"
      "u = unary_union([wkt.loads(t) for t in open(sys.argv[1]) if t.strip()])\n"
      "for g in getattr(u, \"geoms\", [u]):\n"
      "  print(\" \".join(\"%.9f %.9f\" % c[:2] for c in g.coords))' " +
      ShellWord(file));
  std::vector<Line> noded;
  std::istringstream in(text);
  for (std::string row; std::getline(in, row);) {
    std::istringstream values(row);
    Line l;
    // Reads pairs until the row runs out; the z that the vertex type needs is set to 0.
    for (double x = 0, y = 0; values >> x >> y;) l.push_back({x, y, 0});
    noded.push_back(l);
  }
  return Segments(noded);
}

}  // namespace

TEST_F(FormNetLayersTest, NodedLinesEqualShapelysUnion) {
  if (!HaveShapely()) GTEST_SKIP() << "shapely is not installed for /usr/bin/python3";
  // Crossings, a line through a crossing, a bent line, a collinear
  // overlap, an end touching another line's interior and a loose line.
  const std::vector<Line> lines = {
      {{0, 0, 0}, {10, 10, 0}},
      {{0, 10, 0}, {10, 0, 0}},
      {{-2, 3, 0}, {12, 3, 0}},
      {{2, 0, 0}, {2, 8, 0}, {8, 8, 0}},
      {{6, 3, 0}, {14, 3, 0}},
      {{12, 3, 0}, {12, 10, 0}},
      {{5, 5, 0}, {5, 12, 0}},
      {{20, 0, 0}, {21, 1.5, 0}, {23, 1, 0}},
      {{0.5, 9.25, 0}, {9.75, 0.125, 0}},
  };
  for (size_t k = 0; k < lines.size(); ++k) Add(lines_, lines[k], ("line " + std::to_string(k)).c_str());
  {
    CVCLShapeFactory pool;
    FNETIntersectLines(lines_, out_, nullptr, nullptr);
  }
  const TempDir dir;
  const std::vector<Line> noded = Shapes(out_);
  // The nine lines have 11 segments as drawn, so a result of more than 18 cannot be the input
  // merely copied.
  ASSERT_GT(Segments(noded).size(), 2 * lines.size()) << "the lines are split";
  // Comparing segments ignores the order and direction of the lines and how the segments are
  // grouped into them.
  EXPECT_EQ(Segments(noded), ShapelyNoding(dir, lines));
  // Every crossing is a line end: no noded line passes through another's
  // interior vertex where shapely puts a node, so the end counts agree.
  std::set<std::pair<long long, long long>> ends;
  // The segment sets would agree even if a crossing were only added as a vertex of an unbroken
  // line, so the line ends are gathered and checked separately.
  for (const Line& l : noded) {
    ends.insert({Micro(l.front().x), Micro(l.front().y)});
    ends.insert({Micro(l.back().x), Micro(l.back().y)});
  }
  EXPECT_TRUE(ends.count({Micro(5), Micro(5)})) << "the crossing of the diagonals is a node";
  EXPECT_TRUE(ends.count({Micro(12), Micro(3)})) << "the touching end is a node";
  // The loose line is written whole with its record.
  int loose = 0;
  for (int id = GDBGetFirst(out_); id != -1; id = GDBGetNext(out_, id)) {
    int n = 0;
    GDBGetVerticesRef(out_, id, &n);
    if (Name(out_, id) == "line 7") loose += n;
  }
  EXPECT_EQ(loose, 3);
}

// The two lines cross at (5, 5), so a run that did not stop at the null layer would have something
// to write or split. The counts show that neither layer changed.
TEST_F(FormNetLayersTest, IntersectingWithoutALayerDoesNothing) {
  Add(lines_, {{0, 0, 0}, {10, 10, 0}});
  Add(lines_, {{0, 10, 0}, {10, 0, 0}});
  CVCLShapeFactory pool;
  FNETIntersectLines(lines_, nullptr, nullptr, nullptr);
  FNETIntersectLines(nullptr, out_, nullptr, nullptr);
  EXPECT_EQ(GDBGetNumShapes(out_), 0);
  EXPECT_EQ(GDBGetNumShapes(lines_), 2);
}

TEST_F(FormNetLayersTest, LinesAreBrokenInPlaceAtThePointShapesVertices) {
  Add(lines_, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}, "road");
  const int whole = Add(lines_, {{0, 50, 0}, {30, 50, 0}}, "river");
  const int lastSegment = Add(lines_, {{0, 100, 0}, {10, 100, 0}, {20, 100, 0}}, "track");
  Add(points_, {{5, 1, 0}});               // nearest the road, off it: no break
  Add(points_, {{15, 0, 0}, {10, 0, 0}});  // two breaks of the road
  Add(points_, {{15, 100, 0}});            // inside the track's last segment
  FormNetParams_t net;
  // Clears the whole structure first, so the options not set below are off and the pointers null,
  // not stack leftovers.
  std::memset(&net, 0, sizeof net);
  // The work layer is both read and changed: broken lines are replaced there by their pieces, and
  // no output layer is given.
  net.work = lines_;
  net.points = points_;
  net.hasPoints = 1;
  FNETBreakLinesAtParitionPoints(&net, nullptr, nullptr);

  // Three pieces of the road plus the untouched river and track.
  EXPECT_EQ(GDBGetNumShapes(lines_), 5);
  std::vector<std::vector<double>> road;
  for (int id = GDBGetFirst(lines_); id != -1; id = GDBGetNext(lines_, id)) {
    int n = 0;
    const GDBVertex* v = GDBGetVerticesRef(lines_, id, &n);
    // The two unbroken lines are recognised by their old ids; whatever else is in the layer must
    // come from the road.
    if (id == whole || id == lastSegment) continue;
    EXPECT_EQ(Name(lines_, id), "road") << "the pieces keep the line's record";
    road.emplace_back();
    for (int k = 0; k < n; ++k) road.back().push_back(v[k].x);
  }
  // 15 splits the second segment; then 10, now the middle vertex of the
  // first piece, splits only that piece's first segment.
  const std::vector<std::vector<double>> pieces = {{0, 10}, {10, 15}, {15, 20, 30}};
  // The count is checked apart from the sets below, which would hide a piece written twice. The
  // sets in turn leave the order of the pieces open.
  EXPECT_EQ(road.size(), 3u);
  EXPECT_EQ(std::set<std::vector<double>>(road.begin(), road.end()),
            std::set<std::vector<double>>(pieces.begin(), pieces.end()));
  int n = 0;
  GDBGetVerticesRef(lines_, whole, &n);
  EXPECT_EQ(n, 2) << "a line no point breaks keeps its id and vertices";
  GDBGetVerticesRef(lines_, lastSegment, &n);
  EXPECT_EQ(n, 3) << "the last segment is never split";
}

TEST_F(FormNetLayersTest, SimilarLinesMeetingEndToEndAreJoined) {
  // Both layers get the field, as number 1 after Name, so the output can hold the same record as
  // the input.
  for (GDBLayer_t* layer : {lines_, out_}) GDBAddField(layer, "Ids", GDB_FIELD_COUNTED_INT, nullptr);
  const int a = Add(lines_, {{0, 0, 0}, {10, 0, 0}}, "x");
  const int b = Add(lines_, {{10, 0, 0}, {20, 0, 0}}, "x");
  // Drawn from 30 back to 20, so its last vertex meets the last vertex of b. It can only join by
  // being reversed, which gives {0, 10, 20, 30}; left alone it stays {30, 20}.
  const int c = Add(lines_, {{30, 0, 0}, {20, 0, 0}}, "X");
  SetList(lines_, a, 1, {2, 5, 1});
  SetList(lines_, b, 1, {2, 3, 9});  // similar to a: equal counts
  // Lists are similar when they agree in some place. Here a and c agree in none ({2, 5, 1} against
  // {1, 3}), so all three become one line only by way of b.
  SetList(lines_, c, 1, {1, 3});     // similar to b: 3 in the first place
  const struct {
    const char* field;
    std::set<std::vector<double>> lines;
  } cases[] = {
      {"Name", {{0, 10, 20}, {30, 20}}},  // case counts in text
      {"Ids", {{0, 10, 20, 30}}},
  };
  for (const auto& c : cases) {
    // Empties the output between cases. The loop asks for the first shape again after each
    // deletion, so it never steps on from a deleted id.
    for (int id = GDBGetFirst(out_); id != -1; id = GDBGetFirst(out_)) GDBDeleteShape(out_, id);
    FormNetParams_t net;
    std::memset(&net, 0, sizeof net);
    net.lines = lines_;
    net.work = out_;
    net.joinLines = 1;
    // The attribute is passed by name in a fixed array; snprintf cuts a longer name and still ends
    // it with a zero.
    std::snprintf(net.similarAttribute, sizeof net.similarAttribute, "%s", c.field);
    FNETJoinSimilarLines(&net, nullptr, nullptr);
    std::set<std::vector<double>> joined;
    for (const Line& l : Shapes(out_)) {
      std::vector<double> xs;
      for (const GDBVertex& v : l) xs.push_back(v.x);
      joined.insert(xs);
    }
    EXPECT_EQ(joined, c.lines) << c.field;
  }
  // Looks at the result of the last case, Ids, where "x" and "X" were joined: the text of c must
  // not win.
  EXPECT_EQ(Name(out_, GDBGetFirst(out_)), "x") << "the joined line has the first line's record";
}

TEST_F(FormNetLayersTest, AttributeOrderByFieldType) {
  GDBAddField(points_, "F", GDB_FIELD_FLOAT, nullptr);
  GDBAddField(points_, "D", GDB_FIELD_DOUBLE, nullptr);
  GDBAddField(points_, "S", GDB_FIELD_STRING, nullptr);
  GDBAddField(points_, "I", GDB_FIELD_INTEGER, nullptr);
  GDBAddField(points_, "L", GDB_FIELD_COUNTED_INT, nullptr);
  const int a = Add(points_, {{0, 0, 0}});
  const int b = Add(points_, {{1, 0, 0}});
  // Writes straight into the records by field number, so the order of the GDBAddField calls above
  // must match the numbers 0 to 4 used here and in the cases.
  auto set = [&](int id, float f, double d, const char* s, int i, std::vector<int32_t> l) {
    GDBGetFieldValue(points_, id, 0)->f = f;
    GDBGetFieldValue(points_, id, 1)->d = d;
    GDBField* text = GDBGetFieldValue(points_, id, 2);
    std::free(text->s);
    text->s = strdup(s);
    GDBGetFieldValue(points_, id, 3)->i = i;
    SetList(points_, id, 4, l);
  };
  set(a, 1.5f, -2.0, "Apple", -3, {2, 5, 1});
  set(b, 2.5f, -1.0, "apple", 7, {2, 3, 9});
  // The compare answers 1 when the first shape comes before the second and 0 otherwise. For lists
  // one smaller place is enough, so both directions can answer 1.
  const struct {
    int field;
    int aBeforeB, bBeforeA;
  } cases[] = {
      {0, 1, 0},  {1, 1, 0}, {2, 1, 0},  // "A" (65) before "a" (97): bytes, case counts
      {3, 1, 0},  {4, 1, 1},             // 1 < 9 at the second element, 3 < 5 at the first
      {-1, 0, 0},                        // no such field
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FNETAttributeCompare(points_, a, b, c.field), c.aBeforeB) << "field " << c.field;
    EXPECT_EQ(FNETAttributeCompare(points_, b, a, c.field), c.bBeforeA) << "field " << c.field;
    // A shape never comes before itself, whatever the field type.
    EXPECT_EQ(FNETAttributeCompare(points_, a, a, c.field), 0) << "field " << c.field;
  }
  // No shape has the id 999. The answer is the same 0 as for "not before", so a caller cannot tell
  // the two apart.
  EXPECT_EQ(FNETAttributeCompare(points_, a, 999, 3), 0) << "a missing shape";
}

}  // namespace formnetlayers_test
