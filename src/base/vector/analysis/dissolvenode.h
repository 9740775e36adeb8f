// The dissolve of a topological node layer: every group of nodes of one key
// becomes one multi-point shape of a plain point layer.
#pragma once

#include <set>

#include "base/vector/analysis/dissolve.h"
#include "platform/export/zyqapi.h"

class ZYQ_API DLNodeLayer : public DLLayer {
 public:
  explicit DLNodeLayer(DLWindowState* state);
  ~DLNodeLayer() override;

  GDBLayer_t* StartDissolve() override;
  static int Test(int) { return 1; }

 protected:
  GDBLayer_t* DissolveFeatures();
  // One new shape of a part per id with the ids' aggregated attributes;
  // its id, or -1.
  int DissolveShapesInLayer(GDBLayer_t* output, const int* ids, int count);
  // The ids whose shape has exactly one vertex; 1 when there is one.
  int GetArcsInGroup(const int* ids, int count, std::set<int>& kept);
  // The ids not kept; their number.
  int GetUnUsedShapesInGroup(const int* ids, int count, const std::set<int>& kept, std::set<int>& others);

  GDBLayer_t* SourceLayer = nullptr;
};
