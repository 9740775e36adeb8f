// Line work digitised twice or in pieces: whether one arc runs along
// another within a distance, the centre line of two such arcs, and the
// joining of a layer's lines at their nearest ends.
#pragma once

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;

// 1 when every vertex of A lies within d of B and every vertex of B within
// d of A, walking the two in step (B either way round); t is the
// collinearity tolerance of the point-to-segment distance.
ZYQ_API int IsArcDuplicateAlmost(const GDBVertex* a, int countA, const GDBVertex* b, int countB, double d, double t);
// The centre line of two arcs that run together, twice as many vertices as
// the longer one has, in a new array the caller frees; null for an arc of
// fewer than two vertices or of no length.
GDBVertex* GetMeanArc(const GDBVertex* a, int countA, const GDBVertex* b, int countB, int* count);

// Shape a takes b's vertices at the pair of ends nearest each other, both
// end vertices kept; b is deleted when asked. 1 when joined.
int JoinArcsAtNearestEnds(GDBLayer_t* layer, int a, int b, int deleteB);
// Joins as above when an end of a lies within the join distance of an end
// of b; otherwise *flag says whether a pair of ends lies within the flag
// distance, for the caller to report.
int JoinArcsIfNear(GDBLayer_t* layer, int a, int b, double joinDistance, double flagDistance, int deleteB, int* flag);
// The ids of the list, skip left out, with an end within d of the vertex,
// in a new array the caller frees (null when none).
int* FindArcsNearVertex(GDBLayer_t* layer, int skip, const int* ids, int count, double d, const GDBVertex* vertex,
                        int* found);
// x and y of the shape's last vertex; out's z is left alone.
int GetArcLastVertex(GDBLayer_t* layer, int id, GDBVertex* out);
int ReverseArcVertices(GDBLayer_t* layer, int id);
