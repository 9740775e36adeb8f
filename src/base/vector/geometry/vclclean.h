// The operations of the vector cleaning library on one node table: lines
// read in as monotonic pieces, split where they cross or touch, dangling
// ends snapped onto nearby lines or short dangling chains removed, and the
// result written with the pieces that belong together joined again. The
// order is always read (StreamIn or VCLImport), VCLIntersect, then
// optionally VCLDangle and VCLClip, then VCLOutput (or StreamOut).
//
// A cancel through the progress function is error 3 ("User Cancelled"),
// which unwinds to the caller's trap; the table and pool stay as they were.
#pragma once

#include "base/low/progress.h"
#include "base/vector/geometry/vclnodes.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;

// A strict less-than over nodes; VCLOutput sorts and groups its join
// nodes with it.
typedef int (*VCLNodeCompareFunc)(CVCLNode* a, CVCLNode* b);
// Non-zero when the two source shapes of the layer may be joined.
typedef int (*VCLShapeCompareFunc)(GDBLayer_t* layer, int a, int b, int unused);

struct ZYQ_API VCLDangleFix {
  CVCLNode* node;
  int32_t target;
  CVCLPoint point;
};

struct ZYQ_API VCLClipChain {
  VCLIdList ids;
  double excess;  // the chain's length minus its clip length
};

ZYQ_API void VCLImport(CVCLNodeTable& table, GDBLayer_t*& layer, const CVCLShapeProps& props, IMPProgressFunc progress,
                       void* data);
ZYQ_API void VCLIntersect(CVCLNodeTable& table, IMPProgressFunc progress, void* data);
ZYQ_API void VCLOutput(CVCLNodeTable& table, IMPProgressFunc progress, void* data, VCLNodeCompareFunc nodeCompare,
                       VCLShapeCompareFunc shapeCompare);

// By the source layer (as an address), then the source shape, of the
// first shape at each node.
ZYQ_API int VCLCompareLayerAndID(CVCLNode* a, CVCLNode* b);
ZYQ_API int VCLCompareShapeID(GDBLayer_t* layer, int a, int b, int unused);
ZYQ_API int VCLCompareShapeAlways(GDBLayer_t* layer, int a, int b, int unused);
ZYQ_API int VCLCompareShapeNever(GDBLayer_t* layer, int a, int b, int unused);
// Larger up angle first: the leftmost direction leaving a node first.
ZYQ_API int VCLCompareUpAngle(int a, int b);

// Each dangling end extended onto the nearest shape ahead of it within its
// shape's dangle distance, the targets split at the snap points.
ZYQ_API void VCLDangle(CVCLNodeTable& table, IMPProgressFunc progress, void* data);
// Dangling chains not longer than their clip length removed.
ZYQ_API void VCLClip(CVCLNodeTable& table, IMPProgressFunc progress, void* data);
ZYQ_API int VCLCompareFixShape(const VCLDangleFix& a, const VCLDangleFix& b);
// Whether the chain from the dangle through nodes of two shapes ends at
// the target node.
ZYQ_API int VCLChainReaches(const CVCLNodeTable& table, const CVCLNode* dangle, const CVCLNode* target);
