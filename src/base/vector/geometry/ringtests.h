// Where points lie against rings, and how two rings lie to each other.
// The ray tests are exact: the tolerance some of them take is kept for
// their callers and not used. Rings take part only when closed exactly and
// of at least 4 vertices. IsPointInVertexRings and DoesRayCrossSegment are
// the data access layer's (base/gdb/vector/ringvertices.h).
#pragma once

#include <cstdint>

#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/ringvertices.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;
struct GDBShape;

void GetShapeExtents(const GDBShape* shape, double* minX, double* minY, double* maxX, double* maxY);
// The whole vertex array as one ring: 0 outside, 1 inside, 2 on it.
int GetPointRingStatus(double px, double py, const GDBShape* ring);
// 1 inside or on the boundary, over the layer's ring starts.
int IsPointInShape(GDBLayer_t* layer, double px, double py, const GDBShape* shape, double t);
// 1 strictly inside: the boundary is out.
int IsPointInsideShape(GDBLayer_t* layer, double px, double py, const GDBShape* shape);
int IsPointInsideVertexRings(double px, double py, const GDBVertex* vertices, int count, const int32_t* ringStarts);

// Relation of two closed rings: 1/2 the first/second is a point, 3/4 is
// not closed, 5 disjoint, 6 touching, 7 crossing, 8/9 the second inside the
// first (touching/not), 10/11 the first inside the second, 12 equal.
ZYQ_API int Get2ShapesRelation(GDBLayer_t* layer, GDBShape* first, GDBShape* second, double t);
// A new shape with the rings in nesting order, outer rings clockwise and
// holes counter-clockwise (y up); the given shape is left as it was.
ZYQ_API GDBShape* NormalizeShape(GDBLayer_t* layer, GDBShape* shape, double t);
int DoShapeEdgesCross(const GDBShape* first, const GDBShape* second, double t);
int DoesShapeTouchPolygon(const GDBShape* line, const GDBShape* polygon, const int32_t* ringStarts, double t);
int DoesRectTouchPolygon(GDBLayer_t* layer, const GDBShape* polygon, const int32_t* ringStarts, double xmin,
                         double ymin, double xmax, double ymax);
int IsRingWithinRing(const GDBVertex* a, int nA, const int32_t* aStarts, const GDBVertex* b, int nB,
                     const int32_t* bStarts, double t);
// 1 when a vertex of the second is exactly a vertex of the first.
int DoShapesShareVertex(const GDBShape* first, const GDBShape* second);
