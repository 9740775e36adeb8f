// The clipping outline of a map area: contours of vertices, each either an
// outline or a hole.
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

struct gpc_vertex {
  double x;
  double y;
};

struct gpc_vertex_list {
  int32_t num_vertices;
  gpc_vertex* vertex;
};

struct gpc_polygon {
  int32_t num_contours;
  int32_t* hole;
  gpc_vertex_list* contour;
};

// Appends a copy of the vertices as a new contour.
ZYQ_API void ClipPolygonAddContour(gpc_polygon* polygon, const gpc_vertex* vertices, int32_t count, int32_t hole);
// Frees the contours and the polygon itself; nothing for null.
ZYQ_API void ClipPolygonFree(gpc_polygon* polygon);
