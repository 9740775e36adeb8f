// LAS 5.0 images (format 16, "LAS"): an ".img" of band-sequential samples and its ".ddr" data descriptor record in
// the byte order of the machine that wrote it; read through the raw engine, the descriptor's projection becoming
// the georeferencing. No files are created.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

struct GDBTestInfo;
struct ProjInfo_t;

enum { LAS_FORMAT = 16, LAS_DDR_SIZE = 512 };

ZYQ_API void LASRegister();
ZYQ_API int LASTestOpen(const GDBTestInfo* probe);
// The ".img" or the ".ddr" name of a pair; null after a trapped error.
ZYQ_API FILE* LASOpen(const char* path, const char* mode);
ZYQ_API int LASClose(FILE* fp);
// Mode 0 reads; a write changes nothing. The projection kind, -1 after a
// trapped error.
ZYQ_API int LASProjectionIO(FILE* fp, int mode, ProjInfo_t* projection);
