// Douglas-Peucker simplification that keeps a line from crossing itself,
// and its run over the area boundaries of a linked topology.
#pragma once

#include "platform/export/zyqapi.h"

struct GDBLayer_t;
struct GDBShape;

// Simplifies the shape's vertices (the shape is not changed) into the
// module's kept-point list; outside asks for a test against outside
// points, of which there are none. Not reentrant.
ZYQ_API void GDBSimpleTopo(GDBShape* shape, int outside, double tolerance);
// Writes every area ring of the input (an area layer of a linked
// topology), simplified, as an arc of the output, or in place of the
// input's arcs without one. The ints are not used. The layer that
// received the arcs, or null.
ZYQ_API GDBLayer_t* GDBSimpleLayerTopo(GDBLayer_t* input, int, int, GDBLayer_t* output, int, int, double tolerance);
