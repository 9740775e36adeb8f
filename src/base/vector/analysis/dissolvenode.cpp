// The node dissolve: the nodes of each key gathered as the parts of one
// point shape with the group's aggregated attributes, in a plain point
// layer that is no longer part of a topology.
#include "base/vector/analysis/dissolvenode.h"

#include <cstdlib>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/vector/analysis/aggregateshapes.h"
#include "base/vector/geometry/shapegroup.h"

namespace {
const char kNodeMessage[] = "@DissolveNodesAll:Dissolve Node Layer: All Features";
}

DLNodeLayer::DLNodeLayer(DLWindowState* state) : DLLayer(state) { SourceLayer = InLayerDef.GetGDBLayer(); }

DLNodeLayer::~DLNodeLayer() = default;

// Returns null without touching an output when the window state, the shapes or the source layer
// are missing. After PrepareRun has succeeded, a failed dissolve goes through AbandonTarget.
GDBLayer_t* DLNodeLayer::StartDissolve() {
  if (!WindowState || ShapeCount == 0 || !SourceLayer) return nullptr;
  if (!PrepareRun(DL_OUT_PLAIN)) return nullptr;
  GDBLayer_t* result = DissolveFeatures();
  if (!result) {
    AbandonTarget();
    return nullptr;
  }
  if (WritesThroughTemporary()) result = FinishReplacement(0, 1);
  if (!result) return nullptr;
  // The result stands alone as points, so the NODE_REF entry is deleted and the layer type reset.
  // Both are done on the final layer, after any temporary one has been exchanged for it.
  DeleteMetaEntry(GDBLayer2fp(result), GDBLayer2Segment(result), "NODE_REF");
  GDBSetLayerType(result, GDB_LTYPE_POINTS);
  return result;
}

// Collecting into a set drops repeated ids and sorts the rest, so the caller gets them in
// ascending order rather than in group order.
int DLNodeLayer::GetArcsInGroup(const int* ids, int count, std::set<int>& kept) {
  for (int k = 0; k < count; ++k) {
    int n = 0;
    GDBGetVerticesRef(SourceLayer, ids[k], &n);
    if (n == 1) kept.insert(ids[k]);
  }
  return kept.empty() ? 0 : 1;
}

// With ids 4, 7, 9 and kept holding 4 and 9, others receives 7 and the result is 1.
int DLNodeLayer::GetUnUsedShapesInGroup(const int* ids, int count, const std::set<int>& kept, std::set<int>& others) {
  for (int k = 0; k < count; ++k)
    if (!kept.count(ids[k])) others.insert(ids[k]);
  return static_cast<int>(others.size());
}

int DLNodeLayer::DissolveShapesInLayer(GDBLayer_t* output, const int* ids, int count) {
  const int id = GDBCreateShape(output, -1);
  if (id < 0) return -1;
  GDBShape* shape = GDBShapeAlloc(output);
  if (!Aggregator->AggregateShape(output, shape, ids, count, 0)) {
    GDBShapeFree(output, shape);
    return -1;
  }
  int total = 0;
  // The vertices of the whole group are counted first, so that the shape gets room for them and
  // for one part per id before the loop appends the parts.
  GetTotalVertexNum(SourceLayer, ids, count, &total, nullptr);
  AllocShapeVertexMem(shape, total, count);
  for (int k = 0; k < count; ++k) {
    int n = 0;
    const GDBVertex* v = GDBGetVerticesRef(SourceLayer, ids[k], &n);
    if (v && n > 0) DLAddRingToShape(shape, v, n);
  }
  GDBSetShape(output, id, shape);
  GDBShapeFree(output, shape);
  AdvanceProcessMonitor(count, kNodeMessage);
  return id;
}

GDBLayer_t* DLNodeLayer::DissolveFeatures() {
  GDBLayer_t* output = WritesThroughTemporary() ? TargetLayerDef.GetGDBLayer() : OutLayerDef.GetGDBLayer();
  if (!output) return nullptr;
  WindowState->ExistingOutputLayer = output;
  delete Aggregator;
  Aggregator = new DLAggregateShapes(SourceLayer, &WindowState->InputLayer, Groups);
  Aggregator->SetOutLayerType(1);
  if (!Aggregator->AddFieldsToLayer(output)) return nullptr;
  // An existing RingStart field is reused; a second one is not added.
  RingIndex = GDBGetFieldIndex(output, "RingStart");
  if (RingIndex < 0) RingIndex = GDBAddField(output, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  if (RingIndex < 0) return nullptr;
  StartProcessMonitor(kNodeMessage);
  const bool points = GDBGetLayerType(SourceLayer, 1) == GDB_LTYPE_POINTS;
  // Shapes of a point layer with other than one vertex go apart: each is
  // carried over as a shape of its own rather than lost.
  std::set<int> setAside;
  // A nonzero single skips the one-vertex filter. The pass over setAside relies on this, as its
  // shapes would otherwise be set aside again and not written.
  auto keep = [&](const int* ids, int count, int single, bool carried) -> int {
    std::vector<int> used(ids, ids + count);
    if (points && !single) {
      std::set<int> kept, others;
      GetArcsInGroup(ids, count, kept);
      if (GetUnUsedShapesInGroup(ids, count, kept, others) > 0) {
        setAside.insert(others.begin(), others.end());
        used.assign(kept.begin(), kept.end());
      }
    }
    // A group without any one-vertex shape has nothing to merge here. That counts as success,
    // since its members are written by the later pass.
    if (used.empty()) return 1;
    const int id = DissolveShapesInLayer(output, used.data(), static_cast<int>(used.size()));
    if (id < 0) return 0;
    if (carried) UnusedIds[used[0]] = id;
    if (OperateType == DL_OP_IN_PLACE) MergedMembers[id] = std::set<int>(used.begin(), used.end());
    return 1;
  };
  if (!EachGroup([&](const int* ids, int count, int single) { return keep(ids, count, single, false); }))
    return nullptr;
  // This pass has to follow EachGroup, which fills setAside.
  for (int id : setAside)
    if (!keep(&id, 1, 1, true)) return nullptr;
  StopProcessMonitor();
  return output;
}
