// The record of a rational function sensor model: ratios of cubic
// polynomials in normalised ground coordinates give image sample and line.
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

struct ProjInfo_t;

struct ZYQ_API RFInfo {
  int32_t flag;         // 1 after allocation; kept as "0" or "1"
  int32_t dsNumber;     // the number after "DS" in a segment; 1 after allocation
  int32_t terms;        // polynomial terms in use
  int32_t imagePixels;  // size of the image the model describes
  int32_t imageLines;
  double* sampleNumerator;  // max(terms, 20) coefficients each
  double* sampleDenominator;
  double* lineNumerator;
  double* lineDenominator;
  // x offset, x scale, y offset, y scale, height offset, height scale;
  // sample offset, sample scale, line offset, line scale; sample shift,
  // two further sample corrections, line shift, two further line
  // corrections (the last six 0 after allocation).
  double parameters[16];
  char* geosys;  // 16 characters and a terminator
  ProjInfo_t* projection;
};
typedef RFInfo GDBRFInfo;

// A new record for `terms` terms (or the given one, filled anew): flag and
// DS number 1, zero coefficients, an empty georeferencing text and an
// empty projection. What a given record held before is not released.
ZYQ_API RFInfo* RFAllocate(RFInfo* record, int terms);
// Frees the projection, the georeferencing text, the coefficient arrays
// and the record. Null is allowed.
ZYQ_API void RFDeallocate(RFInfo* record);
