// Points, lines and areas clipped inside or outside an area, and whole
// layers clipped by the union of a clip layer's areas.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/topo/topoedit.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/vector/geometry/clipareas.h"
#include "base/vector/geometry/clipshape.h"
#include "randompolygons.h"
#include "testsupport.h"

namespace clipareas_test {

namespace {

using Ring = std::vector<GDBVertex>;

Ring Box(double x0, double y0, double x1, double y1) {  // clockwise, y up
  return {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}, {x0, y0, 0}};
}

class ClipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    fp_ = GDBCreate(GDB_FORMAT_MEMORY, "clip", 10, 10, 0, 1, "");
    ASSERT_NE(fp_, nullptr);
    for (GDBLayer_t** l : {&layer_, &clip_, &out_}) {
      *l = GDBCreateLayer(fp_, "L", "D", "");
      GDBAddField(*l, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
    }
  }
  void TearDown() override {
    for (GDBShape* s : owned_) GDBShapeFree(layer_, s);
    GDBClose(fp_);
  }
  GDBShape* Own(GDBShape* s) {
    if (s) owned_.push_back(s);
    return s;
  }
  GDBShape* Shape(const std::vector<Ring>& rings) {
    GDBShape* s = GDBShapeAlloc(layer_);
    for (auto& r : rings) GDBAddRingToShape(layer_, s, r.data(), static_cast<int>(r.size()));
    return Own(s);
  }
  int Store(GDBLayer_t* layer, const std::vector<Ring>& rings) {
    int id = GDBCreateShape(layer, -1);
    GDBShape* s = Shape(rings);
    GDBSetShape(layer, id, s);
    return id;
  }
  // Every part of the shape as its vertices' x and y.
  std::vector<std::vector<std::pair<double, double>>> Parts(GDBLayer_t* layer, const GDBShape* s) {
    std::vector<std::vector<std::pair<double, double>>> out;
    for (int r = 0; s && r < GDBGetRingCount(layer, s, nullptr); ++r) {
      GDBShape* ring = GDBGetRingRef(layer, s, r, nullptr);
      out.emplace_back();
      for (int i = 0; i < ring->nVertices; ++i) out.back().emplace_back(ring->pasVertices[i].x, ring->pasVertices[i].y);
    }
    return out;
  }
  GDBShape* Clip(const std::vector<Ring>& shape, const std::vector<Ring>& area, int keep, int lines = 0) {
    return Own(GDBClipShapeByArea(layer_, Shape(shape), clip_, Shape(area), out_, lines, keep));
  }
  FILE* fp_ = nullptr;
  GDBLayer_t *layer_ = nullptr, *clip_ = nullptr, *out_ = nullptr;
  std::vector<GDBShape*> owned_;
};

using Parts_t = std::vector<std::vector<std::pair<double, double>>>;

TEST_F(ClipTest, ShapesKeepTheirSideOfTheArea) {
  const Ring square = Box(0, 0, 2, 2);
  struct Case {
    const char* name;
    Ring shape;
    int keep;
    bool null;
    Parts_t parts;
  } cases[] = {
      {"point on the boundary, inside", {{0, 1, 5}}, 1, false, {{{0, 1}}}},
      {"point on the boundary, outside", {{0, 1, 5}}, 0, true, {}},
      {"line beyond the box, outside", {{5, 5, 0}, {6, 6, 0}}, 0, false, {{{5, 5}, {6, 6}}}},
      {"line beyond the box, inside", {{5, 5, 0}, {6, 6, 0}}, 1, true, {}},
      {"line across, inside", {{-1, 1, 0}, {3, 1, 0}}, 1, false, {{{0, 1}, {2, 1}}}},
      {"line across, outside", {{-1, 1, 0}, {3, 1, 0}}, 0, false, {{{-1, 1}, {0, 1}}, {{2, 1}, {3, 1}}}},
      {"line from the boundary, inside", {{0, 1, 0}, {3, 1, 0}}, 1, false, {{{0, 1}, {2, 1}}}},
      {"line from the boundary, outside", {{0, 1, 0}, {3, 1, 0}}, 0, false, {{{2, 1}, {3, 1}}}},
      {"line inside, outside", {{0.5, 1, 0}, {1.5, 1, 0}}, 0, true, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    GDBShape* got = Clip({c.shape}, {square}, c.keep);
    if (c.null) {
      EXPECT_EQ(got, nullptr);
      continue;
    }
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(Parts(out_, got), c.parts);
    if (got->nVertices == 1) {
      EXPECT_EQ(got->pasVertices[0].z, 0);
    }
  }
  // An open clip ring clips nothing.
  EXPECT_EQ(Clip({{{-1, 1, 0}, {3, 1, 0}}}, {{{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}}}, 1), nullptr);
}

TEST_F(ClipTest, AreasComeBackNormalisedOrOutsideTheArea) {
  // Stored counter-clockwise: the result runs clockwise, as normalised.
  Ring inner = {{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {1, 1, 0}};
  GDBShape* kept = Clip({inner}, {Box(0, 0, 4, 4)}, 1);
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(Parts(out_, kept).size(), 1u);
  EXPECT_EQ(GDBIsRingClockwise(kept->pasVertices, kept->nVertices), 1);
  EXPECT_EQ(Clip({inner}, {Box(0, 0, 4, 4)}, 0), nullptr);
  // A square half over the area keeps the other half.
  GDBShape* half = Clip({Box(1, 0, 3, 2)}, {Box(0, 0, 2, 2)}, 0);
  ASSERT_NE(half, nullptr);
  double twice = 0;
  for (int i = 0; i + 1 < half->nVertices; ++i)
    twice += half->pasVertices[i].x * half->pasVertices[i + 1].y - half->pasVertices[i + 1].x * half->pasVertices[i].y;
  EXPECT_NEAR(std::fabs(twice) / 2, 2, 1e-12);
  for (int i = 0; i < half->nVertices; ++i) EXPECT_GE(half->pasVertices[i].x, 2);
}

TEST_F(ClipTest, ALayerIsClippedByTheUnionOfTheClipAreas) {
  Store(clip_, {Box(0, 0, 2, 2)});
  Store(clip_, {{{10, 10, 0}, {10, 20, 0}, {20, 20, 0}, {20, 10, 0}}});  // open: skipped
  Store(clip_, {Box(1, 1, 3, 3)});
  // A line and a two-part line: the layer has no areas, so both are cut
  // as lines.
  Store(layer_, {{{-1, 2.5, 0}, {4, 2.5, 0}}});
  Store(layer_, {{{-1, 0.5, 0}, {1, 0.5, 0}}, {{15, 15, 0}, {16, 16, 0}}});
  Store(layer_, {{{30, 30, 0}}});
  GDBGetClipLayer(layer_, clip_, out_, 1);
  std::vector<Parts_t> got;
  for (int id = GDBGetFirst(out_); id != -1; id = GDBGetNext(out_, id))
    got.push_back(Parts(out_, GDBGetShapeRef(out_, id)));
  std::vector<Parts_t> want = {{{{1, 2.5}, {3, 2.5}}}, {{{0, 0.5}, {1, 0.5}}}};
  EXPECT_EQ(got, want);
}

TEST_F(ClipTest, AClipLayerInAnotherProjectionMeetsTheInputInLongLat) {
  ProjInfo_t utm, geo;
  InitProjInfo(&utm, 0);
  InitProjInfo(&geo, 0);
  Geosys2ProjInfo(&utm, "UTM 33 D000", 0, 0, 1, 1);
  Geosys2ProjInfo(&geo, "LONG/LAT D000", 0, 0, 1, 1);
  GDBSetProjectionInfo(layer_, &utm);
  GDBSetProjectionInfo(clip_, &geo);
  Store(clip_, {Box(14.9, -0.1, 15.1, 0.1)});
  // Along the equator across the zone's central meridian.
  Store(layer_, {{{400000, 0, 0}, {600000, 0, 0}}});
  GDBGetClipLayer(layer_, clip_, out_, 1);
  ProjInfo_t got;
  InitProjInfo(&got, 0);
  GDBGetProjectionInfo(out_, &got);
  EXPECT_EQ(std::strncmp(got.geosys, "UTM", 3), 0) << got.geosys;
  int id = GDBGetFirst(out_);
  ASSERT_NE(id, -1);
  Parts_t parts = Parts(out_, GDBGetShapeRef(out_, id));
  ASSERT_EQ(parts.size(), 1u);
  ASSERT_EQ(parts[0].size(), 2u);
  // 0.1 degree of longitude at the equator is about 11.1 km on the zone.
  EXPECT_NEAR(parts[0][0].first, 500000 - 11120, 100);
  EXPECT_NEAR(parts[0][1].first, 500000 + 11120, 100);
  EXPECT_NEAR(parts[0][0].second, 0, 1);
}

TEST_F(ClipTest, GetClipShapeClipsOnceTheLibraryHasStarted) {
  GDBClipShapeFunc before = GDBSetClipShapeFunc(GDBClipShapeByArea);
  GDBShape* got =
      Own(GDBGetClipShape(layer_, Shape({{{-1, 1, 0}, {3, 1, 0}}}), clip_, Shape({Box(0, 0, 2, 2)}), out_, 0, 1));
  GDBSetClipShapeFunc(before);
  EXPECT_EQ(Parts(out_, got), (Parts_t{{{0, 1}, {2, 1}}}));
}

// The rings of a shape as they stand.
std::vector<Ring> RingsOf(GDBLayer_t* layer, const GDBShape* s) {
  std::vector<Ring> rings;
  for (int r = 0; s && r < GDBGetRingCount(layer, s, nullptr); ++r) {
    GDBShape* ring = GDBGetRingRef(layer, s, r, nullptr);
    rings.emplace_back(ring->pasVertices, ring->pasVertices + ring->nVertices);
  }
  return rings;
}

// The signed area of the rings, outer rings clockwise (y up) counting
// positive and holes negative: the result's rings are in standard order.
double Area(const std::vector<Ring>& rings) {
  double twice = 0;
  for (const Ring& r : rings)
    for (size_t i = 0; i + 1 < r.size(); ++i) twice += r[i + 1].x * r[i].y - r[i].x * r[i + 1].y;
  return twice / 2;
}

// One polygon of the rings, or, with apart, each ring a polygon of its
// own (the oracle then takes what lies inside an odd number of them).
std::string Wkt(const std::vector<Ring>& rings, bool apart) {
  if (apart && rings.empty()) return "MULTIPOLYGON EMPTY";
  std::ostringstream out;
  out.precision(17);
  out << (apart ? "MULTIPOLYGON(" : "POLYGON(");
  for (size_t r = 0; r < rings.size(); ++r) {
    out << (r ? "," : "") << (apart ? "((" : "(");
    for (size_t i = 0; i < rings[r].size(); ++i) out << (i ? "," : "") << rings[r][i].x << " " << rings[r][i].y;
    out << (apart ? "))" : ")");
  }
  out << ")";
  return out.str();
}

// Reads lines "first;second;inside;outside" of WKT (the last two ours,
// ring by ring) and answers per line "skip" when GEOS finds either input
// invalid or a hole not strictly inside its outer ring, otherwise the
// areas of GEOS's intersection and difference, of ours, and of the
// symmetric differences between ours and GEOS's ("nan" where ours cannot
// be read as a polygon).
const char* kShapelyOracle = R"(import sys
from shapely import wkt
from shapely.geometry import Polygon
from shapely.prepared import prep

def proper(p):
    if not p.is_valid:
        return False
    shell = prep(Polygon(p.exterior))
    holes = [Polygon(h) for h in p.interiors]
    if not all(shell.contains_properly(h) for h in holes):
        return False
    return all(holes[i].disjoint(holes[j]) for i in range(len(holes)) for j in range(i))

def even_odd(text):
    g = Polygon()
    for part in wkt.loads(text).geoms:
        g = g.symmetric_difference(Polygon(part.exterior))
    return g

for line in open(sys.argv[1]):
    a, b, inside, outside = (wkt.loads(f) if i < 2 else f for i, f in enumerate(line.strip().split(';')))
    if not proper(a) or not proper(b):
        print('skip')
        continue
    out = []
    for geos, ours in ((a.intersection(b), inside), (a.difference(b), outside)):
        try:
            mine = even_odd(ours)
            out += [geos.area, mine.area, geos.symmetric_difference(mine).area]
        except Exception:
            out += [geos.area, float('nan'), float('nan')]
    print(' '.join(repr(v) for v in out))
)";

class ClipAgainstGeos : public ClipTest {
 protected:
  void SetUp() override {
    ClipTest::SetUp();
    before_ = GDBSetClipShapeFunc(GDBClipShapeByArea);
  }
  void TearDown() override {
    GDBSetClipShapeFunc(before_);
    ClipTest::TearDown();
  }
  std::vector<Ring> ClipRings(const std::vector<Ring>& shape, const std::vector<Ring>& area, int keep) {
    return RingsOf(out_, Own(GDBGetClipShape(layer_, Shape(shape), clip_, Shape(area), out_, 0, keep)));
  }
  GDBClipShapeFunc before_ = nullptr;
};

// Areas clipped inside and outside a clip area, against the areas GEOS
// gives. The rings go in as a user may have digitised them, in either
// sense, and the clipping puts them in standard order first.
TEST_F(ClipAgainstGeos, AreasWithHolesAndRepeatedVertices) {
  struct Case {
    const char* name;
    std::vector<Ring> shape, area;
    double inside, outside;
  } cases[] = {
      // Three pieces of the result start at (12, 8): the outer ring's, the
      // hole's and the clip edge's.
      {"hole touching the outer ring on the clip edge",
       {{{9, 11, 0}, {14, 6, 0}, {7, 6, 0}, {9, 11, 0}}, {{10, 9, 0}, {9, 8, 0}, {12, 8, 0}, {10, 9, 0}}},
       {{{12, 10, 0}, {12, -5, 0}, {9, 7, 0}, {12, 10, 0}}},
       5.708333333333334,
       10.291666666666668},
      // Counter-clockwise, its westmost vertex given twice: read as
      // clockwise, it was left the wrong way round.
      {"westmost clip vertex given twice",
       {Box(0, 0, 4, 4)},
       {{{2, -1, 0}, {2, -1, 0}, {6, 2, 0}, {2, 5, 0}, {2, -1, 0}}},
       7.666666666666667,
       8.333333333333332},
      // Vertices given three times where the other's boundary passes:
      // (2, 1) on its edge, (2, 2) one of its own corners, given three
      // times as well.
      {"repeated vertices where the boundaries meet",
       {{{1, 0, 0}, {2, 1, 0}, {2, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 0, 0}}},
       {{{1, 2, 0}, {2, 2, 0}, {2, 2, 0}, {2, 2, 0}, {3, 0, 0}, {1, 2, 0}}},
       0.16666666666666663,
       0.33333333333333326},
      // The top edge crosses both edges at the clip's corner (4, 15),
      // 0.0044 apart, closer than the tolerance: nothing came back.
      {"crossings closer than the tolerance",
       {{{6.5, 15.5, 0},
         {9.5, 9.5, 0},
         {8, 9, 0},
         {8.5, 6.5, 0},
         {9.5, 5, 0},
         {1.5, 12, 0},
         {-0.5, 14, 0},
         {6.5, 15.5, 0}}},
       {{{4, 15, 0}, {4.5, 11, 0}, {5, 7, 0}, {5, 7, 0}, {4, -0.5, 0}, {4, 15, 0}}},
       1.8883543777923069,
       40.611645622207696},
      // The tip of the clip area crosses a wedge narrower than the
      // tolerance: four crossings, in two pairs each closer than it.
      {"a wedge narrower than the tolerance",
       {{{1, -0.5, 0},
         {5, -1, 0},
         {4.5, -2.5, 0},
         {4.5, -5, 0},
         {5.5, -3, 0},
         {5.5, -4.5, 0},
         {9.5, -3.25, 0},
         {13.5, -2, 0},
         {1, -0.5, 0}}},
       {{{7.5, 9.5, 0}, {3.5, 12.5, 0}, {3.5, 13.5, 0}, {1.5, -1, 0}, {4.5, 4.25, 0}, {7.5, 9.5, 0}}},
       0.0005654057727315627,
       16.499434594227267},
  };
  for (const Case& c : cases)
    for (int keep = 1; keep >= 0; --keep) {
      SCOPED_TRACE(std::string(c.name) + (keep ? ", inside" : ", outside"));
      EXPECT_NEAR(Area(ClipRings(c.shape, c.area, keep)), keep ? c.inside : c.outside, 1e-9);
    }
}

// Random polygons with holes, repeated and collinear vertices on a coarse
// grid, each clipped by another inside and outside: the areas and the
// symmetric differences with GEOS's intersection and difference.
TEST_F(ClipAgainstGeos, RandomAreasWithHoles) {
  int status = 0;
  CommandOutput("/usr/bin/python3 -c 'import shapely' 2>&1", &status);
  if (status != 0) GTEST_SKIP() << "no python3 with shapely (python3-shapely, tools/install-deps.sh test) to ask GEOS";
  std::mt19937 rng(2224);
  const int pairs = 600;
  const double kSteps[3] = {0.5, 1, 2};
  std::ostringstream lines;
  std::vector<std::string> names;
  for (int k = 0; k < pairs; ++k) {
    // The coarser the grid, the more vertices fall on the other's edges.
    const double step = kSteps[k % 3];
    const std::vector<Ring> a = randompolygons::RandomHoledPolygon(rng, step),
                            b = randompolygons::RandomHoledPolygon(rng, step);
    lines << Wkt(a, false) << ";" << Wkt(b, false) << ";" << Wkt(ClipRings(a, b, 1), true) << ";"
          << Wkt(ClipRings(a, b, 0), true) << "\n";
    names.push_back(Wkt(a, false) + " by " + Wkt(b, false));
  }
  TempDir dir;
  WriteFile(dir.file("pairs.txt"), lines.str());
  WriteFile(dir.file("oracle.py"), kShapelyOracle);
  std::istringstream answers(
      CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("oracle.py")) + " " + ShellWord(dir.file("pairs.txt"))));
  std::string answer;
  int compared = 0, k = 0;
  for (; std::getline(answers, answer) && k < pairs; ++k) {
    if (answer == "skip") continue;
    ++compared;
    double v[6];
    std::istringstream in(answer);
    for (double& x : v) in >> x;
    for (int side = 0; side < 2; ++side) {
      const double want = v[3 * side], got = v[3 * side + 1], apart = v[3 * side + 2],
                   tolerance = 1e-6 * std::max(1.0, want);
      EXPECT_NEAR(got, want, tolerance) << (side ? "outside: " : "inside: ") << names[static_cast<size_t>(k)];
      EXPECT_LE(apart, tolerance) << (side ? "outside: " : "inside: ") << names[static_cast<size_t>(k)];
    }
  }
  EXPECT_EQ(k, pairs);
  EXPECT_GE(compared, pairs * 3 / 4);
}

}  // namespace

}  // namespace clipareas_test
