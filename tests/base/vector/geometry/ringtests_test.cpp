// Points against rings, relations of two rings, ring nesting and standard
// orientation, and the layer tolerance; the tables are checked again moved
// far away, turned by 90 degrees and shrunk, where rounding would show.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/topo/topoedit.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layergeometry.h"
#include "base/gdb/vector/measures.h"
#include "base/gdb/vector/rings.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/vector/geometry/ringorder.h"
#include "base/vector/geometry/ringtests.h"

namespace ringtests_test {

namespace {

using Ring = std::vector<GDBVertex>;

Ring Box(double x0, double y0, double x1, double y1) {  // clockwise, y up
  return {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}, {x0, y0, 0}};
}
Ring Reversed(Ring r) { return Ring(r.rbegin(), r.rend()); }

// The frames every table holds in: as given, far off, turned, shrunk.
struct Frame {
  double scale, ox, oy;
  bool turn;
  GDBVertex Map(GDBVertex v) const {
    if (turn) v = GDBVertex{-v.y, v.x, v.z};
    return GDBVertex{v.x * scale + ox, v.y * scale + oy, v.z};
  }
  Ring Map(const Ring& r) const {
    Ring out;
    for (auto& v : r) out.push_back(Map(v));
    // A turn keeps the sense of rotation, so orientation tables hold.
    return out;
  }
};
const Frame kFrames[] = {{1, 0, 0, false}, {1, 500000, 5000000, false}, {1, 0, 0, true}, {1e-3, 0, 0, false}};

GDBShape View(Ring& r) { return GDBShape{r.data(), static_cast<int>(r.size()), nullptr}; }

class RingLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    fp_ = GDBCreate(GDB_FORMAT_MEMORY, "rings", 10, 10, 0, 1, "");
    ASSERT_NE(fp_, nullptr);
    layer_ = GDBCreateLayer(fp_, "L", "D", "");
    GDBAddField(layer_, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
    ASSERT_GE(layer_->nRingStartField, 0);
  }
  void TearDown() override { GDBClose(fp_); }
  GDBShape* Polygon(const std::vector<Ring>& rings) {
    GDBShape* s = GDBShapeAlloc(layer_);
    for (auto& r : rings) GDBAddRingToShape(layer_, s, r.data(), static_cast<int>(r.size()));
    return s;
  }
  // The clockwise sense of every ring of the shape, in stored order.
  std::vector<int> Senses(GDBShape* s) {
    std::vector<int> out;
    for (int i = 0; i < GDBGetRingCount(layer_, s, nullptr); ++i) {
      GDBShape* r = GDBGetRing(layer_, s, i, nullptr);
      out.push_back(GDBIsRingClockwise(r->pasVertices, r->nVertices));
      GDBShapeFree(layer_, r);
    }
    return out;
  }
  FILE* fp_ = nullptr;
  GDBLayer_t* layer_ = nullptr;
};

}  // namespace

TEST(RingTests, PointsAgainstRings) {
  for (const Frame& f : kFrames) {
    Ring square = f.Map(Box(0, 0, 10, 10));
    GDBShape sq = View(square);
    auto at = [&](double x, double y) { return f.Map(GDBVertex{x, y, 0}); };
    GDBVertex p = at(10, 5);
    EXPECT_EQ(GetPointRingStatus(p.x, p.y, &sq), 2);
    EXPECT_EQ(IsPointInShape(nullptr, p.x, p.y, &sq, 0), 1);
    EXPECT_EQ(IsPointInsideShape(nullptr, p.x, p.y, &sq), 0);
    struct Case {
      double x, y;
      int in;
    } cases[] = {{5, 5, 1}, {15, 5, 0}, {5, -1, 0}};
    for (auto& c : cases) {
      GDBVertex q = at(c.x, c.y);
      EXPECT_EQ(GetPointRingStatus(q.x, q.y, &sq), c.in);
      EXPECT_EQ(IsPointInShape(nullptr, q.x, q.y, &sq, 0), c.in);
      EXPECT_EQ(IsPointInsideShape(nullptr, q.x, q.y, &sq), c.in);
      EXPECT_EQ(IsPointInsideVertexRings(q.x, q.y, square.data(), 5, nullptr), c.in);
    }
    if (f.turn) continue;  // the vertex-on-ray cases need a horizontal ray through vertices
    Ring diamond = f.Map(Ring{{5, 0, 0}, {10, 5, 0}, {5, 10, 0}, {0, 5, 0}, {5, 0, 0}});
    Ring notch = f.Map(Ring{{0, 10, 0}, {0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 10, 0}});
    Ring spike = f.Map(Ring{{0, 0, 0}, {0, 4, 0}, {8, 4, 0}, {9, 5, 0}, {10, 0, 0}, {0, 0, 0}});
    GDBVertex d = at(2, 5), n = at(5, 5), s = at(5, 5);
    EXPECT_EQ(IsPointInsideVertexRings(d.x, d.y, diamond.data(), 5, nullptr), 1);
    EXPECT_EQ(IsPointInsideVertexRings(n.x, n.y, notch.data(), 5, nullptr), 1);
    // The spike touches the ray at (9,5) and turns back: it adds nothing.
    EXPECT_EQ(IsPointInsideVertexRings(s.x, s.y, spike.data(), 6, nullptr), 0);
  }
  Ring holed = Box(0, 0, 10, 10), hole = Box(3, 3, 6, 6);
  holed.insert(holed.end(), hole.begin(), hole.end());
  int32_t starts[] = {1, 5};
  EXPECT_EQ(IsPointInsideVertexRings(4, 4, holed.data(), 10, starts), 0);
  EXPECT_EQ(IsPointInsideVertexRings(1, 1, holed.data(), 10, starts), 1);
  Ring open = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0.5, 0}};
  EXPECT_EQ(IsPointInsideVertexRings(5, 5, open.data(), 5, nullptr), 0);
  Ring three = {{0, 0, 0}, {0, 10, 0}, {10, 0, 0}};
  GDBShape tri = View(three);
  EXPECT_EQ(IsPointInShape(nullptr, 1, 1, &tri, 0), 0);
}

TEST(RingTests, RelationsOfTwoRings) {
  // A bar through the square: no vertex of either lies inside the other.
  Ring bar = {{-5, 4, 0}, {-5, 6, 0}, {15, 6, 0}, {15, 4, 0}, {-5, 4, 0}};
  Ring point = {{1, 1, 0}};
  Ring line = {{0, 0, 0}, {5, 5, 0}, {6, 0, 0}, {7, 7, 0}};
  struct Case {
    Ring a, b;
    int code;
  } cases[] = {
      {Box(0, 0, 10, 10), Box(2, 2, 8, 8), 9},
      {Box(2, 2, 8, 8), Box(0, 0, 10, 10), 11},
      {Box(0, 0, 10, 10), Box(10, 0, 20, 10), 6},
      {Box(0, 0, 10, 10), Box(5, 5, 15, 15), 7},
      {Box(0, 0, 10, 10), Box(20, 20, 30, 30), 5},
      {Box(0, 0, 10, 10), bar, 7},
      {point, line, 1},
      {line, Box(0, 0, 10, 10), 3},
      {Box(0, 0, 10, 10), Box(0, 0, 10, 10), 12},
      {Box(0, 0, 10, 10), Box(0, 0, 10, 5), 8},
      {Box(0, 0, 10, 5), Box(0, 0, 10, 10), 10},
      // Half over each other: every vertex outside or on the other ring,
      // yet the interiors overlap.
      {Box(0, 0, 10, 10), Box(5, 0, 15, 10), 7},
      // A bar across the notch of a U: its vertices lie in the arms.
      {Ring{{0, 0, 0}, {0, 10, 0}, {3, 10, 0}, {3, 2, 0}, {7, 2, 0}, {7, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}},
       Box(1, 5, 9, 6), 7},
  };
  for (const Frame& f : kFrames)
    for (auto& c : cases) {
      Ring a = f.Map(c.a), b = f.Map(c.b);
      GDBShape sa = View(a), sb = View(b);
      EXPECT_EQ(Get2ShapesRelation(nullptr, &sa, &sb, 0.001 * f.scale), c.code)
          << c.code << " frame " << f.ox << " " << f.turn << " " << f.scale;
    }
  Ring a = Box(0, 0, 10, 10), b = Box(10, 10, 20, 20), c = Box(10 + 1e-12, 10, 20, 20);
  GDBShape sa = View(a), sb = View(b), sc = View(c);
  EXPECT_EQ(DoShapesShareVertex(&sa, &sb), 1);
  EXPECT_EQ(DoShapesShareVertex(&sa, &sc), 0);
  Ring inner = Box(2, 2, 8, 8);
  EXPECT_EQ(IsRingWithinRing(a.data(), 5, nullptr, inner.data(), 5, nullptr, 0.001), 1);
  EXPECT_EQ(IsRingWithinRing(inner.data(), 5, nullptr, a.data(), 5, nullptr, 0.001), 0);
  Ring seg = {{-5, 5, 0}, {15, 5, 0}};
  GDBShape ss = View(seg);
  EXPECT_EQ(DoesShapeTouchPolygon(&ss, &sa, nullptr, 0.001), 1);
  EXPECT_EQ(DoesRectTouchPolygon(nullptr, &sa, nullptr, 2, 2, 3, 3), 1);
  EXPECT_EQ(DoesRectTouchPolygon(nullptr, &sa, nullptr, 20, 20, 30, 30), 0);
}

TEST_F(RingLayerTest, NestingAndOrientationInEveryStoredOrder) {
  for (const Frame& f : kFrames) {
    // Outer, hole, island, each stored with the wrong sense.
    Ring outer = f.Map(Reversed(Box(0, 0, 100, 100))), hole = f.Map(Box(10, 10, 90, 90)),
         island = f.Map(Reversed(Box(20, 20, 80, 80)));
    const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (auto& o : orders) {
      const Ring* rings[3] = {&outer, &hole, &island};
      GDBShape* s = Polygon({*rings[o[0]], *rings[o[1]], *rings[o[2]]});
      const int want[3] = {1, 0, 1};
      GDBShape* n = NormalizeShape(layer_, s, 0);
      std::vector<int> senses = Senses(s), normal = Senses(n);
      ASSERT_EQ(normal.size(), 3u);
      GDBMakeVerticesOrder(layer_, s);
      std::vector<int> ordered = Senses(s);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(ordered[i], want[o[i]]) << o[0] << o[1] << o[2] << " ring " << i;
      // Normalised: every ring once, with the sense of its depth.
      int clockwise = 0;
      for (int v : normal) clockwise += v;
      EXPECT_EQ(clockwise, 2);
      GDBShapeFree(layer_, n);
      GDBShapeFree(layer_, s);
    }
  }
}

// A vertex given twice beside the westmost corner, or the westmost corner
// itself given twice, is no neighbour to read the turn by.
TEST(RingTests, SenseOfRingsWithRepeatedVertices) {
  struct Case {
    const char* name;
    Ring clockwise;
  } cases[] = {
      {"westmost corner twice at the start", {{0, 0, 0}, {0, 0, 0}, {0, 4, 0}, {4, 4, 0}, {4, 0, 0}, {0, 0, 0}}},
      {"westmost corner twice before the end", {{0, 0, 0}, {0, 4, 0}, {4, 4, 0}, {4, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
      {"westmost corner three times inside", {{4, 4, 0}, {4, 0, 0}, {0, 2, 0}, {0, 2, 0}, {0, 2, 0}, {4, 4, 0}}},
      {"neighbour twice", {{0, 2, 0}, {4, 4, 0}, {4, 4, 0}, {4, 0, 0}, {4, 0, 0}, {0, 2, 0}}},
      {"triangle of the clipping case", Reversed({{2, -1, 0}, {2, -1, 0}, {6, 2, 0}, {2, 5, 0}, {2, -1, 0}})},
  };
  for (const Frame& f : kFrames)
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      Ring r = f.Map(c.clockwise), back = Reversed(r);
      EXPECT_EQ(GDBIsRingClockwise(r.data(), static_cast<int>(r.size())), 1);
      EXPECT_EQ(GDBIsRingClockwise(back.data(), static_cast<int>(back.size())), 0);
    }
}

TEST_F(RingLayerTest, NormalizeTurnsAnOuterRingAndCopiesAnOpenOne) {
  GDBShape* ccw = Polygon({Reversed(Box(0, 0, 10, 10))});
  GDBShape* n = NormalizeShape(layer_, ccw, 0);
  EXPECT_EQ(Senses(n), std::vector<int>{1});
  EXPECT_EQ(Senses(ccw), std::vector<int>{0});
  Ring open = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};
  GDBShape* o = Polygon({open});
  GDBShape* copy = NormalizeShape(layer_, o, 0);
  ASSERT_EQ(copy->nVertices, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(copy->pasVertices[i].y, open[static_cast<size_t>(i)].y);
  for (GDBShape* s : {ccw, n, o, copy}) GDBShapeFree(layer_, s);
}

TEST_F(RingLayerTest, ForestAdoptsEnclosedRootsAndReleasesEachRingOnce) {
  // Two small rings placed first as roots, one far root, then a ring that
  // encloses the first two (one holding a ring of its own).
  GDBShape* s = Polygon(
      {Box(1, 1, 4, 4), Box(2, 2, 3, 3), Box(6, 6, 8, 8), Box(50, 50, 60, 60), Box(0, 0, 10, 10), Box(0, 0, 10, 10)});
  RingNestNode* forest = BuildRingNestingTree(layer_, s, nullptr);
  std::vector<int> seen(6, 0), depthOdd(6, -1);
  while (forest) {
    int odd = 0;
    int ring = PopRingNestingTree(&forest, &odd);
    ++seen[ring];
    depthOdd[ring] = odd;
  }
  EXPECT_EQ(seen, std::vector<int>(6, 1));
  // 4 is a root; 5 equals it and nests inside; 0 and 2 lie in 5, 1 in 0.
  EXPECT_EQ(depthOdd, (std::vector<int>{0, 1, 0, 0, 0, 1}));
  GDBShapeFree(layer_, s);
  Ring three = {{0, 0, 0}, {1, 1, 0}, {0, 0, 0}};
  GDBShape t = View(three);
  EXPECT_EQ(IsClosedRingShape(&t), 0);
}

TEST_F(RingLayerTest, AHoleStoredClockwiseIsSubtracted) {
  GDBShape* s = Polygon({Box(0, 0, 10, 10), Box(2, 2, 4, 4)});
  EXPECT_DOUBLE_EQ(GDBComputeShapeArea(layer_, s), 96);
  GDBShapeFree(layer_, s);
}

TEST_F(RingLayerTest, ToleranceByProjectionName) {
  struct Case {
    const char* geosys;
    double tolerance;
  } cases[] = {{"long/lat E000", 1e-8}, {"METREX", 0.001}, {"METRE", 0.001}, {"LCC E000", 0.05}, {"UTM 11", 0.005}};
  for (auto& c : cases) {
    ProjInfo_t p = {};
    std::strncpy(p.geosys, c.geosys, sizeof p.geosys - 1);
    GDBSetProjectionInfo(layer_, &p);
    EXPECT_EQ(GDBGetLayerTolerance(layer_), c.tolerance) << c.geosys;
  }
}

}  // namespace ringtests_test
