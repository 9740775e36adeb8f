// The Arc/Info Generate driver (format 12, "AGE"): text files of one
// vector segment of points or of lines, read and appended through the
// record-block interface.
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

struct GDBTestInfo;
struct GDBVecInfo;

enum { AGE_FORMAT = 12 };

// What AGEReadToken makes of a line.
enum {
  AGE_TOKEN_POINT = 1,   // an id, x and y
  AGE_TOKEN_VERTEX = 2,  // x and y of a line
  AGE_TOKEN_BAD = 3,     // anything else
  AGE_TOKEN_EOF = 4,     // the end of the file
  AGE_TOKEN_END = 5,     // a line holding "END"
  AGE_TOKEN_LINE_ID = 6  // the id that starts a line
};

// Reserves format 12 and fills its record; nothing when it is taken.
ZYQ_API void AGERegister();
ZYQ_API int AGETestOpen(const GDBTestInfo* probe);
// Opens a Generate file for reading ("r") or appending ("r+"): null
// after a trapped error.
ZYQ_API FILE* AGEOpen(const char* path, const char* mode);
// A new file holding only "END", open for appending; null when the path
// exists or after a trapped error.
ZYQ_API FILE* AGECreate(const char* path);
ZYQ_API int AGEClose(FILE* fp);
// The next line of the current file classified (AGE_TOKEN_...), its id
// and coordinates.
ZYQ_API int AGEReadToken(int* id, double* x, double* y);
ZYQ_API int AGEVectorInfo(FILE* fp, int mode, int segment, GDBVecInfo* info);
ZYQ_API int AGEVectorIO(GDBVecInfo* info, int mode, int first, int count, int* vertexCounts, int* types, int* values,
                        int* ids, double** vertexPointers, double* vertexBuffer, int capacity);
