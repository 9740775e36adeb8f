// The in-place clean-up of memory line layers: repeated vertices, point
// shapes, exact and near duplicate arcs, dangling ends, pseudo nodes,
// densification and the reading of the duplicate-arc finder's result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/layerdef.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layergeometry.h"
#include "base/gdb/vector/overlay.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"
#include "base/vector/analysis/analysisinit.h"
#include "base/vector/analysis/vectorclean.h"
#include "base/vector/geometry/arcjoin.h"
#include "base/vector/geometry/duparcs.h"
#include "namedlines.h"

namespace vectorclean_test {

using namespace namedlines;

// Opens one memory file per test, in which a test may create several layers. Shapes are recognised
// by the names given to them in order, a, b, c and so on, so a test can say which of several
// similar lines survived.
class CleanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    VCTAnalysisInitLayer();
    fp_ = GDBCreate(GDB_FORMAT_MEMORY, "clean", 10, 10, 0, 1, "");
    ASSERT_NE(fp_, nullptr);
  }
  // Closing the file is the only clean-up: the tests never close the layers they create in it.
  void TearDown() override { GDBClose(fp_); }
  GDBLayer_t* NewLayer(const std::vector<Line>& lines) { return NamedLinesLayer(fp_, "L", lines); }
  using Shape = NamedShape;
  static std::vector<Shape> Shapes(GDBLayer_t* layer) { return NamedShapes(layer); }
  static std::vector<std::string> Names(GDBLayer_t* layer) {
    std::vector<std::string> out;
    for (const Shape& s : Shapes(layer)) out.push_back(s.name);
    return out;
  }
  FILE* fp_ = nullptr;
};

TEST_F(CleanTest, RepeatedVerticesAndPointShapesGo) {
  GDBLayer_t* layer =
      NewLayer({{{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}, {{0, 0, 0}, {0, 0, 5}, {4, 0, 0}, {4, 0.001, 0}, {8, 0, 0}}});
  RemoveDuplicateVertices(layer);
  auto shapes = Shapes(layer);
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0].line.size(), 1u) << "a ring of three equal vertices keeps one";
  // A different z is no repeat; 0.001 in y is one within the tolerance.
  EXPECT_EQ(shapes[1].line.size(), 4u);

  // The first line has two vertices, but they lie within the tolerance of each other, so it counts
  // as a point just like the third with its single vertex. Only the ten-unit line stays.
  GDBLayer_t* points = NewLayer({{{0, 0, 0}, {0.001, 0.002, 0}}, {{0, 0, 0}, {10, 0, 0}}, {{5, 5, 0}}});
  RemovePointShape(points);
  EXPECT_EQ(Names(points), (std::vector<std::string>{"b"}));

  // The middle two vertices differ only in z, 9 against 1, and count as a repeat here, unlike in
  // the layer clean-up above. The step of 0.1 from the first vertex exceeds the 0.05 given, so
  // three of the four remain.
  GDBVertex bare[] = {{0, 0, 0}, {0.1, 0, 9}, {0.1, 0, 1}, {1, 1, 0}};
  EXPECT_EQ(RemoveDuplicatedVertex(bare, 4, 0.05), 3) << "z is not compared";
}

TEST_F(CleanTest, ExactDuplicatesThroughTheOverlaysSeam) {
  struct Case {
    const char* what;
    std::vector<Line> lines;
    std::vector<std::string> left;
  };
  // Which arc stays depends on the case: for equal arcs it is the first, while an arc that merely
  // repeats the start of a longer one goes even if it comes first. Sharing one end is not enough
  // to lose either.
  const Case cases[] = {
      {"same vertices, opposite directions",
       {{{0, 0, 0}, {5, 5, 0}, {10, 0, 0}}, {{10, 0, 0}, {5, 5, 0}, {0, 0, 0}}},
       {"a"}},
      {"the shorter repeats the start of the longer",
       {{{0, 0, 0}, {1, 1, 0}}, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 3, 0}}},
       {"b"}},
      {"identical: the second in the node's list goes",
       {{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}},
       {"a"}},
      {"sharing an end only", {{{0, 0, 0}, {1, 1, 0}}, {{0, 0, 0}, {1, -1, 0}}}, {"a", "b"}},
  };
  for (const Case& c : cases) {
    GDBLayer_t* layer = NewLayer(c.lines);
    GDBRemoveExactDuplicates(layer, 0, nullptr, nullptr);
    EXPECT_EQ(Names(layer), c.left) << c.what;
  }
  // With vertex cleaning, repeats go and an arc left as one vertex too.
  GDBLayer_t* layer = NewLayer({{{0, 0, 0}, {0, 0, 0}, {4, 4, 0}}, {{7, 7, 0}, {7, 7, 0}}});
  // The first arc drops from three vertices to two. The second has only one distinct vertex, so it
  // is removed altogether and a single shape is left.
  EXPECT_EQ(VCTRemoveExactDuplicates(layer, 1, nullptr, nullptr), 1);
  auto shapes = Shapes(layer);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0].line.size(), 2u);
}

TEST_F(CleanTest, NearDuplicateArcsMergeIntoTheFirstReversedToMatch) {
  // The first two lines lie 0.2 apart, within the distance of 0.5, and run in opposite directions.
  // The third is more than four units from both and must come through untouched.
  GDBLayer_t* layer = NewLayer({{{0, 0, 0}, {10, 0, 0}}, {{10, 0.2, 0}, {0, 0.2, 0}}, {{0, 5, 0}, {10, 5, 0}}});
  // Read before the merge, to show that the merged arc keeps the first arc's id and is not a new
  // shape.
  const int first = GDBGetFirst(layer);
  RemoveDuplicateArcs(layer, 0.5, nullptr, nullptr);
  auto shapes = Shapes(layer);
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0].id, first);
  EXPECT_EQ(shapes[0].name, "a");
  ASSERT_GE(shapes[0].line.size(), 2u);
  // The first arc ran the other way: it was turned to start where the
  // second starts.
  EXPECT_NEAR(shapes[0].line.front().x, 10, 1e-9);
  EXPECT_NEAR(shapes[0].line.back().x, 0, 1e-9);
  // The merged arc runs midway between the two, at (0 + 0.2) / 2 = 0.1.
  for (const GDBVertex& v : shapes[0].line) EXPECT_NEAR(v.y, 0.1, 1e-9);
  EXPECT_EQ(shapes[1].name, "c");
}

TEST_F(CleanTest, ThreeNearEndsJoinAtTheRunningMidpoint) {
  GDBLayer_t* layer = NewLayer(
      {{{0, 0, 1}, {-10, 0, 0}}, {{0.2, 0, 2}, {10, 0, 0}}, {{0.1, 0.2, 3}, {0, 10, 0}}, {{50, 50, 0}, {60, 60, 0}}});
  // The ends are taken in one by one: (0, 0) and (0.2, 0) give (0.1, 0), and that with (0.1, 0.2)
  // gives (0.1, 0.1). The mean of all three would have y near 0.067, so the expected value depends
  // on this way of joining.
  JoinDangles(layer, 0.5, nullptr, nullptr);
  auto shapes = Shapes(layer);
  ASSERT_EQ(shapes.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(shapes[i].line[0].x, 0.1) << i;
    EXPECT_DOUBLE_EQ(shapes[i].line[0].y, 0.1) << i;
    EXPECT_EQ(shapes[i].line[0].z, i + 1) << "z stays";
  }
  // Only the end near the others moves; the far end of the same arc stays where it was.
  EXPECT_EQ(shapes[0].line[1].x, -10);
  EXPECT_EQ(shapes[3].line[0].x, 50) << "an end alone stays";
}

TEST_F(CleanTest, AChainThroughPseudoNodesBecomesOneArc) {
  // The nodes at (1, 0) and (2, 0) join just two arcs each, so the first three arcs become one
  // with the four vertices from x = 0 to x = 3. Three ends meet at (3, 1), so the chain stops
  // there and the last two arcs stay.
  GDBLayer_t* layer = NewLayer({{{0, 0, 0}, {1, 0, 0}},
                                {{1, 0, 0}, {2, 0, 0}},
                                {{2, 0, 0}, {3, 1, 0}},
                                // A node of three ends is no pseudo node.
                                {{3, 1, 0}, {4, 4, 0}},
                                {{3, 1, 0}, {4, -4, 0}}});
  const int first = GDBGetFirst(layer);
  RemovePseudoNodes(layer, nullptr, nullptr);
  auto shapes = Shapes(layer);
  ASSERT_EQ(shapes.size(), 3u);
  EXPECT_EQ(shapes[0].id, first);
  EXPECT_EQ(shapes[0].name, "a");
  ASSERT_EQ(shapes[0].line.size(), 4u);
  EXPECT_EQ(shapes[0].line[0].x, 0);
  EXPECT_EQ(shapes[0].line[3].x, 3);
}

TEST_F(CleanTest, DensifyRefusesATinyResolutionAndOnlyMovesASinglePoint) {
  ProjInfo_t utm{}, geo{};
  Geosys2ProjInfo(&utm, "UTM 11 D000", 0, 0, 1, 1);
  Geosys2ProjInfo(&geo, "LONG/LAT    D000", 0, 0, 1, 1);
  GDBLayer_t* layer = NewLayer({});
  GDBShape* shape = GDBShapeAlloc(layer);
  shape->pasVertices = GDBVertexCopy(Line{{500000, 5000000, 7}, {700000, 5000000, 7}}.data(), 2);
  shape->nVertices = 2;
  // A resolution of 0.0005 is refused while 0.001 is accepted below. The refusal must leave the
  // shape as it was, still in UTM metres, because the same shape is used again for the accepted
  // call.
  EXPECT_EQ(GDBDensifyVertices(shape, &utm, &geo, 0.0005), 0);
  // The message pointer may be null, and building a string from a null pointer is undefined, so an
  // empty text takes its place.
  EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find("too small resolution."), std::string::npos);
  EXPECT_EQ(shape->nVertices, 2);
  EXPECT_EQ(shape->pasVertices[0].x, 500000);

  // A long line of constant northing bends in geographic coordinates:
  // points are added, in degrees, z 0.
  double x = 0, y = 0;
  // Transforms the line's end on its own, to give the expected position of the last vertex after
  // densifying.
  ASSERT_EQ(GCTPTransform(&utm, 700000, 5000000, &geo, &x, &y), 1);
  EXPECT_EQ(GDBDensifyVertices(shape, &utm, &geo, 0.001), 1);
  EXPECT_GT(shape->nVertices, 2);
  // An easting of 500000 is the central meridian of a UTM zone, which for zone 11 is 117 degrees
  // west.
  EXPECT_NEAR(shape->pasVertices[0].x, -117, 1e-6);
  EXPECT_DOUBLE_EQ(shape->pasVertices[shape->nVertices - 1].x, x);
  EXPECT_DOUBLE_EQ(shape->pasVertices[shape->nVertices - 1].y, y);
  // The added vertex gets z 0 although both ends of the line were given z 7.
  EXPECT_EQ(shape->pasVertices[1].z, 0);

  // Lowering the count turns the same shape into a single point; the longer array stays and is
  // released with the shape. With no segment to divide, the point is only transformed, and its z
  // of 7 survives.
  shape->nVertices = 1;
  shape->pasVertices[0] = GDBVertex{500000, 0, 7};
  EXPECT_EQ(GDBDensifyVertices(shape, &utm, &geo, 0.001), 1);
  EXPECT_EQ(shape->nVertices, 1);
  EXPECT_NEAR(shape->pasVertices[0].x, -117, 1e-6);
  EXPECT_EQ(shape->pasVertices[0].z, 7);
  GDBShapeFree(layer, shape);
}

TEST_F(CleanTest, TheDuplicateFinderIsReadThroughItsCursors) {
  // A finder that has not searched anything must answer with no size and with -1 from its cursors.
  CheckDupArcs empty;
  EXPECT_EQ(empty.GetSize(), 0);
  EXPECT_EQ(empty.GetFirstShapeId(), -1);
  EXPECT_EQ(empty.GoToFirstDupSegment(), -1);

  // Two squares sharing the edge x = 10.
  GDBLayer_t* layer = NewLayer({{{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}},
                                {{10, 0, 0}, {10, 10, 0}, {20, 10, 0}, {20, 0, 0}, {10, 0, 0}}});
  CheckDupArcs finder;
  finder.SetLayer(LayerDef(fp_, LAYERDEF_VECTOR, GDBLayer2Segment(layer), 0));
  ASSERT_EQ(finder.FindDupArcs(), 1);
  // The result is read through a copy from here on, so the test also fails if copying loses the
  // segments that were found.
  CheckDupArcs copy(finder);
  ASSERT_EQ(copy.GetSize(), 1);
  const int first = copy.GetFirstShapeId();
  EXPECT_NE(first, -1);
  // The cursors work on two levels: a first shape is chosen, and then its shared segments are
  // stepped through. The getters below describe the segment reached here.
  ASSERT_EQ(copy.GoToFirstDupSegment(), 1);
  EXPECT_NE(copy.GetSecondShapeId(), first);
  EXPECT_EQ(copy.GetFirstRingIndex(), 0);
  // The squares run along the shared edge in opposite directions, so the first shape's indices may
  // go down while the second's go up. Hence the absolute value here and the plain difference in
  // the next check.
  EXPECT_EQ(std::abs(copy.GetFirstEndIndex() - copy.GetFirstStartIndex()), 1) << "one shared segment";
  EXPECT_EQ(copy.GetSecondEndIndex() - copy.GetSecondStartIndex(), 1);
  // Compares addresses, so the current segment has to be the list's own element and not a copy of
  // it.
  EXPECT_EQ(&copy.GetCurrDupSegment(), &copy.GetDupSegments()[0]);
  EXPECT_EQ(copy.GoToNextDupSegment(), -1);
  // Moving on past the only shape changes the state of the cursor, which is why the last call
  // finds no segment although the same call succeeded earlier.
  EXPECT_EQ(copy.GetNextShapeId(), -1);
  EXPECT_EQ(copy.GoToFirstDupSegment(), -1) << "past the last shape the record is empty";
}

TEST_F(CleanTest, ACancelStopsWithTheCancellationErrorOrAFailure) {
  GDBLayer_t* layer = NewLayer({{{0, 0, 0}, {10, 0, 0}}, {{10, 0.2, 0}, {0, 0.2, 0}}});
  // A progress callback that returns 0 asks for a stop, so the work is cancelled at the first
  // report.
  auto stop = [](double, const char*, void*) { return 0; };
  // This function reports a cancel by raising an error, so it is run inside IMPTrap, which gives 0
  // when that happens. The truncation further down returns 0 itself and needs no trap.
  EXPECT_EQ(IMPTrap([&] { RemoveDuplicateArcs(layer, 0.5, stop, nullptr); }), 0);
  EXPECT_EQ(imp_errno, 3);
  EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find("User Cancelled"), std::string::npos);
  EXPECT_EQ(Shapes(layer).size(), 2u) << "nothing was written before the stop";

  GDBLayer_t* squares = NewLayer({{{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}},
                                  {{10, 0, 0}, {10, 10, 0}, {20, 10, 0}, {20, 0, 0}, {10, 0, 0}}});
  EXPECT_EQ(GDBTruncateDupArcSegments(squares, stop, nullptr, 1, 0, 0), 0) << "a cancel is no success";
  EXPECT_EQ(Shapes(squares).size(), 2u);
  // Runs on the very layer whose truncation was just cancelled, so the stop must also have left it
  // fit for a complete run.
  EXPECT_EQ(GDBTruncateDupArcSegments(squares, nullptr, nullptr, 1, 0, 0), 1);
  int shared = 0;
  // Counts the segments with both ends on x = 10. Before the truncation each square has one,
  // making two, and afterwards a single one may be left.
  for (const Shape& s : Shapes(squares))
    for (size_t i = 1; i < s.line.size(); ++i) shared += s.line[i - 1].x == 10 && s.line[i].x == 10;
  EXPECT_EQ(shared, 1) << "the shared edge is kept once";
}

// The ids the comparison of every arc with every later one deletes: the
// second of each pair, an arc paired once only, the first later match
// taken.
std::vector<int> DeletedByEveryPair(GDBLayer_t* layer, double distance) {
  std::vector<int> ids;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) ids.push_back(id);
  // Marks the arcs already used in a pair, on either side. Such an arc is neither taken as a first
  // arc nor matched again later.
  std::vector<char> paired(ids.size(), 0);
  std::vector<int> deleted;
  const double t = GDBGetLayerTolerance(layer);
  for (size_t k = 0; k < ids.size(); ++k) {
    if (paired[k]) continue;
    int na = 0;
    const GDBVertex* va = GDBGetVerticesRef(layer, ids[k], &na);
    // A copy, so that the first arc does not depend on its pointer staying valid while the other
    // arcs are fetched in the inner loop.
    const Line a(va, va + na);
    for (size_t m = k + 1; m < ids.size(); ++m) {
      int nb = 0;
      const GDBVertex* vb = GDBGetVerticesRef(layer, ids[m], &nb);
      if (paired[m] || !IsArcDuplicateAlmost(a.data(), na, vb, nb, distance, t)) continue;
      // With three near copies the first pairs with the second and the search stops there. The
      // third then finds both of them used and stays, although it lies near them.
      paired[k] = paired[m] = 1;
      deleted.push_back(ids[m]);
      break;
    }
  }
  return deleted;
}

// Compares RemoveDuplicateArcs with the plain pairwise search above, on random lines and on inputs
// that are awkward for a search by position. Only the ids that survive are compared, not the
// merged vertices.
TEST_F(CleanTest, NearDuplicateArcsPairAsWhenEveryArcMeetsEveryLaterOne) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  // Short arcs scattered over a square, every fifth followed later by a
  // copy shifted by `shift` and every seventh by a reversed one.
  auto scattered = [](int n, double side, double shift, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> at(0, side), turn(0, 6.283185307179586);
    std::vector<Line> lines, copies;
    for (int k = 0; k < n; ++k) {
      const double x = at(random), y = at(random), a = turn(random);
      Line line{{x, y, 0}, {x + std::cos(a), y + std::sin(a), 0}, {x + 2 * std::cos(a), y + 1.5 * std::sin(a), 0}};
      lines.push_back(line);
      if (k % 5 == 0) {
        Line copy = line;
        for (GDBVertex& v : copy) v.x += shift;
        copies.push_back(copy);
      }
      // The reversed copy is not shifted, so it differs from its original in direction alone.
      if (k % 7 == 0) copies.push_back(Line(line.rbegin(), line.rend()));
    }
    lines.insert(lines.end(), copies.begin(), copies.end());
    return lines;
  };
  const Line base{{0, 0, 0}, {5, 0, 0}, {10, 1, 0}};
  auto shifted = [&](double dx, double dy) {
    Line line = base;
    for (GDBVertex& v : line) v.x += dx, v.y += dy;
    return line;
  };
  // Neighbouring doubles near 1e15 are 0.125 apart, so adding a distance of 1e-6 to such a
  // coordinate changes nothing. The offset of 8 is still represented exactly.
  const double big = 1e15;
  struct Case {
    const char* name;
    std::vector<Line> lines;
    double distance;
  };
  // The distances include zero, a negative one, not-a-number and infinity. No result is written
  // down for a case: the pairwise search supplies it, so a new case needs only its lines and a
  // distance.
  const std::vector<Case> cases = {
      {"scattered, copies within the distance", scattered(400, 40, 0.1, 1), 0.5},
      {"scattered, copies beyond the distance", scattered(400, 40, 0.6, 2), 0.5},
      {"dense, many near by chance", scattered(300, 6, 0.05, 3), 0.3},
      {"three copies: the third stays", {base, shifted(0, 0.1), shifted(0, 0.2)}, 0.5},
      {"one just inside, one just outside", {base, shifted(0.499, 0), shifted(0, 0.501)}, 0.5},
      {"a copy starting at the other's last vertex", {base, Line(base.rbegin(), base.rend())}, 0.5},
      {"single vertices and not-a-number coordinates",
       {base, {{0, 0, 0}}, {{nan, 0, 0}, {5, 0, 0}}, shifted(0.1, 0), {{0, nan, 0}, {10, 1, 0}}},
       0.5},
      {"far from the origin, a tiny distance",
       {{{big, big, 0}, {big + 8, big, 0}}, {{big, big, 0}, {big + 8, big, 0}}, {{big + 8, big, 0}, {big, big, 0}}},
       1e-6},
      {"a distance of zero", {base, base}, 0},
      {"a negative distance", {base, base}, -1},
      {"a distance that is not a number", {base, base}, nan},
      {"an infinite distance: every arc runs along every other",
       {base, shifted(100, 0), shifted(0, -50), shifted(3, 3)},
       inf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two layers are filled from the same lines, because the clean-up changes its layer. The
    // comparison of ids relies on both layers numbering their shapes alike.
    GDBLayer_t* layer = NewLayer(c.lines);
    GDBLayer_t* reference = NewLayer(c.lines);
    std::vector<int> expected;
    for (int id = GDBGetFirst(reference); id != -1; id = GDBGetNext(reference, id)) expected.push_back(id);
    // Each id listed as deleted comes from the same walk over the same layer and is listed once,
    // so the search always finds it and the erase never meets the end of the vector.
    for (int gone : DeletedByEveryPair(reference, c.distance))
      expected.erase(std::find(expected.begin(), expected.end(), gone));
    RemoveDuplicateArcs(layer, c.distance, nullptr, nullptr);
    std::vector<int> kept;
    for (const Shape& s : Shapes(layer)) kept.push_back(s.id);
    EXPECT_EQ(kept, expected);
  }
}

}  // namespace vectorclean_test
