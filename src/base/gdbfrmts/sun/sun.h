// Sun raster images (format 14, "SUN"): a 32-byte big-endian header, an
// optional colour map of equal red, green and blue planes, and uncompressed
// 8-bit or 24-bit lines padded to an even length. The raw image engine
// serves the pixels; the map is the pseudo-colour table of an 8-bit file
// and the three lookup tables of a 24-bit one.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

struct GDBTestInfo;

enum { SUN_FORMAT = 14, SUN_HEADER_SIZE = 32 };

// Reserves format 14 and fills its record; calling it again changes nothing.
ZYQ_API void SUNRegister();

ZYQ_API int SUNTestOpen(const GDBTestInfo* probe);
// Null after a trapped error.
ZYQ_API FILE* SUNOpen(const char* path, const char* mode);
ZYQ_API int SUNClose(FILE* fp);
// A new file of 1 or 3 channels with a grey map, open for update; null
// after a trapped error.
ZYQ_API FILE* SUNCreate(const char* path, int pixels, int lines, int channels);
ZYQ_API int SUNSegNext(FILE* fp, int layerType, int previous);
ZYQ_API int SUNPctIO(FILE* fp, int func, int segment, uint8_t* table768);
ZYQ_API int SUNLutIO(FILE* fp, int func, int segment, uint8_t* table256);
