// GTOPO30 elevation tiles (format 120, "HDR"): a ".hdr" text header describing a raw grid of 16-bit signed values
// in the ".dem" beside it, with an optional ".prj" naming the projection and datum.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

typedef char** StringList;
struct GDBTestInfo;
struct ProjInfo_t;

enum { GTO_FORMAT = 120 };

ZYQ_API void GTORegister();
ZYQ_API int GTOTestOpen(const GDBTestInfo* probe);
// The header's path; the grid is opened with the access given. Null after
// a trapped error.
ZYQ_API FILE* GTOOpen(const char* path, const char* mode);
ZYQ_API int GTOClose(FILE* fp);
// Gives the tile's georeferencing whatever the mode; the projection kind,
// -1 after a trapped error.
ZYQ_API int GTOProjectionIO(FILE* fp, int mode, ProjInfo_t* projection);
// Channel 1's "NO_DATA_VALUE" on reading; null for anything else.
ZYQ_API StringList GTOMetaDataIO(FILE* fp, int mode, int layerType, int object, StringList list);
