// CoastWatch image map files (format 55, "CIM"), read only: a 1024-byte header of big-endian 16-bit words and
// one 16-bit channel, stored plainly or line by line with a delta compression.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

struct GDBTestInfo;

enum { CIM_FORMAT = 55, CIM_HEADER_SIZE = 1024 };

ZYQ_API void CIMRegister();
ZYQ_API int CIMTestOpen(const GDBTestInfo* probe);
// Null after a trapped error.
ZYQ_API FILE* CIMOpen(const char* path, const char* mode);
ZYQ_API int CIMClose(FILE* fp);
// Reading gives the product and resolution (1); writing changes nothing
// (0).
ZYQ_API int CIMChanDescIO(FILE* fp, int func, int channel, char* text);
// Line `line` (from 0) of a compressed file as host-order 16-bit values:
// 1, or 0 when the file ends first (the rest reads as zeros).
ZYQ_API int CIMReadLine(FILE* fp, intptr_t data, int line, int pixels, void* buffer);
