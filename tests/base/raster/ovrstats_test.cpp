// The statistics accumulator: the values of a fresh one, merging, the
// difference levels of a chain, and mean and deviation against numpy.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/raster/ovrstats.h"
#include "testsupport.h"

namespace ovrstats_test {

// Feeds short streams worked out by hand, and random ones, into the accumulator and checks what it
// keeps. The constructor's number is how many further accumulators hang from it through nextLevel,
// each fed the differences of the level above. ReadValue extends the stream, ReadStatsObj merges
// another chain level by level, and Reset empties the levels; mean and deviation are computed on
// request from what was gathered.
TEST(OVRStatsTest, AFreshAccumulatorMergesAsNothing) {
  OVRStatsObj fresh(1);
  EXPECT_EQ(fresh.count, 0);
  EXPECT_EQ(fresh.minimum, 1.7976931348623157e308);
  EXPECT_EQ(fresh.maximum, -1.7976931348623157e308);
  OVRStatsObj stats;
  for (double v : {3.0, -2.0, 8.0}) stats.ReadValue(v);
  stats.miscValue = 4.5;
  stats.ReadStatsObj(fresh);
  EXPECT_EQ(stats.count, 3);
  EXPECT_EQ(stats.sum, 9.0);
  EXPECT_EQ(stats.minimum, -2.0);
  EXPECT_EQ(stats.maximum, 8.0);
  // The squares 9, 4 and 64. The fresh accumulator adds nothing, and its extremes lie at the far
  // ends of the double range, so they lose every comparison.
  EXPECT_EQ(stats.sumSquares, 77.0);
  EXPECT_EQ(stats.miscValue, 4.5);
  // Of nothing there is no mean, of one value no deviation.
  double mean = 0, deviation = 0;
  fresh.ComputeMean(mean);
  EXPECT_EQ(mean, 2147483648.0);
  OVRStatsObj one;
  one.ReadValue(5.0);
  one.ComputeStandardDeviation(deviation);
  EXPECT_EQ(deviation, 2147483648.0);
}

TEST(OVRStatsTest, LevelsHoldTheSuccessiveDifferences) {
  OVRStatsObj stats(2);
  ASSERT_NE(stats.nextLevel, nullptr);
  ASSERT_NE(stats.nextLevel->nextLevel, nullptr);
  EXPECT_EQ(stats.nextLevel->nextLevel->nextLevel, nullptr);
  for (double v : {1.0, 4.0, 9.0, 16.0, 25.0}) stats.ReadValue(v);
  const OVRStatsObj& first = *stats.nextLevel;
  const OVRStatsObj& second = *first.nextLevel;
  EXPECT_EQ(first.count, 4);
  EXPECT_EQ(first.sum, 3.0 + 5 + 7 + 9);
  EXPECT_EQ(first.minimum, 3.0);
  // The differences 3, 5, 7 and 9 differ by 2 three times, so each level holds one value fewer
  // than the one above.
  EXPECT_EQ(second.count, 3);
  EXPECT_EQ(second.minimum, 2.0);
  EXPECT_EQ(second.maximum, 2.0);
  // A merge leaves the last value: the next difference is taken against 25.
  OVRStatsObj other(5);
  other.ReadValue(100.0);
  other.ReadValue(90.0);
  stats.ReadStatsObj(other);
  EXPECT_EQ(stats.lastValue, 25.0);
  // The other stream brings its single difference, 90 - 100 = -10; the jump from 25 to 100 between
  // the streams is not counted. Its levels beyond the two held here have nowhere to go.
  EXPECT_EQ(first.count, 5);
  EXPECT_EQ(first.minimum, -10.0);
  EXPECT_EQ(second.count, 3);  // the other's second level is empty
  stats.ReadValue(26.0);
  EXPECT_EQ(first.count, 6);
  // The new difference is 26 - 25 = 1, not 26 - 90.
  EXPECT_EQ(first.lastValue, 1.0);
  stats.Reset();
  EXPECT_EQ(second.count, 0);
  EXPECT_EQ(second.minimum, DBL_MAX);
}

TEST(OVRStatsTest, MeanAndDeviationEqualNumpy) {
  TempDir dir;
  std::mt19937_64 random(243);
  struct Stream {
    double scale, offset;
    int n;
  } streams[] = {{1.0, 0.0, 1000}, {1000.0, -250.0, 10000}, {2.0, 10.0, 50}, {1e5, 0.0, 2}};
  std::ostringstream script;
  std::vector<std::unique_ptr<OVRStatsObj>> accumulators;
  // Seventeen significant digits let Python read back exactly the double that the accumulator was
  // given.
  script.precision(17);
  script << "import numpy\n";
  for (const Stream& s : streams) {
    std::uniform_real_distribution<double> draw(0.0, 1.0);
    auto stats = std::make_unique<OVRStatsObj>(0);
    script << "v = numpy.array([";
    for (int i = 0; i < s.n; ++i) {
      const double v = s.offset + s.scale * draw(random);
      stats->ReadValue(v);
      script << v << ",";
    }
    // With ddof=1 numpy divides by n - 1, as the accumulator does, which is why the shortest
    // stream has two values.
    script << "])\nprint(repr(float(v.mean())), repr(float(v.std(ddof=1))))\n";
    accumulators.push_back(std::move(stats));
  }
  std::istringstream answers(GdalPython(dir, script.str()));
  for (const auto& stats : accumulators) {
    double mean = 0, deviation = 0, expectedMean = 0, expectedDeviation = 0;
    // The script prints a mean and a deviation for each stream, in the order in which the
    // accumulators were stored.
    ASSERT_TRUE(answers >> expectedMean >> expectedDeviation);
    stats->ComputeMean(mean);
    stats->ComputeStandardDeviation(deviation);
    EXPECT_NEAR(mean, expectedMean, 1e-12 * std::fabs(expectedMean));
    EXPECT_NEAR(deviation, expectedDeviation, 1e-12 * std::fabs(expectedDeviation));
  }
}

}  // namespace ovrstats_test
