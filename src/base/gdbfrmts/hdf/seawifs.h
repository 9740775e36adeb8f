// SeaWiFS level-1A HRPT scenes in HDF4 files (format 2, "SWF"), read only, through the HDF4 libraries bound by
// name: the eight bands of "l1a_data" as 16-bit channels, the scene's global attributes as metadata, and the
// scan lines' geolocation as a segment of ground control points.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/low/stringlist.h"
#include "platform/export/zyqapi.h"

struct GDBInfo_s;
struct GDBTestInfo;

enum { SEAWIFS_FORMAT = 2 };

// The driver record, or null (the format taken, or the libraries missing).
ZYQ_API GDBInfo_s* SWFRegister();
ZYQ_API int SWFTestOpen(const GDBTestInfo* probe);
ZYQ_API FILE* SWFOpen(const char* path, const char* mode);
ZYQ_API int SWFClose(FILE* fp);
ZYQ_API StringList SWFMetaDataIO(FILE* fp, int mode, int layerType, int index, StringList list);
ZYQ_API int SWFGcpIO(FILE* fp, int mode, int segment, int* count, char* rasterGeosys, char* groundGeosys,
                     char* rasterElevationUnit, char* groundElevationUnit, int* ids, double* pixel, double* line,
                     double* rasterElevation, double* groundX, double* groundY, double* groundElevation);
// "YYYYDDDHHMMSS..." as "YYYY/MM/DD HH:MM:SS".
ZYQ_API void SWFAcquisitionDate(const char* startTime, char* out, int size);
