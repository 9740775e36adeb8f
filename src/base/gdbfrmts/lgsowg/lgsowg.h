// LGSOWG imagery files (format 100, "LIM"), read only: a file descriptor record and one image record per channel
// and line, laid out for the raw engine, with a UTM georeferencing taken from a leader file beside it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/proj/projinfo.h"
#include "platform/export/zyqapi.h"

struct GDBTestInfo;

enum { LGSOWG_FORMAT = 100 };

// One open imagery file, in the driver's list.
struct LIMInfo_t {
  LIMInfo_t* next = nullptr;
  FILE* handle = nullptr;
  int32_t recordLength = 0;
  int64_t firstPixel = 0;  // descriptor length + record header + prefix
  int32_t recordsPerLine = 0;
  int32_t dataBytes = 0;  // pixel bytes held by one image record
  int32_t sampleBytes = 0;
  int32_t groupBytes = 0;  // bytes of one pixel: both parts of a complex value
  int32_t byteOrder = 0;   // the raw engine's flag: 1 least significant byte first
  ProjInfo_t projection{};
};

ZYQ_API void LIMRegister();
ZYQ_API int LIMTestOpen(const GDBTestInfo* probe);
// Read only; null after a trapped error.
ZYQ_API FILE* LIMOpen(const char* path, const char* mode);
ZYQ_API int LIMClose(FILE* fp);
// Function 0 copies the georeferencing; writing is not offered. Answers the
// kind of the caller's projection.
ZYQ_API int LIMProjectionIO(FILE* fp, int function, ProjInfo_t* projection);
