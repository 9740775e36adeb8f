// Ring nesting and standard ring orientation of polygon shapes: outer
// rings (even depth) clockwise, holes (odd depth) counter-clockwise, y up.
#pragma once

#include <cstdint>

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;
struct GDBShape;

// A node of the forest of rings: a child's ring lies inside its parent's,
// siblings do not contain one another.
struct RingNestNode {
  int ring;
  RingNestNode* child;
  RingNestNode* next;
};

// 1 for more than 3 vertices whose first and last agree exactly in x and y.
int IsClosedRingShape(const GDBShape* shape);
// The first root of the shape's forest (null without vertices); list null
// takes the shape's own ring starts. Empty it with PopRingNestingTree.
RingNestNode* BuildRingNestingTree(GDBLayer_t* layer, const GDBShape* shape, const int32_t* list);
// Frees one leaf, answering its ring and whether its depth is odd; the
// root becomes null with the last node.
int PopRingNestingTree(RingNestNode** root, int* odd);
void ReverseVertexRange(GDBVertex* vertices, int first, int last);
ZYQ_API void GDBMakeVerticesOrder(GDBLayer_t* layer, GDBShape* shape);
