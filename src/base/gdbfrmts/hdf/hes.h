// One swath of an HDF-EOS file as a raster (format 105, "HES"): its data
// fields as channels, its geolocation as control points, its ECS metadata
// as text and its index maps as array segments; swath files with a coarse
// geolocation grid are created.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

#include "base/low/stringlist.h"

struct GDBTestInfo;
struct GDBTextHandle;

enum { HES_FORMAT = 105 };

ZYQ_API int HESTestOpen(const GDBTestInfo* probe);
// A name "path:hes:swath", optionally with ":field" and a size part; the
// swath opens read-only.
ZYQ_API FILE* HESOpen(const char* name, const char* access);
// A swath file "DefaultSwath" whose geolocation is `rows` x `columns`
// latitudes and longitudes (row by row), mapped onto the pixels and lines
// with the increments.
ZYQ_API FILE* HESCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options,
                        int columnIncrement, int columns, int rowIncrement, int rows, const double* latitudes,
                        const double* longitudes);
ZYQ_API FILE* HESCreateDefault(const char* path, int pixels, int lines, int channels, int dataType,
                               const char* options);
ZYQ_API int HESClose(FILE* fp);
ZYQ_API int HESSizeInfo(FILE* fp, int* pixels, int* lines, int* channels);
ZYQ_API int HESChanNum(FILE* fp);
ZYQ_API int HESChanDescIO(FILE* fp, int mode, int channel, char* text);
ZYQ_API int HESSegNext(FILE* fp, int layerType, int previous);
ZYQ_API int HESSegDescIO(FILE* fp, int mode, int layerType, int segment, char* text);
ZYQ_API int HESTextAccess(FILE* fp, GDBTextHandle* handle, const char* access, int segment);
ZYQ_API int HESTextRead(GDBTextHandle* handle, char* buffer, int size);
ZYQ_API int HESGcpIO(FILE* fp, int mode, int segment, int* count, char* rasterGeosys, char* groundGeosys,
                     char* rasterElevationUnit, char* groundElevationUnit, int* ids, double* pixel, double* line,
                     double* rasterElevation, double* groundX, double* groundY, double* groundElevation);
ZYQ_API int HESArrayIO(FILE* fp, int mode, int segment, int* dimensionCount, int* dimensions, double** values);
ZYQ_API StringList HESMetaDataIO(FILE* fp, int mode, int layerType, int object, StringList list);
ZYQ_API int HESReadLine(FILE* fp, intptr_t channel, int line, int pixels, void* buffer);
ZYQ_API int HESWriteLine(FILE* fp, intptr_t channel, int line, int pixels, void* buffer);
// Writes the text as a character attribute of the file of the channel's
// swath (channel from 0): 1 done, 0 otherwise.
ZYQ_API int HESWriteMetaData(FILE* fp, int channel, const char* name, const char* text);
