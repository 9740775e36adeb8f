// The description of a vector-quantised cube (code book and index map) as
// a hyperspectral data set keeps it beside its bands.
//
// The base library has no cube driver yet: every file reads as one
// without vector-quantised channels, and creating a cube fails.
#pragma once

#include <cstdint>
#include <cstdio>

struct VQubeInfo_t {
  int32_t nPixels, nLines;
  int32_t nNumVQChans;
  int32_t* panVQChans;  // one-based channel numbers
  FILE** papfVQChan;
  int32_t nNumExplChans;
  int32_t* panExplChans;
  FILE** papfExplChan;
  int32_t nCodeVectors;
  int32_t nDataType;  // 1 8U, 2 16S, 3 16U, 4 32R
  int32_t nReserved;
  int32_t nBitsPerIndex;
};
