// The merge of whole polygons by shared edges and overlaps, with the
// polygons' holes kept, and how its results reach the output shapes.
#include "base/vector/analysis/wholepolymerge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/vector/geometry/polyclip.h"
#include "wholepolys.h"

namespace wholepolymerge_test {

namespace {

using wholepolys::Ring;
using wholepolys::Square;

class WholePolyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    fp_ = GDBCreate(GDB_FORMAT_MEMORY, "whole-polygons", 10, 10, 0, 1, "");
    ASSERT_NE(fp_, nullptr);
    layer_ = GDBCreateLayer(fp_, "Polygons", "", "");
    GDBAddField(layer_, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
    merge_.SetInLayer(layer_);
    merge_.SetOutLayer(layer_);
  }
  void TearDown() override {
    merge_.ReleaseResources();
    GDBClose(fp_);
  }
  int Add(const std::vector<Ring>& rings) { return wholepolys::AddPolygon(layer_, rings); }
  void Merge(const std::vector<int>& ids) {
    for (int id : ids) ASSERT_EQ(merge_.AddShapeToMap(id), 1);
    ASSERT_EQ(merge_.MergeWholePolygons(), 1);
  }
  // The member ids of every result, in result order.
  std::vector<std::vector<int>> Members() {
    std::vector<std::vector<int>> all;
    for (int more = merge_.GotoFirst(); more == 1; more = merge_.GotoNext()) {
      int* ids = nullptr;
      const int n = merge_.GetCurrIdGroups(&ids);
      all.emplace_back(ids, ids + n);
      free(ids);
    }
    return all;
  }
  // The rings of the current result, each as its vertex count.
  std::vector<int> RingSizes() {
    int count = 0;
    merge_.GetCurrVertices(count);
    const int* starts = merge_.GetCurrRingInts();
    std::vector<int> sizes;
    int begin = 0;
    for (int k = 1; k <= starts[0]; ++k) {
      sizes.push_back(starts[k] - begin);
      begin = starts[k];
    }
    sizes.push_back(count - begin);
    return sizes;
  }
  FILE* fp_ = nullptr;
  GDBLayer_t* layer_ = nullptr;
  DisWholePoly merge_;
};

TEST_F(WholePolyTest, PolygonsSharingAnEdgeBecomeOneAndOthersStayApart) {
  const int a = Add({Square(0, 0, 1)});
  const int b = Add({Square(1, 0, 1)});
  // An L of three cells around the notch at (1..2, 1..2), and a smaller
  // square inside the notch's box that touches nothing.
  const int l = Add({{{4, 0}, {6, 0}, {6, 1}, {5, 1}, {5, 2}, {4, 2}, {4, 0}}});
  const int inNotch = Add({Square(5.25, 1.25, 0.5)});
  Merge({a, b, l, inNotch});
  EXPECT_EQ(Members(), (std::vector<std::vector<int>>{{a, b}, {l}, {inNotch}}));
  merge_.GotoFirst();
  EXPECT_EQ(RingSizes(), std::vector<int>({5})) << "one outer ring of four corners, closed";
}

TEST_F(WholePolyTest, GrowthReachesPolygonsMetEarlierInTheMap) {
  // P3 lies lowest, so the map meets it before P2, which alone touches
  // both P1 and P3.
  const int p1 = Add({Square(0, 5, 1)});
  const int p2 = Add({Square(0, 3, 2)});
  const int p3 = Add({Square(2, 0, 3)});
  Merge({p1, p2, p3});
  const auto members = Members();
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0].size(), 3u);
  EXPECT_EQ(members[0][0], p3) << "the lowest polygon seeds";
}

TEST_F(WholePolyTest, AnAbsorbedPolygonKeepsItsHoleAfterTheOuterRings) {
  const int framed = Add({Square(0, 0, 3), Square(1, 1, 1)});
  const int beside = Add({Square(3, 0, 1)});
  const int apart = Add({Square(8, 8, 1)});
  Merge({beside, framed, apart});
  ASSERT_EQ(Members().size(), 2u);
  merge_.GotoFirst();
  EXPECT_EQ(RingSizes().size(), 2u);
  // The second ring is the hole: its vertices are those of the inner square.
  int count = 0;
  const GDBVertex* v = merge_.GetCurrVertices(count);
  const int hole = merge_.GetCurrRingInts()[1];
  for (int i = hole; i < count; ++i) {
    EXPECT_GE(v[i].x, 1.0);
    EXPECT_LE(v[i].x, 2.0);
  }
  EXPECT_EQ(v[hole].x, v[count - 1].x);
  EXPECT_EQ(v[hole].y, v[count - 1].y);
}

TEST_F(WholePolyTest, DegeneratePolygonsGiveNoResult) {
  const GDBVertex two[] = {{0, 0, 0}, {1, 1, 0}};
  const int id = GDBCreateShape(layer_, -1);
  GDBSetVertices(layer_, id, 2, two);
  Merge({id});
  EXPECT_EQ(merge_.GotoFirst(), -1);
  EXPECT_TRUE(Members().empty());
}

TEST_F(WholePolyTest, ModeTwoPutsEveryResultIntoOneShape) {
  const int a = Add({Square(0, 0, 1)});
  const int b = Add({Square(3, 0, 1), Square(3.25, 0.25, 0.5)});
  const int c = Add({Square(6, 0, 1)});
  merge_.SetMode(2);
  Merge({a, b, c});
  ASSERT_EQ(merge_.GotoFirst(), 1);
  GDBShape* shape = GDBShapeAlloc(layer_);
  merge_.AddCurrVeritces(shape);
  int* ids = nullptr;
  EXPECT_EQ(merge_.GetCurrIdGroups(&ids), 3);
  free(ids);
  EXPECT_EQ(merge_.GotoNext(), -1);
  EXPECT_EQ(GDBGetRingCount(layer_, shape, nullptr), 4);
  EXPECT_EQ(shape->nVertices, 20);
  GDBShapeFree(layer_, shape);
}

TEST_F(WholePolyTest, ACancelEndsTheMergeAndKeepsTheFinishedResults) {
  const int a = Add({Square(0, 0, 1)});
  const int b = Add({Square(0, 3, 1)});
  const int c = Add({Square(1, 3, 1)});
  int calls = 0;
  merge_.SetProgress(
      [](double, const char* message, void* data) {
        EXPECT_STREQ(message, "Dissolve Whole Polygon");
        return ++*static_cast<int*>(data) < 2 ? 1 : 0;
      },
      &calls);
  for (int id : {a, b, c}) merge_.AddShapeToMap(id);
  EXPECT_EQ(merge_.MergeWholePolygons(), 0);
  EXPECT_EQ(Members(), (std::vector<std::vector<int>>{{a}}));
}

// The clipper's polygon of the rings, the first the outer one; the
// closing vertex is left out.
gpc_polygon ClipperPolygon(const std::vector<Ring>& rings) {
  gpc_polygon polygon{0, nullptr, nullptr};
  for (size_t r = 0; r < rings.size(); ++r) {
    std::vector<GDBVertex> v;
    for (size_t k = 0; k + 1 < rings[r].size(); ++k) v.push_back({rings[r][k].x, rings[r][k].y, 0});
    gpc_contour contour{static_cast<int>(v.size()), v.data()};
    gpc_add_contour(&polygon, &contour, r == 0 ? 0 : 1);
  }
  return polygon;
}

double Area(const gpc_polygon& p) {
  double area = 0;
  for (int c = 0; c < p.count; ++c) {
    const gpc_contour& ring = p.contours[c];
    double twice = 0;
    for (int i = 0; i < ring.count; ++i) {
      const GDBVertex& a = ring.vertices[i];
      const GDBVertex& b = ring.vertices[(i + 1) % ring.count];
      twice += a.x * b.y - b.x * a.y;
    }
    area += (p.holes && p.holes[c] ? -1 : 1) * std::fabs(twice) / 2;
  }
  return area;
}

// The groups the merge made before it grouped by connectivity: each seed
// in map order grown by the first polygon (in map order) whose box meets
// the growing box and whose union changes the count of contours, the walk
// restarting after every absorption. The polygons are given in map order;
// the answer is the member indexes of every result, seed first.
std::vector<std::vector<int>> WalkGroups(const std::vector<std::vector<Ring>>& polygons) {
  struct Box {
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
  };
  auto boxOf = [](const gpc_polygon& p, Box& box) {
    for (int c = 0; c < p.count; ++c)
      for (int i = 0; i < p.contours[c].count; ++i) {
        box.minX = std::min(box.minX, p.contours[c].vertices[i].x);
        box.maxX = std::max(box.maxX, p.contours[c].vertices[i].x);
        box.minY = std::min(box.minY, p.contours[c].vertices[i].y);
        box.maxY = std::max(box.maxY, p.contours[c].vertices[i].y);
      }
  };
  const size_t n = polygons.size();
  std::vector<gpc_polygon> clip(n);
  std::vector<Box> boxes(n);
  for (size_t k = 0; k < n; ++k) {
    clip[k] = ClipperPolygon(polygons[k]);
    boxOf(clip[k], boxes[k]);
  }
  std::vector<char> done(n, 0);
  std::vector<std::vector<int>> groups;
  for (size_t seed = 0; seed < n; ++seed) {
    if (done[seed]) continue;
    done[seed] = 1;
    std::vector<int> members{static_cast<int>(seed)};
    gpc_polygon growing = ClipperPolygon(polygons[seed]);
    Box box = boxes[seed];
    for (size_t k = 0; k < n;) {
      const Box& b = boxes[k];
      if (done[k] || b.maxY < box.minY || b.minY > box.maxY || b.minX > box.maxX || b.maxX < box.minX) {
        ++k;
        continue;
      }
      gpc_polygon merged{0, nullptr, nullptr};
      gpc_polygon_clip(GPC_UNION, &growing, &clip[k], &merged);
      if (merged.count < 1 || merged.count == growing.count + clip[k].count) {
        gpc_free_polygon(&merged);
        ++k;
        continue;
      }
      gpc_free_polygon(&growing);
      growing = merged;
      done[k] = 1;
      members.push_back(static_cast<int>(k));
      boxOf(growing, box);
      k = 0;
    }
    gpc_free_polygon(&growing);
    groups.push_back(members);
  }
  for (gpc_polygon& p : clip) gpc_free_polygon(&p);
  return groups;
}

// The current result as a clipper polygon, its rings XOR-ed together: a
// hole lies inside an outer ring, so the XOR cuts it out.
gpc_polygon ResultPolygon(DisWholePoly& merge) {
  int count = 0;
  const GDBVertex* v = merge.GetCurrVertices(count);
  const int* starts = merge.GetCurrRingInts();
  gpc_polygon all{0, nullptr, nullptr};
  for (int r = 0; r <= starts[0]; ++r) {
    const int first = r == 0 ? 0 : starts[r];
    const int end = r < starts[0] ? starts[r + 1] : count;
    std::vector<GDBVertex> ring(v + first, v + end - 1);
    gpc_contour contour{static_cast<int>(ring.size()), ring.data()};
    gpc_polygon one{0, nullptr, nullptr}, next{0, nullptr, nullptr};
    gpc_add_contour(&one, &contour, 0);
    gpc_polygon_clip(GPC_XOR, &all, &one, &next);
    gpc_free_polygon(&one);
    gpc_free_polygon(&all);
    all = next;
  }
  return all;
}

Ring Cell(int x, int y) { return Square(x, y, 1); }

// Layouts whose groups the merge and the walk agree on; rows are bottom up
// and '#' marks a filled unit cell where a layout is a grid. Shapes are
// added in the order given, the map then sorting them by lowest y.
struct Layout {
  const char* name;
  std::vector<std::vector<Ring>> polygons;
};

std::vector<std::vector<Ring>> GridPolygons(const std::vector<const char*>& rows) {
  std::vector<std::vector<Ring>> out;
  for (size_t y = 0; y < rows.size(); ++y)
    for (int x = 0; rows[y][x]; ++x)
      if (rows[y][x] == '#') out.push_back({Cell(x, static_cast<int>(y))});
  return out;
}

TEST_F(WholePolyTest, GroupsAndShapesMatchTheRestartingWalk) {
  const std::vector<Layout> layouts = {
      {"chain met out of order", {{Cell(0, 4)}, {Cell(0, 3)}, {Cell(0, 1)}, {Cell(0, 2)}, {Cell(0, 0)}}},
      {"full grid", GridPolygons({"####", "####", "####"})},
      {"disjoint groups", GridPolygons({"##.##", "....#", "##..#"})},
      {"overlapping squares", {{Square(0, 0, 2)}, {Square(1, 1, 2)}, {Square(2.5, 2.5, 1)}, {Square(5, 0, 1)}}},
      {"a holed polygon and a neighbour",
       {{Square(0, 0, 3), Square(1, 1, 1)}, {Square(3, 1, 1)}, {Square(1.25, 1.25, 0.5)}, {Square(1, 1, 1)}}},
      {"a square inside a hole, touching nothing", {{Square(0, 0, 4), Square(1, 1, 2)}, {Square(1.5, 1.5, 1)}}},
      {"squares meeting at a corner only", {{Cell(0, 0)}, {Cell(1, 1)}, {Cell(3, 0)}, {Cell(4, 0)}, {Cell(5, 1)}}},
      {"a staircase", GridPolygons({"#...", "##..", ".##.", "..##"})},
      {"mixed sizes", {{Square(0, 0, 3)}, {Square(3, 0, 1)}, {Square(3, 1, 0.5)}, {Square(0, 3, 0.25)}}},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    std::vector<int> ids;
    for (const auto& polygon : layout.polygons) ids.push_back(Add(polygon));
    // The walk is given the polygons in map order: by lowest y, ties in
    // the order added.
    std::vector<size_t> order(ids.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    auto lowY = [&](size_t k) { return layout.polygons[k][0][0].y; };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return lowY(a) < lowY(b); });
    std::vector<std::vector<Ring>> sorted;
    for (size_t k : order) sorted.push_back(layout.polygons[k]);
    std::vector<std::vector<int>> expected;
    for (std::vector<int> group : WalkGroups(sorted)) {
      for (int& member : group) member = ids[order[static_cast<size_t>(member)]];
      expected.push_back(group);
    }
    Merge(ids);
    std::vector<std::vector<int>> members = Members();
    ASSERT_EQ(members.size(), expected.size());
    size_t r = 0;
    for (int more = merge_.GotoFirst(); more == 1; more = merge_.GotoNext(), ++r) {
      EXPECT_EQ(members[r][0], expected[r][0]) << "the same seed";
      std::sort(members[r].begin(), members[r].end());
      std::sort(expected[r].begin(), expected[r].end());
      EXPECT_EQ(members[r], expected[r]);
      // The same area as the union of the members, and nothing outside it.
      gpc_polygon merged = ResultPolygon(merge_), reference{0, nullptr, nullptr}, difference{0, nullptr, nullptr};
      for (int id : expected[r]) {
        const size_t k = static_cast<size_t>(std::find(ids.begin(), ids.end(), id) - ids.begin());
        gpc_polygon one = ClipperPolygon(layout.polygons[k]), next{0, nullptr, nullptr};
        gpc_polygon_clip(GPC_UNION, &reference, &one, &next);
        gpc_free_polygon(&one);
        gpc_free_polygon(&reference);
        reference = next;
      }
      gpc_polygon_clip(GPC_XOR, &merged, &reference, &difference);
      EXPECT_NEAR(Area(merged), Area(reference), 1e-12);
      EXPECT_NEAR(Area(difference), 0, 1e-12);
      gpc_free_polygon(&merged);
      gpc_free_polygon(&reference);
      gpc_free_polygon(&difference);
    }
    merge_.ReleaseResources();
    for (int id : ids) GDBDeleteShape(layer_, id);
  }
}

TEST_F(WholePolyTest, ARingOfPolygonsClosingAroundAGapBecomesOnePolygonWithAHole) {
  // Whichever cell closes the ring adds a hole while joining two outer
  // rings into one, so the count of contours stays that of the two inputs.
  const auto cells = GridPolygons({"###", "#.#", "###"});
  std::vector<int> ids;
  for (const auto& cell : cells) ids.push_back(Add(cell));
  Merge(ids);
  const auto members = Members();
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0].size(), 8u);
  merge_.GotoFirst();
  EXPECT_EQ(RingSizes().size(), 2u);
  gpc_polygon merged = ResultPolygon(merge_);
  EXPECT_NEAR(Area(merged), 8.0, 1e-12);
  gpc_free_polygon(&merged);
}

}  // namespace

}  // namespace wholepolymerge_test
