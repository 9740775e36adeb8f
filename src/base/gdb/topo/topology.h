// Topologies: an arc layer (lines that know their end nodes and the areas
// on their two sides), a node layer (points that know the arcs ending at
// them) and an area layer (shapes without vertices whose geometry is their
// list of bounding arcs), tied together while open by one link record.
//
// Fields: arcs StartNodeId, EndNodeId, LeftAreaId, RightAreaId (or, when
// the layer has none of them, FNODE#, TNODE#, LPOLY#, RPOLY#); nodes and
// areas ArcIdList, a counted list of arc ids (an area's list holds the
// outer ring, then -1 and the arcs of each hole). -1 means "none".
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/gdb/vector/gdbvertex.h"
#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;
struct GDBShape;

// Kinds of layers (GDBIsTopoLayer) and roles in a link record.
enum { GDB_TOPO_NONE = 0, GDB_TOPO_ARCS = 1, GDB_TOPO_AREAS = 2, GDB_TOPO_NODES = 3, GDB_TOPO_WHOLE = 4 };

// The link shared by the linked layers (GDBLayer_t::psTopo); it does not
// own the layers. Field numbers are -1 where the field or layer is absent.
struct ZYQ_API GDBTopoLink {
  GDBLayer_t* psArcLayer;
  GDBLayer_t* psAreaLayer;
  GDBLayer_t* psNodeLayer;
  int32_t nStartNodeField;
  int32_t nEndNodeField;
  int32_t nLeftAreaField;
  int32_t nRightAreaField;
  int32_t nAreaArcListField;
  int32_t nNodeArcListField;
  struct GDBTopoIndex* psIndex;  // owned; made on first use (topoindex.h)
};

// ---- linking and discovery ----

// Links arcs, nodes and areas (any may be null; missing ones are found
// through the layers' references). 1 linked (also when already linked to
// exactly these), 0 not: a layer belongs to one topology at a time.
ZYQ_API int GDBLinkTopoLayers(GDBLayer_t* arcs, GDBLayer_t* nodes, GDBLayer_t* areas);
// Frees the record and clears psTopo of all its layers.
ZYQ_API void GDBUnlinkTopoLayers(GDBLayer_t* layer);
ZYQ_API int GDBTopoLayersLinked(GDBLayer_t* arcs, GDBLayer_t* nodes, GDBLayer_t* areas);
// The role in its record: 1 arcs, 2 areas, 3 nodes; 0 when not linked.
ZYQ_API int GDBIsTopoLayerLinked(GDBLayer_t* layer);
// GDB_TOPO_...
ZYQ_API int GDBIsTopoLayer(GDBLayer_t* layer);
// 1 when a consistent set was found; every output is written (null when
// not found).
ZYQ_API int GDBGetTopoLayers(GDBLayer_t* layer, GDBLayer_t** arcs, GDBLayer_t** nodes, GDBLayer_t** areas);
// The next vector segment after the given one whose layer has that kind;
// -1 when none.
ZYQ_API int GDBTopoSegNext(FILE* fp, int kind, int segment);
// Stores 1e-10 and answers tol.
ZYQ_API double* GDBDefaultTopoTol(double* tol);

// ---- making topologies ----

// Creates "TopoLine" (and "Node", "TopoPoly"), their fields, types and
// references, and links them; the arc layer, or null.
ZYQ_API GDBLayer_t* GDBCreateTopoLayers(FILE* fp, const char* arcOptions, int withNodes, const char* nodeOptions,
                                        int withAreas, const char* areaOptions);
// Fills node and area layers from an arc layer that already carries node
// and area ids; 1 built, 0 failed.
ZYQ_API int GDBTopoBuildNodeAreaLayers(GDBLayer_t* arcs, FILE* out, int buildNodes, int nodeSegment, GDBLayer_t** nodes,
                                       int buildAreas, int areaSegment, GDBLayer_t** areas, void (*progress)(double));
// Adds the arc to the node's ArcIdList (once), creating the node at the
// position when missing; a node elsewhere (beyond the tolerance in x or
// y) is refused. 1 done, 0 refused or failed.
ZYQ_API int _GDBTopoAddArcToNode(GDBLayer_t* nodes, int nodeId, int arcId, const double position[3], double tolerance);
// Appends the arc to the area's ArcIdList (duplicates kept), creating the
// area when missing. 1 done, 0 refused.
ZYQ_API int _GDBTopoAddArcToArea(GDBLayer_t* areas, int areaId, int arcId);

// ---- small queries ----

ZYQ_API int GDBFindTopoPolygonArc(GDBLayer_t* areas, const GDBShape* area, const double point[2], int* arcId,
                                  int* vertex);
ZYQ_API int GDBFindTopoPolygonNode(GDBLayer_t* areas, const GDBShape* area, const double point[2], int* nodeId);
// 1 when the point is at one end of the arc (within 1e-8), with that end's node.
ZYQ_API int GDBFindTopoArcNode(GDBLayer_t* arcs, const GDBShape* arc, const double point[2], int* nodeId);
// The areas across the area's arcs (malloc'ed, the caller frees), or null.
ZYQ_API int* GDBGetTopoAreaNeighbors(GDBLayer_t* areas, int areaId, int* count);

// Arc fields of a linked arc, -1 where the topology has no such field or
// the arc is missing.
int GDBTopoArcValue(GDBLayer_t* arcs, int arcId, int field);
// The ArcIdList of a linked node or area (not copied), or null.
const int32_t* GDBTopoArcList(GDBLayer_t* layer, int id);

// Progress of one pass over a range [lo, hi] of the whole: a report every
// `every` shapes, the fraction done of count; with no count an ever slower
// guess that stops at 0.95. Without a function the fraction is traced.
class GDBTopoRangeProgress {
 public:
  GDBTopoRangeProgress(void (*progress)(double), double lo, double hi, int count, int every);
  void Step(int done);
  void Send(double fraction);

 private:
  void (*progress_)(double);
  double lo_, hi_;
  int count_, every_;
  double guess_ = 0;
};

// The arc layer of an area layer, linking it to its siblings when needed;
// null when it cannot be linked.
GDBLayer_t* GDBTopoLinkedArcLayer(GDBLayer_t* areas);
// 1 when the layer is the area layer of its linked topology.
int GDBIsLinkedTopoAreaLayer(GDBLayer_t* layer);
// Links every topology of an open file through its arc layer, so that
// its layers are edited and assembled as one from the start.
void GDBLinkFileTopologies(FILE* fp);
// The node-layer upgrade of files opened for update (GDBVectorUpgradeHooks):
// builds the node layer of a topology whose arcs and areas are linked but
// whose node layer is missing. Not installed at start-up yet: with it in
// place, opening a native file for update disturbs the layers of its file
// object, for a reason not found yet.
void GDBInstallTopoUpgradeHooks();

// Services of the rendering library that the topology uses once built:
// the commit of a layer's display object and the projection written
// through it. Missing: no commit; the projection goes to the driver.
// Nobody fills them yet; their filler is the rendering objects' vector
// layer, whose own projection hook already serves GDBSetProjectionInfo.
struct GDBTopoRenderHooks {
  void (*Commit)(GDBLayer_t* layer);
  int (*SetProjectionInfo)(GDBLayer_t* layer, struct ProjInfo_t* projection);
};
void GDBSetTopoRenderHooks(const GDBTopoRenderHooks* hooks);
// Copies the projection of one layer to another.
void GDBTopoCopyProjection(GDBLayer_t* from, GDBLayer_t* to);
// Commits the layer's display object, when it has one.
void GDBTopoCommitLayer(GDBLayer_t* layer);
