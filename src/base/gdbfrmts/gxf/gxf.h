// Grid exchange files (format 54, "GXF"): keyword records, each "#NAME" on
// a line with its value on the next (or in fixed-length records), then a
// grid of text numbers, seen as one 32-bit real channel. Existing files
// are read only; a created file is written row by row.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

struct GDBTestInfo;
struct ProjInfo_t;

enum { GXF_FORMAT = 54, GXF_CREATED_HEADER_SIZE = 276 };

// Reserves format 54 and fills its record; calling it again changes nothing.
ZYQ_API void GXFRegister();

ZYQ_API int GXFTestOpen(const GDBTestInfo* probe);
// Modes "r" and, for a file whose grid is still empty, "r+"; null after a
// trapped error.
ZYQ_API FILE* GXFOpen(const char* path, const char* mode);
// 0, or -1 after a trapped error.
ZYQ_API int GXFClose(FILE* fp);
// A header of 276 bytes and no rows; the data type and options are not
// used. The new file is open for update; null after a trapped error.
ZYQ_API FILE* GXFCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options);
// 0, or -1 after a trapped error.
ZYQ_API int GXFProjectionIO(FILE* fp, int mode, ProjInfo_t* projection);
// The title; 1, or 0 after a trapped error.
ZYQ_API int GXFChanDescIO(FILE* fp, int mode, int channel, char* text);
// The function channel's line transfers: `count` reals of image line
// `line`.
ZYQ_API int GXFReadLine(FILE* fp, intptr_t data, int line, int count, void* buffer);
ZYQ_API int GXFWriteLine(FILE* fp, intptr_t data, int line, int count, void* buffer);
