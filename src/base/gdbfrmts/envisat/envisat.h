// Envisat MERIS, AATSR and ASAR products (format 170, "ESI"), read only: the measurement data sets as channels
// on the raw image engine, with the headers as metadata and the tie points as ground control points.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

typedef char** StringList;
struct GDBTestInfo;

enum { ESI_FORMAT = 170, ESI_MAX_GCPS = 256 };

ZYQ_API void ESIRegister();
ZYQ_API int ESITestOpen(const GDBTestInfo* probe);
// "r" only; null after a trapped error.
ZYQ_API FILE* ESIOpen(const char* path, const char* mode);
ZYQ_API int ESIClose(FILE* fp);
// Window reads of the listed channels: 1, or 0 after a short read (the
// buffer keeps the lines read before it).
ZYQ_API int ESIByteChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer,
                          int bufferWidth, int bufferHeight, int listLength, const int* channels);
ZYQ_API int ESIIntChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, int32_t* buffer,
                         int bufferWidth, int bufferHeight, int listLength, const int* channels);
// Reading gives the channel's measurement data set name; writing does
// nothing. Answers 1.
ZYQ_API int ESIChanDescIO(FILE* fp, int func, int channel, char* text);
ZYQ_API StringList ESIMetaDataIO(FILE* fp, int func, int layerType, int object, StringList list);
// Reads segment 1: with fewer places than points (*count on entry) only
// the count; else at most 256 points, evenly chosen from more.
ZYQ_API int ESIGcpIO(FILE* fp, int func, int segment, int* count, char* rasterGeosys, char* groundGeosys,
                     char* rasterElevationUnit, char* groundElevationUnit, int* ids, double* pixel, double* line,
                     double* rasterElevation, double* groundX, double* groundY, double* groundElevation);
ZYQ_API int ESISegNext(FILE* fp, int layerType, int previous);
