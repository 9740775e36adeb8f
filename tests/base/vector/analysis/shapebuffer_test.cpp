// Buffer outlines of points, lines and rings, the dissolve of their
// self-overlap, and the zone builder's levels, combining and polygon
// options; areas checked against shapely's buffer.
#include "base/vector/analysis/shapebuffer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/topo/topoedit.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "testsupport.h"
#include "wktlines.h"

namespace shapebuffer_test {

namespace {

using Ring = std::vector<GDBVertex>;

// Each test gets an in-memory file with one input and one output layer; Add stores a source shape,
// Run sends the whole input through the zone builder, and Outputs and Rings read the zones back.
// The outline and dissolve tests skip Run and call single steps of ShapeBuffer on shapes they
// allocate themselves. EnclosedArea reduces rings to one signed number that can be checked against
// hand-worked areas. The derived fixture repeats the cycle for each source on new layers and hands
// source and result to a shapely script as text.
class ShapeBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    fp_ = GDBCreate(GDB_FORMAT_MEMORY, "buffers", 10, 10, 0, 1, "");
    ASSERT_NE(fp_, nullptr);
    in_ = GDBCreateLayer(fp_, "Input", "", "");
    GDBAddField(in_, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
    // Width has to be the second field, because Add writes it through pasRecord[1].
    GDBAddField(in_, "Width", GDB_FIELD_INTEGER, nullptr);
    out_ = GDBCreateLayer(fp_, "Buffers", "", "");
  }
  void TearDown() override { GDBClose(fp_); }

  // Builds the shape ring by ring in a working copy, then stores it under a new id. The working
  // shape is still the caller's after GDBSetShape and is freed here. A point is passed as one ring
  // with a single vertex.
  int Add(const std::vector<Ring>& rings, int width = 0) {
    GDBShape* shape = GDBShapeAlloc(in_);
    for (const Ring& r : rings) GDBAddRingToShape(in_, shape, r.data(), static_cast<int>(r.size()));
    shape->pasRecord[1].i = width;
    const int id = GDBCreateShape(in_, -1);
    GDBSetShape(in_, id, shape);
    GDBShapeFree(in_, shape);
    return id;
  }
  // The rings of one shape of a layer.
  static std::vector<Ring> Rings(GDBLayer_t* layer, const GDBShape* shape) {
    std::vector<Ring> rings;
    const int n = GDBGetRingCount(layer, shape, nullptr);
    for (int r = 0; r < n; ++r) {
      int first, last;
      // Both bounds are inclusive, hence the + 1 for the end iterator. A ring whose bounds cannot
      // be read is left out, so the result may be shorter than the ring count.
      if (GDBGetRingInfo(layer, shape, r, &first, &last, nullptr))
        rings.emplace_back(shape->pasVertices + first, shape->pasVertices + last + 1);
    }
    return rings;
  }
  // Runs the builder over the input with distances from one table line.
  void Run(std::vector<double> levels, int side, int option, int end, int vertex, int combine, int keep = 1) {
    // The numbers as the tests use them: side 0 is both sides and 1 the left; option 3 is inside
    // only; end 1 is butt and 2 projected; vertex 0 is round, 1 bevel and 2 miter. Each entry of
    // levels becomes one buffer level, in the order given. The table is a member because distance_
    // keeps a bare pointer to it, which must stay valid until DoBuffering returns.
    table_.reset(new TableData("All", static_cast<int>(levels.size())));
    GDBField key;
    key.s = const_cast<char*>("@@All");
    auto* line = new TableData::Line(GDB_FIELD_STRING, &key, static_cast<int>(levels.size()));
    for (size_t k = 0; k < levels.size(); ++k) line->values[k] = levels[k];
    table_->AddLine(line);
    distance_.kind = 0;
    distance_.levelCount = static_cast<int>(levels.size());
    distance_.table = table_.get();
    ShapeBuffer buffer;
    buffer.SetMonitor(nullptr, nullptr);
    buffer.SetLayers(in_, out_, 0);
    buffer.SetDistance(&distance_);
    buffer.SetOptions(side, option, end, vertex);
    buffer.SetOutput(keep, 0, 1, 1, combine);
    // Layers, distance, options and output settings must all be in place by now, as this call does
    // the whole run.
    buffer.DoBuffering();
  }
  std::vector<int> Outputs() {
    std::vector<int> ids;
    // Starting from -1 yields the first shape. The ids come in layer order, which the two-level
    // test relies on to tell the disc from the annulus.
    for (int id = GDBGetNext(out_, -1); id != -1; id = GDBGetNext(out_, id)) ids.push_back(id);
    return ids;
  }

  FILE* fp_ = nullptr;
  GDBLayer_t* in_ = nullptr;
  GDBLayer_t* out_ = nullptr;
  std::unique_ptr<TableData> table_;
  BufferDistance distance_;
};

// The area a shape's rings enclose: clockwise rings count, counter-clockwise
// ones are holes.
double EnclosedArea(const std::vector<Ring>& rings) {
  // Shoelace sum over consecutive vertices, so a ring must repeat its first vertex at the end. A
  // clockwise ring sums negative and the final sign change makes it positive: for (0,0), (0,4),
  // (4,4), (4,0), (0,0) the terms are 0, -16, -16, 0, the sum -32 and the area 16. Holes run the
  // other way and subtract themselves.
  double sum = 0;
  for (const Ring& r : rings)
    for (size_t k = 0; k + 1 < r.size(); ++k) sum += r[k].x * r[k + 1].y - r[k + 1].x * r[k].y;
  return -sum / 2;
}

Ring Line2(double x1, double y1, double x2, double y2) { return {{x1, y1, 0}, {x2, y2, 0}}; }

// ---- outlines ----

TEST_F(ShapeBufferTest, OutlinesOfAPointAndAStraightLineFollowTheStyles) {
  // Round point buffers: a clockwise ring of 41 vertices at the steps.
  {
    ShapeBuffer b;
    b.SetLayers(in_, out_, 0);
    b.SetOptions(0, 0, 0, 0);
    GDBShape* shape = GDBShapeAlloc(out_);
    b.GetPointBufferShape(3, 4, shape, 0.16, 2);
    // A full turn holds 2 pi / 0.16 = 39.27 steps, so there are vertices at steps 0 to 39, which
    // is 40, plus the one that closes the ring.
    ASSERT_EQ(shape->nVertices, 41);
    EXPECT_TRUE(GDBIsRingClockwise(shape->pasVertices, shape->nVertices));
    for (int k = 1; k < 40; ++k) {
      double a = std::atan2(shape->pasVertices[k].y - 4, shape->pasVertices[k].x - 3);
      // The shift to 0..2 pi is needed before testing for multiples of 0.16, because a full turn
      // is not one. The vertex at 39 * 0.16 = 6.24 comes out of atan2 as about -0.043, which is no
      // multiple; adding 2 pi restores 6.24.
      if (a < 0) a += 2 * M_PI;
      // std::remainder gives the signed distance to the nearest multiple, so an angle just below a
      // step passes as well as one just above it.
      EXPECT_NEAR(std::remainder(a, 0.16), 0, 1e-6) << k;
      EXPECT_NEAR(std::hypot(shape->pasVertices[k].x - 3, shape->pasVertices[k].y - 4), 2, 1e-9);
    }
    GDBShapeFree(out_, shape);
  }
  struct Case {
    const char* what;
    int side, end, vertex;
    bool point;
    Ring want;
  };
  // The distance is 1 and the line runs from (0, 0) to (10, 0). Butt ends stop at x = 0 and 10,
  // projected ends reach on by the distance to -1 and 11. The left of a line heading along +x is
  // the side of positive y, so the one-sided buffer spans y from 0 to 1. The vertices are compared
  // in order, which also pins the start vertex and the direction.
  const Case cases[] = {
      {"bevel point: a diamond", 0, 0, 1, true, {{0, 1, 0}, {1, 0, 0}, {0, -1, 0}, {-1, 0, 0}, {0, 1, 0}}},
      {"miter point: a square of side 2d",
       0,
       0,
       2,
       true,
       {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}}},
      {"both sides, butt", 0, 1, 0, false, {{0, 1, 0}, {10, 1, 0}, {10, -1, 0}, {0, -1, 0}, {0, 1, 0}}},
      {"both sides, projected", 0, 2, 0, false, {{-1, 1, 0}, {11, 1, 0}, {11, -1, 0}, {-1, -1, 0}, {-1, 1, 0}}},
      {"left side, butt", 1, 1, 0, false, {{0, 1, 0}, {10, 1, 0}, {10, 0, 0}, {0, 0, 0}, {0, 1, 0}}},
  };
  for (const Case& c : cases) {
    ShapeBuffer b;
    b.SetLayers(in_, out_, 0);
    b.SetOptions(c.side, 0, c.end, c.vertex);
    GDBShape* shape = GDBShapeAlloc(out_);
    GDBShape* line = GDBShapeAlloc(out_);
    Ring l = Line2(0, 0, 10, 0);
    GDBAddRingToShape(out_, line, l.data(), 2);
    if (c.point)
      b.GetPointBufferShape(0, 0, shape, 0.16, 1);
    else
      b.GetPolylineBufferShape(line, shape, 0.16, 1);
    // This must end the test on a mismatch, since the loop below indexes the shape by the expected
    // count.
    ASSERT_EQ(shape->nVertices, static_cast<int>(c.want.size())) << c.what;
    for (size_t k = 0; k < c.want.size(); ++k) {
      EXPECT_NEAR(shape->pasVertices[k].x, c.want[k].x, 1e-9) << c.what << " vertex " << k;
      EXPECT_NEAR(shape->pasVertices[k].y, c.want[k].y, 1e-9) << c.what << " vertex " << k;
    }
    GDBShapeFree(out_, shape);
    GDBShapeFree(out_, line);
  }
}

TEST_F(ShapeBufferTest, DissolveKeepsAnOutlineWithoutCrossingsWhole) {
  ShapeBuffer b;
  b.SetLayers(in_, out_, 0);
  PseudoLineList none;
  none.BuildIndex(4);
  // A square: its closing pair meets at vertex 0, which is no crossing.
  Ring square = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}};
  // Two lobes touching at (2, 0) from the same side: no crossing either.
  Ring touching = {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {4, -1, 0}, {2, 0, 0}, {0, -1, 0}, {0, 0, 0}};
  // In the second ring (2, 0) occurs twice, as vertices 1 and 4, but the two passes touch there
  // without changing sides. Both rings must come back with no vertex added or dropped.
  for (const Ring* r : {&square, &touching}) {
    GDBShape* outline = GDBShapeAlloc(out_);
    GDBAddRingToShape(out_, outline, r->data(), static_cast<int>(r->size()));
    GDBShape* shape = GDBShapeAlloc(out_);
    PseudoLineList pseudo;
    // The index is sized by the number of segments, one less than the vertices of a closed ring: 4
    // for the square and 6 for the lobes.
    pseudo.BuildIndex(static_cast<int>(r->size()) - 1);
    b.DissolveSelfOverlap(outline, shape, pseudo, nullptr, 0);
    ASSERT_EQ(shape->nVertices, static_cast<int>(r->size()));
    for (size_t k = 0; k < r->size(); ++k) EXPECT_EQ(shape->pasVertices[k].x, (*r)[k].x);
    GDBShapeFree(out_, shape);
    GDBShapeFree(out_, outline);
  }
}

// ---- zones ----

TEST_F(ShapeBufferTest, TwoLevelsAroundAPointGiveADiscAndAnAnnulus) {
  Add({{{0, 0, 0}}});
  Run({10, 20}, 0, 0, 0, 0, 0);
  const std::vector<int> ids = Outputs();
  ASSERT_EQ(ids.size(), 2u);
  // The ring at radius 1: 39 steps of 0.16 and the short one closing it.
  const double circle = 0.5 * (39 * std::sin(0.16) + std::sin(2 * M_PI - 39 * 0.16));
  const GDBShape* disc = GDBGetShapeRef(out_, ids[0]);
  EXPECT_NEAR(EnclosedArea(Rings(out_, disc)), 100 * circle, 1e-3);
  EXPECT_EQ(disc->pasRecord[GDBGetFieldIndex(out_, "BufferLevel")].i, 1);
  const GDBShape* annulus = GDBGetShapeRef(out_, ids[1]);
  const std::vector<Ring> rings = Rings(out_, annulus);
  ASSERT_EQ(rings.size(), 2u);
  // The second zone excludes the first: 20 * 20 - 10 * 10 = 300 times the unit area. The inner
  // ring counts as a hole, so its area is already subtracted by EnclosedArea.
  EXPECT_NEAR(EnclosedArea(rings), 300 * circle, 1e-3);
  EXPECT_EQ(annulus->pasRecord[GDBGetFieldIndex(out_, "BufferLevel")].i, 2);
  EXPECT_DOUBLE_EQ(annulus->pasRecord[GDBGetFieldIndex(out_, "BufferDistance")].d, 20);
}

TEST_F(ShapeBufferTest, CombiningMergesNearPointsAndListsBothSources) {
  // The centres are 15 apart and each disc has radius 10, so the two overlap by 5 and can merge
  // into one outline.
  const int a = Add({{{0, 0, 0}}}), b = Add({{{15, 0, 0}}});
  Run({10}, 0, 0, 0, 0, 1);
  std::vector<int> ids = Outputs();
  ASSERT_EQ(ids.size(), 1u);
  const int32_t* sources = GDBGetShapeRef(out_, ids[0])->pasRecord[GDBGetFieldIndex(out_, "SourceShapeId")].l;
  ASSERT_NE(sources, nullptr);
  // A counted list holds its length first, so the source ids start at index 1.
  ASSERT_EQ(sources[0], 2);
  EXPECT_EQ(sources[1], a);
  EXPECT_EQ(sources[2], b);
  EXPECT_EQ(GDBGetRingCount(out_, GDBGetShapeRef(out_, ids[0]), nullptr), 1);
}

TEST_F(ShapeBufferTest, WithoutCombiningOverlappingZonesStaySeparate) {
  Add({{{0, 0, 0}}});
  Add({{{15, 0, 0}}});
  // The same two points and distance as in the combining test; only the last argument differs.
  Run({10}, 0, 0, 0, 0, 0);
  EXPECT_EQ(Outputs().size(), 2u);
}

TEST_F(ShapeBufferTest, InsideOnlyOnAPolygonTooSmallWritesThePolygon) {
  Add({{{0, 0, 0}, {0, 4, 0}, {4, 4, 0}, {4, 0, 0}, {0, 0, 0}}});
  // The square is 4 wide, so no point in it is more than 2 from the boundary. A distance of 5
  // covers the whole inside, and the zone is the polygon itself, with one ring and area 16.
  Run({5}, 0, 3, 0, 0, 0);
  const std::vector<int> ids = Outputs();
  ASSERT_EQ(ids.size(), 1u);
  const std::vector<Ring> rings = Rings(out_, GDBGetShapeRef(out_, ids[0]));
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_DOUBLE_EQ(EnclosedArea(rings), 16);
}

TEST_F(ShapeBufferTest, InsideOnlyGivesTheBandInsideThePolygon) {
  Add({{{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}}});
  Run({1}, 0, 3, 0, 0, 0);
  const std::vector<int> ids = Outputs();
  ASSERT_EQ(ids.size(), 1u);
  // Moving each side in by 1 leaves an 8 x 8 core of area 64, and the band is what remains of the
  // 100.
  EXPECT_NEAR(EnclosedArea(Rings(out_, GDBGetShapeRef(out_, ids[0]))), 100 - 64, 1e-9);
}

// ---- against shapely ----

// Reads lines of "distance;kind;source WKT;our rings as WKT multilinestring"
// and prints shapely's buffer area of the source simplified as our outline
// walker simplifies it (Douglas-Peucker at 0.05 d), our area as the even-odd union of our rings, and
// whether our rings make valid polygons.
const char* kOracle = R"(import sys
from shapely import wkt
from shapely.geometry import Polygon
from shapely.ops import unary_union

def ours(text):
    rings = [Polygon(r.coords) for r in wkt.loads(text).geoms]
    shells = [r for r in rings if not r.exterior.is_ccw]
    holes = [r for r in rings if r.exterior.is_ccw]
    if not all(r.is_valid for r in rings):
        return 0.0, False
    polys = []
    for s in shells:
        inner = [h for h in holes if s.contains(h)]
        p = Polygon(s.exterior.coords, [h.exterior.coords for h in inner])
        if not p.is_valid:
            return p.area, False
        polys.append(p)
    u = unary_union(polys) if polys else Polygon()
    return u.area, True

for line in open(sys.argv[1]):
    d, kind, src, mine = line.strip().split(';')
    d = float(d)
    g = wkt.loads(src)
    if g.geom_type != 'Point':
        # As the outline walker: finer while the simplified line crosses itself.
        original = g
        for divisor in (1, 2, 4, 8, 16, 32, 64, 128, 256):
            g = original.simplify(0.05 * d / divisor, preserve_topology=False)
            line = g.exterior if g.geom_type == 'Polygon' else g
            if line.is_simple:
                break
    want = g.buffer(d, 10).area
    got, valid = ours(mine)
    print(repr(want), repr(got), int(valid), kind)
)";

// Writes just the bracketed coordinates, so that the callers can put any WKT keyword before them.
// With 17 significant digits a double survives the trip through text unchanged.
std::string RingWkt(const Ring& r) {
  std::ostringstream s;
  s.precision(17);
  s << "(";
  for (size_t k = 0; k < r.size(); ++k) s << (k ? "," : "") << r[k].x << " " << r[k].y;
  s << ")";
  return s.str();
}

// Picks the geometry type from the shape of the data: one vertex makes a point, a first ring of
// four or more vertices that ends where it began makes a polygon with the other rings as holes,
// and anything else is a line. For a line only the first ring is written.
std::string SourceWkt(const std::vector<Ring>& rings) {
  if (rings.size() == 1 && rings[0].size() == 1) {
    std::ostringstream s;
    s.precision(17);
    s << "POINT (" << rings[0][0].x << " " << rings[0][0].y << ")";
    return s.str();
  }
  const Ring& first = rings[0];
  // Exact comparison is enough because the closed rings in these tests repeat the very same first
  // vertex.
  const bool closed = first.size() >= 4 && first.front().x == first.back().x && first.front().y == first.back().y;
  std::string text = closed ? "POLYGON (" : "LINESTRING ";
  if (!closed) return text + RingWkt(first);
  for (size_t k = 0; k < rings.size(); ++k) text += (k ? "," : "") + RingWkt(rings[k]);
  return text + ")";
}

// Sources are buffered one at a time, so that zones of different sources cannot mix. Each gives
// one line of text, the script answers with one line per input line, and the answers are matched
// to the sources by that order.
class ShapeBufferAgainstShapely : public ShapeBufferTest {
 protected:
  // Buffers each source alone and checks area and validity with shapely.
  void Compare(const std::vector<std::vector<Ring>>& sources, double d, const char* kind, bool areas) {
    int status = 0;
    CommandOutput("/usr/bin/python3 -c 'import shapely' 2>&1", &status);
    // Without shapely this leaves only the helper; a test that calls Compare twice goes on to the
    // second call, which probes again.
    if (status != 0) GTEST_SKIP() << "no python3 with shapely (tools/install-deps.sh test)";
    std::ostringstream lines;
    for (const auto& rings : sources) {
      // SetUp overwrites fp_, so the old file has to be closed first. The file of the last source
      // is left to TearDown.
      GDBClose(fp_);
      SetUp();
      // The layer type decides whether a closed ring is buffered as an area or as a line, so it is
      // set before the shape goes in.
      if (!areas)
        GDBSetLayerType(in_, GDB_LTYPE_ARCS);
      else
        GDBSetLayerType(in_, GDB_LTYPE_WHOLE_POLYGONS);
      Add(rings);
      Run({d}, 0, 0, 0, 0, 0);
      std::string mine = "MULTILINESTRING (";
      // Counts the rings over all output shapes. It places the commas and, if still zero, selects
      // the EMPTY form, because empty brackets are not valid WKT.
      int n = 0;
      for (int id : Outputs())
        for (const Ring& r : Rings(out_, GDBGetShapeRef(out_, id))) mine += (n++ ? "," : "") + RingWkt(r);
      mine += ")";
      lines << d << ";" << kind << ";" << SourceWkt(rings) << ";" << (n ? mine : "MULTILINESTRING EMPTY") << "\n";
    }
    TempDir dir;
    WriteFile(dir.file("cases.txt"), lines.str());
    WriteFile(dir.file("oracle.py"), kOracle);
    std::istringstream answers(
        CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("oracle.py")) + " " + ShellWord(dir.file("cases.txt"))));
    std::string answer;
    // Reads the same case lines again alongside the answers, so that a failure message shows the
    // source it belongs to.
    std::istringstream cases(lines.str());
    std::string source;
    int compared = 0;
    while (std::getline(answers, answer) && std::getline(cases, source)) {
      std::istringstream in(answer);
      double want = 0, got = 0;
      int valid = 0;
      in >> want >> got >> valid;
      EXPECT_TRUE(valid) << source;
      // The tolerance is relative, a thousandth of the expected area, which lets one check serve
      // distances from 2 to 2000.
      EXPECT_NEAR(got, want, 1e-3 * want) << source;
      ++compared;
    }
    // If the script stops early the loop simply ends, and only this count reveals the cases that
    // were not compared.
    EXPECT_EQ(compared, static_cast<int>(sources.size()));
  }
};

// A random line without a turn within 0.01 of a full reversal: there both
// sides of the outline take the same arc round the vertex, and the
// dissolve of the coincident arcs is not settled yet.
std::vector<Ring> RandomLine(std::mt19937& rng) {
  std::uniform_real_distribution<double> u(0, 100);
  // A line with a forbidden turn is thrown away whole and drawn again. A line of two vertices has
  // no turn and is accepted at once.
  for (;;) {
    Ring r;
    // Gives 2 to 7 vertices.
    const int n = 2 + static_cast<int>(rng() % 6);
    for (int k = 0; k < n; ++k) r.push_back({u(rng), u(rng), 0});
    bool reversal = false;
    for (int k = 1; k + 1 < n; ++k) {
      const double a = std::atan2(r[k].y - r[k - 1].y, r[k].x - r[k - 1].x);
      const double b = std::atan2(r[k + 1].y - r[k].y, r[k + 1].x - r[k].x);
      // The remainder folds the turn into -pi..pi, where a full reversal lies at either end.
      // Headings of 3.1 and -0.04 differ by -3.14, which is within 0.0016 of -pi, so that line is
      // rejected.
      if (std::fabs(std::fabs(std::remainder(b - a, 2 * M_PI)) - M_PI) < 0.01) reversal = true;
    }
    if (!reversal) return {r};
  }
}

TEST_F(ShapeBufferAgainstShapely, PointAndLineBuffers) {
  // The fixed seed makes a failing line come up again on the next run.
  std::mt19937 rng(257);
  std::vector<std::vector<Ring>> points, lines;
  std::uniform_real_distribution<double> u(-50, 50);
  for (int k = 0; k < 5; ++k) points.push_back({{{u(rng), u(rng), 0}}});
  for (int k = 0; k < 120; ++k) lines.push_back(RandomLine(rng));
  Compare(points, 3, "point", false);
  Compare(lines, 4, "line", false);
}

TEST_F(ShapeBufferAgainstShapely, PolygonBuffersWithHoles) {
  // Outer rings are stored clockwise and the hole counter-clockwise, the orientation by which
  // EnclosedArea and the script tell shells from holes.
  std::vector<std::vector<Ring>> polygons = {
      {Ring{{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}}},
      {Ring{{0, 0, 0}, {0, 30, 0}, {30, 30, 0}, {30, 0, 0}, {0, 0, 0}},
       Ring{{10, 10, 0}, {20, 10, 0}, {20, 20, 0}, {10, 20, 0}, {10, 10, 0}}},
      // An L: one reflex corner.
      {Ring{{0, 0, 0}, {0, 20, 0}, {5, 20, 0}, {5, 5, 0}, {20, 5, 0}, {20, 0, 0}, {0, 0, 0}}},
  };
  // Stars: concave corners of every sharpness, stored clockwise.
  std::mt19937 rng(1257);
  std::uniform_real_distribution<double> radius(5, 30);
  for (int k = 0; k < 30; ++k) {
    Ring r;
    const int n = 5 + static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i) {
      // The negative angle step makes the star clockwise. Each of the 5 to 16 corners gets its own
      // radius between 5 and 30, and since the angles only advance, the outline cannot cross
      // itself.
      const double a = -2 * M_PI * i / n, q = radius(rng);
      r.push_back({50 + q * std::cos(a), 50 + q * std::sin(a), 0});
    }
    // Copies the first corner rather than computing it again, so that the exact closing test in
    // SourceWkt holds.
    r.push_back(r.front());
    polygons.push_back({r});
  }
  Compare(polygons, 2, "polygon", true);
}

#ifdef ZYQ_SF_DIR
TEST_F(ShapeBufferAgainstShapely, CountiesOfNorthCarolina) {
  const std::string path = std::string(ZYQ_SF_DIR) + "/nc.shp";
  if (access(path.c_str(), R_OK) != 0) GTEST_SKIP() << "no " << path << " (tools/install-deps.sh test)";
  int status = 0;
  std::vector<std::vector<GDBVertex>> rings =
      WktCsvLines(CommandOutput("ogr2ogr -f CSV /vsistdout/ '" + path + "' -lco GEOMETRY=AS_WKT", &status));
  ASSERT_EQ(status, 0);
  ASSERT_GT(rings.size(), 100u);
  std::vector<std::vector<Ring>> polygons;
  // In metres of a rough local scale, so that the layer's tolerance is
  // small against the counties.
  for (size_t k = 0; k < rings.size(); k += 3) {
    Ring r = rings[k];
    // The distance of 2000 used below corresponds to 0.02 in the file's own units.
    for (GDBVertex& v : r) v.x *= 1e5, v.y *= 1e5;
    // Every ring taken is treated as a polygon of its own, so it must run clockwise; the script
    // would otherwise take its outline for a hole.
    if (!GDBIsRingClockwise(r.data(), static_cast<int>(r.size()))) std::reverse(r.begin(), r.end());
    polygons.push_back({r});
  }
  Compare(polygons, 2000, "county", true);
}
#endif

}  // namespace

}  // namespace shapebuffer_test
