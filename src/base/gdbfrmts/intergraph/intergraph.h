// Intergraph rasters: grey and single-band files (format 11, "COT") and colour files (format 10, "RGB"), a header
// of 512-byte blocks, least significant byte first, then raw, run-length encoded or tiled pixels; read and
// created, the header's transformation matrix giving the georeferencing.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

struct GDBTestInfo;
struct ProjInfo_t;

enum { NDB_COT_FORMAT = 11, NDB_RGB_FORMAT = 10, NDB_BLOCK = 512 };

ZYQ_API void NDBRegister();
ZYQ_API void NDBRGBRegister();
ZYQ_API int NDBTestOpen(const GDBTestInfo* probe);
// Null for a name without ".cot" or ".rgb", or after a trapped error.
ZYQ_API FILE* NDBOpen(const char* path, const char* mode);
// One or three channels; null after a trapped error.
ZYQ_API FILE* NDBCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options);
ZYQ_API int NDBClose(FILE* fp);
// Mode 1 writes (stored at close), else reads; the projection kind, -1
// after a trapped error.
ZYQ_API int NDBProjectionIO(FILE* fp, int mode, ProjInfo_t* projection);
// Line reader of run-length encoded colour files.
ZYQ_API int NDBReadRLELine(FILE* fp, intptr_t channel, int line, int count, void* buffer);
// Block reader of tiled files: 1, or 0 for an absent tile.
ZYQ_API int NDBReadTile(FILE* fp, intptr_t channel, int column, int row, void* buffer);
