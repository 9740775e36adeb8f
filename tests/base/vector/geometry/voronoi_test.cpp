// Voronoi cells: one site, two sites split at their midpoint, a clip box
// around all sites against shapely's diagram clipped to the box, a site
// outside a box, and freeing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/vector/geometry/voronoi.h"
#include "testsupport.h"

namespace voronoi_test {

namespace {

// Shoelace sum over the cell's x, y pairs. The index j wraps round to close the ring, and fabs
// makes either winding give a positive area. A cell of 20 by 10 sums to 400 in size and gives 200;
// an empty cell gives 0.
double Area(const VORSite& s) {
  double a = 0;
  for (int i = 0; i < s.count; ++i) {
    const int j = (i + 1) % s.count;
    a += s.vertices[2 * i] * s.vertices[2 * j + 1] - s.vertices[2 * j] * s.vertices[2 * i + 1];
  }
  return std::fabs(a) / 2;
}

}  // namespace

TEST(VoronoiTest, OneSiteAndTwoSitesAtEqualHeight) {
  VORSite one[] = {{3, 4, 0, nullptr}};
  VORVoronoiDiagram(one, 1, nullptr);
  ASSERT_EQ(one[0].count, 4);
  // Without a box a lone site has nothing to bound its cell, and all four corners fall on the site
  // itself.
  for (int v = 0; v < 4; ++v) {
    EXPECT_EQ(one[0].vertices[2 * v], 3);
    EXPECT_EQ(one[0].vertices[2 * v + 1], 4);
  }
  // Freeing also resets count and vertices, so a freed site looks like one that never had a cell.
  VORFreePolygons(one, 1);
  EXPECT_EQ(one[0].count, 0);
  EXPECT_EQ(one[0].vertices, nullptr);
  // With a box, one site's cell is the box.
  const double box[] = {0, 10, 20, 0};
  VORSite boxed[] = {{3, 4, 0, nullptr}};
  VORVoronoiDiagram(boxed, 1, box);
  EXPECT_DOUBLE_EQ(Area(boxed[0]), 200);
  VORFreePolygons(boxed, 1);

  // The border lies halfway between x = 4 and x = 12, at 8. In the box of 20 by 10 that leaves 8 *
  // 10 = 80 for the first site and 12 * 10 = 120 for the second.
  VORSite two[] = {{4, 5, 0, nullptr}, {12, 5, 0, nullptr}};
  VORVoronoiDiagram(two, 2, box);
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(two[i].count, 4) << i;
    double lo = 1e9, hi = -1e9;
    for (int v = 0; v < 4; ++v) {
      lo = std::min(lo, two[i].vertices[2 * v]);
      hi = std::max(hi, two[i].vertices[2 * v]);
    }
    EXPECT_EQ(lo, i == 0 ? 0 : 8) << i;
    EXPECT_EQ(hi, i == 0 ? 8 : 20) << i;
  }
  EXPECT_DOUBLE_EQ(Area(two[0]), 80);
  EXPECT_DOUBLE_EQ(Area(two[1]), 120);
  VORFreePolygons(two, 2);
  // Nothing to free, nothing to make.
  VORSite none[] = {{1, 1, 0, nullptr}};
  // Freeing a site without a cell is allowed, and a count of 0 leaves the array untouched.
  VORFreePolygons(none, 1);
  VORVoronoiDiagram(none, 0, box);
  EXPECT_EQ(none[0].count, 0);
}

TEST(VoronoiTest, SiteOutsideTheBoxLosesItsCell) {
  const double box[] = {0, 10, 10, 0};
  // Both (40, 40) and (5, 12) lie outside the box, but only the first must lose its cell. The
  // point (5, 10) on the box's edge is 2 from (5, 12) and about 3.6 from (8, 8), so that site
  // still owns a part of the box.
  VORSite sites[] = {{2, 2, 0, nullptr}, {8, 8, 0, nullptr}, {40, 40, 0, nullptr}, {5, 12, 0, nullptr}};
  VORVoronoiDiagram(sites, 4, box);
  EXPECT_EQ(sites[2].count, 0);
  EXPECT_EQ(sites[2].vertices, nullptr);
  double total = 0;
  for (const VORSite& s : sites) {
    for (int v = 0; v < s.count; ++v) {
      EXPECT_GE(s.vertices[2 * v], -1e-9);
      EXPECT_LE(s.vertices[2 * v], 10 + 1e-9);
      EXPECT_GE(s.vertices[2 * v + 1], -1e-9);
      EXPECT_LE(s.vertices[2 * v + 1], 10 + 1e-9);
    }
    if (s.count) total += Area(s);
  }
  // The clipped cells must cover the box of 10 by 10 without gaps or overlaps, whichever sites own
  // them.
  EXPECT_NEAR(total, 100, 1e-9);
  VORFreePolygons(sites, 4);
}

TEST(VoronoiTest, CellsMatchShapely) {
  if (std::system("/usr/bin/python3 -c 'import shapely.ops' 2>/dev/null") != 0)
    GTEST_SKIP() << "shapely is not installed for /usr/bin/python3";
  TempDir dir;
  std::mt19937 rng(5);
  // Keeps the sites well inside the box used below, so each of them must end up with a cell.
  std::uniform_real_distribution<double> u(1, 99);
  std::vector<VORSite> sites;
  for (int k = 0; k < 60; ++k) sites.push_back({u(rng), u(rng), 0, nullptr});
  // The order is left, top, right, bottom. Shapely's box takes the smallest x and y first, so the
  // script below has the same numbers as -5, -10, 105, 110.
  const double box[] = {-5, 110, 105, -10};
  VORVoronoiDiagram(sites.data(), static_cast<int>(sites.size()), box);
  {
    std::ofstream out(dir.file("sites.txt"));
    // 17 significant digits bring a double back unchanged, so shapely works on exactly the same
    // sites. The enclosing block closes the file before the script reads it.
    out.precision(17);
    for (const VORSite& s : sites) out << s.x << " " << s.y << "\n";
  }
  // Shapely's cells need not come in the order of the sites, so the script looks up the cell that
  // contains each site and prints areas in input order.
  WriteFile(dir.file("oracle.py"),
            "from shapely.geometry import MultiPoint, Point, box\n"
            "from shapely.ops import voronoi_diagram\n"
            "pts = [tuple(map(float, l.split())) for l in open('" +
                dir.file("sites.txt") +
                "')]\n"
                "b = box(-5, -10, 105, 110)\n"
                "cells = [c.intersection(b) for c in voronoi_diagram(MultiPoint(pts), envelope=b).geoms]\n"
                "for p in pts:\n"
                "  print(repr(next(c.area for c in cells if c.contains(Point(p)))))\n");
  std::istringstream in(CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("oracle.py"))));
  for (size_t k = 0; k < sites.size(); ++k) {
    double expected = 0;
    in >> expected;
    // Stops at the first missing number, as when the script failed, instead of comparing with 0.
    ASSERT_TRUE(in) << k;
    ASSERT_GT(sites[k].count, 2) << k;
    EXPECT_NEAR(Area(sites[k]), expected, 1e-9 * expected) << k;
  }
  VORFreePolygons(sites.data(), static_cast<int>(sites.size()));
}

}  // namespace voronoi_test
