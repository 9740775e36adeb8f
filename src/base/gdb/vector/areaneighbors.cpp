// The result table's release, and the slot through which the analysis library supplies its maker.
#include "base/gdb/vector/areaneighbors.h"

#include <cstdlib>

namespace {
GDBAreaNeighborsMaker gMaker = nullptr;
}  // namespace

AreaNeighbors::~AreaNeighbors() {
  std::free(InputIds);
  std::free(NeighborIds);
  std::free(Levels);
  std::free(SharedPerimeters);
  std::free(SharedPercentages);
}

void AreaNeighbors::Run(int) {}
void AreaNeighbors::Run() {}

void GDBSetAreaNeighborsMaker(GDBAreaNeighborsMaker maker) { gMaker = maker; }

AreaNeighbors* GDBMakeAreaNeighbors(GDBAreaNeighborsKind kind, const LayerDef& input) {
  return gMaker ? gMaker(kind, input) : nullptr;
}
