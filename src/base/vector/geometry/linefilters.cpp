// The thinning filters: the Douglas-Peucker selection (which also serves Buttenfield's), the anchor walk of the
// distance, segment and angle tolerances, and the run that writes the chosen lines, thinned, to the output layer.
#include "base/vector/geometry/linefilters.h"

#include <cmath>
#include <memory>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/lscgeometry.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/progress.h"

namespace {

// Distance from p to the whole line through a and b (not clipped to the
// segment); coinciding ends stand for the vertical line through a.
double PerpendicularDistance(const GDBVertex& p, const GDBVertex& a, const GDBVertex& b) {
  if (a.x == b.x && a.y == b.y) {
    GDBVertex below = a;
    below.y -= 1;
    GDBVertex foot = p;
    GetPointPerpendicularVector(&foot, &p, &a, &below);
    return GetDistance(&p, &foot);
  }
  GDBVertex foot = p;
  GetPointPerpendicularVector(&foot, &p, &a, &b);
  return GetDistance(&p, &foot);
}

// Drops the marked vertices, keeping the order; the new count.
int Compact(GDBVertex* v, int n, const std::vector<char>& removed) {
  int kept = 0;
  for (int i = 0; i < n; ++i)
    if (!removed[static_cast<size_t>(i)]) v[kept++] = v[i];
  return kept;
}

// The anchor walks along the kept vertices; a candidate goes when it is
// too close to the anchor by the kernel's measure. The last vertex, and
// the one before it when the measure looks ahead, never go.
template <typename Close>
int AnchorFilter(GDBVertex* v, int n, int lastCandidate, Close close) {
  std::vector<char> removed(static_cast<size_t>(n), 0);
  int anchor = 0;
  for (int i = 1; i <= lastCandidate; ++i) {
    if (close(v[anchor], v[i], v[i + 1]))
      removed[static_cast<size_t>(i)] = 1;
    else
      anchor = i;
  }
  return Compact(v, n, removed);
}

int DistanceKernel(GDBVertex* v, int n, double tolerance) {
  return AnchorFilter(v, n, n - 3, [tolerance](const GDBVertex& a, const GDBVertex& c, const GDBVertex& next) {
    return PerpendicularDistance(c, a, next) < tolerance;
  });
}

int SegmentKernel(GDBVertex* v, int n, double tolerance) {
  return AnchorFilter(v, n, n - 2, [tolerance](const GDBVertex& a, const GDBVertex& c, const GDBVertex&) {
    return GetDistance(&a, &c) < tolerance;
  });
}

// The change of direction at the candidate, signed (left positive).
int AngularKernel(GDBVertex* v, int n, double degrees) {
  double limit = std::fabs(degrees * M_PI / 180);
  return AnchorFilter(v, n, n - 3, [limit](const GDBVertex& a, const GDBVertex& c, const GDBVertex& next) {
    double ux = c.x - a.x, uy = c.y - a.y, wx = next.x - c.x, wy = next.y - c.y;
    return std::fabs(std::atan2(ux * wy - uy * wx, ux * wx + uy * wy)) < limit;
  });
}

struct FilterKind {
  int (*kernel)(GDBVertex*, int, double);
  int minVertices;
  bool selectionInCopy;  // in copy mode only the selected shapes are filtered
  bool sparseProgress;   // first shape, then every hundredth
  bool fat;              // shapes travel with their field definitions
};

struct FatOwner {
  void operator()(GDBFatShape* s) const { GDBFatShapeFree(s); }
};

void RunFilter(const FilterKind& kind, GDBLayer_t* input, GDBLayer_t* output, double tolerance, const int32_t* ids,
               int count, IMPProgressFunc progress, void* data) {
  if (!input) return;
  if (!progress) progress = IMPDummyProgress;
  bool copy = output && output != input;
  bool selected = ids && count > 0;
  std::vector<int> visit;
  if (!copy && selected)
    visit.assign(ids, ids + count);
  else
    for (int id = GDBGetFirst(input); id >= 0; id = GDBGetNext(input, id)) visit.push_back(id);
  int total = !copy && selected ? count : GDBGetNumShapes(input);
  if (total < 1) return;
  for (size_t k = 0; k < visit.size(); ++k) {
    if (!kind.sparseProgress || k % 100 == 0) {
      if (!progress(static_cast<double>(k + 1) / total, "Filtering", data))
        IMPError(3, IMP_ERROR, "%s", NLSLookup("@UserCancelled:User Cancelled"));
    }
    int id = visit[k];
    bool filter = !copy || !selected || !kind.selectionInCopy || IsInArray(id, ids, count);
    std::unique_ptr<GDBFatShape, FatOwner> fat(kind.fat ? GDBGetFatShape(input, id) : nullptr);
    GDBOwnedShape plain(input, kind.fat ? nullptr : GDBGetShape(input, id));
    GDBVertex* v = kind.fat ? (fat ? fat->pasVertices : nullptr) : (plain.shape ? plain.shape->pasVertices : nullptr);
    int32_t* n = kind.fat ? (fat ? &fat->nVertices : nullptr) : (plain.shape ? &plain.shape->nVertices : nullptr);
    if (!n) continue;
    int before = *n;
    if (filter && before >= kind.minVertices && v) *n = kind.kernel(v, before, tolerance);
    if (copy) {
      int created = GDBCreateShape(output, id);
      if (kind.fat)
        GDBSetFatShape(output, created, fat.get(), nullptr);
      else
        GDBSetShape(output, created, plain.shape);
    } else if (*n < before) {
      GDBSetVertices(input, id, *n, v);
    }
  }
}

}  // namespace

void VCTDouglas(GDBLayer_t* input, GDBLayer_t* output, double tolerance, const int32_t* ids, int count,
                IMPProgressFunc progress, void* data) {
  RunFilter({VCTDouglasVertexArray, 2, true, true, false}, input, output, tolerance, ids, count, progress, data);
}

// Keeps what the Douglas-Peucker selection keeps; only its frame differs.
void VCTButtenfield(GDBLayer_t* input, GDBLayer_t* output, double tolerance, const int32_t* ids, int count,
                    IMPProgressFunc progress, void* data) {
  RunFilter({VCTDouglasVertexArray, 3, false, false, true}, input, output, tolerance, ids, count, progress, data);
}

void VCTDistanceTolerance(GDBLayer_t* input, GDBLayer_t* output, double tolerance, const int32_t* ids, int count,
                          IMPProgressFunc progress, void* data) {
  RunFilter({DistanceKernel, 4, true, false, true}, input, output, tolerance, ids, count, progress, data);
}

void VCTSegmentTolerance(GDBLayer_t* input, GDBLayer_t* output, double tolerance, const int32_t* ids, int count,
                         IMPProgressFunc progress, void* data) {
  RunFilter({SegmentKernel, 3, true, false, true}, input, output, tolerance, ids, count, progress, data);
}

void VCTAngularTolerance(GDBLayer_t* input, GDBLayer_t* output, double tolerance, const int32_t* ids, int count,
                         IMPProgressFunc progress, void* data) {
  RunFilter({AngularKernel, 4, true, false, true}, input, output, tolerance, ids, count, progress, data);
}

int IsInArray(int32_t id, const int32_t* ids, int count) {
  for (int i = 0; ids && i < count; ++i)
    if (ids[i] == id) return 1;
  return 0;
}

int VCTDouglasVertexArray(GDBVertex* v, int n, double tolerance) {
  if (!v || n <= 2) return n;
  std::vector<int> stack{n - 1};
  std::vector<char> removed(static_cast<size_t>(n), 0);
  int start = 0, end = n - 1;
  // An explicit stack of segment ends: a spiral of a million vertices
  // nests as deep as it is long.
  while (true) {
    if (end - start >= 2) {
      int best = -1;
      double far = -1;
      for (int i = end - 1; i > start; --i) {
        double d = PerpendicularDistance(v[i], v[start], v[end]);
        if (d > far) far = d, best = i;
      }
      if (far > tolerance) {
        stack.push_back(best);
        end = best;
        continue;
      }
      for (int i = start + 1; i < end; ++i) removed[static_cast<size_t>(i)] = 1;
    }
    stack.pop_back();
    if (stack.empty()) break;
    start = end;
    end = stack.back();
  }
  return Compact(v, n, removed);
}
