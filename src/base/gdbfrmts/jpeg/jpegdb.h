// JPEG JFIF images (format 26, "JPG"): 8-bit grey-scale or RGB files read
// and created line by line through the JPEG codec, with the georeferencing
// of their world files (".jgw", ".jpgw") and MapInfo raster tables; a
// raster TAB file naming a JPEG opens that JPEG.
//
// The codec decodes forward only: reading a line before the last one
// decoded decodes the image again from its start. A created file takes its
// lines in order, all channels of a line before the next line; lines never
// written are zeros, and only the close completes the file.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

typedef char** StringList;
struct GDBInfo_s;
struct GDBTestInfo;
struct ProjInfo_t;

enum { JDB_FORMAT = 26 };

// Reserves format 26 and fills its record; nothing when it is taken.
ZYQ_API void JDBRegister();
ZYQ_API int JDBTestOpen(const GDBTestInfo* probe);
// Mode "r" only; null after a trapped error.
ZYQ_API FILE* JDBOpen(const char* path, const char* mode);
// One or three 8U channels of 1 to 65535 pixels. Options: "WORLD" (or
// "WORLD=Y"), a quality "90" or "QualityPercent=90" (75 by default). Null
// after a trapped error.
ZYQ_API FILE* JDBCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options);
ZYQ_API int JDBClose(FILE* fp);
ZYQ_API int JDBProjectionIO(FILE* fp, int mode, ProjInfo_t* projection);
// Decodes the stream again from its start; 1, or 0 after a trapped error.
ZYQ_API int JpegReOpen(FILE* fp);
// Writes one RGB frame as the entropy-coded data of a JPEG scan alone (no
// markers, tables or headers) to a DK file: samples every 4 bytes from
// `offset` in each array, 4 x width bytes a line. 1, or 0 after a trapped
// error.
ZYQ_API int JpegDumpMovieFrame(FILE* file, int offset, const uint8_t* red, const uint8_t* green, const uint8_t* blue,
                               int width, int height);
