// The merged polygons of random groups of grid squares and L shapes
// against GEOS's unary union of the same group: the same area, and as many
// outer rings as the union has polygons.
#include <gtest/gtest.h>

#ifdef ZYQ_HAVE_GEOS
#include <geos_c.h>

#include <cmath>
#include <random>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/vector/analysis/wholepolymerge.h"
#include "wholepolys.h"

namespace wholepolymerge_geos_test {

namespace {

using wholepolys::Point;
using wholepolys::Ring;

// An L of three cells of a 2 by 2 block at (x, y), the cell `gap` (0 lower
// left, 1 lower right, 2 upper right, 3 upper left) left out.
Ring LShape(double x, double y, int gap) {
  const std::vector<Ring> shapes = {
      {{x + 1, y}, {x + 2, y}, {x + 2, y + 2}, {x, y + 2}, {x, y + 1}, {x + 1, y + 1}, {x + 1, y}},
      {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x + 2, y + 1}, {x + 2, y + 2}, {x, y + 2}, {x, y}},
      {{x, y}, {x + 2, y}, {x + 2, y + 1}, {x + 1, y + 1}, {x + 1, y + 2}, {x, y + 2}, {x, y}},
      {{x, y}, {x + 2, y}, {x + 2, y + 2}, {x + 1, y + 2}, {x + 1, y + 1}, {x, y + 1}, {x, y}},
  };
  return shapes[static_cast<size_t>(gap)];
}

GEOSGeometry* Polygon(GEOSContextHandle_t h, const GDBVertex* v, int n) {
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(n), 2);
  for (int i = 0; i < n; ++i) GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), v[i].x, v[i].y);
  return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
}

GEOSGeometry* RingPolygon(GEOSContextHandle_t h, const Ring& ring) {
  std::vector<GDBVertex> v;
  for (const Point& p : ring) v.push_back({p.x, p.y, 0});
  return Polygon(h, v.data(), static_cast<int>(v.size()));
}

double Area(GEOSContextHandle_t h, const GEOSGeometry* g) {
  double a = 0;
  GEOSArea_r(h, g, &a);
  return a;
}

// The union's polygons, those that touch at a corner counted as one.
int TouchingComponents(GEOSContextHandle_t h, const GEOSGeometry* polygons) {
  const int n = GEOSGetNumGeometries_r(h, polygons);
  std::vector<int> root(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) root[static_cast<size_t>(i)] = i;
  auto find = [&](int i) {
    while (root[static_cast<size_t>(i)] != i) i = root[static_cast<size_t>(i)];
    return i;
  };
  int components = n;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (GEOSIntersects_r(h, GEOSGetGeometryN_r(h, polygons, i), GEOSGetGeometryN_r(h, polygons, j)) == 1 &&
          find(i) != find(j)) {
        root[static_cast<size_t>(find(i))] = find(j);
        --components;
      }
  return components;
}

// Merges the shapes of ids (inputs, the same polygons for GEOS, are freed)
// and compares with their unary union; answers 1 when polygons meeting at a
// corner only left the count of outer rings open.
int CheckAgainstUnion(GEOSContextHandle_t h, GDBLayer_t* layer, const std::vector<int>& ids,
                      std::vector<GEOSGeometry*>& inputs, int group) {
  GEOSGeometry* all =
      GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, inputs.data(), static_cast<unsigned>(inputs.size()));
  GEOSGeometry* expected = GEOSUnaryUnion_r(h, all);
  DisWholePoly merge;
  merge.SetInLayer(layer);
  merge.SetOutLayer(layer);
  for (int id : ids) merge.AddShapeToMap(id);
  EXPECT_EQ(merge.MergeWholePolygons(), 1);
  double area = 0;
  int outer = 0;
  for (int more = merge.GotoFirst(); more == 1; more = merge.GotoNext()) {
    int count = 0;
    const GDBVertex* v = merge.GetCurrVertices(count);
    const int* starts = merge.GetCurrRingInts();
    std::vector<GEOSGeometry*> rings;
    for (int r = 0; r <= starts[0]; ++r) {
      const int first = r == 0 ? 0 : starts[r];
      const int end = r < starts[0] ? starts[r + 1] : count;
      rings.push_back(Polygon(h, v + first, end - first));
    }
    // A merged polygon is connected, so a ring inside another is a hole.
    for (size_t r = 0; r < rings.size(); ++r) {
      bool hole = false;
      for (size_t o = 0; o < rings.size() && !hole; ++o) hole = o != r && GEOSWithin_r(h, rings[r], rings[o]) == 1;
      area += hole ? -Area(h, rings[r]) : Area(h, rings[r]);
      outer += hole ? 0 : 1;
    }
    for (GEOSGeometry* g : rings) GEOSGeom_destroy_r(h, g);
  }
  EXPECT_NEAR(area, Area(h, expected), 1e-9) << "group " << group;
  // Polygons that meet at a corner only are one or two, as the
  // clipper's union happens to give them; all others are exact.
  const int polygons = GEOSGetNumGeometries_r(h, expected);
  const int joined = TouchingComponents(h, expected);
  int open = 0;
  if (joined == polygons) {
    EXPECT_EQ(outer, polygons) << "group " << group;
  } else {
    open = 1;
    EXPECT_GE(outer, joined) << "group " << group;
    EXPECT_LE(outer, polygons) << "group " << group;
  }
  merge.ReleaseResources();
  GEOSGeom_destroy_r(h, expected);
  GEOSGeom_destroy_r(h, all);
  return open;
}

// A memory layer of whole polygons and a GEOS context.
class WholePolyGeos : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    fp = GDBCreate(GDB_FORMAT_MEMORY, "whole-polygons-geos", 10, 10, 0, 1, "");
    ASSERT_NE(fp, nullptr);
    layer = GDBCreateLayer(fp, "Polygons", "", "");
    GDBAddField(layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
    h = GEOS_init_r();
  }
  void TearDown() override {
    if (h) GEOS_finish_r(h);
    if (fp) GDBClose(fp);
  }
  FILE* fp = nullptr;
  GDBLayer_t* layer = nullptr;
  GEOSContextHandle_t h = nullptr;
};

TEST_F(WholePolyGeos, MergedAreasAndOuterRingsMatchTheUnaryUnion) {
  std::mt19937 random(186);
  std::uniform_int_distribution<int> cell(0, 5), kind(0, 5), size(2, 6);
  int cornerGroups = 0;
  for (int group = 0; group < 200; ++group) {
    std::vector<int> ids;
    std::vector<GEOSGeometry*> inputs;
    const int n = size(random);
    for (int k = 0; k < n; ++k) {
      const double x = cell(random), y = cell(random);
      const int shape = kind(random);
      const Ring ring = shape < 4 ? LShape(x, y, shape) : wholepolys::Square(x, y, shape - 3);
      ids.push_back(wholepolys::AddPolygon(layer, {ring}));
      inputs.push_back(RingPolygon(h, ring));
    }
    cornerGroups += CheckAgainstUnion(h, layer, ids, inputs, group);
    for (int id : ids) GDBDeleteShape(layer, id);
  }
  EXPECT_LT(cornerGroups, 100) << "too few groups are checked exactly";
}

TEST_F(WholePolyGeos, GridsWithGapsAndHolesMatchTheUnaryUnion) {
  // Unit cells of a 10 by 10 grid, each filled with a chance of six or
  // eight in ten: rings of cells close around gaps that become holes.
  std::mt19937 random(228);
  for (int group = 0; group < 40; ++group) {
    std::bernoulli_distribution filled(group % 2 ? 0.8 : 0.6);
    std::vector<int> ids;
    std::vector<GEOSGeometry*> inputs;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        if (!filled(random)) continue;
        const Ring ring = wholepolys::Square(x, y, 1);
        ids.push_back(wholepolys::AddPolygon(layer, {ring}));
        inputs.push_back(RingPolygon(h, ring));
      }
    CheckAgainstUnion(h, layer, ids, inputs, group);
    for (int id : ids) GDBDeleteShape(layer, id);
  }
}

}  // namespace

}  // namespace wholepolymerge_geos_test

#endif  // ZYQ_HAVE_GEOS
