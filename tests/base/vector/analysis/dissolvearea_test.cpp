// The area dissolve on small topologies of squares: touching areas of one
// key merged with their area and perimeter, areas apart kept apart or made
// rings of one shape, a hole kept as a hole, unselected areas carried
// over, and the counters of arc ids.
#include "base/vector/analysis/dissolvearea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/pointinpoly.h"
#include "dissolvetopo.h"

namespace dissolvearea_test {

namespace {

using dissolvetopo::Line;

// The area of one ring by the shoelace formula, unsigned.
double RingArea(const GDBVertex* v, int n) {
  double twice = 0;
  for (int k = 0; k + 1 < n; ++k) twice += v[k].x * v[k + 1].y - v[k + 1].x * v[k].y;
  return std::fabs(twice) / 2;
}

// The rings of a shape: their areas in order.
std::vector<double> RingAreas(GDBLayer_t* layer, int id) {
  int n = 0;
  const GDBVertex* v = GDBGetVerticesRef(layer, id, &n);
  const GDBField* list = GDBGetFieldValue(layer, id, GDBGetFieldIndex(layer, "RingStart"));
  std::vector<int> bounds{0};
  if (list && list->l)
    for (int k = 1; k <= list->l[0]; ++k) bounds.push_back(list->l[k]);
  bounds.push_back(n);
  std::vector<double> areas;
  for (size_t r = 0; r + 1 < bounds.size(); ++r) areas.push_back(RingArea(v + bounds[r], bounds[r + 1] - bounds[r]));
  return areas;
}

class AreaDissolveTest : public dissolvetopo::TopoFiles {
 protected:
  // Squares S1 [0,10]x[0,10] and S2 [10,20]x[0,10] sharing a side, S3
  // [40,50]x[0,10] apart (all KEY A, POP 1, 2, 4) and S4 [0,10]x[20,30]
  // (B, POP 8).
  void Squares() {
    MakeTopology(1, 1);
    AddArc({{10, 0, 0}, {0, 0, 0}, {0, 10, 0}, {10, 10, 0}});
    AddArc({{10, 0, 0}, {10, 10, 0}});
    AddArc({{10, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}});
    AddArc({{40, 0, 0}, {50, 0, 0}, {50, 10, 0}, {40, 10, 0}, {40, 0, 0}});
    AddArc({{0, 20, 0}, {10, 20, 0}, {10, 30, 0}, {0, 30, 0}, {0, 20, 0}});
    Build({{{5, 5}, "A", 1}, {{15, 5}, "A", 2}, {{45, 5}, "A", 4}, {{5, 25}, "B", 8}});
  }
  // L [0,10]x[0,30] beside R [10,40]x[0,30], both A (POP 1, 2), with the
  // hole H [20,30]x[10,20] in R (B, POP 8).
  void Holed() {
    MakeTopology(1, 1);
    AddArc({{10, 0, 0}, {0, 0, 0}, {0, 30, 0}, {10, 30, 0}});
    AddArc({{10, 0, 0}, {10, 30, 0}});
    AddArc({{10, 0, 0}, {40, 0, 0}, {40, 30, 0}, {10, 30, 0}});
    AddArc({{20, 10, 0}, {30, 10, 0}, {30, 20, 0}, {20, 20, 0}, {20, 10, 0}});
    Build({{{5, 5}, "A", 1}, {{15, 5}, "A", 2}, {{25, 15}, "B", 8}});
  }
  struct Seed {
    double at[2];
    const char* key;
    int pop;
  };
  void Build(const std::vector<Seed>& seeds) {
    ASSERT_NE(GDBPolig(arcs_, nodes_, areas_, nullptr, nullptr), 0);
    ASSERT_EQ(GDBGetTopoLayers(arcs_, nullptr, &nodes_, &areas_), 1);
    AddKeyFields(areas_);
    for (const Seed& s : seeds) {
      const int id = AreaAt(areas_, s.at);
      ASSERT_NE(id, -1) << s.at[0] << "," << s.at[1];
      ids_.push_back(id);
      dissolvetopo::SetKey(areas_, id, key_, s.key, pop_, s.pop);
    }
  }
  // The area of the layer that holds the point, or -1.
  static int AreaAt(GDBLayer_t* layer, const double at[2]) {
    for (int id : Ids(layer)) {
      int32_t* starts = nullptr;
      int error = 0;
      GDBShape* p = GDBGetWholePolygon(layer, id, &starts, 0, &error);
      const int inside = p && p->nVertices > 0 && GDBIsPointInsideVertices(at, p->nVertices, p->pasVertices, starts);
      free(starts);
      GDBShapeFree(layer, p);
      if (inside) return id;
    }
    return -1;
  }
  std::vector<int> ids_;  // the areas in seed order
};

}  // namespace

TEST(DLCacheMapTest, CountsValuesAndIteration) {
  DLCacheMap counts;
  ASSERT_EQ(counts.Create(4, 9, 12), 1);
  EXPECT_EQ(counts.CountWithValue(1, 1), 0);  // not a map of values
  for (int arc : {7, 3, 7, 9, 7}) EXPECT_EQ(counts.Count(arc), 1);
  EXPECT_EQ(counts.Contains(3), 1);
  EXPECT_EQ(counts.Contains(4), 0);
  EXPECT_EQ(counts.SetCount(4, 2), -1);
  std::set<std::pair<int, int>> seen;
  ASSERT_EQ(counts.First(), 1);
  do seen.insert({counts.CurrentKey(), counts.CurrentCount()});
  while (counts.Next());
  EXPECT_EQ(seen, (std::set<std::pair<int, int>>{{3, 1}, {7, 3}, {9, 1}}));
  DLCacheMap values;
  ASSERT_EQ(values.Create(2, 5, 13), 1);
  EXPECT_EQ(values.Count(1), 0);
  // More keys than expected: the map grows rather than forgetting counts.
  for (int k = 0; k < 100; ++k) values.CountWithValue(k, 10 * k);
  values.CountWithValue(5, 77);
  EXPECT_EQ(values.Find(5), 2);
  EXPECT_EQ(values.FindValue(5), 77);
  EXPECT_EQ(values.Find(99), 1);
  EXPECT_EQ(values.Find(100), -1);
  EXPECT_EQ(values.HasEntries(-5), 1);
}

TEST_F(AreaDissolveTest, AdjacentAreasOfOneKeyLoseTheirSharedArc) {
  Squares();
  StateFor(areas_, out_, -1, 1);
  DLAreaLayer dissolve(&state_);
  GDBLayer_t* result = dissolve.StartDissolve();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(GDBIsTopoLayer(result), GDB_TOPO_AREAS);
  EXPECT_EQ(std::string(result->pszName), "Area-Dissolved");
  GDBLayer_t *arcs = nullptr, *nodes = nullptr;
  ASSERT_EQ(GDBGetTopoLayers(result, &arcs, &nodes, nullptr), 1);
  EXPECT_EQ(std::string(arcs->pszName), "Arc-Dissolved");
  EXPECT_EQ(std::string(nodes->pszName), "Node-Dissolved");
  EXPECT_EQ(GDBGetNumShapes(arcs), 4);  // the shared side is gone
  const int merged = Find(result, "A", 3);
  ASSERT_NE(merged, -1);
  EXPECT_NEAR(Value(result, merged, "Area"), 200.0, 1e-9);
  EXPECT_NEAR(Value(result, merged, "Perimeter"), 60.0, 1e-9);
  const int apart = Find(result, "A", 4);  // equal key, not touching: apart
  ASSERT_NE(apart, -1);
  EXPECT_NEAR(Value(result, apart, "Area"), 100.0, 1e-9);
  EXPECT_NE(Find(result, "B", 8), -1);
}

TEST_F(AreaDissolveTest, AllFeaturesMakeOneShapeOfARingPerRegion) {
  Squares();
  StateFor(areas_, out_, -1, 2);
  DLAreaLayer dissolve(&state_);
  GDBLayer_t* result = dissolve.StartDissolve();
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(Ids(result), (std::vector<int>{0, 1}));  // ids in group order
  const int a = Find(result, "A", 7);
  ASSERT_NE(a, -1);
  std::vector<double> rings = RingAreas(result, a);
  std::multiset<double> sorted(rings.begin(), rings.end());
  EXPECT_EQ(sorted, (std::multiset<double>{100.0, 200.0}));
  EXPECT_EQ(RingAreas(result, Find(result, "B", 8)), (std::vector<double>{100.0}));
}

TEST_F(AreaDissolveTest, AHoleOfTheGroupStaysAHole) {
  Holed();
  StateFor(areas_, out_, -1, 2);
  DLAreaLayer dissolve(&state_);
  GDBLayer_t* result = dissolve.StartDissolve();
  ASSERT_NE(result, nullptr);
  const int a = Find(result, "A", 3);
  ASSERT_NE(a, -1);
  std::vector<double> rings = RingAreas(result, a);
  std::multiset<double> sorted(rings.begin(), rings.end());
  EXPECT_EQ(sorted, (std::multiset<double>{100.0, 1200.0}));
}

TEST_F(AreaDissolveTest, UnselectedAreasKeepTheirOutlineAndAttributes) {
  Squares();
  const int picked[] = {ids_[0], ids_[2]};
  GDBSetLayerSelection(areas_, picked, 2);
  StateFor(areas_, out_, -1, 1);
  state_.SelectedOnly = 1;
  DLAreaLayer dissolve(&state_);
  GDBLayer_t* result = dissolve.StartDissolve();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(GDBGetNumShapes(result), 4);
  for (auto [key, pop] : std::vector<std::pair<const char*, int>>{{"A", 1}, {"A", 2}, {"A", 4}, {"B", 8}}) {
    const int id = Find(result, key, pop);
    ASSERT_NE(id, -1) << key << pop;
    EXPECT_NEAR(Value(result, id, "Area"), 100.0, 1e-9);
  }
  GDBLayer_t* arcs = nullptr;
  GDBGetTopoLayers(result, &arcs, nullptr, nullptr);
  EXPECT_EQ(GDBGetNumShapes(arcs), 5);  // the side between two groups once
}

TEST_F(AreaDissolveTest, ANewLayerOfTheInputFileHasItsTopologyBeside) {
  Squares();
  StateFor(areas_, in_, -1, 0);
  DLAreaLayer dissolve(&state_);
  GDBLayer_t* result = dissolve.StartDissolve();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(GDBLayer2fp(result), in_);
  GDBLayer_t *arcs = nullptr, *nodes = nullptr;
  ASSERT_EQ(GDBGetTopoLayers(result, &arcs, &nodes, nullptr), 1);
  EXPECT_EQ(GDBLayer2fp(arcs), in_);
  EXPECT_EQ(GDBLayer2fp(nodes), in_);
  EXPECT_EQ(std::string(nodes->pszName), "Node-Dissolved");
  EXPECT_EQ(GDBGetNumShapes(result), 3);
}

TEST_F(AreaDissolveTest, InPlaceReplacesTheInputAreas) {
  Squares();
  StateFor(areas_, in_, GDBLayer2Segment(areas_), 0);
  DLAreaLayer dissolve(&state_);
  GDBLayer_t* result = dissolve.StartDissolve();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(GDBLayer2fp(result), in_);
  EXPECT_EQ(GDBIsTopoLayer(result), GDB_TOPO_AREAS);
  EXPECT_EQ(GDBGetNumShapes(result), 3);
  EXPECT_NE(Find(result, "A", 3), -1);
}

}  // namespace dissolvearea_test

namespace dissolvearea_test {

// A cancel answered to the topology build ends an in-place run with the
// input as it was.
TEST_F(AreaDissolveTest, ACancelledInPlaceRunLeavesTheInputAsItWas) {
  Squares();
  StateFor(areas_, in_, GDBLayer2Segment(areas_), 0);
  state_.Progress = [](double, const char*, void*) { return 0; };
  int data = 0;
  state_.ProgressData = &data;
  const int before = GDBSegCount(in_, GDB_SEG_VECTOR);
  DLAreaLayer dissolve(&state_);
  EXPECT_EQ(dissolve.StartDissolve(), nullptr);
  EXPECT_EQ(GDBGetNumShapes(areas_), 4);
  for (int id : ids_) EXPECT_FALSE(Text(areas_, id, "KEY").empty());
  EXPECT_EQ(GDBGetNumShapes(arcs_), 5);
  EXPECT_EQ(GDBSegCount(in_, GDB_SEG_VECTOR), before);
}

}  // namespace dissolvearea_test
