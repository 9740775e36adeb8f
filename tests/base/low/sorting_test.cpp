/*
 * Checks the sort routine and its helpers against std::sort or against values worked out by hand.
 * ZYQ_qsort gets an untyped array, a count, an element size and a comparison function, so a wrong
 * size or a comparison with the wrong sign shows up as a misplaced element. Inputs come from a
 * fixed seed or plain arithmetic, so a failing case repeats on the next run.
 */
#include "base/low/sorting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace sorting_test {

namespace {

// Only the key decides the order. The payload repeats the key in its bytes, so an element that was
// moved in part can be told from one moved whole.
struct Wide {
  int key;
  char payload[300];  // wider than the sort's stack buffer
};

int WideCompare(const void* a, const void* b) {
  return IntCompare(&static_cast<const Wide*>(a)->key, &static_cast<const Wide*>(b)->key);
}

TEST(ZyqQsortTest, SortsEveryShape) {
  std::mt19937 rng(7);
  for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 10, 33, 100, 1000, 5001}) {
    for (int shape = 0; shape < 5; ++shape) {
      // For n = 0 the vector is empty and data() may be null, so the sort has to accept a zero
      // count.
      std::vector<int> v(n);
      for (int i = 0; i < n; ++i) {
        switch (shape) {
          case 0:
            v[i] = static_cast<int>(rng());
            break;  // random, full range
          case 1:
            v[i] = i;
            break;  // sorted
          case 2:
            v[i] = n - i;
            break;  // reversed
          case 3:
            v[i] = static_cast<int>(rng() % 3);
            break;  // many duplicates
          default:
            v[i] = 42;
            break;  // all equal
        }
      }
      std::vector<int> want = v;
      std::sort(want.begin(), want.end());
      ZYQ_qsort(v.data(), v.size(), sizeof(int), IntCompare);
      EXPECT_EQ(v, want) << "n=" << n << " shape=" << shape;
    }
  }
}

TEST(ZyqQsortTest, WideElementsMoveWhole) {
  std::vector<Wide> v(50);
  for (int i = 0; i < 50; ++i) {
    // 37 and 50 share no factor, so the keys are a permutation of 0 to 49 (0, 37, 24, 11 and so
    // on) and sorted element i must hold key i.
    v[i].key = (i * 37) % 50;
    std::memset(v[i].payload, v[i].key, sizeof v[i].payload);
  }
  ZYQ_qsort(v.data(), v.size(), sizeof(Wide), WideCompare);
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(v[i].key, i);
    EXPECT_EQ(v[i].payload[0], i);
    EXPECT_EQ(v[i].payload[299], i);
  }
}

TEST(SortHelpersTest, ComparisonsKeepTheirSign) {
  int big = INT_MAX, small = INT_MIN, zero = 0;
  EXPECT_GT(IntCompareFast(&big, &small), 0);
  EXPECT_LT(IntCompareFast(&small, &big), 0);
  EXPECT_LT(IntCompareFast(&small, &zero), 0);
  int a = 7, b = 3;
  // A difference that fits in an int comes back as it is, 7 - 3 = 4, while IntCompare answers only
  // -1, 0 or 1.
  EXPECT_EQ(IntCompareFast(&a, &b), 4);
  EXPECT_EQ(IntCompare(&big, &small), 1);
  EXPECT_EQ(IntCompare(&small, &big), -1);
  EXPECT_EQ(IntCompare(&a, &a), 0);
  double x = 1.5, y = -2.0;
  EXPECT_EQ(DoubleCompare(&x, &y), 1);
  EXPECT_EQ(DoubleCompare(&y, &x), -1);
  EXPECT_EQ(DoubleCompare(&x, &x), 0);

  // A comparison that overflowed would sort these wrongly.
  std::vector<int> v = {INT_MAX, -5, INT_MIN, 0, INT_MAX - 1, INT_MIN + 1};
  ZYQ_qsort(v.data(), v.size(), sizeof(int), IntCompareFast);
  EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
}

TEST(SortHelpersTest, ArraysAndSearch) {
  int ints[] = {5, -1, 3, 3, 0};
  int* copy = SortIntArrayCopy(ints, 5);
  EXPECT_EQ(std::vector<int>(copy, copy + 5), (std::vector<int>{-1, 0, 3, 3, 5}));
  EXPECT_EQ(ints[0], 5);  // the original is untouched
  std::free(copy);
  SortIntArray(ints, 5);
  EXPECT_TRUE(std::is_sorted(ints, ints + 5));

  double d[] = {2.5, -1.0, 0.0};
  SortDoubleArray(d, 3);
  EXPECT_EQ(d[0], -1.0);
  EXPECT_EQ(d[2], 2.5);

  EXPECT_EQ(BinarySearchIntArray(1, nullptr, 0), -1);
  const int sorted[] = {-4, 0, 2, 9, 11};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(BinarySearchIntArray(sorted[i], sorted, 5), i);
  // 3 falls between 2 and 9, 12 lies past the end and -5 before the start.
  EXPECT_EQ(BinarySearchIntArray(3, sorted, 5), -1);
  EXPECT_EQ(BinarySearchIntArray(12, sorted, 5), -1);
  EXPECT_EQ(BinarySearchIntArray(-5, sorted, 5), -1);
}

}  // namespace

}  // namespace sorting_test
