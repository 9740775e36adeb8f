// Edge matching of neighbouring line or polygon layers along the seam
// where they meet, and the seam helpers the two share.
#pragma once

#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;

// xmin, ymin, xmax, ymax.
struct ZYQ_API EMExtents {
  double xmin, ymin, xmax, ymax;
};

ZYQ_API int MGZEdgeMatching(GDBLayer_t** references, int referenceCount, GDBLayer_t** targets, int targetCount,
                            GDBVertex* seam1, GDBVertex* seam2, double edgeTolerance, double nodeTolerance,
                            int selectedOnly, int, int, int snap, int merge, int removeNeatline);
// The layer's selection with the selected-only switch, else every shape.
std::vector<int> EMShapesToVisit(GDBLayer_t* layer, int selectedOnly);
// The number of the layer's georeferencing system (3 longitude and
// latitude, 6 feet).
int EMGeosysOf(GDBLayer_t* layer);
ZYQ_API void MGZGetDefaultEdge(GDBLayer_t* layer1, GDBLayer_t* layer2, GDBVertex* seam1, GDBVertex* seam2);
ZYQ_API void MGZGetDefaultEdgeFromExtents(const EMExtents* e1, const EMExtents* e2, GDBVertex* seam1, GDBVertex* seam2);
ZYQ_API int EMSetEdgeParameters(GDBLayer_t* layer, const GDBVertex* seam1, const GDBVertex* seam2, int* edgeType,
                                EMExtents* extents, int* horizontal);
ZYQ_API void EMExtendEdges(GDBVertex* seam1, GDBVertex* seam2, const EMExtents* extents, int edgeType);
// The seam moved onto the layer's own edge: 1 when moved, 0 when kept.
// With the search switch, onto the longest group of straight lines along
// the seam side; failing that (or without it), onto the one point where
// the layer's vertices meet the seam's line, turned towards the extents.
ZYQ_API int EMGetRealEdge(GDBLayer_t* layer, GDBVertex* seam1, GDBVertex* seam2, int edgeType, const EMExtents* extents,
                          int horizontal, int search);
ZYQ_API int EMGetEdgeDistance(GDBLayer_t** targets, int count, const GDBVertex* seam1, const GDBVertex* seam2,
                              int edgeType, double* distance);
ZYQ_API int EMGDBIsPolyLayer(GDBLayer_t* layer);
ZYQ_API int EMSameFields(GDBLayer_t** a, int countA, GDBLayer_t** b, int countB);
ZYQ_API void EMAdjustToleranceValues(double layerTolerance, double edgeIn, double* edgeOut, double nodeIn,
                                     double* nodeOut);
// Polygons of the first target layer paired with the reference layers'
// along the seam within the tolerances (and, when given, equal in the
// null-terminated fields) are merged (merge 1) or fitted to them; 1 when
// done, 0 for missing arguments, tolerances not above 0 or a trapped error.
ZYQ_API int MGZEdgeMatchingAreas(GDBLayer_t** references, int referenceCount, GDBLayer_t** targets, int targetCount,
                                 GDBVertex* seam1, GDBVertex* seam2, double edgeTolerance, double nodeTolerance,
                                 int selectedOnly, int acrossSeam, const char** fields, int snap, int merge);
