// Splitting lines at partition points: a point on a segment (its ends
// included) closes the piece there and starts the next one with it; the
// last segment of a line is never split.
#include "base/vector/analysis/formnet.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/vector/geometry/vclpoints.h"

namespace {

using Piece = std::vector<GDBVertex>;

// The pieces of one line split by one point; false past the limit.
bool SplitLine(const GDBVertex* v, int n, const GDBVertex& p, int limit, std::vector<Piece>& out) {
  out.assign(1, Piece());
  if (n == 0) return true;
  out[0].push_back(v[0]);
  for (int j = 1; j < n; ++j) {
    if (static_cast<int>(out.size()) - 1 >= limit) return false;
    if (j != n - 1 && VCLCollinear(v[j - 1], v[j], p) && VCLBetween(v[j - 1], v[j], p)) {
      out.back().push_back(p);
      out.push_back({p});
      if (v[j].x != p.x || v[j].y != p.y || v[j].z != p.z) out.back().push_back(v[j]);
    } else {
      out.back().push_back(v[j]);
    }
  }
  return static_cast<int>(out.size()) <= limit;
}

int Hand(const std::vector<Piece>& pieces, GDBVertex** arrays, int* counts) {
  for (size_t k = 0; k < pieces.size(); ++k) {
    const size_t bytes = sizeof(GDBVertex) * (pieces[k].empty() ? 1 : pieces[k].size());
    GDBVertex* block = static_cast<GDBVertex*>(std::realloc(arrays[k], bytes));
    if (!block) return -1;
    if (!pieces[k].empty()) std::memcpy(block, pieces[k].data(), sizeof(GDBVertex) * pieces[k].size());
    arrays[k] = block;
    counts[k] = static_cast<int>(pieces[k].size());
  }
  return static_cast<int>(pieces.size());
}

}  // namespace

int FNETShapeSplit(GDBVertex** pieces, int* counts, int limit, const GDBVertex* vertices, int n,
                   const GDBVertex& point) {
  std::vector<Piece> out;
  if (limit < 1 || !SplitLine(vertices, n, point, limit, out)) return -1;
  return Hand(out, pieces, counts);
}

int FNETBreakLineAtPoints(GDBVertex** pieces, int* counts, int limit, const GDBVertex* vertices, int n,
                          const GDBVertex* points, int m) {
  if (limit < 1) return -1;
  std::vector<Piece> current{Piece(vertices, vertices + n)};
  for (int k = 0; k < m; ++k) {
    std::vector<Piece> next, split;
    for (const Piece& piece : current) {
      if (!SplitLine(piece.data(), static_cast<int>(piece.size()), points[k], limit, split)) return -1;
      next.insert(next.end(), split.begin(), split.end());
      if (static_cast<int>(next.size()) > limit) return -1;
    }
    current.swap(next);
  }
  return Hand(current, pieces, counts);
}
