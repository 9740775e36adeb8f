// In-place clean-up of the line (and, where said, polygon) layers of the
// data access layer: rings detached into shapes of their own, repeated
// vertices and point-like shapes removed, exact and near duplicate arcs
// merged, dangling ends joined, chains through pseudo nodes merged, and
// shapes densified before they are reprojected. Every operation writes
// back into the layer it is given; a cancel through the progress function
// is error 3 and keeps what was written until then.
#pragma once

#include "base/gdb/vector/gdbvertex.h"
#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;
struct GDBShape;
struct ProjInfo_t;

// Rings 1..n-1 of each shape become new shapes with a copy of the record;
// ring 0 stays under the shape's id.
ZYQ_API void DetachShapeRings(GDBLayer_t* layer);
// Collapses runs of vertices whose x, y and z each lie within the layer
// tolerance onto the run's first vertex, ring by ring.
ZYQ_API void RemoveDuplicateVertices(GDBLayer_t* layer);
// The same walk on a bare array, x and y only; the new count.
ZYQ_API int RemoveDuplicatedVertex(GDBVertex* vertices, int count, double tolerance);
// Deletes shapes of fewer than two vertices or whose |dx| + |dy| summed
// over the segments is below the layer tolerance.
ZYQ_API void RemovePointShape(GDBLayer_t* layer);
// Deletes arcs that repeat, from a shared end, the vertices of another
// arc there (equal at 13 significant digits): of two the shorter, on equal
// counts the later in the node's list. With cleanVertices 1, vertices
// equal to their predecessor go too, and arcs left as one vertex.
// Answers 1.
ZYQ_API int VCTRemoveExactDuplicates(GDBLayer_t* layer, int cleanVertices, IMPProgressFunc progress, void* data);
// Cuts the layer's lines at the ends of the stretches they share so that
// each stretch is kept once. 1 done; 0 when the progress function stopped
// the search or the cutting (nothing more is done then).
ZYQ_API int GDBTruncateDupArcSegments(GDBLayer_t* layer, IMPProgressFunc progress, void* data, int unused,
                                      int selectedOnly, int mode);
// Of two arcs that run together within the distance, the first in layer
// order becomes their centre line (keeping its id and record) and the
// second is deleted. Each arc is compared with the later ones that have an
// end within the distance of its first vertex.
ZYQ_API void RemoveDuplicateArcs(GDBLayer_t* layer, double distance, IMPProgressFunc progress, void* data);
// Line ends within the distance (in x and in y) of a cluster move to its
// point, which follows each new member to the midpoint.
ZYQ_API void JoinDangles(GDBLayer_t* layer, double distance, IMPProgressFunc progress, void* data);
// Each chain of arcs joined through nodes of exactly two arc ends becomes
// one arc under the chain's first id.
ZYQ_API void RemovePseudoNodes(GDBLayer_t* layer, IMPProgressFunc progress, void* data);
// Moves the shape's vertices from the source to the target system, with
// points added along each segment whose middle strays by at least the
// resolution from the straight segment. 1 done; 0 after an error (a
// resolution below 0.001, a failed transformation), the shape untouched.
ZYQ_API int GDBDensifyVertices(GDBShape* shape, ProjInfo_t* source, ProjInfo_t* target, double resolution);
