// Ring area, shape area and perimeter ring by ring, planar length, centroid, and the hook that orders ring vertices.
#include "base/gdb/vector/measures.h"

#include <cmath>

#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"

namespace {

GDBVerticesOrderFunc gOrder = nullptr;

// Orientation is only normalised for shapes with few rings; larger ones
// are summed as stored.
constexpr int kOrderedRings = 20;

bool IsMeasurableRing(const GDBVertex* v, int n) {
  return v && n > 2 && std::fabs(v[0].x - v[n - 1].x) < 1e-9 && std::fabs(v[0].y - v[n - 1].y) < 1e-9;
}

// Calls visit(vertices, count) for each ring that exists.
template <typename Visit>
void ForEachRing(GDBLayer_t* layer, const GDBShape* shape, Visit visit) {
  int rings = GDBGetRingCount(layer, shape, nullptr);
  for (int ring = 0; ring < rings; ++ring) {
    int first = 0, last = 0;
    if (GDBGetRingInfo(layer, shape, ring, &first, &last, nullptr)) visit(shape->pasVertices + first, last - first + 1);
  }
}

}  // namespace

GDBVerticesOrderFunc GDBSetVerticesOrderFunc(GDBVerticesOrderFunc order) {
  GDBVerticesOrderFunc former = gOrder;
  gOrder = order;
  return former;
}

void GDBOrderRingVertices(GDBLayer_t* layer, GDBShape* shape) {
  if (gOrder && shape) gOrder(layer, shape);
}

double GDBComputeRingArea(const GDBVertex* v, int n) {
  if (!IsMeasurableRing(v, n)) return -1;
  // Relative to the first vertex: the same sum, without the cancellation
  // that large projected coordinates would bring.
  double x0 = v[0].x, y0 = v[0].y, sum = 0;
  for (int i = 0; i + 1 < n; ++i) {
    double xa = v[i].x - x0, ya = v[i].y - y0, xb = v[i + 1].x - x0, yb = v[i + 1].y - y0;
    sum += ya * xb - xa * yb;
  }
  return sum / 2;
}

double GDBComputeShapeArea(GDBLayer_t* layer, GDBShape* shape) {
  if (GDBIsTopoLayer(layer) == GDB_TOPO_AREAS) return GDBTopoShapeArea(layer, shape);
  if (!shape || shape->nVertices < 2 || !shape->pasVertices) return 0;
  if (GDBGetRingCount(layer, shape, nullptr) < kOrderedRings) GDBOrderRingVertices(layer, shape);
  double sum = 0;
  // Rings are skipped by shape, not by the answer -1: a counter-clockwise
  // ring of area 1 answers -1 too and must count.
  ForEachRing(layer, shape, [&](const GDBVertex* v, int n) {
    if (IsMeasurableRing(v, n)) sum += GDBComputeRingArea(v, n);
  });
  return std::fabs(sum);
}

double GDBComputeShapePerimeter(GDBLayer_t* layer, const GDBShape* shape) {
  if (GDBIsTopoLayer(layer) == GDB_TOPO_AREAS) return GDBTopoShapePerimeter(layer, shape);
  if (!shape || shape->nVertices < 2 || !shape->pasVertices) return 0;
  double sum = 0;
  ForEachRing(layer, shape, [&](const GDBVertex* v, int n) {
    if (n > 2 && v[0].x == v[n - 1].x && v[0].y == v[n - 1].y) sum += GDBCompute2DLength(v, n);
  });
  return sum;
}

double GDBCompute2DLength(const GDBVertex* v, int n) {
  if (!v) return 0;
  double length = 0;
  for (int i = 0; i + 1 < n; ++i) {
    double dx = v[i + 1].x - v[i].x, dy = v[i + 1].y - v[i].y;
    double squared = dx * dx + dy * dy;
    if (squared > 0) length += std::sqrt(squared);
  }
  return length;
}

double GDBComputeCentroid(const GDBVertex* v, int n, double centroid[2]) {
  if (!v || n < 3 || v[0].x != v[n - 1].x || v[0].y != v[n - 1].y) return -1;
  double x0 = v[0].x, y0 = v[0].y, s = 0, cx = 0, cy = 0;
  for (int i = 1; i <= n - 3; ++i) {
    double l = (v[i].x - x0) * (v[i + 1].y - y0) - (v[i + 1].x - x0) * (v[i].y - y0);
    s += l;
    cx += l * (x0 + v[i].x + v[i + 1].x);
    cy += l * (y0 + v[i].y + v[i + 1].y);
  }
  if (centroid && s != 0) {
    centroid[0] = cx / (3 * s);
    centroid[1] = cy / (3 * s);
  }
  return std::fabs(s) / 2;
}
