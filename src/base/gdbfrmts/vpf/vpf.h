// The VPF driver (format 24): one library of a VPF database as a read-only
// vector data set, each coverage a segment of entity nodes and edges from
// the tiles that meet the window given with the open.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

struct GDBInfo_s;
struct GDBVecInfo;

enum { VPF_FORMAT = 24 };

ZYQ_API GDBInfo_s* VPFRegister();
// The name is five words: the database directory and x1 y1 x2 y2 of the
// window in degrees.
ZYQ_API FILE* VPFOpen(const char* name, const char* access);
ZYQ_API int VPFClose(FILE* fp);
ZYQ_API int VPFSegNext(FILE* fp, int layerType, int previous);
ZYQ_API int VPFSegDescIO(FILE* fp, int function, int layerType, int segment, char* text);
ZYQ_API int VPFVectorInfo(FILE* fp, int function, int segment, GDBVecInfo* info);
ZYQ_API int VPFVectorIO(GDBVecInfo* info, int function, int first, int count, int* vertexCounts, int* kinds,
                        int* groups, int* attributes, double** vertexPointers, double* buffer, int capacity);
// Whether a box meets the window, boxes crossing the 180th meridian
// taken eastward.
ZYQ_API int VPFWindowMeets(double wx1, double wy1, double wx2, double wy2, double bx1, double by1, double bx2,
                           double by2);
