// The measuring helpers of the vector neighbourhood analyses (segment
// overlap, ring walk, perimeters), the whole-layer run and the three
// whole-polygon relations.
#include "base/vector/analysis/vectorneighbors.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/gdb/core/layerdef.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layergeometry.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/shapeselected.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/proj/projinfo.h"
#include "base/vector/geometry/ringtests.h"
#include "base/vector/geometry/shapewithin.h"

namespace {

// The deleter carries the layer because freeing a shape needs it.
struct NeighborShapeFree {
  GDBLayer_t* layer;
  void operator()(GDBShape* shape) const { GDBShapeFree(layer, shape); }
};
using OwnedShape = std::unique_ptr<GDBShape, NeighborShapeFree>;

OwnedShape CopyShape(GDBLayer_t* layer, int id) {
  return OwnedShape(layer ? GDBGetShape(layer, id) : nullptr, NeighborShapeFree{layer});
}

bool BoxesMeet(const GDBShape* a, const GDBShape* b) {
  double ax0, ay0, ax1, ay1, bx0, by0, bx1, by1;
  GetShapeExtents(a, &ax0, &ay0, &ax1, &ay1);
  GetShapeExtents(b, &bx0, &by0, &bx1, &by1);
  return !(ax1 < bx0 || bx1 < ax0 || ay1 < by0 || by1 < ay0);
}

// The vertices and ring-start list of ring 0.
int OuterRingCount(GDBLayer_t* layer, const GDBShape* shape) {
  int first = 0, last = -1;
  if (!GDBGetRingInfo(layer, shape, 0, &first, &last, nullptr)) return 0;
  return last - first + 1;
}

}  // namespace

VectorAreaNeighbors::VectorAreaNeighbors(GDBLayer_t* areas, double tolerance) : AreaLayer(areas), Tolerance(tolerance) {
  if (!areas) return;
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  if (GDBGetProjectionInfo(areas, &projection)) Geographic = strncasecmp(projection.geosys, "LONG", 4) == 0;
}

int VectorAreaNeighbors::GetNextShapeId(GDBLayer_t* layer, int id) const {
  for (id = GDBGetNext(layer, id); id != -1; id = GDBGetNext(layer, id))
    if (!SelectedOnly || GDBIsShapeSelected(layer, id)) return id;
  return -1;
}

int VectorAreaNeighbors::InFilterList(int id) const {
  // An empty filter answers 0, not 1. Callers for whom no filter means no restriction have to test
  // FilterCount first, as NeighborAdjacentPlg::Run does.
  if (FilterCount <= 0 || !FilterIds) return 0;
  return std::find(FilterIds, FilterIds + FilterCount, id) != FilterIds + FilterCount ? 1 : 0;
}

double VectorAreaNeighbors::GetProjLength(double x1, double y1, double x2, double y2) const {
  if (!Geographic) return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
  const double k = 0.017453292222222222;
  // The spherical law of cosines with x as longitude and y as latitude in degrees. One degree
  // along a meridian gives 6367.0 * 0.0174533, about 111.1, so lengths of a geographic layer are
  // not in its own units.
  const double c = std::cos((x1 - x2) * k) * std::cos(y2 * k) * std::cos(y1 * k) + std::sin(y2 * k) * std::sin(y1 * k);
  // Rounding can carry the cosine of two equal points past 1.
  return 6367.0 * std::acos(std::min(1.0, std::max(-1.0, c)));
}

double VectorAreaNeighbors::GetArcPerimeter(const GDBVertex* v, int count) const {
  double length = 0;
  // The ring is not closed here, so its last vertex must repeat the first for the full perimeter.
  // Fewer than two vertices give 0.
  for (int k = 0; k + 1 < count; ++k) length += GetProjLength(v[k].x, v[k].y, v[k + 1].x, v[k + 1].y);
  return length;
}

double VectorAreaNeighbors::GetPolygonPerimeter(const GDBShape* shape) const {
  if (!shape) return 0;
  double length = 0;
  const int rings = GDBGetRingCount(AreaLayer, shape, nullptr);
  for (int r = 0; r < rings; ++r) {
    int first = 0, last = -1;
    if (GDBGetRingInfo(AreaLayer, shape, r, &first, &last, nullptr))
      length += GetArcPerimeter(shape->pasVertices + first, last - first + 1);
  }
  return length;
}

double VectorAreaNeighbors::GetTopoAreaPerimeter(const int32_t* list) const {
  if (!list || !ArcLayer) return 0;
  double length = 0;
  // The list starts with its own length, and -1 entries are skipped: 3, 7, -1, 9 adds the arcs 7
  // and 9.
  for (int k = 1; k <= list[0]; ++k) {
    if (list[k] == -1) continue;
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(ArcLayer, list[k], &count);
    if (v) length += GetArcPerimeter(v, count);
  }
  return length;
}

double VectorAreaNeighbors::GetCommonLength(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                            double y4, int* code) const {
  const double t = Tolerance;
  if (std::max(x1, x2) < std::min(x3, x4) || std::max(x3, x4) < std::min(x1, x2) ||
      std::max(y1, y2) < std::min(y3, y4) || std::max(y3, y4) < std::min(y1, y2))
    return 0;
  // Near-vertical segments have no usable slope, so they are compared along y and the others along
  // x. A vertical one beside a sloping one shares nothing.
  const bool verticalA = std::fabs(x2 - x1) < t, verticalB = std::fabs(x4 - x3) < t;
  double p1, p2, p3, p4;
  if (verticalA && verticalB) {
    if (std::fabs(x1 - x3) > t) return 0;
    if (std::fabs(std::min(y1, y2) - std::max(y3, y4)) < t || std::fabs(std::min(y3, y4) - std::max(y1, y2)) < t)
      return 0;
    p1 = y1, p2 = y2, p3 = y3, p4 = y4;
  } else if (verticalA != verticalB) {
    return 0;
  } else {
    const double slopeA = (y2 - y1) / (x2 - x1), slopeB = (y4 - y3) / (x4 - x3);
    if (std::fabs(slopeA - slopeB) > t) return 0;
    if (std::fabs(std::min(x1, x2) - std::max(x3, x4)) < t || std::fabs(std::min(x3, x4) - std::max(x1, x2)) < t)
      return 0;
    // B's line is evaluated at x1; a miss by more than the tolerance means the segments are
    // parallel but not on one line.
    if (std::fabs(y1 - (x1 - x3) * slopeB - y3) > t) return 0;
    p1 = x1, p2 = x2, p3 = x3, p4 = x4;
  }
  const double direction = p2 > p1 ? 1.0 : -1.0;
  // 0 coincides, 1 after, 2 before the reference, in the direction of A.
  auto place = [&](double q, double reference) {
    if (std::fabs(q - reference) < t) return 0;
    return (q - reference) * direction > 0 ? 1 : 2;
  };
  struct Point {
    double x, y;
  } P1{x1, y1}, P2{x2, y2}, P3{x3, y3}, P4{x4, y4};
  const bool same = (p2 - p1) * (p4 - p3) > 0;
  int c;
  if (same) {
    const int end = place(p4, p2);
    const int startPlace = place(p3, p1);
    const int start = startPlace == 1 ? 0 : startPlace == 0 ? 1 : 2;
    // Codes 1 to 9 stand for segments running the same way. Take A from 0 to 10 and B from 4 to
    // 10: the ends coincide, so end is 0, B starts later, so start is 0, and code 1 picks P3 to
    // P4, length 6.
    c = 1 + 3 * end + start;
  } else {
    const int end = place(p3, p2);
    const int startPlace = place(p4, p1);
    const int start = startPlace == 1 ? 0 : startPlace == 0 ? 1 : 2;
    // Codes 10 to 18 stand for opposite directions, with the roles of B's points swapped. With B
    // from 15 to 4, P3 lies past P2, so end is 1, and P4 after P1, so start is 0; code 13 picks P4
    // to P2, again length 6.
    c = 10 + 3 * end + start;
  }
  // The end points of the common part per code.
  static const int kFrom[19] = {0, 3, 1, 1, 3, 1, 1, 3, 3, 1, 3, 1, 1, 4, 1, 1, 3, 3, 1};
  static const int kTo[19] = {0, 4, 2, 2, 2, 2, 2, 4, 4, 4, 4, 2, 2, 2, 2, 2, 4, 4, 3};
  const Point* points[5] = {nullptr, &P1, &P2, &P3, &P4};
  const Point* from = points[kFrom[c]];
  const Point* to = points[kTo[c]];
  const double length = GetProjLength(from->x, from->y, to->x, to->y);
  // The code is left alone when there is no common part, so the caller has to preset it.
  if (length != 0 && code) *code = c;
  return length;
}

int VectorAreaNeighbors::GetRingSharedPerimeters(const GDBVertex* a, int countA, const GDBVertex* b, int countB,
                                                 double** lengths) const {
  *lengths = nullptr;
  if (countA < 4 || countB < 4) return 0;
  GDBShape viewA{const_cast<GDBVertex*>(a), countA, nullptr}, viewB{const_cast<GDBVertex*>(b), countB, nullptr};
  if (!BoxesMeet(&viewA, &viewB)) return 0;
  const int segmentsA = countA - 1, segmentsB = countB - 1;
  std::vector<double> stretches;
  // i is the segment of A, n that of B, e the direction round B and f the segment of B where a
  // round counts as complete. firstCode stays 0 unless segment 0 of A had a common part.
  int i = 0, n = 0, e = 1, f = 0, firstCode = 0;
  bool hit = false;
  double open = 0;
  auto forward = [&](int m) { return m + 1 == segmentsB ? 0 : m + 1; };
  auto backward = [&](int m) { return m - 1 < 0 ? countB - 2 : m - 1; };
  // Each step moves along A or round B; a walk far beyond every pairing
  // can only come from degenerate segments and counts as failed.
  int64_t steps = 0;
  const int64_t limit = 4 * static_cast<int64_t>(segmentsA + 1) * (segmentsB + 1) + 16;
  while (i < segmentsA) {
    if (++steps > limit) return -1;
    int code = 0;
    const double length =
        GetCommonLength(a[i].x, a[i].y, a[i + 1].x, a[i + 1].y, b[n].x, b[n].y, b[n + 1].x, b[n + 1].y, &code);
    if (length == -1 || std::isnan(length)) return -1;
    if (length > 0) {
      open += length;
      if (i == 0) firstCode = code;
      // The code tells which segment is used up. A moves on when B reaches A's end or beyond, B
      // when its leading point falls at or before A's end; a common end moves both. A hit thus
      // advances at least one side.
      const bool aForward = code <= 6 || (code >= 10 && code <= 15);
      if (code <= 3 || (code >= 7 && code <= 9)) n = forward(n);
      if ((code >= 10 && code <= 12) || code >= 16) n = backward(n);
      if (aForward) ++i;
      // The first hit fixes f and the direction round B for the rest of the walk: backward for
      // codes from 10, where the rings run against each other.
      if (!hit) {
        hit = true;
        f = n;
        if (code >= 10) e = -1;
      }
    } else {
      // A pair without a common part ends the current stretch. B is then turned until it overlaps
      // again or gets back to f, and in the latter case A takes its next segment.
      if (open > 0) {
        stretches.push_back(open);
        open = 0;
      }
      n = e > 0 ? forward(n) : backward(n);
      if (n == f) ++i;
    }
  }
  if (open > 0)
    stretches.push_back(open);
  else
    firstCode = 0;
  // A stretch may run across A's first vertex and was then cut in two. Lengths of 2, 5 and 3
  // become 5 and 5, as the last part is added to the first.
  if (firstCode != 0 && stretches.size() >= 2) {
    stretches.front() += stretches.back();
    stretches.pop_back();
  }
  *lengths = NeighborHeapCopy(stretches);
  return static_cast<int>(stretches.size());
}

int VectorAreaNeighbors::GetSharedPerimeter(int idA, int idB, double** lengths) const {
  *lengths = nullptr;
  OwnedShape a = CopyShape(AreaLayer, idA), b = CopyShape(AreaLayer, idB);
  if (!a || !b || a->nVertices < 1 || b->nVertices < 1 || !BoxesMeet(a.get(), b.get())) return 0;
  std::vector<double> all;
  const int ringsA = GDBGetRingCount(AreaLayer, a.get(), nullptr),
            ringsB = GDBGetRingCount(AreaLayer, b.get(), nullptr);
  for (int ra = 0; ra < ringsA; ++ra) {
    int fa = 0, la = -1;
    if (!GDBGetRingInfo(AreaLayer, a.get(), ra, &fa, &la, nullptr)) continue;
    for (int rb = 0; rb < ringsB; ++rb) {
      int fb = 0, lb = -1;
      if (!GDBGetRingInfo(AreaLayer, b.get(), rb, &fb, &lb, nullptr)) continue;
      double* found = nullptr;
      const int count =
          GetRingSharedPerimeters(a->pasVertices + fa, la - fa + 1, b->pasVertices + fb, lb - fb + 1, &found);
      // One failed ring pair gives up the whole result; lengths is still null, so the caller has
      // nothing to free.
      if (count < 0) return 0;
      all.insert(all.end(), found, found + count);
      std::free(found);
    }
  }
  // Polygons that touch at a vertex alone are reported as one stretch of length 0, so a count of 1
  // does not imply a shared border.
  if (all.empty() && DoShapesShareVertex(a.get(), b.get())) all.push_back(0.0);
  *lengths = NeighborHeapCopy(all);
  return static_cast<int>(all.size());
}

// ---- the rows of one area ----

void VectorAreaNeighbors::AddRow(int neighbor, double shared, double perimeter, int level) {
  // Percentages refer to the perimeter passed in: 25 of 200 gives 12.5. A perimeter of 0 yields 0
  // and avoids the division.
  Rows_.push_back({neighbor, shared, perimeter > 0 ? 100.0 * shared / perimeter : 0.0, level});
}

// Joins adjacent rows of one neighbour, then the last row with the first, treating the rows as a
// closed round: neighbours 7, 7, 3, 7 become 7, 3. It depends on row order and so has to run
// before the methods that fill gaps with the last row.
void VectorAreaNeighbors::MergeConnectArcs() {
  std::vector<Row> merged;
  for (const Row& row : Rows_) {
    if (!merged.empty() && merged.back().neighbor == row.neighbor) {
      merged.back().shared += row.shared;
      merged.back().percent += row.percent;
    } else {
      merged.push_back(row);
    }
  }
  if (merged.size() > 1 && merged.front().neighbor == merged.back().neighbor) {
    merged.front().shared += merged.back().shared;
    merged.front().percent += merged.back().percent;
    merged.pop_back();
  }
  Rows_.swap(merged);
}

// Adds up the rows of one neighbour wherever they stand. The last row fills the gap, so j stays
// put to examine it, and the order can change: neighbours 3, 5, 3, 8 become 3, 5, 8.
void VectorAreaNeighbors::MergeSeparateArcs() {
  for (size_t i = 0; i < Rows_.size(); ++i) {
    for (size_t j = i + 1; j < Rows_.size();) {
      if (Rows_[j].neighbor != Rows_[i].neighbor) {
        ++j;
        continue;
      }
      Rows_[i].shared += Rows_[j].shared;
      Rows_[i].percent += Rows_[j].percent;
      Rows_[j] = Rows_.back();
      Rows_.pop_back();
    }
  }
}

void VectorAreaNeighbors::RemoveOutsideArcs() {
  for (size_t i = 0; i < Rows_.size();) {
    if (Rows_[i].neighbor != -1) {
      ++i;
      continue;
    }
    Rows_[i] = Rows_.back();
    Rows_.pop_back();
  }
}

// Needs a filter to be set: without one InFilterList answers 0 throughout and no row would remain.
void VectorAreaNeighbors::RemoveNonfilterArcs() {
  for (size_t i = 0; i < Rows_.size();) {
    if (InFilterList(Rows_[i].neighbor)) {
      ++i;
      continue;
    }
    Rows_[i] = Rows_.back();
    Rows_.pop_back();
  }
}

void VectorAreaNeighbors::FreeResults() {
  std::free(InputIds);
  std::free(NeighborIds);
  std::free(Levels);
  std::free(SharedPerimeters);
  std::free(SharedPercentages);
  InputIds = NeighborIds = Levels = nullptr;
  SharedPerimeters = SharedPercentages = nullptr;
  Count = 0;
}

// Replaces the results of the run before, so pointers taken from them become invalid. InputIds
// stays null here, a single area being known to the caller.
void VectorAreaNeighbors::PublishRows(bool levels) {
  FreeResults();
  std::vector<int> neighbors, levelValues;
  std::vector<double> shared, percent;
  for (const Row& row : Rows_) {
    neighbors.push_back(row.neighbor);
    levelValues.push_back(row.level);
    shared.push_back(row.shared);
    percent.push_back(row.percent);
  }
  Count = static_cast<int>(Rows_.size());
  NeighborIds = NeighborHeapCopy(neighbors);
  SharedPerimeters = NeighborHeapCopy(shared);
  SharedPercentages = NeighborHeapCopy(percent);
  if (levels) Levels = NeighborHeapCopy(levelValues);
}

void VectorAreaNeighbors::Run() {
  std::vector<int> inputs, neighbors, levels;
  std::vector<double> shared, percent;
  int counter = 0;
  for (int id = GetNextShapeId(AreaLayer, -1); id != -1; id = GetNextShapeId(AreaLayer, id)) {
    if (Progress) {
      counter = counter % 100 + 1;
      // The message lives in one of the formatter's own buffers.
      const int go = Progress(counter / 100.0, MkName(NLSLookup("Finding Area Neighbor: %i"), id), ProgressData);
      if (!go) IMPError(3, IMP_ERROR, "%s", NLSLookup("@UserCancelled:User Cancelled"));
    }
    // Run(id) leaves its rows in Rows_ and also publishes them; the rows are gathered into local
    // vectors and the published arrays freed after each shape.
    Run(id);
    if (LevelsAfterRun()) {
      // The level must start at 1, since NeighborInsidePlg::FindLevels counts up from it. A single
      // row keeps 1 without a search.
      for (Row& row : Rows_) row.level = 1;
      if (Rows_.size() >= 2) FindLevels();
    }
    for (const Row& row : Rows_) {
      inputs.push_back(id);
      neighbors.push_back(row.neighbor);
      levels.push_back(row.level);
      shared.push_back(row.shared);
      percent.push_back(row.percent);
    }
    FreeResults();
  }
  Rows_.clear();
  Count = static_cast<int>(inputs.size());
  InputIds = NeighborHeapCopy(inputs);
  NeighborIds = NeighborHeapCopy(neighbors);
  SharedPerimeters = NeighborHeapCopy(shared);
  SharedPercentages = NeighborHeapCopy(percent);
  if (HasLevels()) Levels = NeighborHeapCopy(levels);
}

// ---- whole polygons ----

NeighborAdjacentPlg::NeighborAdjacentPlg(const LayerDef& input)
    : VectorAreaNeighbors(input.GetGDBLayer(), GDBGetLayerTolerance(input.GetGDBLayer())) {}

void NeighborAdjacentPlg::Run(int id) {
  Rows_.clear();
  OwnedShape a = CopyShape(AreaLayer, id);
  if (a) {
    const double perimeter = GetPolygonPerimeter(a.get());
    for (int c = GDBGetNext(AreaLayer, -1); c != -1; c = GDBGetNext(AreaLayer, c)) {
      // SelectedOnly limits the shapes asked about, not their neighbours; here just the filter
      // counts, and an empty one lets all others through.
      if (c == id || (FilterCount > 0 && !InFilterList(c))) continue;
      double* lengths = nullptr;
      const int count = GetSharedPerimeter(id, c, &lengths);
      for (int k = 0; k < count; ++k) AddRow(c, lengths[k], perimeter);
      std::free(lengths);
    }
    if (!Rows_.empty() && !SeparateReport) MergeSeparateArcs();
  }
  PublishRows(false);
}

int NeighborAdjacentPlg::IsOverlaped2Shapes(int idA, int idB) const {
  OwnedShape a = CopyShape(AreaLayer, idA), b = CopyShape(AreaLayer, idB);
  if (!a || !b) return 0;
  // Both directions are tested because a small shape inside a large one shows up only through its
  // own vertices. Vertices on the border do not count, so polygons that merely share an edge give
  // 0.
  for (int k = 0; k + 1 < a->nVertices; ++k)
    if (IsPointStrictlyInShape(AreaLayer, a->pasVertices[k].x, a->pasVertices[k].y, b.get())) return 1;
  for (int k = 0; k + 1 < b->nVertices; ++k)
    if (IsPointStrictlyInShape(AreaLayer, b->pasVertices[k].x, b->pasVertices[k].y, a.get())) return 1;
  return 0;
}

namespace {

// Whether the whole of the inner shape lies within the outer ring of the
// outer shape.
bool WithinOuterRing(GDBLayer_t* layer, const GDBShape* outer, const GDBShape* inner, double tolerance) {
  const int ring = OuterRingCount(layer, outer);
  if (ring < 4 || !inner || inner->nVertices < 2) return false;
  // The outer shape is passed as its first ring alone, so a shape lying in one of its holes counts
  // as within.
  return IsShapeWithinRing(outer->pasVertices, ring, nullptr, inner->pasVertices, inner->nVertices,
                           _GDBGetRingStartList(layer, inner), tolerance) != 0;
}

// Other shapes of the layer in id order.
std::vector<int> OtherShapes(GDBLayer_t* layer, int id) {
  std::vector<int> ids;
  for (int c = GDBGetNext(layer, -1); c != -1; c = GDBGetNext(layer, c))
    if (c != id) ids.push_back(c);
  return ids;
}

// shapeOutside chooses the direction: true keeps candidates lying in the shape, false those that
// surround it. The caller frees the result; a null shape gives an empty one.
int* KeepCandidates(GDBLayer_t* layer, const GDBShape* shape, const int* ids, int count, int* found, double tolerance,
                    bool shapeOutside) {
  std::vector<int> kept;
  for (int k = 0; shape && k < count; ++k) {
    OwnedShape c(GDBGetShape(layer, ids[k]), NeighborShapeFree{layer});
    if (!c) continue;
    const bool within = shapeOutside ? WithinOuterRing(layer, shape, c.get(), tolerance)
                                     : WithinOuterRing(layer, c.get(), shape, tolerance);
    if (within) kept.push_back(ids[k]);
  }
  if (found) *found = static_cast<int>(kept.size());
  return NeighborHeapCopy(kept);
}

}  // namespace

void VectorAreaNeighbors::RunEnclosure(int id, bool contained) {
  Rows_.clear();
  OwnedShape a = CopyShape(AreaLayer, id);
  if (a) {
    const double perimeter = GetPolygonPerimeter(a.get());
    const std::vector<int> candidates = OtherShapes(AreaLayer, id);
    int found = 0;
    int* ids = KeepCandidates(AreaLayer, a.get(), candidates.data(), static_cast<int>(candidates.size()), &found,
                              Tolerance, contained);
    for (int k = 0; k < found; ++k) {
      double* lengths = nullptr;
      const int count = GetSharedPerimeter(id, ids[k], &lengths);
      double sum = 0;
      for (int s = 0; s < count; ++s) sum += lengths[s];
      std::free(lengths);
      // A row is added for each polygon kept even if the sum is 0, as enclosure does not need a
      // shared border.
      AddRow(ids[k], sum, perimeter);
    }
    std::free(ids);
  }
  PublishRows(false);
}

NeighborContainPlg::NeighborContainPlg(const LayerDef& input)
    : VectorAreaNeighbors(input.GetGDBLayer(), GDBGetLayerTolerance(input.GetGDBLayer())) {}

int* NeighborContainPlg::GetContainPolyIds(GDBLayer_t* layer, const GDBShape* shape, const int* ids, int count,
                                           int* found) const {
  return KeepCandidates(layer, shape, ids, count, found, Tolerance, true);
}

void NeighborContainPlg::Run(int id) { RunEnclosure(id, true); }

void NeighborContainPlg::FindLevels() {
  std::vector<OwnedShape> shapes;
  for (const Row& row : Rows_) shapes.push_back(CopyShape(AreaLayer, row.neighbor));
  for (size_t i = 0; i < Rows_.size(); ++i) {
    // The level is 1 plus the number of other listed polygons that hold this one: if the area
    // contains B and B contains C, B gets 1 and C gets 2.
    int level = 1;
    for (size_t j = 0; j < Rows_.size(); ++j)
      if (j != i && shapes[i] && shapes[j] && WithinOuterRing(AreaLayer, shapes[j].get(), shapes[i].get(), Tolerance))
        ++level;
    Rows_[i].level = level;
  }
}

NeighborInsidePlg::NeighborInsidePlg(const LayerDef& input)
    : VectorAreaNeighbors(input.GetGDBLayer(), GDBGetLayerTolerance(input.GetGDBLayer())) {}

int* NeighborInsidePlg::GetInsidePolyIds(GDBLayer_t* layer, const GDBShape* shape, const int* ids, int count,
                                         int* found) const {
  return KeepCandidates(layer, shape, ids, count, found, Tolerance, false);
}

void NeighborInsidePlg::Run(int id) { RunEnclosure(id, false); }

void NeighborInsidePlg::FindLevels() {
  std::vector<OwnedShape> shapes;
  for (const Row& row : Rows_) shapes.push_back(CopyShape(AreaLayer, row.neighbor));
  // Here the outer one of a pair is raised. If the area lies in B and B in C, B stays at 1 and C
  // goes to 2, so the nearest enclosing polygon has the lowest level.
  for (size_t i = 0; i < Rows_.size(); ++i)
    for (size_t j = 0; j < Rows_.size(); ++j)
      if (j != i && shapes[i] && shapes[j] && WithinOuterRing(AreaLayer, shapes[j].get(), shapes[i].get(), Tolerance))
        ++Rows_[j].level;
}
