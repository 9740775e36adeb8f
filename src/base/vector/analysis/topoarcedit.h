// Editing linked topological layers so that they stay planar: lines added
// as arcs cut where they cross (and cutting what they cross), arcs changed
// and re-noded, area outlines edited through their arcs, the z of a vertex
// taken from the line it lies on, and the topology of a plain line layer
// built after cleaning it.
#pragma once

#include "base/gdb/vector/gdbvertex.h"
#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

struct GDBField;
struct GDBLayer_t;
struct GDBShape;

// Adds the line (its repeated vertices removed in place) as arcs cut at
// the arcs it crosses and at its own crossings; the crossed arcs are cut
// there too. Every arc gets the creation id and field values (one per
// field of the arc layer, or null). A layer that is not linked takes the
// line as it is. 1; 0 with a warning for a linked layer without nodes.
ZYQ_API int GDBAddBreakTopoArc(GDBLayer_t* layer, int count, GDBVertex* vertices, int creationId,
                               const GDBField* fields);
// Writes the shape (its repeated vertices removed in place) as the arc,
// moves its end nodes with it, and cuts it and the arcs it now crosses at
// the crossings. 1; 0 without linked arc and node layers.
ZYQ_API int GDBUpdateBreakTopoArc(GDBLayer_t* layer, int arcId, GDBShape* shape);
// The z of the first line of the layer (other than ownId) that the vertex
// lies on, interpolated there; otherwise z stays. 1 when z was set.
ZYQ_API int GDBGetSnapedInterpolateZ(GDBLayer_t* layer, GDBVertex* vertex, int ownId);
// The area's arcs follow its edited outline: with the same number of
// vertices each arc takes its stretch and the nodes move with the ends;
// otherwise (GDBUpdateTopoPolygon2) each arc takes the stretch between its
// end vertices and the nodes stay. 1 when an area was rewritten, else 0.
ZYQ_API int GDBUpdateTopoPolygon(GDBLayer_t* layer, int areaId, GDBShape* shape);
ZYQ_API int GDBUpdateTopoPolygon2(GDBLayer_t* layer, int areaId, GDBShape* shape);
// Cleans the line layer (rings detached, repeated vertices, shared
// stretches, crossings, point shapes) and builds its nodes and, as the
// option asks, its areas; the build's result (see GDBPolig).
ZYQ_API int GDBTopoBuilder(GDBLayer_t* layer, int option, IMPProgressFunc progress, void* data);
