// X bitmaps (format 75, "XBM"): a text of "#define" lines and a C array of
// hexadecimal bytes or 16-bit words. The bitmap is held in memory as
// bitmap segment 1, leftmost pixel in the least significant bit; a created
// file is written as text when it is closed. The hot spot is the metadata
// entry "HOTSPOT_PIXEL" of the segment.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

typedef char** StringList;
struct GDBTestInfo;

enum { XBM_FORMAT = 75, XBM_PROBE_SIZE = 50 };

// Reserves format 75 and fills its record; calling it again changes nothing.
ZYQ_API void XBMRegister();

ZYQ_API int XBMTestOpen(const GDBTestInfo* probe);
// Null after a trapped error. The bits of an opened file are not written
// back: writing them is refused.
ZYQ_API FILE* XBMOpen(const char* path, const char* mode);
ZYQ_API int XBMClose(FILE* fp);
// No channels: the file holds one bitmap of pixels x lines, written at
// its close. Null after a trapped error.
ZYQ_API FILE* XBMCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options);
ZYQ_API int XBMSegNext(FILE* fp, int layerType, int previous);
ZYQ_API int XBMSegDescIO(FILE* fp, int func, int layerType, int segment, char* text);
ZYQ_API StringList XBMMetaDataIO(FILE* fp, int func, int layerType, int object, StringList list);
ZYQ_API int XBMBitmapIO(FILE* fp, int func, int segment, int xOffset, int yOffset, int xSize, int ySize,
                        uint8_t* buffer, int bufferWidth, int bufferHeight);
