// MEM DEM elevation files (format 56, "MEM"): a header line giving the grid size and its geographic bounds in
// degrees, minutes and seconds, then one text line per row of 5-character elevations; read as one 16-bit signed
// channel in longitude and latitude.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

struct GDBTestInfo;

enum { MEM_DEM_FORMAT = 56 };

ZYQ_API void MEMRegister();
ZYQ_API int MEMTestOpen(const GDBTestInfo* probe);
// Always opened for reading; null after a trapped error.
ZYQ_API FILE* MEMOpen(const char* path, const char* mode);
ZYQ_API int MEMClose(FILE* fp);
// Mode 0 reads "LONG" georeferencing from the bounds; a write changes
// nothing. The projection kind, -1 after a trapped error.
ZYQ_API int MEMGeorefIO(FILE* fp, int mode, char* units, double* xOrigin, double* xSize, double* yOrigin,
                        double* ySize);
// The function channel's line reader.
ZYQ_API int MEMReadLine(FILE* fp, intptr_t data, int line, int count, void* buffer);
