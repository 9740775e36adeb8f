// Lines of memory layers broken at crossings, touches and shared stretches,
// and dangling ends moved onto the lines they miss.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/vector/analysis/linebreak.h"
#include "namedlines.h"

namespace linebreak_test {

using namespace namedlines;

// Fixture around one memory file per test. Every call of NewLayer gives a fresh layer, so the
// cases in one test do not see each other's lines.
class BreakTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    fp_ = GDBCreate(GDB_FORMAT_MEMORY, "break", 10, 10, 0, 1, "");
    ASSERT_NE(fp_, nullptr);
  }
  void TearDown() override { GDBClose(fp_); }
  // All layers share the name "L" and are told apart by pointer alone. Shapes are named a, b in
  // the order of the lines, and pieces keep the name of the line they were cut from.
  GDBLayer_t* NewLayer(const std::vector<Line>& lines) { return NamedLinesLayer(fp_, "L", lines); }
  // "name:(x,y)(x,y)..." per shape in layer order, coordinates to 0.1.
  static std::vector<std::string> Texts(GDBLayer_t* layer) {
    std::vector<std::string> out;
    for (const NamedShape& shape : NamedShapes(layer)) {
      std::string s = shape.name + ":";
      char buffer[64];
      for (const GDBVertex& v : shape.line) {
        // One decimal hides rounding in computed crossing points while still showing offsets such
        // as 0.4.
        std::snprintf(buffer, sizeof buffer, "(%.1f,%.1f)", v.x, v.y);
        s += buffer;
      }
      out.push_back(s);
    }
    return out;
  }
  FILE* fp_ = nullptr;
};

// The expected order shows how a cut is stored: the first piece stays in the line's own shape and
// the later pieces follow after all the existing shapes, hence a, b, a, b. A line that only
// touches with its end is not cut itself, and a shared stretch remains in both lines, here from x
// = 5 to x = 10.
TEST_F(BreakTest, LinesAreCutWhereTheyCrossTouchAndShareAStretch) {
  struct Case {
    const char* what;
    std::vector<Line> lines;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"crossing in their middles",
       {{{0, 0, 0}, {10, 10, 0}}, {{0, 10, 0}, {10, 0, 0}}},
       {"a:(0.0,0.0)(5.0,5.0)", "b:(0.0,10.0)(5.0,5.0)", "a:(5.0,5.0)(10.0,10.0)", "b:(5.0,5.0)(10.0,0.0)"}},
      {"an end touching another line",
       {{{0, 0, 0}, {10, 0, 0}}, {{5, 0, 0}, {5, 5, 0}}},
       {"a:(0.0,0.0)(5.0,0.0)", "b:(5.0,0.0)(5.0,5.0)", "a:(5.0,0.0)(10.0,0.0)"}},
      {"a shared collinear stretch",
       {{{0, 0, 0}, {10, 0, 0}}, {{5, 0, 0}, {15, 0, 0}}},
       {"a:(0.0,0.0)(5.0,0.0)", "b:(5.0,0.0)(10.0,0.0)", "a:(5.0,0.0)(10.0,0.0)", "b:(10.0,0.0)(15.0,0.0)"}},
  };
  for (const Case& c : cases) {
    GDBLayer_t* layer = NewLayer(c.lines);
    BreakAtIntersection(layer, nullptr, nullptr);
    EXPECT_EQ(Texts(layer), c.want) << c.what;
  }
}

// Line a goes out to (5,0) and back, and is cut at that middle vertex. Line b crosses its first
// segment with its last one at (5,10), which gives three pieces, the middle one a closed loop from
// that point back to it.
TEST_F(BreakTest, ALineIsCutWhereItCrossesItselfAndAClosedThreeVertexLineInTwo) {
  GDBLayer_t* layer =
      NewLayer({{{0, 0, 0}, {5, 0, 0}, {0, 0, 0}}, {{0, 10, 0}, {10, 10, 0}, {10, 15, 0}, {5, 15, 0}, {5, 5, 0}}});
  BreakAtSelfIntersec(layer, nullptr, nullptr);
  EXPECT_EQ(Texts(layer), (std::vector<std::string>{
                              "a:(0.0,0.0)(5.0,0.0)", "b:(0.0,10.0)(5.0,10.0)", "a:(5.0,0.0)(0.0,0.0)",
                              "b:(5.0,10.0)(10.0,10.0)(10.0,15.0)(5.0,15.0)(5.0,10.0)", "b:(5.0,10.0)(5.0,5.0)"}));
}

TEST_F(BreakTest, ADangleIsExtendedOntoTheLineItMissesWithinTheDistance) {
  // The end of b is 0.4 above line a, so a distance of 0.5 moves it to (5,0) and cuts a there,
  // while 0.3 leaves both lines as they were.
  const std::vector<Line> lines = {{{0, 0, 0}, {10, 0, 0}}, {{5, 0.4, 0}, {5, 5, 0}}};
  GDBLayer_t* near = NewLayer(lines);
  RemoveUnderOverShoots(near, 0.5, 1, nullptr, nullptr);
  EXPECT_EQ(Texts(near),
            (std::vector<std::string>{"a:(0.0,0.0)(5.0,0.0)", "b:(5.0,0.0)(5.0,5.0)", "a:(5.0,0.0)(10.0,0.0)"}));
  GDBLayer_t* far = NewLayer(lines);
  RemoveUnderOverShoots(far, 0.3, 1, nullptr, nullptr);
  EXPECT_EQ(Texts(far), (std::vector<std::string>{"a:(0.0,0.0)(10.0,0.0)", "b:(5.0,0.4)(5.0,5.0)"}));

  // An overshoot is pulled back onto the line it runs past.
  GDBLayer_t* over = NewLayer({{{0, 0, 0}, {10, 0, 0}}, {{5, -0.3, 0}, {5, 5, 0}}});
  RemoveUnderOverShoots(over, 0.5, 1, nullptr, nullptr);
  // Index 1 is still line b, because the second piece of a is added after it.
  EXPECT_EQ(Texts(over)[1], "b:(5.0,0.0)(5.0,5.0)");
}

TEST_F(BreakTest, AnEndNearAnotherLinesEndStaysButMovesOntoAReferenceEnd) {
  // The ends (10,0) and (10.3,0.2) are about 0.36 apart, within the distance of 0.5. The end stays
  // put when both lines are in one layer, but moves when the other line is in the reference layer.
  const std::vector<Line> lines = {{{0, 0, 0}, {10, 0, 0}}, {{10.3, 0.2, 0}, {15, 5, 0}}};
  GDBLayer_t* layer = NewLayer(lines);
  RemoveUnderOverShoots(layer, 0.5, 1, nullptr, nullptr);
  EXPECT_EQ(Texts(layer)[1], "b:(10.3,0.2)(15.0,5.0)");

  GDBLayer_t* moving = NewLayer({lines[1]});
  GDBLayer_t* reference = NewLayer({lines[0]});
  RemoveUnderOverShootsRef(moving, reference, 0.5, nullptr, nullptr);
  // The moved line is called a here because it is the first line of its own layer.
  EXPECT_EQ(Texts(moving), (std::vector<std::string>{"a:(10.0,0.0)(15.0,5.0)"}));
  EXPECT_EQ(Texts(reference), (std::vector<std::string>{"a:(0.0,0.0)(10.0,0.0)"}));
}

// GetShootPoint returns the index of the segment the point falls on, -1 when it snaps to the first
// vertex, and -2 when there is nothing to move: the point is already on that vertex, too far away,
// or the line has no segment.
TEST_F(BreakTest, ShootPointsAndBreakPoints) {
  const Line line = {{0, 0, 0}, {10, 0, 10}, {10, 10, 20}};
  double x = 0, y = 0, z = 0;
  EXPECT_EQ(GetShootPoint(0, 0, line.data(), 3, 0.5, &x, &y, &z), -2) << "exactly on the first vertex";
  EXPECT_EQ(GetShootPoint(0.2, 0.1, line.data(), 3, 0.5, &x, &y, &z), -1);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(GetShootPoint(4, 0.3, line.data(), 3, 0.5, &x, &y, &z), 0);
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, 0);
  // The height is interpolated along the segment: 4 of 10 units from z 0 to z 10 gives 4. Half way
  // up the second segment, from z 10 to z 20, it gives 15 below.
  EXPECT_DOUBLE_EQ(z, 4);
  EXPECT_EQ(GetShootPoint(10.4, 5, line.data(), 3, 0.5, &x, &y, &z), 1);
  EXPECT_EQ(x, 10);
  EXPECT_DOUBLE_EQ(z, 15);
  EXPECT_EQ(GetShootPoint(5, 3, line.data(), 3, 0.5, &x, &y, &z), -2);
  EXPECT_EQ(GetShootPoint(5, 0, line.data(), 1, 0.5, &x, &y, &z), -2) << "a single vertex";

  // Repeats on one shape thin out; points of two shapes at one place stay.
  ShootRecord record;
  // Added out of order on purpose. Sorting puts shape 1 before shape 2 and (2,2) before (5,5);
  // thinning then drops one of the two points of shape 1 that are 0.001 apart, so three of the
  // four remain.
  record.Add(2, 0, 5, 5, 0);
  record.Add(1, 0, 5, 5, 0);
  record.Add(1, 0, 5.001, 5, 0);
  record.Add(1, 0, 2, 2, 0);
  GDBLayer_t* layer = NewLayer({{{0, 0, 0}, {10, 10, 0}}, {{0, 10, 0}, {10, 0, 0}}});
  const int a = GDBGetFirst(layer), b = GDBGetNext(layer, a);
  ShootRecord two;
  two.Add(b, 0, 5, 5, 0);
  two.Add(a, 0, 5, 5, 0);
  two.Sort(layer);
  two.Thin(0.005);
  // Both lines need their own cut at the crossing, so equal points of different shapes must not be
  // merged.
  EXPECT_EQ(two.Count(), 2);
  record.Sort([](int, int) { return GDBVertex{0, 0, 0}; });
  record.Thin(0.005);
  ASSERT_EQ(record.Count(), 3);
  EXPECT_EQ(record.Points()[0].x, 2);
  EXPECT_EQ(record.Points()[2].shapeId, 2);
}

TEST_F(BreakTest, LinesAreCutWhereTheyCrossAReferenceLayerWhichStaysAsItIs) {
  // The reference line spans y from 0 to 10, so it crosses the first line at (10,5) and does not
  // reach the second, which stays whole.
  GDBLayer_t* layer = NewLayer({{{0, 5, 0}, {20, 5, 0}}, {{0, 50, 0}, {20, 50, 0}}});
  GDBLayer_t* reference = NewLayer({{{10, 0, 0}, {10, 10, 0}}});
  BreakAtIntersectionRef(layer, reference, nullptr, nullptr);
  EXPECT_EQ(Texts(layer),
            (std::vector<std::string>{"a:(0.0,5.0)(10.0,5.0)", "b:(0.0,50.0)(20.0,50.0)", "a:(10.0,5.0)(20.0,5.0)"}));
  EXPECT_EQ(Texts(reference).size(), 1u);
}

TEST_F(BreakTest, ACancelRaisesTheCancellationErrorKeepsWhatWasWrittenAndBreaksNothing) {
  GDBLayer_t* layer = NewLayer({{{0, 0, 0}, {10, 10, 0}}, {{0, 10, 0}, {10, 0, 0}}});
  int calls = 0;
  // Lets the first progress call continue and stops at the second, counting through the data
  // pointer. The counter must be set back to zero before the callback is used again.
  auto stopSecond = [](double, const char*, void* data) { return ++*static_cast<int*>(data) < 2 ? 1 : 0; };
  EXPECT_EQ(IMPTrap([&] { BreakAtIntersection(layer, stopSecond, &calls); }), 0);
  EXPECT_EQ(imp_errno, 3);
  // Still two shapes: the cancel came before any line was cut.
  EXPECT_EQ(Texts(layer).size(), 2u);

  // The dangle moved before the stop keeps its new end; the line it now
  // ends on is not cut.
  GDBLayer_t* shoots = NewLayer({{{5, 0.4, 0}, {5, 5, 0}}, {{0, 0, 0}, {10, 0, 0}}});
  calls = 0;
  EXPECT_EQ(IMPTrap([&] { RemoveUnderOverShoots(shoots, 0.5, 1, stopSecond, &calls); }), 0);
  EXPECT_EQ(imp_errno, 3);
  EXPECT_EQ(Texts(shoots), (std::vector<std::string>{"a:(5.0,0.0)(5.0,5.0)", "b:(0.0,0.0)(10.0,0.0)"}));
}

}  // namespace linebreak_test
