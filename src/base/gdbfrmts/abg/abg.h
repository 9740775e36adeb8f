// Arc/Info binary grids (format 77, "ABG") read through GDAL's grid reader as
// one tiled channel, and grid stacks (format 171, "STK"): an INFO table
// "stk.adf" listing member grids, one channel per member.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/export/zyqapi.h"

struct GDBTestInfo;
struct ProjInfo_t;
typedef char** StringList;

enum { ABG_FORMAT = 77, STK_FORMAT = 171 };

ZYQ_API void ABGRegister();
ZYQ_API int ABGTestOpen(const GDBTestInfo* probe);
// Null after a trapped error (43 for a mode other than "r", 19 when the
// grid reader refuses the directory).
ZYQ_API FILE* ABGOpen(const char* path, const char* mode);
// One block of channel 1 in the channel's type: 1, or 0 when the reader
// fails.
ZYQ_API int ABGReadTile(FILE* fp, intptr_t data, int column, int row, void* buffer);
ZYQ_API int ABGProjectionIO(FILE* fp, int mode, ProjInfo_t* projection);
// The grid directory of a path (the path itself when it is a directory,
// else its folder), without a trailing separator; a heap text (free()).
ZYQ_API char* ABGDataSetName(const char* path);

ZYQ_API void STKRegister();
ZYQ_API int STKTestOpen(const GDBTestInfo* probe);
ZYQ_API FILE* STKOpen(const char* path, const char* mode);
ZYQ_API int STKClose(FILE* fp);
ZYQ_API int STKSizeInfo(FILE* fp, int* pixels, int* lines, int* channels);
ZYQ_API int STKChanType(FILE* fp, int channel);
// The listed channels come back interleaved by pixel, each member read
// into its own plane first.
ZYQ_API int STKByteChanIO(FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer,
                          int bufferXSize, int bufferYSize, int channelCount, const int* channels);
ZYQ_API int STKIntChanIO(FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, int32_t* buffer,
                         int bufferXSize, int bufferYSize, int channelCount, const int* channels);
ZYQ_API int STKRealChanIO(FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, float* buffer,
                          int bufferXSize, int bufferYSize, int channelCount, const int* channels);
ZYQ_API int STKHint(FILE* fp);
ZYQ_API int STKChanDescIO(FILE* fp, int mode, int channel, char* text);
ZYQ_API StringList STKMetaDataIO(FILE* fp, int mode, int layerType, int channel, StringList list);
ZYQ_API int STKProjectionIO(FILE* fp, int mode, ProjInfo_t* projection);
// As ABGDataSetName, for the stack's directory.
ZYQ_API char* STKDataSetName(const char* path);
