// Copying one vector layer into a layer of another (or the same) data set
// through the layer API, and the copies built on it: a topology's three
// layers together, and an area layer as whole polygons.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

#include "base/gdb/core/gdbinfo.h"

struct GDBLayer_t;
struct GDBShape;

typedef int (*GDBVectorCpFilterFunc)(GDBLayer_t* source, GDBShape* sourceShape, GDBLayer_t* destination,
                                     GDBShape* destinationShape);
typedef void (*GDBVectorCpStructureFunc)(GDBLayer_t* source, GDBLayer_t* destination, int* mapping);
typedef void (*GDBVectorCpOldProgressFunc)(double fraction);
typedef void (*GDBVectorCpCopyStructureFunc)(GDBLayer_t* source, GDBLayer_t* destination);
// `state` starts null and is the callback's own; `first` is 1 while it is.
typedef int (*GDBVectorCpShapeFunc)(GDBLayer_t* source, int id, GDBShape* sourceShape, GDBLayer_t* destination,
                                    GDBShape* destinationShape, int first, void** state, int option);

// Options of a copy; every member may be null.
struct ZYQ_API GDBVectorCpOps {
  GDBVectorCpFilterFunc ShapeFilter;           // nonzero: write the (changed) destination shape
  GDBVectorCpStructureFunc StructureCallback;  // once, with the field mapping
  GDBVectorCpOldProgressFunc OldProgress;      // replaces Progress during the copy
  GDBVectorCpCopyStructureFunc CopyStructure;  // replaces the copy of the field definitions
  GDBVectorCpShapeFunc ShapeCallback;          // asked when the filter is absent or said 0
  GDBProgressFunc Progress;                    // 0 = cancel
  void* UserData;                              // passed to Progress
};

// Copies the source segment's layer into the destination segment (0: a new
// layer) of the destination file (null: the shapes only go to the
// callbacks). The destination segment; 0 when cancelled; 1 for a
// representation-style destination (format 62), which takes no shapes;
// -1 after a trapped error. Flags, caches and field roles changed for the
// copy are restored on every way out.
ZYQ_API int GDBVectorCp(FILE* source, int sourceSegment, FILE* destination, int destinationSegment,
                        const GDBVectorCpOps* ops, int option);
ZYQ_API int GDBVectorCopy(FILE* source, int sourceSegment, FILE* destination, int destinationSegment,
                          GDBVectorCpFilterFunc filter, GDBVectorCpStructureFunc structure,
                          GDBVectorCpOldProgressFunc progress);

// The shape callback that clipping copies pass; a copy that gets it keeps
// its extents and always assembles areas. Installed by the layer transfer.
void GDBSetVectorCpClipCallback(GDBVectorCpShapeFunc clip);

// Copies the linked arcs, nodes and areas (nodes and areas may be null)
// into new layers of the output file whose references name each other;
// 1 copied, 0 failed (also when the layers are not linked).
ZYQ_API int GDBCopyTopoLayers(FILE* out, GDBLayer_t* arcs, GDBLayer_t** newArcs, const char* arcOptions,
                              GDBLayer_t* nodes, GDBLayer_t** newNodes, const char* nodeOptions, GDBLayer_t* areas,
                              GDBLayer_t** newAreas, const char* areaOptions, void (*progress)(double));
// Copies an area layer as whole polygons with a RingStart field; the new
// segment (> 0), else <= 0.
ZYQ_API int GDBCopyWholePolygonLayer(FILE* source, int sourceSegment, FILE* destination, int destinationSegment,
                                     GDBProgressFunc progress);
