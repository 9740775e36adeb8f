// NLAPS Data Format scenes (format 79, "NDF"): a text header of "KEY=value;" lines and one raw 8-bit band file per
// band beside it, read only, with the header as a text segment and the scene's corners as control points.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

struct GDBTestInfo;
struct GDBTextHandle;

enum { NDF_FORMAT = 79, NDF_POINTS = 5 };

ZYQ_API void NDFRegister();
ZYQ_API int NDFTestOpen(const GDBTestInfo* probe);
// Read only; null after a trapped error.
ZYQ_API FILE* NDFOpen(const char* path, const char* mode);
ZYQ_API int NDFClose(FILE* fp);
ZYQ_API int NDFByteChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer,
                          int bufferWidth, int bufferHeight, int listLength, const int* channels);
// Reads the five control points (or none); writing is error 20.
ZYQ_API int NDFGcpIO(FILE* fp, int mode, int segment, int* count, char* rasterGeosys, char* groundGeosys,
                     char* rasterElevationUnit, char* groundElevationUnit, int* ids, double* pixel, double* line,
                     double* rasterElevation, double* groundX, double* groundY, double* groundElevation);
// The header text, line by line.
ZYQ_API int NDFTextAccess(FILE* fp, GDBTextHandle* handle, const char* mode, int segment);
ZYQ_API int NDFTextRead(GDBTextHandle* handle, char* buffer, int size);
