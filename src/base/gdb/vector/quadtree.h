// The spatial index of a vector layer: a region quadtree over the layer's
// extents in which every shape id is filed at the deepest node whose box
// wholly contains the shape's box. It answers which shapes may touch a
// box; exact tests are the caller's.
//
// A tree has the full shape for its depth (every node above the deepest
// level has four children) and all its nodes live in one block, in
// pre-order. The root's box grows when a shape lies outside it; the boxes
// of the other nodes never change.
#pragma once

#include <cstdint>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

struct CCHCache;
struct GDBLayer_t;
struct GDBQuadBoxes;

struct GDBQuadNode {
  GDBQuadNode* parent;       // null at the root
  GDBQuadNode* children[4];  // north-west, north-east, south-west, south-east; null at the deepest level
  GDBVertex minimum;         // only x and y are used
  GDBVertex maximum;
  int32_t idCount;
  int32_t idCapacity;
  int32_t* ids;      // malloc'ed; null until the first id
  int32_t quadrant;  // index among the parent's children
};

struct GDBQuadTree {
  GDBQuadNode* root;  // null below depth 1; also the node block
  CCHCache* cache;    // shape id -> the node that holds it
  int32_t depth;      // levels, at most 5
  int32_t grown;      // set once the root's box was enlarged
  // Every filed id's box, rounded outward to floats, and packed per-node
  // indexes of them (null: not kept); internal to the tree.
  GDBQuadBoxes* boxes;
};

// The state of one walk of GDBInclusiveSearch, owned by the caller. A walk
// starts at the root with position 0 and the test flag set:
//   GDBQuadSearch walk = {tree->root, 0, minimum, maximum, 1};
struct GDBQuadSearch {
  GDBQuadNode* node;
  int32_t position;
  GDBVertex minimum;
  GDBVertex maximum;
  int32_t testNode;
};

// A tree over the box; depths above 5 build 5 levels (341 nodes), below 1
// no node. The layer is not consulted.
ZYQ_API GDBQuadTree* GDBQuadTreeAlloc(GDBLayer_t* layer, GDBVertex minimum, GDBVertex maximum, int depth);
ZYQ_API void GDBQuadTreeFree(GDBQuadTree* tree);
// Files the id at the deepest node that contains the box (moving it from
// where it was); 1 when filed, 0 when not.
ZYQ_API int GDBQuadTreeUpdate(GDBQuadTree* tree, int id, GDBVertex minimum, GDBVertex maximum);
// Forgets the id; the node that held it, or null when it was not filed.
ZYQ_API GDBQuadNode* GDBQuadTreeDelete(GDBQuadTree* tree, int id);
// The next node in pre-order after the node's subtree; null at the end or
// when the climb reaches the stop node's last child.
ZYQ_API GDBQuadNode* GDBUpQuadTree(GDBQuadNode* node, GDBQuadNode* stop);
// The next candidate id of the walk; -1 when the walk is over. Ids filed at
// the root are always candidates.
ZYQ_API int GDBInclusiveSearch(GDBQuadSearch* search);
// Appends the ids GDBInclusiveSearch would yield for the box whose filed
// box may meet it, in the walk's order: every id whose box meets it and
// at most a few more near its edges, so the caller's exact tests decide.
// False (nothing appended) when the tree keeps no boxes or the box is not
// a number; the caller then walks with GDBInclusiveSearch.
bool GDBQuadTreeBoxCandidates(GDBQuadTree* tree, const GDBVertex& minimum, const GDBVertex& maximum,
                              std::vector<int>* ids);
// A malloc'ed, null-terminated array of the nodes holding ids whose box
// overlaps the rectangle of the two corners (the caller frees it). With
// none: the root alone when the tree has grown, else an empty list.
ZYQ_API GDBQuadNode** GDBGetInclusiveNodeList(const GDBQuadTree* tree, double x1, double y1, double x2, double y2);

// Builds the layer's quadtree from its extents and shapes (nothing when it
// has one); shapes without vertices are filed with the layer's extents.
ZYQ_API void GDBEnquadLayer(GDBLayer_t* layer);
ZYQ_API void GDBDequadLayer(GDBLayer_t* layer);
