// Point in polygon for vertex arrays with rings, and the splitting of a
// multi-ring shape into one polygon per outer ring, by orientation or by
// nesting.
//
// Rings follow the RingStart convention (a counted list [k, s1 .. sk]; a
// null list is one ring). The parity is shared by all rings of one call
// (even-odd over all rings), so a point inside an odd number of rings is
// inside.
#pragma once

#include <cstdint>

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;
struct GDBShape;

// 1 inside, 0 outside, onValue on an edge or a vertex (within 1e-9). An
// open ring, or a first ring of fewer than 3 vertices, answers 0.
ZYQ_API int GDBIsPointInsideOrOnVertices(const double point[2], int n, const GDBVertex* vertices,
                                         const int32_t* ringStarts, int onValue);
// Points on the boundary count as inside.
ZYQ_API int GDBIsPointInsideVertices(const double point[2], int n, const GDBVertex* vertices,
                                     const int32_t* ringStarts);
// One new shape per clockwise outer ring (largest first) with the rings
// that lie in it; *shapes receives a new array the caller frees with each
// shape. The number made; 0 when the layer keeps no RingStart or a ring
// cannot be added; -1 when the rings cannot be read.
ZYQ_API int GDBSplitShapeByOuterRings(GDBLayer_t* layer, const GDBShape* shape, GDBShape*** shapes);
// One new shape per outer ring, the largest first, each holding its own
// holes after it; a shape of one ring (or none) gives one whole copy.
// Outer and hole are told by nesting, not by orientation: a ring inside an
// even number of the others (an island in a hole too) is outer, any other
// belongs to the smallest ring around it. Each shape carries a copy of the
// source's attributes. *polygons receives a new array the caller frees
// with each shape. The number made; 0 when memory runs out; -1 when a ring
// cannot be read.
ZYQ_API int GDBSplitPolygons(const GDBLayer_t* layer, const GDBShape* shape, GDBShape*** polygons);
