// Minimum-area elimination of polygon and topological area layers, and a
// greedy spanning forest over the nodes of a topology.
#pragma once

#include "platform/export/zyqapi.h"

struct ARTStyleList_t;
struct GDBLayer_t;
struct GDBShape;

// The area of a closed ring, or -1 (no shape, or ends 1e-10 or more apart).
ZYQ_API double GetAreaSize(int id, GDBShape* shape);
// The same, closing any gap between the ends.
ZYQ_API double GetAreaSizeTopo(int id, GDBShape* shape);
// The layer holding the result (the input, or the output when given), or null.
ZYQ_API GDBLayer_t* GDBMinAreaLayerTopo(GDBLayer_t* input, int, int, GDBLayer_t* output, int, int, double minimum);
// As above for a polygon layer, over the shapes whose style has a polygon part.
ZYQ_API GDBLayer_t* GDBMinAreaLayer(GDBLayer_t* input, int, int, GDBLayer_t* output, int, int, double minimum,
                                    const ARTStyleList_t* styles);

typedef double (*MSTArcCost)(GDBLayer_t* arcs, int arc);
ZYQ_API double MSTCalculLengthOfArc(GDBLayer_t* arcs, int arc, int inverse);
ZYQ_API double MSTLengthOfArc(GDBLayer_t* arcs, int arc);
ZYQ_API double MSTInverseLengthOfArc(GDBLayer_t* arcs, int arc);
// The chosen arc ids (malloc'ed), their count, and optionally the node
// visit order (malloc'ed) and its length; null without nodes.
ZYQ_API int* MST(GDBLayer_t* layer, MSTArcCost cost, int* arcCount, int** visits, int* visitCount);
