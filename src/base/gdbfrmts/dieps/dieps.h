// DIEPS rasters (format 71, "EPH"): an "eph" text header beside a headerless 8-bit band file named like it
// without extension, with the header's colour table as a pseudo-colour segment and the header as text; created
// with one 8-bit channel.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

struct GDBTestInfo;
struct GDBTextHandle;

enum { EPH_FORMAT = 71 };

ZYQ_API void EPHRegister();
ZYQ_API int EPHTestOpen(const GDBTestInfo* probe);
// The header's handle; null after a trapped error.
ZYQ_API FILE* EPHOpen(const char* path, const char* mode);
// One 8-bit channel only; the header takes the extension "eph" and the
// data file none. The new data set open "r+", or null.
ZYQ_API FILE* EPHCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options);
ZYQ_API int EPHClose(FILE* fp);
ZYQ_API int EPHByteChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer,
                          int bufferWidth, int bufferHeight, int listLength, const int* channels);
ZYQ_API int EPHGetChanInfo(FILE* fp, int channel, char* name, int nameSize, int64_t* offset, int64_t* pixelStride,
                           int64_t* lineStride, int* byteSwapped);
ZYQ_API int EPHSegNext(FILE* fp, int layerType, int previous);
// Reads or writes (kept in memory) the 768-byte table; answers the write
// flag, -1 after a trapped error.
ZYQ_API int EPHPctIO(FILE* fp, int func, int segment, uint8_t* table);
ZYQ_API int EPHTextAccess(FILE* fp, GDBTextHandle* handle, const char* mode, int segment);
ZYQ_API int EPHTextRead(GDBTextHandle* handle, char* buffer, int size);
