// ERDAS 7.x images (format 9, "ERD"): a 128-byte header and 8- or 16-bit
// channels interleaved by line after it, read, updated and created through
// the raw image engine.
//
// The header's byte order is that of its 16-bit pixels too: byte 8 (the
// low byte of the channel count when least significant byte first) is not
// zero in a little-endian header. "HEAD74" headers hold the sizes as
// 32-bit integers, older "HEADER" ones as 32-bit reals. The georeferencing
// fields give the centre of the upper-left pixel and the pixel size.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

typedef char** StringList;
struct GDBInfo_s;
struct GDBTestInfo;

enum { ERD_FORMAT = 9, ERD_HEADER_SIZE = 128 };

// Reserves format 9 and fills its record; calling it again changes nothing.
ZYQ_API void ERDRegister();

// The driver's slots, reached through the record of format 9.
ZYQ_API int ERDTestOpen(const GDBTestInfo* probe);
// Null after a trapped error.
ZYQ_API FILE* ERDOpen(const char* path, const char* mode);
ZYQ_API void ERDClose(FILE* fp);
// Options: "" or "SWAP" (least significant byte first), or "NOSWAP". Data
// type 1 is stored as 8 bits, every other one as 16-bit unsigned. The new
// file is open for update; null after a trapped error.
ZYQ_API FILE* ERDGDBCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options);
// ERDGDBCreate with no options, for the new-file dialog.
ZYQ_API FILE* ERDCreate(const char* path, int pixels, int lines, int channels, int dataType);
// Reads (func 0) or writes (func 1) the upper-left corner and pixel size
// with their units; answers the projection kind, -1 after a trapped error.
ZYQ_API int ERDGeorefIO(FILE* fp, int func, char* units, double* upperLeftX, double* pixelWidth, double* upperLeftY,
                        double* pixelHeight);
ZYQ_API StringList ERDGetOptionKeywords();
ZYQ_API StringList ERDGetOptionKeywordValues(const char* keyword);
ZYQ_API const char* ERDGetOptionKeywordDefaultValue(const char* keyword);
