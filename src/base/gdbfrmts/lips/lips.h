// Gould LIPS images (format 53, "LIP"): a 512-byte header, its 16-bit fields in the order its byte 8 gives, then
// 8-bit pixel-interleaved grey or colour data; read, updated and created through the raw engine.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

struct GDBTestInfo;

enum { LIP_FORMAT = 53, LIP_HEADER_SIZE = 512 };

ZYQ_API void LIPRegister();
ZYQ_API int LIPTestOpen(const GDBTestInfo* probe);
// Modes "r" and "r+"; null after a trapped error.
ZYQ_API FILE* LIPOpen(const char* path, const char* mode);
// One or three 8-bit channels; null after a trapped error.
ZYQ_API FILE* LIPCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options);
ZYQ_API int LIPClose(FILE* fp);
