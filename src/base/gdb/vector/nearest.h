// Nearest points on shapes, planar distance, and whether a shape's rings
// are closed.
#pragma once

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;
struct GDBShape;

// 1 when x and y each differ by less than 1e-9; 0 for a null argument.
ZYQ_API int LSCVertexEqual(const GDBVertex* a, const GDBVertex* b);
// sqrt(dx^2 + dy^2); z is ignored.
ZYQ_API double GDBGetDistance(GDBVertex a, GDBVertex b);
// The point of the vertex chain nearest to the point: one process-wide
// vertex, overwritten by the next call; with the segment it lies on, its
// distance and the vertex it is (-1 inside a segment). An empty chain
// gives null with distance -1 and vertex -1.
ZYQ_API GDBVertex* GDBFindClosestFromArray(GDBVertex point, const GDBVertex* vertices, int count, int* segment,
                                           double* distance, int* vertex);
// The same over the stored shape, ring by ring on layers that keep ring
// starts (indexes relative to the ring's first vertex): a new vertex the
// caller frees with free(), or null (distance -1) when there is none.
ZYQ_API GDBVertex* GDBFindClosestPoint(GDBLayer_t* layer, int id, GDBVertex point, int* segment, double* distance,
                                       int* vertex);
// 1 when every ring has at least 3 vertices and ends where it starts (and
// always for the area layer of a topology); a shape without vertices has
// no ring and counts as closed; a null shape does not.
ZYQ_API int GDBIsShapeClosed(GDBLayer_t* layer, const GDBShape* shape);
