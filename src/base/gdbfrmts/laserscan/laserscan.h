// The Laser-Scan raster driver (format 37): "LSLI" files of 8-bit grey,
// colour-table, run-length compressed, 24-bit colour or 1-bit bitmap
// layouts, read, updated and created; colour tables in a ".pal" file
// beside the image.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>
#include <vector>

typedef char** StringList;
struct GDBTestInfo;

enum { LSC_FORMAT = 37 };

ZYQ_API void LSCRegister();
ZYQ_API int LSCTestOpen(const GDBTestInfo* probe);
ZYQ_API FILE* LSCOpen(const char* path, const char* access);
ZYQ_API int LSCClose(FILE* fp);
// Writes the header of a new file of the type (2, 3, 4, 5 or 7) and opens
// it for update.
ZYQ_API FILE* LSCCreate(const char* path, int pixels, int lines, int type);
ZYQ_API FILE* LSCCreateFromOptions(const char* path, int pixels, int lines, int channels, int dataType,
                                   const char* options);
ZYQ_API int LSCSegNext(FILE* fp, int layerType, int previous);
ZYQ_API int LSCPctIO(FILE* fp, int mode, int segment, uint8_t* table768);
ZYQ_API int LSCReadLine(FILE* fp, intptr_t data, int line, int pixels, void* buffer);
ZYQ_API int LSCWriteLine(FILE* fp, intptr_t data, int line, int pixels, void* buffer);
ZYQ_API StringList LSCCreateOptions();
ZYQ_API StringList LSCCreateOptionValues(const char* keyword);
ZYQ_API const char* LSCCreateOptionDefault(const char* keyword);

// One compressed line: (value, run) pairs of at most 255, a value of 255
// written as 254, and the end pair (255, 1).
ZYQ_API std::vector<uint8_t> LSCEncodeLine(const uint8_t* values, int pixels);
