// Areas that follow the arcs of a linked topology: adding an arc may close
// a new area, split an area or cut an island out of one; deleting an arc
// may merge two areas, open an area to the outside or dissolve an island;
// deleting an area or a node takes the arcs only it needed.
//
// Areas lie on the right of the arcs of their clockwise outer rings run
// forward; an area's ArcIdList holds its outer ring, then -1 and each hole
// ring. Arcs are walked around nodes by their angles; containment tests
// use the layer tolerance.
#pragma once

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

struct GDBField;
struct GDBLayer_t;
struct GDBTopoLink;

ZYQ_API int GDBAddTopoArc(GDBLayer_t* layer, int count, const GDBVertex* vertices);
// Adds a line to the layer's topology (to the layer itself when it is not
// linked) with its nodes and the areas it changes: the new arc id (wanted,
// or chosen when -1), or -1. A single point, or an area layer without a
// node layer, is a warning and adds nothing.
ZYQ_API int GDBAddTopoArcById(GDBLayer_t* layer, int count, const GDBVertex* vertices, int wanted);
// The same with the record's values (one per field of the arc layer, or
// null); an arc that is already there (in either direction, within the
// layer tolerance) is not added again. 1 added, 0 otherwise.
ZYQ_API int GDBAddTopoArcField(GDBLayer_t* layer, int count, const GDBVertex* vertices, int wanted,
                               const GDBField* fields);
// Deletes an area: its arcs that border another area lose it from that
// side, the others go with their nodes. 1.
ZYQ_API int TARC_DeleteTopoArea(GDBLayer_t* areas, int areaId);
// The arcs' sides that hold the old area get the new one. 1.
ZYQ_API int TARC_ChangeArcSideArea(GDBLayer_t* arcs, const int* arcIds, int count, int oldArea, int newArea);
// 1 when the arc lies on a hole ring of the area.
ZYQ_API int TARC_IsHoleArc(GDBLayer_t* areas, int areaId, int arcId);
// Deletes an arc and mends the areas on its sides (merged, opened or
// dissolved). 1, or 0 for no layer, no topology or id -1.
ZYQ_API int TARC_DeleteTopoArcAndArea(GDBLayer_t* arcs, int arcId);
// Deletes a shape of any layer, through its topology when linked. 1.
ZYQ_API int GDBDeleteTopoShape(GDBLayer_t* layer, int id);

// A closed arc that was just made: a new area inside it (right of a
// clockwise ring), the area around it on its other side, and the islands
// sorted between them. The new area's id.
int GDBTopoAreaForClosedArc(const GDBTopoLink* link, int arcId);
// Places the lines that have the area on both sides (dangles) in its
// ArcIdList afresh, after an edit changed them.
void GDBTopoListLines(const GDBTopoLink* link, int areaId);
// TARC_DeleteTopoArcAndArea, where two areas merging keep the given one's
// id when it is one of them.
int GDBTopoDeleteArcKeeping(GDBLayer_t* arcs, int arcId, int keepArea);
