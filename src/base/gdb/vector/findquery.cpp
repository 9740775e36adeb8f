// The search criteria built from the variable arguments, the test of one shape per search type, the walk over
// candidates, the quadtree or every id, and the one-call query, handed to the driver where it can answer itself.
#include "base/gdb/vector/findquery.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbquery.h"
#include "base/gdb/vector/layergeometry.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/lscgeometry.h"
#include "base/gdb/vector/nearest.h"
#include "base/gdb/vector/pointinpoly.h"
#include "base/gdb/vector/quadtree.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/cchcache.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"

namespace {

int gUseInside = 0;
int gWhollyWithin = 0;
int gUseBoundary = 1;

constexpr double kFar = 1e18;
constexpr double kZero = 1e-9;

bool IsNearest(int type) {
  switch (type) {
    case GDB_SEARCH_NEAREST:
    case GDB_SEARCH_NEAREST_DISTANCE:
    case GDB_SEARCH_NEAREST_AREA:
    case GDB_SEARCH_NEAREST_EXCLUDING:
    case GDB_SEARCH_NEAREST_3D:
    case GDB_SEARCH_NEAREST_3D_EXCLUDING:
    case GDB_SEARCH_NEAREST_PROJECTED:
      return true;
    default:
      return false;
  }
}

bool IsArcKind(int kind) { return kind == GDB_LTYPE_TOPO_ARCS || kind == GDB_LTYPE_ARCS; }

// One shape as the tests see it: its vertices and where its rings start.
struct Candidate {
  const GDBVertex* v = nullptr;
  int n = 0;
  const int32_t* ringStarts = nullptr;  // counted list, or null for one ring
  // [first, end) per ring; the search's own buffer, so that a walk over a
  // million shapes does not allocate for each.
  std::vector<std::pair<int, int>>* rings = nullptr;
  // Set once the rings are split; a rectangle test, which mostly decides
  // by a vertex, looks the ring starts up only when it needs them.
  bool split = false;
  const GDBLayer_t* layer = nullptr;
  const GDBShape* shape = nullptr;
};

// The rings of a vertex array; starts that are not ascending inside the
// array make it one ring.
void SplitRings(Candidate& c) {
  c.split = true;
  const int32_t* list = c.ringStarts;
  if (list && list[0] > 0) {
    c.rings->clear();
    int previous = 0;
    bool ok = true;
    for (int k = 1; k <= list[0] && ok; ++k) {
      ok = list[k] > previous && list[k] < c.n;
      if (ok) c.rings->push_back({previous, list[k]});
      previous = list[k];
    }
    if (ok) {
      c.rings->push_back({previous, c.n});
      return;
    }
    c.ringStarts = nullptr;
  }
  // One ring, by far the most common: the buffer's single entry is reused
  // rather than cleared and pushed for every shape of a long walk.
  if (c.rings->size() != 1) c.rings->resize(1);
  c.rings->front().first = 0;
  c.rings->front().second = c.n;
}

double Dist2(const GDBVertex& a, const GDBVertex& b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// The squared distance from p to the segment a-b in the plane.
double SegmentDist2(const GDBVertex& p, const GDBVertex& a, const GDBVertex& b) {
  const double toFirst = Dist2(p, a);
  const double dx = b.x - a.x, dy = b.y - a.y;
  if (std::fabs(dx) < kZero && std::fabs(dy) < kZero) return toFirst;
  const double dot = (p.x - a.x) * dx + (p.y - a.y) * dy;
  double d2;
  if (dot < kZero)
    d2 = toFirst;
  else if (dot >= dx * dx + dy * dy)
    d2 = Dist2(p, b);
  else {
    const double cross = (p.x - a.x) * dy - (p.y - a.y) * dx;
    d2 = cross * cross / (dx * dx + dy * dy);
  }
  return d2 < kZero * toFirst ? 0.0 : d2;
}

double SegmentDist2In3D(const GDBVertex& p, const GDBVertex& a, const GDBVertex& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  auto d3 = [](const GDBVertex& u, const GDBVertex& w) {
    return (u.x - w.x) * (u.x - w.x) + (u.y - w.y) * (u.y - w.y) + (u.z - w.z) * (u.z - w.z);
  };
  const double length2 = dx * dx + dy * dy + dz * dz;
  if (std::fabs(dx) < kZero && std::fabs(dy) < kZero && std::fabs(dz) < kZero) return d3(p, a);
  const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / length2;
  if (t <= 0) return d3(p, a);
  if (t >= 1) return d3(p, b);
  const GDBVertex foot = {a.x + t * dx, a.y + t * dy, a.z + t * dz};
  return d3(p, foot);
}

bool RangeOverlaps(double a, double b, double lo, double hi) { return std::min(a, b) <= hi && std::max(a, b) >= lo; }

struct Box {
  double x0, y0, x1, y1;
};

Box SegmentBox(const GDBVertex& a, const GDBVertex& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// GetIntersectioOfLines answers a point only when it lies within 1e-9 of
// both segments' boxes; boxes further apart than twice that (with room for
// the rounding of the differences) can have no such point, so the call
// would answer none.
constexpr double kApart = 4e-9;

bool Apart(const Box& a, const Box& b) {
  return a.x0 - b.x1 > kApart || b.x0 - a.x1 > kApart || a.y0 - b.y1 > kApart || b.y0 - a.y1 > kApart;
}

}  // namespace

struct GDBSearchCriteria {
  int type = -1;
  GDBLayer_t* layer = nullptr;
  GDBLayer_t* areaLayer = nullptr;  // a nearest-area search walks the area layer's arcs
  int kind = 0;
  GDBVertex point = {0, 0, 0};
  GDBVertex boxMin = {0, 0, 0};
  GDBVertex boxMax = {0, 0, 0};
  double radius = 0;
  double best = kFar;
  int bestId = -1;
  int bestSegment = -1;
  int currentId = -1;
  int first = 1;
  std::vector<GDBVertex> polygon;
  GDBVertex polygonMin = {0, 0, 0}, polygonMax = {0, 0, 0};
  std::vector<Box> edgeBoxes;  // of the polygon's edges
  std::vector<int> excluded;   // sorted
  int useInside = 0, whollyWithin = 0, useBoundary = 1;
  // Sorted distance search: every match and its distance.
  std::vector<int> sortedIds;
  std::vector<double> sortedDistances;
  size_t sortedNext = 0;
  // Attribute query results.
  char* query = nullptr;
  int* queryIds = nullptr;
  int queryCount = 0;
  int queryNext = 0;
  // The walk over candidates.
  GDBQuadSearch quad = {};
  bool quadActive = false;
  int listNext = 0;
  std::vector<int> candidateSet;  // sorted candidates while walking the quadtree
  // A whole query (GDBQueryLayer) of a box kind takes the quadtree's ids
  // whose boxes may meet the search box in one go, in the walk's order,
  // instead of loading every shape the walk yields.
  bool wholeQuery = false;
  bool boxListActive = false;
  std::vector<int> boxList;
  size_t boxNext = 0;
  bool done = false;
  // Per-shape scratch, kept to save allocations on long walks.
  GDBShape* whole = nullptr;
  int32_t* wholeRings = nullptr;
  double lastDistance = 0;  // distance of the last match (sorted search)
  std::vector<std::pair<int, int>> rings;
  bool walkingLinkedAreas = false;  // the layer walked is the area layer of a topology
};

namespace {

void FreeWhole(GDBSearchCriteria* c) {
  // Called before every load of a long walk, which mostly has nothing to
  // free.
  if (c->whole) GDBShapeFree(c->layer, c->whole);
  c->whole = nullptr;
  if (c->wholeRings) std::free(c->wholeRings);
  c->wholeRings = nullptr;
}

bool LinkedAreas(GDBLayer_t* layer) { return GDBIsTopoLayerLinked(layer) == GDB_TOPO_AREAS; }

// The rings of a shape loaded without them.
void NeedRings(Candidate& s) {
  if (s.split) return;
  s.ringStarts = _GDBGetRingStartList(s.layer, s.shape);
  SplitRings(s);
}

// The stored shape whose vertices a search tests. A layer written straight
// through hands out the driver's own shape, whose record a search never
// reads: it is used as the driver keeps it, sparing every candidate the
// copy of its record in user units that a read of the shape makes.
const GDBShape* GeometryRef(GDBLayer_t* layer, int id) {
  if (!layer->bDirectWrite) return GDBGetShapeRef(layer, id);
  GDBInfo_s* info = layer->psInfo;
  return id != -1 && info && info->GetShape ? info->GetShape(layer, id) : nullptr;
}

// The shape of the id as the search tests it; false when it has no vertices.
bool Load(GDBSearchCriteria* c, GDBLayer_t* layer, int id, Candidate& out) {
  FreeWhole(c);
  out.rings = &c->rings;
  if (c->walkingLinkedAreas) {
    int error = 0;
    c->whole = GDBGetWholePolygon(layer, id, &c->wholeRings, 0, &error);
    if (!c->whole || error) return false;
    out.v = c->whole->pasVertices;
    out.n = c->whole->nVertices;
    out.ringStarts = c->wholeRings;
  } else {
    const GDBShape* shape = GeometryRef(layer, id);
    if (!shape) return false;
    out.v = shape->pasVertices;
    out.n = shape->nVertices;
    out.layer = layer;
    out.shape = shape;
  }
  if (out.n <= 0 || !out.v) return false;
  if (c->walkingLinkedAreas)
    SplitRings(out);
  else if (c->type != GDB_SEARCH_RECTANGLE && c->type != GDB_SEARCH_RECTANGLE_PROJECTED)
    NeedRings(out);
  return true;
}

bool ShapeClosed(const Candidate& s) {
  for (auto [first, end] : *s.rings) {
    if (end - first < 3) return false;
    if (std::fabs(s.v[first].x - s.v[end - 1].x) >= kZero || std::fabs(s.v[first].y - s.v[end - 1].y) >= kZero)
      return false;
  }
  return true;
}

bool Inside(const Candidate& s, const GDBVertex& p) {
  const double xy[2] = {p.x, p.y};
  return GDBIsPointInsideVertices(xy, s.n, s.v, s.ringStarts) != 0;
}

// 1 inside, 0 outside, 2 on the boundary of the search polygon.
int InPolygon(const GDBSearchCriteria* c, const GDBVertex& p) {
  const double xy[2] = {p.x, p.y};
  return GDBIsPointInsideOrOnVertices(xy, static_cast<int>(c->polygon.size()), c->polygon.data(), nullptr, 2);
}

void SetBox(GDBSearchCriteria* c, double half) {
  c->boxMin = {c->point.x - half, c->point.y - half, c->point.z - half};
  c->boxMax = {c->point.x + half, c->point.y + half, c->point.z + half};
  if (c->quadActive) {
    c->quad.minimum = c->boxMin;
    c->quad.maximum = c->boxMax;
  }
}

bool SegmentInBox(const GDBSearchCriteria* c, const GDBVertex& a, const GDBVertex& b) {
  return RangeOverlaps(a.x, b.x, c->boxMin.x, c->boxMax.x) || RangeOverlaps(a.y, b.y, c->boxMin.y, c->boxMax.y);
}

// Nearest in the plane: true when the shape lies on the point.
bool TestNearest(GDBSearchCriteria* c, GDBLayer_t* layer, int id, const Candidate& s) {
  if (s.n == 1) {
    const double d2 = Dist2(c->point, s.v[0]);
    if (d2 < c->best * c->best) {
      c->best = std::sqrt(d2);
      c->bestId = id;
      c->bestSegment = 0;
      SetBox(c, c->best);
    }
    if (d2 < kZero) {
      c->best = 0;
      c->bestId = id;
      return true;
    }
    return false;
  }
  bool improved = false;
  for (auto [first, end] : *s.rings) {
    for (int k = first; k + 1 < end; ++k) {
      if (!SegmentInBox(c, s.v[k], s.v[k + 1])) continue;
      const double d2 = SegmentDist2(c->point, s.v[k], s.v[k + 1]);
      if (d2 < kZero) {
        c->best = 0;
        c->bestId = id;
        c->bestSegment = k;
        return true;
      }
      const double d = std::sqrt(d2);
      if (d < c->best || std::fabs(d - c->best) < 1e-8) {
        // Equal distances go to the later shape.
        if (!improved && c->kind == GDB_LTYPE_WHOLE_POLYGONS && Inside(s, c->point)) {
          c->best = 0;
          c->bestId = id;
          c->bestSegment = k;
          return true;
        }
        improved = true;
        c->best = d;
        c->bestId = id;
        c->bestSegment = k;
        SetBox(c, 1.001 * d);
      }
    }
  }
  (void)layer;
  return false;
}

bool TestNearest3D(GDBSearchCriteria* c, int id, const Candidate& s) {
  auto improve = [&](double d2, int segment) {
    if (d2 < kZero) {
      c->best = 0;
      c->bestId = id;
      c->bestSegment = segment;
      return true;
    }
    if (d2 < c->best * c->best) {
      c->best = std::sqrt(d2);
      c->bestId = id;
      c->bestSegment = segment;
      SetBox(c, c->best);
    }
    return false;
  };
  if (s.n == 1) {
    const GDBVertex& v = s.v[0];
    const GDBVertex& p = c->point;
    return improve((v.x - p.x) * (v.x - p.x) + (v.y - p.y) * (v.y - p.y) + (v.z - p.z) * (v.z - p.z), 0);
  }
  for (int k = 0; k + 1 < s.n; ++k) {
    const GDBVertex& a = s.v[k];
    const GDBVertex& b = s.v[k + 1];
    if (!SegmentInBox(c, a, b) || !RangeOverlaps(a.z, b.z, c->boxMin.z, c->boxMax.z)) continue;
    if (improve(SegmentDist2In3D(c->point, a, b), k)) return true;
  }
  return false;
}

bool TestRadius(GDBSearchCriteria* c, const Candidate& s) {
  const double r2 = c->radius * c->radius;
  if (s.n == 1) {
    const double d2 = Dist2(c->point, s.v[0]);
    c->lastDistance = std::sqrt(d2);
    return d2 <= r2;
  }
  if (c->whollyWithin) {
    for (int k = 0; k < s.n; ++k)
      if (Dist2(c->point, s.v[k]) > r2) return false;
    c->lastDistance = 0;
    return true;
  }
  bool match = false;
  double nearest = kFar;
  for (auto [first, end] : *s.rings)
    for (int k = first; k + 1 < end; ++k) {
      if (!SegmentInBox(c, s.v[k], s.v[k + 1])) continue;
      const double d2 = SegmentDist2(c->point, s.v[k], s.v[k + 1]);
      if (d2 <= r2) {
        match = true;
        nearest = std::min(nearest, d2);
        if (c->type != GDB_SEARCH_RADIUS_SORTED) break;
      }
    }
  if (match) {
    c->lastDistance = std::sqrt(nearest);
    return true;
  }
  if (c->useInside && !IsArcKind(c->kind) && ShapeClosed(s) && Inside(s, c->point)) {
    c->lastDistance = 0;
    return true;
  }
  return false;
}

bool TestRectangle(GDBSearchCriteria* c, Candidate& s) {
  const GDBVertex& a = c->boxMin;
  const GDBVertex& b = c->boxMax;
  // Every vertex strictly inside: no extents needed, since a shape whose
  // extents miss the rectangle has every vertex outside it.
  if (c->whollyWithin) {
    for (int k = 0; k < s.n; ++k)
      if (!(s.v[k].x > a.x && s.v[k].x < b.x && s.v[k].y > a.y && s.v[k].y < b.y)) return false;
    return true;
  }
  // A first vertex inside decides at once, as most shapes of a search
  // whose box lies within the rectangle do: the extents hold that vertex,
  // so they meet the rectangle too.
  const GDBVertex& start = s.v[0];
  if (start.x >= a.x && start.x <= b.x && start.y >= a.y && start.y <= b.y) return true;
  GDBVertex lo, hi;
  GDBFindExtents(s.v, s.n, &lo, &hi);
  if (hi.x < a.x || lo.x > b.x || hi.y < a.y || lo.y > b.y) return false;
  for (int k = 1; k < s.n; ++k)
    if (s.v[k].x >= a.x && s.v[k].x <= b.x && s.v[k].y >= a.y && s.v[k].y <= b.y) return true;
  NeedRings(s);
  for (auto [first, end] : *s.rings)
    for (int k = first; k + 1 < end; ++k) {
      double x1 = s.v[k].x, y1 = s.v[k].y, x2 = s.v[k + 1].x, y2 = s.v[k + 1].y;
      if (ClipVector(&x1, &y1, &x2, &y2, a.x, b.x, a.y, b.y)) return true;
    }
  return c->useInside && !IsArcKind(c->kind) && ShapeClosed(s) && Inside(s, a);
}

bool SameAsPolygon(const GDBSearchCriteria* c, const Candidate& s) {
  if (s.n != static_cast<int>(c->polygon.size())) return false;
  for (int k = 0; k < s.n; ++k)
    if (s.v[k].x != c->polygon[k].x || s.v[k].y != c->polygon[k].y) return false;
  return true;
}

bool OverlapsPolygonExtents(const GDBSearchCriteria* c, const Candidate& s) {
  GDBVertex lo, hi;
  GDBFindExtents(s.v, s.n, &lo, &hi);
  return !(hi.x < c->polygonMin.x || lo.x > c->polygonMax.x || hi.y < c->polygonMin.y || lo.y > c->polygonMax.y);
}

bool DiffersFrom(const GDBVertex& p, const GDBVertex& q) {
  return std::fabs(p.x - q.x) >= kZero || std::fabs(p.y - q.y) >= kZero;
}

bool TestPolygon(GDBSearchCriteria* c, const Candidate& s) {
  if (c->polygon.size() < 3 || !OverlapsPolygonExtents(c, s)) return false;
  if (s.n == 1) {
    const int where = InPolygon(c, s.v[0]);
    return where == 1 || (where == 2 && !c->whollyWithin);
  }
  if (SameAsPolygon(c, s)) return false;
  bool touched = false;
  for (auto [first, end] : *s.rings)
    for (int k = first; k + 1 < end; ++k) {
      const Box segment = SegmentBox(s.v[k], s.v[k + 1]);
      for (size_t e = 0; e < c->edgeBoxes.size(); ++e) {
        if (Apart(segment, c->edgeBoxes[e])) continue;
        GDBVertex at = {0, 0, 0};
        if (!GetIntersectioOfLines(&at, s.v[k], s.v[k + 1], c->polygon[e], c->polygon[e + 1])) continue;
        if (c->whollyWithin) return false;
        const bool strictlyInside = DiffersFrom(at, s.v[k]) && DiffersFrom(at, s.v[k + 1]);
        if (strictlyInside || (c->useBoundary && DiffersFrom(at, s.v[k + 1]))) return true;
        touched = true;
      }
    }
  if (touched) return c->useBoundary != 0;
  if (InPolygon(c, s.v[0]) != 0) return true;
  if (c->whollyWithin || !c->useInside || IsArcKind(c->kind)) return false;
  const double xy[2] = {c->polygon[0].x, c->polygon[0].y};
  return GDBIsPointInsideOrOnVertices(xy, s.n, s.v, s.ringStarts, 1) != 0;
}

bool TestPolygonTouch(GDBSearchCriteria* c, const Candidate& s) {
  if (c->polygon.size() < 3 || !OverlapsPolygonExtents(c, s) || SameAsPolygon(c, s)) return false;
  for (int k = 0; k < s.n; ++k)
    if (InPolygon(c, s.v[k]) == 1) return true;
  for (auto [first, end] : *s.rings)
    for (int k = first; k + 1 < end; ++k) {
      const GDBVertex& a = s.v[k];
      const GDBVertex& b = s.v[k + 1];
      const Box segment = SegmentBox(a, b);
      for (size_t e = 0; e < c->edgeBoxes.size(); ++e) {
        GDBVertex at = {0, 0, 0};
        if (Apart(segment, c->edgeBoxes[e])) continue;
        if (!GetIntersectioOfLines(&at, a, b, c->polygon[e], c->polygon[e + 1])) continue;
        if (!DiffersFrom(at, a) || !DiffersFrom(at, b)) continue;
        const GDBVertex& q = c->polygon[e];
        const double cross = (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
        if (std::fabs(cross) > kZero) return true;
      }
    }
  return false;
}

bool Excluded(const GDBSearchCriteria* c, int id) {
  return !c->excluded.empty() && std::binary_search(c->excluded.begin(), c->excluded.end(), id);
}

// The test of one shape; true when it matches.
bool Test(GDBSearchCriteria* c, GDBLayer_t* layer, int id) {
  if (Excluded(c, id)) return false;
  if (c->type == GDB_SEARCH_ALL || c->type == GDB_SEARCH_QUADTREE) return true;
  Candidate s;
  if (!Load(c, layer, id, s)) return false;
  switch (c->type) {
    case GDB_SEARCH_NEAREST:
    case GDB_SEARCH_NEAREST_DISTANCE:
    case GDB_SEARCH_NEAREST_AREA:
    case GDB_SEARCH_NEAREST_EXCLUDING:
    case GDB_SEARCH_NEAREST_PROJECTED:
      return TestNearest(c, layer, id, s);
    case GDB_SEARCH_NEAREST_3D:
    case GDB_SEARCH_NEAREST_3D_EXCLUDING:
      return TestNearest3D(c, id, s);
    case GDB_SEARCH_RADIUS:
    case GDB_SEARCH_RADIUS_SORTED:
    case GDB_SEARCH_RADIUS_EXCLUDING:
      return TestRadius(c, s);
    case GDB_SEARCH_RECTANGLE:
    case GDB_SEARCH_RECTANGLE_PROJECTED:
      return TestRectangle(c, s);
    case GDB_SEARCH_POLYGON:
      return TestPolygon(c, s);
    case GDB_SEARCH_POLYGON_TOUCH:
      return TestPolygonTouch(c, s);
    default:
      return false;
  }
}

// Test for a rectangle search of a layer whose shapes are their stored
// vertices: the shape is fetched as it is kept, and a first vertex inside
// decides at once.
bool RectangleMatch(GDBSearchCriteria* c, GDBLayer_t* layer, int id) {
  const GDBShape* shape = GeometryRef(layer, id);
  if (!shape || shape->nVertices <= 0 || !shape->pasVertices) return false;
  const GDBVertex& start = shape->pasVertices[0];
  if (!c->whollyWithin && start.x >= c->boxMin.x && start.x <= c->boxMax.x && start.y >= c->boxMin.y &&
      start.y <= c->boxMax.y)
    return true;
  Candidate s;
  s.v = shape->pasVertices;
  s.n = shape->nVertices;
  s.rings = &c->rings;
  s.layer = layer;
  s.shape = shape;
  return TestRectangle(c, s);
}

// The kinds whose test first rejects a shape whose extents miss the search
// box (the polygon's extents for polygons).
bool BoxKind(int type) {
  return type == GDB_SEARCH_RECTANGLE || type == GDB_SEARCH_RECTANGLE_PROJECTED || type == GDB_SEARCH_POLYGON ||
         type == GDB_SEARCH_POLYGON_TOUCH;
}

// The quadtree's boxes are the extents of the very vertices the tests load
// unless the layer's geometry comes from elsewhere: whole polygons of a
// topology, or coordinates kept in fields, which an attribute edit moves
// without refiling the shape.
bool BoxesAreShapes(GDBLayer_t* layer, const GDBSearchCriteria* c) {
  return !c->walkingLinkedAreas && !layer->psTopo && layer->nXCoordField < 0 && layer->nYCoordField < 0;
}

void StartWalk(GDBSearchCriteria* c, GDBLayer_t* layer, const int* candidates, int count) {
  c->walkingLinkedAreas = LinkedAreas(layer);
  c->currentId = -1;
  c->listNext = 0;
  c->done = false;
  c->quadActive = layer->psQuadTree && layer->psQuadTree->root;
  if (c->quadActive) c->quad = GDBQuadSearch{layer->psQuadTree->root, 0, c->boxMin, c->boxMax, 1};
  c->boxList.clear();
  c->boxNext = 0;
  c->boxListActive = c->quadActive && c->wholeQuery && BoxKind(c->type) && BoxesAreShapes(layer, c);
  if (c->boxListActive) {
    // Room for a screenful of shapes at once rather than growing by steps.
    c->boxList.reserve(256);
    c->boxListActive = GDBQuadTreeBoxCandidates(layer->psQuadTree, c->boxMin, c->boxMax, &c->boxList);
  }
  c->candidateSet.clear();
  if (c->quadActive && candidates && count > 0) {
    c->candidateSet.assign(candidates, candidates + count);
    std::sort(c->candidateSet.begin(), c->candidateSet.end());
  }
}

// The next candidate id of the walk, or -1.
int NextCandidate(GDBSearchCriteria* c, GDBLayer_t* layer, const int* candidates, int count) {
  if (c->boxListActive) {
    while (c->boxNext < c->boxList.size()) {
      const int id = c->boxList[c->boxNext++];
      if (c->candidateSet.empty() || std::binary_search(c->candidateSet.begin(), c->candidateSet.end(), id)) return id;
    }
    return -1;
  }
  if (c->quadActive) {
    for (;;) {
      const int id = GDBInclusiveSearch(&c->quad);
      if (id == -1) return -1;
      if (c->candidateSet.empty() || std::binary_search(c->candidateSet.begin(), c->candidateSet.end(), id)) return id;
    }
  }
  if (candidates && count > 0) return c->listNext < count ? candidates[c->listNext++] : -1;
  c->currentId = GDBGetNext(layer, c->currentId);
  return c->currentId;
}

// Walks until a match; -1 at the end.
int Walk(GDBSearchCriteria* c, GDBLayer_t* layer, const int* candidates, int count) {
  if (c->done) return -1;
  for (int id = NextCandidate(c, layer, candidates, count); id != -1; id = NextCandidate(c, layer, candidates, count))
    if (Test(c, layer, id)) return id;
  c->done = true;
  return -1;
}

void ResetBest(GDBSearchCriteria* c) {
  c->best = kFar;
  c->bestId = -1;
  c->bestSegment = -1;
  SetBox(c, kFar);
}

int FindNearestArea(GDBSearchCriteria* c, const int* candidates, int count) {
  GDBLayer_t* areas = c->areaLayer;
  GDBTopoLink* link = areas->psTopo;
  GDBLayer_t* arcs = link->psArcLayer;
  StartWalk(c, arcs, candidates, count);
  Walk(c, arcs, candidates, count);
  FreeWhole(c);
  const int arc = c->bestId;
  if (arc == -1) return -1;
  const int left = GDBTopoArcValue(arcs, arc, link->nLeftAreaField);
  const int right = GDBTopoArcValue(arcs, arc, link->nRightAreaField);
  auto contains = [&](int area) {
    int32_t* rings = nullptr;
    int error = 0;
    GDBShape* whole = GDBGetWholePolygon(areas, area, &rings, 0, &error);
    bool inside = false;
    if (whole && !error && whole->nVertices > 0) {
      const double xy[2] = {c->point.x, c->point.y};
      inside = GDBIsPointInsideVertices(xy, whole->nVertices, whole->pasVertices, rings) != 0;
    }
    if (whole) GDBShapeFree(areas, whole);
    std::free(rings);
    return inside;
  };
  // An arc with no area on either side answers none: its own id is not an
  // area.
  if (left != -1) return contains(left) ? left : right;
  if (right != -1 && contains(right)) return right;
  return -1;
}

bool TransformPoint(GDBLayer_t* layer, ProjInfo_t* from, GDBVertex* p) {
  if (!from) return true;
  ProjInfo_t to = {};
  GDBGetProjectionInfo(layer, &to);
  double x = p->x, y = p->y;
  if (!GCTPTransform(from, x, y, &to, &x, &y)) return false;
  p->x = x;
  p->y = y;
  return true;
}

GDBSearchCriteria* MakeCriteria(GDBLayer_t* layer, int type, va_list args) {
  auto* c = new GDBSearchCriteria;
  c->type = type;
  c->layer = layer;
  c->useInside = gUseInside;
  c->whollyWithin = gWhollyWithin;
  c->useBoundary = gUseBoundary;
  const int linked = GDBIsTopoLayerLinked(layer);
  c->kind = linked ? linked : static_cast<int>(GDBGetLayerType(layer, 0));
  auto point = [&] {
    const GDBVertex* p = va_arg(args, const GDBVertex*);
    if (p) c->point = *p;
  };
  auto corners = [&] {
    const GDBVertex* a = va_arg(args, const GDBVertex*);
    const GDBVertex* b = va_arg(args, const GDBVertex*);
    GDBVertex lo = a ? *a : GDBVertex{0, 0, 0}, hi = b ? *b : GDBVertex{0, 0, 0};
    c->boxMin = {std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::min(lo.z, hi.z)};
    c->boxMax = {std::max(lo.x, hi.x), std::max(lo.y, hi.y), std::max(lo.z, hi.z)};
  };
  auto excluded = [&](const int* ids, int count) {
    if (ids && count > 0) c->excluded.assign(ids, ids + count);
    std::sort(c->excluded.begin(), c->excluded.end());
  };
  auto polygon = [&] {
    const GDBVertex* v = va_arg(args, const GDBVertex*);
    const int n = va_arg(args, int);
    if (v && n > 0) c->polygon.assign(v, v + n);
    for (size_t e = 0; e + 1 < c->polygon.size(); ++e)
      c->edgeBoxes.push_back(SegmentBox(c->polygon[e], c->polygon[e + 1]));
    if (n > 0 && v) {
      GDBFindExtents(v, n, &c->polygonMin, &c->polygonMax);
      c->boxMin = c->polygonMin;
      c->boxMax = c->polygonMax;
    }
  };
  switch (type) {
    case GDB_SEARCH_NEAREST:
    case GDB_SEARCH_NEAREST_AREA:
    case GDB_SEARCH_NEAREST_3D:
      point();
      break;
    case GDB_SEARCH_NEAREST_DISTANCE:
      point();
      (void)va_arg(args, double*);
      break;
    case GDB_SEARCH_NEAREST_EXCLUDING:
    case GDB_SEARCH_NEAREST_3D_EXCLUDING: {
      point();
      const int* ids = va_arg(args, const int*);
      const int n = va_arg(args, int);
      excluded(ids, n);
      break;
    }
    case GDB_SEARCH_RADIUS:
    case GDB_SEARCH_RADIUS_SORTED:
      point();
      c->radius = va_arg(args, double);
      break;
    case GDB_SEARCH_RADIUS_EXCLUDING: {
      point();
      c->radius = va_arg(args, double);
      const int n = va_arg(args, int);
      const int* ids = va_arg(args, const int*);
      excluded(ids, n);
      break;
    }
    case GDB_SEARCH_RECTANGLE:
    case GDB_SEARCH_QUADTREE:
      corners();
      break;
    case GDB_SEARCH_RECTANGLE_PROJECTED: {
      const GDBVertex* a = va_arg(args, const GDBVertex*);
      const GDBVertex* b = va_arg(args, const GDBVertex*);
      ProjInfo_t* from = va_arg(args, ProjInfo_t*);
      GDBVertex lo = a ? *a : GDBVertex{0, 0, 0}, hi = b ? *b : GDBVertex{0, 0, 0};
      TransformPoint(layer, from, &lo);
      TransformPoint(layer, from, &hi);
      c->boxMin = {std::min(lo.x, hi.x), std::min(lo.y, hi.y), 0};
      c->boxMax = {std::max(lo.x, hi.x), std::max(lo.y, hi.y), 0};
      break;
    }
    case GDB_SEARCH_NEAREST_PROJECTED: {
      point();
      TransformPoint(layer, va_arg(args, ProjInfo_t*), &c->point);
      break;
    }
    case GDB_SEARCH_POLYGON:
    case GDB_SEARCH_POLYGON_TOUCH:
      polygon();
      break;
    case GDB_SEARCH_QUERY: {
      const char* text = va_arg(args, const char*);
      c->query = text ? strdup(text) : nullptr;
      break;
    }
    default:
      break;
  }
  if (IsNearest(type) || type == GDB_SEARCH_ALL) ResetBest(c);
  if (type == GDB_SEARCH_RADIUS || type == GDB_SEARCH_RADIUS_SORTED || type == GDB_SEARCH_RADIUS_EXCLUDING)
    SetBox(c, c->radius);
  if (type == GDB_SEARCH_NEAREST_AREA && linked == GDB_TOPO_AREAS && layer->psTopo && layer->psTopo->psArcLayer)
    c->areaLayer = layer;
  return c;
}

}  // namespace

GDBSearchCriteria* GDBSetSearchCriteria(GDBLayer_t* layer, int type, ...) {
  if (!layer) return nullptr;
  va_list args;
  va_start(args, type);
  GDBSearchCriteria* c = MakeCriteria(layer, type, args);
  va_end(args);
  return c;
}

int GDBFindFirst(GDBSearchCriteria* c, const int* candidates, int count) {
  if (!c || !c->layer) return -1;
  c->first = 0;
  if (IsNearest(c->type)) ResetBest(c);
  if (c->type == GDB_SEARCH_QUERY) {
    std::free(c->queryIds);
    c->queryCount = 0;
    c->queryNext = 0;
    c->queryIds = GDBQuery(c->layer, &c->queryCount, candidates, count, c->query);
    if (!c->queryIds) c->queryCount = 0;
    return c->queryNext < c->queryCount ? c->queryIds[c->queryNext++] : -1;
  }
  if (c->areaLayer) return FindNearestArea(c, candidates, count);
  if ((c->type < GDB_SEARCH_ALL || c->type > GDB_SEARCH_POLYGON_TOUCH || c->type == 7 || c->type == 8)) return -1;
  StartWalk(c, c->layer, candidates, count);
  if (c->type == GDB_SEARCH_RADIUS_SORTED) {
    c->sortedIds.clear();
    c->sortedDistances.clear();
    c->sortedNext = 0;
    for (int id = Walk(c, c->layer, candidates, count); id != -1; id = Walk(c, c->layer, candidates, count)) {
      c->sortedIds.push_back(id);
      c->sortedDistances.push_back(std::fabs(c->lastDistance));
    }
    std::vector<size_t> order(c->sortedIds.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return c->sortedDistances[a] < c->sortedDistances[b]; });
    std::vector<int> ids;
    std::vector<double> distances;
    for (size_t k : order) {
      ids.push_back(c->sortedIds[k]);
      distances.push_back(c->sortedDistances[k]);
    }
    c->sortedIds.swap(ids);
    c->sortedDistances.swap(distances);
    FreeWhole(c);
    return c->sortedNext < c->sortedIds.size() ? c->sortedIds[c->sortedNext++] : -1;
  }
  const int hit = Walk(c, c->layer, candidates, count);
  FreeWhole(c);
  if (IsNearest(c->type)) return hit != -1 ? hit : c->bestId;
  return hit;
}

int GDBFindNext(GDBSearchCriteria* c, const int* candidates, int count) {
  if (!c || !c->layer) return -1;
  if (c->first) return GDBFindFirst(c, candidates, count);
  if (IsNearest(c->type)) return -1;
  if (c->type == GDB_SEARCH_QUERY) return c->queryNext < c->queryCount ? c->queryIds[c->queryNext++] : -1;
  if (c->type == GDB_SEARCH_RADIUS_SORTED)
    return c->sortedNext < c->sortedIds.size() ? c->sortedIds[c->sortedNext++] : -1;
  const int hit = Walk(c, c->layer, candidates, count);
  FreeWhole(c);
  return hit;
}

void GDBReleaseCriteria(GDBSearchCriteria* c) {
  if (!c) return;
  FreeWhole(c);
  std::free(c->query);
  std::free(c->queryIds);
  delete c;
}

double GDBCriteriaDistance(const GDBSearchCriteria* c) { return c ? c->best : kFar; }

namespace {

// Owns a criteria record for the length of a query, also when an error
// unwinds through it.
struct CriteriaOwner {
  GDBSearchCriteria* c = nullptr;
  ~CriteriaOwner() { GDBReleaseCriteria(c); }
};

int* GenericQuery(GDBLayer_t* layer, int* count, const int* candidates, int candidateCount, int type, va_list args) {
  va_list mine;
  va_copy(mine, args);
  CriteriaOwner owner;
  owner.c = MakeCriteria(layer, type, mine);
  va_end(mine);
  owner.c->wholeQuery = true;
  double* distance = nullptr;
  if (type == GDB_SEARCH_NEAREST_DISTANCE) {
    va_list again;
    va_copy(again, args);
    (void)va_arg(again, const GDBVertex*);
    distance = va_arg(again, double*);
    va_end(again);
  }
  // Collected in an owner of its own: an error in a test unwinds through
  // here.
  std::vector<int> found;
  GDBSearchCriteria* c = owner.c;
  if (BoxKind(type)) {
    // A box search keeps nothing from one match to the next, so one pass
    // over the candidates finds what GDBFindFirst and GDBFindNext find, in
    // their order, without going back through them for every match.
    c->first = 0;
    StartWalk(c, layer, candidates, candidateCount);
    if (c->boxListActive) {
      // The candidates the boxes give are kept in place where they match,
      // so that the answer needs no list of its own.
      const bool rectangle = (type == GDB_SEARCH_RECTANGLE || type == GDB_SEARCH_RECTANGLE_PROJECTED) &&
                             !c->walkingLinkedAreas && c->excluded.empty();
      std::vector<int>& list = c->boxList;
      size_t kept = 0;
      for (const int id : list) {
        if (!c->candidateSet.empty() && !std::binary_search(c->candidateSet.begin(), c->candidateSet.end(), id))
          continue;
        if (rectangle ? RectangleMatch(c, layer, id) : Test(c, layer, id)) list[kept++] = id;
      }
      list.resize(kept);
      found.swap(list);
    } else {
      for (int id = NextCandidate(c, layer, candidates, candidateCount); id != -1;
           id = NextCandidate(c, layer, candidates, candidateCount)) {
        if (!Test(c, layer, id)) continue;
        if (found.size() == found.capacity()) found.reserve(found.size() + 256);
        found.push_back(id);
      }
    }
    c->done = true;
    FreeWhole(c);
  } else {
    for (int id = GDBFindFirst(c, candidates, candidateCount); id != -1;
         id = GDBFindNext(c, candidates, candidateCount)) {
      if (found.size() == found.capacity()) found.reserve(found.size() + 256);
      found.push_back(id);
    }
  }
  if (distance) *distance = c->best;
  if (count) *count = static_cast<int>(found.size());
  if (found.empty()) return nullptr;
  int* ids = static_cast<int*>(std::malloc(sizeof(int) * found.size()));
  std::copy(found.begin(), found.end(), ids);
  return ids;
}

bool PushDown(GDBLayer_t* layer) {
  const GDBInfo_s* driver = layer->psInfo;
  return driver && driver->Caps.TypedQueryPushDown && driver->TypedQuery && layer->psModifyCache &&
         CCHGetNumEntries(layer->psModifyCache) == 0;
}

}  // namespace

int* GDBQueryLayer(GDBLayer_t* layer, int* count, const int* candidates, int candidateCount, int type, ...) {
  if (count) *count = 0;
  if (!layer) return nullptr;
  va_list args;
  va_start(args, type);
  int* result = nullptr;
  const int ok = IMPTrapHere([&] {
    if (type != GDB_SEARCH_QUERY && PushDown(layer)) {
      int* pushed = nullptr;
      int pushedCount = 0;
      va_list copy;
      va_copy(copy, args);
      const int ran = IMPTrapHere(
          [&] { pushed = layer->psInfo->TypedQuery(layer, &pushedCount, candidates, candidateCount, type, copy); });
      va_end(copy);
      if (ran) {
        if (count) *count = pushedCount;
        result = pushed;
        return;
      }
      if (imp_errno != 201) {
        IMPError(101, IMP_WARNING, "%s", imp_errstring ? imp_errstring : "");
        return;
      }
    }
    result = GenericQuery(layer, count, candidates, candidateCount, type, args);
  });
  va_end(args);
  if (!ok) {
    Debug("%s", imp_errstring ? imp_errstring : "");
    std::free(result);
    if (count) *count = 0;
    return nullptr;
  }
  return result;
}

int GDBSetUseInside(int value) {
  const int previous = gUseInside;
  gUseInside = value;
  return previous;
}

int GDBSetWhollyWithin(int value) {
  const int previous = gWhollyWithin;
  gWhollyWithin = value;
  return previous;
}

int GDBSetUseBoundary(int value) {
  const int previous = gUseBoundary;
  gUseBoundary = value;
  return previous;
}

int GDBFindNearestVertex(GDBLayer_t* layer, int id, GDBVertex point) {
  int count = 0;
  const GDBVertex* v = layer ? GDBGetVerticesRef(layer, id, &count) : nullptr;
  if (!v || count <= 0) return -1;
  int best = 0;
  double bestD2 = Dist2(point, v[0]);
  for (int k = 1; k < count; ++k) {
    const double d2 = Dist2(point, v[k]);
    if (d2 < bestD2) {
      bestD2 = d2;
      best = k;
    }
  }
  return best;
}
