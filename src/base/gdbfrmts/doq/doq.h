// USGS digital orthophoto quadrangles, read only: the keyword header of 80-byte text records (format 101, "DO2")
// with its keywords offered as metadata, and the older fixed-field header of four image-line records (format 22,
// "DOQ"); both 8-bit rasters behind their header, georeferenced from it.
#pragma once

#include <cstdio>

#include "base/low/stringlist.h"
#include "platform/export/zyqapi.h"

struct GDBInfo_s;
struct GDBTestInfo;
struct ProjInfo_t;

enum { DOQ_FORMAT = 22, DO2_FORMAT = 101 };

// The new driver records, null when the format is registered already.
ZYQ_API GDBInfo_s* DO2Register();
ZYQ_API GDBInfo_s* DOQRegister();

ZYQ_API int DO2TestOpen(const GDBTestInfo* probe);
// Null after a trapped error (-1 without "SAMPLES_AND_LINES").
ZYQ_API FILE* DO2Open(const char* path, const char* mode);
ZYQ_API int DO2Close(FILE* fp);
// Read only: the system, the origin and the resolution of the header.
ZYQ_API int DO2ProjectionIO(FILE* fp, int function, ProjInfo_t* projection);
// Reads add one "DOQ_" entry per header keyword; writes never reach the
// header.
ZYQ_API StringList DO2MetaDataIO(FILE* fp, int mode, int layerType, int index, StringList list);

ZYQ_API int DOQTestOpen(const GDBTestInfo* probe);
// Null, quietly, when the header's fields are out of range; after a
// trapped error for elevation data or a mode other than reading.
ZYQ_API FILE* DOQOpen(const char* path, const char* mode);
ZYQ_API int DOQClose(FILE* fp);
ZYQ_API int DOQGeorefIO(FILE* fp, int function, char* units, double* upperLeftX, double* pixelWidth, double* upperLeftY,
                        double* pixelHeight);
