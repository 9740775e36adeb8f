// The whole-polygon merge: each unmerged polygon grown by union with the polygons whose boxes meet its own, a refused
// candidate tried again only once a later absorbed polygon comes near it, and the results walked and released.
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
  ~OwnedPolygon() { gpc_free_polygon(&p); }
  void Take(gpc_polygon other) {
    gpc_free_polygon(&p);
    p = other;
  }
};

void WidenBox(const gpc_polygon& polygon, ShapeExtent& box) {
  for (int c = 0; c < polygon.count; ++c)
    for (int i = 0; i < polygon.contours[c].count; ++i) {
      const GDBVertex& v = polygon.contours[c].vertices[i];
      box.minX = std::min(box.minX, v.x);
      box.maxX = std::max(box.maxX, v.x);
      box.minY = std::min(box.minY, v.y);
      box.maxY = std::max(box.maxY, v.y);
    }
}

bool Meets(const ShapeExtent& a, const ShapeExtent& box) {
  return a.maxY >= box.minY && a.minY <= box.maxY && a.minX <= box.maxX && a.maxX >= box.minX;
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
  for (const auto& seedEntry : ShapeMap) {
    const ShapeExtent* seed = seedEntry.second;
    if (DoneIds.count(seed->id)) continue;
    DoneIds.insert(seed->id);
    std::vector<int> members{seed->id};
    ShapeExtent box = *seed;
    const GDBShape* shape = GDBGetShapeRef(InLayer, seed->id);
    if (!shape || shape->nVertices <= 2) continue;
    OwnedPolygon growing;
    growing.p = ToPolygon(InLayer, shape);
    // A candidate the union refused stays refused until a polygon absorbed
    // after it comes near enough to touch it: the rest of the growing
    // polygon did not.
    std::vector<const ShapeExtent*> absorbed;
    std::unordered_map<int, size_t> refusedAt;
    auto stillRefused = [&](const ShapeExtent& candidate) {
      const auto at = refusedAt.find(candidate.id);
      if (at == refusedAt.end()) return false;
      for (size_t k = at->second; k < absorbed.size(); ++k)
        if (Meets(candidate, *absorbed[k])) return false;
      return true;
    };
    for (auto it = ShapeMap.begin(); it != ShapeMap.end();) {
      const ShapeExtent* candidate = it->second;
      if (DoneIds.count(candidate->id) || !Meets(*candidate, box) || stillRefused(*candidate)) {
        ++it;
        continue;
      }
      const GDBShape* other = GDBGetShapeRef(InLayer, candidate->id);
      if (!other || other->nVertices <= 2) {
        DoneIds.insert(candidate->id);
        ++it;
        continue;
      }
      OwnedPolygon clip, merged;
      clip.p = ToPolygon(InLayer, other);
      gpc_polygon_clip(GPC_UNION, &growing.p, &clip.p, &merged.p);
      // Disjoint polygons keep all their contours in the union.
      const bool touches = merged.p.count >= 1 && merged.p.count != growing.p.count + clip.p.count;
      if (!touches) {
        refusedAt[candidate->id] = absorbed.size();
        ++it;
        continue;
      }
      if (!report()) return 0;
      growing.Take(merged.p);
      merged.p = gpc_polygon{0, nullptr, nullptr};
      DoneIds.insert(candidate->id);
      members.push_back(candidate->id);
      absorbed.push_back(candidate);
      WidenBox(growing.p, box);
      // A grown polygon may now reach candidates it missed before.
      it = ShapeMap.begin();
    }
    if (members.size() == 1 && !report()) return 0;
    Results.push_back(ToResult(growing.p, std::move(members)));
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
