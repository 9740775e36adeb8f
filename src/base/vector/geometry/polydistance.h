// Signed distance of a point to a closed polygon given as plain
// coordinates, and the distance of a point to a polyline. The image warper
// uses the first to tell how far an output pixel lies inside or outside a
// cutline.
#pragma once

#include "platform/export/zyqapi.h"

// polygon holds count values x1, y1, x2, y2, ..., the last point equal to
// the first. Writes the distance to the boundary, positive inside or on it
// and negative outside, and flag 1 when an ambiguous ray could not be
// resolved (those edges are then not counted). The ray runs from (x, y)
// towards (farX, y) and, when it grazes a vertex, towards (farX, farY).
// An odd count or an open polygon is error 11.
ZYQ_API void PointInPoly(double x, double y, const double* polygon, int count, double farX, double farY,
                         double* distance, int* flag);
// Distance from (x, y) to the polyline through pointCount points (x, y
// pairs), or to the one point when there is one.
ZYQ_API void Proximity(double x, double y, double* distance, int pointCount, const double* points);
