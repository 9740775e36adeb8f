// Line joining end to end within a tolerance, and the closure of lines
// whose ends nearly meet.
#include "base/vector/geometry/vctjoining.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/vector/findquery.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/lscgeometry.h"
#include "base/gdb/vector/quadtree.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/vector/geometry/vctprogress.h"

namespace {

GDBVertex* Joined(const GDBVertex* first, int nFirst, bool reverseFirst, const GDBVertex* second, int nSecond,
                  bool reverseSecond) {
  auto* out = static_cast<GDBVertex*>(malloc(sizeof(GDBVertex) * static_cast<size_t>(nFirst + nSecond)));
  for (int k = 0; k < nFirst; ++k) out[k] = first[reverseFirst ? nFirst - 1 - k : k];
  for (int k = 0; k < nSecond; ++k) out[nFirst + k] = second[reverseSecond ? nSecond - 1 - k : k];
  return out;
}

// FF, FL, LF, LL distances between the ends of two lines.
void EndDistances(const GDBVertex* p, int np, const GDBVertex* q, int nq, double d[4]) {
  d[0] = GetDistance(&p[0], &q[0]);
  d[1] = GetDistance(&p[0], &q[nq - 1]);
  d[2] = GetDistance(&p[np - 1], &q[0]);
  d[3] = GetDistance(&p[np - 1], &q[nq - 1]);
}

struct Vertices {
  GDBVertex* v = nullptr;
  int n = 0;
  Vertices(GDBLayer_t* layer, int id) { v = GDBGetVertices(layer, id, &n); }
  ~Vertices() { free(v); }
  Vertices(const Vertices&) = delete;
  Vertices& operator=(const Vertices&) = delete;
  bool ok() const { return v && n > 0; }
};

}  // namespace

GDBVertex* MGZJoinFF(const GDBVertex* p, int np, const GDBVertex* q, int nq) {
  return Joined(q, nq, true, p, np, false);
}
GDBVertex* MGZJoinFL(const GDBVertex* p, int np, const GDBVertex* q, int nq) {
  return Joined(q, nq, false, p, np, false);
}
GDBVertex* MGZJoinLF(const GDBVertex* p, int np, const GDBVertex* q, int nq) {
  return Joined(p, np, false, q, nq, false);
}
GDBVertex* MGZJoinLL(const GDBVertex* p, int np, const GDBVertex* q, int nq) {
  return Joined(p, np, false, q, nq, true);
}

int MGZJoin(GDBLayer_t* layer, int p, int q, int deleteSecond) {
  if (!layer) return 0;
  Vertices a(layer, p), b(layer, q);
  if (!a.ok() || !b.ok()) return 0;
  double d[4];
  EndDistances(a.v, a.n, b.v, b.n, d);
  int best = 0;
  for (int k = 1; k < 4; ++k)
    if (d[k] < d[best]) best = k;
  GDBVertex* (*const pairings[4])(const GDBVertex*, int, const GDBVertex*, int) = {MGZJoinFF, MGZJoinFL, MGZJoinLF,
                                                                                   MGZJoinLL};
  GDBVertex* joined = pairings[best](a.v, a.n, b.v, b.n);
  GDBSetVertices(layer, p, a.n + b.n, joined);
  free(joined);
  if (deleteSecond) GDBDeleteShape(layer, q);
  return 1;
}

int MGZReverse(GDBLayer_t* layer, int id) {
  if (!layer) return 0;
  Vertices a(layer, id);
  if (!a.ok()) return 0;
  for (int i = 0, j = a.n - 1; i < j; ++i, --j) std::swap(a.v[i], a.v[j]);
  GDBSetVertices(layer, id, a.n, a.v);
  return 1;
}

int MGZLast(GDBLayer_t* layer, int id, GDBVertex* point) {
  if (!layer || !point) return 0;
  Vertices a(layer, id);
  if (!a.ok()) return 0;
  point->x = a.v[a.n - 1].x, point->y = a.v[a.n - 1].y;
  return 1;
}

int* MGZRestrainToExtremities(GDBLayer_t* layer, int p, const int* candidates, int count, double tolerance,
                              const GDBVertex* point, int* kept, int sameRepCode) {
  *kept = 0;
  if (count < 1) return nullptr;
  auto* out = static_cast<int*>(malloc(sizeof(int) * static_cast<size_t>(count)));
  for (int k = 0; k < count; ++k) {
    const int c = candidates[k];
    if (c == p) continue;
    Vertices a(layer, c);
    if (!a.ok()) continue;
    if (GetDistance(&a.v[0], point) > tolerance && GetDistance(&a.v[a.n - 1], point) > tolerance) continue;
    if (sameRepCode && !HaveSameRepCode(layer, p, layer, c)) continue;
    out[(*kept)++] = c;
  }
  return out;
}

int MGZJoinTwoElem(GDBLayer_t* layer, int p, int q, double joinTolerance, double nearTolerance, int deleteSecond,
                   int* isNear) {
  *isNear = 0;
  if (!layer) return 0;
  Vertices a(layer, p), b(layer, q);
  if (!a.ok() || !b.ok()) return 0;
  double d[4];
  EndDistances(a.v, a.n, b.v, b.n, d);
  for (double x : d)
    if (x <= joinTolerance) return MGZJoin(layer, p, q, deleteSecond);
  for (double x : d)
    if (x <= nearTolerance) *isNear = 1;
  return 0;
}

int HaveSameAttribUsingField(GDBLayer_t* a, int idA, int fieldA, GDBLayer_t* b, int idB, int fieldB) {
  if (!a || !b || fieldA < 0 || fieldB < 0) return 0;
  if (!GDBGetShapeRef(a, idA) || !GDBGetShapeRef(b, idB)) return 0;
  const int type = GDBGetFieldType(a, fieldA);
  if (type == 0 || type != GDBGetFieldType(b, fieldB)) return 0;
  const GDBField* va = GDBGetFieldValue(a, idA, fieldA);
  const GDBField* vb = GDBGetFieldValue(b, idB, fieldB);
  if (!va || !vb) return 0;
  switch (type) {
    case GDB_FIELD_FLOAT:
      return va->f == vb->f;
    case GDB_FIELD_DOUBLE:
      return va->d == vb->d;
    case GDB_FIELD_STRING:
      return strcasecmp(va->s ? va->s : "", vb->s ? vb->s : "") == 0;
    case GDB_FIELD_INTEGER:
      return va->i == vb->i;
    default:
      return 0;
  }
}

int HaveSameRepCode(GDBLayer_t* a, int idA, GDBLayer_t* b, int idB) {
  if (!a || !b || !GDBGetShapeRef(a, idA) || !GDBGetShapeRef(b, idB)) return 0;
  const int fa = GDBGetSystemField(a, "REPCode"), fb = GDBGetSystemField(b, "REPCode");
  if (fa < 0 || fb < 0) return 0;
  const int type = GDBGetFieldType(a, fa);
  if (type != GDBGetFieldType(b, fb) || (type != GDB_FIELD_INTEGER && type != GDB_FIELD_STRING)) return 0;
  return HaveSameAttribUsingField(a, idA, fa, b, idB, fb);
}

int HaveSameAttribValue(GDBLayer_t* a, int idA, GDBLayer_t* b, int idB, const char* field) {
  if (!a || !b || !field || !GDBGetShapeRef(a, idA) || !GDBGetShapeRef(b, idB)) return 0;
  return HaveSameAttribUsingField(a, idA, GDBGetFieldIndex(a, field), b, idB, GDBGetFieldIndex(b, field));
}

void VCTJoining(GDBLayer_t* input, GDBLayer_t* output, double tolerance, double, const int* ids, int count,
                int sameRepCode, IMPProgressFunc progress, void* data) {
  if (!(tolerance > 0) || !input) return;
  progress = VCTOrDummy(progress);
  int total = GDBGetNumShapes(input);
  GDBLayer_t* work = input;
  if (output && output != input) {
    for (int id = GDBGetFirst(input); id != -1; id = GDBGetNext(input, id)) {
      GDBFatShape* fat = GDBGetFatShape(input, id);
      if (!fat) continue;
      const int made = GDBCreateShape(output, id);
      if (made != -1) GDBSetFatShape(output, made, fat, nullptr);
      GDBFatShapeFree(fat);
    }
    work = output;
  }
  std::vector<int> visit;
  const bool selection = ids && count > 0;
  if (selection) {
    visit.assign(ids, ids + count);
    total = count;
  } else {
    for (int id = GDBGetFirst(work); id != -1; id = GDBGetNext(work, id)) visit.push_back(id);
  }
  const bool ownQuadTree = work->psQuadTree == nullptr;
  if (ownQuadTree) GDBEnquadLayer(work);
  int done = 0;
  for (int id : visit) {
    ++done;
    VCTAdvance(progress, data, static_cast<double>(done) / std::max(total, 1), "Joinning");
    bool reversed = false;
    for (;;) {
      const GDBShape* shape = GDBGetShapeRef(work, id);
      if (!shape || !shape->pasVertices || shape->nVertices < 2) break;
      const GDBVertex end = shape->pasVertices[shape->nVertices - 1];
      int found = 0;
      int* near = GDBQueryLayer(work, &found, selection ? ids : nullptr, selection ? count : 0, GDB_SEARCH_RADIUS, &end,
                                tolerance);
      int kept = 0;
      int* candidates = MGZRestrainToExtremities(work, id, near, near ? found : 0, tolerance, &end, &kept, sameRepCode);
      free(near);
      const int only = kept == 1 ? candidates[0] : -1;
      free(candidates);
      if (only != -1) {
        MGZJoin(work, id, only, 1);
        continue;
      }
      if (reversed) break;
      MGZReverse(work, id);
      reversed = true;
    }
  }
  if (ownQuadTree) GDBDequadLayer(work);
}

int VCTCreateShapeIdList(GDBLayer_t* input, GDBLayer_t* output, int** ids, int* count) {
  const bool build = *ids == nullptr;
  std::vector<int> list;
  if (build) *count = 0;
  for (int id = GDBGetFirst(input); id != -1; id = GDBGetNext(input, id)) {
    int target = id;
    if (output != input) {
      target = GDBCreateShape(output, id);
      if (target == -1) continue;
      GDBShape* shape = GDBGetShape(input, id);
      if (shape) GDBSetShape(output, target, shape);
      GDBShapeFree(input, shape);
    }
    list.push_back(target);
  }
  if (!build) return 0;
  *count = static_cast<int>(list.size());
  *ids = static_cast<int*>(malloc(sizeof(int) * std::max<size_t>(list.size(), 1)));
  std::copy(list.begin(), list.end(), *ids);
  return 1;
}

namespace {

bool Same(const GDBVertex& a, const GDBVertex& b) { return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9; }

bool Apart(const GDBVertex& a, const GDBVertex& b) {
  return std::fabs(a.x - b.x) >= 1e-9 && std::fabs(a.y - b.y) >= 1e-9;
}

// The point the closing of an open line runs through.
GDBVertex ClosingPoint(const GDBVertex* v, int n, double tolerance) {
  const GDBVertex& f = v[0];
  const GDBVertex& l = v[n - 1];
  GDBVertex i{0, 0, 0};
  bool parallel = false;
  int within = GetIntersectioOfLines(&i, l, v[n - 2], f, v[1]);
  if (!within) {
    i = GDBVertex{1e300, 1e300, 0};
    within = GetIntersectioOfLines(&i, f, v[1], l, v[n - 2]);
    parallel = i.x == 1e300;
  }
  const GDBVertex m{(f.x + l.x) / 2, (f.y + l.y) / 2, f.z};
  const GDBVertex q{m.x - (l.y - f.y) / 4, m.y + (l.x - f.x) / 4, f.z};
  GDBVertex k = i;
  k.z = f.z;
  if (parallel || within || GetDistance(&i, &m) > tolerance) k = q;
  // A closing that would cut the line itself goes through the gap's middle.
  const double toL = GetDistance(&l, &k);
  for (int s = 0; s <= n - 3; ++s) {
    GDBVertex x{0, 0, 0};
    if (GetIntersectioOfLines(&x, l, k, v[s], v[s + 1]) && GetDistance(&l, &x) < toL && Apart(x, k)) return m;
  }
  const double toF = GetDistance(&f, &k);
  for (int j = n - 1; j >= 2; --j) {
    GDBVertex x{0, 0, 0};
    if (GetIntersectioOfLines(&x, f, k, v[j - 1], v[j]) && GetDistance(&f, &x) < toF && Apart(x, k)) return m;
  }
  return k;
}

}  // namespace

void VCTPolyClosure(GDBLayer_t* input, GDBLayer_t* output, const int* ids, int count, double tolerance, double,
                    int type, IMPProgressFunc progress, void* data) {
  progress = VCTOrDummy(progress);
  int* list = const_cast<int*>(ids);
  int n = count;
  const int built = VCTCreateShapeIdList(input, output, &list, &n);
  for (int k = 0; k < n; ++k) {
    VCTAdvance(progress, data, static_cast<double>(k) / n, "Smoothing");
    GDBShape* shape = GDBGetShape(output, list[k]);
    if (!shape || shape->nVertices < 2) {
      GDBShapeFree(output, shape);
      continue;
    }
    const int m = shape->nVertices;
    const GDBVertex f = shape->pasVertices[0], l = shape->pasVertices[m - 1];
    if (!Same(f, l) && GetDistance(&f, &l) <= tolerance && (type == 0 || type == 1)) {
      std::vector<GDBVertex> v(shape->pasVertices, shape->pasVertices + m);
      if (type == 1) v.push_back(ClosingPoint(shape->pasVertices, m, tolerance));
      v.push_back(f);
      GDBSetVertices(output, list[k], static_cast<int>(v.size()), v.data());
    }
    GDBShapeFree(output, shape);
  }
  if (built) free(list);
}
