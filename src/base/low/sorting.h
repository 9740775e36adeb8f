// Sorting and searching of arrays.
#pragma once

#include <cstddef>

typedef int (*ZYQCompareFn)(const void* a, const void* b);

// In-place, not stable. The comparison takes two element addresses and
// returns negative, 0 or positive.
void ZYQ_qsort(void* base, size_t count, size_t width, ZYQCompareFn compare);

// -1, 0 or 1 for the ints or doubles at the two addresses.
int IntCompare(const void* a, const void* b);
int DoubleCompare(const void* a, const void* b);
// a - b, clamped to the int range so that the sign is always right.
int IntCompareFast(const void* a, const void* b);

void SortIntArray(int* array, int count);
void SortDoubleArray(double* array, int count);
// A sorted heap copy (freed with free()).
int* SortIntArrayCopy(const int* array, int count);
// An index of the ascending array that holds the value, or -1.
int BinarySearchIntArray(int value, const int* array, int count);
