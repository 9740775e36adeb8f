// A quicksort of elements of any width (median-of-three pivots, the smaller side by recursion, short segments left)
// finished by one insertion pass, the int and double comparisons and sorts, and a binary search of int arrays.
#include "base/low/sorting.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Segments of up to this many elements are left to the final insertion sort.
constexpr size_t kInsertionLimit = 4;
// Segments of at least this many elements take the median of three as pivot.
constexpr size_t kMedianLimit = 6;

struct SortContext {
  char* base;
  size_t width;
  ZYQCompareFn compare;

  char* at(size_t i) const { return base + i * width; }
  int cmp(size_t i, size_t j) const { return compare(at(i), at(j)); }

  void swap(size_t i, size_t j) const {
    if (i == j) return;
    char* a = at(i);
    char* b = at(j);
    // Fixed-size copies compile to plain moves; most elements are 4 or 8
    // bytes wide (ints, doubles, pointers).
    if (width == 8) return SwapBytes<8>(a, b);
    if (width == 4) return SwapBytes<4>(a, b);
    size_t k = 0;
    for (; k + 8 <= width; k += 8) SwapBytes<8>(a + k, b + k);
    for (; k < width; ++k) SwapBytes<1>(a + k, b + k);
  }

  template <size_t N>
  static void SwapBytes(char* a, char* b) {
    char t[N];
    std::memcpy(t, a, N);
    std::memcpy(a, b, N);
    std::memcpy(b, t, N);
  }
};

// Partitions the segment of n elements starting at lo around its middle
// element (the median of first, middle and last for larger segments), sorts
// the smaller side by recursion and goes on with the larger one. Sides of
// kInsertionLimit elements or fewer stay as they are.
void QuickSortPartition(const SortContext& c, size_t lo, size_t n) {
  while (n > kInsertionLimit) {
    size_t hi = lo + n - 1;
    size_t mid = lo + n / 2;
    if (n >= kMedianLimit) {
      size_t m = mid;
      if (c.cmp(lo, mid) > 0) {
        if (c.cmp(mid, hi) > 0)
          m = mid;
        else
          m = c.cmp(lo, hi) > 0 ? hi : lo;
      } else {
        if (c.cmp(mid, hi) <= 0)
          m = mid;
        else
          m = c.cmp(lo, hi) > 0 ? lo : hi;
      }
      c.swap(m, mid);
    }
    // The pivot waits at lo while the rest is split; scans stop on equal
    // keys so runs of duplicates split evenly.
    c.swap(lo, mid);
    size_t i = lo, j = hi + 1;
    for (;;) {
      while (++i < hi && c.cmp(i, lo) < 0) {
      }
      while (--j > lo && c.cmp(lo, j) < 0) {
      }
      if (i >= j) break;
      c.swap(i, j);
    }
    c.swap(lo, j);
    size_t left = j - lo;
    size_t right = hi - j;
    if (left <= right) {
      if (left > kInsertionLimit) QuickSortPartition(c, lo, left);
      lo = j + 1;
      n = right;
    } else {
      if (right > kInsertionLimit) QuickSortPartition(c, j + 1, right);
      n = left;
    }
  }
}

}  // namespace

void ZYQ_qsort(void* base, size_t count, size_t width, ZYQCompareFn compare) {
  if (!base || count < 2 || width == 0) return;
  SortContext c{static_cast<char*>(base), width, compare};
  if (count > kInsertionLimit) QuickSortPartition(c, 0, count);

  // After partitioning, the smallest element lies among the first few.
  size_t first = count < kInsertionLimit ? count : kInsertionLimit;
  size_t smallest = 0;
  for (size_t i = 1; i < first; ++i)
    if (c.cmp(smallest, i) > 0) smallest = i;
  c.swap(0, smallest);

  char small[256];
  std::vector<char> large;
  char* hold = small;
  if (width > sizeof small) {
    large.resize(width);
    hold = large.data();
  }
  for (size_t i = 1; i < count; ++i) {
    std::memcpy(hold, c.at(i), width);
    size_t j = i;
    while (j > 0 && compare(c.at(j - 1), hold) > 0) --j;
    if (j != i) {
      std::memmove(c.at(j + 1), c.at(j), (i - j) * width);
      std::memcpy(c.at(j), hold, width);
    }
  }
}

int IntCompare(const void* a, const void* b) {
  int x = *static_cast<const int*>(a);
  int y = *static_cast<const int*>(b);
  return (x > y) - (x < y);
}

int DoubleCompare(const void* a, const void* b) {
  double x = *static_cast<const double*>(a);
  double y = *static_cast<const double*>(b);
  return (x > y) - (x < y);
}

int IntCompareFast(const void* a, const void* b) {
  int64_t d = static_cast<int64_t>(*static_cast<const int*>(a)) - *static_cast<const int*>(b);
  if (d > INT_MAX) return INT_MAX;
  if (d < INT_MIN) return INT_MIN;
  return static_cast<int>(d);
}

void SortIntArray(int* array, int count) {
  if (count > 1) ZYQ_qsort(array, static_cast<size_t>(count), sizeof(int), IntCompare);
}

void SortDoubleArray(double* array, int count) {
  if (count > 1) ZYQ_qsort(array, static_cast<size_t>(count), sizeof(double), DoubleCompare);
}

int* SortIntArrayCopy(const int* array, int count) {
  size_t n = count > 0 ? static_cast<size_t>(count) : 0;
  int* copy = static_cast<int*>(std::malloc((n ? n : 1) * sizeof(int)));
  if (n) std::memcpy(copy, array, n * sizeof(int));
  SortIntArray(copy, count);
  return copy;
}

int BinarySearchIntArray(int value, const int* array, int count) {
  int lo = 0, hi = count - 1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    if (array[mid] < value)
      lo = mid + 1;
    else if (array[mid] > value)
      hi = mid - 1;
    else
      return mid;
  }
  return -1;
}
