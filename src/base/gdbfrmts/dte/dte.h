// Two read-only terrain grids: the GDE digital terrain model (format 87, "DTE"), a ".dth" text header beside a
// ".dte" grid of 32-bit reals with the header offered as a text segment, and the Laser-Scan DTI file (format 42,
// "DTI"), 8-bit values stored column by column and served line by line from a row cache.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/export/zyqapi.h"

struct GDBInfo_s;
struct GDBTestInfo;
struct GDBTextHandle;
struct ProjInfo_t;

enum { GDE_DTM_FORMAT = 87, LASERSCAN_DTI_FORMAT = 42 };

// The new driver records, null when the format is registered already.
ZYQ_API GDBInfo_s* DTERegister();
ZYQ_API GDBInfo_s* DTIRegister();

// 1 when the path ends in ".dte" or ".dth" (any case), giving the grid's
// and the header's names (each output may be null; the caller frees them
// with free()); else 0.
ZYQ_API int DTEFileNames(const char* path, char** gridName, char** headerName);
ZYQ_API int DTETestOpen(const GDBTestInfo* probe);
// The grid's handle, for either name; null after a trapped error.
ZYQ_API FILE* DTEOpen(const char* path, const char* mode);
ZYQ_API int DTEClose(FILE* fp);
ZYQ_API int DTEProjectionIO(FILE* fp, int function, ProjInfo_t* projection);
// The header is text segment 1 (type 140).
ZYQ_API int DTESegNext(FILE* fp, int layerType, int previous);
ZYQ_API int DTETextAccess(FILE* fp, GDBTextHandle* handle, const char* access, int segment);
ZYQ_API int DTETextRead(GDBTextHandle* handle, char* buffer, int size);

ZYQ_API int DTITestOpen(const GDBTestInfo* probe);
ZYQ_API FILE* DTIOpen(const char* path, const char* mode);
ZYQ_API int DTIClose(FILE* fp);
// The function channel's line reader: line 0 is the northern row.
ZYQ_API int DTIReadScanline(FILE* fp, intptr_t context, int line, int pixels, void* destination);
