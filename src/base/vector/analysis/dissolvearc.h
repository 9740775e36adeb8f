// The dissolve of a topological arc layer: chains of connected arcs of one
// key become one arc of a new topology, or every key one multi-part line.
#pragma once

#include "base/vector/analysis/dissolve.h"
#include "platform/export/zyqapi.h"

class ZYQ_API DLArcLayer : public DLLayer {
 public:
  // The input must be the arc layer of a linked topology.
  explicit DLArcLayer(DLWindowState* state);
  ~DLArcLayer() override;

  GDBLayer_t* StartDissolve() override;

 protected:
  // Modes 0 and 1: one new topological arc per chain.
  GDBLayer_t* DissAdjacentInNewLayer();
  // Mode 2: one plain line shape per key, a part per chain.
  GDBLayer_t* DissAllFeaturesInNewLayer();
  // The merge done inside the input arc layer itself; refused for a
  // topology with areas.
  GDBLayer_t* DissAdajcentInPlace();
  // Deletes the nodes between consecutive arcs of a chain, then the arcs.
  int DeleteArcsAndNodes(GDBLayer_t* arcs, const int* ids, int count);
  // The node shared by each pair of consecutive arcs into nodes (count - 1
  // entries, -1 where two arcs share none); the number found.
  int FindPseuodNodes(GDBLayer_t* arcs, const int* ids, int count, int* nodes);
  // 1 when the node is the arc's end node, 2 its start node, 3 neither.
  int FindMatchNodeField(int node, int arc);
  // In the areas on both sides of each old arc, the old ids of the area's
  // ArcIdList become the new arc's.
  int ModifyArcIdListInAreaLayer(GDBLayer_t* arcs, int newArc, const int* oldArcs, int count);

  int ArcLeftAreaField = -1;
  int ArcRightAreaField = -1;
  int ArcStartNodeField = -1;
  int ArcEndNodeField = -1;
  int AreaArcListField = -1;
  GDBLayer_t* InputArcLayer = nullptr;

 private:
  // The fields above from the input's topology record.
  void TakeTopologyFields();
  // Makes sure of a "Length" field that is the layer's length field.
  static int EnsureLengthField(GDBLayer_t* layer);
  // The line of one chain: the arc's own vertices or the arcs joined in
  // order; a new array (free()).
  GDBVertex* ChainLine(const int* ids, int count, int* vertexCount);
  // Copies one group as one new shape of the target with its aggregated
  // attributes; its id, or -1.
  int AddChainShape(GDBLayer_t* target, const int* ids, int count);
};
