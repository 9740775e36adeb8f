// Arc Digitized Raster Images (format 82, "DRI"), read only: a text header of tab-separated keyword lines naming
// an 8-bit image file beside it, with geographic georeferencing from its corners and the header as text.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

struct GDBTestInfo;
struct GDBTextHandle;
struct ProjInfo_t;

enum { DRI_FORMAT = 82 };

ZYQ_API void DRIRegister();
ZYQ_API int DRITestOpen(const GDBTestInfo* probe);
// "r" only: the header's handle; null after a trapped error.
ZYQ_API FILE* DRIOpen(const char* path, const char* mode);
ZYQ_API int DRIClose(FILE* fp);
ZYQ_API int DRIByteChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer,
                          int bufferWidth, int bufferHeight, int listLength, const int* channels);
ZYQ_API int DRIGetChanInfo(FILE* fp, int channel, char* name, int nameSize, int64_t* offset, int64_t* pixelStride,
                           int64_t* lineStride, int* byteSwapped);
// Function 0 copies the projection; answers its kind.
ZYQ_API int DRIProjectionIO(FILE* fp, int func, ProjInfo_t* projection);
ZYQ_API int DRISegNext(FILE* fp, int layerType, int previous);
ZYQ_API int DRITextAccess(FILE* fp, GDBTextHandle* handle, const char* mode, int segment);
ZYQ_API int DRITextRead(GDBTextHandle* handle, char* buffer, int size);
