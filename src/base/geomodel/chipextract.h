// Filling and sifting the image-chip database for automatic ground
// control: a grid of chips cut from a georeferenced image, chips of a date,
// and chips too flat or too damaged to correlate.
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

struct CDBChipPointer;

// Told the fraction done; 1.1 marks the end.
typedef void (*HVProgressFunc)(double fraction);

// Cuts a grid of about `wanted` chips of chipWidth x chipHeight from the
// window of the image's channels (x offset, y offset, width, height) and
// stores each in the chip database with its ground position (and the DEM's
// elevation there when a DEM is given). With skipNoData a chip holding a
// channel's no-data value is left out. Answers the number stored and the
// -1-ended list of their numbers in *chips (free()); -1 and null after a
// trapped error; 0 when the window holds no whole chip.
ZYQ_API int HVChipExtract(FILE* image, const int* channels, int channelCount, const double* noData, int skipNoData,
                          int* window, int wanted, int chipWidth, int chipHeight, int unused, FILE* database,
                          const char* source1, const char* source2, int value1, int value2, FILE* dem, int demChannel,
                          int** chips, HVProgressFunc progress);
// The candidates (a -1-ended list, freed here) whose date text matches the
// pattern, as a new -1-ended list.
ZYQ_API int* HVDateSearch(CDBChipPointer** pointers, int* candidates, const char* pattern);
// Widens the box to hold (x, y).
ZYQ_API void HVDetermineCorners(double x, double y, double* minX, double* maxX, double* maxY, double* minY);
// The variance of the chip's pixels in the channel, or -1 for a chip with
// more than 10 zero pixels or more than floor(n * limits[1]) pixels above
// limits[0]. -1 after a trapped error.
ZYQ_API double HVCalcVariance(FILE* database, int chip, int channel, const double* limits);
// One flag per chip (1 good, 0 not) by the rule: 0 variance at least the
// threshold; 1 not among the lowest threshold percent; 2 variance at least
// the mean less threshold standard deviations; others all good. A new
// array (free()), null after a trapped error.
ZYQ_API int* HVCheckGoodness(FILE* database, int channel, const int* chips, int count, double threshold, int rule,
                             const double* limits, HVProgressFunc progress);
