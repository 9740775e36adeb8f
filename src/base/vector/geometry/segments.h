// Planar segment primitives and small measures the vector algorithms rest
// on: headings and turns, offset and arc points for buffer outlines,
// crossings within a tolerance, points on and near segments, rectangles,
// points at an interval and triangle areas. x and y only; inputs are never
// changed. Headings are in [0, 2PI) counter-clockwise from +x (y up), with
// PI taken as 3.1415926; turn codes are 0 none, 1 reversal, 2 left, 3 right.
#pragma once

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

double GetSegmentHeading(double x1, double y1, double x2, double y2, double t);
int CompareHeadings(double a1, double a2);
// As CompareHeadings, but headings closer than 0.1 (unwrapped) are no turn.
int ClassifyTurn(double a1, double a2);
// Signed turn from the first segment to the second: positive left,
// negative right, 100.0 for a reversal.
double GetTurnAngle(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, double t);
// 1 when, turning clockwise from a, b is reached no later than c.
int IsAngleBetween(double a, double b, double c);
// 1 when the ring turns clockwise; fewer than 4 vertices warn and give 0.
int IsRingClockwiseByTurns(const GDBVertex* ring, int count);
// out: left and right of the first vertex, left and right of the second,
// at distance d. 1 done; 0 for a degenerate segment or d < 0 (a warning).
int OffsetSegment(double x1, double y1, double x2, double y2, double d, double out[8], double t);
// Points of the arc about (cx, cy) counter-clockwise from start to end, the
// two ends included, in a new array the caller frees; 0 (nothing
// allocated) when the arc holds less than one step s.
int MakeArcPoints(double cx, double cy, double x1, double y1, double x2, double y2, double r, double s,
                  GDBVertex** out);
// Intersection of the infinite lines through the segments (they must meet).
void GetLineIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                         double* x, double* y, double t);
// 1 when the segments cross or touch within t, with the point (an end
// point when the crossing is within t of one).
int GetSegmentCrossing(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                       double* x, double* y, double t);
int AreSegmentsParallel(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                        double t);
// 1 when two segments that are not neighbours cross (the first and last
// segments of a ring meet at its closing vertex and do not count).
int IsPolylineSelfCrossing(const GDBVertex* vertices, int count);

int IsPointOnSegmentExact(double px, double py, double x1, double y1, double x2, double y2);
// The cross product, not a distance, is compared with t.
int IsPointOnSegment(double px, double py, double x1, double y1, double x2, double y2, double t);
int IsPointOnSegmentBySlope(double px, double py, double x1, double y1, double x2, double y2);
double GetPointSegmentDistance(double px, double py, double x1, double y1, double x2, double y2, double t);
double GetPointPolylineDistance(double px, double py, const GDBVertex* vertices, int count, double t);
int IsPointNearSegment(double px, double py, double x1, double y1, double x2, double y2, double t, double d);
// How the segments run along each other within d: 0 not at all, 1 the
// first along the second, 2 the second along the first, 3 to 6 partly.
int GetSegmentOverlapCase(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                          double d, double t);
// The rectangle is open: its border is not inside.
int DoesSegmentCrossRect(double x1, double y1, double x2, double y2, double xmin, double ymin, double xmax,
                         double ymax);
int DoesPolylineCrossRect(const GDBVertex* vertices, int count, double xmin, double ymin, double xmax, double ymax);
// Points every interval along the line from its first vertex (not itself
// returned), in a new array the caller frees; 0 with out null for none.
ZYQ_API int GetIntervalPoints(const GDBVertex* vertices, int count, double interval, GDBVertex** out);
// The area of the triangle with these side lengths, in any order.
double GetTriangleAreaFromSides(double a, double b, double c);

// -1, 0 or 1 as a is below, equal to or above b at `digits` significant
// digits. The scale follows the digits of a's integer part alone, so the
// comparison is not symmetric; the vector code compares coordinates at 13.
ZYQ_API int CompareSignificantDigits(double a, double b, int digits);
