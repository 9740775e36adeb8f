// Collapse of the thin areas of a topological area layer into centre
// lines: the boundary parts of an area with their anchor points at star
// nodes, handed to the collapse engine, and the centre lines written out.
#pragma once

#include "platform/export/zyqapi.h"

struct GDBLayer_t;

struct ZYQ_API CollapseVertex {
  double x, y, z;
  int anchor;  // 1 at a star node
};

// One boundary ring (kind 1 outer, 3 island) or one centre line.
struct ZYQ_API CollapsePart {
  int id;
  int count;
  int kind;
  int islands;  // in the first part of an area only
  CollapseVertex* vertices;
};

// The collapse engine: centre lines between the anchors of an area's
// parts, in a new array (vertex arrays malloc'ed) with their count; 0 when
// nothing was collapsed. CoreCollapse is the one installed; a test may put
// its own in its place.
typedef int (*CollapseEngine)(int partCount, const CollapsePart* parts, CollapsePart** lines, int* lineCount);
CollapseEngine GDBSetCollapseEngine(CollapseEngine engine);

ZYQ_API int* IdentifyStarNodes(GDBLayer_t* layer, int areaId, int* count, const int* validArcs, int validCount);
ZYQ_API CollapsePart* CreateShapeAndMarkStarNode(GDBLayer_t* layer, int areaId, CollapsePart* parts, int* partCount,
                                                 const int* validArcs, int validCount);
ZYQ_API CollapsePart* CreateShape(GDBLayer_t* layer, int areaId, CollapsePart* parts, int* partCount, const int* nodes,
                                  int nodeCount);
ZYQ_API int* GDBCollapseTopoShape(GDBLayer_t* areas, int areaId, GDBLayer_t* output, const int* validArcs,
                                  int validCount, int* created);
ZYQ_API int* GDBCollapseTopoLayer(GDBLayer_t* layer, const int* ids, int idCount, GDBLayer_t* output,
                                  const int* validArcs, int validCount, int copyAll, int copyUnlisted,
                                  int copyUncollapsed);
// Frees an array of parts and their vertices.
ZYQ_API void FreeCollapseParts(CollapsePart* parts, int count);
