// Plain measures of vertex chains and polygon shapes: signed ring area,
// shape area and perimeter, planar length and centroid. The system fields
// Area, Length and Perimeter are kept from these on every shape write.
//
// Signed ring area is positive for clockwise rings (y axis up) and
// negative for counter-clockwise ones.
#pragma once

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;
struct GDBShape;

// The signed area of a closed ring (first and last vertex within 1e-9);
// -1 for fewer than 3 vertices or an open ring.
ZYQ_API double GDBComputeRingArea(const GDBVertex* vertices, int n);
// The area of all rings (holes subtract when stored with the opposite
// orientation); >= 0. Shapes of fewer than 20 rings are first put in
// canonical ring orientation in place when an orderer is installed.
ZYQ_API double GDBComputeShapeArea(GDBLayer_t* layer, GDBShape* shape);
// The summed length of the closed rings of more than 2 vertices; >= 0.
ZYQ_API double GDBComputeShapePerimeter(GDBLayer_t* layer, const GDBShape* shape);
// The planar length of the chain; 0 for none.
ZYQ_API double GDBCompute2DLength(const GDBVertex* vertices, int n);
// The area of a closed ring with its centroid; -1 for fewer than 3
// vertices or a ring whose last vertex is not exactly its first.
ZYQ_API double GDBComputeCentroid(const GDBVertex* vertices, int n, double centroid[2]);

// Puts the rings of a polygon in canonical orientation (outer rings and
// holes oriented consistently), in place. Installed by the vector
// geometry library; until then rings stay as stored.
typedef void (*GDBVerticesOrderFunc)(GDBLayer_t* layer, GDBShape* shape);
// Answers the function installed before.
GDBVerticesOrderFunc GDBSetVerticesOrderFunc(GDBVerticesOrderFunc order);
void GDBOrderRingVertices(GDBLayer_t* layer, GDBShape* shape);
