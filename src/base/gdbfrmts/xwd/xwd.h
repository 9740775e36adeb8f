// X window dumps (format 13, "XWD"): a header of 32-bit words in either
// byte order with the window's name, 12-byte colour entries, then Z-pixmap
// lines of 8-bit pixels or of 24-bit colour in 3- or 4-byte pixels. The raw
// image engine serves the pixels; the colour entries are the pseudo-colour
// table of an 8-bit dump and the three lookup tables of a colour one.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

typedef char** StringList;
struct GDBTestInfo;

// The header is 25 words and the window's name with its terminating NUL:
// an empty name, as some writers leave it, makes 101 bytes.
enum { XWD_FORMAT = 13, XWD_WORDS_SIZE = 100, XWD_MIN_HEADER = 101, XWD_MAX_HEADER = 208 };

// Reserves format 13 and fills its record; calling it again changes nothing.
ZYQ_API void XWDRegister();

ZYQ_API int XWDTestOpen(const GDBTestInfo* probe);
// Null after a trapped error.
ZYQ_API FILE* XWDOpen(const char* path, const char* mode);
ZYQ_API int XWDClose(FILE* fp);
// Options "" (a grey table of 256 entries) or "nolut" (none).
ZYQ_API FILE* XWDGDBCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options);
// A new dump of 1 or 3 channels with `colours` grey colour entries, open
// for update; null after a trapped error.
ZYQ_API FILE* XWDCreate(const char* path, int pixels, int lines, int channels, int colours);
ZYQ_API int XWDSegNext(FILE* fp, int layerType, int previous);
ZYQ_API int XWDPctIO(FILE* fp, int func, int segment, uint8_t* table768);
ZYQ_API int XWDLutIO(FILE* fp, int func, int segment, uint8_t* table256);
ZYQ_API StringList XWDGetOptionKeywords();
ZYQ_API StringList XWDGetOptionKeywordValues(const char* keyword);
ZYQ_API const char* XWDGetOptionKeywordDefaultValue(const char* keyword);
