// Edge matching of neighbouring line layers along the seam where they
// meet, and the seam helpers it shares with the area variant.
#pragma once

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
ZYQ_API void MGZGetDefaultEdge(GDBLayer_t* layer1, GDBLayer_t* layer2, GDBVertex* seam1, GDBVertex* seam2);
ZYQ_API void MGZGetDefaultEdgeFromExtents(const EMExtents* e1, const EMExtents* e2, GDBVertex* seam1, GDBVertex* seam2);
ZYQ_API int EMSetEdgeParameters(GDBLayer_t* layer, const GDBVertex* seam1, const GDBVertex* seam2, int* edgeType,
                                EMExtents* extents, int* horizontal);
ZYQ_API void EMExtendEdges(GDBVertex* seam1, GDBVertex* seam2, const EMExtents* extents, int edgeType);
ZYQ_API int EMGetEdgeDistance(GDBLayer_t** targets, int count, const GDBVertex* seam1, const GDBVertex* seam2,
                              int edgeType, double* distance);
ZYQ_API int EMGDBIsPolyLayer(GDBLayer_t* layer);
ZYQ_API int EMSameFields(GDBLayer_t** a, int countA, GDBLayer_t** b, int countB);
ZYQ_API void EMAdjustToleranceValues(double layerTolerance, double edgeIn, double* edgeOut, double nodeIn,
                                     double* nodeOut);
