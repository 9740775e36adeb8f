/*
 * Grows and frees a polygon whose arrays and vertex blocks all live on the malloc heap. A contour
 * counts only once num_contours is raised, the last step of adding it.
 */
#include "cv/cvbase/clippolygon.h"

#include <cstdlib>
#include <cstring>

void ClipPolygonAddContour(gpc_polygon* polygon, const gpc_vertex* vertices, int32_t count, int32_t hole) {
  if (!polygon || count < 0) return;
  const int32_t n = polygon->num_contours;
  // Each grown array is stored back at once, because realloc may have moved it. If a later
  // allocation fails, the polygon only has spare room and its count still covers valid entries.
  auto* holes = static_cast<int32_t*>(std::realloc(polygon->hole, sizeof(int32_t) * (n + 1)));
  if (!holes) return;
  polygon->hole = holes;
  auto* contours = static_cast<gpc_vertex_list*>(std::realloc(polygon->contour, sizeof(gpc_vertex_list) * (n + 1)));
  if (!contours) return;
  polygon->contour = contours;
  gpc_vertex* copy = nullptr;
  if (count > 0) {
    copy = static_cast<gpc_vertex*>(std::malloc(sizeof(gpc_vertex) * count));
    if (!copy) return;
    if (vertices)
      std::memcpy(copy, vertices, sizeof(gpc_vertex) * count);
    else
      std::memset(copy, 0, sizeof(gpc_vertex) * count);
  }
  holes[n] = hole;
  contours[n].num_vertices = copy ? count : 0;
  contours[n].vertex = copy;
  polygon->num_contours = n + 1;
}

void ClipPolygonFree(gpc_polygon* polygon) {
  if (!polygon) return;
  for (int32_t i = 0; i < polygon->num_contours; ++i) std::free(polygon->contour[i].vertex);
  std::free(polygon->contour);
  std::free(polygon->hole);
  // The struct itself is freed too, so it must have come from malloc.
  std::free(polygon);
}
