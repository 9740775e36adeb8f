// TARGA images (format 41, "TGA"): an 18-byte little-endian header, an
// optional id and colour map, then uncompressed lines, bottom line first
// unless the descriptor says otherwise. Grey-level files of 8 bits are
// plain sample arrays of the raw image engine; true-colour files of 16, 24
// or 32 bits a pixel are three function channels decoded line by line.
// Colour-mapped and run-length files are recognised and refused.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

struct GDBTestInfo;

enum { TGA_FORMAT = 41, TGA_HEADER_SIZE = 18 };

// Reserves format 41 and fills its record; calling it again changes nothing.
ZYQ_API void TGARegister();

// Accepts true-colour and grey-level headers; a colour-mapped or
// run-length one is error 177 ("ImageType"), which unwinds to the caller.
ZYQ_API int TGATestOpen(const GDBTestInfo* probe);
// Null after a trapped error; "r+" only for 24-bit colour and 8-bit grey.
ZYQ_API FILE* TGAOpen(const char* path, const char* mode);
ZYQ_API int TGAClose(FILE* fp);
// One channel gives 8-bit grey, three 24-bit colour, lines stored from the
// top; the new file is open for update, null after a trapped error.
ZYQ_API FILE* TGACreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options);
ZYQ_API int TGAChanDescIO(FILE* fp, int func, int channel, char* text);
