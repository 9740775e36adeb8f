// Thiessen polygons of a point layer: each point's share of a rectangle
// around all points, written as polygons with the point's id and fields.
#pragma once

#include "base/gdb/vector/gdbvertex.h"
#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;

// Corners in the output layer's coordinates; the copy flag copies the
// points' fields into their polygons, else the polygons are joined to the
// point layer by "SourceShapeId".
ZYQ_API void GDBGetThiessenLayer(GDBLayer_t* points, GDBLayer_t* output, const GDBVertex* lowerLeft,
                                 const GDBVertex* upperRight, int copyAttributes, IMPProgressFunc progress,
                                 void* progressData);
