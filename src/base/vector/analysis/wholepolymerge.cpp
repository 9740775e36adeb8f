// The whole-polygon merge: the polygons grouped by which touch which (candidate pairs from a sweep over their boxes),
// each group's union built pairwise up a tree, and the results walked and released.
#include "base/vector/analysis/wholepolymerge.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/vector/geometry/polyclip.h"

namespace {

// The clipper's polygon of a shape: its first ring a contour, the others
// holes. A ring's closing vertex is left out, the clipper closes it.
gpc_polygon ToPolygon(GDBLayer_t* layer, const GDBShape* shape) {
  gpc_polygon polygon{0, nullptr, nullptr};
  const int rings = GDBGetRingCount(layer, shape, nullptr);
  for (int ring = 0; ring < rings; ++ring) {
    int first = 0, last = 0;
    if (!GDBGetRingInfo(layer, shape, ring, &first, &last, nullptr)) break;
    int count = last - first + 1;
    const GDBVertex* v = shape->pasVertices + first;
    if (count > 1 && v[0].x == v[count - 1].x && v[0].y == v[count - 1].y) --count;
    if (count < 3) continue;
    gpc_contour contour{count, const_cast<GDBVertex*>(v)};
    gpc_add_contour(&polygon, &contour, ring == 0 ? 0 : 1);
  }
  return polygon;
}

// Frees a polygon for the life of the object unless released.
struct OwnedPolygon {
  gpc_polygon p{0, nullptr, nullptr};
  OwnedPolygon() = default;
  OwnedPolygon(const OwnedPolygon&) = delete;
  OwnedPolygon& operator=(const OwnedPolygon&) = delete;
  ~OwnedPolygon() { gpc_free_polygon(&p); }
  void Take(gpc_polygon other) {
    gpc_free_polygon(&p);
    p = other;
  }
};

bool Meets(const ShapeExtent& a, const ShapeExtent& box) {
  return a.maxY >= box.minY && a.minY <= box.maxY && a.minX <= box.maxX && a.maxX >= box.minX;
}

int OuterContours(const gpc_polygon& polygon) {
  int outer = 0;
  for (int c = 0; c < polygon.count; ++c) outer += polygon.holes && polygon.holes[c] ? 0 : 1;
  return outer;
}

// Two polygons touch when their union has at least one contour and its
// contours are not simply those of both (the union of disjoint polygons
// keeps them all). A union that closes a ring of polygons around a new
// hole keeps the count of contours while two outer rings became one, so
// fewer outer rings count as touching too.
bool Touches(gpc_polygon& a, gpc_polygon& b) {
  OwnedPolygon merged;
  gpc_polygon_clip(GPC_UNION, &a, &b, &merged.p);
  if (merged.p.count < 1) return false;
  return merged.p.count != a.count + b.count || OuterContours(merged.p) < OuterContours(a) + OuterContours(b);
}

// The polygon as closed rings, outer rings first, then the holes, with
// the counted list of ring starts after the first.
MergedPolygon* ToResult(const gpc_polygon& polygon, std::vector<int>&& members) {
  auto* result = new MergedPolygon;
  result->MemberIds = std::move(members);
  int total = 0;
  for (int c = 0; c < polygon.count; ++c) total += polygon.contours[c].count + 1;
  result->Vertices = static_cast<GDBVertex*>(calloc(static_cast<size_t>(std::max(total, 1)), sizeof(GDBVertex)));
  result->RingStarts = static_cast<int*>(calloc(static_cast<size_t>(polygon.count) + 1, sizeof(int)));
  int at = 0;
  for (int hole = 0; hole <= 1; ++hole)
    for (int c = 0; c < polygon.count; ++c) {
      const int isHole = polygon.holes && polygon.holes[c] ? 1 : 0;
      if (isHole != hole) continue;
      if (at > 0) result->RingStarts[++result->RingStarts[0]] = at;
      const gpc_contour& contour = polygon.contours[c];
      for (int i = 0; i < contour.count; ++i)
        result->Vertices[at++] = {contour.vertices[i].x, contour.vertices[i].y, 0};
      result->Vertices[at++] = {contour.vertices[0].x, contour.vertices[0].y, 0};
    }
  result->VertexCount = at;
  return result;
}

void FreeResult(MergedPolygon* result) {
  free(result->Vertices);
  free(result->RingStarts);
  delete result;
}

}  // namespace

DisWholePoly::DisWholePoly() = default;

DisWholePoly::~DisWholePoly() { ReleaseResources(); }

void DisWholePoly::SetOutLayer(GDBLayer_t* layer) {
  OutLayer = layer;
  OutRingField = layer ? GDBGetFieldIndex(layer, "RingStart") : -1;
}

int DisWholePoly::AddShapeToMap(int id) {
  GDBVertex low{}, high{};
  if (!InLayer || !GDBFindShapeExtents(InLayer, id, &low, &high, 0)) return 0;
  auto* extent = new ShapeExtent{id, low.x, high.x, low.y, high.y};
  // Equal keys keep the order of insertion.
  ShapeMap.emplace_hint(ShapeMap.upper_bound(low.y), low.y, extent);
  return 1;
}

int DisWholePoly::MergeWholePolygons() {
  const int total = GDBGetNumShapes(InLayer);
  DoneIds.clear();
  auto report = [&] {
    ++ProgressNum;
    if (!Progress) return true;
    const double fraction = total > 0 ? static_cast<double>(ProgressNum) / total : 1.0;
    return Progress(fraction, "Dissolve Whole Polygon", ProgressData) != 0;
  };
  // The shapes in map order; those of two vertices or fewer (or unreadable)
  // take part in nothing and yield no result.
  std::vector<const ShapeExtent*> order;
  std::vector<OwnedPolygon> polygons(ShapeMap.size());
  std::vector<char> usable(ShapeMap.size(), 0);
  for (const auto& entry : ShapeMap) {
    const size_t k = order.size();
    order.push_back(entry.second);
    DoneIds.insert(entry.second->id);
    const GDBShape* shape = GDBGetShapeRef(InLayer, entry.second->id);
    if (!shape || shape->nVertices <= 2) continue;
    polygons[k].p = ToPolygon(InLayer, shape);
    usable[k] = 1;
  }
  const size_t n = order.size();
  std::vector<size_t> root(n);
  for (size_t k = 0; k < n; ++k) root[k] = k;
  auto find = [&](size_t k) {
    while (root[k] != k) k = root[k] = root[root[k]];
    return k;
  };
  // Which polygons end up together does not depend on the order they are
  // met in, so the groups are the connected parts of the relation "the
  // two touch"; only pairs whose boxes meet are candidates, found by a
  // sweep along the axis the shapes spread over most, and a pair already
  // joined through others needs no union.
  double spanX = 0, spanY = 0;
  if (n > 0) {
    double lowX = order[0]->minX, highX = order[0]->maxX, lowY = order[0]->minY, highY = order[0]->maxY;
    for (const ShapeExtent* e : order) {
      lowX = std::min(lowX, e->minX), highX = std::max(highX, e->maxX);
      lowY = std::min(lowY, e->minY), highY = std::max(highY, e->maxY);
    }
    spanX = highX - lowX, spanY = highY - lowY;
  }
  const bool alongX = spanX > spanY;
  auto low = [&](size_t k) { return alongX ? order[k]->minX : order[k]->minY; };
  auto high = [&](size_t k) { return alongX ? order[k]->maxX : order[k]->maxY; };
  std::vector<size_t> sweep;
  for (size_t k = 0; k < n; ++k)
    if (usable[k]) sweep.push_back(k);
  std::stable_sort(sweep.begin(), sweep.end(), [&](size_t a, size_t b) { return low(a) < low(b); });
  for (size_t s = 0; s < sweep.size(); ++s) {
    const size_t a = sweep[s];
    for (size_t t = s + 1; t < sweep.size() && low(sweep[t]) <= high(a); ++t) {
      const size_t b = sweep[t];
      if (!Meets(*order[a], *order[b]) || find(a) == find(b)) continue;
      if (Touches(polygons[a].p, polygons[b].p)) root[find(a)] = find(b);
    }
  }
  // Each group in the order of its first member in the map, that member
  // its seed; the others follow in map order.
  std::vector<std::vector<size_t>> groups;
  std::unordered_map<size_t, size_t> groupOf;
  for (size_t k = 0; k < n; ++k) {
    if (!usable[k]) continue;
    const auto at = groupOf.emplace(find(k), groups.size());
    if (at.second) groups.emplace_back();
    groups[at.first->second].push_back(k);
  }
  for (const std::vector<size_t>& group : groups) {
    // One step of progress per absorbed polygon, or one for a polygon
    // that stays alone.
    for (size_t r = 0; r < std::max<size_t>(group.size() - 1, 1); ++r)
      if (!report()) return 0;
    // Pairs of neighbours in map order, then pairs of those, so that no
    // union grows by one polygon at a time.
    std::vector<gpc_polygon> level;
    for (size_t k : group) {
      level.push_back(polygons[k].p);
      polygons[k].p = gpc_polygon{0, nullptr, nullptr};
    }
    while (level.size() > 1) {
      std::vector<gpc_polygon> next;
      for (size_t k = 0; k + 1 < level.size(); k += 2) {
        OwnedPolygon a, b;
        a.p = level[k];
        b.p = level[k + 1];
        gpc_polygon merged{0, nullptr, nullptr};
        gpc_polygon_clip(GPC_UNION, &a.p, &b.p, &merged);
        next.push_back(merged);
      }
      if (level.size() % 2) next.push_back(level.back());
      level.swap(next);
    }
    OwnedPolygon merged;
    merged.p = level[0];
    std::vector<int> members;
    for (size_t k : group) members.push_back(order[k]->id);
    Results.push_back(ToResult(merged.p, std::move(members)));
  }
  return 1;
}

int DisWholePoly::GotoFirst() {
  Current = 0;
  return Results.empty() ? -1 : 1;
}

int DisWholePoly::GotoNext() {
  if (Current >= Results.size()) return -1;
  ++Current;
  return Current >= Results.size() ? -1 : 1;
}

GDBVertex* DisWholePoly::GetCurrVertices(int& count) {
  count = 0;
  if (Current >= Results.size()) return nullptr;
  count = Results[Current]->VertexCount;
  return Results[Current]->Vertices;
}

int* DisWholePoly::GetCurrRingInts() { return Current < Results.size() ? Results[Current]->RingStarts : nullptr; }

void DisWholePoly::AddCurrVeritces(GDBShape* shape) {
  if (!shape || Current >= Results.size()) return;
  if (Mode == 2) {
    for (size_t r = Current; r < Results.size(); ++r) {
      const MergedPolygon* result = Results[r];
      const int rings = result->RingStarts[0] + 1;
      for (int k = 0; k < rings; ++k) {
        const int first = k == 0 ? 0 : result->RingStarts[k];
        const int end = k + 1 < rings ? result->RingStarts[k + 1] : result->VertexCount;
        GDBAddRingToShape(OutLayer, shape, result->Vertices + first, end - first);
      }
    }
    return;
  }
  const MergedPolygon* result = Results[Current];
  free(shape->pasVertices);
  shape->pasVertices = GDBVertexCopy(result->Vertices, result->VertexCount);
  shape->nVertices = result->VertexCount;
  if (OutRingField >= 0 && shape->pasRecord) {
    free(shape->pasRecord[OutRingField].l);
    shape->pasRecord[OutRingField].l = GDBCountedIntListCopy(result->RingStarts);
  }
}

int DisWholePoly::GetCurrIdGroups(int** ids) {
  *ids = nullptr;
  if (Current >= Results.size()) return 0;
  const size_t last = Mode == 2 ? Results.size() : Current + 1;
  std::vector<int> all;
  for (size_t r = Current; r < last; ++r)
    all.insert(all.end(), Results[r]->MemberIds.begin(), Results[r]->MemberIds.end());
  if (Mode == 2) Current = Results.size();
  *ids = static_cast<int*>(malloc(sizeof(int) * std::max<size_t>(all.size(), 1)));
  std::copy(all.begin(), all.end(), *ids);
  return static_cast<int>(all.size());
}

void DisWholePoly::ReleaseResources() {
  for (MergedPolygon* result : Results) FreeResult(result);
  Results.clear();
  for (auto& entry : ShapeMap) delete entry.second;
  ShapeMap.clear();
  DoneIds.clear();
  Current = 0;
}
