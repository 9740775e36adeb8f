// The dissolve of a layer without topology: points, lines, whole polygons
// or a mixture. The shapes of a key are merged as the layer's type and the
// dissolve mode say; shapes that cannot take part are carried over and
// reported with their new ids.
#pragma once

#include <vector>

#include "base/vector/analysis/dissolve.h"
#include "platform/export/zyqapi.h"

class DisWholePoly;

class ZYQ_API DLUnstructLayer : public DLLayer {
 public:
  explicit DLUnstructLayer(DLWindowState* state);
  ~DLUnstructLayer() override;

  GDBLayer_t* StartDissolve() override;
  // The shapes carried over unprocessed: their number, and the pairs
  // (input id, output id) ascending by input id in a new array (free()).
  int GetMappedUnUsedIdNum() const { return static_cast<int>(UnusedIds.size()); }
  int GetMappedUnUsedShapeIds(int** pairs);
  static int Test(int) { return 1; }

 protected:
  void CheckShapesRelatedToType(unsigned type);
  void AddValidShape(int id, unsigned type);
  GDBLayer_t* AddAttributeFields(DLOutLayerType kind);
  GDBLayer_t* DissolveAdjArcs(int addFields, int carryOver);
  GDBLayer_t* DissolveAdjPoints(int addFields, int carryOver);
  GDBLayer_t* DissolveWholePolygon(int addFields, int carryOver);
  GDBLayer_t* DissolveAllFeatures();
  void SetWholePolyParameters(DisWholePoly* merger);
  int MergeWholePolygon(DisWholePoly* merger, GDBShape* target, const std::vector<int>& ids);
  int MergeArcGroup(GDBShape* target, const std::vector<int>& ids);
  // Appends every ring of the input shape to the target.
  int AddRingsToShape(int id, GDBShape* target);
  // A new output shape with the input shape's rings and its own
  // attributes; its id, or -1.
  int CopyShape(int id);
  // A new output shape of the vertex list with the ids' aggregated
  // attributes; its id, or -1.
  int AddLineShape(const GDBVertex* vertices, int count, const int* ids, int idCount);
  int AddUnSelectedShapes(GDBLayer_t* layer);
  // The ids of each group of the grouping, in order.
  std::vector<std::vector<int>> GroupIds();

  GDBLayer_t* SourceLayer = nullptr;
  unsigned SourceLayerType = 0;
  std::vector<int> PointIds, LineIds, PolygonIds;
  std::vector<int> ValidIds;

 private:
  bool IsPoint(int id) const;
  bool IsLine(int id) const;
  bool IsPolygon(int id) const;
  GDBLayer_t* Output() const { return WindowState ? WindowState->ExistingOutputLayer : nullptr; }
  int MultiPart = 0;
};
