// MicroStation design files (format 33, "DGN"): two- and three-dimensional drawings of elements in 512-byte
// blocks, one vector layer per used level, element geometry decoded on request, and new files made from a
// built-in seed with lines, line strings and texts appended and shapes deleted by their deleted bit.
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

struct GDBInfo_s;

enum { DGN_FORMAT = 33 };

// Reserves format 33 ("DGN", "MicroStation Design") and fills its record;
// null when the number is taken already.
ZYQ_API GDBInfo_s* DGNRegister();
// Mode "r" reads, "w" updates an existing file; null when the file is no
// design file or after a trapped error.
ZYQ_API FILE* DGNOpen(const char* path, const char* mode);
// 0, or -1 after a trapped error (29 about "fp" for a handle that is not
// one of ours).
ZYQ_API int DGNClose(FILE* fp);
// The next level after `previous` that has a layer, for vector segments;
// -1 when there is none.
ZYQ_API int DGNSegNext(FILE* fp, int layerType, int previous);
// Reads a layer's description ("Layer %2d: ..."), at most 80 characters.
ZYQ_API int DGNSegDescIO(FILE* fp, int mode, int layerType, int segment, char* text);
