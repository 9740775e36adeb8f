// The polygon collapse: the centre lines of thin polygons, from anchor to
// anchor along the chordal axis of a constrained triangulation.
#pragma once

#include "base/vector/analysis/collapse.h"
#include "platform/export/zyqapi.h"

// Collapses each polygon of the rings (an outer ring of kind 1 with its
// island count, then its islands of kind 3; closing vertex not repeated)
// that has two or more anchors. The lines (malloc'ed, the caller's) are
// stored in *lines and their number in *lineCount; 0 for no rings or a
// null pointer, else 1, also when no line was made.
extern "C" ZYQ_API int CoreCollapse(int ringCount, const CollapsePart* rings, int* lineCount, CollapsePart** lines);
