// Strict containment of points and vertex arrays in polygons.
#include "base/vector/geometry/shapewithin.h"

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/ringvertices.h"
#include "base/vector/geometry/ringtests.h"

// Tests containment with points on the boundary counted as outside. The extent check rejects
// points on or beyond the bounding box before the costlier ring test runs.
int IsPointStrictlyInShape(GDBLayer_t* layer, double x, double y, const GDBShape* shape) {
  if (!shape || shape->nVertices < 4) return 0;
  double minX, minY, maxX, maxY;
  GetShapeExtents(shape, &minX, &minY, &maxX, &maxY);
  if (x <= minX || x >= maxX || y <= minY || y >= maxY) return 0;
  return IsPointInsideShape(layer, x, y, shape);
}

int IsShapeWithinRing(const GDBVertex* ring, int ringCount, const int32_t* ringStarts, const GDBVertex* vertices,
                      int count, const int32_t* starts, double tolerance) {
  if (!ring || !vertices || ringCount < 4 || count < 2) return 0;
  // The last vertex is skipped as the repeat of the first in a closed ring.
  for (int k = 0; k < count - 1; ++k)
    if (!IsPointInsideVertexRings(vertices[k].x, vertices[k].y, ring, ringCount, ringStarts)) return 0;
  // The reverse check catches a second ring that encloses or touches a vertex of the first.
  for (int k = 0; k < ringCount - 1; ++k)
    if (IsPointInVertexRings(ring[k].x, ring[k].y, vertices, count, starts, tolerance)) return 0;
  return 1;
}
