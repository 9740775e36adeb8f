// Areas made of several rings: between the start and the end of an area the
// filled polygons of a context are collected, and at the end handed to the
// device as one vertex list with ring markers, so that holes stay empty.
#pragma once

#include "base/omxrst/vds.h"
#include "platform/export/zyqapi.h"

// Begins an area when speed bit 1 or 2 is set; otherwise polygons keep
// being filled one by one.
ZYQ_API void StartNesting(VDS_t* vds);
// Appends a ring of two or more vertices to the area and answers the ring
// count; a shorter ring is dropped and the given count answered.
ZYQ_API int NestPolygon(VDS_t* vds, const GDBVertex* vertices, int count);
// Hands the collected rings to the device (FilledArea, else FilledPolygon)
// and empties the area. Each ring is followed by its first vertex and the
// first vertex of the whole list; the markers are 1 at those two.
ZYQ_API void EndNesting(VDS_t* vds);

// Draws a polygon too large for one path as strips cut by equidistant
// lines across its longer side, each strip an area of its own; markers are
// those of an area's vertex list (1 at the vertices that part rings, all 0
// for a single ring). Needs area collection switched on (speed bit 1 or 2).
ZYQ_API void Vertices1500(VDS_t* vds, const GDBVertex* vertices, const int32_t* markers, int count);

// Frees whatever area a context still holds.
void OMXFreeArea(VDS_t* vds);
