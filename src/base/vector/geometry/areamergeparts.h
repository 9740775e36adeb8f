// Pieces of the area merging that the clipping by areas and the editing of
// unstructured shapes share.
#pragma once

struct GDBLayer_t;
struct GDBShape;
struct gpc_polygon;

// The extents of the two shapes overlap; boxes that touch overlap.
bool ShapeExtentsOverlap(const GDBShape* a, const GDBShape* b);
// Appends the outer contours, then the holes, each as a ring closed by
// repeating its first vertex, x and y from the clipper with z 0.
void AddGpcRings(GDBLayer_t* layer, GDBShape* shape, const gpc_polygon& p);
