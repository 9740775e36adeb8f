// Planar geometry for the output-device layer, the drivers and the viewers:
// affine matrices in two and three dimensions, distances and angles, range
// tests, duplicate removal, nearest points and curve smoothing. The tolerant
// comparisons, the foot of a perpendicular and the segment tests live one
// layer down (base/gdb/vector/lscgeometry.h, base/gdb/vector/nearest.h) because the data
// access layer needs them too; this header brings them along so callers
// include one file for the whole family.
//
// Ranges are four doubles: x minimum, y minimum, x maximum, y maximum.
// A 2-D matrix is six doubles m00 m01 m02 m10 m11 m12 for
// x' = m00 x + m01 y + m02, y' = m10 x + m11 y + m12; a 3-D matrix is twelve
// doubles, three rows of four, the fourth column the translation.
#pragma once

#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/lscgeometry.h"
#include "base/gdb/vector/nearest.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;

// The start values of extent searches: all coordinates 1e35 and -1e35.
extern const GDBVertex gsGDBVertexMax;
extern const GDBVertex gsGDBVertexMin;

// ---- comparisons and ranges ----
// 1 when the pointers are the same or all four values agree within 1e-9;
// 0 when either is null.
ZYQ_API int LSCXYRangeEqual(const double* a, const double* b);
// Larger minimums and smaller maximums into out, 1 also for an empty
// result; 0 unwritten for a null pointer or an out that is an input.
ZYQ_API int LSCRangeIntersection(const double* a, const double* b, double* out);
ZYQ_API void MaxMin(double a, double b, double* min, double* max);

// ---- distances and angles ----
// The squared distance from p to the segment a-b.
ZYQ_API double GetMinDistance(const GDBVertex* p, const GDBVertex* a, const GDBVertex* b);
// The angle at a of the triangle a, b, c; 0 for a zero-length side at a.
ZYQ_API double GetAngleInTriangle(const GDBVertex* a, const GDBVertex* b, const GDBVertex* c);

// ---- segment relations ----
// The point of the polyline nearest to p, in one static vertex that the next
// call overwrites, with the index of its segment; null and -1 for fewer than
// two vertices.
ZYQ_API GDBVertex* LSCFindNearestPoint(const GDBVertex* p, const GDBVertex* vertices, int count, int* segment);

// ---- areas and extents ----
// Even-odd test over the closed ring: 1 inside, 0 outside.
ZYQ_API int IsPointInsidePoly(int count, const double* x, const double* y, double px, double py);
// 1 when the vertices' extents overlap the window; 0 for none.
ZYQ_API int CutsOrInside(const GDBVertex* vertices, int count, double xmin, double ymin, double xmax, double ymax);
// Lowers min by p's x and y and raises max by q's.
ZYQ_API void UpdateBBox(GDBVertex* min, GDBVertex* max, const GDBVertex* p, const GDBVertex* q);
// The x/y extents of the vertices of the layer that lie within its stored
// extents; 1 when any vertex was taken.
ZYQ_API int LSCCalcExtents(GDBLayer_t* layer, GDBVertex* min, GDBVertex* max);
// Drops in place every vertex equal (x and y) to the last kept one; the
// number kept, 0 for no vertices.
ZYQ_API int LSCFlushDuplicatedPoint(GDBVertex* vertices, int count);

// ---- 2-D matrices ----
ZYQ_API void CopyMatrix(const double* source, double* destination);
ZYQ_API void Evaluate_Translate(double tx, double ty, double* out);
ZYQ_API void Evaluate_Scale(double sx, double sy, double* out);
ZYQ_API void Evaluate_Rotate(double angle, double* out);
// The accumulations act on the 2x2 part alone (except the translation one):
// an existing translation is not moved by a later scale or rotation.
ZYQ_API void Accumulate_Translate(double tx, double ty, double* matrix);
ZYQ_API void Accumulate_Scale(double sx, double sy, double* matrix);
ZYQ_API void Accumulate_Rotate(double angle, double* matrix);
// The scale rotated by the angle about (cx, cy), with translation (tx, ty).
ZYQ_API void BuildMatrix(double tx, double ty, double sx, double sy, double cx, double cy, double angle, double* out);
ZYQ_API void TransformPoint(const double* matrix, const GDBVertex* in, GDBVertex* out);
// out may be in; z of out is not written.
ZYQ_API void TransformVertices(const double* matrix, int count, const GDBVertex* in, GDBVertex* out);

// ---- curves ----
// Quadratic B-spline through the control vertices: *out receives a new
// array (malloc, the caller frees it) of 10 n - 9 vertices in *outCount;
// returns n. Fewer than two vertices: 0 and nothing allocated.
ZYQ_API int LSCSplineCurve(const GDBVertex* vertices, int count, GDBVertex** out, int* outCount);
// Cubic Bezier in groups of four sharing their ends, ten vertices a group;
// *out receives a new array (malloc). Nothing for fewer than two vertices.
ZYQ_API void LSCBezierCurve(const GDBVertex* vertices, int count, GDBVertex** out, int* outCount);
