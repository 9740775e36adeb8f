// Adding a contour to a clipping polygon, and freeing the polygon.
#include "cv/mapmodel/clippolygon.h"

#include <cstdlib>
#include <vector>

// Widens two-coordinate outlines to the clipper's three-coordinate vertices through a temporary
// array; null vertices with a positive count give a contour of zeros.
void ClipPolygonAddContour(gpc_polygon* polygon, const gpc_vertex* vertices, int32_t count, int32_t hole) {
  if (!polygon || count < 0) return;
  std::vector<GDBVertex> copy(static_cast<size_t>(count), GDBVertex{0, 0, 0});
  for (int32_t i = 0; vertices && i < count; ++i) copy[static_cast<size_t>(i)] = {vertices[i].x, vertices[i].y, 0};
  gpc_contour contour{count, copy.data()};
  gpc_add_contour(polygon, &contour, hole);
}

void ClipPolygonFree(gpc_polygon* polygon) {
  if (!polygon) return;
  gpc_free_polygon(polygon);
  // The struct goes last, through free, so it must come from malloc.
  std::free(polygon);
}
