// ELAS rasters (format 122, "ELAS Raster"), read only: a 1024-byte header,
// most significant byte first, then one record of a fixed number of bytes
// (the header's word at 4) per line, holding the samples of every channel
// of the line in turn, 8-bit or 32-bit real, from the header's first
// element on. Lines are read by the driver's own reader as function
// channels of the raw image engine.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

struct GDBTestInfo;
struct ProjInfo_t;

enum { ELAS_FORMAT = 122, ELAS_HEADER_SIZE = 1024 };

// Reserves format 122 and fills its record; calling it again changes nothing.
ZYQ_API void ELASRegister();

ZYQ_API int ELASTestOpen(const GDBTestInfo* probe);
// Null after a trapped error, or when the file cannot be opened.
ZYQ_API FILE* ELASOpen(const char* path, const char* mode);
ZYQ_API int ELASClose(FILE* fp);
// Reads (func 0) a metre georeferencing of the header's pixel sizes; the
// projection kind, -1 after a trapped error.
ZYQ_API int ELASProjectionIO(FILE* fp, int func, ProjInfo_t* projection);
// Mode 0 copies the file's comment as the description of every channel;
// other modes change nothing. 1, or 0 after a trapped error.
ZYQ_API int ELASChanDescIO(FILE* fp, int mode, int channel, char* text);
// The line reader of the function channels: `pixels` samples of channel
// `channel` (from 1) of line `line` (from 0), turned to the machine's
// byte order.
ZYQ_API int ELASReadLine(FILE* fp, intptr_t channel, int line, int pixels, void* buffer);
