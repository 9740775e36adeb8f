// Rings of a shape. A polygon with holes, or a multi-part shape, keeps all
// its rings in its one vertex array; where rings 1..n start is the counted
// list [n, s1, ..., sn] in the record's RingStart field. Ring 0 starts at
// vertex 0, ring k at sk, and each ends where the next begins. A shape
// whose layer has no RingStart field, or whose list is empty, has one
// ring: the whole array.
//
// Every function takes an optional list; null takes the shape's own.
#pragma once

#include <cstdint>

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;
struct GDBShape;

// The shape's RingStart list, or null when the layer has no such field.
ZYQ_API int32_t* _GDBGetRingStartList(const GDBLayer_t* layer, const GDBShape* shape);

// n + 1 (1 without a list); 0 for a shape without vertices.
ZYQ_API int GDBGetRingCount(const GDBLayer_t* layer, const GDBShape* shape, const int32_t* list);
// 1 with the ring's first and last vertex index, 0 when the ring does not
// exist (starts that are not ascending inside the array make it fail).
ZYQ_API int GDBGetRingInfo(const GDBLayer_t* layer, const GDBShape* shape, int ring, int* first, int* last,
                           const int32_t* list);
// A view of one ring: one process-wide shape pointing into the source's
// vertices and record, overwritten by the next call; null when the ring
// does not exist.
ZYQ_API GDBShape* GDBGetRingRef(const GDBLayer_t* layer, const GDBShape* shape, int ring, const int32_t* list);
// A copy of the ring with a copy of the record; without a given list the
// copy's own list is emptied, so it is a one-ring shape.
ZYQ_API GDBShape* GDBGetRing(const GDBLayer_t* layer, const GDBShape* shape, int ring, const int32_t* list);
// Appends a ring; its number (0 for the first vertices of an empty shape),
// or -1 when the count is not positive or the layer keeps no ring starts.
ZYQ_API int GDBAddRingToShape(const GDBLayer_t* layer, GDBShape* shape, const GDBVertex* vertices, int count);
// Replaces one ring's vertices and moves the later starts. Nothing happens
// for a ring that does not exist or a list that is not ascending inside
// the array.
ZYQ_API void GDBSetRingVertices(const GDBLayer_t* layer, GDBShape* shape, int ring, const GDBVertex* vertices,
                                int count, int32_t* list);
// Removes one ring and its start; the same checks as GDBSetRingVertices.
ZYQ_API void GDBDeleteRing(const GDBLayer_t* layer, GDBShape* shape, int ring, int32_t* list);
ZYQ_API void CCLRingTest();
