// Line networks: splitting lines at partition points (a point on a
// segment, its ends included, closes the piece there and starts the next
// one with it; the last segment of a line is never split), joining lines
// of one attribute value end to end, and the nodes at the arcs' ends.
#include "base/vector/analysis/formnet.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/topo/topobuild.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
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

namespace {

// An end point as an exact key: lines meet only where their ends are equal.
using EndKey = std::pair<double, double>;
EndKey KeyOf(const GDBVertex& v) { return {v.x, v.y}; }

struct Line {
  int id;
  std::string value;
  Piece vertices;
};

void CheckProgress(IMPProgressFunc progress, void* data, double fraction) {
  if (progress && !progress(fraction, "Joining lines", data))
    IMPError(3, IMP_ERROR, "%s", NLSLookup("@UserCancelled:User Cancelled"));
}

// The line of the list meeting the end at a point where exactly two line
// ends of the value lie, other than the line itself; -1 when none.
int Partner(const std::map<std::pair<std::string, EndKey>, std::vector<size_t>>& ends, const Line& line,
            const GDBVertex& at, size_t self) {
  const auto found = ends.find({line.value, KeyOf(at)});
  if (found == ends.end() || found->second.size() != 2) return -1;
  const size_t other = found->second[0] == self ? found->second[1] : found->second[0];
  return other == self ? -1 : static_cast<int>(other);
}

}  // namespace

void FNETJoinSimilarLines(FormNetParams_t* params, IMPProgressFunc progress, void* data) {
  GDBLayer_t* source = params->psLineLayer;
  GDBLayer_t* scratch = params->psScratchLayer;
  if (!source || !scratch) IMPError(-1, IMP_ERROR, "The line network has no line or scratch layer.\n");
  const int field = GDBGetFieldIndex(source, params->szSimilarAttribute);
  if (field < 0) IMPError(-1, IMP_ERROR, "Field %s not found in the line layer.\n", params->szSimilarAttribute);
  std::vector<Line> lines;
  for (int id = GDBGetFirst(source); id != -1; id = GDBGetNext(source, id)) {
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(source, id, &count);
    if (count < 2) continue;
    const char* text = GDBGetTextFromAnyField(source, GDBGetFieldValue(source, id, field), field);
    lines.push_back({id, text ? text : "", Piece(v, v + count)});
  }
  std::map<std::pair<std::string, EndKey>, std::vector<size_t>> ends;
  for (size_t k = 0; k < lines.size(); ++k) {
    ends[{lines[k].value, KeyOf(lines[k].vertices.front())}].push_back(k);
    ends[{lines[k].value, KeyOf(lines[k].vertices.back())}].push_back(k);
  }
  std::vector<bool> used(lines.size(), false);
  for (size_t k = 0; k < lines.size(); ++k) {
    if (used[k]) continue;
    CheckProgress(progress, data, lines.empty() ? 1.0 : static_cast<double>(k) / lines.size());
    used[k] = true;
    Piece chain = lines[k].vertices;
    // Grows the chain at its back, then (reversed) at its front.
    for (int side = 0; side < 2; ++side) {
      size_t last = k;
      for (;;) {
        const int next = Partner(ends, lines[last], chain.back(), last);
        if (next < 0 || used[static_cast<size_t>(next)]) break;
        const size_t n = static_cast<size_t>(next);
        used[n] = true;
        Piece piece = lines[n].vertices;
        if (KeyOf(piece.front()) != KeyOf(chain.back())) std::reverse(piece.begin(), piece.end());
        chain.insert(chain.end(), piece.begin() + 1, piece.end());
        last = n;
      }
      std::reverse(chain.begin(), chain.end());
    }
    GDBShape* shape = GDBGetShape(source, lines[k].id);
    const int made = GDBCreateShape(scratch, -1);
    if (shape && made != -1) {
      GDBSetShape(scratch, made, shape);
      GDBSetVertices(scratch, made, static_cast<int>(chain.size()), chain.data());
    }
    GDBShapeFree(source, shape);
  }
  GDBSyncLayer(scratch);
}

int FNETCreateNodesForLineLayers(FormNetParams_t* params, IMPProgressFunc progress, void* data) {
  if (!params->psArcLayer || !params->psNodeLayer) return 0;
  return GDBCreateNodes(params->psArcLayer, params->psNodeLayer, progress, data) > 0;
}
