// Polyline pixel weights: the length share per pixel, repeated vertices, a line through a grid corner, and
// coordinates that cannot be walked.
#include "gearkit/pixelweights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace pixelweights_test {

namespace {

// Turns x, y pairs into the x, y, z triples the tracer takes, with z at 0, so {0.5, 0.5, 3.5, 0.5}
// becomes two vertices. The tracer's array is copied and freed here; a null result gives an empty
// vector, whatever the count says.
std::vector<PolylineSample> Trace(const std::vector<double>& xy) {
  std::vector<double> v;
  for (size_t i = 0; i + 1 < xy.size(); i += 2) v.insert(v.end(), {xy[i], xy[i + 1], 0.0});
  int count = -1;
  PolylineSample* s = TracePolylineThroughPixels(v.data(), static_cast<int>(v.size() / 3), &count);
  std::vector<PolylineSample> out(s, s + (s ? count : 0));
  std::free(s);
  return out;
}

}  // namespace

// A weight is the length inside the pixel divided by the whole length. From 0.5 to 3.5 the length
// is 3, so the end pixels get 0.5 / 3 = 1/6 and the inner ones 1/3. A single vertex has no length,
// yet its pixel gets the full weight of 1.
TEST(PixelWeights, EachPixelGetsItsShareOfTheLength) {
  const struct {
    std::vector<double> xy;
    std::vector<double> weights;
  } cases[] = {
      {{0.5, 0.5, 3.5, 0.5}, {1.0 / 6, 1.0 / 3, 1.0 / 3, 1.0 / 6}},
      {{0.5, 0.5, 0.5, 0.5, 2.5, 0.5, 2.5, 0.5}, {0.25, 0.5, 0.25}},  // repeated vertices add nothing
      {{0.2, 0.2, 0.4, 0.7, 0.9, 0.1}, {1.0}},                        // inside one pixel
      {{0.5, 0.5, 1.5, 1.5}, {0.5, 0.5}},                             // through the corner (1, 1)
      {{3.5, 2.5, 0.5, 2.5}, {1.0 / 6, 1.0 / 3, 1.0 / 3, 1.0 / 6}},   // backwards
      {{1.5, 1.5}, {1.0}},
  };
  for (const auto& c : cases) {
    const std::vector<PolylineSample> s = Trace(c.xy);
    ASSERT_EQ(s.size(), c.weights.size()) << c.xy[0] << "," << c.xy[1];
    // Compares each sample with the one before it only, so a line may come back to a pixel later.
    for (size_t i = 0; i < s.size(); ++i) {
      EXPECT_NEAR(s[i].weight, c.weights[i], 1e-12) << i;
      // Every sample lies inside a pixel of its own.
      if (i > 0)
        EXPECT_FALSE(std::floor(s[i].x) == std::floor(s[i - 1].x) && std::floor(s[i].y) == std::floor(s[i - 1].y));
    }
  }
  // Both grid lines are met halfway, at (1, 1), and count as one crossing. That is why the
  // diagonal case above has two samples and none for a pixel beside the corner.
  const GridCrossing corner = NextGridCrossing(0.5, 0.5, 1.5, 1.5);
  EXPECT_EQ(corner.done, 0.0);
  EXPECT_EQ(corner.x, 1.0);
  EXPECT_EQ(corner.y, 1.0);
  EXPECT_EQ(NextGridCrossing(0.2, 0.2, 0.8, 0.9).done, 1.0);
  // One whole coordinate is enough to lie on a grid line.
  EXPECT_EQ(IsOnGridLine(2.0, 0.5), 1);
  EXPECT_EQ(IsOnGridLine(2.5, 0.5), 0);
}

// Besides NaN and infinity, finite values are refused too. Above 2^53, about 9.007e15, doubles no
// longer hold every whole number, so steps of one pixel get lost; a line to 1e12 has exact
// coordinates but would cross about 1e12 pixels.
TEST(PixelWeights, CoordinatesThatCannotBeWalkedAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const std::vector<double>& xy : {std::vector<double>{nan, 0.5, 3.5, 0.5},
                                        {0.5, 0.5, 1e300, 0.5},
                                        {0.5, std::numeric_limits<double>::infinity(), 1, 1},
                                        {9.1e15, 0, 9.2e15, 0},
                                        {0.5, 0.5, 1e12, 0.5}}) {
    std::vector<double> v;
    for (size_t i = 0; i + 1 < xy.size(); i += 2) v.insert(v.end(), {xy[i], xy[i + 1], 0.0});
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int count = -1;
    EXPECT_EQ(TracePolylineThroughPixels(v.data(), 2, &count), nullptr) << xy[0] << " " << xy[2];
    EXPECT_EQ(count, 0);
  }
}

}  // namespace pixelweights_test
