// The collapse of thin polygons into the centre lines that join their
// anchor vertices, along the chordal axis of the polygon's constrained
// Delaunay triangulation.
#pragma once

#include "base/vector/analysis/collapse.h"
#include "platform/export/zyqapi.h"

// A ring of the input (kind 1 outer, 3 island; islands counts the island
// records after an outer ring) and a centre line of the output share one
// record.
typedef CollapsePart CollapseRing;
typedef CollapsePart CollapseLine;

// Collapses every polygon (an outer ring followed by its islands) with at
// least two anchors. The lines (realloc'ed, each vertex array too) become
// the caller's, to be released with free; their count goes to *lineCount.
// 0 when ringCount is not positive or a pointer is null, else 1.
extern "C" ZYQ_API int CoreCollapse(int ringCount, const CollapseRing* rings, int* lineCount, CollapseLine** lines);
