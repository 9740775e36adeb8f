// What the drivers of read-only header formats share for their segments: a few control points handed out in the
// arrays of the GCP slot, and the text access of a header read from its start, line by line.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct GDBTextHandle;

// Points kept by a driver, in four parallel arrays.
struct HeaderPoints {
  int count;
  const double *pixel, *line, *x, *y;
  const char* groundGeosys;
};

// Fills the GCP slot's outputs (any may be null): the count, "PIXEL" and
// the ground system as units, "METER" elevation units, ids from 1 and zero
// elevations.
void CopyHeaderPoints(const HeaderPoints& points, int* count, char* rasterGeosys, char* groundGeosys,
                      char* rasterElevationUnit, char* groundElevationUnit, int* ids, double* pixel, double* line,
                      double* rasterElevation, double* groundX, double* groundY, double* groundElevation);

// Readies a text handle for reading the header from its start; an access
// other than "r" (any case) is error 43, a missing handle error 11.
void ReadHeaderTextHandle(FILE* fp, GDBTextHandle* handle, const char* mode, int segment);

// The next kept header line into the buffer (at most size - 1 characters
// and a terminator): 1, or 0 past the last line.
int ReadKeptLine(const std::vector<std::string>& lines, GDBTextHandle* handle, char* buffer, int size);
