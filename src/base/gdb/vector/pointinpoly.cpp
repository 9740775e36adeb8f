// The crossing test of each edge against the point, with the boundary answered as the caller asks, and the split
// of a shape into polygons, largest outer ring first, each taking the holes whose first vertex lies inside it.
#include "base/gdb/vector/pointinpoly.h"

#include <cmath>
#include <cstdlib>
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
