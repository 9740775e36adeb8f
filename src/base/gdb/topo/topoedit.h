// Editing the shapes of vector layers while their topology stays whole:
// node lists kept in step with the arcs that end at them, lines extended,
// shortened, split, joined, closed and reversed, nodes moved, dangling
// arcs found.
//
// Two vertices coincide when x and y each differ by less than 1e-8. The
// operations that arm their own error trap (GDBAddVerticesToShape,
// GDBRemoveShapeVertices, _GDBDeleteTopoArc, GDBJoinShapes) answer 0
// after an error; the others let the error unwind to their caller's trap.
#pragma once

#include <cstdint>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;
struct GDBShape;

// A new node holding a copy of the vertex and the arc ids; its id, or -1.
ZYQ_API int GDBAddNode(GDBLayer_t* nodes, const GDBVertex* vertex, int arcCount, const int* arcIds);
// Removes the first occurrence of the arc from the node's ArcIdList; a
// node that lists fewer than 2 arcs is deleted instead. 1, or 0 for a
// missing node; an arc the list lacks is an error.
ZYQ_API int GDBRemoveArcFromNode(GDBLayer_t* nodes, int nodeId, int arcId);
// Moves the node and the ends of its arcs (layer: any of the topology);
// the areas around it are rewritten. 1 moved, 0 otherwise (also when the
// new vertex coincides with the old one).
ZYQ_API int GDBMoveNode(GDBLayer_t* layer, int nodeId, const GDBVertex* vertex);
ZYQ_API void GDBReverseVertexList(int count, GDBVertex* vertices);
// Removes the arc from its end nodes (a node left without arcs goes) and
// deletes it; 1, or 0.
ZYQ_API int _GDBDeleteTopoArc(GDBLayer_t* arcs, int arcId);
// 1 when that end of the arc (atStart 1 its start, 0 its end) is the
// arc's alone. Every line of a layer that is not topological dangles; a
// missing node, node layer or node list does not.
ZYQ_API int GDBIsDangle(GDBLayer_t* arcs, int arcId, int atStart);
// The arcs with a dangling end in walking order, each once: *ids is a new
// array (the caller frees it). 1.
ZYQ_API int GDBFindDanglingArcs(GDBLayer_t* arcs, int* count, int** ids);
// One line through the shapes in the given order (each turned to follow
// on from the last); a new array (the caller frees it), its count in
// *vertexCount.
ZYQ_API GDBVertex* GDBCombineVertices(GDBLayer_t* layer, const int* ids, int idCount, int* vertexCount);
// Extends the line at its start (endIndex 0) or end (its last index) by
// vertices that run from the join point; either order is accepted. 1, or 0.
ZYQ_API int GDBAddVerticesToShape(GDBLayer_t* layer, int id, int endIndex, int count, const GDBVertex* vertices);
// Keeps vertices 0..from, then the new ones, then those after to. 1, or 0.
ZYQ_API int GDBReplaceShapeVertices(GDBLayer_t* layer, int id, int from, int to, int count, const GDBVertex* vertices);
// Appends the first vertex to an open line; for a linked arc the end node
// goes and a new area is made on the ring's inside (the right of a
// clockwise ring). The new area's id, or -1.
ZYQ_API int GDBCloseShape(GDBLayer_t* layer, int id);
// Reverses every ring; a linked arc exchanges its nodes and its areas. 1, or 0.
ZYQ_API int GDBReverseVertices(GDBLayer_t* layer, int id);
// Removes vertices from..to; a linked arc's end node follows the new end. 1, or 0.
ZYQ_API int GDBRemoveShapeVertices(GDBLayer_t* layer, int id, int from, int to);
// Splits the line at a vertex on segment [segment, segment + 1]; the id of
// the new second part, or -1.
ZYQ_API int GDBSplitShape(GDBLayer_t* layer, int id, int segment, const GDBVertex* split);
// Joins the absorbed shape into the kept one: lines at a common end,
// topological areas by deleting their shared arcs, polygons by their union.
// 1, or 0 with nothing changed.
ZYQ_API int GDBJoinShapes(GDBLayer_t* layer, int keptId, int absorbedId);
// For a closed vertex list (the last repeats the first): 1 when it runs
// clockwise, judged at its westernmost vertex.
ZYQ_API int GDBIsRingClockwise(const GDBVertex* vertices, int count);

// The union of two polygon shapes, which the polygon clipper installs: a
// new shape (with its ring-start list when the layer keeps one), or null.
// Answers the function installed before.
typedef GDBShape* (*GDBPolygonUnionFunc)(GDBLayer_t* layer, const GDBShape* a, const GDBShape* b);
GDBPolygonUnionFunc GDBSetPolygonUnionFunc(GDBPolygonUnionFunc merge);

// ---- shared with area maintenance ----

bool GDBTopoCoincide(const GDBVertex& a, const GDBVertex& b);
// The node with exactly one vertex coinciding with the given one; -1.
int GDBTopoFindNode(GDBLayer_t* nodes, const GDBVertex& vertex);
// The ArcIdList of a node or area as ids (empty when none).
std::vector<int32_t> GDBTopoListOf(GDBLayer_t* layer, int id);
void GDBTopoSetList(GDBLayer_t* layer, int id, const std::vector<int32_t>& list);
void GDBTopoAppendArc(GDBLayer_t* layer, int id, int arcId);
// Puts the arc directly after the first occurrence of `after`, or last.
void GDBTopoInsertArcAfter(GDBLayer_t* layer, int id, int after, int arcId);
void GDBTopoSetArcValue(GDBLayer_t* arcs, int arcId, int field, int value);
