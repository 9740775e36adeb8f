// USGS Digital Elevation Model files (format 20, "DEM"): the fixed-column text of a header record, one
// elevation profile per grid column and an accuracy record, read in every record layout, updated in place and
// created as 7.5-minute UTM quadrangles or 1-degree geographic blocks.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/low/stringlist.h"
#include "platform/export/zyqapi.h"

struct GDBInfo_s;
struct GDBTestInfo;
struct ProjInfo_t;

enum { USGSDEM_FORMAT = 20 };

// The new driver record, null when the format is registered already.
ZYQ_API GDBInfo_s* DEMRegister();
ZYQ_API int DEMTestOpen(const GDBTestInfo* probe);
// Null after a trapped error (177 when the header is not a DEM's, 19 for
// an extent of no sensible size).
ZYQ_API FILE* DEMOpen(const char* path, const char* mode);
ZYQ_API int DEMClose(FILE* fp);
// Writes a created file whole, or the changed elevations and description
// of an opened one back in place.
ZYQ_API int DEMSync(FILE* fp);
ZYQ_API int DEMIntChanIO(FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, int32_t* buffer,
                         int bufferWidth, int bufferHeight, int listLength, const int* channels);
ZYQ_API int DEMRealChanIO(FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, float* buffer,
                          int bufferWidth, int bufferHeight, int listLength, const int* channels);
ZYQ_API int DEMChanDescIO(FILE* fp, int mode, int channel, char* text);
// Read only: the file's system with the outer pixel edges (degrees for a
// geographic file). The projection kind.
ZYQ_API int DEMProjectionIO(FILE* fp, int function, ProjInfo_t* projection);
// The elevation grid, loaded on first use: 16-bit or 32-bit real values in
// this machine's byte order, north row first, -32767 where no profile
// reaches.
ZYQ_API int DEMMemChanInfo(FILE* fp, int channel, void** address, int64_t* pixelStride, int64_t* lineStride,
                           int* byteSwapped);
ZYQ_API StringList DEMMetaDataIO(FILE* fp, int mode, int layerType, int index, StringList entries);
// A new file open for update: kind 0 a 7.5-minute UTM quadrangle with 30
// metre posts, kind 1 a 1-degree block with 3 arc-second posts, each with
// its north-west corner at (longitude, latitude) in degrees. The whole
// file is written at sync or close. Null after a trapped error.
ZYQ_API FILE* DEMCreate(const char* path, int kind, double longitude, double latitude, int zone, const char* units);
ZYQ_API void DEMWriteFile(FILE* fp);
ZYQ_API void DEMUpdateFile(FILE* fp);
// Loads one profile (numbered from 0) into its grid column.
ZYQ_API void DEMLoadProfile(FILE* fp, int profile);
