#include "base/vector/geometry/linefilters.h"

#include <cmath>
#include <vector>

#include "base/gdb/vector/lscgeometry.h"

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

}  // namespace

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
  int kept = 0;
  for (int i = 0; i < n; ++i)
    if (!removed[static_cast<size_t>(i)]) v[kept++] = v[i];
  return kept;
}
