// Arc/Info ASCII grids (format 47, "GRD"): a short text header and the cells as decimal numbers row after row,
// opened as one channel read through the driver's row functions, updated when the driver wrote the file, and
// created; the georeferencing from the header and the "prj" side file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/export/zyqapi.h"

struct GDBInfo_s;
struct GDBTestInfo;
struct ProjInfo_t;

enum { AIGRID_FORMAT = 47 };

ZYQ_API void GRDRegister();
ZYQ_API int GRDTestOpen(const GDBTestInfo* probe);
// Null after a trapped error (177 when not a grid, 19 for update of a file
// this driver did not write).
ZYQ_API FILE* GRDOpen(const char* path, const char* mode);
ZYQ_API int GRDClose(FILE* fp);
// A new grid of one channel, every row zero until written; null after a
// trapped error.
ZYQ_API FILE* GRDCreate(const char* path, int columns, int rows, int channels, int dataType, const char* options);
ZYQ_API int GRDProjectionIO(FILE* fp, int function, ProjInfo_t* projection);
// The function channel's row functions: 16-bit integers for types 2 and 3,
// 32-bit floats for type 4.
ZYQ_API int GRDReadRow(FILE* fp, intptr_t value, int row, int count, void* destination);
ZYQ_API int GRDWriteRow(FILE* fp, intptr_t value, int row, int count, void* source);
