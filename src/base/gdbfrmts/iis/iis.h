// IIS image files (format 99, "IIS"): a directory of FLAB entries in
// 512-byte blocks, most significant byte first, holding the image label,
// tiled image data, a user coordinate system, header records and binary
// segments. The image is read through a tile-row cache per channel; only
// binary segments are ever written.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

struct GDBTestInfo;
struct GDBSatEphemeris;
struct ProjInfo_t;

enum { IIS_FORMAT = 99, IIS_BLOCK = 512, IIS_MAX_ENTRIES = 256 };
// FLAB entry types the driver reads.
enum { IIS_FLAB_LABEL = 32, IIS_FLAB_IMAGE = 34, IIS_FLAB_UCS = 48, IIS_FLAB_HEADER = 208, IIS_FLAB_BINARY = 170 };

// Reserves format 99 and fills its record; calling it again changes nothing.
ZYQ_API void IISRegister();

ZYQ_API int IISTestOpen(const GDBTestInfo* probe);
// Read access only; null after a trapped error.
ZYQ_API FILE* IISOpen(const char* path, const char* mode);
ZYQ_API int IISClose(FILE* fp);
// Reads the georeferencing; a write changes nothing. The projection kind,
// -1 after a trapped error.
ZYQ_API int IISProjectionIO(FILE* fp, int mode, ProjInfo_t* projection);
// The orbit of the file: writing is error 338, a file without one error 23.
ZYQ_API int IISSatEphemerisIO(FILE* fp, int mode, int segment, GDBSatEphemeris* record);
// Orbit segments (160) and binary segments (180, numbered by directory
// position from 1).
ZYQ_API int IISSegNext(FILE* fp, int layerType, int previous);
// A new empty binary segment at the end of the file; its number, or -1
// after a trapped error.
ZYQ_API int IISSegCreate(FILE* fp, const char* name, const char* description, int layerType);
// Mode 0 reads, else writes `length` bytes at `offset` of a binary
// segment; a write may grow only the segment that ends the file. 0, or -1
// after a trapped error.
ZYQ_API int IISBinaryIO(FILE* fp, int mode, int segment, int64_t offset, int64_t length, void* buffer);
ZYQ_API int64_t IISGetBinaryLength(FILE* fp, int segment);
// The function channels' line reader: line `line` of channel `channel`.
ZYQ_API int IISReadTileLine(FILE* fp, intptr_t channel, int line, int pixels, void* buffer);
