// Portable any-maps (format 40, "PPM"): the binary bitmap, grey map and
// pixel map ("P4", "P5", "P6"), a short text header and raw samples. A
// pixel map is three channels, a grey map one, a bitmap one bitmap segment;
// samples of maps whose maximum passes 255 are 16-bit unsigned, most
// significant byte first. The raw image engine reads and writes them all.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

struct GDBTestInfo;

enum { PPM_FORMAT = 40, PPM_HEADER_SCAN = 256 };

// Reserves format 40 and fills its record; calling it again changes nothing.
ZYQ_API void PPMDBRegister();

ZYQ_API int PPMDBTestOpen(const GDBTestInfo* probe);
// Null after a trapped error.
ZYQ_API FILE* PPMDBOpen(const char* path, const char* mode);
ZYQ_API int PPMDBClose(FILE* fp);
// Options "" (the kind from the channel count: 0 P4, 1 P5, 3 P6), "PPM",
// "PGM" or "PBM"; 8-bit samples. Null after a trapped error.
ZYQ_API FILE* PPMDBCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options);
ZYQ_API int PPMDBSegNext(FILE* fp, int layerType, int previous);
