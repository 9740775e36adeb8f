#include "model/m_pipenet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/m_portarea.h"

namespace m_pipepath_test {

namespace {

std::string Text(const std::vector<MPoint>& route) {
  std::string text;
  for (const MPoint& p : route) text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
  return text;
}

}  // namespace

TEST(PipeRouting, RoutesRunFromTheStartStubToTheEndStub) {
  struct Case {
    MPoint p;
    int ds;
    MPoint q;
    int de;
    int endStub;
    const char* route;
  } cases[] = {
      // A thin pipe with its arrow: 15 out of the start, 38 before the end.
      {{100, 50}, kMRight, {200, 80}, kMLeft, 38, "(100,50)(138,50)(138,80)(200,80)"},
      {{100, 50}, kMRight, {200, 50}, kMLeft, 38, "(100,50)(200,50)"},
      // Without the arrow both stubs are the start stub.
      {{100, 50}, kMRight, {200, 80}, kMLeft, 15, "(100,50)(150,50)(150,80)(200,80)"},
      // Back to the left of the start: round through the stubs.
      {{300, 50}, kMRight, {100, 80}, kMLeft, 38, "(300,50)(315,50)(315,65)(62,65)(62,80)(100,80)"},
      {{100, 50}, kMBottom, {100, 200}, kMTop, 15, "(100,50)(100,200)"},
      {{100, 50}, kMBottom, {300, 20}, kMBottom, 15, "(100,50)(100,65)(300,65)(300,20)"},
  };
  std::vector<MPoint> route;
  for (const Case& c : cases) {
    MRoutePipe(c.p, c.ds, c.q, c.de, 15, c.endStub, route);
    EXPECT_EQ(Text(route), c.route);
  }
}

TEST(PipeRouting, BoxesFollowTheVerticesAndTheArrowKeepsItsPlaceOnAStraightRun) {
  MPipePath path(nullptr, nullptr, nullptr);
  path.ComputeFrom(MPoint(100, 50), kMRight, MPoint(200, 80), kMLeft);
  ASSERT_EQ(path.GetVertexCount(), 4);
  // The first segment's box leaves the half vertex boxes free at its ends.
  const MBBox& first = path.GetSegmentBox(0);
  EXPECT_EQ(first.x, 106);
  EXPECT_EQ(first.width, 39 - 12);
  EXPECT_EQ(first.y, 46);
  EXPECT_EQ(first.height, 9);
  const MBBox& start = path.GetVertexBox(0);
  EXPECT_EQ(start.x, 100);
  EXPECT_EQ(start.width, 7);
  // Arriving from the left: the arrow sits before the end point.
  MBBox arrow = path.GetArrowBox();
  EXPECT_EQ(arrow.x, 200 - 5 - 14);
  EXPECT_EQ(arrow.y, 80 - 6 - 1);
  EXPECT_EQ(arrow.height, 15);
  EXPECT_TRUE(path.ArrowHitTest(MPoint(190, 80)));
  EXPECT_TRUE(path.HitTest(MPoint(138, 65)));
  EXPECT_FALSE(path.HitTest(MPoint(120, 70)));
  EXPECT_EQ(path.GetEndPointBack(), MPoint(199, 80));

  path.ComputeFrom(MPoint(100, 50), kMRight, MPoint(200, 50), kMLeft);
  ASSERT_EQ(path.GetVertexCount(), 2);
  EXPECT_EQ(path.GetArrowBox().x, arrow.x);
  EXPECT_EQ(path.GetArrowBox().y, arrow.y);
}

}  // namespace m_pipepath_test
