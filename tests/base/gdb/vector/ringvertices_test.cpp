/*
 * Exercises three helpers that work on bare vertex arrays, with no data set open: height along a
 * segment, the point-in-rings test and removal of repeated vertices. The expected values pin down
 * the awkward inputs, such as points on an edge, rings that are not closed, holes and segments
 * without length.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/ringvertices.h"
#include "base/gdb/vector/shapes.h"

namespace ringvertices_test {

namespace {

TEST(RingVertices, ZIsInterpolatedAlongTheSegment) {
  EXPECT_DOUBLE_EQ(GDBZOnLine(5, 0, 0, 0, 0, 10, 0, 10), 5);
  EXPECT_DOUBLE_EQ(GDBZOnLine(0, 2.5, 0, 0, 0, 0, 10, 10), 2.5);
  // Both ends share x and y, so no position along the segment can be worked out; the result is 0,
  // neither 7 nor 9.
  EXPECT_DOUBLE_EQ(GDBZOnLine(1, 1, 3, 3, 7, 3, 3, 9), 0);
}

TEST(RingVertices, PointsInRingsCountBoundaryAndRayVerticesExactly) {
  std::vector<GDBVertex> square = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
  std::vector<GDBVertex> diamond = {{5, 0, 0}, {10, 5, 0}, {5, 10, 0}, {0, 5, 0}, {5, 0, 0}};
  // The vertex 10,5 lies at the same height as the tested point 5,5, so a horizontal ray through
  // it must not count that corner twice.
  std::vector<GDBVertex> corner = {{0, 10, 0}, {0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 10, 0}};
  // A spike touching the ray from below.
  std::vector<GDBVertex> spike = {{0, 0, 0}, {10, 0, 0}, {10, 4, 0}, {8, 6, 0}, {6, 4, 0}, {0, 4, 0}, {0, 0, 0}};
  // The first vertex is not repeated at the end, and such a ring contains nothing, not even its
  // middle.
  std::vector<GDBVertex> open = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  struct Case {
    const std::vector<GDBVertex>* ring;
    double x, y;
    int inside;
  } cases[] = {
      {&square, 5, 5, 1},  {&square, 15, 5, 0}, {&square, 5, -1, 0}, {&square, 10, 5, 1},
      {&diamond, 2, 5, 1}, {&corner, 5, 5, 1},  {&spike, 2, 6, 0},   {&open, 5, 5, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsPointInVertexRings(c.x, c.y, c.ring->data(), static_cast<int>(c.ring->size()), nullptr, 0.5), c.inside)
        << c.x << "," << c.y;
  // An outer square with a square hole.
  std::vector<GDBVertex> holed = square;
  for (GDBVertex v : std::vector<GDBVertex>{{2, 2, 0}, {2, 8, 0}, {8, 8, 0}, {8, 2, 0}, {2, 2, 0}}) holed.push_back(v);
  // The list begins with the number of further rings, here 1, followed by the index of the hole's
  // first vertex: the outer square takes 0 to 4.
  int32_t starts[] = {1, 5};
  EXPECT_EQ(IsPointInVertexRings(5, 5, holed.data(), 10, starts, 0), 0);
  EXPECT_EQ(IsPointInVertexRings(1, 5, holed.data(), 10, starts, 0), 1);
}

TEST(RingVertices, DuplicateRunsKeepTheirLastVertex) {
  struct Case {
    std::vector<GDBVertex> in;
    size_t kept;
  } cases[] = {
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {1, 1, 2}}, 3},
      {{{3, 3, 0}, {3, 3, 1}, {3, 3, 2}}, 1},
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 3},
  };
  for (const Case& c : cases) {
    // The vertices are copied to the heap because the shape's block is changed in place and
    // released with free below.
    GDBShape shape = {GDBVertexCopy(c.in.data(), static_cast<int>(c.in.size())), static_cast<int32_t>(c.in.size()),
                      nullptr};
    EXPECT_EQ(GDBRemoveDupVertices(nullptr, &shape, 1e-10), 1);
    EXPECT_EQ(static_cast<size_t>(shape.nVertices), c.kept);
    // Only z tells the members of a run apart: in the first case z 1 and z 2 share a position, and
    // z 2 has to survive.
    EXPECT_EQ(shape.pasVertices[shape.nVertices - 1].z, c.in.back().z);
    std::free(shape.pasVertices);
  }
}

}  // namespace

}  // namespace ringvertices_test
