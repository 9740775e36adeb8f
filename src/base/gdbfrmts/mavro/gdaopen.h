// The map driver (format 76, "GDA"): a map opens read-only with its
// georeferencing, its raster covers as channels, its colour tables and
// lookup tables.
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

struct GDBTestInfo;
struct ProjInfo_t;

enum { GDA_FORMAT = 76 };

ZYQ_API void GDARegister();
int GDATestFile(const GDBTestInfo* probe);
FILE* GDAOpen(const char* path, const char* mode);
int GDAClose(FILE* fp);
// The earth model a datum number reads as, "E000" when the table has none.
const char* GDADatumModel(int datum);
// The datum number an earth model writes as, 2 when the table has none.
int GDADatumNumber(const char* model);
