// Polygons of two sheets matched across their seam: merged pairs against
// shapely's union, fitted pairs, the node tolerance and a layer in feet,
// attribute lists, reference polygons copied and holes carried along.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/vector/geometry/edgematch.h"
#include "testsupport.h"

namespace edgematchareas_test {

namespace {

using Ring = std::vector<GDBVertex>;

// A closed ring of five vertices, clockwise from the lower left corner. The left side comes first
// and the bottom side last, which decides where a seam falls within the ring.
Ring Box(double x0, double y0, double x1, double y1) {
  return {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}, {x0, y0, 0}};
}

// Both layers get the same two fields in the same order, so a polygon's attributes fit either one.
// Name has to come first, because Add and Polygons reach it as record field 0.
class AreaMatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    fp_ = GDBCreate(GDB_FORMAT_MEMORY, "sheets", 10, 10, 0, 1, "");
    ASSERT_NE(fp_, nullptr);
    ref_ = GDBCreateLayer(fp_, "West", "", "");
    target_ = GDBCreateLayer(fp_, "East", "", "");
    for (GDBLayer_t* layer : {ref_, target_}) {
      GDBAddField(layer, "Name", GDB_FIELD_STRING, nullptr);
      GDBAddField(layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
    }
  }
  void TearDown() override { GDBClose(fp_); }
  static int Add(GDBLayer_t* layer, const std::vector<Ring>& rings, const char* name) {
    GDBShape* shape = GDBShapeAlloc(layer);
    for (const Ring& r : rings) GDBAddRingToShape(layer, shape, r.data(), static_cast<int>(r.size()));
    // The record's string lives on the heap, so the old one is freed before a heap copy of the
    // name replaces it.
    free(shape->pasRecord[0].s);
    shape->pasRecord[0].s = strdup(name);
    const int id = GDBCreateShape(layer, -1);
    GDBSetShape(layer, id, shape);
    GDBShapeFree(layer, shape);
    return id;
  }
  int Match(double nodeTolerance, int merge, const char** fields = nullptr, int snap = 1) {
    GDBVertex a, b;
    // The reference comes second here, so the seam is its side facing the target: x = 10 for a
    // west sheet that ends there, even if the target starts a little further off.
    MGZGetDefaultEdge(target_, ref_, &a, &b);
    GDBLayer_t* refs[1] = {ref_};
    GDBLayer_t* targets[1] = {target_};
    return MGZEdgeMatchingAreas(refs, 1, targets, 1, &a, &b, 1.0, nodeTolerance, 0, 0, fields, snap, merge);
  }
  // Each target polygon as "name: shapely WKT", rings from the ring starts.
  std::vector<std::string> Polygons() {
    std::vector<std::string> all;
    for (int id = GDBGetFirst(target_); id != -1; id = GDBGetNext(target_, id)) {
      const GDBShape* shape = GDBGetShapeRef(target_, id);
      std::ostringstream s;
      s << shape->pasRecord[0].s << ": POLYGON (";
      for (int r = 0; r < GDBGetRingCount(target_, shape, nullptr); ++r) {
        int first = 0, last = 0;
        GDBGetRingInfo(target_, shape, r, &first, &last, nullptr);
        s << (r ? ", (" : "(");
        for (int k = first; k <= last; ++k)
          s << (k > first ? ", " : "") << shape->pasVertices[k].x << " " << shape->pasVertices[k].y;
        s << ")";
      }
      s << ")";
      all.push_back(s.str());
    }
    return all;
  }
  FILE* fp_ = nullptr;
  GDBLayer_t* ref_ = nullptr;
  GDBLayer_t* target_ = nullptr;
};

// shapely's answer to the expression over the polygon "p".
std::string Shapely(const std::string& wkt, const std::string& expression) {
  // The script sits in single quotes for the shell, so the polygon text and the expression may
  // hold double quotes but no single ones. The line breaks separate Python statements, and print
  // ends the answer with one, as the expected strings do.
  return CommandOutput(
      "/usr/bin/python3 -c 'from shapely import wkt\nfrom shapely.geometry import box\np = wkt.loads(\"" + wkt +
      "\")\nprint(" + expression + ")'");
}

bool HaveShapely() { return std::system("/usr/bin/python3 -c 'import shapely' 2>/dev/null") == 0; }

}  // namespace

TEST_F(AreaMatchTest, MergedSquaresBecomeTheirUnionWithTheReferenceAttributes) {
  if (!HaveShapely()) GTEST_SKIP() << "shapely is not installed for /usr/bin/python3";
  Add(ref_, {Box(0, 0, 10, 10), Box(2, 2, 4, 4)}, "west");
  Add(ref_, {Box(0, 20, 5, 25)}, "apart");
  Add(target_, {Box(10, 0, 20, 10), Box(15, 5, 16, 6)}, "east");
  ASSERT_EQ(Match(0.5, 1), 1);
  const std::vector<std::string> polygons = Polygons();
  ASSERT_EQ(polygons.size(), 2u);
  EXPECT_EQ(polygons[0].substr(0, 6), "west: ");
  // The area is 100 - 4 for the west square plus 100 - 1 for the east one, 195. Seven outer
  // coordinates are the four corners, the seam's ends (10, 0) and (10, 10), which stay, and the
  // closing vertex.
  const std::string merged = polygons[0].substr(6);
  // The outer ring is the two squares' union, the holes of both follow.
  EXPECT_EQ(Shapely(merged, "p.is_valid, len(p.interiors), round(p.area, 9), len(p.exterior.coords)"),
            "True 2 195.0 7\n");
  // The two outlines differ by a length of zero if they cover the same path; start, direction and
  // extra vertices on straight stretches do not matter.
  EXPECT_EQ(Shapely(merged, "round(p.exterior.symmetric_difference(box(0, 0, 20, 10).exterior).length, 9)"), "0.0\n");
  // The reference polygon off the seam joins the target unchanged.
  EXPECT_EQ(polygons[1], "apart: POLYGON ((0 20, 0 25, 5 25, 5 20, 0 20))");
}

TEST_F(AreaMatchTest, MergedSheetsEqualShapelysUnionOfEachPair) {
  if (!HaveShapely()) GTEST_SKIP() << "shapely is not installed for /usr/bin/python3";
  struct Sheet {
    std::vector<Ring> rings;
    const char* name;
  };
  struct Case {
    const char* what;
    std::vector<Sheet> reference, target;
  };
  const Ring notched = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 5, 0}, {10, 0, 0}, {0, 0, 0}};
  const Ring stepped = {{10, 0, 0}, {10, 5, 0}, {10, 10, 0}, {20, 10, 0},
                        {20, 7, 0}, {16, 7, 0}, {16, 0, 0},  {10, 0, 0}};
  const Case cases[] = {
      {"two rows across a vertical seam",
       {{{Box(0, 0, 10, 5)}, "a"}, {{Box(0, 5, 10, 10)}, "b"}},
       {{{Box(10, 0, 20, 5)}, "c"}, {{Box(10, 5, 20, 10)}, "d"}}},
      {"a sheet above the reference", {{{Box(0, 0, 10, 10)}, "s"}}, {{{Box(0, 10, 10, 20)}, "n"}}},
      {"a seam vertex on both sides and a stepped target", {{{notched}, "w"}}, {{{stepped, Box(11, 1, 12, 2)}, "e"}}},
  };
  // In the first case all four boxes have a corner at (10, 5), yet touching at a point must not
  // pair "a" with "d": the k-th reference polygon is expected to merge with the k-th target
  // polygon.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    for (const Sheet& s : c.reference) Add(ref_, s.rings, s.name);
    for (const Sheet& s : c.target) Add(target_, s.rings, s.name);
    // Each pair's union, by the reference polygon's name.
    std::vector<std::string> inputs;
    auto wktOf = [](const std::vector<Ring>& rings) {
      std::ostringstream s;
      s << "POLYGON (";
      for (size_t r = 0; r < rings.size(); ++r) {
        s << (r ? ", (" : "(");
        for (size_t k = 0; k < rings[r].size(); ++k) s << (k ? ", " : "") << rings[r][k].x << " " << rings[r][k].y;
        s << ")";
      }
      return s.str() + ")";
    };
    ASSERT_EQ(Match(0.5, 1), 1);
    const std::vector<std::string> polygons = Polygons();
    ASSERT_EQ(polygons.size(), c.reference.size());
    for (size_t k = 0; k < polygons.size(); ++k) {
      const std::string want = std::string(c.reference[k].name) + ": ";
      ASSERT_EQ(polygons[k].substr(0, want.size()), want);
      // The equals test compares the covered areas, so vertices left along the old seam do not
      // matter. Python's "and" stops at an invalid polygon before the union is computed.
      const std::string expression = "p.is_valid and p.equals(wkt.loads(\"" + wktOf(c.reference[k].rings) +
                                     "\").union(wkt.loads(\"" + wktOf(c.target[k].rings) + "\")))";
      EXPECT_EQ(Shapely(polygons[k].substr(want.size()), expression), "True\n") << polygons[k];
    }
  }
}

TEST_F(AreaMatchTest, FittingTakesTheReferenceSeamWithinTheNodeTolerance) {
  struct Case {
    const char* what;
    // The offset is in layer units, while on layers with a projection the tolerances are in
    // metres. One metre is about 3.28083 survey feet, so a gap of 3 feet fits a tolerance of 1.
    double offset, edge, node;
    const char* geosys;
    int snap;
    // Matched rings come out the other way round from Box, with the target's x of 10.3 replaced by
    // 10 or, without snapping, joined to it. Unmatched ones keep the order of Box, so the text
    // shows which happened.
    const char* want;
  } cases[] = {
      {"within", 0.3, 0.5, 0.5, nullptr, 1, "east: POLYGON ((20 0, 20 10, 10 10, 10 0, 20 0))"},
      {"joined: the target's corners stay", 0.3, 0.5, 0.5, nullptr, 0,
       "east: POLYGON ((10.3 0, 20 0, 20 10, 10.3 10, 10 10, 10 0, 10.3 0))"},
      {"beyond", 0.3, 0.5, 0.2, nullptr, 1, "east: POLYGON ((10.3 0, 10.3 10, 20 10, 20 0, 10.3 0))"},
      {"in feet a tolerance of 1 is 3.28", 3, 1, 1, "FEET", 1, "east: POLYGON ((20 0, 20 10, 10 10, 10 0, 20 0))"},
      {"in feet, exactly at the scaled edge tolerance", 3.2808333333333337, 1, 2, "FEET", 1,
       "east: POLYGON ((20 0, 20 10, 10 10, 10 0, 20 0))"},
      {"in feet, the next double past it", 3.2808333333333355, 1, 2, "FEET", 1,
       "east: POLYGON ((13.2808 0, 13.2808 10, 20 10, 20 0, 13.2808 0))"},
      // A hundredth of a degree of longitude on the equator is 1112 metres.
      {"geographic, within 2000 metres", 0.01, 2000, 2000, "LONG/LAT", 1,
       "east: POLYGON ((20 0, 20 10, 10 10, 10 0, 20 0))"},
      {"geographic, beyond 1000 metres", 0.01, 1000, 1000, "LONG/LAT", 1,
       "east: POLYGON ((10.01 0, 10.01 10, 20 10, 20 0, 10.01 0))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    if (c.geosys) {
      ProjInfo_t p{};
      Geosys2ProjInfo(&p, c.geosys, 0, 0, 1, 1);
      GDBSetProjectionInfo(ref_, &p);
      GDBSetProjectionInfo(target_, &p);
    }
    Add(ref_, {Box(0, 0, 10, 10)}, "west");
    // Around 13.28 doubles are about 1.8e-15 apart. The two cases at the edge tolerance differ by
    // that step in 10 + offset, and the first, right on the limit, is still accepted.
    Add(target_, {Box(10 + c.offset, 0, 20, 10)}, "east");
    GDBVertex a, b;
    MGZGetDefaultEdge(target_, ref_, &a, &b);
    GDBLayer_t* refs[1] = {ref_};
    GDBLayer_t* targets[1] = {target_};
    ASSERT_EQ(MGZEdgeMatchingAreas(refs, 1, targets, 1, &a, &b, c.edge, c.node, 0, 0, nullptr, c.snap, 0), 1);
    // With merging off, the reference polygon is not copied over, so the target holds just its
    // own.
    EXPECT_EQ(Polygons(), std::vector<std::string>{c.want});
  }
}

TEST_F(AreaMatchTest, ASheetAboveStartingOnItsSeamSideIsFitted) {
  Add(ref_, {Box(0, 0, 10, 10)}, "s");
  // The ring's first and last vertices are its two on the seam.
  Add(target_, {Box(0, 10.3, 10, 20)}, "n");
  // The seam side is the ring's last, from (10, 10.3) to (0, 10.3), so the stretch to replace ends
  // at the closing vertex. The result starts at (10, 20), away from the seam, and takes y = 10
  // from the reference.
  ASSERT_EQ(Match(0.5, 0), 1);
  EXPECT_EQ(Polygons(), std::vector<std::string>{"n: POLYGON ((10 20, 0 20, 0 10, 10 10, 10 20))"});
}

TEST_F(AreaMatchTest, ListedFieldsMustAgreeWithoutRegardToCase) {
  // The list ends with a null pointer. Match passes null when no fields are given, and then
  // differing names, such as "west" and "east", still match.
  const char* fields[] = {"Name", nullptr};
  for (const char* name : {"WEST", "north"}) {
    SCOPED_TRACE(name);
    TearDown();
    SetUp();
    Add(ref_, {Box(0, 0, 10, 10)}, "west");
    Add(target_, {Box(10, 0, 20, 10)}, name);
    ASSERT_EQ(Match(0.5, 1, fields), 1);
    // Matched: one merged polygon; otherwise both squares side by side.
    EXPECT_EQ(Polygons().size(), std::string(name) == "WEST" ? 1u : 2u);
  }
}

TEST_F(AreaMatchTest, MissingArgumentsAndTolerancesChangeNothing) {
  Add(ref_, {Box(0, 0, 10, 10)}, "west");
  Add(target_, {Box(10, 0, 20, 10)}, "east");
  GDBVertex a{10, 10, 0}, b{10, 0, 0};
  GDBLayer_t* refs[1] = {ref_};
  GDBLayer_t* targets[1] = {target_};
  // Each call lacks one thing: the target count is 0, the first seam point is null, the edge
  // tolerance is 0. All three return 0 instead of 1.
  EXPECT_EQ(MGZEdgeMatchingAreas(refs, 1, targets, 0, &a, &b, 1, 1, 0, 0, nullptr, 1, 1), 0);
  EXPECT_EQ(MGZEdgeMatchingAreas(refs, 1, targets, 1, nullptr, &b, 1, 1, 0, 0, nullptr, 1, 1), 0);
  EXPECT_EQ(MGZEdgeMatchingAreas(refs, 1, targets, 1, &a, &b, 0, 1, 0, 0, nullptr, 1, 1), 0);
  EXPECT_EQ(Polygons().size(), 1u);
}

}  // namespace edgematchareas_test
