// PCX images (format 116, "PCX"): a 128-byte header and run-length encoded
// lines of one to four planes, with a 16-colour palette in the header or a
// 256-colour one at the end. Every channel is a function channel of the raw
// image engine, decoded a line at a time; new files of 8-bit channels are
// written from the top line down.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

struct GDBTestInfo;

enum { PCX_FORMAT = 116, PCX_HEADER_SIZE = 128 };

// Reserves format 116 and fills its record; calling it again changes
// nothing.
ZYQ_API void PCXRegister();

ZYQ_API int PCXTestOpen(const GDBTestInfo* probe);
// Null after a trapped error.
ZYQ_API FILE* PCXOpen(const char* path, const char* mode);
// A created one-channel file gets its 256-colour palette here.
ZYQ_API int PCXClose(FILE* fp);
// One or three 8-bit channels; lines are then written in order, each
// line's channels in order. Null after a trapped error.
ZYQ_API FILE* PCXCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options);
ZYQ_API int PCXSegNext(FILE* fp, int layerType, int previous);
ZYQ_API int PCXPctIO(FILE* fp, int func, int segment, uint8_t* table768);
