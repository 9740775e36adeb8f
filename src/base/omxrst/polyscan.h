// Scan conversion of polygons given in pixel coordinates: the horizontal
// runs of pixels whose centres lie inside the polygon (even-odd rule),
// clipped to a window. The filled polygons of the raster devices stand on
// it.
#pragma once

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

#include <cstdint>

struct VDS_t;

// Receives one run: row, first and last column, both inclusive.
typedef int (*LLRSpanFunc)(int y, int xFirst, int xLast);

// Fills the polygon (closed implicitly; z is not read) whose pixel (c, r)
// has its centre at (c + 0.5, r + 0.5). window: first column, first row,
// last column, last row, all inclusive. The context is passed through and
// not read. A polygon lying between two row centres and two column centres
// still marks the one pixel whose centres follow its smallest x and y.
// Answers the count for a count of 0 or less, otherwise the last row of
// the range considered. Not reentrant: the scratch arrays are shared.
ZYQ_API int LLRScanPolygon(VDS_t* vds, int count, const GDBVertex* vertices, const int32_t* window, LLRSpanFunc span);
