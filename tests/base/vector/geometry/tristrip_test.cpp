// Triangle strips from the clipper: the unit square's one strip, the empty
// cases, and for random crossing polygons under every operation strips
// whose triangles tile exactly the clipped area.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "base/vector/geometry/polyclip.h"

namespace tristrip_test {

namespace {

using Ring = std::vector<GDBVertex>;

// Owns its contours and frees them at the end of the scope. Copying is deleted because two copies
// would free the same contours.
struct Polygon {
  gpc_polygon p = {0, nullptr, nullptr};
  Polygon() = default;
  ~Polygon() { gpc_free_polygon(&p); }
  Polygon(const Polygon&) = delete;
  Polygon& operator=(const Polygon&) = delete;
  // The ring is given open, without repeating its first vertex. The contour only borrows r's
  // storage, and the cast is needed because its vertex pointer is not const.
  void Add(const Ring& r) {
    gpc_contour c = {int(r.size()), const_cast<GDBVertex*>(r.data())};
    gpc_add_contour(&p, &c, 0);
  }
};

// Frees the strips at the end of the scope. A test may free them earlier by hand, since that
// leaves a count of 0 and a null pointer.
struct Strips {
  gpc_tristrip s = {0, nullptr};
  ~Strips() { gpc_free_tristrip(&s); }
};

// Twice the signed area of the triangle abc, positive when it turns counterclockwise: (0,0),
// (1,0), (0,1) gives 1.
double Cross(const GDBVertex& a, const GDBVertex& b, const GDBVertex& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// How many of the strips' triangles hold (x, y).
int Cover(const gpc_tristrip& t, double x, double y) {
  const GDBVertex p{x, y, 0};
  int n = 0;
  for (int s = 0; s < t.count; ++s)
    for (int i = 0; i + 2 < t.strips[s].count; ++i) {
      // Any three neighbouring vertices form a triangle, so a strip of n vertices holds n - 2 of
      // them.
      const GDBVertex* v = t.strips[s].vertices + i;
      const double a = Cross(v[0], v[1], p), b = Cross(v[1], v[2], p), c = Cross(v[2], v[0], p);
      // The winding alternates along a strip, so both signs are accepted. The strict comparisons
      // leave out points on an edge and triangles without area.
      if ((a > 0 && b > 0 && c > 0) || (a < 0 && b < 0 && c < 0)) ++n;
    }
  return n;
}

// Absolute values keep triangles of opposite winding from cancelling out. An overlap is counted
// twice here and so makes the sum too large.
double StripArea(const gpc_tristrip& t) {
  double a = 0;
  for (int s = 0; s < t.count; ++s)
    for (int i = 0; i + 2 < t.strips[s].count; ++i) {
      const GDBVertex* v = t.strips[s].vertices + i;
      a += std::fabs(Cross(v[0], v[1], v[2])) / 2;
    }
  return a;
}

double ClippedArea(const gpc_polygon& p) {
  double total = 0;
  for (int c = 0; c < p.count; ++c) {
    double a = 0;
    const gpc_contour& r = p.contours[c];
    for (int i = 0; i < r.count; ++i) {
      const GDBVertex& u = r.vertices[i];
      // The modulo supplies the closing edge, as the contours do not repeat their first vertex.
      const GDBVertex& v = r.vertices[(i + 1) % r.count];
      a += u.x * v.y - v.x * u.y;
    }
    total += (p.holes[c] ? -1 : 1) * std::fabs(a / 2);
  }
  return total;
}

}  // namespace

TEST(TriangleStrips, TheUnitSquareIsOneStrip) {
  Polygon square;
  square.Add({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  Strips t;
  gpc_polygon_to_tristrip(&square.p, &t.s);
  ASSERT_EQ(t.s.count, 1);
  ASSERT_EQ(t.s.strips[0].count, 4);
  // The strip zigzags instead of going round the square: its triangles are vertices 0, 1, 2 and 1,
  // 2, 3, each of area 1/2.
  const double expected[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(t.s.strips[0].vertices[i].x, expected[i][0]) << i;
    EXPECT_EQ(t.s.strips[0].vertices[i].y, expected[i][1]) << i;
  }
  gpc_free_tristrip(&t.s);
  EXPECT_EQ(t.s.count, 0);
  EXPECT_EQ(t.s.strips, nullptr);
}

TEST(TriangleStrips, EmptyCasesGiveNoStrips) {
  Polygon empty, square;
  square.Add({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  struct Case {
    gpc_op op;
    gpc_polygon* subject;
    gpc_polygon* clip;
  } cases[] = {{GPC_UNION, &empty.p, &empty.p},
               {GPC_DIFFERENCE, &empty.p, &square.p},
               {GPC_INTERSECTION, &empty.p, &square.p},
               {GPC_INTERSECTION, &square.p, &empty.p}};
  for (const Case& c : cases) {
    Strips t;
    // A stale count shows whether the call resets the result itself or leaves it as it found it.
    t.s.count = 7;
    gpc_tristrip_clip(c.op, c.subject, c.clip, &t.s);
    EXPECT_EQ(t.s.count, 0) << c.op;
    EXPECT_EQ(t.s.strips, nullptr) << c.op;
  }
  // A degenerate sliver of no area leaves no strip of three vertices.
  Polygon line;
  line.Add({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}});
  Strips t;
  gpc_polygon_to_tristrip(&line.p, &t.s);
  // Passes with no strips at all; it only demands that any strip present can hold a triangle.
  for (int s = 0; s < t.s.count; ++s) EXPECT_GE(t.s.strips[s].count, 3);
}

// Two checks work together: the total area catches gaps, and the sampled points catch overlaps and
// triangles outside the result, which could otherwise balance a gap in the sum.
TEST(TriangleStrips, StripsTileTheClippedAreaOfRandomPolygons) {
  std::mt19937 rng(274);
  std::uniform_real_distribution<double> coord(0, 10);
  const gpc_op ops[4] = {GPC_DIFFERENCE, GPC_INTERSECTION, GPC_XOR, GPC_UNION};
  for (int k = 0; k < 6; ++k) {
    Polygon subject, clip;
    for (Polygon* p : {&subject, &clip})
      for (int c = 0; c < 2; ++c) {
        Ring r;
        // The first contour gets 4 vertices and the second 5. Being random, they may cross
        // themselves and each other.
        for (int i = 0; i < 4 + c; ++i) r.push_back({coord(rng), coord(rng), 0});
        p->Add(r);
      }
    for (gpc_op op : ops) {
      Polygon result;
      // The same operation with polygon output is the reference for the strips.
      gpc_polygon_clip(op, &subject.p, &clip.p, &result.p);
      Strips t;
      gpc_tristrip_clip(op, &subject.p, &clip.p, &t.s);
      const double area = ClippedArea(result.p);
      // The tolerance is relative for areas above 1 and an absolute 1e-9 below, so an empty result
      // can still be compared.
      EXPECT_NEAR(StripArea(t.s), area, 1e-9 * std::max(1.0, area)) << k << " " << op;
      for (int i = 0; i < 300; ++i) {
        const double x = coord(rng), y = coord(rng);
        bool in = false;
        for (int c = 0; c < result.p.count; ++c) {
          const gpc_contour& r = result.p.contours[c];
          // Even-odd test over all contours: b trails a by one and starts at the last vertex,
          // which closes the ring. Hole contours flip the answer too, so a point in a hole ends up
          // outside. A horizontal edge fails the first condition, so the division is never by
          // zero.
          for (int a = 0, b = r.count - 1; a < r.count; b = a++) {
            const GDBVertex& u = r.vertices[a];
            const GDBVertex& v = r.vertices[b];
            if ((u.y > y) != (v.y > y) && x < (v.x - u.x) * (y - u.y) / (v.y - u.y) + u.x) in = !in;
          }
        }
        const int cover = Cover(t.s, x, y);
        EXPECT_LE(cover, 1) << k << " " << op << " " << x << " " << y;
        // Only outside points are held to a fixed cover. An inside point may lie on an edge shared
        // by two triangles, where Cover gives 0.
        if (!in) EXPECT_EQ(cover, 0) << k << " " << op << " " << x << " " << y;
      }
    }
  }
}

}  // namespace tristrip_test
