// The search for the nearest point on a vertex array or a layer's shape, segment by segment, planar distance and
// the closed-ring test.
#include "base/gdb/vector/nearest.h"

#include <cmath>
#include <cstdlib>

#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorhooks.h"
#include "base/low/fptable.h"

namespace {

// Starting distance for a search. Consider accepts only strictly smaller distances, so a point
// 1e35 or more away from everything leaves the segment at -1 and counts as nothing found.
constexpr double kFar = 1e35;

// Storage behind the pointer that GDBFindClosestFromArray returns, so that result must not be
// freed, unlike the one from GDBFindClosestPoint.
GDBVertex gClosest = {0, 0, 0};

// Takes the bounds in either order and includes both, so a segment may run in any direction and a
// foot exactly on an end still counts as on it.
bool Between(double value, double a, double b) { return a <= b ? a <= value && value <= b : b <= value && value <= a; }

bool SameXY(const GDBVertex& a, const GDBVertex& b) { return a.x == b.x && a.y == b.y; }

// A segment of -1 marks an empty result, while a vertex of -1 only means that the point lies
// inside the segment.
struct Nearest {
  GDBVertex point = {0, 0, 0};
  double distance = kFar;
  int segment = -1;
  int vertex = -1;
};

// The foot of the perpendicular from p on segment a-b when it lies on the
// segment, else the nearer end; kept when nearer than what best holds.
void Consider(const GDBVertex& p, const GDBVertex& a, const GDBVertex& b, int i, Nearest* best) {
  GDBVertex foot = {0, 0, 0};
  bool onSegment;
  // A zero-length segment has no direction to project on, and a point equal to an end is its own
  // foot, so these cases skip the slope arithmetic and its rounding.
  if (SameXY(a, b) || SameXY(p, a)) {
    foot = a;
    onSegment = true;
  } else if (SameXY(p, b)) {
    foot = b;
    onSegment = true;
  } else if (std::fabs(b.x - a.x) < 1e-10) {
    // Nearly vertical: the slope would divide by almost zero, so the foot takes the segment's x
    // and the point's y.
    foot = {a.x, p.y, 0};
    onSegment = Between(p.y, a.y, b.y);
  } else if (std::fabs(a.y - b.y) < 1e-10) {
    // Nearly horizontal: the slope is close to zero and the general case divides by it.
    foot = {p.x, a.y, 0};
    onSegment = Between(p.x, a.x, b.x);
  } else {
    double m = (b.y - a.y) / (b.x - a.x);
    double c = a.y - m * a.x;
    // Intersects the line y = m x + c with the perpendicular through p. For a = (0, 0), b = (4, 4)
    // and p = (4, 0), m is 1 and c is 0, so foot.x = (0 + 4 - 0) / 2 = 2 and foot.y = 2.
    foot.x = ((p.y + p.x / m) - c) / (m + 1 / m);
    foot.y = m * foot.x + c;
    onSegment = Between(foot.x, a.x, b.x) && Between(foot.y, a.y, b.y);
  }
  double d;
  int vertex;
  if (onSegment) {
    d = GDBGetDistance(p, foot);
    // A foot that coincides with an end is reported as that vertex and replaced by it, which
    // brings the end's z along; a foot inside the segment keeps z 0.
    vertex = SameXY(foot, a) ? i : SameXY(foot, b) ? i + 1 : -1;
    if (vertex == i) foot = a;
    if (vertex == i + 1) foot = b;
  } else if (GDBGetDistance(p, b) <= GDBGetDistance(p, a)) {
    // When both ends are equally far, b is taken.
    foot = b;
    vertex = i + 1;
    d = GDBGetDistance(p, b);
  } else {
    foot = a;
    vertex = i;
    d = GDBGetDistance(p, a);
  }
  // The strict comparison lets the earliest segment win a tie. For the chain (0, 0), (2, 0), (2,
  // 2) and the point (3, -1), both segments find vertex 1 at the same distance, and segment 0 is
  // kept.
  if (d < best->distance) {
    best->distance = d;
    best->segment = i;
    best->vertex = vertex;
    best->point = foot;
  }
}

Nearest Search(const GDBVertex& p, const GDBVertex* v, int n) {
  Nearest best;
  // One vertex forms no segment, so the loop below would find nothing; it is reported as segment
  // 0, vertex 0.
  if (n == 1) {
    best.distance = GDBGetDistance(p, v[0]);
    best.segment = 0;
    best.vertex = 0;
    best.point = v[0];
    return best;
  }
  for (int i = 0; i + 1 < n; ++i) Consider(p, v[i], v[i + 1], i, &best);
  return best;
}

}  // namespace

int LSCVertexEqual(const GDBVertex* a, const GDBVertex* b) {
  if (!a || !b) return 0;
  return std::fabs(a->x - b->x) < 1e-9 && std::fabs(a->y - b->y) < 1e-9 ? 1 : 0;
}

double GDBGetDistance(GDBVertex a, GDBVertex b) {
  double dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

GDBVertex* GDBFindClosestFromArray(GDBVertex point, const GDBVertex* vertices, int count, int* segment,
                                   double* distance, int* vertex) {
  Nearest best = vertices && count > 0 ? Search(point, vertices, count) : Nearest{};
  bool found = best.segment >= 0;
  if (segment) *segment = best.segment;
  if (distance) *distance = found ? best.distance : -1.0;
  if (vertex) *vertex = found ? best.vertex : -1;
  if (!found) return nullptr;
  gClosest = best.point;
  return &gClosest;
}

GDBVertex* GDBFindClosestPoint(GDBLayer_t* layer, int id, GDBVertex point, int* segment, double* distance,
                               int* vertex) {
  if (distance) *distance = -1.0;
  // This exit has set only the distance; segment and vertex keep whatever the caller had in them.
  if (!layer || !layer->fp || !fpValidate(layer->fp) || id == -1) return nullptr;
  Nearest best;
  // Rings are searched one at a time so that no false segment joins the last vertex of one ring to
  // the first of the next.
  if (layer->nRingStartField >= 0) {
    const GDBShape* shape = GDBGetShapeRef(layer, id);
    int rings = shape ? GDBGetRingCount(layer, shape, nullptr) : 0;
    for (int ring = 0; ring < rings; ++ring) {
      int first = 0, last = 0;
      if (!GDBGetRingInfo(layer, shape, ring, &first, &last, nullptr)) continue;
      Nearest found = Search(point, shape->pasVertices + first, last - first + 1);
      // An earlier ring wins a tie. The outputs do not tell which ring the indexes belong to.
      if (found.segment >= 0 && found.distance < best.distance) best = found;
    }
  } else {
    int count = 0;
    GDBVertex* vertices = GDBGetVerticesRef(layer, id, &count);
    if (vertices && count > 0) best = Search(point, vertices, count);
  }
  if (best.segment < 0) {
    if (segment) *segment = -1;
    if (vertex) *vertex = -1;
    return nullptr;
  }
  if (segment) *segment = best.segment;
  if (distance) *distance = best.distance;
  if (vertex) *vertex = best.vertex;
  // Allocated with malloc because the caller releases it with free(). Its z is always 0, even when
  // the nearest point is a stored vertex.
  GDBVertex* result = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex)));
  *result = {best.point.x, best.point.y, 0};
  return result;
}

int GDBIsShapeClosed(GDBLayer_t* layer, const GDBShape* shape) {
  if (!shape) return 0;
  if (layer && GDBIsLinkedTopoAreaLayer(layer)) return 1;
  // Runs until there is no further ring, which is why a shape without rings ends up closed.
  for (int ring = 0;; ++ring) {
    const GDBShape* view = GDBGetRingRef(layer, shape, ring, nullptr);
    if (!view) return 1;
    // The count is tested first, so an empty ring never reads the vertex at index -1.
    if (view->nVertices < 3 || !LSCVertexEqual(&view->pasVertices[0], &view->pasVertices[view->nVertices - 1]))
      return 0;
  }
}
