// Arc comparison within a distance, the mean of two arcs, and the joins of two lines at their nearest ends (with an
// optional flag distance), the search of arcs near a vertex, and an arc's last vertex and reversal.
#include "base/vector/geometry/arcjoin.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/gdb/vector/lscgeometry.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/heap.h"
#include "base/vector/geometry/segments.h"

namespace {

using VertexCopy = std::unique_ptr<GDBVertex, HeapFree>;

// Forces the count to 0 when no array comes back, so callers need only test the count before
// touching the vertices. The returned pointer owns the array and frees it when it goes out of
// scope.
VertexCopy ReadVertices(GDBLayer_t* layer, int id, int* count) {
  *count = 0;
  VertexCopy v(GDBGetVertices(layer, id, count));
  if (!v) *count = 0;
  return v;
}

double PointToSegment(const GDBVertex& p, const GDBVertex& a, const GDBVertex& b, double t) {
  return GetPointSegmentDistance(p.x, p.y, a.x, a.y, b.x, b.y, t);
}

double ArcLength(const GDBVertex* v, int count) {
  double length = 0;
  for (int i = 0; i + 1 < count; ++i) length += GetDistance(&v[i], &v[i + 1]);
  return length;
}

GDBVertex Midpoint(const GDBVertex& p, const GDBVertex& q) { return GDBVertex{(p.x + q.x) / 2, (p.y + q.y) / 2, 0}; }

// Two lines of a layer read whole, with their four end distances: A
// first-B first, A first-B last, A last-B first, A last-B last.
struct LinePair {
  VertexCopy a, b;
  int na = 0, nb = 0;
  double d[4] = {0, 0, 0, 0};
  bool Read(GDBLayer_t* layer, int ia, int ib) {
    a = ReadVertices(layer, ia, &na);
    b = ReadVertices(layer, ib, &nb);
    // A line of one vertex passes: its first and last vertex are then the same, and the distances
    // below pair up equal.
    if (na < 1 || nb < 1) return false;
    d[0] = GetDistance(&a.get()[0], &b.get()[0]);
    d[1] = GetDistance(&a.get()[0], &b.get()[nb - 1]);
    d[2] = GetDistance(&a.get()[na - 1], &b.get()[0]);
    d[3] = GetDistance(&a.get()[na - 1], &b.get()[nb - 1]);
    return true;
  }
};

}  // namespace

int IsArcDuplicateAlmost(const GDBVertex* a, int countA, const GDBVertex* b, int countB, double d, double t) {
  if (!a || !b || countA <= 1 || countB <= 1) return 0;
  int step, start;
  // The end of B that lies near A's start fixes the walking direction for both passes below.
  if (GetDistance(&a[0], &b[0]) < d) {
    step = 1, start = 0;
  } else if (GetDistance(&a[0], &b[countB - 1]) < d) {
    step = -1, start = countB - 1;
  } else {
    return 0;
  }
  // A's vertices along B's segments, never going back on B.
  const int last = step > 0 ? countB - 1 : 0;
  int j = start;
  for (int i = 1; i < countA; ++i) {
    // The same segment of B is tried again for the next vertex of A, so several vertices may lie
    // along one segment. The negated test also moves on when the distance is not a number.
    // Reaching the last vertex leaves no segment to try.
    while (!(PointToSegment(a[i], b[j], b[j + step], t) < d)) {
      j += step;
      if (j == last) return 0;
    }
  }
  // B's vertices along A's segments.
  j = step > 0 ? 1 : countB - 2;
  // B's starting vertex was already matched by the end test, so this begins one further on. Only a
  // miss advances k. With three vertices walked backwards, j goes 1, 0, -1, and stepping off B
  // means every vertex was matched.
  for (int k = 0; k < countA - 1;) {
    if (PointToSegment(b[j], a[k], a[k + 1], t) < d) {
      j += step;
      if (j >= countB || j < 0) return 1;
    } else {
      ++k;
    }
  }
  return 0;
}

// Vertices are paired by their share of each arc's length, start with start, so both arcs must
// already run the same way; nothing here turns one round.
GDBVertex* GetMeanArc(const GDBVertex* a, int countA, const GDBVertex* b, int countB, int* count) {
  if (count) *count = 0;
  if (!count || !a || !b || countA < 2 || countB < 2) return nullptr;
  const double lengthA = ArcLength(a, countA), lengthB = ArcLength(b, countB);
  // A zero length would give a zero resampling step below.
  if (!(lengthA > 0) || !(lengthB > 0)) return nullptr;
  // Arcs of 3 and 5 vertices give n = 10: two ends set directly and eight points between, each arc
  // being stepped at a ninth of its own length.
  const int n = 2 * (countA > countB ? countA : countB);
  GDBVertex* mean = static_cast<GDBVertex*>(std::calloc(static_cast<size_t>(n), sizeof(GDBVertex)));
  if (!mean) return nullptr;
  GDBVertex* ra = nullptr;
  GDBVertex* rb = nullptr;
  const int na = GetIntervalPoints(a, countA, lengthA / (n - 1), &ra);
  const int nb = GetIntervalPoints(b, countB, lengthB / (n - 1), &rb);
  mean[0] = Midpoint(a[0], b[0]);
  mean[n - 1] = Midpoint(a[countA - 1], b[countB - 1]);
  // Rounding may lose the last resampled point before an arc's end: the
  // end itself stands in for it.
  for (int k = 1; k < n - 1; ++k) {
    // The resampled points begin one step after the arc's start, so mean vertex k takes entry k -
    // 1.
    const GDBVertex& p = k <= na ? ra[k - 1] : a[countA - 1];
    const GDBVertex& q = k <= nb ? rb[k - 1] : b[countB - 1];
    mean[k] = Midpoint(p, q);
  }
  std::free(ra);
  std::free(rb);
  *count = n;
  return mean;
}

int JoinArcsAtNearestEnds(GDBLayer_t* layer, int a, int b, int deleteB) {
  LinePair lines;
  if (!layer || !lines.Read(layer, a, b)) return 0;
  const double* d = lines.d;
  const int na = lines.na, nb = lines.nb;
  GDBVertex* const va = lines.a.get();
  GDBVertex* const vb = lines.b.get();
  int nearest = 0;
  // The strict comparison lets the earlier pair win a tie. For A (0,0)-(10,0) and B (10,1)-(20,0)
  // the distances are about 10.05, 20, 1 and 10, so pair 2 is chosen and B follows A unturned.
  for (int i = 1; i < 4; ++i)
    if (d[i] < d[nearest]) nearest = i;
  // Where B goes and whether it is turned round, for each pair of ends.
  const bool bFirst = nearest < 2, bReversed = nearest == 0 || nearest == 3;
  // Two firsts or two lasts meeting would make the lines run against each other, so B is turned; A
  // always keeps its direction. The array turned is the one read into the pair, not the layer's
  // shape b.
  if (bReversed) LSCReverseArrayOfVertices(vb, nb);
  std::vector<GDBVertex> joined;
  joined.reserve(static_cast<size_t>(na) + static_cast<size_t>(nb));
  const GDBVertex* first = bFirst ? vb : va;
  const GDBVertex* second = bFirst ? va : vb;
  joined.insert(joined.end(), first, first + (bFirst ? nb : na));
  joined.insert(joined.end(), second, second + (bFirst ? na : nb));
  GDBSetVertices(layer, a, static_cast<int>(joined.size()), joined.data());
  if (deleteB) GDBDeleteShape(layer, b);
  return 1;
}

int JoinArcsIfNear(GDBLayer_t* layer, int a, int b, double joinDistance, double flagDistance, int deleteB, int* flag) {
  if (!layer) return 0;
  if (flag) *flag = 0;
  LinePair lines;
  if (!lines.Read(layer, a, b)) return 0;
  bool near = false, flagged = false;
  // Both limits are inclusive. With a join distance of 1 and a flag distance of 5, a closest pair
  // 3 apart sets the flag and joins nothing.
  for (double e : lines.d) {
    near = near || e <= joinDistance;
    flagged = flagged || e <= flagDistance;
  }
  if (!near) {
    if (flag && flagged) *flag = 1;
    return 0;
  }
  // The flag stays 0 on this path. The lines are read afresh there, and the pair joined is the
  // nearest one, which is within the join distance if any pair is.
  return JoinArcsAtNearestEnds(layer, a, b, deleteB);
}

int* FindArcsNearVertex(GDBLayer_t* layer, int skip, const int* ids, int count, double d, const GDBVertex* vertex,
                        int* found) {
  if (found) *found = 0;
  if (!layer || !ids || !vertex || !found || count < 1) return nullptr;
  std::vector<int> near;
  for (int i = 0; i < count; ++i) {
    if (ids[i] == skip) continue;
    int n;
    VertexCopy v = ReadVertices(layer, ids[i], &n);
    if (n < 1) continue;
    // One test covers both ends, so a line with both ends near is added once per listing; an id
    // listed twice is reported twice, in list order.
    if (GetDistance(&v.get()[0], vertex) <= d || GetDistance(&v.get()[n - 1], vertex) <= d) near.push_back(ids[i]);
  }
  if (near.empty()) return nullptr;
  // Allocated with malloc, so the caller must release it with free. The count is set only after
  // this succeeds, so a null result goes with a count of 0.
  int* result = static_cast<int*>(std::malloc(near.size() * sizeof(int)));
  if (!result) return nullptr;
  for (size_t i = 0; i < near.size(); ++i) result[i] = near[i];
  *found = static_cast<int>(near.size());
  return result;
}

int GetArcLastVertex(GDBLayer_t* layer, int id, GDBVertex* out) {
  if (!layer || !out) return 0;
  int n;
  VertexCopy v = ReadVertices(layer, id, &n);
  // On failure out is left untouched.
  if (n < 1) return 0;
  out->x = v.get()[n - 1].x;
  out->y = v.get()[n - 1].y;
  return 1;
}

int ReverseArcVertices(GDBLayer_t* layer, int id) {
  if (!layer) return 0;
  int n;
  VertexCopy v = ReadVertices(layer, id, &n);
  if (n < 1) return 0;
  // The reversal happens in the array read here; the layer's shape changes only through the write
  // that follows.
  LSCReverseArrayOfVertices(v.get(), n);
  GDBSetVertices(layer, id, n, v.get());
  return 1;
}
