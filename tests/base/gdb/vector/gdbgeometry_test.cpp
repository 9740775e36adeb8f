/*
 * Checks that the geometry classes keep their own copies of the vertices they are given and can be
 * walked through one iterator interface, whether a geometry is single or made of parts. A multi
 * geometry is cut into parts by a counted list of ring starts or filled through AddGeometry. Its
 * own vertices and count stay empty, so readers have to go through the iterator, as the helper
 * Parts does. Clones are compared with their source and read after it is deleted, and extents are
 * gathered through nested parts.
 */
#include "base/gdb/vector/gdbgeometry.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <vector>

namespace gdbgeometry_test {

namespace {

// Vertex i is (i, -i, i/2), so x tells the index of a vertex and the y values of Line(6) run from
// 0 down to -5.
std::vector<GDBVertex> Line(int count) {
  std::vector<GDBVertex> v;
  for (int i = 0; i < count; ++i) v.push_back({double(i), double(-i), double(i) / 2});
  return v;
}

// The parts a geometry's iterator yields, as (first x, count) pairs.
std::vector<std::pair<double, int>> Parts(const GDBGeometryIF& g) {
  std::vector<std::pair<double, int>> parts;
  std::unique_ptr<GDBGeometryIterator> it(g.GetIterator());
  for (it->First(); !it->IsDone(); it->Next()) {
    const GDBGeometryIF* part = it->Current();
    // A part without vertices reports -1, which no vertex from Line has as its x.
    parts.emplace_back(part->GetCount() > 0 && part->GetVertices() ? part->GetVertices()[0].x : -1, part->GetCount());
  }
  return parts;
}

TEST(GDBGeometryTest, RingStartListsSplitAMultiGeometry) {
  std::vector<GDBVertex> v = Line(30);
  // The first entry of starts is the number of starts that follow, and the ring at vertex 0 is
  // implied: {2, 10, 20} gives vertices 0 to 9, 10 to 19 and 20 to 29. In {2, 20, 10} the second
  // ring would run from 20 back to 10 and becomes empty, while the third runs from 10 to the end,
  // 20 vertices.
  struct Case {
    const char* name;
    std::vector<int> starts;  // empty: no list
    std::vector<std::pair<double, int>> parts;
  };
  const Case cases[] = {
      {"three rings", {2, 10, 20}, {{0, 10}, {10, 10}, {20, 10}}},
      {"list 0", {0}, {{0, 30}}},
      {"no list", {}, {{0, 30}}},
      {"negative count", {-3, 5}, {{0, 30}}},
      // Damaged lists stay inside the vertices.
      {"start past the end", {2, 10, 40}, {{0, 10}, {10, 20}, {-1, 0}}},
      {"starts backwards", {2, 20, 10}, {{0, 20}, {-1, 0}, {20, 10}}},
  };
  for (const Case& c : cases) {
    GDBGMultiGeometry multi(v.data(), 30, c.starts.empty() ? nullptr : c.starts.data());
    EXPECT_EQ(Parts(multi), c.parts) << c.name;
    EXPECT_EQ(multi.GetVertices(), nullptr);
    EXPECT_EQ(multi.GetCount(), 0);
  }
  // The parts keep their own copies of the vertices.
  GDBGMultiGeometry multi(v.data(), 30, std::vector<int>{1, 15}.data());
  // Vertex 16 is the second one of the part that starts at 15, so a shared buffer would show 99
  // below. The ring list was a temporary and no longer exists at this point either.
  v[16].x = 99;
  EXPECT_EQ(Parts(multi)[1], std::make_pair(15.0, 15));
  std::unique_ptr<GDBGeometryIterator> it(multi.GetIterator());
  // A new iterator already stands on the first part, so one Next without First reaches the second.
  it->Next();
  EXPECT_EQ(it->Current()->GetVertices()[1].x, 16);

  // A null vertex array yields no part even though the count says 5.
  GDBGMultiGeometry none(nullptr, 5, nullptr);
  EXPECT_TRUE(Parts(none).empty());
}

TEST(GDBGeometryTest, SingleGeometriesIterateOnceAndCloneDeeply) {
  GDBVertex p = {3, 4, 5};
  GDBVertex a = {1, 2, 0}, b = {5, 3, 0};
  std::vector<GDBVertex> outline = Line(4);
  std::vector<std::unique_ptr<GDBGeometryIF>> all;
  all.emplace_back(new GDBGPoint(&p));
  all.emplace_back(new GDBGRectangle(&a, &b));
  all.emplace_back(new GDBGShape(outline.data(), 4));
  all.emplace_back(new GDBGShapeId(17));
  all.emplace_back(new GDBRaster(outline.data(), 4, nullptr));
  const GDBGeometryType_t types[] = {GDBGT_Point, GDBGT_Rectangle, GDBGT_Shape, GDBGT_ShapeId, GDBGT_Raster};
  for (size_t i = 0; i < all.size(); ++i) {
    const GDBGeometryIF* g = all[i].get();
    EXPECT_EQ(g->GetGeometryType(), types[i]);
    std::unique_ptr<GDBGeometryIterator> it(g->GetIterator());
    EXPECT_FALSE(it->IsDone());
    // A single geometry is its own sole part: Current returns the geometry itself, not a copy, and
    // one Next ends the walk.
    EXPECT_EQ(it->Current(), g);
    it->First();
    it->Next();
    EXPECT_TRUE(it->IsDone()) << i;
    EXPECT_EQ(it->Current(), nullptr);

    std::unique_ptr<GDBGeometryIF> copy(g->Clone());
    EXPECT_EQ(copy->GetGeometryType(), g->GetGeometryType());
    EXPECT_EQ(copy->GetCount(), g->GetCount());
    // A shape id has a count but no vertices, hence the guard.
    if (g->GetVertices()) {
      EXPECT_NE(copy->GetVertices(), g->GetVertices());
      for (int k = 0; k < g->GetCount(); ++k) EXPECT_EQ(copy->GetVertices()[k].y, g->GetVertices()[k].y);
    }
  }
  EXPECT_EQ(all[0]->GetCount(), 1);
  EXPECT_EQ(all[0]->GetVertices()->z, 5);
  EXPECT_EQ(all[1]->GetVertices()[1].x, 5);

  // Shape ids count one shape unless none.
  EXPECT_EQ(GDBGShapeId(-1).GetCount(), 0);
  EXPECT_EQ(GDBGShapeId(0).GetCount(), 1);
  // The temporary owner lives until the end of the full expression, so the id is read before the
  // clone is deleted.
  EXPECT_EQ(static_cast<GDBGShapeId*>(std::unique_ptr<GDBGeometryIF>(all[3]->Clone()).get())->GetShapeId(), 17);

  // A missing corner makes both corners the origin.
  for (auto* r : {new GDBGRectangle(nullptr, &b), new GDBGRectangle(&a, nullptr)}) {
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(r->GetVertices()[k].x, 0);
      EXPECT_EQ(r->GetVertices()[k].y, 0);
      EXPECT_EQ(r->GetVertices()[k].z, 0);
    }
    delete r;
  }

  // A raster footprint keeps its layer; no vertices give none.
  auto* layer = reinterpret_cast<TYRNRasterLayer*>(&p);
  GDBRaster raster(nullptr, 0, layer);
  EXPECT_EQ(raster.GetVertices(), nullptr);
  EXPECT_EQ(raster.GetCount(), 0);
  EXPECT_EQ(std::unique_ptr<GDBRaster>(static_cast<GDBRaster*>(raster.Clone()))->GetRaster(), layer);
}

TEST(GDBGeometryTest, ACloneOutlivesItsMultiGeometry) {
  std::vector<GDBVertex> v = Line(6);
  auto* multi = new GDBGMultiGeometry(v.data(), 6, std::vector<int>{1, 3}.data());
  GDBGMultiGeometry inner;
  GDBVertex p = {7, 8, 0};
  GDBGPoint point(&p);
  // The added geometries live on the stack, so a multi geometry must not delete the pointers it is
  // given.
  inner.AddGeometry(&point);
  multi->AddGeometry(&inner);
  multi->AddGeometry(nullptr);
  std::unique_ptr<GDBGeometryIF> copy(multi->Clone());
  delete multi;
  // The list {1, 3} gives the first two parts. The nested multi geometry reports no vertices of
  // its own, hence {-1, 0}, and the null adds no part.
  EXPECT_EQ(Parts(*copy), (std::vector<std::pair<double, int>>{{0, 3}, {3, 3}, {-1, 0}}));
  GDBVertex low, high;
  GetExtentsFromGeometry(copy.get(), &low, &high);
  EXPECT_EQ(low.x, 0);
  // 7 and 8 come from the point inside the nested geometry, so the search has to go down more than
  // one level.
  EXPECT_EQ(high.x, 7);
  EXPECT_EQ(high.y, 8);
  EXPECT_EQ(low.y, -5);
}

TEST(GDBGeometryTest, ExtentsOfGeometries) {
  GDBVertex a = {1, 2, 9}, b = {5, 3, 9}, p = {-1, 7, 9};
  GDBGMultiGeometry multi;
  GDBGRectangle rectangle(&a, &b);
  GDBGPoint point(&p);
  multi.AddGeometry(&rectangle);
  multi.AddGeometry(&point);
  // Parts without vertices add nothing.
  GDBGShapeId id(3);
  multi.AddGeometry(&id);
  GDBGShape empty(nullptr, 0);
  multi.AddGeometry(&empty);
  GDBVertex low, high;
  GetExtentsFromGeometry(&multi, &low, &high);
  EXPECT_EQ(low.x, -1);
  EXPECT_EQ(low.y, 2);
  // The rectangle and the point have z 9, but the extent covers x and y and returns z as 0.
  EXPECT_EQ(low.z, 0);
  EXPECT_EQ(high.x, 5);
  EXPECT_EQ(high.y, 7);
  EXPECT_EQ(high.z, 0);

  GetExtentsFromGeometry(&point, &low, &high);
  EXPECT_EQ(low.x, -1);
  EXPECT_EQ(high.y, 7);

  GDBGMultiGeometry nothing;
  // low and high still hold the previous extent. The call starts over from reversed limits, so a
  // geometry without vertices is recognised by low being greater than high.
  GetExtentsFromGeometry(&nothing, &low, &high);
  EXPECT_EQ(low.x, DBL_MAX);
  EXPECT_EQ(low.y, DBL_MAX);
  EXPECT_EQ(high.x, -DBL_MAX);
  EXPECT_EQ(high.y, -DBL_MAX);
  EXPECT_GT(low.x, high.x);
}

}  // namespace

}  // namespace gdbgeometry_test
