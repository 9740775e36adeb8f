// Line network formation: the splitting of a line at partition points
// that lie on its segments.
#pragma once

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

// Splits the line of n vertices where the point lies on a segment other
// than the last, into the caller's arrays of at most limit pieces (each
// vertex array malloc'ed, or realloc'ed when already set; the caller frees
// them): the number of pieces, or -1 when more than limit pieces would be
// needed (the arrays then hold nothing new).
ZYQ_API int FNETShapeSplit(GDBVertex** pieces, int* counts, int limit, const GDBVertex* vertices, int n,
                           const GDBVertex& point);
// The same for several points, each splitting every piece the earlier
// ones left, in order.
ZYQ_API int FNETBreakLineAtPoints(GDBVertex** pieces, int* counts, int limit, const GDBVertex* vertices, int n,
                                  const GDBVertex* points, int m);
