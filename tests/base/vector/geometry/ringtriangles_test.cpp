// The triangulation of polygons with islands: every ring edge kept, the
// triangles covering the polygon exactly, Delaunay across every other edge.
#include "base/vector/geometry/ringtriangles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "testsupport.h"

namespace ringtriangles_test {

namespace {

// Vertices of all rings lie in one pair of flat arrays, and starts[r] is the index of ring r's
// first vertex. Ring 0 is the outer ring and later ones are islands, so the outer ring must be
// added first.
struct Polygon {
  std::vector<double> x, y;
  std::vector<int> starts;
  // The start is taken before the points go in, so it equals the index of the first new one. Rings
  // are given open: the first point is not repeated at the end.
  void Ring(const std::vector<std::array<double, 2>>& points) {
    starts.push_back(static_cast<int>(x.size()));
    for (const auto& p : points) x.push_back(p[0]), y.push_back(p[1]);
  }
  double RingArea(size_t r) const {
    // The last ring has no following start, so it runs to the end of the arrays.
    const int s = starts[r], e = r + 1 < starts.size() ? starts[r + 1] : static_cast<int>(x.size());
    double a = 0;
    // Shoelace sum with i trailing j. Starting i at the last vertex brings in the closing edge,
    // and the absolute value below makes the winding irrelevant.
    for (int j = s, i = e - 1; j < e; i = j++) a += x[i] * y[j] - x[j] * y[i];
    return std::fabs(a) / 2;
  }
};

// A star-shaped ring of n vertices round (cx, cy), radii between r0 and r1.
std::vector<std::array<double, 2>> Star(std::mt19937& rng, int n, double cx, double cy, double r0, double r1) {
  std::uniform_real_distribution<double> radius(r0, r1), jitter(-0.3, 0.3);
  std::vector<std::array<double, 2>> ring;
  for (int k = 0; k < n; ++k) {
    // Each vertex stays between 0.2 and 0.8 of its own sector, so the angles rise strictly and the
    // ring cannot cross itself. Neighbours are at most 1.6 sectors apart, which for four vertices
    // is 144 degrees and still keeps the centre inside.
    const double a = (k + 0.5 + jitter(rng)) * 2 * M_PI / n, r = radius(rng);
    ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return ring;
}

void ExpectValid(const Polygon& p) {
  std::vector<std::array<int, 3>> tris;
  ASSERT_EQ(TriangulateRings(p.x, p.y, p.starts, &tris), 1);
  const int n = static_cast<int>(p.x.size()), holes = static_cast<int>(p.starts.size()) - 1;
  // A simple polygon of n vertices has n - 2 triangles, and each island adds two. A square with a
  // triangular island has 7 vertices and needs 7 + 2 - 2 = 7.
  EXPECT_EQ(static_cast<int>(tris.size()), n + 2 * holes - 2);
  std::set<std::pair<int, int>> ringEdges;
  for (size_t r = 0; r < p.starts.size(); ++r) {
    const int s = p.starts[r], e = r + 1 < p.starts.size() ? p.starts[r + 1] : n;
    // The smaller index goes first, so an edge is found whichever way a triangle or ring walks it.
    for (int j = s, i = e - 1; j < e; i = j++) ringEdges.insert({std::min(i, j), std::max(i, j)});
  }
  std::map<std::pair<int, int>, int> opposite;  // directed edge to the third vertex
  double area = 0;
  for (const auto& t : tris) {
    // Twice the signed area, positive only for a counterclockwise triangle. The circle test
    // further down depends on that order.
    const double a =
        (p.x[t[1]] - p.x[t[0]]) * (p.y[t[2]] - p.y[t[0]]) - (p.y[t[1]] - p.y[t[0]]) * (p.x[t[2]] - p.x[t[0]]);
    EXPECT_GT(a, 0);
    area += a / 2;
    for (int i = 0; i < 3; ++i) {
      // With all triangles counterclockwise, two neighbours walk their shared edge in opposite
      // directions. A directed edge met twice means two triangles on the same side of it, and
      // emplace then reports false.
      EXPECT_TRUE(opposite.emplace(std::make_pair(t[i], t[(i + 1) % 3]), t[(i + 2) % 3]).second);
    }
  }
  // The polygon lies on one side of a ring edge only, so exactly one direction may occur. Both are
  // tried because the rings' winding is not fixed.
  for (const auto& e : ringEdges)
    EXPECT_TRUE(opposite.count(e) + opposite.count({e.second, e.first}) == 1) << e.first << "-" << e.second;
  double expected = p.RingArea(0);
  for (size_t r = 1; r < p.starts.size(); ++r) expected -= p.RingArea(r);
  EXPECT_NEAR(area, expected, 1e-9 * expected);
  // Empty circles across every edge that is not a ring edge.
  for (const auto& [edge, c] : opposite) {
    // The triangle across the edge holds it reversed. Without one the edge is on the border, and
    // so must belong to a ring.
    auto other = opposite.find({edge.second, edge.first});
    if (other == opposite.end()) {
      EXPECT_TRUE(ringEdges.count({std::min(edge.first, edge.second), std::max(edge.first, edge.second)}));
      continue;
    }
    // Ring edges are forced into the result, so the circle rule does not bind them.
    if (ringEdges.count({std::min(edge.first, edge.second), std::max(edge.first, edge.second)})) continue;
    const int a = edge.first, b = edge.second, d = other->second;
    const double adx = p.x[a] - p.x[d], ady = p.y[a] - p.y[d], bdx = p.x[b] - p.x[d], bdy = p.y[b] - p.y[d];
    const double cdx = p.x[c] - p.x[d], cdy = p.y[c] - p.y[d];
    // In-circle determinant with d moved to the origin: positive when d lies inside the circle
    // through the counterclockwise a, b, c. Four points on one circle, such as a square's corners,
    // give 0, and the small tolerance absorbs rounding.
    const double det = adx * (bdy * (cdx * cdx + cdy * cdy) - (bdx * bdx + bdy * bdy) * cdy) -
                       ady * (bdx * (cdx * cdx + cdy * cdy) - (bdx * bdx + bdy * bdy) * cdx) +
                       (adx * adx + ady * ady) * (bdx * cdy - bdy * cdx);
    EXPECT_LE(det, 1e-9) << "vertex " << d << " inside the circle of " << a << " " << b << " " << c;
  }
}

TEST(RingTrianglesTest, RandomPolygonsWithAndWithoutIslandsAreConstrainedDelaunay) {
  std::mt19937 rng(273);
  for (int round = 0; round < 40; ++round) {
    Polygon p;
    p.Ring(Star(rng, 8 + round, 0, 0, 40, 100));
    // The radii keep the rings apart. With the fewest vertices here, 9, an outer edge comes no
    // nearer the centre than 40 * cos(32 degrees), about 33.9, while this island ends at 30.
    if (round % 2) p.Ring(Star(rng, 5 + round % 7, 0, 0, 10, 30));
    if (round % 4 == 3) p.Ring(Star(rng, 4, 0, 35, 1, 3));
    SCOPED_TRACE(round);
    ExpectValid(p);
  }
}

// shapely's view: the triangles' union is the polygon, and their areas add
// up to it, so none overlap.
TEST(RingTrianglesTest, TrianglesTileThePolygonForShapely) {
  int status = 0;
  CommandOutput("/usr/bin/python3 -c 'import shapely, osgeo' 2>&1", &status);
  if (status != 0) GTEST_SKIP() << "no python3 with shapely (tools/install-deps.sh test)";
  std::mt19937 rng(31);
  std::ostringstream script;
  // Seventeen significant digits carry a double through text unchanged, so Python sees the very
  // coordinates that were triangulated.
  script.precision(17);
  script << "from shapely.geometry import Polygon\nfrom shapely.ops import unary_union\ncases = []\n";
  for (int round = 0; round < 12; ++round) {
    Polygon p;
    p.Ring(Star(rng, 10 + 3 * round, 0, 0, 40, 100));
    if (round % 3) p.Ring(Star(rng, 6 + round, 0, 0, 10, 30));
    std::vector<std::array<int, 3>> tris;
    ASSERT_EQ(TriangulateRings(p.x, p.y, p.starts, &tris), 1);
    script << "rings = [";
    for (size_t r = 0; r < p.starts.size(); ++r) {
      const int s = p.starts[r], e = r + 1 < p.starts.size() ? p.starts[r + 1] : static_cast<int>(p.x.size());
      script << "[";
      for (int k = s; k < e; ++k) script << "(" << p.x[k] << "," << p.y[k] << "),";
      script << "],";
    }
    script << "]\ntris = [";
    for (const auto& t : tris) {
      script << "[";
      for (int k : t) script << "(" << p.x[k] << "," << p.y[k] << "),";
      script << "],";
    }
    script << "]\ncases.append((rings, tris))\n";
  }
  // The two measures catch different errors. A missing or protruding piece shows in the gap, while
  // a triangle listed twice leaves the union alone and raises only the total.
  script << "for n, (rings, tris) in enumerate(cases):\n"
            "    poly = Polygon(rings[0], rings[1:])\n"
            "    pieces = [Polygon(t) for t in tris]\n"
            "    union = unary_union(pieces)\n"
            "    gap = union.symmetric_difference(poly).area\n"
            "    total = sum(q.area for q in pieces)\n"
            "    if gap > 1e-9 * poly.area or abs(total - poly.area) > 1e-9 * poly.area:\n"
            "        print('case', n, 'gap', gap, 'total', total, 'area', poly.area)\n"
            "print('done')\n";
  TempDir dir;
  // A failing case prints its own line before the last one, and a script error never reaches it,
  // so only the bare word passes.
  EXPECT_EQ(GdalPython(dir, script.str()), "done\n");
}

TEST(RingTrianglesTest, SquaresCollinearStartsAndThinStrips) {
  Polygon square;
  square.Ring({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  ExpectValid(square);
  Polygon collinear;  // the first three vertices on one line
  // A triangle of the first three vertices would have no area and fail the orientation check, so
  // the four triangles must avoid it.
  collinear.Ring({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 3}, {0, 1}});
  ExpectValid(collinear);
  Polygon strip;  // a long thin band folded once: concave
  // The corner at (99, 1) is reflex. The expected area is 100 for the long arm plus 49 for the
  // upright one.
  strip.Ring({{0, 0}, {100, 0}, {100, 50}, {99, 50}, {99, 1}, {0, 1}});
  ExpectValid(strip);
}

TEST(RingTrianglesTest, CoincidentVerticesAndVerticesOnRingEdgesAreRefused) {
  std::vector<std::array<int, 3>> tris;
  Polygon touching;  // an island touching the outer ring at a vertex
  touching.Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  touching.Ring({{0, 0}, {2, 1}, {1, 2}});
  EXPECT_EQ(TriangulateRings(touching.x, touching.y, touching.starts, &tris), -1);
  Polygon onEdge;
  onEdge.Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  // The vertex (5, 0) lies inside the bottom edge without matching a corner, which has its own
  // code, apart from that of coincident vertices.
  onEdge.Ring({{5, 0}, {6, 2}, {4, 2}});
  EXPECT_EQ(TriangulateRings(onEdge.x, onEdge.y, onEdge.starts, &tris), -3);
  EXPECT_TRUE(tris.empty());
  // All three points lie on y = x, so no triangle can be formed.
  EXPECT_EQ(TriangulateRings({0, 1, 2}, {0, 1, 2}, {0}, &tris), -2);
}

}  // namespace

}  // namespace ringtriangles_test
