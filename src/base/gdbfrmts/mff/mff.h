// Atlantis MFF data sets (format 68, "MFF"): a text header of key = value lines and one raw band file per band,
// its extension's letter giving the band's type; complex bands appear as real, imaginary and magnitude channels.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

struct GDBTestInfo;

enum { MFF_FORMAT = 68, MFF_MAX_BANDS = 100, MFF_MAX_CHANNELS = 300 };

ZYQ_API void MFFRegister();
ZYQ_API int MFFTestOpen(const GDBTestInfo* probe);
// The band files are opened with the access given; null after a trapped
// error.
ZYQ_API FILE* MFFOpen(const char* path, const char* mode);
ZYQ_API int MFFClose(FILE* fp);
ZYQ_API int MFFRealChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, float* buffer,
                          int bufferWidth, int bufferHeight, int listLength, const int* channels);
// Reading names the band file and the channel's part; 1, or 0 for a write.
ZYQ_API int MFFChanDescIO(FILE* fp, int mode, int channel, char* text);
