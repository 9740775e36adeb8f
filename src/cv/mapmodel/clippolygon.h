// The clipping outline of a map area: contours of vertices, each either an
// outline or a hole, kept as the polygon clipper's polygon so that the
// renderers clip with it as it stands.
#pragma once

#include <cstdint>

#include "base/vector/geometry/polyclip.h"
#include "platform/export/zyqapi.h"

// A vertex of an outline as the area stores it: x and y only.
struct gpc_vertex {
  double x;
  double y;
};

// Appends a copy of the vertices (z 0) as a new contour.
ZYQ_API void ClipPolygonAddContour(gpc_polygon* polygon, const gpc_vertex* vertices, int32_t count, int32_t hole);
// Frees the contours and the polygon itself; nothing for null.
ZYQ_API void ClipPolygonFree(gpc_polygon* polygon);
