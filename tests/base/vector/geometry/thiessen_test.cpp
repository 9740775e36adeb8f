// Thiessen polygons of a point layer against shapely's diagram clipped to
// the same rectangle, with copied fields, the join without copying, the
// passed-over shapes, a layer without points and a cancelled run.
#include "base/vector/geometry/thiessen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace thiessen_test {

namespace {

// Shoelace sum over consecutive vertex pairs. The ring must repeat its first vertex at the end, or
// the closing edge's term is lost. The absolute value makes the winding irrelevant, and n of 0 or
// 1 gives 0 without reading v.
double RingArea(const GDBVertex* v, int n) {
  double a = 0;
  for (int i = 0; i + 1 < n; ++i) a += v[i].x * v[i + 1].y - v[i + 1].x * v[i].y;
  return std::fabs(a) / 2;
}

// The point layer and the output layer live in one in-memory file. gtest builds a new fixture for
// each test, so a test starts with both layers empty.
class ThiessenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    fp_ = GDBCreate(GDB_FORMAT_MEMORY, "points", 10, 10, 0, 1, "");
    ASSERT_NE(fp_, nullptr);
    points_ = GDBCreateLayer(fp_, "Points", "", "");
    out_ = GDBCreateLayer(fp_, "Thiessen", "", "");
    // Name has to be added before Code, because AddPoint writes them as fields 0 and 1 without
    // looking them up.
    GDBAddField(points_, "Name", GDB_FIELD_STRING, nullptr);
    GDBAddField(points_, "Code", GDB_FIELD_INTEGER, nullptr);
  }
  void TearDown() override { GDBClose(fp_); }
  // Returns the new shape's id, which the tests later expect to find in the output's SourceShapeId
  // field.
  int AddPoint(double x, double y, const char* name, int code) {
    const int id = GDBCreateShape(points_, -1);
    const GDBVertex v{x, y, 0};
    GDBSetVertices(points_, id, 1, &v);
    GDBField f;
    f.s = const_cast<char*>(name);
    GDBSetFieldValue(points_, id, 0, f);
    f.i = code;
    GDBSetFieldValue(points_, id, 1, f);
    return id;
  }
  // Point id to its polygon's area and record, by "SourceShapeId".
  struct Cell {
    int shape;
    double area;
  };
  // Pairs come in the output layer's own order and the tests index them by position, so they also
  // require the polygons to follow the order in which the points were added. Cell::shape is an id
  // in out_, not in points_.
  std::vector<std::pair<int, Cell>> Cells() {
    std::vector<std::pair<int, Cell>> all;
    const int source = GDBGetFieldIndex(out_, "SourceShapeId");
    for (int id = GDBGetFirst(out_); id != -1; id = GDBGetNext(out_, id)) {
      int n = 0;
      // The array is this loop's to release, so the area is taken before the free.
      GDBVertex* v = GDBGetVertices(out_, id, &n);
      all.push_back({static_cast<int>(GDBGetValue(out_, id, source)), Cell{id, RingArea(v, n)}});
      free(v);
    }
    return all;
  }
  FILE* fp_ = nullptr;
  GDBLayer_t* points_ = nullptr;
  GDBLayer_t* out_ = nullptr;
};

// Area and perimeter are compared site by site with those from a separate Python process, which
// needs no agreement on where a ring starts or which way it winds.
TEST_F(ThiessenTest, CellsMatchShapelyAndCarryThePointsFields) {
  if (std::system("/usr/bin/python3 -c 'import shapely.ops' 2>/dev/null") != 0)
    GTEST_SKIP() << "shapely is not installed for /usr/bin/python3";
  TempDir dir;
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(0, 1000);
  std::vector<GDBVertex> sites;
  std::vector<int> ids;
  for (int k = 0; k < 40; ++k) {
    // Braced initializers are evaluated left to right, so x is drawn before y.
    sites.push_back({u(rng), u(rng), 0});
    ids.push_back(AddPoint(sites.back().x, sites.back().y, ("P" + std::to_string(k)).c_str(), 100 + k));
  }
  // Passed over: a second point at the same place and a line.
  AddPoint(sites[3].x, sites[3].y, "again", 1);
  // With the repeated point this makes 42 shapes in the layer, of which 40 should give a cell.
  const int line = GDBCreateShape(points_, -1);
  const GDBVertex two[2] = {{1, 1, 0}, {5, 5, 0}};
  GDBSetVertices(points_, line, 2, two);
  const GDBVertex ll{-100, -50, 0}, ur{1200, 1000, 0};
  // The fifth argument 1 goes with copied fields: Name and Code are looked up in out_ itself
  // below. The two-point test passes 0 and finds a join instead.
  GDBGetThiessenLayer(points_, out_, &ll, &ur, 1, nullptr, nullptr);

  // The rectangle takes in the corners and a tenth of the span around.
  GDBVertex lo, hi;
  GDBGetExtents(out_, &lo, &hi);
  // A width of 1300 adds 130 on each side and a height of 1050 adds 105, so the box is -230..1330
  // by -155..1105.
  const double x0 = -100 - 130, x1 = 1200 + 130, y0 = -50 - 105, y1 = 1000 + 105;
  {
    // The block closes the stream, so the file is complete before Python opens it. Seventeen
    // digits carry a double through text unchanged, so both sides work on identical sites.
    std::ofstream o(dir.file("sites.txt"));
    o.precision(17);
    for (const GDBVertex& s : sites) o << s.x << " " << s.y << "\n";
  }
  std::ostringstream script;
  script.precision(17);
  // The diagram's cells need not come in the order of the points, so the script finds each point's
  // cell by containment and prints one line per site in input order.
  script << "from shapely.geometry import MultiPoint, Point, box\n"
            "from shapely.ops import voronoi_diagram\n"
            "pts = [tuple(map(float, l.split())) for l in open('"
         << dir.file("sites.txt") << "')]\n"
         << "b = box(" << x0 << ", " << y0 << ", " << x1 << ", " << y1 << ")\n"
         << "cells = [c.intersection(b) for c in voronoi_diagram(MultiPoint(pts), envelope=b).geoms]\n"
            "for p in pts:\n"
            "  c = next(c for c in cells if c.contains(Point(p)))\n"
            "  print(repr(c.area), repr(c.length))\n";
  WriteFile(dir.file("oracle.py"), script.str());
  std::istringstream in(CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("oracle.py"))));

  const auto cells = Cells();
  // Fatal, because the loop below indexes cells by site number.
  ASSERT_EQ(cells.size(), sites.size());
  const int area = GDBGetAreaFieldIndex(out_), perimeter = GDBGetPerimeterFieldIndex(out_);
  ASSERT_GE(area, 0);
  ASSERT_GE(perimeter, 0);
  const int name = GDBGetFieldIndex(out_, "Name"), code = GDBGetFieldIndex(out_, "Code");
  ASSERT_GE(name, 0);
  ASSERT_GE(code, 0);
  for (size_t k = 0; k < sites.size(); ++k) {
    double wantArea = 0, wantLength = 0;
    in >> wantArea >> wantLength;
    // Stops at the first site without numbers, as when the script failed or printed too few lines.
    ASSERT_TRUE(in) << k;
    ASSERT_EQ(cells[k].first, ids[k]);
    const int shape = cells[k].second.shape;
    // The area is checked twice, once from the polygon's vertices and once from the stored field,
    // so a stale or unfilled field fails separately.
    EXPECT_NEAR(cells[k].second.area, wantArea, 1e-6 * wantArea) << k;
    EXPECT_NEAR(GDBGetValue(out_, shape, area), wantArea, 1e-6 * wantArea) << k;
    EXPECT_NEAR(GDBGetValue(out_, shape, perimeter), wantLength, 1e-6 * wantLength) << k;
    EXPECT_STREQ(GDBGetFieldValue(out_, shape, name)->s, ("P" + std::to_string(k)).c_str());
    EXPECT_EQ(GDBGetFieldValue(out_, shape, code)->i, 100 + static_cast<int>(k));
  }
  EXPECT_DOUBLE_EQ(lo.x, x0);
  EXPECT_DOUBLE_EQ(hi.y, y1);
}

// The margin makes a 12 by 12 square of area 144, and the bisector of the two corner points halves
// it into 72 each.
TEST_F(ThiessenTest, TwoPointsHalveTheRectangleAndJoinThePointLayer) {
  const int a = AddPoint(0, 0, "a", 1), b = AddPoint(10, 10, "b", 2);
  const GDBVertex ll{0, 0, 0}, ur{10, 10, 0};
  GDBGetThiessenLayer(points_, out_, &ll, &ur, 0, nullptr, nullptr);
  const auto cells = Cells();
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0].first, a);
  EXPECT_EQ(cells[1].first, b);
  // The rectangle is -1..11 both ways, cut along its diagonal x + y = 10.
  EXPECT_NEAR(cells[0].second.area, 72, 1e-9);
  EXPECT_NEAR(cells[1].second.area, 72, 1e-9);
  EXPECT_LT(GDBGetFieldIndex(out_, "Name"), 0);
  GDBJoinInfo_t* joins = GDBReadJoins(out_);
  // Fatal, since the checks below read joins[0].
  ASSERT_NE(joins, nullptr);
  EXPECT_EQ(joins[0].nSegment, points_->nSegment);
  EXPECT_EQ(joins[0].nPrimaryKey, GDBGetFieldIndex(out_, "SourceShapeId"));
  EXPECT_EQ(joins[0].nForeignKey, -1);
  GDBDestroyJoinInfo(joins);
}

// Sites at x = 0, 10 and 20 have bisectors at 5 and 15 that never meet, so the cells are bounded
// by parallel lines and the rectangle alone.
TEST_F(ThiessenTest, CollinearPointsGiveAMiddleBand) {
  for (int k = 0; k < 3; ++k) AddPoint(10.0 * k, 0, "p", k);
  const GDBVertex ll{0, -10, 0}, ur{20, 10, 0};
  GDBGetThiessenLayer(points_, out_, &ll, &ur, 0, nullptr, nullptr);
  const auto cells = Cells();
  ASSERT_EQ(cells.size(), 3u);
  // x from -2 to 22, y from -12 to 12: bands 7, 10 and 7 wide.
  EXPECT_NEAR(cells[0].second.area, 7 * 24, 1e-9);
  EXPECT_NEAR(cells[1].second.area, 10 * 24, 1e-9);
  EXPECT_NEAR(cells[2].second.area, 7 * 24, 1e-9);
}

// Global because the warning handler is a lambda without captures.
std::vector<std::string> gWarnings;

TEST_F(ThiessenTest, NoPointsWarnsAndACancelWritesNothing) {
  gWarnings.clear();
  InstallIMPWarningHandler([](const char* text) { gWarnings.push_back(text); });
  const GDBVertex ll{0, 0, 0}, ur{10, 10, 0};
  GDBGetThiessenLayer(points_, out_, &ll, &ur, 0, nullptr, nullptr);
  // Removed before the first assertion, so a fatal failure cannot leave the handler installed for
  // later tests.
  PopIMPWarningHandler();
  ASSERT_EQ(gWarnings.size(), 1u);
  EXPECT_NE(gWarnings[0].find("No Points in layer."), std::string::npos);
  // The output still gets its id field when there are no points to work on.
  EXPECT_GE(GDBGetFieldIndex(out_, "SourceShapeId"), 0);
  EXPECT_EQ(GDBGetNumShapes(out_), 0);

  for (int k = 0; k < 4; ++k) AddPoint(k, k * k, "p", k);
  // A second layer, so the count below concerns the cancelled run alone. The callback returns 0 at
  // its first call, which asks for the cancel.
  GDBLayer_t* again = GDBCreateLayer(fp_, "Again", "", "");
  GDBGetThiessenLayer(
      points_, again, &ll, &ur, 1, [](double, const char*, void*) { return 0; }, nullptr);
  EXPECT_EQ(GDBGetNumShapes(again), 0);
}

}  // namespace

}  // namespace thiessen_test
