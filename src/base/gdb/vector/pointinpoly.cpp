// The crossing test of each edge against the point, with the boundary answered as the caller asks, and the splits
// of a shape into polygons, largest outer ring first: by orientation, each taking the clockwise rings whose first
// vertex lies inside it, and by nesting, each taking the holes of which it is the nearest ring around.
#include "base/gdb/vector/pointinpoly.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/measures.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/vectorcalls.h"

namespace {

constexpr double kEps = 1e-9;

bool Near0(double v) { return v > -kEps && v < kEps; }

enum Crossing { kNone, kCross, kOn };

// The edge from a to b, both relative to the point.
Crossing EdgeTest(double ax, double ay, double bx, double by) {
  if ((Near0(bx) && Near0(by)) || (Near0(ax) && Near0(ay))) return kOn;
  double r = ax - bx;
  if (Near0(r)) return Near0(bx) && ((ay < 0) != (by < 0)) ? kOn : kNone;
  if ((bx < 0) != (ax > -kEps) || !(by > -kEps || ay > -kEps)) return kNone;
  if (Near0(ay) && Near0(by)) return kOn;
  if ((ay > 0 && by > 0) || (Near0(bx) && by > -kEps) || (Near0(ax) && ay > -kEps)) return kCross;
  double c = ax * by - ay * bx;
  if (Near0(c)) return kOn;
  return (c > 0) == (r > 0) ? kCross : kNone;
}

// A ring of a shape being split: where it lies in the shape, a closed copy
// for the tests (rings may be stored open) and its unsigned area, 0 for a
// ring of fewer than three vertices.
struct Ring {
  int first = 0, count = 0;
  std::vector<GDBVertex> closed;
  double area = 0;
};

// Whether ring a lies inside ring b. Only a larger ring can hold another,
// which also keeps two equal rings from holding each other. The first
// vertex of a off b's boundary decides: a hole may touch its outer ring.
bool Inside(const Ring& a, const Ring& b) {
  if (!(b.area > a.area)) return false;
  for (const GDBVertex& v : a.closed) {
    const double xy[2] = {v.x, v.y};
    const int answer = GDBIsPointInsideOrOnVertices(xy, static_cast<int>(b.closed.size()), b.closed.data(), nullptr, 2);
    if (answer != 2) return answer == 1;
  }
  return true;
}

// A new shape with a copy of the source's record and the given rings in
// order, its ring starts in the record's RingStart field; null when memory
// runs out.
GDBShape* Polygon(const GDBLayer_t* layer, const GDBShape* shape, const std::vector<Ring>& rings,
                  const std::vector<int>& members) {
  size_t total = 0;
  for (int k : members) total += static_cast<size_t>(rings[static_cast<size_t>(k)].count);
  auto* part = static_cast<GDBShape*>(std::calloc(1, sizeof(GDBShape)));
  if (!part) return nullptr;
  part->pasRecord = GDBRecordCopy(layer, shape->pasRecord);
  auto* vertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * std::max<size_t>(total, 1)));
  auto* starts = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * members.size()));
  if (!part->pasRecord || !vertices || !starts) {
    std::free(vertices);
    std::free(starts);
    GDBShapeFree(layer, part);
    return nullptr;
  }
  starts[0] = static_cast<int32_t>(members.size() - 1);
  size_t at = 0;
  for (size_t i = 0; i < members.size(); ++i) {
    const Ring& r = rings[static_cast<size_t>(members[i])];
    if (i > 0) starts[i] = static_cast<int32_t>(at);
    std::memcpy(vertices + at, shape->pasVertices + r.first, sizeof(GDBVertex) * static_cast<size_t>(r.count));
    at += static_cast<size_t>(r.count);
  }
  GDBField& list = part->pasRecord[layer->nRingStartField];
  std::free(list.l);
  list.l = starts;
  part->pasVertices = vertices;
  part->nVertices = static_cast<int32_t>(total);
  return part;
}

}  // namespace

int GDBIsPointInsideOrOnVertices(const double point[2], int n, const GDBVertex* v, const int32_t* ringStarts,
                                 int onValue) {
  if (!point || !v || n <= 0) return 0;
  int rings = ringStarts && ringStarts[0] > 0 ? ringStarts[0] + 1 : 1;
  bool inside = false;
  for (int ring = 0; ring < rings; ++ring) {
    int first = ring == 0 ? 0 : ringStarts[ring];
    int end = ring + 1 < rings ? ringStarts[ring + 1] : n;
    if (first < 0 || end > n || end <= first) return 0;
    int count = end - first;
    const GDBVertex* r = v + first;
    if (count < 3) {
      if (ring == 0) return 0;
      continue;
    }
    if (std::fabs(r[0].x - r[count - 1].x) >= kEps || std::fabs(r[0].y - r[count - 1].y) >= kEps) return 0;
    // The last vertex repeats the first: its edge closes the ring.
    for (int i = 0; i + 1 < count; ++i) {
      const GDBVertex& a = r[i];
      const GDBVertex& b = i + 2 < count ? r[i + 1] : r[0];
      Crossing c = EdgeTest(a.x - point[0], a.y - point[1], b.x - point[0], b.y - point[1]);
      if (c == kOn) return onValue;
      if (c == kCross) inside = !inside;
    }
  }
  return inside ? 1 : 0;
}

int GDBIsPointInsideVertices(const double point[2], int n, const GDBVertex* vertices, const int32_t* ringStarts) {
  return GDBIsPointInsideOrOnVertices(point, n, vertices, ringStarts, 1);
}

int GDBSplitShapeByOuterRings(GDBLayer_t* layer, const GDBShape* shape, GDBShape*** shapes) {
  if (shapes) *shapes = nullptr;
  if (!layer || !shape || !shapes) return 0;
  int rings = GDBGetRingCount(layer, shape, nullptr);
  if (rings <= 1) {
    *shapes = static_cast<GDBShape**>(std::malloc(sizeof(GDBShape*)));
    (*shapes)[0] = GDBShapeCopy(layer, shape);
    return 1;
  }
  int ringField = layer->nRingStartField;
  if (ringField < 0 || GDBGetFieldType(layer, ringField) != GDB_FIELD_COUNTED_INT) return 0;
  std::vector<int> firsts(rings), counts(rings);
  std::vector<double> areas(rings);
  for (int i = 0; i < rings; ++i) {
    int first = 0, last = 0;
    if (!GDBGetRingInfo(layer, shape, i, &first, &last, nullptr)) return -1;
    firsts[i] = first;
    counts[i] = last - first + 1;
    areas[i] = GDBComputeRingArea(shape->pasVertices + first, counts[i]);
  }
  std::vector<GDBShape*> made;
  auto fail = [&] {
    for (GDBShape* s : made) GDBShapeFree(layer, s);
    return 0;
  };
  for (;;) {
    int outer = -1;
    for (int i = 0; i < rings; ++i)
      if (areas[i] > 0 && (outer < 0 || areas[i] > areas[outer])) outer = i;
    if (outer < 0) break;
    areas[outer] = 0;
    GDBShape* part = static_cast<GDBShape*>(std::calloc(1, sizeof(GDBShape)));
    part->pasRecord = GDBRecordCopy(layer, shape->pasRecord);
    made.push_back(part);
    if (part->pasRecord) {
      std::free(part->pasRecord[ringField].l);
      part->pasRecord[ringField].l = static_cast<int32_t*>(std::calloc(1, sizeof(int32_t)));
    }
    const GDBVertex* ring = shape->pasVertices + firsts[outer];
    if (GDBAddRingToShape(layer, part, ring, counts[outer]) < 0) return fail();
    for (int i = 0; i < rings; ++i) {
      if (areas[i] <= 0) continue;
      const GDBVertex& p = shape->pasVertices[firsts[i]];
      double xy[2] = {p.x, p.y};
      if (!GDBIsPointInsideVertices(xy, counts[outer], ring, nullptr)) continue;
      if (GDBAddRingToShape(layer, part, shape->pasVertices + firsts[i], counts[i]) < 0) return fail();
      areas[i] = 0;
    }
  }
  *shapes = static_cast<GDBShape**>(std::malloc(sizeof(GDBShape*) * (made.empty() ? 1 : made.size())));
  for (size_t i = 0; i < made.size(); ++i) (*shapes)[i] = made[i];
  return static_cast<int>(made.size());
}

int GDBSplitPolygons(const GDBLayer_t* layer, const GDBShape* shape, GDBShape*** polygons) {
  if (polygons) *polygons = nullptr;
  if (!layer || !shape || !polygons) return 0;
  const int count = GDBGetRingCount(layer, shape, nullptr);
  if (count <= 1) {
    auto** array = static_cast<GDBShape**>(std::malloc(sizeof(GDBShape*)));
    GDBShape* copy = array ? GDBShapeCopy(layer, shape) : nullptr;
    if (!copy) {
      std::free(array);
      return 0;
    }
    array[0] = copy;
    *polygons = array;
    return 1;
  }
  // More than one ring: the layer keeps a ring-start list.
  std::vector<Ring> rings(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    Ring& r = rings[static_cast<size_t>(i)];
    int last = 0;
    if (!GDBGetRingInfo(layer, shape, i, &r.first, &last, nullptr)) return -1;
    r.count = last - r.first + 1;
    r.closed.assign(shape->pasVertices + r.first, shape->pasVertices + last + 1);
    const GDBVertex &a = r.closed.front(), &b = r.closed.back();
    if (std::fabs(a.x - b.x) >= kEps || std::fabs(a.y - b.y) >= kEps) r.closed.push_back(a);
    if (r.closed.size() > 3) r.area = std::fabs(GDBComputeRingArea(r.closed.data(), static_cast<int>(r.closed.size())));
  }
  // Nesting depth: an even one is an outer ring.
  std::vector<int> depth(rings.size(), 0);
  std::vector<std::vector<int>> around(rings.size());
  for (size_t i = 0; i < rings.size(); ++i)
    for (size_t j = 0; j < rings.size(); ++j)
      if (i != j && Inside(rings[i], rings[j])) ++depth[i], around[i].push_back(static_cast<int>(j));
  // A hole belongs to the smallest outer ring around it; one that only
  // crossing rings surround stands as a polygon of its own rather than be
  // lost.
  std::vector<int> owner(rings.size(), -1);
  std::vector<int> outers;
  for (size_t i = 0; i < rings.size(); ++i) {
    if (depth[i] % 2 == 1)
      for (int j : around[i])
        if (depth[static_cast<size_t>(j)] % 2 == 0 &&
            (owner[i] < 0 || rings[static_cast<size_t>(j)].area < rings[static_cast<size_t>(owner[i])].area))
          owner[i] = j;
    if (owner[i] < 0) outers.push_back(static_cast<int>(i));
  }
  std::stable_sort(outers.begin(), outers.end(), [&](int a, int b) {
    return rings[static_cast<size_t>(a)].area > rings[static_cast<size_t>(b)].area;
  });
  auto** array = static_cast<GDBShape**>(std::calloc(outers.size(), sizeof(GDBShape*)));
  if (!array) return 0;
  for (size_t p = 0; p < outers.size(); ++p) {
    std::vector<int> members{outers[p]};
    for (size_t i = 0; i < rings.size(); ++i)
      if (owner[i] == outers[p]) members.push_back(static_cast<int>(i));
    array[p] = Polygon(layer, shape, rings, members);
    if (!array[p]) {
      for (size_t k = 0; k < p; ++k) GDBShapeFree(layer, array[k]);
      std::free(array);
      return 0;
    }
  }
  *polygons = array;
  return static_cast<int>(outers.size());
}
