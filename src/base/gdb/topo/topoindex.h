// Where a topology's nodes, areas and arcs lie, kept beside its link
// record, so that adding an arc finds the nodes at its ends, the area
// round it and the arcs inside a new ring without looking at every node,
// area and arc.
//
// The index describes the layers as they were when it last took their
// write counts: it answers only while the counts are still those, and is
// made afresh from the layers otherwise. The topology's own edits keep it
// in step: each tells the index what its writes changed, and the index
// takes the new counts when it was in step before them. Any other write
// to a layer leaves its count ahead, and the index is made again on its
// next use.
#pragma once

#include <cstdint>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"

struct GDBLayer_t;
struct GDBTopoIndex;

void GDBTopoIndexFree(GDBTopoIndex* index);

// The writes to a layer of a linked topology since its count was `before`
// moved no node and placed none.
void GDBTopoIndexKeep(GDBLayer_t* layer, uint64_t before);
// The writes to the node layer since `before` placed the node at the vertex.
void GDBTopoIndexNodePlaced(GDBLayer_t* nodes, uint64_t before, int id, const GDBVertex& vertex);

// The writes to the area layer since `before` made the area or wrote its
// list.
void GDBTopoIndexAreaWritten(GDBLayer_t* areas, uint64_t before, int id);

// The writes to the arc layer since `before` wrote the arc's record.
void GDBTopoIndexArcWritten(GDBLayer_t* arcs, uint64_t before, int id);
// The writes to the arc layer since `before` made the arc.
void GDBTopoIndexArcPlaced(GDBLayer_t* arcs, uint64_t before, int id);

// The node the search of the nearest node would find at the vertex when
// its single vertex coincides with it, or -1; false when the index cannot
// tell (the caller searches the layer).
bool GDBTopoIndexFindNode(GDBLayer_t* nodes, const GDBVertex& vertex, int* found);
// The areas whose arcs' box may hold the point, ascending: every area
// whose arcs' box holds it is among them. False when the index cannot
// tell.
bool GDBTopoIndexAreasAt(GDBLayer_t* areas, const GDBVertex& point, std::vector<int32_t>* ids);
// The arcs whose first segment may have its middle in the box (min x,
// min y, max x, max y), in no order: every arc whose middle lies in it is
// among them. False when the index cannot tell.
bool GDBTopoIndexArcsIn(GDBLayer_t* arcs, const double* box, std::vector<int32_t>* ids);
// The areas whose list begins with an arc whose first segment may have
// its middle in the box, ascending: every area whose does is among them.
// False when the index cannot tell.
bool GDBTopoIndexIslandsIn(GDBLayer_t* areas, const double* box, std::vector<int32_t>* ids);
// The arcs with the area on both sides, in no order. False when the index
// cannot tell.
bool GDBTopoIndexDoubles(GDBLayer_t* arcs, int area, std::vector<int32_t>* ids);

// Files the arc just made (its ends set) among the sets of nodes the arcs
// join; `arcsBefore` and `nodesBefore` are the layers' write counts
// before the arc and its nodes were written. `together`: 1 when other arcs
// already joined its ends, 0 when they did not, -1 when the index cannot
// tell. Returns 1 when every closed ring of the other arcs has its area
// and they make a plane figure (the layer held no other arc when the sets
// were last made, and only additions followed), 2 when the arcs that the
// layer held then make a plane figure and the caller has still to show
// from their records that their rings have their areas (telling
// GDBTopoIndexKeepJoins), 0 otherwise.
int GDBTopoIndexJoinArc(GDBLayer_t* arcs, uint64_t arcsBefore, uint64_t nodesBefore, int id, int* together);
// 1 when the arcs join the two nodes, 0 when not, -1 when the index
// cannot tell (the layers changed since the last filing).
int GDBTopoIndexTogether(GDBLayer_t* arcs, int nodeA, int nodeB);
// The writes to the arc and node layers since the counts `arcsBefore` and
// `nodesBefore` changed no arc's ends and no node's list, and those to the
// area layer since the last filing were the addition's own; false
// `ringsHaveAreas` when a closed ring may have been left without its area.
void GDBTopoIndexKeepJoins(GDBLayer_t* arcs, uint64_t arcsBefore, uint64_t nodesBefore, bool ringsHaveAreas);
// The layer's additions walk their rings in full from now on, as a
// reference for the shorter walks.
void GDBTopoIndexWalkInFull(GDBLayer_t* arcs);
