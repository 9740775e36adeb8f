// Whether an edited shape of a topological layer keeps the topology
// valid: it crosses no arc it is not connected to, does not slide along
// the arcs at its own nodes, keeps its holes inside and swallows no
// neighbour's hole. Also the built-in self tests of the layer API.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

#include "base/gdb/vector/gdbvertex.h"

struct GDBLayer_t;
struct GDBShape;

// 1 when the polylines cross (z ignored). The same array twice is a self
// test: neighbouring segments meet, but must not run back along each other.
ZYQ_API int GDBIsTopologicallyCrossing(const GDBVertex* a, int countA, const GDBVertex* b, int countB);
// 1 when one ring of a shape (lying inside the shape's vertices; without
// them the ring is the shape) is valid in the layer's topology, else 0.
// The crossing arcs come from the spatial query service: without it the
// answer is 0.
ZYQ_API int GDBIsTopologicallyCorrect(GDBLayer_t* layer, int id, const GDBVertex* ring, int ringCount,
                                      const GDBVertex* shapeVertices, int shapeCount, const int32_t* ringStarts);
// 1 when the whole shape is valid in the layer's topology, else 0.
ZYQ_API int GDBIsTopoShapeValid(GDBLayer_t* layer, int id, const GDBShape* shape, const int32_t* ringStarts);

// A create/modify/delete/undelete round trip on a memory layer: 1 passed.
ZYQ_API int GDBEditSelfTest();
// Runs the grouping and editing self tests; a failing one is error 11.
// The grouping test is reported as not run while its service is absent.
// 1 when every test that ran passed, 0 after an error.
ZYQ_API int GDBUnitTesting();
