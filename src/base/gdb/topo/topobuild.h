// Polygon building: a layer of lines ("arcs") becomes a topology. Node
// building gives every distinct arc end point a node (exact coordinates)
// and writes StartNodeId/EndNodeId; the area build then traces every face
// of the arc network into an area with holes and writes LeftAreaId and
// RightAreaId (-1: outside of everything, or a branch arc).
//
// Results: 2 areas built and the three layers linked; 1 nodes built and
// the two layers linked; 0 failure, cancellation or error (whatever was
// written before stays).
#pragma once

#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;

// The build; a null area layer builds nodes only.
ZYQ_API int GDBPolig(GDBLayer_t* arcs, GDBLayer_t* nodes, GDBLayer_t* areas, IMPProgressFunc progress, void* data);
// Creates "Node" (and with areas "TopoPoly") on the arc layer's file and builds.
ZYQ_API int GDBPolig(GDBLayer_t* arcs, int withAreas, IMPProgressFunc progress, void* data);
ZYQ_API int GDBPolig(GDBLayer_t* arcs, IMPProgressFunc progress, void* data);
ZYQ_API int GDBCreateNodes(GDBLayer_t* arcs, IMPProgressFunc progress, void* data);
ZYQ_API int GDBCreateNodes(GDBLayer_t* arcs, GDBLayer_t* nodes, IMPProgressFunc progress, void* data);
ZYQ_API int GDBCreateNodesForIntrinsic(GDBLayer_t* arcs, GDBLayer_t* nodes);
// Receives the build's warnings (rejected, coincident and branch arcs);
// null removes it. They also go to the debug trace.
ZYQ_API void InstallGDBPoligPrintfHandler(void (*handler)(const char*));
