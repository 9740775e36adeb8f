// HDF4 scientific data sets (format 124, "HD4"): a file whose usable data
// sets are several opens as a container listing them; "path:hdf4:name"
// opens the same-named data sets of one size as the channels of a raster.
// The HDF4 libraries are reached through the binding of hdfbind.h.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

typedef char** StringList;
struct GDBTestInfo;
struct ProjInfo_t;

enum { HDF4_FORMAT = 124 };

ZYQ_API int HDF4TestOpen(const GDBTestInfo* probe);
// Access "r" only; null after a trapped error or for a file without a
// usable data set.
ZYQ_API FILE* HDF4Open(const char* name, const char* access);
ZYQ_API FILE* HDF4OpenContainer(const char* path, const char* access);
ZYQ_API FILE* HDF4Create(const char* path, int pixels, int lines, int channels, int dataType, const char* options);
ZYQ_API int HDF4Close(FILE* handle);
// Kind 2: the usable data sets as names to append to the path.
ZYQ_API StringList HDF4ListNames(const char* path, int kind);
// The indexes of the pixel (x), line (y) and band (z) dimensions of a data
// set of the given rank, sizes and dimension names (null names allowed).
ZYQ_API void HDF4DimRoles(int rank, const int32_t* sizes, const char* const* names, int* x, int* y, int* z);
ZYQ_API StringList HDF4MetaDataIO(FILE* handle, int write, int objectType, int objectNumber, StringList list);
ZYQ_API int HDF4ChanDescIO(FILE* handle, int mode, int channel, char* text);
// Direction 0 reads the georeferencing vdata (or the longitude and latitude
// steps other producers store, else the .aux side file); 1 writes a new
// vdata for UTM or longitude/latitude records. Answers the record's
// projection kind afterwards, 0 after a trapped error.
ZYQ_API int HDF4ProjectionIO(FILE* handle, int direction, ProjInfo_t* projection);
// The corner points read at open as control points (at most 256); writing
// is refused.
ZYQ_API int HDF4GcpIO(FILE* handle, int mode, int segment, int* count, char* rasterGeosys, char* groundGeosys,
                      char* rasterElevationUnit, char* groundElevationUnit, int* ids, double* pixel, double* line,
                      double* rasterElevation, double* groundX, double* groundY, double* groundElevation);
// The file's palette as 256 red, 256 green and 256 blue bytes; 1 on success.
ZYQ_API int HDF4PctIO(FILE* handle, int write, int segment, uint8_t* table768);
ZYQ_API int HDF4SegNext(FILE* handle, int layerType, int previous);
ZYQ_API int HDF4ReadLine(FILE* handle, intptr_t channel, int line, int pixels, void* buffer);
ZYQ_API int HDF4WriteLine(FILE* handle, intptr_t channel, int line, int pixels, void* buffer);
