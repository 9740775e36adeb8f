// Where a point lies against a vertex chain or a polygon with rings: the
// raster value searches classify every sample point with these.
#pragma once

#include <cstdint>

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

// 1 when (px, py) lies on a segment of the chain (cross product under the
// tolerance t, inside the segment's box) or closer than d (strictly) to a
// segment's end or to its perpendicular foot when that falls on the
// segment. Segments whose y or x extent is under t count as horizontal or
// vertical. Fewer than 2 vertices: 0.
ZYQ_API int IsPointNearPolyline(double px, double py, const GDBVertex* vertices, int count, double d, double t);

// 1 when (x, y) lies inside the polygon or on its boundary. Rings follow
// the ring start list {n, s1 .. sn} (null: one ring); rings of fewer than
// 4 vertices or not closed are skipped; crossings are summed over all
// rings, so a point in a hole is outside.
ZYQ_API int PointInPolygonRings(double x, double y, const GDBVertex* vertices, int count, const int32_t* ringStarts);
