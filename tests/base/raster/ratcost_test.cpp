// Distance measures and cost surfaces: half steps of square and oblong
// pixels, DEM surface steps, traversal classes, the buffered-area rule,
// each cost's step, the net cost's sum and its refusals, and accumulated
// costs of a weight raster against skimage's MCP_Geometric.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "base/raster/ratcost.h"
#include "testsupport.h"

namespace ratcost_test {

namespace {

// Checks step lengths and step costs on small rasters, then a whole cost surface against an
// outside implementation. A distance measure splits a step to one of eight neighbours into two
// halves, one in the pixel left and one in the pixel entered. The cost classes weigh those halves
// with constants, rasters or directions, and a net cost adds up several of them. Rasters are
// therefore built and filled first, then the measure on them, then the cost on the measure. The
// last test runs a shortest-path search over one such cost.
void Fill(RATProcessingImage& image, const std::vector<std::vector<double>>& rows) {
  for (size_t l = 0; l < rows.size(); ++l)
    for (size_t p = 0; p < rows[l].size(); ++p) image.SetValue(static_cast<int>(p), static_cast<int>(l), rows[l][p]);
}

}  // namespace

TEST(RATDistanceTest, HalfStepsOfSquareOblongAndSurfaceSteps) {
  RATPlanimetricDistance square(5, 5, 10, 10, nullptr, "square");
  double a = 0, b = 0;
  ASSERT_EQ(PIE_NO_ERROR, square.GetDistance(2, 2, RAT_NORTH, a, b));
  EXPECT_DOUBLE_EQ(5, a);
  ASSERT_EQ(PIE_NO_ERROR, square.GetDistance(2, 2, RAT_NORTHEAST, a, b));
  EXPECT_NEAR(7.0710678, a, 1e-7);
  EXPECT_NEAR(14.142136, a + b, 1e-6);
  EXPECT_EQ(PIE_BAD_PIXEL, square.GetDistance(0, 2, RAT_WEST, a, b));
  // Pixel 1 would exist, but line -1 does not, so the error names the line.
  EXPECT_EQ(PIE_BAD_LINE, square.GetDistance(2, 0, RAT_NORTHWEST, a, b));
  int t1 = 0, t2 = 0;
  // Class 8 stands for a step without any slope effect, which is what a plain measure reports for
  // both halves.
  square.GetSlopeTraversal(t1, t2);
  EXPECT_EQ(8, t1);
  EXPECT_EQ(8, t2);

  RATPlanimetricDistance oblong(5, 5, 10, 20, nullptr, "oblong");
  // Indexed by direction from north: pixels 10 wide and 20 high give halves of 10 north and south,
  // 5 east and west, and sqrt(5^2 + 10^2) = 11.18 on the diagonals.
  const double expected[8] = {10, 11.18034, 5, 11.18034, 10, 11.18034, 5, 11.18034};
  for (int d = 0; d < 8; ++d) {
    oblong.GetDistance(2, 2, d, a, b);
    EXPECT_NEAR(expected[d], a, 1e-5) << d;
  }

  RATNeighbor dem(4, 3, 1, 10, 10, RAT_BUFFER_LINES, -1, nullptr, "dem");
  Fill(dem, {{100, 106, 0}});
  RATDEMDistance surface(dem, nullptr, "surface");
  // A rise of 6 over 10 makes the step sqrt(10^2 + 6^2) = 11.66, split evenly between the two
  // halves.
  ASSERT_EQ(PIE_NO_ERROR, surface.GetDistance(0, 0, RAT_EAST, a, b));
  EXPECT_NEAR(5.8309519, a, 1e-7);
  EXPECT_NEAR(5.8309519, b, 1e-7);

  // The measure follows its DEM's buffered strips: a line above the
  // current strip is refused, one below it is measured.
  RATNeighbor tall(4, 4, 30, 10, 10, RAT_BUFFER_LINES, 10, nullptr, "tall");
  RATDEMDistance strips(tall, nullptr, "strips");
  ImageRectStruct area;
  strips.ResetBufferedArea(area);
  EXPECT_EQ(1, strips.MoveBufferedArea(area));
  EXPECT_EQ(10, area.firstLine);
  EXPECT_EQ(PIE_OUTSIDE_BUFFERED_AREA, strips.GetDistanceIfInBufferedArea(1, 5, RAT_EAST, a, b));
  EXPECT_EQ(PIE_NO_ERROR, strips.GetDistanceIfInBufferedArea(1, 25, RAT_EAST, a, b));
  EXPECT_DOUBLE_EQ(5, a);
}

TEST(RATDistanceTest, MultipliersFollowTheTraversalClasses) {
  RATDirection aspect(3, 3, 10, 10, RAT_DEGREES, RAT_BUFFER_LINES, -1, nullptr, "aspect");
  RATNeighbor multiplier(4, 3, 3, 10, 10, RAT_BUFFER_LINES, -1, nullptr, "multiplier");
  aspect.FillTheImage(359.6);
  multiplier.FillTheImage(2);
  RATMultiplierDistance stretched(aspect, multiplier, nullptr, "stretched");
  double a = 0, b = 0;
  // Starting at -1 keeps class 0, a valid answer, from passing when nothing was written.
  int t1 = -1, t2 = -1;
  // Aspect 359.6 rounds to 360, bearing 0: travelling north runs along
  // the slope direction (class 0), east across it (class 2 or 6).
  ASSERT_EQ(PIE_NO_ERROR, stretched.GetDistance(1, 1, RAT_NORTH, a, b));
  stretched.GetSlopeTraversal(t1, t2);
  EXPECT_EQ(0, t1);
  EXPECT_DOUBLE_EQ(10, a);
  stretched.GetDistance(1, 1, RAT_EAST, a, b);
  stretched.GetSlopeTraversal(t1, t2);
  EXPECT_EQ(6, t1);
  EXPECT_DOUBLE_EQ(5, a);
  // The measure remembers only its last question: another pixel's step
  // sees the changed multiplier.
  multiplier.SetValue(2, 0, 0);
  // The step enters pixel (2, 0), the only one with multiplier 0, so the effect shows in the
  // second half: t2 and b.
  stretched.GetDistance(1, 0, RAT_EAST, a, b);
  stretched.GetSlopeTraversal(t1, t2);
  EXPECT_EQ(8, t2) << "a zero multiplier has no slope effect";
  EXPECT_DOUBLE_EQ(5, b);

  RATNeighbor slope(4, 3, 3, 10, 10, RAT_BUFFER_LINES, -1, nullptr, "slope");
  slope.FillTheImage(45);
  aspect.FillTheImage(0);
  RATSlopeAspectDistance plane(aspect, slope, nullptr, "plane");
  // Aspect 0 points north, so this step takes the full slope: the flat half of 5 becomes 5 /
  // cos(45) = 7.07.
  plane.GetDistance(1, 1, RAT_NORTH, a, b);
  EXPECT_NEAR(5 * std::sqrt(2.0), a, 1e-9) << "a 45-degree climb";
  plane.GetDistance(1, 1, RAT_EAST, a, b);
  EXPECT_NEAR(5, a, 1e-9) << "across the slope stays flat";
}

TEST(RATCostTest, StepCostsOfEachKind) {
  RATPlanimetricDistance distance(30, 30, 10, 10, nullptr, "distance");
  RATConstCost constant(distance, nullptr, "constant");
  constant.SetConstantCost(2);
  double cost = -1;
  constant.GetCost(3, 3, RAT_EAST, cost);
  EXPECT_DOUBLE_EQ(20, cost);
  constant.GetCost(3, 3, RAT_NORTHEAST, cost);
  EXPECT_NEAR(28.284271, cost, 1e-6);

  RATNeighbor dem(4, 5, 1, 10, 10, RAT_BUFFER_LINES, -1, nullptr, "dem");
  Fill(dem, {{10, 11, 13, 10, 15}});
  RATDEMCost climb(dem, nullptr, "climb");
  EXPECT_EQ(5.0, climb.LargestDifference());
  // Costs start from the largest difference, 5. The rise of 1 gives 5 + 1, the fall of 3 gives 5 -
  // 3, and the rise of 2 adds 524288, which is 2 to the 19th, so steeper climbs are punished far
  // beyond their height.
  const double expected[3] = {6, 5 + 524288, 2};
  for (int p = 0; p < 3; ++p) {
    climb.GetCost(p, 0, RAT_EAST, cost);
    EXPECT_EQ(expected[p], cost) << p;
  }
  RATNeighbor single(4, 1, 1, 10, 10, RAT_BUFFER_LINES, -1, nullptr, "single");
  // One pixel has no neighbour to compare with, so the starting value of the maximum comes back.
  EXPECT_EQ(-DBL_MAX, RATDEMCost(single, nullptr, "single").LargestDifference());

  RATNeighbor weights(4, 30, 30, 10, 10, RAT_BUFFER_LINES, 10, nullptr, "weights");
  weights.FillTheImage(1);
  weights.SetValue(4, 3, 3);
  RATWeighting weighting(weights, distance, nullptr, "weighting");
  weighting.GetCost(3, 3, RAT_EAST, cost);
  EXPECT_DOUBLE_EQ(20, cost);
  // A marker value, to show that a step off the raster leaves the caller's cost untouched.
  cost = -7;
  EXPECT_EQ(PIE_BAD_PIXEL, weighting.GetCost(29, 3, RAT_EAST, cost));
  EXPECT_EQ(-7.0, cost);
  ImageRectStruct area;
  weighting.ResetBufferedArea(area);
  EXPECT_EQ(1, weighting.MoveBufferedArea(area));
  EXPECT_EQ(10, area.firstLine);
  EXPECT_EQ(PIE_OUTSIDE_BUFFERED_AREA, weighting.GetCostIfInBufferedArea(3, 5, RAT_EAST, cost));
  EXPECT_EQ(PIE_NO_ERROR, weighting.GetCostIfInBufferedArea(3, 25, RAT_EAST, cost));

  RATDirection east(30, 30, 10, 10, RAT_DEGREES, 90.0, nullptr, "east");
  ASSERT_TRUE(east.ConstantImage());
  RATNeighbor ones(30, 30, 10, 10, 1.0, nullptr, "ones");
  RATLinearDirectioning along(east, ones, distance, nullptr, "along");
  // Moving with the direction is a gain, so the cost is minus the length, 10; against it the sign
  // turns, and at right angles only rounding remains, hence the tolerance.
  along.GetCost(3, 3, RAT_EAST, cost);
  EXPECT_NEAR(-10, cost, 1e-12);
  along.GetCost(3, 3, RAT_WEST, cost);
  EXPECT_NEAR(10, cost, 1e-12);
  along.GetCost(3, 3, RAT_NORTH, cost);
  EXPECT_NEAR(0, cost, 1e-12);

  const double coefficients[9] = {1, 2, 3, 4, 5, 6, 7, 8, 0.5};
  RATNonLinearDirectioning flat(coefficients, distance, nullptr, "flat");
  // The plain measure reports class 8 for both halves, which picks the last coefficient: 0.5 * (5
  // + 5) = 5.
  flat.GetCost(3, 3, RAT_SOUTH, cost);
  EXPECT_DOUBLE_EQ(5, cost) << "c[8] on both halves";

  RATNetCost net(nullptr, "net");
  constant.SetConstantCost(0.95);
  EXPECT_EQ(1, net.AddCostImage(&constant));
  EXPECT_EQ(1, net.AddCostImage(&along));
  // 0.95 * 10 - 10 = -0.5. Unlike a step off the raster, a negative sum is still written to cost
  // along with the error code.
  EXPECT_EQ(PIE_NEGATIVE_COST, net.GetCost(3, 3, RAT_EAST, cost));
  EXPECT_NEAR(-0.5, cost, 1e-12);
  RATPlanimetricDistance close(30, 30, 10.00001, 10, nullptr, "close");
  RATPlanimetricDistance far(30, 30, 10.001, 10, nullptr, "far");
  RATConstCost nearly(close, nullptr, "nearly"), other(far, nullptr, "other");
  // Images must agree in pixel size within a small tolerance: 10.00001 passes for 10, while 10.001
  // is refused and leaves the count at 3.
  EXPECT_EQ(1, net.AddCostImage(&nearly));
  EXPECT_EQ(0, net.AddCostImage(&other));
  EXPECT_EQ(3, net.GetImageCount());
}

namespace {

bool HaveSkimageGraph() {
  int status = 0;
  CommandOutput("/usr/bin/python3 -c 'import skimage.graph' 2>/dev/null", &status);
  return status == 0;
}

}  // namespace

// A weighting over unit pixels costs (w(p) + w(n)) / 2 times the step's
// length, as MCP_Geometric does: the cheapest sums from two sources agree.
TEST(RATCostTest, AccumulatedWeightsEqualMcpGeometric) {
  if (!HaveSkimageGraph()) GTEST_SKIP() << "python3-skimage is not installed";
  const int w = 40, h = 30;
  std::mt19937 random(275);
  // Weights stay above 0, so each step adds cost, which the search below relies on when it treats
  // the cheapest open pixel as settled.
  std::uniform_real_distribution<float> friction(0.5f, 20.0f);
  std::vector<float> weights(static_cast<size_t>(w) * h);
  for (float& v : weights) v = friction(random);
  TempDir dir;
  WriteFile(dir.file("w.f32"), std::string(reinterpret_cast<const char*>(weights.data()), weights.size() * 4));
  WriteFile(dir.file("mcp.py"),
            "import numpy as np\nfrom skimage.graph import MCP_Geometric\n"
            "c = np.fromfile('" +
                dir.file("w.f32") + "', dtype=np.float32).astype(np.float64).reshape(" + std::to_string(h) + ", " +
                std::to_string(w) +
                ")\ncum, _ = MCP_Geometric(c, fully_connected=True).find_costs([(3, 4), (25, 33)])\n"
                "cum.astype(np.float64).tofile('" +
                dir.file("cum.f64") + "')\n");
  CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("mcp.py")));
  const std::string bytes = ReadFile(dir.file("cum.f64"));
  // The size is checked before the copy, since a script that failed would leave fewer bytes than
  // memcpy reads.
  ASSERT_EQ(static_cast<size_t>(w) * h * 8, bytes.size());
  std::vector<double> expected(static_cast<size_t>(w) * h);
  std::memcpy(expected.data(), bytes.data(), bytes.size());

  RATNeighbor raster(4, w, h, 1, 1, RAT_BUFFER_LINES, h, nullptr, "weights");
  for (int l = 0; l < h; ++l)
    for (int p = 0; p < w; ++p) raster.SetValue(p, l, weights[static_cast<size_t>(l * w + p)]);
  RATPlanimetricDistance distance(raster, nullptr, "distance");
  RATWeighting cost(raster, distance, nullptr, "cost");
  std::vector<double> sum(static_cast<size_t>(w) * h, DBL_MAX);
  using Entry = std::pair<double, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
  // The same sources as in the script, which gives them as (line, pixel): (3, 4) is index 3 * 40 +
  // 4 = 124.
  for (int start : {3 * w + 4, 25 * w + 33}) {
    sum[static_cast<size_t>(start)] = 0;
    open.emplace(0, start);
  }
  while (!open.empty()) {
    auto [s, i] = open.top();
    open.pop();
    // A pixel is pushed again whenever its sum drops, and older entries stay in the queue; one
    // that is dearer than the recorded sum is out of date.
    if (s > sum[static_cast<size_t>(i)]) continue;
    for (int d = 0; d < 8; ++d) {
      double step = 0;
      // Any non-zero code means there is no such step, as at the raster's edge. Skipping it here
      // also keeps the index n below inside the vector.
      if (cost.GetCost(i % w, i / w, d, step)) continue;
      int p = i % w, l = i / w;
      ShiftPixel(p, l, d);
      const size_t n = static_cast<size_t>(l * w + p);
      // The strict comparison stops equal sums from being queued again.
      if (s + step < sum[n]) {
        sum[n] = s + step;
        open.emplace(sum[n], static_cast<int>(n));
      }
    }
  }
  // The tolerance is relative for sums above 1 and absolute below, so the sources, whose sum is 0,
  // can be compared too.
  for (size_t i = 0; i < sum.size(); ++i)
    ASSERT_NEAR(expected[i], sum[i], 1e-6 * std::max(1.0, expected[i])) << "pixel " << i % w << ", line " << i / w;
}

}  // namespace ratcost_test
