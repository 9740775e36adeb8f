#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/topo/topoarea.h"
#include "base/gdb/topo/topoedit.h"
#include "base/gdb/topo/topoindex.h"
#include "base/gdb/vector/vectorhooks.h"
#include "topoeditfakes.h"

namespace topoarea_test {

using namespace topoeditfakes;

namespace {

class AreaTest : public EditTest {};

// Two squares side by side sharing arc 1, the line x = 10.
std::vector<Line> TwoSquares() {
  return {{{10, 0, 0}, {0, 0, 0}, {0, 10, 0}, {10, 10, 0}},
          {{10, 10, 0}, {10, 0, 0}},
          {{10, 10, 0}, {20, 10, 0}, {20, 0, 0}, {10, 0, 0}}};
}
// One square of two arcs meeting at (0, 0) and (10, 10).
std::vector<Line> HalvedSquare() {
  return {{{0, 0, 0}, {0, 10, 0}, {10, 10, 0}}, {{10, 10, 0}, {10, 0, 0}, {0, 0, 0}}};
}

TEST_F(AreaTest, ALoopGetsItsAreaOnTheRightWhenClockwiseAndOnTheLeftOtherwise) {
  for (bool clockwise : {true, false}) {
    Topo t = Linked();
    int arc = GDBAddTopoArc(t.arcs, 5, Square(0, 0, 10, clockwise).data());
    ASSERT_NE(arc, -1);
    std::vector<int> areas = Ids(t.areas);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(clockwise ? Right(t, arc) : Left(t, arc), areas[0]) << clockwise;
    EXPECT_EQ(clockwise ? Left(t, arc) : Right(t, arc), -1) << clockwise;
    EXPECT_EQ(List(t.nodes, StartNode(t, arc)), (std::vector<int32_t>{arc, arc}));
    EXPECT_DOUBLE_EQ(WholeArea(t, areas[0]), 100);
    ExpectConsistent(t);
  }
}

TEST_F(AreaTest, ArcsAddedOneByOneBuildTheCellsOfAGrid) {
  Topo t = Linked();
  // A 2 x 2 grid of 10-unit cells: horizontal then vertical edges.
  for (int row = 0; row <= 2; ++row)
    for (int col = 0; col < 2; ++col) {
      Line edge = {{10.0 * col, 10.0 * row, 0}, {10.0 * col + 10, 10.0 * row, 0}};
      ASSERT_NE(GDBAddTopoArc(t.arcs, 2, edge.data()), -1);
    }
  for (int col = 0; col <= 2; ++col)
    for (int row = 0; row < 2; ++row) {
      Line edge = {{10.0 * col, 10.0 * row, 0}, {10.0 * col, 10.0 * row + 10, 0}};
      ASSERT_NE(GDBAddTopoArc(t.arcs, 2, edge.data()), -1);
    }
  std::vector<int> areas = Ids(t.areas);
  ASSERT_EQ(areas.size(), 4u);
  for (int area : areas) EXPECT_DOUBLE_EQ(WholeArea(t, area), 100) << area;
  EXPECT_EQ(Ids(t.nodes).size(), 9u);
  ExpectConsistent(t);
}

TEST_F(AreaTest, AnAdditionAfterAnEditBesideItSeesTheNodesAndAreasWhereTheEditLeftThem) {
  // The square's corner (10, 10) moves out to (20, 20): the area grows
  // beyond the box its arcs had when the lines were added.
  Topo t = Linked();
  for (const Line& line : HalvedSquare())
    ASSERT_NE(GDBAddTopoArc(t.arcs, static_cast<int>(line.size()), line.data()), -1);
  int area = Ids(t.areas).at(0);
  int corner = EndNode(t, 0);
  GDBVertex out = {20, 20, 0};
  ASSERT_EQ(GDBMoveNode(t.nodes, corner, &out), 1);
  // A dangle from the moved corner into the grown part of the area.
  Line dangle = {{20, 20, 0}, {14, 13, 0}};
  int arc = GDBAddTopoArc(t.arcs, 2, dangle.data());
  ASSERT_NE(arc, -1);
  EXPECT_EQ(StartNode(t, arc), corner);
  EXPECT_EQ(List(t.nodes, corner).size(), 3u);
  EXPECT_EQ(Left(t, arc), area);
  EXPECT_EQ(Right(t, arc), area);
  // Nothing is left at the corner's old place.
  Line toOld = {{10, 10, 0}, {12, 10, 0}};
  int loose = GDBAddTopoArc(t.arcs, 2, toOld.data());
  ASSERT_NE(loose, -1);
  EXPECT_NE(StartNode(t, loose), corner);
  EXPECT_EQ(Left(t, loose), area);
  ExpectConsistent(t);
}

TEST_F(AreaTest, AnOpenArcAcrossAnAreaSplitsItAndTheNewSideCopiesTheAttributes) {
  Topo t = Built(HalvedSquare());
  AddFields(t.areas, {{"Value", GDB_FIELD_INTEGER}});
  int area = Ids(t.areas).at(0);
  GDBField seven;
  seven.i = 7;
  GDBSetFieldValue(t.areas, area, GDBGetFieldIndex(t.areas, "Value"), seven);
  Line diagonal = {{0, 0, 0}, {10, 10, 0}};
  int arc = GDBAddTopoArc(t.arcs, 2, diagonal.data());
  ASSERT_NE(arc, -1);
  std::vector<int> areas = Ids(t.areas);
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_TRUE(std::find(areas.begin(), areas.end(), area) != areas.end());
  EXPECT_NE(Left(t, arc), Right(t, arc));
  EXPECT_TRUE(Left(t, arc) == area || Right(t, arc) == area);
  for (int a : areas) {
    EXPECT_EQ(Int(t.areas, a, "Value"), 7) << a;
    EXPECT_DOUBLE_EQ(WholeArea(t, a), 50) << a;
  }
  ExpectConsistent(t);
}

TEST_F(AreaTest, AClosedArcInsideAnAreaBecomesItsHole) {
  Topo t = Built({Square(0, 0, 30)});
  int outer = Ids(t.areas).at(0);
  int arc = GDBAddTopoArc(t.arcs, 5, Square(10, 10, 10).data());
  ASSERT_NE(arc, -1);
  int inner = Right(t, arc);
  EXPECT_EQ(Left(t, arc), outer);
  EXPECT_EQ(List(t.areas, outer), (std::vector<int32_t>{0, -1, arc}));
  EXPECT_DOUBLE_EQ(WholeArea(t, outer), 800);
  EXPECT_DOUBLE_EQ(WholeArea(t, inner), 100);
  ExpectConsistent(t);
}

TEST_F(AreaTest, AnAreaClosedAgainstAnIslandLeavesOneHoleRingAroundBoth) {
  // An island of two arcs meeting at (10, 10) and (20, 20) in a square.
  Topo t = Built({Square(0, 0, 30), {{10, 10, 0}, {10, 20, 0}, {20, 20, 0}}, {{20, 20, 0}, {20, 10, 0}, {10, 10, 0}}});
  ASSERT_EQ(Ids(t.areas).size(), 2u);
  int outer = Left(t, 0) == -1 ? Right(t, 0) : Left(t, 0);
  int island = Right(t, 1) == outer ? Left(t, 1) : Right(t, 1);
  // A line from island corner to island corner round its upper left side.
  Line around = {{10, 10, 0}, {5, 25, 0}, {20, 20, 0}};
  int arc = GDBAddTopoArc(t.arcs, 3, around.data());
  ASSERT_NE(arc, -1);
  int made = Right(t, arc);
  EXPECT_EQ(Left(t, arc), outer);
  EXPECT_NE(made, outer);
  EXPECT_NE(made, island);
  EXPECT_EQ(Ids(t.areas).size(), 3u);
  std::vector<int32_t> list = List(t.areas, outer);
  EXPECT_EQ(std::count(list.begin(), list.end(), -1), 1);
  EXPECT_DOUBLE_EQ(WholeArea(t, island), 100);
  EXPECT_DOUBLE_EQ(WholeArea(t, outer) + WholeArea(t, made), 800);
  ExpectConsistent(t);
}

TEST_F(AreaTest, ADangleInsideAnAreaIsListedByTheAreaUntilItIsDeleted) {
  // Each line is drawn in turn into the square of one arc from (0, 0): a
  // dangle from its corner, one on from the dangle's free end, one drawn
  // towards the corner, and a line that touches nothing.
  struct Case {
    const char* what;
    Line line;
  };
  const std::vector<Case> lines = {{"from the corner", {{0, 0, 0}, {4, 5, 0}}},
                                   {"from a free end", {{4, 5, 0}, {4, 8, 0}}},
                                   {"to the corner", {{6, 2, 0}, {0, 0, 0}}},
                                   {"touching nothing", {{7, 7, 0}, {8, 8, 0}}}};
  Topo t = Built({Square(0, 0, 10)});
  int area = Ids(t.areas).at(0);
  std::vector<int> added;
  for (const Case& c : lines) {
    int arc = GDBAddTopoArc(t.arcs, 2, c.line.data());
    ASSERT_NE(arc, -1) << c.what;
    added.push_back(arc);
    EXPECT_EQ(Left(t, arc), area) << c.what;
    EXPECT_EQ(Right(t, arc), area) << c.what;
    std::vector<int32_t> list = List(t.areas, area);
    EXPECT_GT(std::count(list.begin(), list.end(), arc), 0) << c.what;
    EXPECT_DOUBLE_EQ(WholeArea(t, area), 100) << c.what;
    ExpectConsistent(t);
  }
  // The lines leave as they came; the area is its square again.
  for (int arc : added) {
    EXPECT_EQ(GDBDeleteTopoShape(t.arcs, arc), 1);
    ExpectConsistent(t);
  }
  EXPECT_EQ(List(t.areas, area), (std::vector<int32_t>{0}));
  EXPECT_DOUBLE_EQ(WholeArea(t, area), 100);
}

TEST_F(AreaTest, DanglesMoveWithTheAreasThatSplitMergeOrCutAroundThem) {
  // One dangle in each half of a square that the diagonal then splits.
  Topo t = Built(HalvedSquare());
  Line upper = {{0, 0, 0}, {2, 6, 0}}, lower = {{10, 10, 0}, {8, 3, 0}};
  int up = GDBAddTopoArc(t.arcs, 2, upper.data());
  int down = GDBAddTopoArc(t.arcs, 2, lower.data());
  Line diagonal = {{0, 0, 0}, {10, 10, 0}};
  int cut = GDBAddTopoArc(t.arcs, 2, diagonal.data());
  ASSERT_NE(cut, -1);
  ASSERT_EQ(Ids(t.areas).size(), 2u);
  EXPECT_NE(Left(t, up), Left(t, down));
  for (int area : Ids(t.areas)) EXPECT_DOUBLE_EQ(WholeArea(t, area), 50) << area;
  ExpectConsistent(t);
  EXPECT_EQ(GDBDeleteTopoShape(t.arcs, cut), 1);
  ASSERT_EQ(Ids(t.areas).size(), 1u);
  EXPECT_DOUBLE_EQ(WholeArea(t, Ids(t.areas)[0]), 100);
  ExpectConsistent(t);

  // A loop drawn round a dangle makes an island that takes the dangle.
  Topo island = Built({Square(0, 0, 30)});
  Line inside = {{12, 12, 0}, {15, 15, 0}};
  int line = GDBAddTopoArc(island.arcs, 2, inside.data());
  int loop = GDBAddTopoArc(island.arcs, 5, Square(10, 10, 10).data());
  ASSERT_NE(loop, -1);
  EXPECT_EQ(Left(island, line), Right(island, loop));
  ExpectConsistent(island);
  EXPECT_EQ(GDBDeleteTopoShape(island.arcs, loop), 1);
  EXPECT_EQ(Left(island, line), Left(island, 0) == -1 ? Right(island, 0) : Left(island, 0));
  ExpectConsistent(island);
}

TEST_F(AreaTest, DeletingTheSharedArcLeavesOneAreaWithTheUnionsOuterRing) {
  Topo t = Built(TwoSquares());
  ASSERT_EQ(Ids(t.areas).size(), 2u);
  EXPECT_EQ(GDBDeleteTopoShape(t.arcs, 1), 1);
  std::vector<int> areas = Ids(t.areas);
  ASSERT_EQ(areas.size(), 1u);
  std::vector<int32_t> outer = Outer(t.areas, areas[0]);
  std::sort(outer.begin(), outer.end());
  EXPECT_EQ(outer, (std::vector<int32_t>{0, 2}));
  EXPECT_DOUBLE_EQ(WholeArea(t, areas[0]), 200);
  EXPECT_EQ(GDBGetShapeRef(t.arcs, 1), nullptr);
  ExpectConsistent(t);
}

TEST_F(AreaTest, DeletingABoundaryArcOfALoneAreaDissolvesIt) {
  Topo t = Built(HalvedSquare());
  EXPECT_EQ(GDBDeleteTopoShape(t.arcs, 0), 1);
  EXPECT_TRUE(Ids(t.areas).empty());
  EXPECT_EQ(Left(t, 1), -1);
  EXPECT_EQ(Right(t, 1), -1);
  ExpectConsistent(t);
}

TEST_F(AreaTest, DeletingAnIslandsArcGivesItsPlaceToTheAreaAround) {
  Topo t = Built({Square(0, 0, 30), Square(10, 10, 10)});
  ASSERT_EQ(Ids(t.areas).size(), 2u);
  int outer = Left(t, 1);
  ASSERT_NE(outer, -1);
  EXPECT_EQ(TARC_IsHoleArc(t.areas, outer, 1), 1);
  EXPECT_EQ(GDBDeleteTopoShape(t.arcs, 1), 1);
  EXPECT_EQ(Ids(t.areas), (std::vector<int>{outer}));
  EXPECT_EQ(List(t.areas, outer), (std::vector<int32_t>{0}));
  EXPECT_DOUBLE_EQ(WholeArea(t, outer), 900);
  ExpectConsistent(t);
}

TEST_F(AreaTest, DeletingAnAreaTakesTheArcsOnlyItNeededWithTheirNodes) {
  // Alone: both arcs border the outside and go, and with them the nodes.
  Topo lone = Built(HalvedSquare());
  EXPECT_EQ(GDBDeleteTopoShape(lone.areas, Ids(lone.areas).at(0)), 1);
  EXPECT_TRUE(Ids(lone.areas).empty());
  EXPECT_TRUE(Ids(lone.arcs).empty());
  EXPECT_TRUE(Ids(lone.nodes).empty());
  // Beside a neighbour: the shared arc stays, with the outside on that side.
  Topo pair = Built(TwoSquares());
  int left = Left(pair, 1) == Right(pair, 0) || Left(pair, 1) == Left(pair, 0) ? Left(pair, 1) : Right(pair, 1);
  int other = left == Left(pair, 1) ? Right(pair, 1) : Left(pair, 1);
  EXPECT_EQ(GDBDeleteTopoShape(pair.areas, left), 1);
  EXPECT_EQ(Ids(pair.areas), (std::vector<int>{other}));
  EXPECT_EQ(Ids(pair.arcs), (std::vector<int>{1, 2}));
  EXPECT_TRUE(Left(pair, 1) == -1 || Right(pair, 1) == -1);
  EXPECT_EQ(Ids(pair.nodes).size(), 2u);
  ExpectConsistent(pair);
}

TEST_F(AreaTest, DeletingANodeDeletesItsArcsAndTheNodeGoesWithTheLast) {
  Topo t = Built(TwoSquares());
  int node = StartNode(t, 1);
  EXPECT_EQ(GDBDeleteTopoShape(t.nodes, node), 1);
  EXPECT_EQ(GDBGetShapeRef(t.nodes, node), nullptr);
  EXPECT_TRUE(Ids(t.arcs).empty());
  EXPECT_TRUE(Ids(t.areas).empty());
  EXPECT_TRUE(Ids(t.nodes).empty());
}

TEST_F(AreaTest, TheFieldFormAddsNoArcThatIsAlreadyThereInEitherDirection) {
  Topo t = Built(HalvedSquare());
  Line reversed = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
  EXPECT_EQ(GDBAddTopoArcField(t.arcs, 3, reversed.data(), -1, nullptr), 0);
  Line same = {{0, 0.001, 0}, {0, 10, 0}, {10, 10, 0}};
  EXPECT_EQ(GDBAddTopoArcField(t.arcs, 3, same.data(), -1, nullptr), 0);
  EXPECT_EQ(Ids(t.arcs).size(), 2u);
  Line other = {{0, 0, 0}, {10, 10, 0}};
  EXPECT_EQ(GDBAddTopoArcField(t.arcs, 2, other.data(), -1, nullptr), 1);
  EXPECT_EQ(Ids(t.arcs).size(), 3u);
  ExpectConsistent(t);
}

TEST_F(AreaTest, ASinglePointOrAnAreaLayerWithoutNodesIsRefusedWithAWarning) {
  Topo t = Linked();
  GDBVertex point = {1, 1, 0};
  EXPECT_EQ(GDBAddTopoArc(t.arcs, 1, &point), -1);
  EXPECT_EQ(GDBAddTopoArcField(t.arcs, 1, &point, -1, nullptr), 0);
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"Warning: Cannot add a single point to an arc layer\n",
                                                  "Warning: Cannot add a single point to an arc layer.\n"}));
  // A link that lost its node layer.
  Warnings().clear();
  GDBLayer_t* nodes = t.arcs->psTopo->psNodeLayer;
  t.arcs->psTopo->psNodeLayer = nullptr;
  EXPECT_EQ(GDBAddTopoArc(t.arcs, 5, Square(0, 0, 10).data()), -1);
  EXPECT_EQ(GDBAddTopoArcField(t.arcs, 5, Square(0, 0, 10).data(), -1, nullptr), 0);
  t.arcs->psTopo->psNodeLayer = nodes;
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"Warning: Cannot add an arc to area layer without node layer\n",
                                                  "Warning: Cannot add an arc to area layer without node layer.\n"}));
  EXPECT_TRUE(Ids(t.arcs).empty());
}

TEST_F(AreaTest, AnUnlinkedTopologyIsLinkedForAnAdditionOrRefusesIt) {
  Topo t = Make();
  int arc = GDBAddTopoArc(t.arcs, 5, Square(0, 0, 10).data());
  ASSERT_NE(arc, -1);
  EXPECT_EQ(GDBIsTopoLayerLinked(t.arcs), GDB_TOPO_ARCS);
  EXPECT_NE(StartNode(t, arc), -1);
  EXPECT_EQ(Ids(t.areas).size(), 1u);
  ExpectConsistent(t);

  // Arcs whose node layer no longer names them are no topology that can be
  // linked: nothing is added to them.
  Topo broken = Make();
  GDBSetMetaDataEntry(broken.fp, 116, broken.nodes->nSegment, "ARC_REF", nullptr);
  EXPECT_EQ(GDBAddTopoArc(broken.arcs, 5, Square(0, 0, 10).data()), -1);
  EXPECT_EQ(GDBAddTopoArcField(broken.arcs, 5, Square(0, 0, 10).data(), -1, nullptr), 0);
  EXPECT_EQ(Warnings(), (std::vector<std::string>(2, "Warning: Topological layers cannot be linked together.\n")));
  EXPECT_TRUE(Ids(broken.arcs).empty());
}

// The vector layer object that the adding talks to: its batch mode and
// the creations it would announce.
struct Owner {
  int batch = 0;
  int heard = 0;
  int heardInBatch = 0;
};
Owner gOwner;

class RingWalkTest : public EditTest {
 protected:
  // The area record goes, and no arc's side names it any more.
  static void LoseArea(const Topo& t, int area) {
    const GDBTopoLink* link = t.arcs->psTopo;
    GDBDeleteShape(t.areas, area);
    for (int a : Ids(t.arcs))
      for (int field : {link->nLeftAreaField, link->nRightAreaField})
        if (GDBTopoArcValue(t.arcs, a, field) == area) GDBTopoSetArcValue(t.arcs, a, field, -1);
  }
  // Every arc's ends and sides, every node's and area's list.
  static std::string Records(const Topo& t) {
    std::string out;
    for (int a : Ids(t.arcs))
      out += "arc " + std::to_string(a) + " " + std::to_string(StartNode(t, a)) + " " + std::to_string(EndNode(t, a)) +
             " " + std::to_string(Left(t, a)) + " " + std::to_string(Right(t, a)) + "\n";
    for (GDBLayer_t* layer : {t.nodes, t.areas})
      for (int id : Ids(layer)) {
        out += "list " + std::to_string(id) + ":";
        for (int v : List(layer, id)) out += " " + std::to_string(v);
        out += "\n";
      }
    return out;
  }
};

// Figures whose additions may stop their ring walks early, and figures
// where they must not: lines that cross or lie on each other, and ends
// that leave a node in one direction.
std::vector<std::pair<std::string, std::vector<Line>>> Figures() {
  std::vector<std::pair<std::string, std::vector<Line>>> figures;
  std::vector<Line> grid;
  for (int y = 0; y <= 4; ++y)
    for (int x = 0; x < 4; ++x) grid.push_back({{double(x), double(y), 0}, {x + 1.0, double(y), 0}});
  for (int x = 0; x <= 4; ++x)
    for (int y = 0; y < 4; ++y)
      grid.push_back({{double(x), double(y), 0}, {x + 0.4, y + 0.5, 0}, {double(x), y + 1.0, 0}});
  std::shuffle(grid.begin(), grid.end(), std::mt19937(3));
  figures.push_back({"shuffled grid", grid});
  // Two squares far apart and lines between them: a bridge, then a ring
  // through both and an island square closed by its last arc.
  figures.push_back({"squares and bridges",
                     {Square(0, 0, 4),
                      Square(10, 0, 4),
                      {{4, 4, 0}, {10, 4, 0}},
                      {{4, 0, 0}, {10, 0, 0}},
                      {{6, 1, 0}, {6, 2, 0}},
                      {{6, 2, 0}, {7, 2, 0}},
                      {{7, 2, 0}, {7, 1, 0}},
                      {{7, 1, 0}, {6, 1, 0}},
                      {{6, 2, 0}, {5, 3, 0}, {4, 4, 0}}}});
  // Crossing lines and a line lying on another.
  figures.push_back({"crossings",
                     {{{0, 0, 0}, {4, 0, 0}},
                      {{4, 0, 0}, {4, 4, 0}},
                      {{4, 4, 0}, {0, 0, 0}},
                      {{0, 4, 0}, {4, 0, 0}},
                      {{0, 4, 0}, {0, 0, 0}},
                      {{0, 4, 0}, {4, 4, 0}},
                      {{4, 0, 0}, {2, 0, 0}},
                      {{2, 0, 0}, {2, 3, 0}},
                      {{2, 3, 0}, {4, 4, 0}}}});
  // Two ends leaving a node upwards within the tolerance of each other.
  figures.push_back({"touching ends",
                     {{{0, 0, 0}, {0, 5, 0}},
                      {{0, 0, 0}, {1e-9, 5, 0}, {3, 5, 0}},
                      {{0, 5, 0}, {3, 5, 0}},
                      {{3, 5, 0}, {3, 0, 0}},
                      {{3, 0, 0}, {0, 0, 0}},
                      {{0, 5, 0}, {1, 3, 0}, {3, 0, 0}}}});
  // A plane figure of every kind the walks meet, in a shuffled order: a
  // grid of cells, an island in one and a dangle in another, a square of
  // its own with a loop inside, joined by a bridge, a loose line, and a
  // loop round them all.
  std::vector<Line> plane;
  for (int y = 0; y <= 12; y += 4)
    for (int x = 0; x < 12; x += 4) {
      plane.push_back({{double(x), double(y), 0}, {x + 4.0, double(y), 0}});
      plane.push_back({{double(y), double(x), 0}, {double(y), x + 4.0, 0}});
    }
  const Line island = {{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}, {1, 1, 0}};
  const Line apart = {{20, 0, 0}, {24, 0, 0}, {24, 4, 0}, {20, 4, 0}, {20, 0, 0}};
  for (int k = 0; k < 4; ++k) {
    plane.push_back({island[k], island[k + 1]});
    plane.push_back({apart[k], apart[k + 1]});
  }
  plane.push_back({{4, 4, 0}, {6, 5, 0}});
  plane.push_back(Square(21, 1, 2));
  plane.push_back({{12, 0, 0}, {16, -2, 0}, {20, 0, 0}});
  plane.push_back({{25, 10, 0}, {27, 12, 0}});
  plane.push_back(Square(-5, -5, 35));
  std::shuffle(plane.begin(), plane.end(), std::mt19937(5));
  figures.push_back({"plane figure", plane});
  // A square of four arcs, a line apart, then lines across the square
  // from corner to corner.
  figures.push_back({"square cut across",
                     {{{0, 0, 0}, {0, 4, 0}},
                      {{0, 4, 0}, {4, 4, 0}},
                      {{4, 4, 0}, {4, 0, 0}},
                      {{4, 0, 0}, {0, 0, 0}},
                      {{10, 10, 0}, {11, 11, 0}},
                      {{0, 0, 0}, {4, 4, 0}},
                      {{0, 0, 0}, {1, 3, 0}, {4, 4, 0}},
                      {{0, 0, 0}, {3, 1, 0}, {4, 4, 0}},
                      {{4, 0, 0}, {6, -2, 0}}}});
  std::mt19937 rng(22);
  std::uniform_int_distribution<int> c(0, 5);
  std::vector<Line> random;
  for (int i = 0; i < 60; ++i)
    random.push_back({{double(c(rng)), double(c(rng)), 0}, {double(c(rng)), double(c(rng)), 0}});
  figures.push_back({"random lines", random});
  return figures;
}

TEST_F(RingWalkTest, AdditionsGiveTheRecordsOfFullRingWalks) {
  // Halfway through the lines, the layer is left as it is, or its arcs
  // are written behind its back (as if opened afresh with arcs in it), or
  // its first arc is deleted, or its first area is lost behind its back
  // (a closed ring without its area, as in arcs whose areas were never
  // made), or its first node is moved a little; the second topology walks
  // every ring in full and has the same done.
  enum Midway { kNothing, kWritten, kArcDeleted, kAreaLost, kNodeMoved };
  for (Midway midway : {kNothing, kWritten, kArcDeleted, kAreaLost, kNodeMoved})
    for (const auto& [name, lines] : Figures()) {
      Topo quick = Linked(), full = Linked();
      GDBTopoIndexWalkInFull(full.arcs);
      for (size_t k = 0; k < lines.size(); ++k) {
        if (k == lines.size() / 2)
          for (const Topo* t : {&quick, &full}) {
            if (midway == kWritten) ++t->arcs->nWrites;
            if (midway == kArcDeleted) TARC_DeleteTopoArcAndArea(t->arcs, Ids(t->arcs)[0]);
            if (midway == kAreaLost && !Ids(t->areas).empty()) LoseArea(*t, Ids(t->areas)[0]);
            if (midway == kNodeMoved) {
              const int node = Ids(t->nodes)[0];
              GDBVertex to = GDBGetShapeRef(t->nodes, node)->pasVertices[0];
              to.x += 0.01;
              GDBMoveNode(t->nodes, node, &to);
            }
          }
        const Line& line = lines[k];
        GDBAddTopoArc(quick.arcs, static_cast<int>(line.size()), line.data());
        GDBAddTopoArc(full.arcs, static_cast<int>(line.size()), line.data());
      }
      EXPECT_EQ(Records(quick), Records(full)) << name << " " << midway;
      EXPECT_FALSE(Ids(quick.areas).empty()) << name << " " << midway;
    }
}

TEST_F(RingWalkTest, ALineBetweenSeparateFiguresClosesNothingAndAnIslandClosedInsideAnAreaHasItOutside) {
  Topo t = Linked();
  for (const Line& line : {Square(0, 0, 4), Square(10, 0, 4)}) ASSERT_NE(GDBAddTopoArc(t.arcs, 5, line.data()), -1);
  Line bridge = {{4, 4, 0}, {10, 4, 0}};
  int arc = GDBAddTopoArc(t.arcs, 2, bridge.data());
  EXPECT_EQ(Left(t, arc), -1);
  EXPECT_EQ(Right(t, arc), -1);
  EXPECT_EQ(Ids(t.areas).size(), 2u);
  ExpectConsistent(t);
  // A big square, then an island of four arcs inside it: the last arc
  // closes the island, whose outside is the big square's area.
  t = Linked();
  ASSERT_NE(GDBAddTopoArc(t.arcs, 5, Square(-10, -10, 40).data()), -1);
  ASSERT_EQ(Ids(t.areas).size(), 1u);
  int big = Ids(t.areas)[0];
  Line island = {{6, 1, 0}, {6, 2, 0}, {7, 2, 0}, {7, 1, 0}, {6, 1, 0}};
  int last = -1;
  for (int k = 0; k < 4; ++k) last = GDBAddTopoArc(t.arcs, 2, &island[k]);
  ASSERT_NE(last, -1);
  std::vector<int> after = Ids(t.areas);
  ASSERT_EQ(after.size(), 2u);
  int made = after.back();
  EXPECT_DOUBLE_EQ(WholeArea(t, made), 1);
  EXPECT_TRUE(Left(t, last) == big || Right(t, last) == big);
  EXPECT_TRUE(Left(t, last) == made || Right(t, last) == made);
}

TEST_F(RingWalkTest, AnAreaAroundArcsListsEveryArcOfTheirOutsideAsOneHoleRing) {
  // Lines drawn in turn, the last closing the big area around the others:
  // the big area's measure and the arcs of its hole rings.
  struct Case {
    const char* what;
    std::vector<Line> lines;
    double measure;
    std::vector<int32_t> holeArcs;
  };
  const std::vector<Case> cases = {
      {"island of four arcs closed inside an area",
       {Square(-10, -10, 40),
        {{6, 1, 0}, {6, 2, 0}},
        {{6, 2, 0}, {7, 2, 0}},
        {{7, 2, 0}, {7, 1, 0}},
        {{7, 1, 0}, {6, 1, 0}}},
       1599,
       {1, 2, 3, 4}},
      {"square drawn around two squares joined by a line",
       {Square(0, 0, 4), Square(10, 0, 4), {{0, 0, 0}, {5, -3, 0}, {10, 0, 0}}, Square(-10, -10, 40)},
       1568,
       {0, 1, 2, 2}},
      {"island square of four arcs closed round a line from its corner to a square",
       {Square(-10, -10, 40),
        {{0, 0, 0}, {0, 4, 0}},
        {{0, 4, 0}, {4, 4, 0}},
        {{4, 4, 0}, {4, 0, 0}},
        {{0, 0, 0}, {5, -3, 0}, {10, 0, 0}},
        {{4, 0, 0}, {0, 0, 0}},
        Square(10, 0, 4)},
       1568,
       {1, 2, 3, 4, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    Topo t = Linked();
    for (const Line& line : c.lines)
      ASSERT_NE(GDBAddTopoArc(t.arcs, static_cast<int>(line.size()), line.data()), -1) << c.what;
    int big = -1;
    for (int area : Ids(t.areas)) {
      std::vector<int32_t> list = List(t.areas, area);
      if (std::find(list.begin(), list.end(), -1) != list.end()) big = area;
    }
    ASSERT_NE(big, -1) << c.what;
    std::vector<int32_t> list = List(t.areas, big);
    std::vector<int32_t> holes(std::find(list.begin(), list.end(), -1), list.end());
    holes.erase(std::remove(holes.begin(), holes.end(), -1), holes.end());
    std::sort(holes.begin(), holes.end());
    EXPECT_EQ(holes, c.holeArcs) << c.what;
    EXPECT_DOUBLE_EQ(WholeArea(t, big), c.measure) << c.what;
    ExpectConsistent(t);
  }
}

TEST_F(AreaTest, OneAdditionIsOneCreatedShapeHeardOutsideBatchMode) {
  Topo t = Linked();
  GDBVectorLayerHooks hooks = {};
  hooks.GetBatchMode = [](GDBLayer_t*) { return gOwner.batch; };
  hooks.SetBatchMode = [](GDBLayer_t*, int on) { gOwner.batch = on; };
  hooks.ShapeCreated = [](GDBLayer_t*, int, GDBShape*) { (gOwner.batch ? gOwner.heardInBatch : gOwner.heard)++; };
  GDBSetVectorLayerHooks(&hooks);
  gOwner = {};
  static int object;
  t.arcs->poOwner = reinterpret_cast<TYRNVectorLayer*>(&object);
  EXPECT_NE(GDBAddTopoArc(t.arcs, 5, Square(0, 0, 10).data()), -1);
  EXPECT_EQ(gOwner.heard, 1);
  EXPECT_EQ(gOwner.batch, 0);
  GDBVertex point = {1, 1, 0};
  EXPECT_EQ(GDBAddTopoArc(t.arcs, 1, &point), -1);
  EXPECT_EQ(gOwner.batch, 0);
  // A layer already in batch mode stays there.
  gOwner.batch = 1;
  EXPECT_NE(GDBAddTopoArc(t.arcs, 5, Square(20, 0, 10).data()), -1);
  EXPECT_EQ(gOwner.batch, 1);
  EXPECT_EQ(gOwner.heard, 1);
  t.arcs->poOwner = nullptr;
  GDBSetVectorLayerHooks(nullptr);
}

}  // namespace

}  // namespace topoarea_test
