// Spatial search over the shapes of a vector layer: nearest shapes,
// shapes within a distance, in a rectangle or a polygon, and attribute
// queries, one id at a time (GDBFindFirst/GDBFindNext over a criteria
// record) or all at once (GDBQueryLayer).
//
// Search types and the arguments that follow the type (points and corners
// as const GDBVertex*):
//    0  none                           every shape
//    1  point                          nearest shape
//    2  point, double* distance        nearest shape; GDBQueryLayer stores the distance
//    3  point                          nearest area (of a linked topology), else as 1
//    4  point, double radius           shapes within the radius
//    5  minimum, maximum corner        shapes in or crossing the rectangle
//    6  const GDBVertex* vertices, int count   shapes in, crossing or containing the polygon
//    9  const char* query              the attribute query (GDBQuery)
//   10  minimum, maximum corner        every shape the quadtree yields for the box, untested
//   11  point, const int* excluded, int count    nearest shape not excluded
//   12  point                          nearest shape in three dimensions
//   13  point, const int* excluded, int count    as 12, not excluded
//   14  minimum, maximum, ProjInfo_t* of the corners   as 5 in the layer's system
//   15  point, ProjInfo_t* of the point              as 1 in the layer's system
//   16  point, double radius           as 4, sorted by distance
//   17  point, double radius, int count, const int* excluded   as 4, not excluded
//   18  const GDBVertex* vertices, int count   shapes with a vertex strictly inside, or crossing
//   other                              no shape
#pragma once

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;
struct GDBSearchCriteria;

enum {
  GDB_SEARCH_ALL = 0,
  GDB_SEARCH_NEAREST = 1,
  GDB_SEARCH_NEAREST_DISTANCE = 2,
  GDB_SEARCH_NEAREST_AREA = 3,
  GDB_SEARCH_RADIUS = 4,
  GDB_SEARCH_RECTANGLE = 5,
  GDB_SEARCH_POLYGON = 6,
  GDB_SEARCH_QUERY = 9,
  GDB_SEARCH_QUADTREE = 10,
  GDB_SEARCH_NEAREST_EXCLUDING = 11,
  GDB_SEARCH_NEAREST_3D = 12,
  GDB_SEARCH_NEAREST_3D_EXCLUDING = 13,
  GDB_SEARCH_RECTANGLE_PROJECTED = 14,
  GDB_SEARCH_NEAREST_PROJECTED = 15,
  GDB_SEARCH_RADIUS_SORTED = 16,
  GDB_SEARCH_RADIUS_EXCLUDING = 17,
  GDB_SEARCH_POLYGON_TOUCH = 18
};

// A new criteria record (freed by GDBReleaseCriteria). The process-wide
// options are copied into it.
ZYQ_API GDBSearchCriteria* GDBSetSearchCriteria(GDBLayer_t* layer, int type, ...);
// Restarts the walk: the first matching id, or -1. Candidates (or null)
// limit the shapes tested.
ZYQ_API int GDBFindFirst(GDBSearchCriteria* criteria, const int* candidates, int count);
// The next matching id, or -1; nearest searches yield one id only.
ZYQ_API int GDBFindNext(GDBSearchCriteria* criteria, const int* candidates, int count);
ZYQ_API void GDBReleaseCriteria(GDBSearchCriteria* criteria);
// The best distance a nearest search found (1e18 when none).
double GDBCriteriaDistance(const GDBSearchCriteria* criteria);

// A new array of the matching ids (the caller frees it) and their count;
// null when nothing matched or after an error, which is traced, never
// passed on.
ZYQ_API int* GDBQueryLayer(GDBLayer_t* layer, int* count, const int* candidates, int candidateCount, int type, ...);

// Process-wide options; each answers the previous value.
// A closed shape also matches when the point, the rectangle's minimum
// corner or the polygon's first vertex lies in it (initially 0).
ZYQ_API int GDBSetUseInside(int value);
// A shape matches only when wholly within the search area (initially 0).
ZYQ_API int GDBSetWhollyWithin(int value);
// A shape that only touches the search polygon matches (initially 1).
ZYQ_API int GDBSetUseBoundary(int value);

// The index of the shape's vertex nearest to the point in x and y (the
// first on ties), or -1 for a missing or empty shape.
ZYQ_API int GDBFindNearestVertex(GDBLayer_t* layer, int id, GDBVertex point);
