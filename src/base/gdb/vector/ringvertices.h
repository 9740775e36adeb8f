// Vertex-level geometry that shape editing needs: z along a segment, the
// exact point-in-rings test over an explicit ring-start list, and the
// removal of successive duplicate vertices before polygons are merged.
#pragma once

#include <cstdint>

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;
struct GDBShape;

// z at (x, y) on the segment (x1, y1, z1)-(x2, y2, z2), interpolated along
// x, or along y for a vertical segment; 0 for a degenerate one.
ZYQ_API double GDBZOnLine(double x, double y, double x1, double y1, double z1, double x2, double y2, double z2);

// 1 when the ray from (px, py) toward +x crosses the segment (a
// horizontal segment never does).
int DoesRayCrossSegment(double px, double py, double x1, double y1, double x2, double y2);
// Crossings of the ray from (px, py) toward +x with the closed ring of n
// vertices (exact); -1 when the point lies on the ring.
int GDBRingRayCrossings(double px, double py, const GDBVertex* ring, int n);

// 1 when (px, py) lies inside or on the boundary of the rings (even-odd
// over all rings). ringStarts is the counted list [k, s1 .. sk] (null or
// k = 0: one ring). Only closed rings of at least 4 vertices take part;
// fewer than 4 vertices in all contain nothing. The test is exact: the
// tolerance is accepted for its callers and not used.
ZYQ_API int IsPointInVertexRings(double px, double py, const GDBVertex* vertices, int count, const int32_t* ringStarts,
                                 double tolerance);

// Keeps, of every run of successive vertices equal within the tolerance
// in x and y, only the last, ring by ring; the shape's ring-start list is
// rebuilt when the layer keeps one. Always 1.
ZYQ_API int GDBRemoveDupVertices(GDBLayer_t* layer, GDBShape* shape, double tolerance);
