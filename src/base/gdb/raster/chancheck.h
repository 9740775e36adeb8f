// Checks of the channel lists and windows that processing tasks are given.
// Each reports a numbered parameter error naming the parameter (with the
// value and, where it helps, its 1-based position) and arms no error trap,
// so the error unwinds to the caller's.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

// Every one of |count| channels must exist in the file (error 21); a
// negative count also forbids repeats (error 102, at the first of two). An
// unknown handle is error 29 and a format without a driver record error 11.
ZYQ_API void CheckChan(FILE* fp, const char* name, const int* channels, int count);
// Expands a channel list in which a negative entry -b after an entry a
// stands for the channels from a to b (upward or downward) into output,
// and stores the number of channels in *outputCount. Errors: 11 for bad
// counts, limits or flag; 21 for 0 or a channel above highest; 105 for a
// range without a start; 6 past the output capacity; 102 for a repeat when
// noDuplicates is 1.
ZYQ_API void CheckChRange(const char* name, const int* channels, int count, int highest, int* output, int* outputCount,
                          int outputCapacity, int noDuplicates);
// Channels of a device of `highest` channels: 1..highest, no repeats.
ZYQ_API void CheckDvChan(const char* name, const int* channels, int count, int highest);
// A window {x, y, width, height} on a device of xSize by ySize: offsets
// inside the device (error 62), a width or height of 0 meaning "to the
// edge" (the window is changed), the window inside the device (error 133).
ZYQ_API void CheckDvWin(const char* name, int* window, int xSize, int ySize);
// The same for a window on a file, whose offsets may equal the size and
// whose window may be empty.
ZYQ_API void CheckWin(FILE* fp, const char* name, int* window);
