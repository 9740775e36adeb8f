#include "base/vector/analysis/analysisinit.h"

#include "base/gdb/vector/overlay.h"
#include "base/vector/analysis/intersections.h"

void VCTAnalysisInitLayer() {
  GDBVectorAnalysisHooks hooks{};
  hooks.Intersect = VCTIntersectLayers;
  GDBSetVectorAnalysisHooks(&hooks);
}
