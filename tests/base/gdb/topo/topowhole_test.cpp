/*
 * Checks how areas of a linked topology turn into polygons: area and perimeter, arc walks, joined
 * outlines, label points, reordering of arc lists and refusal of open rings. The WholeTest fixture
 * builds arcs, lists their ids per area with -1 between rings, and links the layers; the tests
 * then read those areas or replace a list to break one. Warnings are gathered in gWarnings, so a
 * test can tell a reported failure from a silent one. InteriorTest repeats the label point checks
 * on a plain layer without topology.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/measures.h"
#include "base/gdb/vector/pointinpoly.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "topofakes.h"

namespace topowhole_test {

using namespace topofakes;

namespace {

// At namespace scope because the warning handler is a lambda without captures. It outlives each
// test, so SetUp empties it.
std::vector<std::string> gWarnings;

class WholeTest : public TopoTest {
 protected:
  void SetUp() override {
    TopoTest::SetUp();
    gWarnings.clear();
    InstallIMPWarningHandler([](const char* text) { gWarnings.push_back(text); });
    t_ = Make(true);
    // Area 0: a clockwise square with a counter-clockwise hole (area 1).
    Arc(t_, 0, {{0, 0, 0}, {0, 100, 0}, {100, 100, 0}, {100, 0, 0}, {0, 0, 0}}, 0, 0, -1, 0);
    // The last two arguments are the areas left and right of the arc. Running counter-clockwise,
    // this loop has area 1 on its left and area 0 on its right, so the same arc serves as boundary
    // of the hole and as inner ring of area 0.
    Arc(t_, 1, {{20, 20, 0}, {80, 20, 0}, {80, 80, 0}, {20, 80, 0}, {20, 20, 0}}, 1, 1, 1, 0);
    PutList(t_.areas, 0, {0, -1, 1});
    PutList(t_.areas, 1, {1});
    // Area 5: a clockwise square of four sides stored out of order.
    Arc(t_, 10, {{200, 0, 0}, {200, 10, 0}}, 10, 11, -1, 5);
    Arc(t_, 11, {{200, 10, 0}, {210, 10, 0}}, 11, 12, -1, 5);
    Arc(t_, 12, {{210, 10, 0}, {210, 0, 0}}, 12, 13, -1, 5);
    Arc(t_, 13, {{210, 0, 0}, {200, 0, 0}}, 13, 10, -1, 5);
    PutList(t_.areas, 5, {10, 12, 11, 13});
    // Area 6: two separate loops listed as one ring, the western first.
    Arc(t_, 20, {{300, 0, 0}, {300, 10, 0}, {310, 10, 0}, {310, 0, 0}, {300, 0, 0}}, 20, 20, -1, 6);
    Arc(t_, 21, {{400, 0, 0}, {400, 10, 0}, {410, 10, 0}, {410, 0, 0}, {400, 0, 0}}, 21, 21, -1, 6);
    PutList(t_.areas, 6, {20, 21});
    // Linking comes after the arcs and lists are stored; the tests reach arcs and nodes through
    // the area layer from then on.
    ASSERT_EQ(GDBLinkTopoLayers(t_.arcs, t_.nodes, t_.areas), 1);
  }
  void TearDown() override {
    // Takes off the handler SetUp installed, so later tests do not write into gWarnings.
    PopIMPWarningHandler();
    TopoTest::TearDown();
  }
  Topo t_;
};

TEST_F(WholeTest, AnAreaWithAHoleMeasuresOuterMinusHole) {
  // The outer square gives 100 * 100 and the hole 60 * 60, so 6400 remains. The perimeter adds
  // both rings: 400 + 4 * 60 = 640.
  EXPECT_DOUBLE_EQ(GDBComputeShapeArea(t_.areas, GDBGetShapeRef(t_.areas, 0)), 10000 - 3600);
  EXPECT_DOUBLE_EQ(GDBComputeShapeArea(t_.areas, GDBGetShapeRef(t_.areas, 1)), 3600);
  EXPECT_DOUBLE_EQ(GDBComputeShapePerimeter(t_.areas, GDBGetShapeRef(t_.areas, 0)), 400 + 240);

  GDBVertex min, max;
  // Starting at -1 shows whether the walk really wrote the results.
  double perimeter = -1, area = -1;
  TopoWalkEntry* entries = nullptr;
  // The walk takes perimeter before area, while GDBTopoAreaArcList below takes area before
  // perimeter. The three entries are arc 0, the separator and arc 1.
  int n = GDBTopoAreaArcWalk(t_.areas, 0, nullptr, t_.arcs, &entries, nullptr, &min, &max, &perimeter, &area, 0, 0, 1);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(entries[0].nDirection, 1);
  EXPECT_EQ(entries[1].nArcId, -1);
  EXPECT_DOUBLE_EQ(area, 6400);
  EXPECT_DOUBLE_EQ(perimeter, 640);
  EXPECT_EQ(max.x, 100);
  std::free(entries);

  int32_t* starts = nullptr;
  int error = -1;
  GDBShape* whole = GDBGetWholePolygon(t_.areas, 0, &starts, 1, &error);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(error, 0);
  ASSERT_EQ(whole->nVertices, 10);
  ASSERT_NE(starts, nullptr);
  // The ring list holds the number of further rings, then the index where each starts. Five
  // vertices of the outer ring come first, so the hole begins at index 5.
  EXPECT_EQ(starts[0], 1);
  EXPECT_EQ(starts[1], 5);
  double inHole[2] = {50, 50}, inRing[2] = {10, 50};
  // The ring list is what makes (50, 50) count as outside; it lies within the outer square but
  // also within the hole.
  EXPECT_EQ(GDBIsPointInsideVertices(inHole, whole->nVertices, whole->pasVertices, starts), 0);
  EXPECT_EQ(GDBIsPointInsideVertices(inRing, whole->nVertices, whole->pasVertices, starts), 1);
  GDBShapeFree(t_.areas, whole);
  std::free(starts);

  // The label point of the area avoids its hole.
  GDBVertex* label = GDBGetInteriorPoint(t_.areas, 0, 0, 1, &error);
  ASSERT_NE(label, nullptr);
  double p[2] = {label->x, label->y};
  EXPECT_FALSE(p[0] > 20 && p[0] < 80 && p[1] > 20 && p[1] < 80) << p[0] << "," << p[1];
  std::free(label);
}

TEST_F(WholeTest, ArcsOutOfOrderAreReorderedAndSplitIntoRings) {
  // Stored order: joined blindly the ring crosses itself.
  GDBShape* blind = GDBGetWholePolygon2(t_.areas, 5, nullptr);
  ASSERT_NE(blind, nullptr);
  ASSERT_EQ(blind->nVertices, 5);
  // Each arc after the first drops its first vertex, giving 2 + 1 + 1 + 1 = 5. Arc 12 follows arc
  // 10, so its (210, 10) is lost and (210, 0) comes straight after (200, 10).
  EXPECT_EQ(blind->pasVertices[2].x, 210);
  EXPECT_EQ(blind->pasVertices[2].y, 0);
  GDBShapeFree(t_.areas, blind);

  int error = -1;
  GDBShape* whole = GDBGetWholePolygon(t_.areas, 5, nullptr, 1, &error);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(error, 0);
  std::vector<std::pair<double, double>> got;
  for (int i = 0; i < whole->nVertices; ++i) got.push_back({whole->pasVertices[i].x, whole->pasVertices[i].y});
  // The arcs now run 10, 11, 12, 13, each starting at the node where the one before it ended.
  EXPECT_EQ(got, (std::vector<std::pair<double, double>>{{200, 0}, {200, 10}, {210, 10}, {210, 0}, {200, 0}}));
  EXPECT_DOUBLE_EQ(GDBComputeRingArea(whole->pasVertices, whole->nVertices), 100);
  GDBShapeFree(t_.areas, whole);

  // The result is the new length of the list, with the separator put between the two loops.
  // Validating the list afterwards gives the same 3.
  EXPECT_EQ(GDBTopoOrderAreaArcIdList(t_.areas, 6, 0, 1), 3);
  EXPECT_EQ(List(t_.areas, 6), (std::vector<int32_t>{21, -1, 20}));
  EXPECT_EQ(GDBTopoValidateArea(t_.areas, 6, nullptr, nullptr, nullptr, 1), 3);
  EXPECT_TRUE(gWarnings.empty());
}

TEST_F(WholeTest, AnOpenRingIsReportedAndRefused) {
  // Without arc 13 the ring starts at node 10 and stops at node 13.
  PutList(t_.areas, 5, {10, 11, 12});
  EXPECT_EQ(GDBTopoValidateArea(t_.areas, 5, nullptr, nullptr, nullptr, 1), -1);
  ASSERT_EQ(gWarnings.size(), 1u);
  EXPECT_NE(gWarnings[0].find("Ring not closed in Area 5"), std::string::npos) << gWarnings[0];
  int error = 0;
  GDBShape* whole = GDBGetWholePolygon(t_.areas, 5, nullptr, 1, &error);
  EXPECT_EQ(error, 1);
  // A refused polygon is still a shape, with no vertices, and the caller has to free it.
  EXPECT_EQ(whole->nVertices, 0);
  GDBShapeFree(t_.areas, whole);
  // Without reporting the open ring is taken as it runs.
  whole = GDBGetWholePolygon(t_.areas, 5, nullptr, 0, &error);
  EXPECT_EQ(error, 0);
  // Three arcs of two vertices share their joints: 2 + 1 + 1 = 4, with no closing vertex added.
  EXPECT_EQ(whole->nVertices, 4);
  GDBShapeFree(t_.areas, whole);
  // An arc that does not border the area.
  PutList(t_.areas, 5, {10, 11, 12, 0});
  // Area 5 has been read by now, so the cache is flushed to make the changed list count.
  GDBFlushCache(t_.areas);
  EXPECT_EQ(GDBTopoValidateArea(t_.areas, 5, nullptr, nullptr, nullptr, 1), -1);
  // The warning from the first validation is still in the list, so only the newest is looked at.
  EXPECT_NE(gWarnings.back().find("Arc 0 does not belong to Area 5"), std::string::npos) << gWarnings.back();
  // Only the area layer of a link can be validated.
  IMPFatal(0);
  EXPECT_EQ(IMPTrap([&] { GDBTopoValidateArea(t_.arcs, 5, nullptr, nullptr, nullptr, 1); }), 0);
  EXPECT_EQ(imp_errno, 11);
}

// The walk's arcs and copies of them, freed together.
struct Walked {
  GDBLayer_t* arcs;
  TopoWalkEntry* entries = nullptr;
  GDBShape** shapes = nullptr;
  int count = 0;
  ~Walked() {
    // The copied shapes are freed through the arc layer they came from, before the array that
    // holds them. A count of -1 from a refused walk frees none.
    for (int k = 0; shapes && k < count; ++k) GDBShapeFree(arcs, shapes[k]);
    std::free(shapes);
    std::free(entries);
  }
};

TEST_F(WholeTest, TheOutsideIsWalkedInRingsAndLabelPointsFallInsideTheArea) {
  // Area 5's square seen from the outside: its arcs, listed out of order,
  // have no area on their left.
  GDBShape* outside = GDBShapeAlloc(t_.areas);
  int32_t*& list = outside->pasRecord[GDBGetFieldIndex(t_.areas, "ArcIdList")].l;
  std::free(list);
  // The list is allocated with malloc because it replaces one that was freed with free, and the
  // shape now owns it.
  list = static_cast<int32_t*>(std::malloc(5 * sizeof(int32_t)));
  // The first number is the count of ids that follow.
  const int32_t ids[5] = {4, 12, 10, 13, 11};
  std::memcpy(list, ids, sizeof ids);
  GDBVertex min, max;
  double area = 0, perimeter = 0, point[2] = {0, 0};
  {
    Walked w{t_.arcs};
    w.count =
        GDBTopoAreaArcList(t_.areas, -1, outside, t_.arcs, &w.entries, &w.shapes, &min, &max, &area, &perimeter, 1);
    ASSERT_EQ(w.count, 4);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(w.entries[k].nDirection, -1);
      // Direction -1 means an arc is passed from end to start. After arc 12, walked from node 13
      // to node 12, the next arc must therefore end at node 12, which is arc 11.
      if (k > 0) EXPECT_EQ(w.entries[k].nEndNode, w.entries[k - 1].nStartNode) << "the ring runs on at entry " << k;
    }
    EXPECT_DOUBLE_EQ(area, 100);
    EXPECT_DOUBLE_EQ(perimeter, 40);
    EXPECT_EQ(min.x, 200);
    EXPECT_EQ(max.y, 10);
    ASSERT_EQ(GDBTopoAreaLabelPoint(w.count, w.entries, w.shapes, -1, point), 1);
    EXPECT_TRUE(point[0] > 200 && point[0] < 210 && point[1] > 0 && point[1] < 10) << point[0] << "," << point[1];
  }
  GDBShapeFree(t_.areas, outside);
  {
    // Area 0's label point keeps out of its hole.
    Walked w{t_.arcs};
    w.count =
        GDBTopoAreaArcList(t_.areas, 0, nullptr, t_.arcs, &w.entries, &w.shapes, &min, &max, &area, &perimeter, 0);
    ASSERT_EQ(w.count, 3);
    EXPECT_DOUBLE_EQ(area, 6400);
    ASSERT_EQ(GDBTopoAreaLabelPoint(w.count, w.entries, w.shapes, -1, point), 1);
    EXPECT_TRUE(point[0] > 0 && point[0] < 100 && point[1] > 0 && point[1] < 100);
    EXPECT_FALSE(point[0] >= 20 && point[0] <= 80 && point[1] >= 20 && point[1] <= 80) << point[0] << "," << point[1];
  }
  // A stored ring that does not close is refused, without a report.
  PutList(t_.areas, 5, {10, 11, 12});
  GDBFlushCache(t_.areas);
  // The result pointers may be null when only the verdict matters. The final 0 turns reporting
  // off, so no warning arrives.
  EXPECT_EQ(GDBTopoAreaArcList(t_.areas, 5, nullptr, t_.arcs, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0),
            -1);
  EXPECT_TRUE(gWarnings.empty());
}

class InteriorTest : public TopoTest {};

TEST_F(InteriorTest, LabelPointsOfPolygonsAndLines) {
  FILE* fp = Empty(1);
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  Put(layer, 1, {{0, 0, 0}, {0, 10, 0}, {20, 10, 0}, {20, 0, 0}, {0, 0, 0}});
  // A U shape with a notch from x 3 to 7 above y 3. The centre of its extent, (5, 5), falls in the
  // notch, so the label point has to be found another way.
  std::vector<GDBVertex> u = {{0, 0, 0},  {0, 10, 0},  {3, 10, 0}, {3, 3, 0}, {7, 3, 0},
                              {7, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}};
  Put(layer, 2, u);
  Put(layer, 3, {{0, 0, 0}, {1, 0, 2}, {3, 0, 4}, {9, 0, 0}});
  int error = -1;
  GDBVertex* p = GDBGetInteriorPoint(layer, 1, 0, 1, &error);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->x, 10);
  EXPECT_EQ(p->y, 5);
  std::free(p);
  p = GDBGetInteriorPoint(layer, 2, 0, 1, &error);
  ASSERT_NE(p, nullptr);
  double xy[2] = {p->x, p->y};
  EXPECT_EQ(GDBIsPointInsideOrOnVertices(xy, static_cast<int>(u.size()), u.data(), nullptr, 0), 1);
  EXPECT_FALSE(p->x > 3 && p->x < 7 && p->y > 3) << p->x << "," << p->y;
  std::free(p);
  p = GDBGetInteriorPoint(layer, 3, 0, 1, &error);
  ASSERT_NE(p, nullptr);
  // For an open line the point lies midway between the two middle vertices, (1, 0, 2) and (3, 0,
  // 4), which gives (2, 0, 3) with z averaged too.
  EXPECT_EQ(p->x, 2);
  EXPECT_EQ(p->z, 3);
  std::free(p);
  EXPECT_EQ(GDBGetInteriorPoint(layer, 99, 0, 1, &error), nullptr);
}

}  // namespace

}  // namespace topowhole_test
