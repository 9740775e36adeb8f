// Airborne spotlight radar images (format 95, "SPS"), read only: a 4096-byte header of processing parameters,
// offered as channel metadata, before one channel of 16-bit unsigned magnitudes stored most significant byte
// first.
#pragma once

#include <cstdio>

#include "base/low/stringlist.h"
#include "platform/export/zyqapi.h"

struct GDBTestInfo;

enum { SPOTSAR_FORMAT = 95 };

ZYQ_API void SPSRegister();
ZYQ_API int SPSProbe(const GDBTestInfo* probe);
// Null after a trapped error (54 without the magic number).
ZYQ_API FILE* SPSOpen(const char* path, const char* mode);
ZYQ_API int SPSClose(FILE* fp);
// A copy of the header's "SpotSAR_" entries for an image channel; null for
// everything else, and nothing is ever written.
ZYQ_API StringList SPSMetaDataIO(FILE* fp, int mode, int layerType, int index, StringList list);
