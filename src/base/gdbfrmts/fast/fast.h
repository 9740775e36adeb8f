// EOSAT Fast Format scenes (format 17, "EFF"), read only: a 4608-byte text header and one headerless 8-bit file
// per band beside it, with the header as a text segment, its corners as control points and its UTM corners as
// georeferencing.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

struct GDBTestInfo;
struct GDBTextHandle;

enum { EFF_FORMAT = 17, EFF_HEADER_SIZE = 4608, EFF_MAX_BANDS = 7 };

ZYQ_API void EFFRegister();
ZYQ_API int EFFTestOpen(const GDBTestInfo* probe);
// The header file; null after a trapped error.
ZYQ_API FILE* EFFOpen(const char* path, const char* mode);
ZYQ_API int EFFClose(FILE* fp);
// Every listed channel from its band file; bands without one read as
// zeros.
ZYQ_API int EFFByteChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer,
                          int bufferWidth, int bufferHeight, int listLength, const int* channels);
ZYQ_API int EFFGetChanInfo(FILE* fp, int channel, char* name, int nameSize, int64_t* offset, int64_t* pixelStride,
                           int64_t* lineStride, int* byteSwapped);
// Read only: answers the projection kind of the units.
ZYQ_API int EFFGeorefIO(FILE* fp, int func, char* units, double* upperLeftX, double* pixelWidth, double* upperLeftY,
                        double* pixelHeight);
ZYQ_API int EFFGcpIO(FILE* fp, int func, int segment, int* count, char* rasterGeosys, char* groundGeosys,
                     char* rasterElevationUnit, char* groundElevationUnit, int* ids, double* pixel, double* line,
                     double* rasterElevation, double* groundX, double* groundY, double* groundElevation);
ZYQ_API int EFFTextAccess(FILE* fp, GDBTextHandle* handle, const char* mode, int segment);
ZYQ_API int EFFTextRead(GDBTextHandle* handle, char* buffer, int size);
ZYQ_API int EFFSegNext(FILE* fp, int layerType, int previous);
