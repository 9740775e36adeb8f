// Shapes of the cleaning library and their pool: pieces stored rising and
// written back the way they were drawn, rings read apart, ids reused, up
// angles, heights, breaking, extending and joining.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "base/gdb/vector/rings.h"
#include "vcllayers.h"

namespace vclshapes_test {

using vcllayers::Line;

class VclShapesTest : public vcllayers::VclLayerTest {};

TEST_F(VclShapesTest, PiecesAreStoredRisingAndWrittenAsDrawn) {
  struct Case {
    const char* what;
    Line line;
    int pieces;
    // Whether the first piece was turned round to be stored rising. The zig-zag starts upwards,
    // hence 0, though its second piece falls.
    int reversed;
  } cases[] = {
      {"downward", {{0, 10, 0}, {0, 0, 0}}, 1, 1},
      {"leftward", {{5, 1, 0}, {0, 1, 0}}, 1, 1},
      {"upward", {{0, 0, 0}, {1, 10, 0}}, 1, 0},
      {"one vertex", {{3, 3, 0}}, 0, 0},
      {"all vertices the same", {{3, 3, 0}, {3, 3, 0}, {3, 3, 0}}, 0, 0},
      {"zig-zag", {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}, {3, 2, 0}}, 3, 0},
  };
  for (const Case& c : cases) {
    GDBLayer_t* in = Lines({c.line}, c.what);
    GDBLayer_t* out = Output((std::string(c.what) + " out").c_str());
    CVCLShapeProps props;
    props.m_outputLayer = out;
    const VCLIdList ids = CVCLShapeFactory::MakeMonotonicShapes(GDBGetFirst(in), in, props);
    ASSERT_EQ(static_cast<int>(ids.size()), c.pieces) << c.what;
    // Lines without extent yield no piece, so there is no first id to look up.
    if (c.pieces == 0) continue;
    const CVCLShape* s = Shape(ids[0]);
    EXPECT_EQ(s->GetShapeProps().m_reversed, c.reversed) << c.what;
    EXPECT_EQ(s->GetShapeProps().m_sourceLayer, in);
    EXPECT_EQ(s->GetShapeProps().m_sourceShape, GDBGetFirst(in));
    EXPECT_TRUE(VCLGetOrientation(s->GetFirst(), s->GetSecond()) == ORIENT_UP ||
                VCLGetOrientation(s->GetFirst(), s->GetSecond()) == ORIENT_RIGHT)
        << c.what << ": stored rising";
    // Only a line stored as a single piece can be compared with the whole input. Downward, (0,10)
    // to (0,0) is stored from (0,0) with the flag set, and Write uses the flag to start at (0,10)
    // again.
    if (c.pieces == 1) {
      s->Write();
      const auto written = Read(out);
      ASSERT_EQ(written.size(), 1u);
      EXPECT_EQ(written[0].line.front().y, c.line.front().y) << c.what << ": written the way it was drawn";
      EXPECT_EQ(written[0].line.front().x, c.line.front().x) << c.what;
      EXPECT_EQ(written[0].name, "a") << "the source's field values go with it";
    }
  }
}

TEST_F(VclShapesTest, EachRingYieldsItsOwnPieces) {
  GDBLayer_t* layer = GDBCreateLayer(fp_, "rings", "", "");
  GDBAddField(layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  GDBShape* shape = GDBShapeAlloc(layer);
  const GDBVertex outer[] = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}};
  const GDBVertex hole[] = {{2, 2, 0}, {4, 2, 0}, {4, 4, 0}, {2, 2, 0}};
  GDBAddRingToShape(layer, shape, outer, 5);
  GDBAddRingToShape(layer, shape, hole, 4);
  const int id = GDBCreateShape(layer, -1);
  GDBSetShape(layer, id, shape);
  GDBShapeFree(layer, shape);
  const VCLIdList ids = CVCLShapeFactory::MakeMonotonicShapes(id, layer, CVCLShapeProps());
  // Outer: up, right, down, left; hole: right, up, down-left.
  ASSERT_EQ(ids.size(), 7u);
  // Pieces of both rings name the same source shape; the ring they came from cannot be told from
  // this property.
  for (int piece : ids) EXPECT_EQ(Shape(piece)->GetShapeProps().m_sourceShape, id);
  int inHole = 0;
  for (int piece : ids) {
    const CVCLRect r = Shape(piece)->GetRangeRect();
    // Every outer piece has a coordinate at 0 or 10 and fails this test, as would a piece leading
    // from (0,0) to the hole at (2,2). Only the hole's three pieces fit between 2 and 4.
    if (r.GetXMin() >= 2 && r.GetXMax() <= 4 && r.GetYMin() >= 2 && r.GetYMax() <= 4) ++inHole;
  }
  EXPECT_EQ(inHole, 3) << "no piece runs from one ring to the other";
}

TEST_F(VclShapesTest, IdsAnglesAndHeights) {
  CVCLShapeProps props;
  VCLIdList ids;
  // Seven shapes get the ids 0 to 6, so an id freed in the middle can be told from a new one at
  // the end.
  for (int i = 0; i < 7; ++i) ids.push_back(CVCLShapeFactory::MakeMonotonicShape({{0, 0, 0}, {0, 1.0 + i, 0}}, props));
  EXPECT_EQ(ids.back(), 6);
  CVCLShapeFactory::RMA(5);
  CVCLShape* gone = nullptr;
  // Looking up a removed id gives null, which callers have to expect when they hold ids across a
  // removal.
  CVCLShapeFactory::GetAShape(gone, 5);
  EXPECT_EQ(gone, nullptr);
  EXPECT_EQ(CVCLShapeFactory::MakeMonotonicShape({{0, 0, 0}, {1, 0, 0}}, props), 5) << "a freed id comes first";
  // The one free id has been used up, so numbering continues after 6.
  EXPECT_EQ(CVCLShapeFactory::MakeMonotonicShape({{0, 0, 0}, {1, 0, 0}}, props), 7);
  EXPECT_NEAR(Shape(0)->GetUpAngle(), M_PI / 2, 1e-15);
  EXPECT_EQ(Shape(5)->GetUpAngle(), 0);

  const int bent = CVCLShapeFactory::MakeMonotonicShape({{0, 0, 0}, {2, 4, 0}, {2, 6, 0}, {0, 10, 0}}, props);
  EXPECT_EQ(Shape(bent)->ComputeX(4), 2) << "at an inner vertex, its x";
  EXPECT_EQ(Shape(bent)->ComputeX(5), 2) << "along a vertical segment";
  // Height 8 is halfway up the last segment, from (2,6) to (0,10), so x is halfway from 2 to 0.
  EXPECT_DOUBLE_EQ(Shape(bent)->ComputeX(8), 1);
  // A height the shape does not reach gives this marker instead of a position; used unchecked, it
  // would place the line at the far left.
  EXPECT_EQ(Shape(bent)->ComputeX(11), -DBL_MAX);

  CVCLShapeFactory::PowerDown();
  EXPECT_EQ(CVCLShapeFactory::MakeMonotonicShape({{0, 0, 0}, {1, 0, 0}}, props), 0) << "ids start again at 0";
}

TEST_F(VclShapesTest, BreakingExtendingAndWriting) {
  GDBLayer_t* out = Output();
  CVCLShapeProps props;
  props.m_outputLayer = out;
  // Drawn downwards; broken pieces keep the turning.
  const int down = CVCLShapeFactory::MakeMonotonicShape({{0, 10, 0}, {0, 0, 0}}, props);
  // The points are given from the top down, yet the pieces come back from the bottom up. The
  // lowest keeps the id of the broken shape, so ids held elsewhere now name a shorter line.
  const VCLIdList pieces = Shape(down)->BreakAtPoints({{0, 5, 0}, {0, 2, 0}});
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0], down);
  for (int id : pieces) EXPECT_EQ(Shape(id)->GetShapeProps().m_reversed, 1);
  EXPECT_EQ(Shape(pieces[0])->GetLast().m_y, 2) << "the first piece is the lowest";
  // The shape now runs from y = 0 to y = 2, so the point is its own first end, and it comes back
  // alone and whole.
  EXPECT_EQ(Shape(down)->BreakAtPoint({0, 0, 0}).size(), 1u) << "at an end nothing is cut";

  // Extending a rising line upward keeps one piece; past a bend it adds one.
  const int up = CVCLShapeFactory::MakeMonotonicShape({{0, 0, 0}, {0, 4, 0}}, props);
  EXPECT_EQ(Shape(up)->ExtendTo({0, 6, 0}, {0, 4, 0}).size(), 1u);
  EXPECT_EQ(Shape(up)->GetLast().m_y, 6);
  // The second argument names the end to extend from. Going from (0,0) to (3,2) rises again, so it
  // cannot belong to the same rising piece. In the direction of the line it is drawn from (3,2)
  // down to (0,0), which is why the new piece is stored from (0,0) and marked reversed.
  const VCLIdList bent = Shape(up)->ExtendTo({3, 2, 0}, {0, 0, 0});
  ASSERT_EQ(bent.size(), 2u);
  EXPECT_EQ(Shape(up)->GetFirst().m_y, 0) << "the shape keeps the part it had";
  EXPECT_EQ(Shape(up)->GetLast().m_y, 6);
  EXPECT_EQ(Shape(bent[1])->GetLast().m_x, 3) << "the turn back down is a new piece";
  EXPECT_EQ(Shape(bent[1])->GetShapeProps().m_reversed, 1);

  // Ends go onto the 1e-7 grid, inner vertices stay.
  const int odd =
      CVCLShapeFactory::MakeMonotonicShape({{0.123456789, 0, 0}, {0.5555555555, 1, 0}, {1.000000049, 2, 0}}, props);
  Shape(odd)->Write();
  const auto written = Read(out);
  ASSERT_EQ(written.size(), 1u);
  // 0.123456789 rounds to 0.1234568, and 1.000000049 falls back to 1.0, being less than half a
  // step above it. The inner vertex is compared exactly because it must not be rounded.
  EXPECT_NEAR(written[0].line[0].x, 0.1234568, 1e-15);
  EXPECT_EQ(written[0].line[1].x, 0.5555555555);
  EXPECT_NEAR(written[0].line[2].x, 1.0, 1e-15);

  // Joining pieces of one source line gives it back in its direction.
  const VCLIdList zig = {CVCLShapeFactory::MakeMonotonicShape({{2, 0, 0}, {1, 2, 0}}, props),
                         CVCLShapeFactory::MakeMonotonicShape({{1, 2, 0}, {0, 0, 0}}, props)};
  VCLPointList junctions;
  // The second piece was stored from (0,0) up to (1,2) and is turned back for the join. The result
  // is listed as drawn, from x = 2 over the peak to x = 0, so its reversed flag is 0 and it is no
  // longer a rising shape.
  const VCLIdList joined = CVCLShapeFactory::MakeShape(zig, props, junctions);
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(Shape(joined[0])->GetFirst().m_x, 2);
  EXPECT_EQ(Shape(joined[0])->GetLast().m_x, 0);
  EXPECT_EQ(Shape(joined[0])->GetShapeProps().m_reversed, 0);
}

}  // namespace vclshapes_test
