// The neighbourhood relations of topological area layers, read from the
// areas' arc id lists and the arcs' left and right areas, and the maker
// that hands the data access layer every neighbourhood analysis.
#include <set>
#include <vector>

#include "base/gdb/core/layerdef.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/vector/analysis/rasterneighbors.h"
#include "base/vector/analysis/vectorneighbors.h"

TopoAreaNeighbors::TopoAreaNeighbors(const LayerDef& input) : VectorAreaNeighbors(input.GetGDBLayer(), 0.0) {
  // Without an area layer the arc layer and field indexes keep their initial values, and ArcList
  // then yields an empty list.
  if (!AreaLayer) return;
  GDBGetTopoLayers(AreaLayer, &ArcLayer, nullptr, nullptr);
  ArcListField = GDBGetFieldIndex(AreaLayer, "ArcIdList");
  if (ArcLayer) {
    LeftAreaField = GDBGetFieldIndex(ArcLayer, "LeftAreaId");
    RightAreaField = GDBGetFieldIndex(ArcLayer, "RightAreaId");
  }
}

std::vector<int32_t> TopoAreaNeighbors::ArcList(int area) const {
  const int32_t* list = AreaLayer ? GDBTopoArcList(AreaLayer, area) : nullptr;
  // Element 0 holds the count and the ids start at 1, with -1 between rings: {5, 12, 8, -1, 9, 4}
  // has outer arcs 12 and 8 and hole arcs 9 and 4. A missing list becomes {0}, so callers can loop
  // from 1 and pass data() without a check.
  if (!list || list[0] < 0) return {0};
  return std::vector<int32_t>(list, list + 1 + list[0]);
}

int TopoAreaNeighbors::Across(int arc, int area) const {
  const int left = GDBTopoArcValue(ArcLayer, arc, LeftAreaField);
  // A result of -1 means that the outside lies across the arc.
  return left == area ? GDBTopoArcValue(ArcLayer, arc, RightAreaField) : left;
}

double TopoAreaNeighbors::ArcLength(int arc) const {
  int count = 0;
  const GDBVertex* v = ArcLayer ? GDBGetVerticesRef(ArcLayer, arc, &count) : nullptr;
  return v ? GetArcPerimeter(v, count) : 0.0;
}

void NeighborAdjacentTopo::Run(int id) {
  Rows_.clear();
  const std::vector<int32_t> list = ArcList(id);
  const double perimeter = GetTopoAreaPerimeter(list.data());
  for (size_t k = 1; k < list.size(); ++k)
    if (list[k] != -1) AddRow(Across(list[k], id), ArcLength(list[k]), perimeter);
  MergeConnectArcs();
  if (FilterCount > 0) RemoveNonfilterArcs();
  if (!SeparateReport) MergeSeparateArcs();
  if (!OutsideReport) RemoveOutsideArcs();
  PublishRows(false);
}

void NeighborContainTopo::Run(int id) {
  Rows_.clear();
  const std::vector<int32_t> list = ArcList(id);
  const double perimeter = GetTopoAreaPerimeter(list.data());
  bool inner = false;
  for (size_t k = 1; k < list.size(); ++k) {
    if (list[k] == -1) {
      inner = true;
      continue;
    }
    // Arcs before the first separator form the outer ring; what lies across them is beside the
    // area, not in it.
    if (!inner) continue;
    const int other = Across(list[k], id);
    if (other != -1) AddRow(other, ArcLength(list[k]), perimeter);
  }
  if (!Rows_.empty()) {
    MergeConnectArcs();
    MergeSeparateArcs();
    // Runs after the merging, as the rows present now are the first level from which the deeper
    // ones are sought.
    FindOtherLevels(id);
  }
  PublishRows(true);
}

// Breadth first outward from the areas in the holes: each round's new
// areas lie one boundary deeper.
void NeighborContainTopo::FindOtherLevels(int id) {
  // Holding the starting area as visited keeps the search in the holes, since the way out leads
  // across it.
  std::set<int> visited{id};
  std::set<int> frontier;
  for (const Row& row : Rows_) {
    visited.insert(row.neighbor);
    frontier.insert(row.neighbor);
  }
  for (int level = 2; !frontier.empty(); ++level) {
    std::set<int> next;
    for (int area : frontier) {
      const std::vector<int32_t> list = ArcList(area);
      for (size_t k = 1; k < list.size(); ++k) {
        if (list[k] == -1) continue;
        const int other = Across(list[k], area);
        // A malformed topology can lead here to the outside, which is no area.
        if (other != -1 && !visited.count(other)) next.insert(other);
      }
    }
    for (int area : next) {
      // The lengths are 0 because these areas are reached through others, not across an arc of the
      // starting area.
      Rows_.push_back({area, 0.0, 0.0, level});
      visited.insert(area);
    }
    frontier.swap(next);
  }
}

int NeighborInsideTopo::IsInsideRing(int a, int b) const {
  const std::vector<int32_t> list = ArcList(b);
  bool inner = false;
  for (size_t k = 1; k < list.size(); ++k) {
    if (list[k] == -1) {
      inner = true;
      continue;
    }
    // True only when a lies directly across a hole arc of b; an area deeper in the hole gives 0.
    if (inner && Across(list[k], b) == a) return 1;
  }
  return 0;
}

void NeighborInsideTopo::Run(int id) {
  Rows_.clear();
  const std::vector<int32_t> list = ArcList(id);
  const double perimeter = GetTopoAreaPerimeter(list.data());
  std::set<int> candidates;
  for (size_t k = 1; k < list.size() && list[k] != -1; ++k) {
    const int other = Across(list[k], id);
    // An outer ring that touches the outside cannot be enclosed by any area, so the search for
    // further levels is dropped.
    if (other == -1) {
      candidates.clear();
      break;
    }
    candidates.insert(other);
    // A neighbour across the outer ring is a container only if this area borders one of its holes;
    // otherwise it merely lies alongside and remains a candidate.
    if (IsInsideRing(id, other)) AddRow(other, ArcLength(list[k]), perimeter);
  }
  for (Row& row : Rows_) row.level = 1;
  MergeConnectArcs();
  MergeSeparateArcs();
  if (!candidates.empty()) {
    // A direct container is the sole starting point. Without one, this area may share a hole with
    // its neighbours, so the search spreads through them until one borders the hole's edge.
    std::set<int> frontier = Rows_.empty() ? candidates : std::set<int>{Rows_.front().neighbor};
    std::set<int> visited = frontier;
    visited.insert(id);
    for (int level = 2; !frontier.empty(); ++level) {
      std::set<int> next;
      bool found = false;
      for (int area : frontier) {
        const std::vector<int32_t> arcs = ArcList(area);
        // Only outer rings are followed, as the search goes outward.
        for (size_t k = 1; k < arcs.size() && arcs[k] != -1 && !found; ++k) {
          const int other = Across(arcs[k], area);
          if (other == -1) {
            next.clear();
            break;
          }
          if (visited.count(other)) continue;
          visited.insert(other);
          if (IsInsideRing(area, other)) {
            Rows_.push_back({other, 0.0, 0.0, level});
            found = true;
            // Once a container is found, the next round looks from it alone; the other areas
            // gathered in this round lie within its hole.
            next = {other};
          } else {
            next.insert(other);
          }
        }
        if (found || next.empty()) break;
      }
      frontier.swap(next);
    }
  }
  PublishRows(true);
}

// ---- the maker ----

namespace {

// Each call creates a new object that nothing here keeps, so it belongs to the caller. An unlisted
// kind gives null.
AreaNeighbors* MakeVectorNeighbors(GDBAreaNeighborsKind kind, const LayerDef& input) {
  switch (kind) {
    case GDB_NEIGHBOR_ADJACENT_TOPO:
      return new NeighborAdjacentTopo(input);
    case GDB_NEIGHBOR_CONTAIN_TOPO:
      return new NeighborContainTopo(input);
    case GDB_NEIGHBOR_INSIDE_TOPO:
      return new NeighborInsideTopo(input);
    case GDB_NEIGHBOR_ADJACENT_PLG:
      return new NeighborAdjacentPlg(input);
    case GDB_NEIGHBOR_CONTAIN_PLG:
      return new NeighborContainPlg(input);
    case GDB_NEIGHBOR_INSIDE_PLG:
      return new NeighborInsidePlg(input);
    case GDB_NEIGHBOR_THM_RASTER:
      return new NeighborTHMRaster(input);
    default:
      return nullptr;
  }
}

}  // namespace

// Hands over the function itself; no analysis object exists until a kind is asked for.
void VCTAreaNeighborsInit() { GDBSetAreaNeighborsMaker(MakeVectorNeighbors); }
