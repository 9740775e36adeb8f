// Chip correlation: the starting level by chip size, a centre too near the
// chip's edge, a chip cut from the image found at its place with
// coefficient 1, background windows, and the parabola's peak.
#include "base/vector/analysis/chipcorrelation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace chipcorrelation_test {

namespace {

// A smooth image of random blobs: every window looks different.
std::vector<float> Blobs(int width, int height) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<float> image(static_cast<size_t>(width) * height, 0);
  for (int b = 0; b < 60; ++b) {
    const double bx = u(random) * width, by = u(random) * height, s = 4 + 8 * u(random), a = u(random) * 100;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        image[static_cast<size_t>(y) * width + x] +=
            static_cast<float>(a * std::exp(-((x - bx) * (x - bx) + (y - by) * (y - by)) / (2 * s * s)));
  }
  return image;
}

std::vector<float> Cut(const std::vector<float>& image, int width, int x0, int y0, int w, int h) {
  std::vector<float> chip(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      chip[static_cast<size_t>(y) * w + x] = image[static_cast<size_t>(y0 + y) * width + x0 + x];
  return chip;
}

}  // namespace

TEST(ChipCorrelationTest, ChipsCutFromTheImageAreFoundWithTheStagesOfTheirSize) {
  const int W = 320, H = 320;
  const std::vector<float> image = Blobs(W, H);
  struct Case {
    int w, h, x0, y0;
    int stages;  // start level 4: 4, 2: 3, 1: 2
  } cases[] = {{150, 150, 90, 70, 4}, {60, 60, 130, 150, 3}, {60, 150, 40, 100, 2}};
  for (const Case& c : cases) {
    const std::vector<float> chip = Cut(image, W, c.x0, c.y0, c.w, c.h);
    float x = 0, y = 0;
    float* results = nullptr;
    const int n = HVCorrelateHierarchy(image.data(), W, H, chip.data(), c.w, c.h, c.w / 2, c.h / 2, 15, 15, 8, -9999,
                                       &x, &y, &results);
    ASSERT_EQ(n, c.stages) << c.w << "x" << c.h;
    ASSERT_NE(results, nullptr);
    EXPECT_NEAR(results[n - 1], 1.0, 1e-6) << c.w << "x" << c.h;
    // The pixel is right; the parabola through uneven neighbours moves it
    // by less than half a pixel.
    EXPECT_LT(std::fabs(x - (c.x0 + c.w / 2 + 0.5)), 0.5) << c.w << "x" << c.h;
    EXPECT_LT(std::fabs(y - (c.y0 + c.h / 2 + 0.5)), 0.5) << c.w << "x" << c.h;
    std::free(results);
  }
}

TEST(ChipCorrelationTest, AMatchWithEvenNeighboursHasNoSubPixelOffset) {
  const int W = 200, H = 200;
  std::vector<float> image(static_cast<size_t>(W) * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      image[static_cast<size_t>(y) * W + x] =
          static_cast<float>(100 * std::exp(-((x - 100.0) * (x - 100.0) + (y - 110.0) * (y - 110.0)) / 200.0));
  const std::vector<float> chip = Cut(image, W, 70, 80, 61, 61);
  float x = 0, y = 0;
  float* results = nullptr;
  const int n =
      HVCorrelateHierarchy(image.data(), W, H, chip.data(), 61, 61, 30, 30, 15, 15, 1, -9999, &x, &y, &results);
  ASSERT_EQ(n, 3);
  EXPECT_NEAR(results[n - 1], 1.0, 1e-6);
  EXPECT_NEAR(x, 100.5, 1e-4);
  EXPECT_NEAR(y, 110.5, 1e-4);
  std::free(results);
}

TEST(ChipCorrelationTest, ACentreTooNearTheEdgeOrBackgroundEverywhereFails) {
  const int W = 200, H = 200;
  const std::vector<float> image = Blobs(W, H);
  const std::vector<float> chip = Cut(image, W, 50, 50, 60, 60);
  float x = 7, y = 7;
  EXPECT_EQ(HVCorrelateHierarchy(image.data(), W, H, chip.data(), 60, 60, 10, 30, 32, 15, 1, -9999, &x, &y, nullptr),
            -2);
  EXPECT_EQ(x, 7);
  // A background value in every window of the search image: no window is
  // a match at full resolution, nor in the end.
  std::vector<float> holes = image;
  for (size_t k = 0; k < holes.size(); k += 3) holes[k] = -9999;
  int bx = -1, by = -1;
  EXPECT_EQ(
      HVCorrelateLevel(holes.data(), W, H, 0, 0, W, H, chip.data(), 60, 60, 30, 30, 15, 1, -9999, &bx, &by, nullptr),
      -2);
  EXPECT_EQ(HVCorrelateHierarchy(holes.data(), W, H, chip.data(), 60, 60, 30, 30, 15, 15, 1, -9999, &x, &y, nullptr),
            -2);
  // Background over whole blocks of the chip's window fails the first
  // stage.
  std::vector<float> spoilt = chip;
  for (int yy = 28; yy < 34; ++yy)
    for (int xx = 28; xx < 34; ++xx) spoilt[yy * 60 + xx] = -9999;
  EXPECT_EQ(HVCorrelateHierarchy(image.data(), W, H, spoilt.data(), 60, 60, 30, 30, 15, 15, 1, -9999, &x, &y, nullptr),
            0);
  EXPECT_EQ(x, -1.0f);
  EXPECT_EQ(y, -1.0f);
}

TEST(ChipCorrelationTest, ParabolaPeakAndBlockAverages) {
  EXPECT_DOUBLE_EQ(HVParabolicPeak(0.5, 1.0, 0.5), 0);
  EXPECT_DOUBLE_EQ(HVParabolicPeak(1.0, 1.0, 0.5), 0) << "equal values give no offset";
  // The parabola through (-1, 0), (0, 3), (1, 2) peaks at 1/4.
  EXPECT_NEAR(HVParabolicPeak(0, 3, 2), 0.25, 1e-12);
  const float image[16] = {1, 3, 5, 7, 1, 3, 5, 7, 2, 2, 6, 6, 4, 4, 8, 8};
  float out[4];
  HVBlockAverage(image, 4, 4, 0, 0, 4, 4, out, 2, 2);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 6);
  EXPECT_EQ(out[2], 3);
  EXPECT_EQ(out[3], 7);
  // A region past the image's right edge is cut at the edge.
  int bx = -1, by = -1;
  EXPECT_NE(HVCorrelateLevel(image, 4, 4, 1, 0, 4, 4, image, 4, 4, 1, 1, 3, 1, -9999, &bx, &by, nullptr), -2);
  EXPECT_TRUE(bx >= 1 && bx <= 3);
}

}  // namespace chipcorrelation_test
