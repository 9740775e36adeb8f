// The constrained Delaunay triangulation of a polygon given as rings of
// vertices: every ring edge is kept, and only triangles inside the polygon
// are listed.
#pragma once

#include <array>
#include <vector>

#include "platform/export/zyqapi.h"

// The vertices of all rings are x[k], y[k]; ring r holds the vertices from
// ringStarts[r] up to the next ring's start (the last ring up to the end),
// the closing vertex not repeated. The first ring is the outer ring, the
// others its islands; orientations do not matter. Each triangle is three
// vertex indices, counter-clockwise from its lowest one; the triangles are
// listed in order of those indices. Returns 1 when triangulated, -1 when
// two vertices coincide, -2 when there are fewer than three vertices or
// all are collinear, -3 when a ring edge cannot be kept (rings that cross
// or a vertex lying on a ring edge).
ZYQ_API int TriangulateRings(const std::vector<double>& x, const std::vector<double>& y,
                             const std::vector<int>& ringStarts, std::vector<std::array<int, 3>>* triangles);
