// Sorting and searching of arrays.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstddef>

typedef int (*ZYQCompareFn)(const void* a, const void* b);

// In-place, not stable. The comparison takes two element addresses and
// returns negative, 0 or positive.
ZYQ_API void ZYQ_qsort(void* base, size_t count, size_t width, ZYQCompareFn compare);

// -1, 0 or 1 for the ints or doubles at the two addresses.
ZYQ_API int IntCompare(const void* a, const void* b);
ZYQ_API int DoubleCompare(const void* a, const void* b);
// a - b, clamped to the int range so that the sign is always right.
ZYQ_API int IntCompareFast(const void* a, const void* b);

ZYQ_API void SortIntArray(int* array, int count);
ZYQ_API void SortDoubleArray(double* array, int count);
// A sorted heap copy (freed with free()).
ZYQ_API int* SortIntArrayCopy(const int* array, int count);
// An index of the ascending array that holds the value, or -1.
ZYQ_API int BinarySearchIntArray(int value, const int* array, int count);
