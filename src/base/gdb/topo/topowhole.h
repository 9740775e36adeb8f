// Whole polygons of topological areas: an area's ArcIdList walked into
// rings, validated, put in ring order and assembled into one vertex array
// with a ring-start list; and the measures and interior point of areas
// and plain shapes.
#pragma once

#include <cstdint>

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;
struct GDBShape;

// One ArcIdList entry as the walk sees it. Direction 1: the area is the
// arc's right area (the ring runs first vertex to last); -1: its left
// area only; 0: both sides. A separator has arc id -1.
struct ZYQ_API TopoWalkEntry {
  int32_t nArcId;
  int32_t nDirection;
  int32_t nStartNode;
  int32_t nEndNode;
  int32_t nLeftArea;
  int32_t nRightArea;
};

// Walks an area's ArcIdList (the area shape may be null: it is read).
// Outputs are optional: entries (malloc'ed), copies of the arc shapes
// (a malloc'ed array the caller frees with each shape), extents,
// perimeter and area. Order mode drops the separators, puts the ring
// through the easternmost point first and splits the list into closed
// rings; lenient accepts open rings. The number of entries, or -1.
ZYQ_API int GDBTopoAreaArcWalk(GDBLayer_t* areas, int areaId, const GDBShape* area, GDBLayer_t* arcs,
                               TopoWalkEntry** entries, GDBShape*** arcShapes, GDBVertex* min, GDBVertex* max,
                               double* perimeter, double* areaValue, int lenient, int order, int report);
// The arcs of an area as the walk finds them in stored order, with its
// box, area and perimeter: -1 when an arc is missing, does not border the
// area or a ring does not close. In outside mode the area is the outside
// of the layer (the sides without one of its areas) and the arcs, listed
// in any order, are put in rings.
ZYQ_API int GDBTopoAreaArcList(GDBLayer_t* areas, int areaId, const GDBShape* area, GDBLayer_t* arcs,
                               TopoWalkEntry** entries, GDBShape*** arcShapes, GDBVertex* min, GDBVertex* max,
                               double* areaValue, double* perimeter, int outside);
// The fan centroid over the closed rings of a walk (ring -1: all); the
// area, or -1 when no ring closes.
ZYQ_API double GDBTopoAreaCentroid(int count, const TopoWalkEntry* entries, GDBShape* const* arcShapes, int ring,
                                   double centroid[2]);

// A point inside the rings of a walk (ring -1: all of them, the first the
// outer one) and away from their edges, else the first vertex; 0 when
// the walk has no vertices.
ZYQ_API int GDBTopoAreaLabelPoint(int count, const TopoWalkEntry* entries, GDBShape* const* arcShapes, int ring,
                                  double point[2]);

// The text of the last finding of a walk (reported or traced).
const char* GDBTopoLastFinding();

// Walks without reordering; the entry count, or -1 on any finding. A
// layer that is not the area layer of a link with arcs is error 11.
ZYQ_API int GDBTopoValidateArea(GDBLayer_t* areas, int areaId, TopoWalkEntry** entries, GDBVertex* min, GDBVertex* max,
                                int report);
// Puts the area's ArcIdList in ring order and writes the area; the
// number of entries written, or -1.
ZYQ_API int GDBTopoOrderAreaArcIdList(GDBLayer_t* areas, int areaId, int lenient, int report);

// A new shape: the area's rings assembled (topological areas), or the
// shape as stored; *ringStarts (optional) receives a new ring-start list.
// *error is 1 when a topological area could not be assembled.
ZYQ_API GDBShape* GDBGetWholePolygon(GDBLayer_t* layer, int id, int32_t** ringStarts, int report, int* error);
// The area's arcs joined in stored list order, without validation.
ZYQ_API GDBShape* GDBGetWholePolygon2(GDBLayer_t* areas, int areaId, int32_t** ringStarts);

// Area and perimeter of a topological area shape (0 when it cannot be
// assembled).
double GDBTopoShapeArea(GDBLayer_t* areas, const GDBShape* shape);
double GDBTopoShapePerimeter(GDBLayer_t* areas, const GDBShape* shape);

// A point for a label: inside the polygon and away from its edges, the
// middle of a line, or the point itself. A new vertex (free()), or null.
ZYQ_API GDBVertex* GDBGetInteriorPoint(GDBLayer_t* layer, int id, int quick, int report, int* error);
