// Z interpolated along a segment, ray crossings of rings counting runs of vertices on the ray once, the exact
// point-in-rings test, and duplicate vertex removal within a tolerance.
#include "base/gdb/vector/ringvertices.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"

// Answers vertex-level questions for shape editing: z on a segment, whether a point is in a set of
// rings, and which successive vertices repeat. IsPointInVertexRings cuts the vertex array into
// rings and adds up what GDBRingRayCrossings returns for each; that function tests one edge at a
// time with OnSegmentExact and DoesRayCrossSegment, and treats vertices lying on the ray itself.
// GDBRemoveDupVertices stands apart and changes the shape it is given in place.
double GDBZOnLine(double x, double y, double x1, double y1, double z1, double x2, double y2, double z2) {
  if (std::fabs(x2 - x1) > 0) return z1 + (x - x1) * (z2 - z1) / (x2 - x1);
  if (std::fabs(y2 - y1) > 0) return z1 + (y - y1) * (z2 - z1) / (y2 - y1);
  return 0;
}

namespace {

// The box test keeps the point within the segment's span; the cross products then test
// collinearity without a division, so vertical and zero-length segments need no case of their own.
bool OnSegmentExact(double px, double py, const GDBVertex& a, const GDBVertex& b) {
  if (px < std::fmin(a.x, b.x) || px > std::fmax(a.x, b.x)) return false;
  if (py < std::fmin(a.y, b.y) || py > std::fmax(a.y, b.y)) return false;
  return (b.y - a.y) * (px - a.x) == (b.x - a.x) * (py - a.y);
}

}  // namespace

int DoesRayCrossSegment(double px, double py, double x1, double y1, double x2, double y2) {
  if (y1 < py && y2 < py) return 0;
  if (y1 > py && y2 > py) return 0;
  if (x1 < px && x2 < px) return 0;
  if (y1 == y2) return 0;
  if (x1 > px && x2 > px) return 1;
  // Horizontal segments have left above, so the divisor is not zero. From (1, 1) the segment (0,
  // 0)-(4, 2) is met at x = 0 + 1 * 4 / 2 = 2, which is beyond 1 and counts.
  return x1 + (py - y1) * (x2 - x1) / (y2 - y1) > px ? 1 : 0;
}

// A run of ring vertices on the ray counts once when the boundary passes
// through it to the other side, not when it touches and returns.
int GDBRingRayCrossings(double px, double py, const GDBVertex* r, int n) {
  auto onRay = [&](const GDBVertex& v) { return v.y == py && v.x > px; };
  int crossings = 0;
  for (int i = 0; i + 1 < n; ++i) {
    if (OnSegmentExact(px, py, r[i], r[i + 1])) return -1;
    // The edge that entered a run of vertices on the ray decides for the whole run, so edges
    // leaving such a vertex must not count again.
    if (onRay(r[i])) continue;
    if (!onRay(r[i + 1])) {
      crossings += DoesRayCrossSegment(px, py, r[i].x, r[i].y, r[i + 1].x, r[i + 1].y);
      continue;
    }
    // Vertex 0 repeats vertex n - 1, so the walk wraps to vertex 1.
    double yn = py;
    // Seen from (0, 0), the run (5, 0), (7, 0) is passed over until a vertex off y = 0 turns up:
    // entered from y = -1 and left to y = 2 it counts one, left to y = -3 none. The step bound
    // ends the walk if no such vertex exists.
    for (int k = i + 2, steps = 0; steps < n; ++k, ++steps) {
      if (k > n - 1) k = 1;
      if (r[k].y != py) {
        yn = r[k].y;
        break;
      }
    }
    if ((r[i].y < py && yn > py) || (r[i].y > py && yn < py)) ++crossings;
  }
  return crossings;
}

int IsPointInVertexRings(double px, double py, const GDBVertex* vertices, int count, const int32_t* ringStarts,
                         double /*tolerance*/) {
  if (!vertices || count <= 3) return 0;
  double minX = vertices[0].x, maxX = minX, minY = vertices[0].y, maxY = minY;
  for (int i = 1; i < count; ++i) {
    minX = std::fmin(minX, vertices[i].x);
    maxX = std::fmax(maxX, vertices[i].x);
    minY = std::fmin(minY, vertices[i].y);
    maxY = std::fmax(maxY, vertices[i].y);
  }
  if (px < minX || px > maxX || py < minY || py > maxY) return 0;
  int rings = ringStarts && ringStarts[0] > 0 ? ringStarts[0] + 1 : 1;
  int total = 0;
  for (int ring = 0; ring < rings; ++ring) {
    int first = ring == 0 ? 0 : ringStarts[ring];
    // With ringStarts [1, 5] and 10 vertices, ring 0 is 0 to 4 and ring 1 is 5 to 9.
    int end = ring + 1 < rings ? ringStarts[ring + 1] : count;
    if (first < 0 || end > count || end - first < 4) continue;
    const GDBVertex* r = vertices + first;
    int n = end - first;
    if (r[0].x != r[n - 1].x || r[0].y != r[n - 1].y) continue;
    int c = GDBRingRayCrossings(px, py, r, n);
    if (c < 0) return 1;
    total += c;
  }
  return total % 2;
}

int GDBRemoveDupVertices(GDBLayer_t* layer, GDBShape* shape, double tolerance) {
  if (!shape || shape->nVertices <= 0 || !shape->pasVertices) return 1;
  int rings = GDBGetRingCount(layer, shape, nullptr);
  std::vector<int> firsts, lasts;
  for (int ring = 0; ring < rings; ++ring) {
    int first = 0, last = 0;
    if (!GDBGetRingInfo(layer, shape, ring, &first, &last, nullptr)) break;
    firsts.push_back(first);
    lasts.push_back(last);
  }
  // Only neighbours are compared: x values 0, 0.4, 0.8 on one y with tolerance 0.5 shrink to 0.8
  // alone, though the ends are 0.8 apart.
  auto equal = [&](const GDBVertex& a, const GDBVertex& b) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
  };
  GDBVertex* v = shape->pasVertices;
  std::vector<int32_t> starts;
  int kept = 0;
  for (size_t ring = 0; ring < firsts.size(); ++ring) {
    if (ring > 0) starts.push_back(kept);
    // Compaction in place works because kept never passes i, so v[i + 1] is still the original
    // vertex when it is compared. The last index is inclusive and its vertex is kept without
    // looking into the next ring.
    for (int i = firsts[ring]; i <= lasts[ring]; ++i)
      if (i == lasts[ring] || !equal(v[i], v[i + 1])) v[kept++] = v[i];
  }
  shape->nVertices = kept;
  int field = layer ? layer->nRingStartField : -1;
  if (field >= 0 && field < layer->nFields && GDBGetFieldType(layer, field) == GDB_FIELD_COUNTED_INT &&
      shape->pasRecord) {
    int32_t*& list = shape->pasRecord[field].l;
    std::free(list);
    list = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (starts.size() + 1)));
    list[0] = static_cast<int32_t>(starts.size());
    for (size_t i = 0; i < starts.size(); ++i) list[i + 1] = starts[i];
  }
  return 1;
}
