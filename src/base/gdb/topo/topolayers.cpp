// The topology link itself: finding a layer's siblings through their metadata references, linking and unlinking
// them, creating the three layers, building nodes and areas, queries of arcs, nodes and neighbouring areas, and the
// links and node layers made when a file opens.
#include "base/gdb/topo/topology.h"

#include <strings.h>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/topo/topoindex.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercache.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/gdb/vector/vectorhooks.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"

namespace {

// Empty until GDBSetTopoRenderHooks fills it. GDBTopoCopyProjection and GDBTopoCommitLayer test
// the function pointer they need before calling it, so a program that sets no hooks still runs
// through both.
GDBTopoRenderHooks gRender = {};

// Gives null for a null layer and for one without a file as well as for a missing entry; callers
// treat all three as "no reference stored".
const char* MetaEntry(GDBLayer_t* layer, const char* key) {
  return layer && layer->fp ? GDBFetchMetaDataEntry(layer->fp, GDB_SEG_VECTOR, layer->nSegment, key) : nullptr;
}

bool HasField(GDBLayer_t* layer, const char* name) { return GDBGetFieldIndex(layer, name) >= 0; }

// The role comes from the slot the layer fills in the shared record, not from its fields. A layer
// that merely borrows the record fills no slot and gets 0.
int RoleOf(const GDBLayer_t* layer) {
  const GDBTopoLink* link = layer ? layer->psTopo : nullptr;
  if (!link) return 0;
  if (link->psArcLayer == layer) return GDB_TOPO_ARCS;
  if (link->psAreaLayer == layer) return GDB_TOPO_AREAS;
  if (link->psNodeLayer == layer) return GDB_TOPO_NODES;
  return 0;
}

// The layer the entry names, when it is of the wanted kind.
bool Resolve(GDBLayer_t* layer, const char* key, int kind, GDBLayer_t** slot) {
  // A slot the caller supplied wins, and the metadata is not read for it; Discover compares the
  // pair afterwards.
  if (*slot) return true;
  const char* text = MetaEntry(layer, key);
  // A missing entry is no failure: the slot stays null, since a topology may lack nodes or areas.
  // An entry that leads to no layer, or to one of another kind, does fail.
  if (!text) return true;
  GDBLayer_t* found = GDBGetLayerFromREF(layer->fp, text);
  if (!found || GDBIsTopoLayer(found) != kind) return false;
  *slot = found;
  return true;
}

// Both layers name each other through their references.
bool Paired(GDBLayer_t* a, const char* keyOnA, GDBLayer_t* b, const char* keyOnB) {
  // With one side absent there is nothing to contradict, so partial topologies pass.
  if (!a || !b) return true;
  const char* ab = MetaEntry(a, keyOnA);
  const char* ba = MetaEntry(b, keyOnB);
  // Each reference is read against the file of the layer that stores it: the entry on a with
  // a->fp, the one on b with b->fp. One direction alone is not enough.
  return ab && ba && GDBLayerAndREFCompare(b, a->fp, ab) && GDBLayerAndREFCompare(a, b->fp, ba);
}

// Completes the set from one of its layers; supplied slots are kept.
bool Discover(GDBLayer_t* layer, GDBLayer_t** arcs, GDBLayer_t** nodes, GDBLayer_t** areas) {
  if (!layer) return false;
  // A linked layer answers from its record without touching metadata. A supplied slot must hold
  // the very layer of the record: offering a node layer to a link that has none fails here, so
  // such a link has to be undone before the set can grow.
  if (const GDBTopoLink* link = layer->psTopo) {
    auto take = [](GDBLayer_t** slot, GDBLayer_t* own) {
      if (*slot && *slot != own) return false;
      *slot = own;
      return true;
    };
    return take(arcs, link->psArcLayer) && take(nodes, link->psNodeLayer) && take(areas, link->psAreaLayer);
  }
  bool ok = true;
  // The layer fills its own slot and its two references fill the others. A sibling named only by
  // another sibling is not followed. Whole polygon layers and plain layers end in the default and
  // fail.
  switch (GDBIsTopoLayer(layer)) {
    case GDB_TOPO_ARCS:
      *arcs = layer;
      ok = Resolve(layer, "NODE_REF", GDB_TOPO_NODES, nodes) && Resolve(layer, "AREA_REF", GDB_TOPO_AREAS, areas);
      break;
    case GDB_TOPO_NODES:
      *nodes = layer;
      ok = Resolve(layer, "ARC_REF", GDB_TOPO_ARCS, arcs) && Resolve(layer, "AREA_REF", GDB_TOPO_AREAS, areas);
      break;
    case GDB_TOPO_AREAS:
      *areas = layer;
      ok = Resolve(layer, "ARC_REF", GDB_TOPO_ARCS, arcs) && Resolve(layer, "NODE_REF", GDB_TOPO_NODES, nodes);
      break;
    default:
      return false;
  }
  // All three pairs are compared, also those among supplied layers, so a set whose members belong
  // to different topologies is refused.
  return ok && Paired(*arcs, "NODE_REF", *nodes, "ARC_REF") && Paired(*arcs, "AREA_REF", *areas, "ARC_REF") &&
         Paired(*nodes, "AREA_REF", *areas, "NODE_REF");
}

// The stored layer type alone is not believed: the fields must be there too, and nodes and areas
// must also carry ARC_REF. A new node or area layer therefore counts as one only after its list
// field, type and ARC_REF have all been written.
int KindOfFields(GDBLayer_t* layer) {
  switch (GDBGetLayerType(layer, 0)) {
    case GDB_LTYPE_TOPO_ARCS:
      // Both node fields must come from the same naming set; FNODE# beside EndNodeId does not make
      // an arc layer.
      return (HasField(layer, "FNODE#") && HasField(layer, "TNODE#")) ||
                     (HasField(layer, "StartNodeId") && HasField(layer, "EndNodeId"))
                 ? GDB_TOPO_ARCS
                 : 0;
    case GDB_LTYPE_TOPO_NODES:
      return HasField(layer, "ArcIdList") && MetaEntry(layer, "ARC_REF") ? GDB_TOPO_NODES : 0;
    case GDB_LTYPE_TOPO_AREAS:
      return HasField(layer, "ArcIdList") && MetaEntry(layer, "ARC_REF") ? GDB_TOPO_AREAS : 0;
    case GDB_LTYPE_WHOLE_POLYGONS:
      return GDB_TOPO_WHOLE;
    default:
      return 0;
  }
}

// The pointer member is cleared before the number is set; the other way round would wipe the
// number if the two share storage.
GDBField IntValue(int value) {
  GDBField f;
  f.l = nullptr;
  f.i = value;
  return f;
}

// An ArcIdList holding one more id.
int32_t* Appended(const int32_t* list, int id) {
  // Element 0 holds the count and the ids start at 1; a null list counts as empty. Adding 7 to {2,
  // 5, 9} allocates n + 2 = 4 integers and gives {3, 5, 9, 7}. The old list is left alone: the
  // caller frees it after this copy, and owns the new one.
  int n = list ? list[0] : 0;
  int32_t* grown = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (n + 2)));
  if (n) std::memcpy(grown + 1, list + 1, sizeof(int32_t) * n);
  grown[0] = n + 1;
  grown[n + 1] = id;
  return grown;
}

// A null list holds nothing; the test for null stands in the loop condition, ahead of the read of
// list[0].
bool Listed(const int32_t* list, int id) {
  for (int i = 1; list && i <= list[0]; ++i)
    if (list[i] == id) return true;
  return false;
}

// A layer in a link uses the field number kept in the record; others are searched by name.
// Negative means the layer has no such field, which callers must test before indexing a record.
int ArcListField(GDBLayer_t* layer) {
  if (const GDBTopoLink* link = layer->psTopo) {
    if (link->psNodeLayer == layer) return link->nNodeArcListField;
    if (link->psAreaLayer == layer) return link->nAreaArcListField;
  }
  return GDBGetFieldIndex(layer, "ArcIdList");
}

// Field numbers of an arc layer: the long names, else the short ones.
void ArcFields(GDBLayer_t* arcs, int32_t fields[4]) {
  static const char* const kLong[] = {"StartNodeId", "EndNodeId", "LeftAreaId", "RightAreaId"};
  static const char* const kShort[] = {"FNODE#", "TNODE#", "LPOLY#", "RPOLY#"};
  // One long name found settles the set for all four, and the names are never mixed. An arc layer
  // with StartNodeId and EndNodeId but no long area fields gets -1 for both areas, even when
  // LPOLY# exists.
  bool any = false;
  for (int i = 0; i < 4; ++i) any |= (fields[i] = GDBGetFieldIndex(arcs, kLong[i])) >= 0;
  if (!any)
    for (int i = 0; i < 4; ++i) fields[i] = GDBGetFieldIndex(arcs, kShort[i]);
}

// Does nothing when the field is there, so the build can call it on reused layers. The default is
// a null list, which Appended and Listed read as empty.
void AddArcListField(GDBLayer_t* layer) {
  if (HasField(layer, "ArcIdList")) return;
  GDBField empty;
  empty.l = nullptr;
  GDBAddField(layer, "ArcIdList", GDB_FIELD_COUNTED_INT, &empty);
}

// The default of -1 stands for "no node" or "no area" wherever these fields are read, so new arcs
// start out unattached.
void AddIntField(GDBLayer_t* layer, const char* name) {
  if (HasField(layer, name)) return;
  GDBField none = IntValue(-1);
  GDBAddField(layer, name, GDB_FIELD_INTEGER, &none);
}

// A layer to reuse (segment > 1) or to create.
GDBLayer_t* TargetLayer(GDBLayer_t* arcs, FILE* out, int segment, int kind, GDBLayer_t* linked, const char* argument,
                        const char* name, const char* descriptionKey) {
  if (segment > 1) {
    // A named segment must already hold a layer of the wanted kind, and when the topology has such
    // a layer linked, it must be that one; otherwise two layers would compete for one role.
    GDBLayer_t* layer = GDBGetLayer(out, segment);
    if (!layer || GDBIsTopoLayer(layer) != kind || (linked && linked != layer))
      IMPErrInt(11, IMP_FATAL, argument, segment, 0);
    // The build fills the lists by appending, so what the layer held before has to go first.
    GDBClearLayer(layer);
    return layer;
  }
  if (linked) return linked;
  // The arc layer's description is cut to 50 characters by the format text, and a null one is
  // replaced with an empty string before it reaches the formatter.
  HeapText description(HSPrintf(NLSLookup(descriptionKey), arcs->pszDescription ? arcs->pszDescription : ""));
  GDBLayer_t* layer = GDBCreateLayer(out, name, description.get(), "");
  if (!layer)
    IMPError(23, IMP_ERROR,
             NLSLookup("@UnableCreateOutPutVectorLayerOn_FLN_:Unable to create output vector layer (segment)\non "
                       "file %s\n"),
             fp2filename(out));
  return layer;
}

}  // namespace

// Maps the steps of one pass onto the part lo to hi of the caller's progress, so that several
// passes can share one scale.
GDBTopoRangeProgress::GDBTopoRangeProgress(void (*progress)(double), double lo, double hi, int count, int every)
    : progress_(progress), lo_(lo), hi_(hi), count_(count), every_(every) {}

void GDBTopoRangeProgress::Step(int done) {
  // An interval of zero or less turns reports off, and the test also keeps the remainder from
  // dividing by zero.
  if (every_ <= 0 || done % every_ != 0) return;
  double x;
  if (count_ > 0) {
    // With 200 arcs, a step of 4 and the range 0 to 0.67, item 100 gives x = 0.5 and reports
    // 0.335.
    x = static_cast<double>(done) / count_;
  } else {
    // Without a known count the share is guessed: each report adds 0.02 and stops at 0.95, so the
    // bar never claims to be finished.
    guess_ = std::min(0.95, guess_ + 0.02);
    x = guess_;
    // Reports grow rarer as the guess rises: every 1000 items from 0.25, 5001 from 0.5 and 10001
    // from 0.75. The highest bound is tested first, as a guess of 0.8 satisfies all three.
    every_ = x >= 0.75 ? 10001 : x >= 0.5 ? 5001 : x >= 0.25 ? 1000 : every_;
  }
  Send(x);
}

void GDBTopoRangeProgress::Send(double x) {
  double f = lo_ + (hi_ - lo_) * x;
  if (progress_)
    progress_(f);
  else
    Debug("%f\n", f);
}

// ---- linking ----

int GDBIsTopoLayer(GDBLayer_t* layer) {
  if (!layer) return 0;
  // The link is asked first because it needs neither fields nor metadata; only a layer without a
  // role there is judged by what it stores.
  if (int role = RoleOf(layer)) return role;
  return KindOfFields(layer);
}

// Unlike GDBIsTopoLayer, this gives 0 for a layer that is stored as part of a topology but not
// linked at the moment.
int GDBIsTopoLayerLinked(GDBLayer_t* layer) { return RoleOf(layer); }

int GDBGetTopoLayers(GDBLayer_t* layer, GDBLayer_t** arcs, GDBLayer_t** nodes, GDBLayer_t** areas) {
  GDBLayer_t *a = nullptr, *n = nullptr, *r = nullptr;
  // The search starts with empty slots. The results are handed out even when it fails, so on a
  // return of 0 they may be partly filled and must not be taken for a matching set.
  bool ok = Discover(layer, &a, &n, &r);
  if (arcs) *arcs = a;
  if (nodes) *nodes = n;
  if (areas) *areas = r;
  return ok ? 1 : 0;
}

int GDBTopoLayersLinked(GDBLayer_t* arcs, GDBLayer_t* nodes, GDBLayer_t* areas) {
  const GDBTopoLink* link = arcs ? arcs->psTopo : nullptr;
  // The match is exact, nulls included: a link without nodes matches only when null is passed for
  // the nodes.
  return link && link->psArcLayer == arcs && link->psNodeLayer == nodes && link->psAreaLayer == areas ? 1 : 0;
}

int GDBLinkTopoLayers(GDBLayer_t* arcs, GDBLayer_t* nodes, GDBLayer_t* areas) {
  // A layer passed alone may be of any of the three kinds and is moved to its own slot here. The
  // kind is taken before the swaps, since afterwards arcs is null.
  if (arcs && !nodes && !areas) {
    int kind = GDBIsTopoLayer(arcs);
    if (kind == GDB_TOPO_NODES) std::swap(arcs, nodes);
    if (kind == GDB_TOPO_AREAS) std::swap(arcs, areas);
  }
  if ((arcs && GDBIsTopoLayer(arcs) != GDB_TOPO_ARCS) || (nodes && GDBIsTopoLayer(nodes) != GDB_TOPO_NODES) ||
      (areas && GDBIsTopoLayer(areas) != GDB_TOPO_AREAS))
    return 0;
  GDBLayer_t* first = arcs ? arcs : nodes ? nodes : areas;
  // The remaining layers are found through the first one given. An arc layer is required in the
  // end, as it holds the fields that tie nodes and areas together.
  if (!Discover(first, &arcs, &nodes, &areas) || !arcs) return 0;
  // Linking a set that is already linked succeeds and makes no second record, so queries can call
  // this freely.
  if (GDBTopoLayersLinked(arcs, nodes, areas)) return 1;
  // A layer belongs to one record at a time. Were one of them taken from another link, that link's
  // remaining layers would still name it.
  for (GDBLayer_t* l : {arcs, nodes, areas})
    if (l && l->psTopo) return 0;
  // Zeroed memory leaves the index pointer null, so a link starts without an index. The layers
  // share this single record, and GDBUnlinkTopoLayers frees it.
  GDBTopoLink* link = static_cast<GDBTopoLink*>(std::calloc(1, sizeof(GDBTopoLink)));
  link->psArcLayer = arcs;
  link->psNodeLayer = nodes;
  link->psAreaLayer = areas;
  int32_t fields[4];
  // Field numbers are looked up once and kept in the record, so the fields have to be in place
  // before the layers are linked; one added later stays at -1 here.
  ArcFields(arcs, fields);
  link->nStartNodeField = fields[0];
  link->nEndNodeField = fields[1];
  link->nLeftAreaField = fields[2];
  link->nRightAreaField = fields[3];
  link->nNodeArcListField = nodes ? GDBGetFieldIndex(nodes, "ArcIdList") : -1;
  link->nAreaArcListField = areas ? GDBGetFieldIndex(areas, "ArcIdList") : -1;
  for (GDBLayer_t* l : {arcs, nodes, areas})
    if (l) l->psTopo = link;
  return 1;
}

void GDBUnlinkTopoLayers(GDBLayer_t* layer) {
  GDBTopoLink* link = layer ? layer->psTopo : nullptr;
  if (!link) return;
  // A layer that only borrows the record (a joined view of the area
  // layer) lets go of it; the topology's own layers keep it.
  if (layer != link->psArcLayer && layer != link->psNodeLayer && layer != link->psAreaLayer) {
    layer->psTopo = nullptr;
    return;
  }
  // Every layer must drop the pointer before the record is freed, or the siblings would be left
  // with a dangling one. Unlinking through any one of them therefore unlinks the whole topology.
  for (GDBLayer_t* l : {link->psArcLayer, link->psNodeLayer, link->psAreaLayer})
    if (l && l->psTopo == link) l->psTopo = nullptr;
  layer->psTopo = nullptr;
  // The index hangs on the record alone and goes with it.
  GDBTopoIndexFree(link->psIndex);
  std::free(link);
}

// The search starts after the given segment, and 0 starts at the front of the file. Kind 0 finds
// the next vector segment that is no topology layer.
int GDBTopoSegNext(FILE* fp, int kind, int segment) {
  for (int s = GDBSegNext(fp, GDB_SEG_VECTOR, segment); s > 0; s = GDBSegNext(fp, GDB_SEG_VECTOR, s))
    if (GDBIsTopoLayer(GDBGetLayer(fp, s)) == kind) return s;
  return -1;
}

// Hands back the pointer it was given, so the call can stand as an argument; null passes through.
double* GDBDefaultTopoTol(double* tol) {
  if (tol) *tol = 1e-10;
  return tol;
}

// The result -1 covers a field that does not exist, a value that cannot be read and a stored -1.
// Callers take each as "none".
int GDBTopoArcValue(GDBLayer_t* arcs, int arcId, int field) {
  if (field < 0) return -1;
  const GDBField* value = GDBGetFieldValue(arcs, arcId, field);
  return value ? value->i : -1;
}

// Null means no list field, no such shape or an empty list. The pointer is borrowed, not the
// caller's to free; GDBGetTopoAreaNeighbors copies the list before it calls on the layers again.
const int32_t* GDBTopoArcList(GDBLayer_t* layer, int id) {
  int field = ArcListField(layer);
  if (field < 0) return nullptr;
  const GDBField* value = GDBGetFieldValue(layer, id, field);
  return value ? value->l : nullptr;
}

// ---- making topologies ----

GDBLayer_t* GDBCreateTopoLayers(FILE* fp, const char* arcOptions, int withNodes, const char* nodeOptions, int withAreas,
                                const char* areaOptions) {
  return IMPTrapValue<GDBLayer_t*>(nullptr, [&]() -> GDBLayer_t* {
    GDBLayer_t* arcs = GDBCreateLayer(fp, "TopoLine", "Topo Line Layer", arcOptions);
    if (!arcs) return nullptr;
    AddIntField(arcs, "StartNodeId");
    AddIntField(arcs, "EndNodeId");
    // Without areas the two fields are left out, and the link then holds -1 for them, which
    // GDBTopoArcValue answers with -1.
    if (withAreas) {
      AddIntField(arcs, "LeftAreaId");
      AddIntField(arcs, "RightAreaId");
    }
    GDBSetLayerType(arcs, GDB_LTYPE_TOPO_ARCS);
    GDBLayer_t *nodes = nullptr, *areas = nullptr;
    // A node layer that comes back null is passed over, and the topology is made without it; the
    // area layer below is treated alike.
    if (withNodes && (nodes = GDBCreateLayer(fp, "Node", "Node Layer", nodeOptions))) {
      AddArcListField(nodes);
      GDBSetLayerType(nodes, GDB_LTYPE_TOPO_NODES);
    }
    if (withAreas && (areas = GDBCreateLayer(fp, "TopoPoly", "Topo Polygon Layer", areaOptions))) {
      AddArcListField(areas);
      GDBSetLayerType(areas, GDB_LTYPE_TOPO_AREAS);
    }
    // References are written in both directions because linking accepts only pairs that name each
    // other, and because a node or area layer is recognised by its ARC_REF. All of this has to
    // precede the link.
    if (nodes) {
      GDBSetVectorLayerREF(arcs, "NODE_REF", nodes);
      GDBSetVectorLayerREF(nodes, "ARC_REF", arcs);
      if (areas) GDBSetVectorLayerREF(nodes, "AREA_REF", areas);
    }
    if (areas) {
      GDBSetVectorLayerREF(arcs, "AREA_REF", areas);
      GDBSetVectorLayerREF(areas, "ARC_REF", arcs);
      if (nodes) GDBSetVectorLayerREF(areas, "NODE_REF", nodes);
    }
    if (!GDBLinkTopoLayers(arcs, nodes, areas)) {
      IMPError(11, IMP_ERROR, "%s",
               NLSLookup("@TopoLayersCannotBeLinked:Topological layers cannot be linked together.\n"));
      return nullptr;
    }
    return arcs;
  });
}

int _GDBTopoAddArcToNode(GDBLayer_t* nodes, int nodeId, int arcId, const double position[3], double tolerance) {
  if (!nodes || nodeId == -1 || arcId == -1 || !position) return 0;
  return IMPTrapValue(0, [&] {
    GDBOwnedShape node(nodes, GDBGetShape(nodes, nodeId));
    if (!node.shape) {
      // Arcs may name nodes that do not exist yet. The node has to get exactly the id the arc
      // stores, so any other id from the layer is an error.
      int created = GDBCreateShape(nodes, nodeId);
      if (created != nodeId)
        IMPError(23, IMP_ERROR,
                 NLSLookup("@UnableCreateShape_NUM_InLayer_NUM_Of_FLN_:Unable to create shape (node) %d in layer "
                           "%d\nof file %s.\n"),
                 nodeId, nodes->nSegment, fp2filename(nodes->fp));
      node.shape = GDBGetShape(nodes, nodeId);
      if (!node.shape) return 0;
    }
    GDBShape* s = node.shape;
    if (s->nVertices == 1) {
      const GDBVertex& v = s->pasVertices[0];
      // The tolerance applies to x and y separately, a square and not a circle, and z is not
      // compared. A node that already has its place thus checks each further arc that ends there.
      if (std::fabs(v.x - position[0]) > tolerance || std::fabs(v.y - position[1]) > tolerance)
        IMPError(23, IMP_ERROR,
                 NLSLookup("@Vertex_NUM_NUM_Arc_NUM_Layer_NUM_Of_FLN_NotCoincidate:Vertex (%g, %g) of Arc %d in "
                           "layer %d\nof file %s does not coincidate\nwith the actual position of node %d (%g, "
                           "%g).\n"),
                 position[0], position[1], arcId, nodes->nSegment, fp2filename(nodes->fp), nodeId, v.x, v.y);
    } else if (s->nVertices == 0) {
      // A node without a place takes it from the first arc filed, z included.
      s->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex)));
      s->pasVertices[0] = {position[0], position[1], position[2]};
      s->nVertices = 1;
    }
    int field = ArcListField(nodes);
    // An arc already in the list is not added twice, so filing the same arc again leaves the list
    // as it was.
    if (field >= 0 && s->pasRecord && !Listed(s->pasRecord[field].l, arcId)) {
      int32_t* grown = Appended(s->pasRecord[field].l, arcId);
      // The old list can be freed only now, after Appended has copied its ids.
      std::free(s->pasRecord[field].l);
      s->pasRecord[field].l = grown;
    }
    GDBSetShape(nodes, nodeId, s);
    return 1;
  });
}

// Ids are added without looking for duplicates, so the caller must file an arc once per area.
// There is no trap here either: an error goes up to the caller's.
int _GDBTopoAddArcToArea(GDBLayer_t* areas, int areaId, int arcId) {
  if (!areas || areaId == -1 || arcId == -1) return 0;
  GDBOwnedShape area(areas, GDBGetShape(areas, areaId));
  if (!area.shape) {
    if (GDBCreateShape(areas, areaId) != areaId)
      IMPError(23, IMP_ERROR,
               NLSLookup("@UnableCreateShape_NUM_Layer_NUM_Of_FLN_:Unable to create shape (Area) %d in layer %d\nof "
                         "file %s.\n"),
               areaId, areas->nSegment, fp2filename(areas->fp));
    area.shape = GDBGetShape(areas, areaId);
    if (!area.shape) return 0;
  }
  int field = ArcListField(areas);
  if (field >= 0 && area.shape->pasRecord) {
    // Ids stand in the order the arcs arrive, which need not follow the boundary; the build orders
    // each list once all arcs are filed.
    int32_t* grown = Appended(area.shape->pasRecord[field].l, arcId);
    std::free(area.shape->pasRecord[field].l);
    area.shape->pasRecord[field].l = grown;
  }
  GDBSetShape(areas, areaId, area.shape);
  return 1;
}

int GDBTopoBuildNodeAreaLayers(GDBLayer_t* arcs, FILE* out, int buildNodes, int nodeSegment, GDBLayer_t** nodesOut,
                               int buildAreas, int areaSegment, GDBLayer_t** areasOut, void (*progress)(double)) {
  // Cleared before any check, so that a caller who gets 0 back does not read old pointers.
  if (nodesOut) *nodesOut = nullptr;
  if (areasOut) *areasOut = nullptr;
  if (!arcs || GDBIsTopoLayer(arcs) != GDB_TOPO_ARCS) return 0;
  GDBLayer_t *linkedNodes = nullptr, *linkedAreas = nullptr;
  if (!GDBGetTopoLayers(arcs, nullptr, &linkedNodes, &linkedAreas)) return 0;
  if (!out) out = arcs->fp;
  IMPFatalScope notFatal;
  return IMPTrapValue(0, [&] {
    // A layer that is not to be built stays the linked one and remains in the set, so adding nodes
    // keeps existing areas attached.
    GDBLayer_t* nodes = linkedNodes;
    GDBLayer_t* areas = linkedAreas;
    if (buildNodes)
      nodes = TargetLayer(arcs, out, nodeSegment, GDB_TOPO_NODES, linkedNodes, "nNodeSeg", "Node",
                          "@NewNodeLayerDescription:Node Layer created from %-.50s");
    if (buildAreas)
      areas = TargetLayer(arcs, out, areaSegment, GDB_TOPO_AREAS, linkedAreas, "nAreaSeg", "Area",
                          "@NewAreaLayerDescription:Area Layer created from %-.50s");
    // The field, the type and the references are written before linking, which tests for all of
    // them. Each step may be repeated on a reused layer.
    if (nodes) {
      AddArcListField(nodes);
      GDBSetLayerType(nodes, GDB_LTYPE_TOPO_NODES);
      GDBSetVectorLayerREF(arcs, "NODE_REF", nodes);
      GDBSetVectorLayerREF(nodes, "ARC_REF", arcs);
      if (areas) GDBSetVectorLayerREF(nodes, "AREA_REF", areas);
    }
    if (areas) {
      AddArcListField(areas);
      GDBSetLayerType(areas, GDB_LTYPE_TOPO_AREAS);
      GDBSetVectorLayerREF(arcs, "AREA_REF", areas);
      GDBSetVectorLayerREF(areas, "ARC_REF", arcs);
      if (nodes) GDBSetVectorLayerREF(areas, "NODE_REF", nodes);
    }
    // The layers of an old link make way for the completed set.
    if (arcs->psTopo && !GDBTopoLayersLinked(arcs, nodes, areas)) GDBUnlinkTopoLayers(arcs);
    if (!GDBLinkTopoLayers(arcs, nodes, areas))
      IMPError(11, IMP_ERROR, "%s",
               NLSLookup("@TopoLayersCannotBeLinked:Topological layers cannot be linked together.\n"));
    // Taken only now: the unlinking above may have freed the record that arcs pointed to before.
    const GDBTopoLink* link = arcs->psTopo;
    int count = GDBGetNumShapes(arcs), done = 0;
    // Filing the arcs counts for two thirds of the progress when areas are still to be ordered,
    // else for all of it. With 1000 arcs a report comes every 20, about 50 in all; below 50 arcs
    // each one reports.
    GDBTopoRangeProgress arcPass(progress, 0, buildAreas ? 0.67 : 1, count, count > 0 ? std::max(1, count / 50) : 100);
    for (int id = GDBGetFirst(arcs); id != -1; id = GDBGetNext(arcs, id)) {
      GDBOwnedShape arc(arcs, GDBGetShape(arcs, id));
      // An arc needs two vertices, since its first and last are taken below as the places of its
      // two nodes.
      if (!arc.shape || arc.shape->nVertices < 2)
        IMPError(23, IMP_ERROR,
                 NLSLookup("@ArcId_NUM_LessThan2VerticeInVecLayer_NUM_Of_FLN_:Arc (Id %d) with less than 2 "
                           "vertices in \nvector layer %d of file %s.\n"),
                 id, arcs->nSegment, fp2filename(arcs->fp));
      const GDBVertex* v = arc.shape->pasVertices;
      int n = arc.shape->nVertices;
      // A field the arc layer lacks reads as -1, the same as an arc without that node or area.
      auto value = [&](int field) { return field >= 0 ? arc.shape->pasRecord[field].i : -1; };
      if (buildNodes && nodes) {
        int start = value(link->nStartNodeField), end = value(link->nEndNodeField);
        double first[3] = {v[0].x, v[0].y, v[0].z}, last[3] = {v[n - 1].x, v[n - 1].y, v[n - 1].z};
        // With 1e-20 the ends must in practice be equal: neighbouring doubles near 1000 lie about
        // 1e-13 apart, so the smallest real difference already fails.
        if (start != -1 && !_GDBTopoAddArcToNode(nodes, start, id, first, 1e-20))
          IMPError(23, IMP_ERROR, "%s", imp_errstring ? imp_errstring : "");
        // A closed arc, starting and ending at one node, is filed there once, by its first vertex.
        if (end != -1 && end != start && !_GDBTopoAddArcToNode(nodes, end, id, last, 1e-20))
          IMPError(23, IMP_ERROR, "%s", imp_errstring ? imp_errstring : "");
      }
      if (buildAreas && areas) {
        int right = value(link->nRightAreaField), left = value(link->nLeftAreaField);
        if (right != -1) _GDBTopoAddArcToArea(areas, right, id);
        // An arc with the same area on both sides goes into that area's list once;
        // _GDBTopoAddArcToArea would otherwise append it twice.
        if (left != -1 && left != right) _GDBTopoAddArcToArea(areas, left, id);
      }
      arcPass.Step(++done);
    }
    // A second pass, because a list can be put in order only when every arc of the area is in it.
    if (buildAreas && areas) {
      int areaCount = GDBGetNumShapes(areas), areaDone = 0;
      GDBTopoRangeProgress areaPass(progress, 0.67, 1, areaCount, areaCount > 0 ? std::max(1, areaCount / 50) : 100);
      bool reported = false;
      for (int id = GDBGetFirst(areas); id != -1; id = GDBGetNext(areas, id)) {
        if (GDBTopoOrderAreaArcIdList(areas, id, 0, 0) < 0) {
          const char* text = NLSLookup(
              "@IncTopoEncountArea_NUM_GeneratedFromArc_NUM_Of_FLN_:Inconsistent topology encountered in\nArea %d "
              "generated from Arc layer %d\nof file %s.\n");
          // The flag is set before the error is raised, so one build raises at most one such error
          // however many areas are inconsistent; the others go to the debug output alone.
          if (!reported) {
            reported = true;
            IMPError(23, IMP_ERROR, text, id, arcs->nSegment, fp2filename(arcs->fp));
          }
          Debug(text, id, arcs->nSegment, fp2filename(arcs->fp));
        }
        areaPass.Step(++areaDone);
      }
    }
    if (nodesOut) *nodesOut = nodes;
    if (areasOut) *areasOut = areas;
    return 1;
  });
}

// ---- queries ----

int GDBFindTopoPolygonArc(GDBLayer_t* areas, const GDBShape* area, const double point[2], int* arcId, int* vertex) {
  // The areas are linked on demand, since the arcs' vertices are reached through the record.
  if (!areas || !area || !point || !GDBLinkTopoLayers(nullptr, nullptr, areas) || !areas->psTopo) return 0;
  const GDBTopoLink* link = areas->psTopo;
  int field = link->nAreaArcListField;
  // The list comes from the shape passed in, not from the layer, so an edited copy is searched as
  // it stands.
  const int32_t* list = field >= 0 && area->pasRecord ? area->pasRecord[field].l : nullptr;
  for (int i = 1; list && i <= list[0]; ++i) {
    // An entry of -1 names no arc and is stepped over.
    if (list[i] == -1) continue;
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(link->psArcLayer, list[i], &count);
    if (count < 2) continue;
    // All vertices are tried, not just the ends, and the first match in list order wins. Where
    // several arcs meet at the point, the earliest in the list is returned. Without a match the
    // outputs keep their values.
    for (int k = 0; k < count; ++k)
      if (std::fabs(v[k].x - point[0]) < 1e-9 && std::fabs(v[k].y - point[1]) < 1e-9) {
        if (arcId) *arcId = list[i];
        if (vertex) *vertex = k;
        return 1;
      }
  }
  return 0;
}

int GDBFindTopoArcNode(GDBLayer_t* arcs, const GDBShape* arc, const double point[2], int* nodeId) {
  if (!arcs || !arc || !point || arc->nVertices < 1) return 0;
  const GDBTopoLink* link = arcs->psTopo;
  // The bound of 1e-8 is wider than the 1e-9 of GDBFindTopoPolygonArc, so an arc end found there
  // is also accepted here.
  auto near = [&](const GDBVertex& v) { return std::fabs(v.x - point[0]) < 1e-8 && std::fabs(v.y - point[1]) < 1e-8; };
  int field;
  // The start is tested first, so a closed arc answers with its start node. A point on an inner
  // vertex is no node, and the result is 0.
  if (near(arc->pasVertices[0]))
    field = link ? link->nStartNodeField : -1;
  else if (near(arc->pasVertices[arc->nVertices - 1]))
    field = link ? link->nEndNodeField : -1;
  else
    return 0;
  // The return value says that the point is an end of the arc, not that a node is known: with
  // unlinked arcs or no record it is still 1 and the id is -1.
  if (nodeId) *nodeId = field >= 0 && arc->pasRecord ? arc->pasRecord[field].i : -1;
  return 1;
}

int GDBFindTopoPolygonNode(GDBLayer_t* areas, const GDBShape* area, const double point[2], int* nodeId) {
  int arcId = -1, vertex = -1;
  if (!GDBFindTopoPolygonArc(areas, area, point, &arcId, &vertex)) return 0;
  // The link is there without a test, because the search above succeeds only on linked areas.
  GDBLayer_t* arcs = areas->psTopo->psArcLayer;
  return GDBFindTopoArcNode(arcs, GDBGetShapeRef(arcs, arcId), point, nodeId);
}

// Null means the areas could not be linked or the area has no list; an area with no neighbours
// gives an allocated array and a count of 0. The caller frees the array.
int* GDBGetTopoAreaNeighbors(GDBLayer_t* areas, int areaId, int* count) {
  if (count) *count = 0;
  if (!areas || !GDBLinkTopoLayers(nullptr, nullptr, areas) || !areas->psTopo) return nullptr;
  const GDBTopoLink* link = areas->psTopo;
  const int32_t* stored = GDBTopoArcList(areas, areaId);
  if (!stored) return nullptr;
  std::vector<int32_t> list(stored + 1, stored + 1 + stored[0]);
  // Each arc adds at most two areas, so 3 entries need room for 6. The extra one keeps the size
  // above zero for an empty list.
  int* result = static_cast<int*>(std::malloc(sizeof(int) * (2 * list.size() + 1)));
  int n = 0;
  for (int arc : list) {
    if (arc == -1 || !GDBGetShapeRef(link->psArcLayer, arc)) continue;
    for (int field : {link->nRightAreaField, link->nLeftAreaField}) {
      int other = GDBTopoArcValue(link->psArcLayer, arc, field);
      // Leaves out the empty side, the area itself and areas already found. For area 4, an arc
      // with 4 on the right and 9 on the left adds 9, and a second arc shared with 9 adds nothing.
      if (other == -1 || other == areaId || std::find(result, result + n, other) != result + n) continue;
      result[n++] = other;
    }
  }
  if (count) *count = n;
  return result;
}

// ---- services of other layers ----

void GDBSetTopoRenderHooks(const GDBTopoRenderHooks* hooks) { gRender = hooks ? *hooks : GDBTopoRenderHooks{}; }

void GDBTopoCopyProjection(GDBLayer_t* from, GDBLayer_t* to) {
  if (!from || !to) return;
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  // When the source yields no projection, the target keeps the one it has.
  if (!GDBGetProjectionInfo(from, &projection)) return;
  // A layer with an owner goes through the hook when one is set; any other uses the function in
  // its own layer information, and without that nothing is written.
  if (gRender.SetProjectionInfo && to->poOwner)
    gRender.SetProjectionInfo(to, &projection);
  else if (to->psInfo && to->psInfo->SetProjectionInfo)
    to->psInfo->SetProjectionInfo(to, &projection);
}

void GDBTopoCommitLayer(GDBLayer_t* layer) {
  // Layers without an owner need no call here, and without a hook the call does nothing.
  if (layer && layer->poOwner && gRender.Commit) gRender.Commit(layer);
}

GDBLayer_t* GDBTopoLinkedArcLayer(GDBLayer_t* areas) {
  // The layer must not be null, as it is read at once. An unlinked one is linked here, so this
  // query can change its state.
  if (!areas->psTopo && !GDBLinkTopoLayers(nullptr, nullptr, areas)) return nullptr;
  return areas->psTopo ? areas->psTopo->psArcLayer : nullptr;
}

int GDBIsLinkedTopoAreaLayer(GDBLayer_t* layer) {
  // Only looks and never links. A joined view that borrows the record gives 0, because the area
  // slot holds another layer.
  return layer && layer->psTopo && layer->psTopo->psAreaLayer == layer && layer->psTopo->psArcLayer ? 1 : 0;
}

namespace {

// The layer of the segment when it is an arc layer. Layers without node
// fields are passed by before their metadata is read: opening a file must
// not load the metadata of every plain layer.
GDBLayer_t* ArcLayerOf(FILE* fp, int segment) {
  GDBLayer_t* arcs = GDBGetLayer(fp, segment);
  if (!arcs || !((HasField(arcs, "StartNodeId") && HasField(arcs, "EndNodeId")) ||
                 (HasField(arcs, "FNODE#") && HasField(arcs, "TNODE#"))))
    return nullptr;
  return GDBIsTopoLayer(arcs) == GDB_TOPO_ARCS ? arcs : nullptr;
}

int LacksNodeLayer(FILE* fp, int segment) {
  GDBLayer_t* arcs = ArcLayerOf(fp, segment);
  if (!arcs) return 0;
  GDBLayer_t *nodes = nullptr, *areas = nullptr;
  // Only a topology that has areas but no nodes answers 1. Arcs without areas are left as they
  // are, and so is a set whose references do not agree.
  return GDBGetTopoLayers(arcs, nullptr, &nodes, &areas) && areas && !nodes ? 1 : 0;
}

int BuildNodeLayer(FILE* fp, int segment) {
  GDBLayer_t* arcs = GDBGetLayer(fp, segment);
  GDBLayer_t* nodes = nullptr;
  // Segment -1 with no node layer linked makes TargetLayer create a new one. Areas are not
  // rebuilt, but the linked ones stay in the set and get their references to the new nodes.
  if (!GDBTopoBuildNodeAreaLayers(arcs, fp, 1, -1, &nodes, 0, -1, nullptr, nullptr) || !nodes) return 0;
  GDBSyncLayer(nodes);
  return 1;
}

}  // namespace

void GDBLinkFileTopologies(FILE* fp) {
  // Topologies are reached through their arc layers alone; node and area segments met on the way
  // are passed by, as the arcs' references bring them in.
  for (int s = GDBSegNext(fp, GDB_SEG_VECTOR, 0); s > 0; s = GDBSegNext(fp, GDB_SEG_VECTOR, s))
    // A topology that cannot be linked stays as it is stored; the open
    // goes on.
    IMPTrapHere([&] {
      GDBLayer_t* arcs = ArcLayerOf(fp, s);
      // An arc layer that already has a link is left with it.
      if (arcs && !arcs->psTopo) GDBLinkTopoLayers(arcs, nullptr, nullptr);
    });
}

void GDBInstallTopoUpgradeHooks() {
  // The current hooks are read, two entries replaced and the whole set written back, so hooks that
  // others installed survive.
  GDBVectorUpgradeHooks upgrades = GDBGetVectorUpgradeHooks();
  upgrades.LacksNodeLayer = LacksNodeLayer;
  upgrades.BuildNodeLayer = BuildNodeLayer;
  GDBSetVectorUpgradeHooks(&upgrades);
}
