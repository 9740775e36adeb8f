// Line networks: splitting lines at partition points (a point on a
// segment, its ends included, closes the piece there and starts the next
// one with it; the last segment of a line is never split), joining lines
// of one attribute value end to end, noding lines where they cross, the
// order of two shapes' values, and the nodes at the arcs' ends.
#include "base/vector/analysis/formnet.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/topo/topobuild.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/findquery.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/quadtree.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/vector/geometry/vclclean.h"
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

// A line's value of the similar attribute, as its field type holds it.
struct Value {
  double number = 0;
  std::string text;
  std::vector<int32_t> list;  // the count, then the elements
};

struct Line {
  int id;
  Value value;
  Piece vertices;
};

Value ValueOf(const GDBField* field, int type) {
  Value v;
  if (!field) return v;
  if (type == GDB_FIELD_FLOAT) v.number = field->f;
  if (type == GDB_FIELD_DOUBLE) v.number = field->d;
  if (type == GDB_FIELD_INTEGER) v.number = field->i;
  if (type == GDB_FIELD_STRING && field->s) v.text = field->s;
  if (type == GDB_FIELD_COUNTED_INT && field->l && field->l[0] >= 0)
    v.list.assign(field->l, field->l + field->l[0] + 1);
  return v;
}

// Numbers by value, text byte for byte; counted lists as soon as their
// counts or the elements at one same position agree; other types never.
bool Similar(const Value& a, const Value& b, int type) {
  switch (type) {
    case GDB_FIELD_FLOAT:
    case GDB_FIELD_DOUBLE:
    case GDB_FIELD_INTEGER:
      return a.number == b.number;
    case GDB_FIELD_STRING:
      return a.text == b.text;
    case GDB_FIELD_COUNTED_INT:
      for (size_t k = 0; k < std::min(a.list.size(), b.list.size()); ++k)
        if (a.list[k] == b.list[k]) return true;
      return false;
    default:
      return false;
  }
}

void CheckProgress(IMPProgressFunc progress, void* data, double fraction) {
  if (progress && !progress(fraction, "Joining lines", data))
    IMPError(3, IMP_ERROR, "%s", NLSLookup("@UserCancelled:User Cancelled"));
}

// The line meeting the line's end at a point where exactly two line ends
// similar to it lie (its own included), other than the line itself; -1
// when none.
int Partner(const std::map<EndKey, std::vector<size_t>>& ends, const std::vector<Line>& lines, int type,
            const GDBVertex& at, size_t self) {
  const auto found = ends.find(KeyOf(at));
  if (found == ends.end()) return -1;
  std::vector<size_t> similar;
  for (size_t k : found->second)
    if (k == self || Similar(lines[self].value, lines[k].value, type)) similar.push_back(k);
  if (similar.size() != 2) return -1;
  const size_t other = similar[0] == self ? similar[1] : similar[0];
  return other == self ? -1 : static_cast<int>(other);
}

}  // namespace

void FNETJoinSimilarLines(FormNetParams_t* params, IMPProgressFunc progress, void* data) {
  GDBLayer_t* source = params->lines;
  GDBLayer_t* scratch = params->work;
  if (!source || !scratch) IMPError(-1, IMP_ERROR, "The line network has no line or scratch layer.\n");
  const int field = GDBGetFieldIndex(source, params->similarAttribute);
  if (field < 0) IMPError(-1, IMP_ERROR, "Field %s not found in the line layer.\n", params->similarAttribute);
  const int type = GDBGetFieldType(source, field);
  std::vector<Line> lines;
  for (int id = GDBGetFirst(source); id != -1; id = GDBGetNext(source, id)) {
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(source, id, &count);
    if (count < 2) continue;
    const Piece vertices(v, v + count);
    lines.push_back({id, ValueOf(GDBGetFieldValue(source, id, field), type), vertices});
  }
  std::map<EndKey, std::vector<size_t>> ends;
  for (size_t k = 0; k < lines.size(); ++k) {
    ends[KeyOf(lines[k].vertices.front())].push_back(k);
    ends[KeyOf(lines[k].vertices.back())].push_back(k);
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
        const int next = Partner(ends, lines, type, chain.back(), last);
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
  if (!params->arcs || !params->nodes) return 0;
  return GDBCreateNodes(params->arcs, params->nodes, progress, data) > 0;
}

void FNETIntersectLines(GDBLayer_t* lines, GDBLayer_t* output, IMPProgressFunc progress, void* data) {
  if (!lines || !output) return;
  CVCLNodeTable table;
  CVCLShapeProps props;
  props.m_outputLayer = output;
  table.StreamIn(lines, props, progress, data);
  VCLIntersect(table, progress, data);
  // Pieces are joined again only where they come from one source line.
  VCLOutput(table, progress, data, VCLCompareLayerAndID, VCLCompareShapeID);
}

void FNETBreakLinesAtParitionPoints(FormNetParams_t* params, IMPProgressFunc progress, void* data) {
  (void)progress;
  (void)data;
  GDBLayer_t* work = params->work;
  GDBLayer_t* points = params->points;
  if (!work || !points) return;
  GDBEnquadLayer(work);
  // Break points of each line found, in the order the points came.
  std::map<int, Piece> breaks;
  for (int id = GDBGetFirst(points); id != -1; id = GDBGetNext(points, id)) {
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(points, id, &count);
    const Piece vertices(v, v + count);
    for (const GDBVertex& p : vertices) {
      int found = 0;
      double distance = 0;
      int* ids = GDBQueryLayer(work, &found, nullptr, 0, GDB_SEARCH_NEAREST_DISTANCE, &p, &distance);
      for (int k = 0; k < found; ++k) breaks[ids[k]].push_back(p);
      std::free(ids);
    }
  }
  constexpr int kPieceLimit = 1000;
  std::vector<GDBVertex*> arrays(kPieceLimit, nullptr);
  std::vector<int> counts(kPieceLimit, 0);
  for (const auto& entry : breaks) {
    int n = 0;
    GDBVertex* v = GDBGetVertices(work, entry.first, &n);
    const int pieces = FNETBreakLineAtPoints(arrays.data(), counts.data(), kPieceLimit, v, n, entry.second.data(),
                                             static_cast<int>(entry.second.size()));
    std::free(v);
    if (pieces < 2) continue;
    // The pieces keep the broken line's record.
    GDBShape* shape = GDBGetShape(work, entry.first);
    GDBDeleteShape(work, entry.first);
    for (int k = 0; k < pieces; ++k) {
      const int made = GDBCreateShape(work, -1);
      if (made == -1) continue;
      if (shape) GDBSetShape(work, made, shape);
      GDBSetVertices(work, made, counts[static_cast<size_t>(k)], arrays[static_cast<size_t>(k)]);
    }
    GDBShapeFree(work, shape);
  }
  for (GDBVertex* a : arrays) std::free(a);
  GDBSyncLayer(work);
}

namespace {

// Both shapes of a comparison, read as copies and freed together.
class ShapePair {
 public:
  ShapePair(GDBLayer_t* layer, int a, int b) : layer_(layer), a_(GDBGetShape(layer, a)), b_(GDBGetShape(layer, b)) {}
  ~ShapePair() {
    GDBShapeFree(layer_, a_);
    GDBShapeFree(layer_, b_);
  }
  ShapePair(const ShapePair&) = delete;
  ShapePair& operator=(const ShapePair&) = delete;
  const GDBField* A(int field) const { return a_ ? GDBGetFieldValueQuickly(layer_, a_, field) : nullptr; }
  const GDBField* B(int field) const { return b_ ? GDBGetFieldValueQuickly(layer_, b_, field) : nullptr; }

 private:
  GDBLayer_t* layer_;
  GDBShape* a_;
  GDBShape* b_;
};

}  // namespace

int FNETAttributeCompare(GDBLayer_t* layer, int a, int b, int field) {
  const ShapePair pair(layer, a, b);
  const GDBField* x = pair.A(field);
  const GDBField* y = pair.B(field);
  if (!x || !y) return 0;
  switch (GDBGetFieldType(layer, field)) {
    case GDB_FIELD_FLOAT:
      return x->f < y->f;
    case GDB_FIELD_DOUBLE:
      return x->d < y->d;
    case GDB_FIELD_INTEGER:
      return x->i < y->i;
    case GDB_FIELD_STRING:
      return std::strcmp(x->s ? x->s : "", y->s ? y->s : "") < 0;
    case GDB_FIELD_COUNTED_INT: {
      if (!x->l || !y->l) return 0;
      const int32_t held = std::min(x->l[0], y->l[0]);
      if (x->l[0] < y->l[0]) return 1;
      for (int32_t k = 1; k <= held; ++k)
        if (x->l[k] < y->l[k]) return 1;
      return 0;
    }
    default:
      return 0;
  }
}
