// Strict point-in-polygon and ring-within-ring tests used by the area
// neighbourhood analyses, where a vertex on a boundary must not count as inside.
#pragma once

#include <cstdint>

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;
struct GDBShape;

// Non-zero when the point lies strictly inside the polygon shape (its rings
// even-odd; a point on a segment is outside); 0 for fewer than 4 vertices.
ZYQ_API int IsPointStrictlyInShape(GDBLayer_t* layer, double x, double y, const GDBShape* shape);
// Non-zero when every vertex of the second array but its last lies strictly
// inside the rings of the first, and no vertex of the first but its last lies
// inside the rings of the second or on their boundary. The ring-start lists
// are counted lists [k, s1 .. sk]; null is one ring.
ZYQ_API int IsShapeWithinRing(const GDBVertex* ring, int ringCount, const int32_t* ringStarts,
                              const GDBVertex* vertices, int count, const int32_t* starts, double tolerance);
