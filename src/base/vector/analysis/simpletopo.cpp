// Topology-keeping line simplification: Douglas-Peucker splits that go on
// while a vertex of the line would change sides, narrowed by Melkman hulls;
// and its layer run over the rings of a topology's areas.
#include "base/vector/analysis/simpletopo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/topo/topoarea.h"
#include "base/gdb/topo/topocheck.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/vocabulary.h"
#include "base/vector/analysis/heldpolygon.h"

namespace {

struct Point {
  double x, y;
};

using Hull = std::deque<int>;

// The working state of one simplification: the points (the input's
// vertices last to first), the kept indices in order and each point's
// parity against the sub-chain it was last tested with.
struct Work {
  std::vector<Point> points;
  std::vector<int> kept;
  std::vector<int> parity;
  double tolerance = 0;
};
Work work;

const Point& P(int i) { return work.points[static_cast<size_t>(i)]; }

// True when c lies left of or on the line a -> b.
bool Orient(const Point& a, const Point& b, const Point& c) {
  return (a.y - c.y) * (b.x - c.x) <= (b.y - c.y) * (a.x - c.x);
}

// Crossings of the ray from p towards +x with the edge (a, b).
int Crosses(const Point& p, const Point& a, const Point& b) {
  const double ay = a.y - p.y, by = b.y - p.y;
  if ((ay > 0) == (by > 0)) return 0;
  const double ax = a.x - p.x, bx = b.x - p.x;
  return (ax * by - bx * ay) / (by - ay) > 0 ? 1 : 0;
}

// Odd crossings of the closed polygon of the given points.
bool InsidePolygon(const Point& p, const std::vector<Point>& polygon) {
  int count = 0;
  for (size_t k = 0; k < polygon.size(); ++k) count += Crosses(p, polygon[k], polygon[(k + 1) % polygon.size()]);
  return count % 2 == 1;
}

bool InsideHull(int p, const Hull& hull) {
  std::vector<Point> polygon;
  for (int i : hull) polygon.push_back(P(i));
  return InsidePolygon(P(p), polygon);
}

// The parity of p against the sub-chain [a, b] closed by its chord.
int Parity(int p, int a, int b) {
  int count = Crosses(P(p), P(b), P(a));
  for (int k = a; k < b; ++k) count += Crosses(P(p), P(k), P(k + 1));
  return count % 2;
}

// Melkman's hull of the simple polyline [a, b]; empty below three points.
Hull MakeHull(int a, int b) {
  Hull d;
  if (b - a < 2) return d;
  if (Orient(P(a), P(a + 1), P(a + 2)))
    d = {a + 2, a, a + 1, a + 2};
  else
    d = {a + 2, a + 1, a, a + 2};
  for (int i = a + 3; i <= b; ++i) {
    const Point& v = P(i);
    if (Orient(P(d[0]), P(d[1]), v) && Orient(P(d[d.size() - 2]), P(d.back()), v)) continue;
    while (d.size() > 2 && !Orient(P(d[0]), P(d[1]), v)) d.pop_front();
    d.push_front(i);
    while (d.size() > 2 && !Orient(P(d[d.size() - 2]), P(d.back()), v)) d.pop_back();
    d.push_back(i);
  }
  return d;
}

// The interior point of [a, b] farthest from the chord and its squared
// distance (-1 without one); a closed chain measures from its
// second-to-last point.
int Farthest(int a, int b, double* d2) {
  int end = b;
  if (P(b).x == P(a).x && P(b).y == P(a).y) end = b - 1;
  *d2 = -1;
  int best = -1;
  const Point& s = P(a);
  const Point& e = P(end);
  const double dx = e.x - s.x, dy = e.y - s.y, len2 = dx * dx + dy * dy;
  for (int k = a + 1; k < end; ++k) {
    const double px = P(k).x - s.x, py = P(k).y - s.y;
    double d;
    if (len2 > 0) {
      const double cross = dx * py - dy * px;
      d = cross * cross / len2;
    } else {
      d = px * px + py * py;
    }
    if (d > *d2) *d2 = d, best = k;
  }
  return best;
}

void Keep(int k) { work.kept.insert(std::upper_bound(work.kept.begin(), work.kept.end(), k), k); }

// The points of (from, to) inside the hull, each given its parity
// against [a, b].
std::vector<int> InsideOf(const Hull& hull, int from, int to, int a, int b) {
  std::vector<int> found;
  for (int p = from + 1; p < to; ++p)
    if (InsideHull(p, hull)) {
      work.parity[static_cast<size_t>(p)] = Parity(p, a, b);
      found.push_back(p);
    }
  return found;
}

void Split(int a, int b, const Hull& hull, const std::vector<int>& fresh, const std::vector<int>& inherited) {
  // Inherited points that cannot meet this sub-chain drop out.
  double minX = P(hull[0]).x, maxX = minX, minY = P(hull[0]).y, maxY = minY;
  for (int i : hull) {
    minX = std::min(minX, P(i).x), maxX = std::max(maxX, P(i).x);
    minY = std::min(minY, P(i).y), maxY = std::max(maxY, P(i).y);
  }
  const double margin = work.tolerance / 2;
  std::vector<int> combined;
  for (int p : inherited) {
    const Point& q = P(p);
    if (q.x > minX - margin && q.x < maxX + margin && q.y > minY - margin && q.y < maxY + margin && InsideHull(p, hull))
      combined.push_back(p);
  }
  combined.insert(combined.end(), fresh.begin(), fresh.end());
  int sum = 0;
  for (int p : combined) sum += work.parity[static_cast<size_t>(p)];
  double d2 = 0;
  const int k = Farthest(a, b, &d2);
  if (k < 0 || (sum == 0 && d2 <= work.tolerance * work.tolerance)) return;
  const Hull left = MakeHull(a, k), right = MakeHull(k, b);
  Keep(k);
  std::vector<int> freshLeft, freshRight;
  if (a + 1 < k && k + 1 < b) {
    freshLeft = InsideOf(left, k, b, a, k);
    freshRight = InsideOf(right, a, k, k, b);
  }
  // A point inside the triangle changes sides when the chord becomes two.
  const std::vector<Point> triangle = {P(a), P(b), P(k)};
  for (int p : combined)
    if (InsidePolygon(P(p), triangle)) work.parity[static_cast<size_t>(p)] ^= 1;
  if (a + 1 < k) Split(a, k, left, freshLeft, combined);
  if (k + 1 < b) Split(k, b, right, freshRight, combined);
}

// The kept points as vertices, in working order.
std::vector<GDBVertex> KeptVertices() {
  std::vector<GDBVertex> v;
  for (int k : work.kept) v.push_back(GDBVertex{P(k).x, P(k).y, 0});
  return v;
}

void Check(GDBLayer_t* layer) {
  static const double kTolerance = 1e-10;
  if (!GDBTopoConsistencyCheck(layer, 1, &kTolerance, nullptr, nullptr))
    printf("Error with <GDBTopoConsistencyCheck>\n");
}

// Simplifies the shape and adds its kept points to the target as an arc;
// the arcs are traced with their running number.
void AddSimplified(GDBShape* shape, double tolerance, GDBLayer_t* target, int* arcNumber) {
  GDBSimpleTopo(shape, 0, tolerance);
  const std::vector<GDBVertex> kept = KeptVertices();
  DebugOver(2, "%d\n", (*arcNumber)++);
  for (const GDBVertex& v : kept) DebugOver(2, "%f %f\n", v.x, v.y);
  DebugOver(2, "END\n");
  if (GDBAddTopoArc(target, static_cast<int>(kept.size()), kept.data()) == -1) printf("Problem with GDBAddTopoArc\n");
}

// Every ring of the polygon, simplified, as an arc of the target; the
// texts are the two modes' own.
void AddRings(GDBLayer_t* layer, const GDBHeldPolygon& polygon, int rings, double tolerance, GDBLayer_t* target,
              const char* ringText, int* arcNumber) {
  for (int r = 0; r < rings; ++r) {
    printf(ringText, r);
    GDBShape* ring = polygon.Ring(r);
    if (!ring) {
      printf("\nError with phRingShapes #:%d\n\n", r);
      continue;
    }
    AddSimplified(ring, tolerance, target, arcNumber);
    GDBShapeFree(layer, ring);
  }
}

// The arcs of the topology's layers linked again.
void Relink(GDBLayer_t* layer) {
  GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
  GDBGetTopoLayers(layer, &arcs, &nodes, &areas);
  GDBLinkTopoLayers(arcs, nodes, areas);
}

// Into a separate output, shape by shape.
GDBLayer_t* IntoOutput(GDBLayer_t* input, GDBLayer_t* output, double tolerance, int* arcNumber) {
  if (!(output->nFlags & GDB_LAYER_WRITABLE)) {
    DebugOver(2, "\tOutput layer was not editable\n");
    return nullptr;
  }
  GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
  const bool topo = GDBIsTopoLayer(output) != GDB_TOPO_NONE && GDBGetTopoLayers(output, &arcs, &nodes, &areas);
  // The input's fields go to the layer of its own role, so that an arc
  // layer given as the output gets no area fields.
  if (topo && areas) GDBCopyLayerStructure(input, areas);
  for (int id = GDBGetFirst(input); id != -1; id = GDBGetNext(input, id)) {
    GDBHeldPolygon polygon(input, id);
    if (!polygon.shape || polygon.shape->nVertices < 2) continue;
    const int rings = polygon.Rings();
    if (rings < 2) {
      printf("Treating the shape # %d\n", id);
      AddSimplified(polygon.shape, tolerance, output, arcNumber);
    } else {
      printf("Shape # %d has %d rings.\n", id, rings);
      AddRings(input, polygon, rings, tolerance, output, "Treating the ring # %d\n", arcNumber);
    }
    if (topo) GDBLinkTopoLayers(arcs, nodes, areas);
  }
  return output;
}

// A memory topology holding the simplified arcs until the input's own
// are gone; closed with its links.
struct Scratch {
  FILE* fp = nullptr;
  GDBLayer_t* arcs = nullptr;
  ~Scratch() {
    if (!fp) return;
    if (arcs && arcs->psTopo) GDBUnlinkTopoLayers(arcs);
    GDBClose(fp);
  }
  bool Make(GDBLayer_t* input) {
    fp = GDBCreate(GDB_FORMAT_MEMORY, input->pszName ? input->pszName : "", 512, 512, 0, 1, "");
    if (fp) arcs = GDBCreateTopoLayers(fp, "", 1, "", 1, "");
    GDBLayer_t *nodes = nullptr, *areas = nullptr;
    if (arcs && GDBGetTopoLayers(arcs, nullptr, &nodes, &areas) && areas) GDBCopyLayerStructure(input, areas);
    printf(arcs && GDBIsTopoLayerLinked(arcs) ? "Temp Layer linked\n" : "Temp Layer NOT linked\n");
    return arcs != nullptr;
  }
};

// In place: the simplified rings are gathered apart while the areas are
// deleted, then become the input topology's arcs.
GDBLayer_t* InPlace(GDBLayer_t* input, double tolerance, int* arcNumber) {
  if (!(input->nFlags & GDB_LAYER_WRITABLE)) {
    DebugOver(2, "\tInput layer was not editable\n");
    return nullptr;
  }
  Scratch scratch;
  Check(input);
  for (int id = GDBGetFirst(input), next = -1; id != -1; id = next) {
    next = GDBGetNext(input, id);
    Check(input);
    printf("treating hId :%d \n", id);
    GDBHeldPolygon polygon(input, id);
    if (!polygon.shape) {
      printf("phPolyShapes == NULL\n");
      continue;
    }
    if (polygon.shape->nVertices < 2) continue;
    if (!scratch.fp && !scratch.Make(input)) continue;
    const int rings = polygon.Rings();
    if (rings < 2) {
      printf("Number of vertices = %d\n", polygon.shape->nVertices);
      AddSimplified(polygon.shape, tolerance, scratch.arcs, arcNumber);
    } else {
      printf("number of ring: %d\n", rings);
      AddRings(input, polygon, rings, tolerance, scratch.arcs, "Treating ring #: %d\n", arcNumber);
    }
    GDBDeleteTopoShape(input, id);
    Relink(input);
  }
  if (!scratch.arcs) {
    DebugOver(2, "\tOutput layer is NULL\n");
    printf("Problem with GDBDeepCopy\n");
    return input;
  }
  // The gathered arcs, not their areas: an area with holes would join
  // its rings into one line.
  for (int id = GDBGetFirst(scratch.arcs); id != -1; id = GDBGetNext(scratch.arcs, id)) {
    int n = 0;
    GDBVertex* v = GDBGetVertices(scratch.arcs, id, &n);
    if (n <= 0 || GDBAddTopoArc(input, n, v) == -1) printf("Problem with GDBAddTopoArc\n");
    free(v);
  }
  GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
  GDBGetTopoLayers(input, &arcs, &nodes, &areas);
  printf(GDBLinkTopoLayers(arcs, nodes, areas) ? "GDBDeepCopy was a success\n" : "Problem with GDBDeepCopy\n");
  return input;
}

}  // namespace

void GDBSimpleTopo(GDBShape* shape, int, double tolerance) {
  if (!shape) {
    printf("Error with phPolyShape\n");
    return;
  }
  const int n = shape->nVertices;
  work.points.clear();
  work.kept.clear();
  work.tolerance = tolerance;
  for (int i = n - 1; i >= 0; --i) work.points.push_back(Point{shape->pasVertices[i].x, shape->pasVertices[i].y});
  work.parity.assign(static_cast<size_t>(n), 0);
  if (n < 1) return;
  work.kept.push_back(0);
  if (n > 1) work.kept.push_back(n - 1);
  double d2 = 0;
  const int k = Farthest(0, n - 1, &d2);
  if (k < 0 || tolerance * tolerance >= d2) return;
  Keep(k);
  Hull left, right;
  std::vector<int> inLeft, inRight;
  if (k >= 2) {
    left = MakeHull(0, k);
    if (k + 2 < n) inLeft = InsideOf(left, k, n - 1, 0, k);
  }
  if (k + 2 < n) {
    right = MakeHull(k, n - 1);
    if (k >= 2) inRight = InsideOf(right, 0, k, k, n - 1);
  }
  if (!left.empty()) Split(0, k, left, inLeft, {});
  if (!right.empty()) Split(k, n - 1, right, inRight, {});
}

GDBLayer_t* GDBSimpleLayerTopo(GDBLayer_t* input, int, int, GDBLayer_t* output, int, int, double tolerance) {
  if (!input) {
    DebugOver(2, "\tInput layer is NULL\n");
    return nullptr;
  }
  if (!GDBIsTopoLayerLinked(input)) {
    DebugOver(2, "\tInput topo layer is not linked\n");
    return nullptr;
  }
  GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
  if (!GDBGetTopoLayers(input, &arcs, &nodes, &areas) || !arcs || !nodes || !areas) {
    DebugOver(2, "\tInput topo layer does not have the proper layers\n");
    return nullptr;
  }
  int arcNumber = 0;
  GDBLayer_t* result =
      output ? IntoOutput(input, output, tolerance, &arcNumber) : InPlace(input, tolerance, &arcNumber);
  DebugOver(2, "END\n");
  return result;
}
