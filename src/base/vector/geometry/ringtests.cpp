// The ring tests: even-odd placement of points, crossings of shape edges, the relation of two rings found by cutting
// each edge where the other boundary meets it and placing the pieces' middles, and shape normalisation.
#include "base/vector/geometry/ringtests.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/gdb/topo/topoedit.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layergeometry.h"
#include "base/gdb/vector/rings.h"
#include "base/vector/geometry/ringorder.h"
#include "base/vector/geometry/segments.h"

namespace {

struct Box {
  double minX, minY, maxX, maxY;
  bool Holds(double x, double y) const { return x >= minX && x <= maxX && y >= minY && y <= maxY; }
};

// Needs at least one vertex, as the box starts from v[0].
Box Extents(const GDBVertex* v, int n) {
  Box b{v[0].x, v[0].y, v[0].x, v[0].y};
  for (int i = 1; i < n; ++i) {
    b.minX = std::min(b.minX, v[i].x), b.maxX = std::max(b.maxX, v[i].x);
    b.minY = std::min(b.minY, v[i].y), b.maxY = std::max(b.maxY, v[i].y);
  }
  return b;
}

// Even-odd over the closed rings of the shape; onBoundary is the answer
// for a point on a ring.
int InRings(const GDBLayer_t* layer, double px, double py, const GDBShape* shape, const int32_t* list, int onBoundary) {
  if (!shape || !shape->pasVertices || shape->nVertices <= 3) return 0;
  // The box spans the vertices of all rings, so a point outside it is in none of them and the ray
  // counts can be skipped.
  if (!Extents(shape->pasVertices, shape->nVertices).Holds(px, py)) return 0;
  int rings = GDBGetRingCount(layer, shape, list), total = 0;
  for (int ring = 0; ring < rings; ++ring) {
    int first = 0, last = 0;
    if (!GDBGetRingInfo(layer, shape, ring, &first, &last, list)) break;
    const GDBVertex* r = shape->pasVertices + first;
    int n = last - first + 1;
    // A ring that is open or has fewer than four vertices encloses nothing here and adds no
    // crossings.
    if (n < 4 || r[0].x != r[n - 1].x || r[0].y != r[n - 1].y) continue;
    int c = GDBRingRayCrossings(px, py, r, n);
    // A negative count marks a point on the ring, which settles the answer whatever the other
    // rings would add.
    if (c < 0) return onBoundary;
    total += c;
  }
  // The parity is taken over the sum, so holes need no flag: a point in a hole with one crossing
  // of the outer ring and one of the hole totals 2 and is outside.
  return total % 2;
}

// Every step between successive vertices of one against every step of the
// other, the ring boundaries inside the arrays included.
bool AnySegmentsCross(const GDBShape* a, const GDBShape* b, double t) {
  const GDBVertex *u = a->pasVertices, *v = b->pasVertices;
  double x, y;
  for (int i = 0; i + 1 < a->nVertices; ++i)
    for (int j = 0; j + 1 < b->nVertices; ++j)
      if (GetSegmentCrossing(u[i].x, u[i].y, u[i + 1].x, u[i + 1].y, v[j].x, v[j].y, v[j + 1].x, v[j + 1].y, &x, &y, t))
        return true;
  return false;
}

// Borrows the vertices without owning them, so a view must not be freed. The const is cast away
// just to fit the struct; use views for reading.
GDBShape View(const GDBVertex* v, int n) { return GDBShape{const_cast<GDBVertex*>(v), n, nullptr}; }

}  // namespace

void GetShapeExtents(const GDBShape* shape, double* minX, double* minY, double* maxX, double* maxY) {
  Box b = Extents(shape->pasVertices, shape->nVertices);
  *minX = b.minX, *minY = b.minY, *maxX = b.maxX, *maxY = b.maxY;
}

// Answers 0 outside, 1 inside and 2 on the boundary. The relation counts use these values as array
// indices, so they must not change. All vertices are taken as one ring.
int GetPointRingStatus(double px, double py, const GDBShape* ring) {
  if (!ring || !ring->pasVertices || ring->nVertices < 1) return 0;
  if (!Extents(ring->pasVertices, ring->nVertices).Holds(px, py)) return 0;
  int c = GDBRingRayCrossings(px, py, ring->pasVertices, ring->nVertices);
  return c < 0 ? 2 : c % 2;
}

// A point on any ring, a hole's included, counts as in the shape; IsPointInsideShape gives 0 for
// the same point.
int IsPointInShape(GDBLayer_t* layer, double px, double py, const GDBShape* shape, double /*t*/) {
  return InRings(layer, px, py, shape, nullptr, 1);
}

int IsPointInsideShape(GDBLayer_t* layer, double px, double py, const GDBShape* shape) {
  return InRings(layer, px, py, shape, nullptr, 0);
}

int IsPointInsideVertexRings(double px, double py, const GDBVertex* vertices, int count, const int32_t* ringStarts) {
  GDBShape view = View(vertices, count);
  return InRings(nullptr, px, py, &view, ringStarts, 0);
}

namespace {

// Vertices alone cannot tell rings that share stretches of boundary from
// rings that overlap there (two squares half over each other), nor see a
// ring's edge leave a non-convex ring between two inside vertices. So every
// edge is also cut where the other ring's boundary meets it, and the middle
// of each piece is placed as well.
void CountEdgePieces(const GDBShape* of, const GDBShape* other, double t, int count[3]) {
  const GDBVertex *u = of->pasVertices, *w = other->pasVertices;
  std::vector<double> cuts;
  for (int i = 0; i + 1 < of->nVertices; ++i) {
    const GDBVertex &p = u[i], &q = u[i + 1];
    double dx = q.x - p.x, dy = q.y - p.y, len2 = dx * dx + dy * dy;
    // A zero-length edge has no middle to place and would make the divisions by len2 fail.
    if (!(len2 > 0)) continue;
    cuts.assign({0.0, 1.0});
    for (int j = 0; j + 1 < other->nVertices; ++j) {
      // Cuts are stored as fractions of the edge from p to q. On an edge from (0, 0) to (10, 0), a
      // vertex at (4, 0) gives 40 / 100 = 0.4, and the middles placed later lie at 0.2 and 0.7.
      if (IsPointOnSegmentExact(w[j].x, w[j].y, p.x, p.y, q.x, q.y))
        cuts.push_back(((w[j].x - p.x) * dx + (w[j].y - p.y) * dy) / len2);
      double x, y;
      if (GetSegmentCrossing(p.x, p.y, q.x, q.y, w[j].x, w[j].y, w[j + 1].x, w[j + 1].y, &x, &y, t))
        cuts.push_back(((x - p.x) * dx + (y - p.y) * dy) / len2);
    }
    std::sort(cuts.begin(), cuts.end());
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
      // The same meeting point may be found both as a vertex and as a crossing; the sliver between
      // such cuts would be placed by rounding alone.
      if (!(cuts[k + 1] - cuts[k] > 1e-12)) continue;
      double f = (cuts[k] + cuts[k + 1]) / 2;
      ++count[GetPointRingStatus(p.x + f * dx, p.y + f * dy, other)];
    }
  }
}

// Row 0 counts points of A against B, row 1 points of B against A. 7 is overlap, 11 and 10 are A
// inside B without and with contact, 9 and 8 the same for B inside A, 6 is contact from outside
// and 12 the same boundary. 0 leaves the case open, as when all points of both lie outside without
// contact.
int RelationFromCounts(const int count[2][3]) {
  int oA = count[0][0], iA = count[0][1], bA = count[0][2];
  int oB = count[1][0], iB = count[1][1], bB = count[1][2];
  if ((iA > 0 && oA > 0) || (iB > 0 && oB > 0)) return 7;
  if (bA == 0 && oA == 0 && iB == 0 && bB == 0) return 11;
  if (bA == 0 && iA == 0 && bB == 0 && oB == 0) return 9;
  if (iA == 0 && iB == 0 && oA > 0 && oB > 0 && bA + bB > 0) return 6;
  if (oA == 0 && iB == 0 && oB > 0 && bA + bB > 0) return 10;
  if (oB == 0 && iA == 0 && oA > 0 && bA + bB > 0) return 8;
  if (iA == 0 && oA == 0 && iB == 0 && oB == 0) return 12;
  return 0;
}

}  // namespace

// Places the vertices first and the edge pieces after, adding both to the same counts. Squares
// spanning x 0 to 2 and 1 to 3, both y 0 to 2, look like mere contact (6) by vertices, but the
// middle (2, 1) of the first one's right edge is inside the second, which makes it 7.
int Get2ShapesRelation(GDBLayer_t* /*layer*/, GDBShape* a, GDBShape* b, double t) {
  int nA = a ? a->nVertices : 0, nB = b ? b->nVertices : 0;
  if (nA == 1) return 1;
  if (nB == 1) return 2;
  if (!IsClosedRingShape(a)) return 3;
  if (!IsClosedRingShape(b)) return 4;
  int count[2][3] = {};  // outside, inside, on the boundary
  const GDBShape* shapes[2] = {a, b};
  for (int s = 0; s < 2; ++s) {
    const GDBShape* of = shapes[s];
    // Stops before the closing vertex, which repeats the first and would be counted twice.
    for (int i = 0; i + 1 < of->nVertices; ++i)
      ++count[s][GetPointRingStatus(of->pasVertices[i].x, of->pasVertices[i].y, shapes[1 - s])];
    if (count[s][0] > 0 && count[s][1] > 0) return 7;
  }
  int code = RelationFromCounts(count);
  // Two bars crossing like a plus sign have every vertex outside the other, so only an edge test
  // tells them (7) from separate rings (5).
  if (code == 0) return AnySegmentsCross(a, b, t) ? 7 : 5;
  for (int s = 0; s < 2; ++s) CountEdgePieces(shapes[s], shapes[1 - s], t, count[s]);
  code = RelationFromCounts(count);
  return code ? code : 7;
}

// Builds a new shape, which the caller owns, and turns the rings as GDBMakeVerticesOrder does.
// Rings are added in the order they are popped, holes before the ring around them, so ring numbers
// can differ from the input's. An open ring is added unturned.
GDBShape* NormalizeShape(GDBLayer_t* layer, GDBShape* shape, double /*t*/) {
  GDBShape* out = GDBShapeAlloc(layer);
  RingNestNode* forest = BuildRingNestingTree(layer, shape, nullptr);
  while (forest) {
    int odd = 0;
    int index = PopRingNestingTree(&forest, &odd);
    GDBShape* ring = GDBGetRing(layer, shape, index, nullptr);
    if (!ring) continue;
    if (IsClosedRingShape(ring) && (GDBIsRingClockwise(ring->pasVertices, ring->nVertices) != 0) == (odd != 0))
      ReverseVertexRange(ring->pasVertices, 0, ring->nVertices - 1);
    GDBAddRingToShape(layer, out, ring->pasVertices, ring->nVertices);
    GDBShapeFree(layer, ring);
  }
  return out;
}

int DoShapeEdgesCross(const GDBShape* a, const GDBShape* b, double t) {
  if (!a || !b || a->nVertices < 1 || b->nVertices < 1) return 0;
  Box p = Extents(a->pasVertices, a->nVertices), q = Extents(b->pasVertices, b->nVertices);
  // Boxes that just touch are not rejected, so edges meeting at the border still get the full
  // test.
  if (p.minX > q.maxX || p.maxX < q.minX || p.minY > q.maxY || p.maxY < q.minY) return 0;
  return AnySegmentsCross(a, b, t) ? 1 : 0;
}

int DoesShapeTouchPolygon(const GDBShape* line, const GDBShape* polygon, const int32_t* ringStarts, double t) {
  if (DoShapeEdgesCross(line, polygon, t)) return 1;
  // With no edge crossing, the line is taken to lie wholly on one side of the boundary, so its
  // first vertex answers for all of it.
  if (!line || line->nVertices < 1) return 0;
  return IsPointInVertexRings(line->pasVertices[0].x, line->pasVertices[0].y, polygon->pasVertices, polygon->nVertices,
                              ringStarts, t);
}

int DoesRectTouchPolygon(GDBLayer_t* layer, const GDBShape* polygon, const int32_t* ringStarts, double xmin,
                         double ymin, double xmax, double ymax) {
  double t = GDBGetLayerTolerance(layer);
  const double corners[4][2] = {{xmin, ymin}, {xmin, ymax}, {xmax, ymin}, {xmax, ymax}};
  // A corner in the polygon covers a rectangle lying wholly inside it, where no polygon edge comes
  // near; the remaining cases are left to the polyline test below.
  for (const auto& c : corners)
    if (IsPointInVertexRings(c[0], c[1], polygon->pasVertices, polygon->nVertices, ringStarts, t)) return 1;
  return DoesPolylineCrossRect(polygon->pasVertices, polygon->nVertices, xmin, ymin, xmax, ymax);
}

// Answers whether b lies within a, judged by vertices: each of b's must be strictly inside a, and
// none of a's may be in b. The second loop rejects a hole of a that sits inside b, which the first
// cannot notice.
int IsRingWithinRing(const GDBVertex* a, int nA, const int32_t* aStarts, const GDBVertex* b, int nB,
                     const int32_t* bStarts, double t) {
  for (int i = 0; i + 1 < nB; ++i)
    if (!IsPointInsideVertexRings(b[i].x, b[i].y, a, nA, aStarts)) return 0;
  for (int i = 0; i + 1 < nA; ++i)
    if (IsPointInVertexRings(a[i].x, a[i].y, b, nB, bStarts, t)) return 0;
  return 1;
}

int DoShapesShareVertex(const GDBShape* first, const GDBShape* second) {
  if (!first || !second) return 0;
  // Exact keys: vertices a hair apart are different vertices.
  std::vector<std::pair<double, double>> keys;
  // A negative count cast to size_t would ask for an enormous reservation, hence the floor of 0.
  keys.reserve(static_cast<size_t>(std::max(first->nVertices, 0)));
  for (int i = 0; i < first->nVertices; ++i) keys.emplace_back(first->pasVertices[i].x, first->pasVertices[i].y);
  std::sort(keys.begin(), keys.end());
  // Each lookup is a binary search in the sorted keys, which avoids comparing every pair of
  // vertices.
  for (int i = 0; i < second->nVertices; ++i)
    if (std::binary_search(keys.begin(), keys.end(),
                           std::make_pair(second->pasVertices[i].x, second->pasVertices[i].y)))
      return 1;
  return 0;
}
