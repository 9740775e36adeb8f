// Where the lines of vector layers cross or touch, found by one sweep over
// all their segments, and the two layer operations built on it: noding
// (every line cut at every point another line meets it) and snap rounding
// to a grid. The layer operations read every layer before they write any,
// so a cancel leaves every shape as it was.
#pragma once

#include <vector>

#include "base/low/progress.h"
#include "base/vector/geometry/planesweep.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;

// Empties out and fills it with every meeting point of two segments (of
// one line too, but not the vertex two successive segments share), each
// recorded for every segment it lies on, ordered by segment id. A null progress never cancels; a cancel is error 3.
ZYQ_API void ComputeAllIntersections(std::vector<CIntersection>& out, const std::vector<const CLineSegment*>& segments,
                                     IMPProgressFunc progress, void* data);

// Cuts the shapes of the layers in place at every point where another
// segment crosses or touches them (a line crossing itself too); the pieces
// after the first become new shapes with a copy of the attributes, z 0.
// A line only touched at its own ends is left as it is. Null layers and layers that are
// neither writable nor changed are left alone.
ZYQ_API void VCTIntersectLayers(GDBLayer_t** layers, int count, IMPProgressFunc progress, void* data);

// Snaps the lines of the layers to the grid of the tolerance where they
// come within one cell of another line: every crossing, and every vertex
// sharing a cell with another line, becomes the cell's centre in all the
// lines through the cell. A tolerance that is not above 0 does nothing.
ZYQ_API void GDBMergeElements(GDBLayer_t** layers, int count, double tolerance, IMPProgressFunc progress, void* data);
