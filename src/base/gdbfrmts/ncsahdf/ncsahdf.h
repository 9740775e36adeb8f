// NCSA HDF raster files read without the HDF library (format 147, "HDF"):
// 8-bit raster images, plain or run-length compressed, or the scientific
// data sets of the old single-file interface, laid out for the raw engine
// from the file's own descriptor list; created files of either kind.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

struct GDBTestInfo;
struct ProjInfo_t;

enum { HDF_FORMAT = 147 };

// Where the decoder of one compressed channel stopped: the last line
// decoded and the line after it, each with the offset of its first code
// byte (-1 while unknown).
struct HDFRLEState_t {
  HDFRLEState_t* next = nullptr;
  int64_t offset = 0;  // of the compressed element
  int64_t end = 0;     // of the element
  int32_t lastLine = -1;
  int64_t lastOffset = -1;
  int32_t nextLine = -1;
  int64_t nextOffset = -1;
};

ZYQ_API void HDFRegister();
ZYQ_API int HDFTestOpen(const GDBTestInfo* probe);
ZYQ_API FILE* HDFOpen(const char* path, const char* access);
ZYQ_API FILE* HDFCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options);
ZYQ_API int HDFClose(FILE* fp);
ZYQ_API int HDFSegNext(FILE* fp, int layerType, int previous);
// The first descriptor of the open file `fp` with the tag (and the
// reference when it is 0 or more); -1 when none.
ZYQ_API int HDFFindDescriptor(FILE* fp, int tag, int reference);
ZYQ_API int HDFReadRLELine(FILE* fp, intptr_t state, int line, int pixels, void* buffer);
ZYQ_API int HDFPctIO(FILE* fp, int write, int segment, uint8_t* table768);
ZYQ_API int HDFProjectionIO(FILE* fp, int direction, ProjInfo_t* projection);
ZYQ_API int HDFChanDescIO(FILE* fp, int mode, int channel, char* text);
