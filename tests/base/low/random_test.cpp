#include "base/low/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace random_test {

TEST(RandomTest, MinimalStandardSequenceFromSeedOne) {
  EXPECT_EQ(IMPInitRandom(1), 1);
  // The first draw after seeding is the second value of the sequence.
  const int expected[] = {282475249, 1622650073, 984943658, 1144108930, 470211272};
  for (int v : expected) EXPECT_EQ(IMPRandInt(), v);
}

TEST(RandomTest, TenThousandthValueFromSeedOne) {
  // The published check of the minimal standard generator: seed 1, after
  // 10,000 steps, gives 1,043,618,065. IMPInitRandom takes the first step.
  IMPInitRandom(1);
  int v = 0;
  for (int i = 0; i < 9999; ++i) v = IMPRandInt();
  EXPECT_EQ(v, 1043618065);
}

TEST(RandomTest, SameSeedSameSequence) {
  IMPInitRandom(12345);
  int a[3] = {IMPRandInt(), IMPRandInt(), IMPRandInt()};
  IMPInitRandom(12345);
  for (int v : a) EXPECT_EQ(IMPRandInt(), v);
}

TEST(RandomTest, RealsStayInsideOpenInterval) {
  IMPInitRandom(7);
  for (int i = 0; i < 10000; ++i) {
    double r = IMPRandom();
    ASSERT_GT(r, 0.0);
    ASSERT_LT(r, 1.0);
  }
}

TEST(RandomTest, RealIsIntegerOverModulus) {
  IMPInitRandom(1);
  EXPECT_DOUBLE_EQ(IMPRandom(), 282475249 / 2147483647.0);
}

TEST(RandomTest, FixedPointSeedsStillGiveValuesInRange) {
  // A seed that is a multiple of the modulus would lock the generator on
  // the modulus itself (and IMPRandom on 1.0).
  for (int seed : {INT_MAX, -INT_MAX}) {
    IMPInitRandom(seed);
    for (int i = 0; i < 3; ++i) {
      int v = IMPRandInt();
      EXPECT_GE(v, 1);
      EXPECT_LE(v, 2147483646);
    }
  }
}

TEST(RandomTest, NegativeSeedsGiveValuesInRange) {
  for (int seed : {-1, -5, INT_MIN}) {
    IMPInitRandom(seed);
    for (int i = 0; i < 100; ++i) {
      int v = IMPRandInt();
      ASSERT_GE(v, 1) << seed;
      ASSERT_LE(v, 2147483646) << seed;
    }
  }
}

TEST(RandomTest, TimeSeedIsNonZeroAndReported) {
  int seed = IMPInitRandom(0);
  EXPECT_NE(seed, 0);
  int first = IMPRandInt();
  IMPInitRandom(seed);
  EXPECT_EQ(IMPRandInt(), first);
}

TEST(RandomTest, NormalHasMeanZeroAndScalesWithDeviation) {
  IMPInitRandom(99);
  const int n = 20000;
  double sum = 0, sq = 0;
  for (int i = 0; i < n; ++i) {
    double v = IMPRandNorm(2.0);
    ASSERT_LT(std::fabs(v), 12.0 + 1e-9);  // at most 6 deviations
    sum += v;
    sq += v * v;
  }
  double mean = sum / n;
  double sd = std::sqrt(sq / n - mean * mean);
  EXPECT_NEAR(mean, 0.0, 0.06);
  EXPECT_NEAR(sd, 2.0, 0.06);
}

}  // namespace random_test
