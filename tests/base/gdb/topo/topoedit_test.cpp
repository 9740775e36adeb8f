/*
 * Tests the edits on lines and areas, both in a linked topology and on plain layers without nodes
 * or areas. A test builds a small drawing, applies one or two edits and compares the vertices,
 * node lists, side areas and sizes with worked values. ExpectConsistent then confirms that the
 * linked layers still agree. Refused edits are checked as closely as successful ones: they must
 * leave the shapes as they were. Some calls refuse with a return value and a stored error text,
 * others raise an error that has to be trapped.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/topo/topoarea.h"
#include "base/gdb/topo/topoedit.h"
#include "base/gdb/vector/layertype.h"
#include "topoeditfakes.h"

namespace topoedit_test {

using namespace topoeditfakes;

namespace {

// Adds vertex access, plain layers and error capture to the shared editing fixture.
class ShapeEditTest : public EditTest {
 protected:
  // Returns a copy, so the result stays usable after a later edit changes the shape. A shape that
  // is not there gives an empty line.
  static Line Vertices(GDBLayer_t* layer, int id) {
    int n = 0;
    const GDBVertex* v = GDBGetVerticesRef(layer, id, &n);
    return v ? Line(v, v + n) : Line();
  }
  // Drops z, so that a test about plan positions does not depend on heights.
  static std::vector<std::pair<double, double>> XY(const Line& line) {
    std::vector<std::pair<double, double>> xy;
    for (const GDBVertex& v : line) xy.push_back({v.x, v.y});
    return xy;
  }
  // A plain line layer holding the lines as shapes 0, 1, ...
  GDBLayer_t* Plain(std::vector<Line> lines) {
    gNextFields = {};
    FILE* fp = Open(("VEC:plain" + std::to_string(++count_)).c_str());
    // Just one segment is set up, without nodes or areas, so the edits take their path for
    // unlinked layers.
    gData()[fp].segments[1];
    GDBLayer_t* layer = GDBGetLayer(fp, 1);
    for (size_t i = 0; i < lines.size(); ++i) Put(layer, static_cast<int>(i), lines[i]);
    return layer;
  }
  // The text of the last error, without its "ERROR:" and line end.
  static std::string LastError() {
    std::string text = imp_errstring ? imp_errstring : "";
    // Strips the prefix only when the text starts with it, along with the blanks behind it, so
    // tests can compare the bare message.
    if (text.rfind("ERROR:", 0) == 0) text.erase(0, text.find_first_not_of(' ', 6));
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  // Runs the body in a trap: the error text, or "" when none.
  template <class F>
  static std::string ErrorOf(F&& body) {
    // The trap reports true when the body ran through. A raised error ends the body early, and its
    // text is then picked up from the global error string.
    if (IMPTrapHere(body)) return "";
    return LastError();
  }
};

// Three lines meeting at (10, 0): a dangle at each far end.
std::vector<Line> Star() {
  return {{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {15, 0, 0}, {20, 0, 0}}, {{10, 0, 0}, {10, 10, 0}}};
}

TEST_F(ShapeEditTest, NodeListsLoseOneOccurrenceAndTheLastArcTakesTheNode) {
  Topo t = Linked(false);
  // The temporary square lives until the end of this statement, long enough for the call to read
  // its five vertices.
  int arc = GDBAddTopoArc(t.arcs, 5, Square(0, 0, 10).data());
  int node = StartNode(t, arc);
  ASSERT_EQ(List(t.nodes, node), (std::vector<int32_t>{arc, arc}));
  // The closed arc stands in the list twice. The first removal takes one entry, the second empties
  // the list and deletes the node, and a third finds no node and returns 0.
  EXPECT_EQ(GDBRemoveArcFromNode(t.nodes, node, arc), 1);
  EXPECT_EQ(List(t.nodes, node), (std::vector<int32_t>{arc}));
  EXPECT_EQ(GDBRemoveArcFromNode(t.nodes, node, arc), 1);
  EXPECT_EQ(GDBGetShapeRef(t.nodes, node), nullptr);
  EXPECT_EQ(GDBRemoveArcFromNode(t.nodes, node, arc), 0);

  GDBVertex at = {5, 5, 0};
  int ids[2] = {7, 8};
  int other = GDBAddNode(t.nodes, &at, 2, ids);
  // A node that exists but does not list the arc is a different case from a missing node: it
  // raises an error and leaves the list alone.
  EXPECT_EQ(ErrorOf([&] { GDBRemoveArcFromNode(t.nodes, other, 9); }), "Arc not found in  list.");
  EXPECT_EQ(List(t.nodes, other), (std::vector<int32_t>{7, 8}));
}

TEST_F(ShapeEditTest, MovingANodeMovesEveryArcEndAndNotOntoItself) {
  Topo t = Built(Star());
  int node = EndNode(t, 0);
  // A target 1e-9 away counts as the same place, so the move is refused with 0.
  GDBVertex same = {10, 1e-9, 0};
  EXPECT_EQ(GDBMoveNode(t.arcs, node, &same), 0);
  GDBVertex to = {11, 1, 5};
  // The move is accepted through the node layer as well as the arc layer. Arc 0 ends at this node
  // and arcs 1 and 2 start there, so three arc ends must follow, z included.
  EXPECT_EQ(GDBMoveNode(t.nodes, node, &to), 1);
  EXPECT_EQ(XY(Vertices(t.arcs, 0)).back(), std::make_pair(11.0, 1.0));
  EXPECT_EQ(XY(Vertices(t.arcs, 1)).front(), std::make_pair(11.0, 1.0));
  EXPECT_EQ(Vertices(t.arcs, 2).front().z, 5);
  EXPECT_EQ(XY(Vertices(t.nodes, node)).front(), std::make_pair(11.0, 1.0));
  ExpectConsistent(t);
}

TEST_F(ShapeEditTest, ExtendingAtTheEndTakesTheNewVerticesInEitherOrder) {
  Line expected = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {20, 10, 0}};
  for (bool reversed : {false, true}) {
    Topo t = Built({{{0, 0, 0}, {10, 0, 0}}});
    Line added = {{10, 0, 0}, {20, 0, 0}, {20, 10, 0}};
    // Turned round, the array touches the line with its last vertex instead of its first. The edit
    // has to notice this and give the same result.
    if (reversed) added = Line(added.rbegin(), added.rend());
    // Index 1 is the end of the two-vertex line. The added (10, 0) matches it and is kept once, so
    // 2 + 3 vertices give 4.
    EXPECT_EQ(GDBAddVerticesToShape(t.arcs, 0, 1, 3, added.data()), 1);
    EXPECT_EQ(XY(Vertices(t.arcs, 0)), XY(expected)) << reversed;
    // The end node went along.
    EXPECT_EQ(XY(Vertices(t.nodes, EndNode(t, 0))).front(), std::make_pair(20.0, 10.0));
    ExpectConsistent(t);
  }
  // At the start, the new vertices come first in reverse.
  GDBLayer_t* plain = Plain({{{0, 0, 0}, {10, 0, 0}}});
  Line before = {{0, 0, 0}, {-5, 0, 0}, {-5, 5, 0}};
  // Index 0 extends at the start. The shared (0, 0) is again kept once, and the line now begins at
  // (-5, 5).
  EXPECT_EQ(GDBAddVerticesToShape(plain, 0, 0, 3, before.data()), 1);
  EXPECT_EQ(XY(Vertices(plain, 0)), XY(Line{{-5, 5, 0}, {-5, 0, 0}, {0, 0, 0}, {10, 0, 0}}));
}

TEST_F(ShapeEditTest, ReplacingOneToThreeKeepsTheOuterVertices) {
  Line five = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  Line added = {{1, 0, 0}, {1.5, 9, 0}, {2.5, 9, 0}};
  // Going forward, the three vertices 1 to 3 give way to three others and the count stays 5. Going
  // backwards, vertex 1 stays, the added ones follow in reverse and vertex 4 closes the line,
  // which makes 6.
  struct Case {
    int from, to;
    Line expected;
  } cases[] = {
      {1, 3, {{0, 0, 0}, {1, 0, 0}, {1.5, 9, 0}, {2.5, 9, 0}, {4, 0, 0}}},
      // Backwards: the new vertices are turned round.
      {3, 1, {{0, 0, 0}, {1, 0, 0}, {2.5, 9, 0}, {1.5, 9, 0}, {1, 0, 0}, {4, 0, 0}}},
  };
  for (const Case& c : cases) {
    GDBLayer_t* layer = Plain({five});
    EXPECT_EQ(GDBReplaceShapeVertices(layer, 0, c.from, c.to, 3, added.data()), 1);
    EXPECT_EQ(XY(Vertices(layer, 0)), XY(c.expected)) << c.from;
  }
  GDBLayer_t* layer = Plain({five});
  // The last valid index is 4, so an end of 5 is refused, as is a start of -1.
  EXPECT_EQ(GDBReplaceShapeVertices(layer, 0, 1, 5, 3, added.data()), 0);
  EXPECT_EQ(GDBReplaceShapeVertices(layer, 0, -1, 2, 3, added.data()), 0);
}

TEST_F(ShapeEditTest, SplittingAtAVertexKeepsItOnceAndMendsNodesAndAreas) {
  // Arc 0 of two squares runs (10,0) (0,0) (0,10) (10,10); split on its second
  // segment at its vertex 1, (0,0).
  std::vector<Line> squares = {{{10, 0, 0}, {0, 0, 0}, {0, 10, 0}, {10, 10, 0}},
                               {{10, 10, 0}, {10, 0, 0}},
                               {{10, 10, 0}, {20, 10, 0}, {20, 0, 0}, {10, 0, 0}}};
  Topo t = Built(squares);
  // Read before the split, because the old end node passes to the new arc and arc 0 gets a new
  // one.
  int end = EndNode(t, 0);
  GDBVertex at = {0, 0, 0};
  int second = GDBSplitShape(t.arcs, 0, 1, &at);
  ASSERT_NE(second, -1);
  // Arc 0 keeps (10, 0) and (0, 0). The split vertex ends this part and starts the other, without
  // being doubled inside either.
  EXPECT_EQ(Vertices(t.arcs, 0).size(), 2u);
  EXPECT_EQ(XY(Vertices(t.arcs, second)), XY(Line{{0, 0, 0}, {0, 10, 0}, {10, 10, 0}}));
  EXPECT_EQ(StartNode(t, second), EndNode(t, 0));
  EXPECT_EQ(EndNode(t, second), end);
  // The new node sits at the split and lists the two halves, the old arc first.
  EXPECT_EQ(List(t.nodes, EndNode(t, 0)), (std::vector<int32_t>{0, second}));
  ExpectConsistent(t);

  // Mid-segment: z comes from the segment.
  GDBLayer_t* plain = Plain({{{0, 0, 0}, {10, 0, 10}}});
  // The z of 0 given here is not used. The segment rises from 0 to 10 over a length of 10, so at x
  // 4 the height is 4.
  GDBVertex middle = {4, 0, 0};
  int part = GDBSplitShape(plain, 0, 0, &middle);
  EXPECT_EQ(Vertices(plain, part).front().z, 4);
  EXPECT_EQ(Vertices(plain, 0).size(), 2u);
  GDBVertex end0 = {0, 0, 0};
  // A split at the first vertex would leave one part without length, so it is refused with -1.
  EXPECT_EQ(GDBSplitShape(plain, 0, 0, &end0), -1);
}

TEST_F(ShapeEditTest, ADangleInAnAreaStaysListedWhenSplitAndJoinedAgain) {
  Topo t = Built({Square(0, 0, 10)});
  int area = Ids(t.areas).at(0);
  Line line = {{0, 0, 0}, {4, 4, 0}, {8, 4, 0}};
  // Starts at the square's own node (0, 0) and ends freely inside, so the same area lies on both
  // of its sides.
  int dangle = GDBAddTopoArc(t.arcs, 3, line.data());
  ASSERT_NE(dangle, -1);
  GDBVertex at = {6, 4, 0};
  int second = GDBSplitShape(t.arcs, dangle, 1, &at);
  ASSERT_NE(second, -1);
  // The new half must inherit both sides, or the area would lose track of part of the dangle.
  EXPECT_EQ(Left(t, second), area);
  EXPECT_EQ(Right(t, second), area);
  ExpectConsistent(t);
  EXPECT_EQ(GDBJoinShapes(t.arcs, dangle, second), 1);
  // Joining does not undo the split entirely: the vertex (6, 4) stays in the line.
  EXPECT_EQ(XY(Vertices(t.arcs, dangle)), XY(Line{{0, 0, 0}, {4, 4, 0}, {6, 4, 0}, {8, 4, 0}}));
  // A dangle encloses nothing, so the size of the area stays at 100 throughout.
  EXPECT_DOUBLE_EQ(WholeArea(t, area), 100);
  ExpectConsistent(t);
}

TEST_F(ShapeEditTest, ReversingSwapsNodesAndAreas) {
  Topo t = Built({{{10, 0, 0}, {0, 0, 0}, {0, 10, 0}, {10, 10, 0}}, {{10, 10, 0}, {10, 0, 0}}});
  // Read before the edit, since reversing exchanges the two nodes and the two side areas.
  int start = StartNode(t, 1), end = EndNode(t, 1), left = Left(t, 1), right = Right(t, 1);
  // Turning the vertices alone would leave the start node at the wrong end and the area on the
  // wrong side, so the id fields have to be swapped along with them.
  EXPECT_EQ(GDBReverseVertices(t.arcs, 1), 1);
  EXPECT_EQ(StartNode(t, 1), end);
  EXPECT_EQ(EndNode(t, 1), start);
  EXPECT_EQ(Left(t, 1), right);
  EXPECT_EQ(Right(t, 1), left);
  EXPECT_EQ(XY(Vertices(t.arcs, 1)), XY(Line{{10, 0, 0}, {10, 10, 0}}));
  ExpectConsistent(t);
}

TEST_F(ShapeEditTest, AnEndNodeSharedWithOtherArcsRefusesExtendShortenAndClose) {
  Topo t = Built(Star());
  Line more = {{0, 0, 0}, {-5, 0, 0}};
  // Arc 1 starts at the shared node (10, 0).
  EXPECT_EQ(GDBAddVerticesToShape(t.arcs, 1, 0, 2, more.data()), 0);
  EXPECT_EQ(LastError(), "End Node connected to other arcs.  Cannot extend shape.");
  EXPECT_EQ(GDBRemoveShapeVertices(t.arcs, 1, 0, 0), 0);
  EXPECT_EQ(LastError(), "End Node connected to other arcs. Cannot shorten shape.");
  Topo bent = Built({{{10, 0, 0}, {10, 10, 0}, {20, 10, 0}}, {{10, 0, 0}, {0, 0, 0}}});
  // Unlike the two calls above, closing raises its error, so it has to run inside the trap.
  std::string error = ErrorOf([&] { GDBCloseShape(bent.arcs, 0); });
  EXPECT_EQ(error, "Start Node connected to other arcs. Cannot close shape.");
  // Nothing changed.
  EXPECT_EQ(Vertices(t.arcs, 1).size(), 3u);
  EXPECT_EQ(Vertices(bent.arcs, 0).size(), 3u);
  ExpectConsistent(t);
  // A free end moves its node.
  EXPECT_EQ(GDBRemoveShapeVertices(bent.arcs, 1, 1, 1), 0);
  Topo line = Built({{{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}});
  // Three vertices leave room to shorten: the end falls back to (5, 0) and the end node goes with
  // it.
  EXPECT_EQ(GDBRemoveShapeVertices(line.arcs, 0, 2, 2), 1);
  EXPECT_EQ(XY(Vertices(line.nodes, EndNode(line, 0))).front(), std::make_pair(5.0, 0.0));
  ExpectConsistent(line);
}

TEST_F(ShapeEditTest, ClosingALinePutsTheNewAreaInsideTheRing) {
  struct Case {
    bool clockwise;
  } cases[] = {{true}, {false}};
  for (const Case& c : cases) {
    Topo t = Linked();
    Line open = Square(0, 0, 10, c.clockwise);
    // Dropping the repeated corner leaves an open line of four vertices, which the close has to
    // complete.
    open.pop_back();
    int arc = GDBAddTopoArc(t.arcs, 4, open.data());
    // Returns the id of the area it creates, or -1 when the arc is closed already, as the second
    // call below shows.
    int area = GDBCloseShape(t.arcs, arc);
    ASSERT_NE(area, -1);
    // A clockwise ring has its inside on the right, a counter-clockwise one on the left.
    EXPECT_EQ(c.clockwise ? Right(t, arc) : Left(t, arc), area) << c.clockwise;
    EXPECT_EQ(StartNode(t, arc), EndNode(t, arc));
    // The two end nodes become one, and the spare node is deleted.
    EXPECT_EQ(Ids(t.nodes).size(), 1u);
    EXPECT_DOUBLE_EQ(WholeArea(t, area), 100);
    EXPECT_EQ(GDBCloseShape(t.arcs, arc), -1);
    ExpectConsistent(t);
  }
}

TEST_F(ShapeEditTest, ClosingALineInsideAnAreaMakesItAHoleOfThatArea) {
  Topo t = Built({Square(0, 0, 30)});
  int outer = Ids(t.areas).at(0);
  Line open = Square(10, 10, 10);
  open.pop_back();
  int arc = GDBAddTopoArc(t.arcs, 4, open.data());
  // Before it is closed the line is a dangle within the outer area, so both sides name that area.
  EXPECT_EQ(Left(t, arc), outer);
  EXPECT_EQ(Right(t, arc), outer);
  int inner = GDBCloseShape(t.arcs, arc);
  ASSERT_NE(inner, -1);
  EXPECT_EQ(Right(t, arc), inner);
  EXPECT_EQ(Left(t, arc), outer);
  // The -1 starts a new ring, so the closed arc is now a hole instead of a dangle.
  EXPECT_EQ(List(t.areas, outer), (std::vector<int32_t>{0, -1, arc}));
  // 30 x 30 less the hole of 10 x 10 leaves 800.
  EXPECT_DOUBLE_EQ(WholeArea(t, outer), 800);
  ExpectConsistent(t);
}

TEST_F(ShapeEditTest, JoiningLinesNeedsACommonEndAndKeepsBothOtherwise) {
  Topo t = Built({{{0, 0, 0}, {10, 0, 0}}, {{20, 0, 0}, {30, 0, 0}}, {{30, 0, 0}, {30, 10, 0}}});
  // Arc 0 ends at x 10 and arc 1 starts at x 20. With no end in common the join must fail before
  // it deletes anything.
  EXPECT_EQ(GDBJoinShapes(t.arcs, 0, 1), 0);
  EXPECT_EQ(LastError(), "No common vertex.");
  EXPECT_EQ(Ids(t.arcs), (std::vector<int>{0, 1, 2}));
  // The first id is the one that survives. Arc 1 takes over the vertices of arc 2, with the shared
  // (30, 0) kept once.
  EXPECT_EQ(GDBJoinShapes(t.arcs, 1, 2), 1);
  EXPECT_EQ(Ids(t.arcs), (std::vector<int>{0, 1}));
  EXPECT_EQ(XY(Vertices(t.arcs, 1)), XY(Line{{20, 0, 0}, {30, 0, 0}, {30, 10, 0}}));
  // The lines had five end nodes; the one at (30, 0) is now inside a line and goes.
  EXPECT_EQ(Ids(t.nodes).size(), 4u);
  ExpectConsistent(t);
}

TEST_F(ShapeEditTest, AJoinThatCannotExtendLosesNothing) {
  // Arc 0 ends where arcs 1 and 2 start: absorbing 1 would leave 2 there.
  Topo t = Built(Star());
  // The two arcs do share an end, so this is a different refusal from the one for no common
  // vertex. The arc to be absorbed must not be deleted before the extension is known to work.
  EXPECT_EQ(GDBJoinShapes(t.arcs, 0, 1), 0);
  EXPECT_EQ(LastError(), "End Node connected to other arcs.  Cannot extend shape.");
  EXPECT_EQ(Ids(t.arcs), (std::vector<int>{0, 1, 2}));
  ExpectConsistent(t);
}

TEST_F(ShapeEditTest, JoiningPolygonsWithoutAUnionChangesNothing) {
  GDBLayer_t* layer = Plain({Square(0, 0, 10), Square(10, 0, 10)});
  GDBSetLayerType(layer, GDB_LTYPE_WHOLE_POLYGONS);
  // The library's start-up installs the clipper's union: take it away.
  GDBPolygonUnionFunc before = GDBSetPolygonUnionFunc(nullptr);
  EXPECT_EQ(GDBJoinShapes(layer, 0, 1), 0);
  EXPECT_EQ(Ids(layer), (std::vector<int>{0, 1}));
  // With a union installed the kept shape takes it.
  GDBSetPolygonUnionFunc([](GDBLayer_t* l, const GDBShape*, const GDBShape*) {
    GDBShape* u = GDBShapeAlloc(l);
    // Covers both squares from x 0 to 20, so a vertex at x 20 proves that the kept shape received
    // this outline.
    Line outline = {{0, 0, 0}, {0, 10, 0}, {20, 10, 0}, {20, 0, 0}, {0, 0, 0}};
    u->pasVertices = GDBVertexCopy(outline.data(), 5);
    u->nVertices = 5;
    return u;
  });
  EXPECT_EQ(GDBJoinShapes(layer, 0, 1), 1);
  GDBSetPolygonUnionFunc(before);
  EXPECT_EQ(Ids(layer), (std::vector<int>{0}));
  EXPECT_EQ(Vertices(layer, 0).size(), 5u);
  EXPECT_EQ(Vertices(layer, 0)[2].x, 20);
}

TEST_F(ShapeEditTest, JoiningTwoAreasDeletesTheirSharedArc) {
  // Runs once with each area as the one to keep, since the shared arc has one on its left and the
  // other on its right.
  for (int keep : {0, 1}) {
    Topo t = Built({{{10, 0, 0}, {0, 0, 0}, {0, 10, 0}, {10, 10, 0}},
                    {{10, 10, 0}, {10, 0, 0}},
                    {{10, 10, 0}, {20, 10, 0}, {20, 0, 0}, {10, 0, 0}}});
    std::vector<int> areas = Ids(t.areas);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(GDBJoinShapes(t.areas, areas[keep], areas[1 - keep]), 1);
    // The kept area is the one left, whichever side of the arc it was on.
    EXPECT_EQ(Ids(t.areas), (std::vector<int>{areas[keep]}));
    // Deleting the shared side merges the two squares of 100 each.
    EXPECT_DOUBLE_EQ(WholeArea(t, areas[keep]), 200);
    ExpectConsistent(t);
  }
}

TEST_F(ShapeEditTest, DanglingArcsAreListedOnce) {
  Topo t = Built({{{0, 0, 0}, {10, 0, 0}},
                  {{10, 0, 0}, {20, 0, 0}},
                  {{10, 0, 0}, {10, 10, 0}},
                  {{30, 0, 0}, {40, 0, 0}},
                  Square(50, 0, 5)});
  int count = 0;
  int* ids = nullptr;
  EXPECT_EQ(GDBFindDanglingArcs(t.arcs, &count, &ids), 1);
  // Arc 3 is free at both ends and still appears once. Arc 4 is a closed ring and has no free end.
  EXPECT_EQ(std::vector<int>(ids, ids + count), (std::vector<int>{0, 1, 2, 3}));
  // The list is allocated by the call and freed by the caller.
  std::free(ids);
  // The last argument picks the end: 1 asks about the start, which is free at (0, 0), and 0 about
  // the end, which meets arcs 1 and 2 at (10, 0).
  EXPECT_EQ(GDBIsDangle(t.arcs, 0, 1), 1);
  EXPECT_EQ(GDBIsDangle(t.arcs, 0, 0), 0);
  EXPECT_EQ(GDBIsDangle(t.arcs, 4, 1), 0);
  // Every line of a plain layer dangles; nodes and areas have no dangles.
  EXPECT_EQ(GDBIsDangle(Plain({{{0, 0, 0}, {1, 1, 0}}}), 0, 1), 1);
  EXPECT_EQ(GDBIsDangle(t.nodes, Ids(t.nodes)[0], 1), 0);
}

TEST_F(ShapeEditTest, CombiningTurnsEachLineToFollowOnFromTheLast) {
  GDBLayer_t* layer = Plain({{{10, 0, 0}, {0, 0, 0}}, {{10, 0, 0}, {20, 0, 0}}, {{30, 0, 0}, {20, 0, 0}}});
  int ids[3] = {0, 1, 2};
  int count = 0;
  GDBVertex* v = GDBCombineVertices(layer, ids, 3, &count);
  // Six vertices come in and four go out, because the joints at x 10 and x 20 are each kept once.
  EXPECT_EQ(XY(Line(v, v + count)), XY(Line{{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}));
  std::free(v);
}

}  // namespace

}  // namespace topoedit_test
