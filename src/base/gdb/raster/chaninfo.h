// Information about an open data set that goes through its driver record
// or its file object: georeferencing, ground control points, the storage
// layout and tile size of a channel, the interleaving hint, layer
// histories, channel descriptions and channel commits.
//
// Every operation arms an error trap of its own and answers 0 (or null, or
// does nothing) after a trapped error; GDBChanFlush alone lets its errors
// unwind to the caller's trap.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

// Reads (mode 0) or writes (mode 1) the file's georeferencing: the
// georeferencing text, upper-left corner and pixel size, and with
// GDBGeorefIO2 the two rotation terms. Reading copies the whole text with
// its terminating zero (at most 20 bytes) and each number whose pointer is
// given; writing takes null numbers as 0. Answers the projection code of
// the georeferencing; a handle without a file object is parameter error
// 12 naming "fp".
ZYQ_API int GDBGeorefIO(FILE* fp, int mode, char* geosys, double* upperLeftX, double* pixelWidth, double* upperLeftY,
                        double* pixelHeight);
ZYQ_API int GDBGeorefIO2(FILE* fp, int mode, char* geosys, double* upperLeftX, double* pixelWidth, double* upperLeftY,
                         double* pixelHeight, double* rotation1, double* rotation2);

// Moves the ground control points of a GCP segment in their classic array
// form (see GDBFileServiceHooks::ClassicGCPs); a missing GCP layer is
// parameter error 46 naming "fp".
ZYQ_API void GDBGcpIO(FILE* fp, int mode, int selection, int segment, int* count, char* rasterGeosys,
                      char* groundGeosys, char* rasterElevationUnit, char* groundElevationUnit, int* ids, double* pixel,
                      double* line, double* rasterElevation, double* groundX, double* groundY, double* groundElevation);

// Where a channel lies in a file: 1 when it is stored plainly (file name,
// offset of its first sample, pixel and line strides, byte-swap flag),
// else 0.
ZYQ_API int GDBGetChanInfo(FILE* fp, int channel, char* name, int nameSize, int64_t* offset, int64_t* pixelStride,
                           int64_t* lineStride, int* byteSwapped);
// The tile size of a channel: 1 when the driver (or the raw image engine)
// keeps it in tiles, else 0 with the whole channel as one tile.
ZYQ_API int GDBGetTileInfo(FILE* fp, int channel, int* tileWidth, int* tileHeight);
// The interleaving: 0 by pixel, 1 by line, 2 by band, 3 by file; 0 when the
// driver does not tell.
ZYQ_API int GDBHint(FILE* fp);

// History record `record` of a layer (owned by the layer), null when the
// layer is missing; and appending a record.
ZYQ_API const char* GDBReadHistory(FILE* fp, int layerType, int number, int record);
ZYQ_API void GDBWriteHistory(FILE* fp, int layerType, int number, const char* text);

// The description of a channel's layer: mode 0 copies it into text (a
// buffer of GDB_DESCRIPTION_SIZE bytes; longer ones are cut) and answers
// the status of the layer's query; mode 1 sets it from text and answers
// the layer's result; other modes do nothing. A handle without a file
// object is parameter error 11 naming "fp", a missing layer error 11
// naming "channel".
ZYQ_API int GDBChanDescIO(FILE* fp, int mode, int channel, char* text);
// Commits the channel's layer and drops what it holds read; answers the
// flush result. Errors as GDBChanDescIO, not trapped.
ZYQ_API int GDBChanFlush(FILE* fp, int channel);

// The description of a channel or segment that was never given one
// ("Contents Not Specified", through the message catalogue).
const char* GDBContentsNotSpecified();
// 1 when the text is a real description, 0 for the placeholder forms
// (empty, five blanks, "Empty...", "Chn:...", "Contents Not Specified",
// an aborted history line).
ZYQ_API int GDBTestDescription(const char* text);
