// DTED elevation cells (format 39, "DTD"): one-degree cells of user header, data set and accuracy labels (with
// an optional tape header in front) and one record per longitude line, read, updated and created as one 16-bit
// signed channel in geographic degrees.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/low/stringlist.h"
#include "platform/export/zyqapi.h"

struct GDBInfo_s;
struct GDBTestInfo;

enum { DTED_FORMAT = 39 };

// The new driver record, null when the format is registered already.
ZYQ_API GDBInfo_s* DTEDRegister();
ZYQ_API int DTEDTestOpen(const GDBTestInfo* probe);
// Null after a trapped error (177 when the labels are not found).
ZYQ_API FILE* DTEDOpen(const char* path, const char* mode);
ZYQ_API int DTEDClose(FILE* fp);
ZYQ_API int DTEDIntChanIO(FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, int32_t* buffer,
                          int bufferWidth, int bufferHeight, int listLength, const int* channels);
// The elevation grid, loaded on first use: 16-bit values in this machine's
// byte order, north row first.
ZYQ_API int DTEDMemChanInfo(FILE* fp, int channel, void** address, int64_t* pixelStride, int64_t* lineStride,
                            int* byteSwapped);
// Mode 0 reads "LONG" georeferencing of the pixel corners; mode 1 moves
// the cell, snapped to whole degrees. The projection kind.
ZYQ_API int DTEDGeorefIO(FILE* fp, int mode, char* units, double* upperLeftX, double* pixelWidth, double* upperLeftY,
                         double* pixelHeight);
// Writes changed elevations and a moved cell's labels back.
ZYQ_API int DTEDSync(FILE* fp);
ZYQ_API StringList DTEDMetaDataIO(FILE* fp, int mode, int layerType, int index, StringList entries);
// A new cell of void elevations, opened "r+"; null after a trapped error.
ZYQ_API FILE* DTEDCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options);
