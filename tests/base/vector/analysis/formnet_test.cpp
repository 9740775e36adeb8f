// Splitting lines at partition points: inside the last segment, at an
// interior vertex, at the first vertex, several points, and the piece limit.
#include "base/vector/analysis/formnet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace formnet_test {

namespace {

using Line = std::vector<GDBVertex>;

// One point goes through FNETShapeSplit, any other number through FNETBreakLineAtPoints, and both
// get room for limit pieces. A negative return becomes one empty piece, which keeps a refusal
// apart from a result of zero pieces.
std::vector<Line> Split(const Line& line, const Line& points, int limit = 10) {
  std::vector<GDBVertex*> arrays(static_cast<size_t>(limit), nullptr);
  std::vector<int> counts(static_cast<size_t>(limit), 0);
  const int n =
      points.size() == 1
          ? FNETShapeSplit(arrays.data(), counts.data(), limit, line.data(), static_cast<int>(line.size()), points[0])
          : FNETBreakLineAtPoints(arrays.data(), counts.data(), limit, line.data(), static_cast<int>(line.size()),
                                  points.data(), static_cast<int>(points.size()));
  std::vector<Line> pieces;
  for (int k = 0; k < n; ++k) pieces.emplace_back(arrays[k], arrays[k] + counts[k]);
  // Frees each slot, not just the first n, so arrays filled before a refusal are released too.
  // Unused slots are still null, which free ignores.
  for (GDBVertex* a : arrays) std::free(a);
  if (n < 0) pieces.push_back({});  // marks the refusal
  return pieces;
}

std::vector<std::vector<double>> Xs(const std::vector<Line>& pieces) {
  std::vector<std::vector<double>> xs;
  for (const Line& p : pieces) {
    xs.emplace_back();
    for (const GDBVertex& v : p) xs.back().push_back(v.x);
  }
  return xs;
}

const Line kLine = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}};

}  // namespace

// A split at a vertex leaves a piece of zero length: 10 ends one segment and starts the next, so
// {10, 10} stands between the two halves, and the first vertex gives {0, 0}.
TEST(FormNetTest, PartitionPointsOnTheSegmentsOfALine) {
  struct Case {
    const char* what;
    Line points;
    std::vector<std::vector<double>> pieces;
  } cases[] = {
      {"inside the last segment", {{35, 0, 0}}, {{0, 10, 20, 30, 40}}},
      {"inside a segment", {{15, 0, 0}}, {{0, 10, 15}, {15, 20, 30, 40}}},
      {"at an interior vertex", {{10, 0, 0}}, {{0, 10}, {10, 10}, {10, 20, 30, 40}}},
      {"at the first vertex", {{0, 0, 0}}, {{0, 0}, {0, 10, 20, 30, 40}}},
      {"off the line", {{15, 5, 0}}, {{0, 10, 20, 30, 40}}},
      {"two points", {{5, 0, 0}, {25, 0, 0}}, {{0, 5}, {5, 10, 20, 25}, {25, 30, 40}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Xs(Split(kLine, c.points)), c.pieces) << c.what;
}

TEST(FormNetTest, MorePiecesThanTheArraysHoldAreRefused) {
  EXPECT_EQ(Split(kLine, {{5, 0, 0}, {15, 0, 0}, {25, 0, 0}}, 2).size(), 1u);
  // A size of 1 would also fit an uncut line, so the piece must be empty to prove the refusal.
  // Three points need four pieces, while two points need three and just fit a limit of 3.
  EXPECT_TRUE(Split(kLine, {{5, 0, 0}, {15, 0, 0}, {25, 0, 0}}, 2)[0].empty());
  EXPECT_EQ(Split(kLine, {{5, 0, 0}, {15, 0, 0}}, 3).size(), 3u);
}

}  // namespace formnet_test
