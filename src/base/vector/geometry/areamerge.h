// Union and intersection of two polygon shapes, either by tracing the
// boundary of the result through the pieces the rings are cut into at
// their crossings (within the first layer's tolerance), or through the
// polygon clipper. Every shape returned is new and belongs to the caller;
// the inputs are left as they were unless said otherwise.
#pragma once

#include "platform/export/zyqapi.h"

struct GDBLayer_t;
struct GDBShape;

// mode 1 union, 2 intersection; null when the shapes do not interact that
// way (disjoint for a union, no common area for an intersection).
ZYQ_API GDBShape* Merge2ShapeArea(GDBLayer_t* firstLayer, const GDBShape* first, GDBLayer_t* secondLayer,
                                  const GDBShape* second, GDBLayer_t* outputLayer, int mode);
// The union of the two shapes put in standard ring order first; null.
ZYQ_API GDBShape* GDBShapeAreaMerge(GDBLayer_t* layer, const GDBShape* first, const GDBShape* second);
// Takes the shapes (and frees them): one new shape holding the rings of
// every union that formed, empty when no shape was given.
ZYQ_API GDBShape* GDBGetShapeAreaUnion(GDBLayer_t* layer, int count, GDBShape** shapes);
// Union through the clipper: null unless it gives a single outer contour.
ZYQ_API GDBShape* gpc_Merge2ShapeArea(GDBLayer_t* layer, const GDBShape* first, const GDBShape* second);
// As above with the rings as holes after the first; several outer contours
// are refused only when the clipper gave back as many contours as it got.
ZYQ_API GDBShape* gpc_Merge2ShapeArea2(GDBLayer_t* layer, const GDBShape* first, const GDBShape* second);
ZYQ_API GDBShape* CopyShapeRings(GDBLayer_t* sourceLayer, const GDBShape* shape, GDBLayer_t* targetLayer);
ZYQ_API void AddShapeToShape(GDBLayer_t* layer, GDBShape* target, const GDBShape* source);
// Every ring with its vertices in reverse order (so each stays closed).
ZYQ_API GDBShape* ReverseAreaShape(GDBLayer_t* layer, const GDBShape* shape);
