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
// The window (x, y, width, height) of the georeferenced image that the raw
// scene covers, widened by half the chip extents (degrees of longitude and
// latitude): 1, or 0 when they do not overlap or the orbit cannot be read.
// The raw scene is placed by its orbit segment (above 0), its GCP segment
// (the negated number below 0) or its own georeferencing (0); date gets
// the first two numbers of the orbit's acquisition date (0, 0 without).
// A raw scene whose system has no longitude and latitude is error -1.
ZYQ_API int HVFindOverlap(FILE* raw, int modelSegment, FILE* image, float chipLongitudes, float chipLatitudes,
                          int* window, int* date);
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
