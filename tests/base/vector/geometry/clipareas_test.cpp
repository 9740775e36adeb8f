// Points, lines and areas clipped inside or outside an area, and whole
// layers clipped by the union of a clip layer's areas.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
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

}  // namespace

}  // namespace clipareas_test
