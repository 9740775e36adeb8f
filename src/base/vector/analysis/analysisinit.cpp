// Hands the data access layer the analysis layer's hooks: the intersection of layers, the removal of exact
// duplicates, the makers of the area neighbourhood analyses and the polygon collapse.
#include "base/vector/analysis/analysisinit.h"

#include "base/gdb/vector/overlay.h"
#include "base/vector/analysis/collapse.h"
#include "base/vector/analysis/corecollapse.h"
#include "base/vector/analysis/intersections.h"
#include "base/vector/analysis/vectorclean.h"
#include "base/vector/analysis/vectorneighbors.h"

void VCTAnalysisInitLayer() {
  GDBVectorAnalysisHooks hooks{};
  hooks.Intersect = VCTIntersectLayers;
  hooks.RemoveExactDuplicates = [](GDBLayer_t* layer, int option, IMPProgressFunc progress, void* data) {
    VCTRemoveExactDuplicates(layer, option, progress, data);
  };
  GDBSetVectorAnalysisHooks(&hooks);
  VCTAreaNeighborsInit();
  GDBSetCollapseEngine([](int partCount, const CollapsePart* parts, CollapsePart** lines, int* lineCount) {
    return CoreCollapse(partCount, parts, lineCount, lines);
  });
}
