// Curve extraction: a straight edge line, a corner cut into two unlinked
// pieces, two collinear dashes linked across their gap, a short trace
// ignored, and a stop from the progress function.
#include "base/vector/analysis/curves.h"

#include <gtest/gtest.h>

#include <vector>

namespace curves_test {

namespace {

struct Written {
  std::vector<int> x, y;
};
std::vector<Written> gWritten;

void Collect(int count, const int* xs, const int* ys) { gWritten.push_back({{xs, xs + count}, {ys, ys + count}}); }

int Go(double, const char*, void*) { return 1; }

// Extracts the curves of an image of the pixels set.
std::vector<Written> Extract(int width, int height, const std::vector<std::pair<int, int>>& pixels,
                             const CurveParams& params) {
  std::vector<unsigned char> image(static_cast<size_t>(width) * height, 0);
  for (auto [x, y] : pixels) image[static_cast<size_t>(y) * width + x] = 255;
  gWritten.clear();
  EXPECT_EQ(ExtractCurves(width, height, image.data(), &params, Collect, Go, nullptr), 1);
  return gWritten;
}

std::vector<std::pair<int, int>> Row(int y, int x0, int x1) {
  std::vector<std::pair<int, int>> pixels;
  for (int x = x0; x <= x1; ++x) pixels.push_back({x, y});
  return pixels;
}

const CurveParams kParams = {0, 10, 3, 1, 0.7f, 6};

}  // namespace

TEST(CurvesTest, AStraightLineIsOneCurveOfItsTwoEnds) {
  const std::vector<Written> curves = Extract(40, 9, Row(4, 5, 34), kParams);
  ASSERT_EQ(curves.size(), 1u);
  ASSERT_EQ(curves[0].x.size(), 2u);
  EXPECT_EQ(std::min(curves[0].x[0], curves[0].x[1]), 5);
  EXPECT_EQ(std::max(curves[0].x[0], curves[0].x[1]), 34);
  EXPECT_EQ(curves[0].y, (std::vector<int>{4, 4}));
}

TEST(CurvesTest, ARightAngleSplitsIntoTwoUnlinkedPieces) {
  std::vector<std::pair<int, int>> pixels = Row(5, 5, 30);
  for (int y = 6; y <= 30; ++y) pixels.push_back({30, y});
  const std::vector<Written> curves = Extract(40, 40, pixels, kParams);
  ASSERT_EQ(curves.size(), 2u);
  for (const Written& c : curves) EXPECT_EQ(c.x.size(), 2u);
}

TEST(CurvesTest, CollinearDashesWithinTheLinkDistanceBecomeOneCurve) {
  std::vector<std::pair<int, int>> pixels = Row(4, 2, 16);
  for (auto p : Row(4, 20, 34)) pixels.push_back(p);
  const std::vector<Written> curves = Extract(40, 9, pixels, kParams);
  ASSERT_EQ(curves.size(), 1u) << "the merged dash has length 0 and is not written";
  ASSERT_EQ(curves[0].x.size(), 4u);
  EXPECT_EQ(std::min(curves[0].x.front(), curves[0].x.back()), 2);
  EXPECT_EQ(std::max(curves[0].x.front(), curves[0].x.back()), 34);
  // Without a length threshold the merged dash is written as well.
  CurveParams all = kParams;
  all.minCurveLength = 0;
  EXPECT_EQ(Extract(40, 9, pixels, all).size(), 2u);
  // Farther apart than the link distance they stay two.
  std::vector<std::pair<int, int>> apart = Row(4, 2, 12);
  for (auto p : Row(4, 22, 34)) apart.push_back(p);
  EXPECT_EQ(Extract(40, 9, apart, kParams).size(), 2u);
}

TEST(CurvesTest, ShortTracesAreIgnoredAndAStopReturnsZero) {
  CurveParams params = kParams;
  params.minSegmentLength = 20;
  params.minCurveLength = 0;
  EXPECT_TRUE(Extract(40, 9, Row(4, 5, 15), params).empty());
  std::vector<unsigned char> image(40 * 9, 0);
  for (int x = 5; x < 30; ++x) image[4 * 40 + x] = 255;
  gWritten.clear();
  auto stop = [](double fraction, const char*, void*) { return fraction < 0.5 ? 1 : 0; };
  EXPECT_EQ(ExtractCurves(40, 9, image.data(), &kParams, Collect, stop, nullptr), 0);
  EXPECT_TRUE(gWritten.empty());
}

}  // namespace curves_test
