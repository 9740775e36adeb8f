// Planar geometry on vertices shared by the drivers, the data access layer
// and everything above it: tolerant comparisons, the foot of a
// perpendicular, segment intersection and point/polyline-on-polyline tests.
//
// Only x and y are looked at. Equality is within 1e-9 (strict); a line
// counts as vertical or horizontal when its slope component is under 1e-10.
#pragma once

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

// 1 when a - b < 1e-9.
ZYQ_API int LSCEqualOrLessThan(double a, double b);
// 1 when a - b > -1e-9.
ZYQ_API int LSCEqualOrGreaterThan(double a, double b);
// The Euclidean distance in x and y.
ZYQ_API double GetDistance(const GDBVertex* a, const GDBVertex* b);
// Reverses the order of the vertices in place.
ZYQ_API void LSCReverseArrayOfVertices(GDBVertex* vertices, int count);
// 1 when q lies in the bounding box of segment a-b (within the tolerance);
// q is taken to lie on the line already.
ZYQ_API int IsOnTheLine(const GDBVertex* a, const GDBVertex* b, const GDBVertex* q);
// Writes the foot of the perpendicular from p onto the line a-b (x and y;
// the whole vertex when p is one of the ends) and answers whether the foot
// lies on the segment.
ZYQ_API int GetPointPerpendicularVector(GDBVertex* out, const GDBVertex* p, const GDBVertex* a, const GDBVertex* b);
// Intersects line a1-a2 with line b1-b2: 1 when the point lies on both
// segments. The point's x and y are written whenever the lines are not
// parallel, also when the answer is 0; parallel lines give 0 unwritten.
ZYQ_API int GetIntersectioOfLines(GDBVertex* out, GDBVertex a1, GDBVertex a2, GDBVertex b1, GDBVertex b2);
// 1 when p lies within the tolerance of the polyline (a point beyond an end
// is not on it).
ZYQ_API int IsPointOnEntity(const GDBVertex* vertices, int count, const GDBVertex* p, double tolerance);
// 1 when every vertex of the second polyline lies on the first, or else
// every vertex of the first lies on the second.
ZYQ_API int IsEntityOnEntity(const GDBVertex* vertices1, int count1, const GDBVertex* vertices2, int count2,
                             double tolerance);

// Intersection of the lines through a1-a2 and b1-b2, not limited to the
// segments; 1 with the point (z = 0) when the two lines' points agree
// within the tolerance, 0 for parallel lines.
ZYQ_API int GetPreciseLineIntersection(double tolerance, GDBVertex* out, GDBVertex a1, GDBVertex a2, GDBVertex b1,
                                       GDBVertex b2);

// 3 x 4 matrices of doubles, row by row (rows x, y, z; the fourth column
// the translation).
// ---- 3-D matrices ----
ZYQ_API void CopyMatrix3D(const double* source, double* destination);
ZYQ_API void Evaluate_Translate3D(double tx, double ty, double tz, double* out);
ZYQ_API void Evaluate_Rotate3DX(double angle, double* out);
ZYQ_API void Evaluate_Rotate3DY(double angle, double* out);
ZYQ_API void Evaluate_Rotate3DZ(double angle, double* out);
ZYQ_API void Evaluate_Scale3D(double sx, double sy, double sz, double* out);
// out = a.b as affine maps: b applies first. out may be a or b.
ZYQ_API void Accumulate3D(const double* a, const double* b, double* out);
// matrix := step.matrix, so the new step applies after the existing ones.
ZYQ_API void Accumulate_Translate3D(double tx, double ty, double tz, double* matrix);
ZYQ_API void Accumulate_Rotate3DX(double angle, double* matrix);
ZYQ_API void Accumulate_Rotate3DY(double angle, double* matrix);
ZYQ_API void Accumulate_Rotate3DZ(double angle, double* matrix);
ZYQ_API void Accumulate_Scale3D(double sx, double sy, double sz, double* matrix);
ZYQ_API void TransformPoint3D(const double* matrix, const GDBVertex* in, GDBVertex* out);
