// The arc dissolve: chains of connected arcs of one key joined into one new
// topological arc with the aggregated attributes, the nodes rebuilt after;
// or each key one line of several parts in a plain layer.
#include "base/vector/analysis/dissolvearc.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/topo/topoarea.h"
#include "base/gdb/topo/topobuild.h"
#include "base/gdb/topo/topoedit.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/vector/analysis/aggregateshapes.h"
#include "base/vector/geometry/shapegroup.h"

// Merges arcs that PrepareRun has grouped by key, writing each merged line with its aggregated
// attributes to a target layer. StartDissolve links the topology, prepares the run, makes sure the
// input has nodes, and then picks one of two writers: one shape per connected chain, or one
// multi-part shape per key. Both share Groups, Aggregator and the choice of target, and both get
// their geometry from ChainLine. When the run writes through a temporary file, FinishReplacement
// turns the target into the final layer. DissAdajcentInPlace instead edits the input arcs directly
// and needs their topology linked beforehand.
DLArcLayer::DLArcLayer(DLWindowState* state) : DLLayer(state) { InputArcLayer = InLayerDef.GetGDBLayer(); }

DLArcLayer::~DLArcLayer() = default;

// Copies the field indexes out of the input's topology link, so it has to run after the link
// exists. Without a link the members keep the values they had.
void DLArcLayer::TakeTopologyFields() {
  const GDBTopoLink* topo = InputArcLayer ? InputArcLayer->psTopo : nullptr;
  if (!topo) return;
  ArcStartNodeField = topo->nStartNodeField;
  ArcEndNodeField = topo->nEndNodeField;
  ArcLeftAreaField = topo->nLeftAreaField;
  ArcRightAreaField = topo->nRightAreaField;
  AreaArcListField = topo->nAreaArcListField;
}

GDBLayer_t* DLArcLayer::StartDissolve() {
  if (ShapeCount == 0 || !InputArcLayer) return nullptr;
  // Linking may still leave the layer without topology or nodes, which is why both are tested
  // again after PrepareRun.
  if (!InputArcLayer->psTopo) GDBLinkTopoLayers(InputArcLayer, nullptr, nullptr);
  const int allFeatures = WindowState->DissolveMode == 2;
  if (!PrepareRun(allFeatures ? DL_OUT_PLAIN : DL_OUT_TOPO_ARCS)) return nullptr;
  TakeTopologyFields();
  FILE* memory = nullptr;
  // The writers run with a node layer on the input. When there is none, one is built in memory for
  // the length of this run only.
  if (!InputArcLayer->psTopo || !InputArcLayer->psTopo->psNodeLayer) {
    memory = BuildNodesInMemory(InputArcLayer);
    if (!memory) {
      // PrepareRun has already made the target, so from here on a failure has to abandon it as
      // well.
      AbandonTarget();
      return nullptr;
    }
  }
  GDBLayer_t* result = allFeatures ? DissAllFeaturesInNewLayer() : DissAdjacentInNewLayer();
  // Released whether or not the dissolve succeeded, and before FinishReplacement, which for an
  // in-place run copies over the input layer itself.
  if (memory) ReleaseNodeLayer(memory, InputArcLayer);
  if (!WritesThroughTemporary()) return result;
  // Kind 0 replaces a plain layer, kind 1 arcs together with their nodes. A null result counts as
  // incomplete, so the old layers stay untouched.
  return FinishReplacement(allFeatures ? 0 : 1, result != nullptr);
}

// Makes sure the layer has a "Length" field and that some field is registered as its length field.
// The two are tested apart because a field of that name may exist without being registered; a
// length field already registered is kept.
int DLArcLayer::EnsureLengthField(GDBLayer_t* layer) {
  if (GDBGetFieldIndex(layer, "Length") < 0) {
    GDBField zero;
    zero.d = 0.0;
    if (GDBAddField(layer, "Length", GDB_FIELD_DOUBLE, &zero) < 0) return 0;
  }
  if (GDBGetLengthFieldIndex(layer) < 0) GDBSetLengthField(layer, "Length");
  return 1;
}

// Gives the vertices of one chain in an array the caller frees, with their number in vertexCount.
// A single arc is copied because GDBGetVerticesRef only lends the layer's own vertices; several
// arcs are combined into one line. An arc without vertices gives null and 0.
GDBVertex* DLArcLayer::ChainLine(const int* ids, int count, int* vertexCount) {
  *vertexCount = 0;
  if (count == 1) {
    int n = 0;
    const GDBVertex* own = GDBGetVerticesRef(InputArcLayer, ids[0], &n);
    if (!own || n <= 0) return nullptr;
    *vertexCount = n;
    return GDBVertexCopy(own, n);
  }
  return GDBCombineVertices(InputArcLayer, ids, count, vertexCount);
}

// Writes one chain as a new shape of the target and answers its id, or -1 when the shape cannot be
// made or its attributes cannot be aggregated.
int DLArcLayer::AddChainShape(GDBLayer_t* target, const int* ids, int count) {
  int n = 0;
  GDBVertex* line = ChainLine(ids, count, &n);
  const int id = GDBCreateShape(target, -1);
  if (id < 0) {
    free(line);
    return -1;
  }
  GDBSetVertices(target, id, n, line);
  free(line);
  if (!Aggregator->AggregateShape(target, id, ids, count)) return -1;
  // Only an in-place run needs to know which input arcs went into each new one:
  // AddDataToInPlaceLayer reuses the old shapes along this map.
  if (OperateType == DL_OP_IN_PLACE) MergedMembers[id] = std::set<int>(ids, ids + count);
  return id;
}

GDBLayer_t* DLArcLayer::DissAdjacentInNewLayer() {
  // Through a temporary file the shapes go to TargetLayerDef, while OutLayerDef keeps naming the
  // old layer that is replaced at the end.
  GDBLayer_t* target = WritesThroughTemporary() ? TargetLayerDef.GetGDBLayer() : OutLayerDef.GetGDBLayer();
  auto fail = [this]() -> GDBLayer_t* {
    AbandonTarget();
    return nullptr;
  };
  if (!target || !target->psTopo || !target->psTopo->psNodeLayer) return fail();
  WindowState->ExistingOutputLayer = target;
  if (!EnsureLengthField(target)) return fail();
  delete Aggregator;
  Aggregator = new DLAggregateShapes(InputArcLayer, &WindowState->InputLayer, Groups);
  Aggregator->SetOutLayerType(1);
  // ArcGrouping divides the key groups into connected chains, so it must come before EachGroup
  // hands them out. A key with arcs 4, 7 and 9 of which only 4 and 7 meet gives two output arcs.
  if (!Aggregator->AddFieldsToLayer(target) || !Groups->ArcGrouping(nullptr, nullptr)) return fail();

  const char* message = "@DissolveArcsAdj:Dissolve Arcs: Adjacent - New Layer";
  StartProcessMonitor(message);
  const int ok = EachGroup([&](const int* ids, int count, int) {
    if (AddChainShape(target, ids, count) < 0) return 0;
    // A cancelled display stops the reporting, not the run.
    AdvanceProcessMonitor(count, message);
    return 1;
  });
  if (!ok) return fail();
  StopProcessMonitor();
  GDBSyncLayer(target);
  // Nodes are made once all arcs are written and synced, since they depend on the final line ends.
  if (GDBCreateNodes(target, target->psTopo->psNodeLayer, nullptr, nullptr) != 1) return fail();
  return target;
}

GDBLayer_t* DLArcLayer::DissAllFeaturesInNewLayer() {
  GDBLayer_t* target = WritesThroughTemporary() ? TargetLayerDef.GetGDBLayer() : OutLayerDef.GetGDBLayer();
  auto fail = [this]() -> GDBLayer_t* {
    AbandonTarget();
    return nullptr;
  };
  if (!target) return nullptr;
  WindowState->ExistingOutputLayer = target;
  if (!EnsureLengthField(target)) return fail();
  const char* message = "@DissolveArcsAll:Dissolve Arcs:All Features";
  StartProcessMonitor(message);
  delete Aggregator;
  Aggregator = new DLAggregateShapes(InputArcLayer, &WindowState->InputLayer, Groups);
  Aggregator->SetOutLayerType(1);
  if (!Aggregator->AddFieldsToLayer(target)) return fail();
  RingIndex = GDBGetFieldIndex(target, "RingStart");
  // An existing "RingStart" field is reused; RingIndex keeps its index for this run.
  if (RingIndex < 0) RingIndex = GDBAddField(target, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  if (RingIndex < 0) return fail();

  // One shape per key, then one of one part per arc left unselected.
  auto addShape = [&](const int* ids, int count, bool splitIntoChains) -> bool {
    const int id = GDBCreateShape(target, -1);
    if (id < 0) return false;
    GDBShape* shape = GDBShapeAlloc(target);
    bool ok = Aggregator->AggregateShape(target, shape, ids, count, 0) != 0;
    ShapeGroup chains;
    // The key group stays whole in Groups; a local grouping finds its chains, and each chain
    // becomes one part of the same shape.
    if (ok && splitIntoChains)
      ok = chains.SetShapeIds(InputArcLayer, ids, count) && chains.ArcGrouping(nullptr, nullptr);
    if (ok) {
      int total = 0;
      // The room is reserved for the vertices of all arcs of the group at once, before the first
      // part is added.
      GetTotalVertexNum(InputArcLayer, ids, count, &total, nullptr);
      const int parts = splitIntoChains ? chains.GetNumberGroups() : 1;
      AllocShapeVertexMem(shape, total, parts);
      // The count goes back to zero so that the parts are added from the start of the reserved
      // room.
      shape->nVertices = 0;
      if (splitIntoChains) chains.MoveToFirstGroup();
      for (int p = 0; p < parts && ok; ++p) {
        int* chain = nullptr;
        // An unselected arc comes as a group of one, so ids itself serves as the chain and the
        // chain pointer stays null, which free accepts.
        const int n = splitIntoChains ? chains.GetShapeIdArray(&chain) : 1;
        int vertexCount = 0;
        GDBVertex* line = ChainLine(splitIntoChains ? chain : ids, n, &vertexCount);
        if (line && vertexCount > 0) DLAddRingToShape(shape, line, vertexCount);
        free(line);
        free(chain);
        AdvanceProcessMonitor(n, message);
        if (splitIntoChains) chains.MoveToNextGroup();
      }
      GDBSetShape(target, id, shape);
      if (OperateType == DL_OP_IN_PLACE) MergedMembers[id] = std::set<int>(ids, ids + count);
    }
    GDBShapeFree(target, shape);
    return ok;
  };

  if (!EachGroup([&](const int* ids, int count, int single) { return addShape(ids, count, !single) ? 1 : 0; }))
    return fail();
  StopProcessMonitor();
  return target;
}

// Answers 1 when the arc ends at the node, 2 when it starts there and 3 when it does neither. A
// closed arc with the node at both ends answers 1.
int DLArcLayer::FindMatchNodeField(int node, int arc) {
  if (GDBTopoArcValue(InputArcLayer, arc, ArcEndNodeField) == node) return 1;
  if (GDBTopoArcValue(InputArcLayer, arc, ArcStartNodeField) == node) return 2;
  return 3;
}

// Finds the node between each two consecutive arcs of a chain, so ids must be in chain order and
// nodes must have room for count - 1 entries. Arcs 5-8 and 8-9 give node 8 through the first arc's
// end; 8-5 and 8-9 give 8 through its start. A pair without a common node gets -1 and is not
// counted.
int DLArcLayer::FindPseuodNodes(GDBLayer_t* arcs, const int* ids, int count, int* nodes) {
  const GDBTopoLink* topo = arcs ? arcs->psTopo : nullptr;
  if (!topo) return 0;
  int found = 0;
  for (int k = 0; k + 1 < count; ++k) {
    const int a0 = GDBTopoArcValue(arcs, ids[k], topo->nStartNodeField);
    const int a1 = GDBTopoArcValue(arcs, ids[k], topo->nEndNodeField);
    const int b0 = GDBTopoArcValue(arcs, ids[k + 1], topo->nStartNodeField);
    const int b1 = GDBTopoArcValue(arcs, ids[k + 1], topo->nEndNodeField);
    int shared = -1;
    // Two missing nodes, both -1, must not pass for a shared one.
    if (a1 != -1 && (a1 == b0 || a1 == b1))
      shared = a1;
    else if (a0 != -1 && (a0 == b0 || a0 == b1))
      shared = a0;
    nodes[k] = shared;
    if (shared != -1) ++found;
  }
  return found;
}

int DLArcLayer::DeleteArcsAndNodes(GDBLayer_t* arcs, const int* ids, int count) {
  GDBLayer_t* nodeLayer = arcs && arcs->psTopo ? arcs->psTopo->psNodeLayer : nullptr;
  if (count > 1 && nodeLayer) {
    std::vector<int> nodes(static_cast<size_t>(count - 1), -1);
    // The nodes are read from the arcs' own fields, so they are looked up before the arcs are
    // deleted.
    FindPseuodNodes(arcs, ids, count, nodes.data());
    for (int node : nodes)
      if (node != -1) GDBDeleteShape(nodeLayer, node);
  }
  for (int k = 0; k < count; ++k) GDBDeleteTopoShape(arcs, ids[k]);
  return 1;
}

// Puts newArc in place of the old arcs in the lists of the areas beside them. The areas are read
// from the old arcs' left and right fields, so those records must still be there.
int DLArcLayer::ModifyArcIdListInAreaLayer(GDBLayer_t* arcs, int newArc, const int* oldArcs, int count) {
  GDBLayer_t* areas = arcs && arcs->psTopo ? arcs->psTopo->psAreaLayer : nullptr;
  if (!areas || AreaArcListField < 0) return 0;
  std::set<int> old(oldArcs, oldArcs + count);
  std::set<int> touched;
  for (int k = 0; k < count; ++k) {
    touched.insert(GDBTopoArcValue(arcs, oldArcs[k], ArcLeftAreaField));
    touched.insert(GDBTopoArcValue(arcs, oldArcs[k], ArcRightAreaField));
  }
  // The value -1 stands for no area on that side.
  touched.erase(-1);
  for (int area : touched) {
    GDBField* value = GDBGetFieldValue(areas, area, AreaArcListField);
    if (!value || !value->l) continue;
    // The old arcs of one chain stand in a row: the first becomes the new
    // arc and the others go.
    std::vector<int32_t> kept{0};
    bool replaced = false;
    // Element 0 holds the number of entries. With old arcs 3 and 4 and new arc 12, the list 5: 3,
    // 4, -1, 7, 8 becomes 4: 12, -1, 7, 8. Entries of -1 are carried over as they are.
    for (int32_t e = 1; e <= value->l[0]; ++e) {
      const int32_t arc = value->l[e];
      if (arc != -1 && old.count(arc)) {
        if (!replaced) kept.push_back(newArc);
        replaced = true;
        continue;
      }
      kept.push_back(arc);
    }
    kept[0] = static_cast<int32_t>(kept.size() - 1);
    GDBField list;
    list.l = kept.data();
    GDBSetFieldValue(areas, area, AreaArcListField, list);
  }
  return 1;
}

GDBLayer_t* DLArcLayer::DissAdajcentInPlace() {
  // A layer with areas is refused, because nothing below updates the arc lists of areas.
  if (!InputArcLayer || !InputArcLayer->psTopo || InputArcLayer->psTopo->psAreaLayer) return nullptr;
  TakeTopologyFields();
  delete Aggregator;
  Aggregator = new DLAggregateShapes(InputArcLayer, &WindowState->InputLayer, Groups);
  Aggregator->SetOutLayerType(0);
  if (!Aggregator->AddFieldsToLayer(InputArcLayer)) return nullptr;
  const char* message = "@DissolveArcsInPlace:Dissolve Arcs: Adjacent - In Place";
  StartProcessMonitor(message);
  if (!Groups->ArcGrouping(nullptr, nullptr)) return nullptr;
  const int groupCount = Groups->GetNumberGroups();
  // Counted after AddFieldsToLayer, so the fields it added are copied too.
  const int fieldCount = GDBGetNumFields(InputArcLayer);
  Groups->MoveToFirstGroup();
  for (int g = 0; g < groupCount; ++g) {
    int* ids = nullptr;
    const int count = Groups->GetShapeIdArray(&ids);
    // A chain of one arc has nothing to merge and stays as it is.
    if (count > 1) {
      int n = 0;
      GDBVertex* line = ChainLine(ids, count, &n);
      GDBShape* record = GDBShapeAlloc(InputArcLayer);
      const int ok = Aggregator->AggregateShape(InputArcLayer, record, ids, count, 0);
      if (ok) {
        // The joined line and the aggregated record are both taken from the old arcs, so these go
        // only after both are made.
        for (int k = 0; k < count; ++k) GDBDeleteTopoShape(InputArcLayer, ids[k]);
        const int arc = GDBAddTopoArc(InputArcLayer, n, line);
        for (int f = 0; arc >= 0 && record->pasRecord && f < fieldCount; ++f)
          if (!GDBIsSysField(GDBGetFieldName(InputArcLayer, f), InputArcLayer, f))
            GDBSetFieldValue(InputArcLayer, arc, f, record->pasRecord[f]);
      }
      GDBShapeFree(InputArcLayer, record);
      free(line);
      if (!ok) {
        free(ids);
        return nullptr;
      }
    }
    AdvanceProcessMonitor(count, message);
    free(ids);
    if (!Groups->MoveToNextGroup()) break;
  }
  StopProcessMonitor();
  return InputArcLayer;
}
