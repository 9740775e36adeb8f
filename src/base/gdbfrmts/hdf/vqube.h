// Vector-quantised hyperspectral cubes in HDF-EOS files: a swath "VQube"
// holding an enciphered code book and a bit-packed index map, written and
// read by the hyperspectral library through these functions.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

struct VQubeInfo_t {
  int32_t nPixels = 0, nLines = 0;
  int32_t nNumVQChans = 0;
  int32_t* panVQChans = nullptr;  // owned
  FILE** papfVQChan = nullptr;    // owned, one reference each
  int32_t nNumExplChans = 0;
  int32_t* panExplChans = nullptr;
  FILE** papfExplChan = nullptr;
  int32_t nCodeVectors = 0;
  int32_t nDataType = 0;
  int32_t nReserved = 0;
  int32_t nBitsPerIndex = 0;
};

// A window: x offset, y offset, width, height.
ZYQ_API int VQubeCreate(const char* path, int pixels, int lines, int bands, int codeVectors, int dataType);
ZYQ_API int VQubePutCodeBook(const char* path, int codeVectors, int dataType, int bands, int storedBands,
                             const int* bandList, const void* values);
ZYQ_API int VQubePutIndexMap(const char* path, const int* window, int codeVectors, int pixels, int lines,
                             const uint16_t* indexes);
ZYQ_API int VQubeGetInfo(FILE* fp, VQubeInfo_t* info);
ZYQ_API int VQubeGetCodeBook(FILE* fp, void* output);
ZYQ_API int VQubeGetIndexMap(FILE* fp, const int* window, uint16_t* output);
ZYQ_API void VQubeCleanUp(VQubeInfo_t* info);
// Bits per index of a code book of `codeVectors`: ceil(log2), at least 1.
ZYQ_API int VQBitsPerIndex(int codeVectors);
