#include "cv/styles/labelplacement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"

namespace labelplacement_test {

namespace {

constexpr double kPi = 3.141592653589793;

struct Placed {
  int wrote;
  GDBVertex at;
  double angle;
};

// A line placement over the area (-100, -100) to (100, 100), whose centre
// x is 0, without a label manager: its state is set as Refresh reads it.
Placed PlaceLine(const std::vector<GDBVertex>& line, int position, int alignment, double height, double dx = 0,
                 double dy = 0) {
  TYRNLineLabelPlacement placement(nullptr);
  placement.SetExtents(-100, -100, 100, 100);
  placement.SetOffsets(dx, dy);
  placement.SetLine(position, alignment, height);
  Placed p{0, {-1, -1, 0}, 0.0};
  p.wrote = placement.Place(line.data(), &p.at, static_cast<int>(line.size()), &p.angle);
  return p;
}

}  // namespace

// Anchors and angles of lines, one case per rule of the line placement.
TEST(LabelPlacement, LinesAnchorAtTheirEndsOrMiddleAndReadUpright) {
  struct Case {
    const char* what;
    std::vector<GDBVertex> line;
    int position, alignment;
    double height, dx, dy;
    double x, y, angle;
  } cases[] = {
      {"left, above", {{0, 0, 0}, {10, 0, 0}}, 0, 0, 0, 0, 0, 0, 0, 0},
      {"right, above", {{0, 0, 0}, {10, 0, 0}}, 0, 2, 0, 0, 0, 10, 0, 0},
      {"drawn backwards, left", {{10, 0, 0}, {0, 0, 0}}, 0, 0, 0, 0, 0, 0, 0, 2 * kPi},
      {"five vertices right to left",
       {{40, 0, 0}, {30, 5, 0}, {20, 0, 0}, {10, 5, 0}, {0, 0, 0}},
       0,
       0,
       0,
       0,
       0,
       0,
       0,
       // the last segment runs left and down: its angle and the turn
       std::atan2(-5.0, -10.0) + kPi},
      {"below, 3.5 mm at 10 units a mm", {{0, 0, 0}, {10, 0, 0}}, 1, 0, 35, 0, 0, 0, -35, 0},
      {"downward vertical, left of centre", {{-50, 20, 0}, {-50, 0, 0}}, 0, 0, 0, 0, 0, -50, 0, kPi / 2},
      {"downward vertical, below", {{-50, 20, 0}, {-50, 0, 0}}, 1, 0, 3, 0, 0, -47, 0, kPi / 2},
      {"middle of two vertices", {{0, 0, 0}, {10, 0, 0}}, 0, 1, 0, 0, 0, 5, 0, 0},
      {"middle of three", {{0, 0, 0}, {2, 0, 0}, {12, 0, 0}}, 0, 1, 0, 0, 0, 7, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Placed p = PlaceLine(c.line, c.position, c.alignment, c.height, c.dx, c.dy);
    ASSERT_EQ(p.wrote, 1);
    EXPECT_NEAR(p.at.x, c.x, 1e-9);
    EXPECT_NEAR(p.at.y, c.y, 1e-9);
    EXPECT_NEAR(p.angle, c.angle, 1e-12);
  }
}

// What is written when the anchor leaves the area, and when nothing can be
// placed.
TEST(LabelPlacement, OutsideTheAreaOnlyTheAnchorIsWritten) {
  const Placed far = PlaceLine({{0, 0, 0}, {0, 10, 0}}, 0, 0, 0, 500, 0);
  EXPECT_EQ(far.wrote, 1);
  EXPECT_DOUBLE_EQ(far.at.x, 500);
  EXPECT_EQ(far.angle, 0.0);

  const Placed flat = PlaceLine({{3, 3, 0}, {3, 3, 0}, {3, 3, 0}}, 0, 1, 0);
  EXPECT_EQ(flat.wrote, 0);
  EXPECT_EQ(PlaceLine({{3, 3, 0}}, 0, 0, 0).wrote, 0);

  TYRNPointLabelPlacement point(nullptr);
  point.SetExtents(-100, -100, 100, 100);
  point.SetOffsets(2, -1);
  GDBVertex at{};
  double angle = 7;
  const GDBVertex one{10, 10, 0};
  ASSERT_EQ(point.Place(&one, &at, 1, &angle), 1);
  EXPECT_DOUBLE_EQ(at.x, 12);
  EXPECT_DOUBLE_EQ(at.y, 9);
  EXPECT_EQ(angle, 0.0);
  EXPECT_EQ(point.Place(nullptr, &at, 1, &angle), 0);
  // The extents are strict on every side.
  EXPECT_FALSE(point.IsInsideArea(GDBVertex{100, 0, 0}));
  EXPECT_TRUE(point.IsInsideArea(GDBVertex{99.9, -99.9, 0}));
}

}  // namespace labelplacement_test
