// The minimal-standard generator against its check values and the
// standard library's generator of the same recurrence.
#include "base/raster/minrand.h"

#include <gtest/gtest.h>

#include <random>

namespace minrand_test {

TEST(MinRand, CheckValuesAndOperators) {
  min_rand r;
  EXPECT_EQ(1, static_cast<long>(r));
  EXPECT_EQ(48271, ++r);
  std::minstd_rand reference(1);
  min_rand s(1);
  long value = 0;
  for (int i = 0; i < 10000; ++i) {
    value = s();
    ASSERT_EQ(static_cast<long>(reference()), value) << i;
  }
  EXPECT_EQ(min_rand::ten_thousandth, value);

  r = 1;
  EXPECT_EQ(1, r(10));  // 48271 mod 10
  r = 1;
  EXPECT_EQ(1, r++);
  EXPECT_EQ(48271, static_cast<long>(r));
  min_rand copy(7);
  copy = r;
  EXPECT_EQ(48271, static_cast<long>(copy));

  min_rand top(2147483646);
  EXPECT_LT(top.fvalue(), 1.0);
  EXPECT_GT(top.fvalue(), 0.9999999);
  // The largest state still advances inside 32 bits.
  EXPECT_GT(top(), 0);
}

}  // namespace minrand_test
