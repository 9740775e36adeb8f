// The Voronoi cells of a point set as convex polygons, each the working
// rectangle cut by the bisectors with every other site, optionally limited
// to a clip box; and their release.
#pragma once

#include "platform/export/zyqapi.h"

// One site and, after VORVoronoiDiagram, its cell: count vertices as x, y
// pairs (the first not repeated), from malloc.
struct VORSite {
  double x;
  double y;
  int count;
  double* vertices;
};

// Fills every site's cell; box (left x, top y, right x, bottom y in a y-up
// plane) limits them when given. Nothing for a count below 1.
ZYQ_API void VORVoronoiDiagram(VORSite* sites, int count, const double* box);
// Frees each cell and sets its pointer and count to 0.
ZYQ_API void VORFreePolygons(VORSite* sites, int count);
