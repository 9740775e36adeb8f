// CCOGIF 2.3 interchange files (format 48, "CCG"), read only: tagged fixed-layout text records whose point and
// line records are one vector segment of the old vector interface, with the projection of the data set header.
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

struct GDBVecInfo;
struct ProjInfo_t;

enum { CCOGIF_FORMAT = 48 };

ZYQ_API void CCGRegister();
// Null after a trapped error (11 for a mode other than reading); null
// quietly for a file without a data set header.
ZYQ_API FILE* CCGOpen(const char* path, const char* mode);
ZYQ_API int CCGClose(FILE* fp);
ZYQ_API int CCGVectorInfo(FILE* fp, int mode, int segment, GDBVecInfo* info);
// The features from `first` on, points (kind 2) and lines (kind 1) in file
// order: the number delivered, fewer than asked when the coordinates fill
// the capacity (counted in doubles).
ZYQ_API int CCGVectorIO(GDBVecInfo* info, int mode, int first, int count, int* vertexCounts, int* kinds, int* groups,
                        int* attributes, double** vertexPointers, double* coordinates, int capacity);
ZYQ_API int CCGProjectionIO(FILE* fp, int mode, ProjInfo_t* projection);
