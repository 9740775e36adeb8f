// ORBIMAGE SeaWiFS scenes (format 97, "ORB"), read only: the fixed-record level 1B (8 bands) and level 2A
// (9 bands) products of 16-bit samples, with the "LEADER" side file's scene metadata and the "ANNOTATION" side
// file's tie points as one segment of ground control points.
#pragma once

#include <cstdio>

#include "base/low/stringlist.h"
#include "platform/export/zyqapi.h"

struct GDBTestInfo;

enum { ORBIMAGE_FORMAT = 97 };

ZYQ_API void ORBRegister();
ZYQ_API int ORBTestOpen(const GDBTestInfo* probe);
// Null after a trapped error (43 for a mode other than reading).
ZYQ_API FILE* ORBOpen(const char* path, const char* mode);
ZYQ_API int ORBClose(FILE* fp);
ZYQ_API StringList ORBMetaDataIO(FILE* fp, int mode, int layerType, int index, StringList list);
ZYQ_API int ORBGcpIO(FILE* fp, int mode, int segment, int* count, char* rasterGeosys, char* groundGeosys,
                     char* rasterElevationUnit, char* groundElevationUnit, int* ids, double* pixel, double* line,
                     double* rasterElevation, double* groundX, double* groundY, double* groundElevation);
