// Closing and synchronising data sets, and the bridges between the two
// vector interfaces that drivers offer: the record-window interface
// (VectorInfo/VectorIO slots, runs of records) and the layer interface
// (GetLayer, shape by shape).
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

struct GDBLayer_t;
struct GDBVecInfo;

// Ends the handle: a shared handle with more references loses one;
// otherwise the handed-out layers and old-style layers write what they
// hold, the driver closes, and the file object and bridge entries go. An
// unknown handle is error 29 (kind 0), trapped here.
ZYQ_API void GDBClose(FILE* fp);
// Nonzero when vector segment `segment` still has a ChildList field; a
// segment whose layer cannot be had has none. Trapped.
int GDBLayerHasChildList(FILE* fp, int segment);
// Writes what the handed-out layers hold and forgets them, then the
// driver's Sync (else the disk buffers of a disk file). Trapped.
ZYQ_API void GDBSync(FILE* fp);

// A layer over a driver that only has the record-window interface; null
// when the segment is not a vector segment of the handle. The same layer
// is answered for the same handle and segment until the handle closes.
ZYQ_API GDBLayer_t* GDBOldGetLayer(FILE* fp, int segment);
// The record-window interface over a driver that hands out layers: the
// information of a segment (mode 0 fills the record; other modes only
// bind it to the handle and segment), and runs of records read from the
// layer's shapes (writing is not possible: mode 1 answers 0).
ZYQ_API int GDBCompatVectorInfo(FILE* fp, int mode, int segment, GDBVecInfo* info);
ZYQ_API int GDBCompatVectorIO(GDBVecInfo* info, int mode, int first, int count, int* vertexCounts, int* types,
                              int* groups, int* attributes, double** positions, double* buffer, int capacity);

// The record-window interface of any driver, the bridge installed where
// the driver lacks it. GDBVectorInfo answers 1, or 0 after a trapped
// error; GDBVectorIO the number of records moved, 0 after a trapped error.
ZYQ_API int GDBVectorInfo(FILE* fp, int mode, int segment, GDBVecInfo* info);
ZYQ_API int GDBVectorIO(GDBVecInfo* info, int mode, int first, int count, int* vertexCounts, int* types, int* groups,
                        int* attributes, double** positions, double* buffer, int capacity);
