// The sweep over every segment with live segments kept in bands of y, the classification of crossings, touches and
// overlaps, noding that cuts each line at its points, and snap rounding through a grid of hot cells.
#include "base/vector/analysis/intersections.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/vector/geometry/segments.h"

namespace {

[[noreturn]] void Cancelled() {
  IMPError(3, IMP_ERROR, "%s", NLSLookup("@UserCancelled:User Cancelled"));
  std::abort();
}

void Advance(IMPProgressFunc progress, void* data, double fraction, const char* message) {
  if (!progress(fraction, message, data)) Cancelled();
}

// One shape read from a layer; its segments point into the copy.
struct ShapeLine {
  GDBLayer_t* layer;
  int layerIndex;
  int id;
  std::unique_ptr<GDBVertex, HeapFree> vertices;
  int count;
};

struct Collection {
  std::vector<ShapeLine> shapes;
  std::deque<CLineSegment> segments;  // stable addresses
  std::vector<const CLineSegment*> pointers;
  std::vector<GDBLayer_t*> layers;
  int LayerIndex(const GDBLayer_t* layer) const {
    return static_cast<int>(std::find(layers.begin(), layers.end(), layer) - layers.begin());
  }
};

// Reads every shape of the usable layers and makes a segment of every pair
// of successive distinct vertices.
void CollectSegments(Collection& c, GDBLayer_t** layers, int count, IMPProgressFunc progress, void* data) {
  for (int l = 0; l < count; ++l) {
    GDBLayer_t* layer = layers ? layers[l] : nullptr;
    if (!layer || !(layer->nFlags & (GDB_LAYER_WRITABLE | GDB_LAYER_MODIFIED))) continue;
    if (std::find(c.layers.begin(), c.layers.end(), layer) != c.layers.end()) continue;
    c.layers.push_back(layer);
    const int total = GDBGetNumShapes(layer);
    int k = 0;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id), ++k) {
      Advance(progress, data, total > 0 ? static_cast<double>(k) / total : 0.0, "Reading shapes");
      int n = 0;
      GDBVertex* v = GDBGetVertices(layer, id, &n);
      c.shapes.push_back(ShapeLine{layer, static_cast<int>(c.layers.size()) - 1, id,
                                   std::unique_ptr<GDBVertex, HeapFree>(v), v ? n : 0});
      // A repeated vertex makes no segment; the next one starts at the
      // vertex it repeats, so that successive segments share an end.
      for (int i = 1, before = 0; i < n; ++i) {
        if (std::fabs(v[i].x - v[before].x) < 1e-9 && std::fabs(v[i].y - v[before].y) < 1e-9) continue;
        c.segments.emplace_back(layer, id, i, &v[before], &v[i]);
        before = i;
      }
    }
  }
  c.pointers.reserve(c.segments.size());
  for (const CLineSegment& s : c.segments) c.pointers.push_back(&s);
}

bool OnSegment(const CLineSegment* s, const GDBVertex* p) {
  return PlaneSweepCollinear(s->start, s->end, p) && PlaneSweepBetween(s->start, s->end, p);
}

void Record(std::vector<CIntersection>& out, const CLineSegment* s, const GDBVertex& p) {
  out.push_back(CIntersection{p.x, p.y, 0.0, s->layer, s->shapeId, s->vertexIndex, s->id});
}

// The meeting points of two segments, the one with the smaller id first.
// A touch or an overlap records every end point of either segment that
// lies on the other, on both: the other line is cut there, and a line
// whose inner vertex it is is cut there as well.
// Successive segments of one line meet at their common vertex, which is no
// meeting point; it is passed as shared.
void Classify(std::vector<CIntersection>& out, const CLineSegment* p, const CLineSegment* q, const GDBVertex* shared) {
  GDBVertex at{};
  const char code = PlaneSweepSegSegInt(p->start, p->end, q->start, q->end, &at);
  if (code == '0') return;
  auto both = [&](const GDBVertex& point) {
    if (shared && PlaneSweepSamePoint(shared, &point)) return;
    Record(out, p, point);
    Record(out, q, point);
  };
  if (code == '1') {
    both(at);
    return;
  }
  for (const GDBVertex* e : {q->start, q->end})
    if (OnSegment(p, e)) both(*e);
  for (const GDBVertex* e : {p->start, p->end})
    if (OnSegment(q, e)) both(*e);
}

// The vertex two segments of one line have in common, or null.
const GDBVertex* SharedVertex(const CLineSegment* a, const CLineSegment* b) {
  if (a->start == b->start || a->start == b->end) return a->start;
  if (a->end == b->start || a->end == b->end) return a->end;
  return nullptr;
}

bool SameShape(const CLineSegment* a, const CLineSegment* b) {
  return a->layer == b->layer && a->shapeId == b->shapeId;
}

// The live segments of the sweep in bands of y, so that a new segment is
// tested only against those whose y range can meet its own. A segment is
// listed in every band its range covers, one covering too many bands in a
// list of wide ones that every new segment scans; a wide new segment scans
// all live ones. A pair is tested in the lowest band both lie in, so once.
// Removal only marks; the lists are compacted as they are scanned.
class Active {
 public:
  explicit Active(const std::vector<const CLineSegment*>& segments) {
    double low = 0.0, high = 0.0, spans = 0.0;
    bool first = true;
    for (const CLineSegment* s : segments) {
      const double a = std::min(s->start->y, s->end->y), b = std::max(s->start->y, s->end->y);
      low = first ? a : std::min(low, a);
      high = first ? b : std::max(high, b);
      spans += b - a;
      first = false;
    }
    low_ = low;
    const double mean = segments.empty() ? 0.0 : spans / static_cast<double>(segments.size());
    height_ = std::max({2.0 * mean, (high - low) / 1e9, 1e-300});
  }
  // The segments the new one is to be tested against.
  template <typename F>
  void Candidates(const CLineSegment* s, F&& test) {
    const Entry n = Make(s);
    auto meets = [&](const Entry& e) { return !(e.high < n.low || e.low > n.high); };
    if (n.wide) {
      Scan(all_, [&](const Entry& e) {
        if (meets(e)) test(e.segment);
      });
      return;
    }
    Scan(wide_, [&](const Entry& e) {
      if (meets(e)) test(e.segment);
    });
    for (int64_t b = n.first; b <= n.last; ++b) {
      auto at = bands_.find(b);
      if (at == bands_.end()) continue;
      Scan(at->second, [&](const Entry& e) {
        if (b == std::max(n.first, e.first) && meets(e)) test(e.segment);
      });
    }
  }
  void Add(const CLineSegment* s) {
    const uint32_t index = static_cast<uint32_t>(entries_.size());
    entries_.push_back(Make(s));
    position_[s] = index;
    const Entry& e = entries_.back();
    all_.push_back(index);
    if (e.wide)
      wide_.push_back(index);
    else
      for (int64_t b = e.first; b <= e.last; ++b) bands_[b].push_back(index);
    ++live_;
  }
  void Remove(const CLineSegment* s) {
    auto at = position_.find(s);
    if (at == position_.end()) return;
    entries_[at->second].dead = true;
    position_.erase(at);
    --live_;
    if (all_.size() > 64 && all_.size() > 2 * live_) Compact(all_);
  }

 private:
  struct Entry {
    const CLineSegment* segment;
    double low, high;
    int64_t first, last;
    bool wide;
    bool dead;
  };
  static constexpr int64_t kMostBands = 64;

  int64_t Band(double y) const {
    const double b = std::floor((y - low_) / height_);
    return static_cast<int64_t>(std::max(-4e18, std::min(4e18, b)));
  }
  Entry Make(const CLineSegment* s) const {
    const double low = std::min(s->start->y, s->end->y) - 1e-9, high = std::max(s->start->y, s->end->y) + 1e-9;
    const int64_t first = Band(low), last = Band(high);
    return Entry{s, low, high, first, last, last - first >= kMostBands, false};
  }
  template <typename F>
  void Scan(std::vector<uint32_t>& list, F&& visit) {
    for (size_t i = 0; i < list.size();) {
      const Entry& e = entries_[list[i]];
      if (e.dead) {
        list[i] = list.back();
        list.pop_back();
        continue;
      }
      visit(e);
      ++i;
    }
  }
  void Compact(std::vector<uint32_t>& list) {
    size_t kept = 0;
    for (uint32_t i : list)
      if (!entries_[i].dead) list[kept++] = i;
    list.resize(kept);
  }

  double low_ = 0.0;
  double height_ = 1.0;
  std::vector<Entry> entries_;
  std::unordered_map<const CLineSegment*, uint32_t> position_;
  std::unordered_map<int64_t, std::vector<uint32_t>> bands_;
  std::vector<uint32_t> wide_;
  std::vector<uint32_t> all_;
  size_t live_ = 0;
};

void TraceIntersection(const CIntersection& i) {
  DebugOver(1, " %f, %f on shape %d after vertex %d\n", i.x, i.y, i.shapeId, i.vertexIndex);
}

// The distance along the segment's direction from the vertex before it.
double DistanceFrom(const GDBVertex& from, double x, double y) { return std::hypot(x - from.x, y - from.y); }

// Appends a vertex unless it repeats the last one.
void AppendPoint(std::vector<GDBVertex>& piece, const GDBVertex& v) {
  if (!piece.empty() && PlaneSweepSamePoint(&piece.back(), &v)) return;
  piece.push_back(v);
}

// The pieces of one shape cut at its intersections (sorted along the
// line), z 0 everywhere; pieces that shrink to one point are dropped.
std::vector<std::vector<GDBVertex>> CutShape(const GDBVertex* v, int n, const CIntersection* cuts, size_t count) {
  std::vector<std::vector<GDBVertex>> pieces;
  std::vector<GDBVertex> piece;
  auto flat = [](double x, double y) { return GDBVertex{x, y, 0.0}; };
  piece.push_back(flat(v[0].x, v[0].y));
  int q = 1;
  for (size_t k = 0; k < count; ++k) {
    const int g = std::min(cuts[k].vertexIndex, n - 1);
    for (; q < g; ++q) AppendPoint(piece, flat(v[q].x, v[q].y));
    const GDBVertex x = flat(cuts[k].x, cuts[k].y);
    AppendPoint(piece, x);
    if (piece.size() >= 2) pieces.push_back(std::move(piece));
    piece.assign(1, x);
  }
  for (; q < n; ++q) AppendPoint(piece, flat(v[q].x, v[q].y));
  if (piece.size() >= 2) pieces.push_back(std::move(piece));
  return pieces;
}

void WriteNewShape(GDBLayer_t* layer, const std::vector<GDBVertex>& piece, const GDBField* record) {
  const int id = GDBCreateShape(layer, -1);
  if (id == -1) return;
  GDBSetVertices(layer, id, static_cast<int>(piece.size()), piece.data());
  if (record) GDBSetRecord(layer, id, record);
}

struct RecordOwner {
  GDBLayer_t* layer;
  GDBField* record;
  ~RecordOwner() {
    if (record) GDBRecordFree(layer, record);
  }
};

void IntersectLayers(GDBLayer_t** layers, int count, IMPProgressFunc progress, void* data) {
  if (!progress) progress = IMPDummyProgress;
  Collection c;
  CollectSegments(c, layers, count, progress, data);
  std::vector<CIntersection> found;
  ComputeAllIntersections(found, c.pointers, progress, data);
  if (found.empty()) return;
  // The intersections of one shape together, in order along the shape: by
  // segment, then by distance from the vertex before it (equal at 13 digits
  // counting as equal).
  std::unordered_map<const GDBLayer_t*, std::unordered_map<int, const ShapeLine*>> byId;
  for (const ShapeLine& s : c.shapes) byId[s.layer][s.id] = &s;
  struct Keyed {
    int layerIndex;
    int shapeId;
    int vertexIndex;
    double distance;
    CIntersection cut;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(found.size());
  for (const CIntersection& i : found) {
    const ShapeLine* s = byId[i.layer][i.shapeId];
    const GDBVertex& before = s->vertices.get()[i.vertexIndex - 1];
    keyed.push_back(Keyed{c.LayerIndex(i.layer), i.shapeId, i.vertexIndex, DistanceFrom(before, i.x, i.y), i});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.layerIndex != b.layerIndex) return a.layerIndex < b.layerIndex;
    if (a.shapeId != b.shapeId) return a.shapeId < b.shapeId;
    if (a.vertexIndex != b.vertexIndex) return a.vertexIndex < b.vertexIndex;
    return PlaneSweepKey(a.distance) < PlaneSweepKey(b.distance);
  });
  if (DebugMode > 1)
    for (const Keyed& k : keyed) TraceIntersection(k.cut);
  std::vector<CIntersection> cuts;
  for (size_t from = 0; from < keyed.size();) {
    size_t to = from;
    cuts.clear();
    GDBLayer_t* layer = c.layers[static_cast<size_t>(keyed[from].layerIndex)];
    const ShapeLine* s = byId[layer][keyed[from].shapeId];
    const GDBVertex *first = s->vertices.get(), *last = first + s->count - 1;
    while (to < keyed.size() && keyed[to].layerIndex == keyed[from].layerIndex &&
           keyed[to].shapeId == keyed[from].shapeId) {
      // A meeting at the line's own first or last vertex cuts nothing off:
      // a line only touched there is left as it is.
      const GDBVertex x{keyed[to].cut.x, keyed[to].cut.y, 0.0};
      if (!PlaneSweepSamePoint(&x, first) && !PlaneSweepSamePoint(&x, last)) cuts.push_back(keyed[to].cut);
      ++to;
    }
    from = to;
    if (cuts.empty()) continue;
    auto pieces = CutShape(s->vertices.get(), s->count, cuts.data(), cuts.size());
    if (pieces.empty()) continue;
    RecordOwner record{layer, GDBGetRecord(layer, s->id)};
    GDBSetVertices(layer, s->id, static_cast<int>(pieces[0].size()), pieces[0].data());
    for (size_t p = 1; p < pieces.size(); ++p) WriteNewShape(layer, pieces[p], record.record);
  }
}

// ---- snap rounding ----

struct Cell {
  int64_t ix, iy;
  bool operator==(const Cell& o) const { return ix == o.ix && iy == o.iy; }
};
struct CellHash {
  size_t operator()(const Cell& c) const {
    return std::hash<int64_t>()(c.ix * 0x9E3779B97F4A7C15LL) ^ std::hash<int64_t>()(c.iy + 0x632BE59BD9B4E019LL);
  }
};

struct HotCell {
  GDBVertex maker;  // the first point, in sweep order, that fell in the cell
  bool kept = false;
};

struct Grid {
  double size;
  double inset;
  Cell Of(double x, double y) const {
    return Cell{static_cast<int64_t>(std::floor(x / size)), static_cast<int64_t>(std::floor(y / size))};
  }
  GDBVertex Centre(const Cell& c) const {
    return GDBVertex{size * (static_cast<double>(c.ix) + 0.5), size * (static_cast<double>(c.iy) + 0.5), 0.0};
  }
  // Whether the segment meets the cell shrunk by the inset.
  bool Crosses(const CLineSegment* s, const Cell& c) const {
    const double x0 = size * static_cast<double>(c.ix) + inset, x1 = size * static_cast<double>(c.ix + 1) - inset;
    const double y0 = size * static_cast<double>(c.iy) + inset, y1 = size * static_cast<double>(c.iy + 1) - inset;
    double t0 = 0.0, t1 = 1.0;
    const double dx = s->end->x - s->start->x, dy = s->end->y - s->start->y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {s->start->x - x0, x1 - s->start->x, s->start->y - y0, y1 - s->start->y};
    for (int i = 0; i < 4; ++i) {
      if (p[i] == 0.0) {
        if (q[i] < 0.0) return false;
        continue;
      }
      const double r = q[i] / p[i];
      if (p[i] < 0.0)
        t0 = std::max(t0, r);
      else
        t1 = std::min(t1, r);
      if (t0 > t1) return false;
    }
    return true;
  }
  // Every cell of this grid within one cell of the segment's stretch over
  // each grid column, column by column, so that no cell it touches is
  // missed.
  template <typename F>
  void CellsAlong(const CLineSegment* s, F&& visit) const {
    const double xlo = std::min(s->start->x, s->end->x), xhi = std::max(s->start->x, s->end->x);
    const double dx = s->end->x - s->start->x, dy = s->end->y - s->start->y;
    const int64_t first = static_cast<int64_t>(std::floor(xlo / size)) - 1;
    const int64_t last = static_cast<int64_t>(std::floor(xhi / size)) + 1;
    for (int64_t ix = first; ix <= last; ++ix) {
      double ya = s->start->y, yb = s->end->y;
      if (dx != 0.0) {
        const double xa = std::min(xhi, std::max(xlo, size * static_cast<double>(ix)));
        const double xb = std::max(xlo, std::min(xhi, size * static_cast<double>(ix + 1)));
        ya = s->start->y + dy * (xa - s->start->x) / dx;
        yb = s->start->y + dy * (xb - s->start->x) / dx;
      }
      const int64_t lo = static_cast<int64_t>(std::floor(std::min(ya, yb) / size)) - 1;
      const int64_t hi = static_cast<int64_t>(std::floor(std::max(ya, yb) / size)) + 1;
      for (int64_t iy = lo; iy <= hi; ++iy) visit(Cell{ix, iy});
    }
  }
};

void MergeLayers(GDBLayer_t** layers, int count, double tolerance, IMPProgressFunc progress, void* data) {
  if (!progress) progress = IMPDummyProgress;
  if (!(tolerance > 0.0) || !std::isfinite(tolerance)) return;
  Collection c;
  CollectSegments(c, layers, count, progress, data);
  std::vector<CIntersection> found;
  ComputeAllIntersections(found, c.pointers, progress, data);
  const Grid grid{tolerance, std::min(0.001, tolerance * 0.25)};

  // Candidate cells: those of every vertex and every crossing.
  std::unordered_map<Cell, HotCell, CellHash> hot;
  auto offer = [&](const GDBVertex& p) {
    auto [at, fresh] = hot.try_emplace(grid.Of(p.x, p.y));
    if (fresh || PlaneSweepPointLess(&p, &at->second.maker)) at->second.maker = p;
  };
  for (const CLineSegment* s : c.pointers) {
    offer(*s->start);
    offer(*s->end);
  }
  for (const CIntersection& i : found) offer(GDBVertex{i.x, i.y, 0.0});

  // The segments through each candidate; a cell is kept when one of them
  // neither starts nor ends at the point that made it.
  // The candidates are found through buckets about one segment long, so
  // that neither a small tolerance on long segments nor a large one costs
  // a walk over many empty cells.
  double lengths = 0.0;
  for (const CLineSegment* s : c.pointers) lengths += std::hypot(s->end->x - s->start->x, s->end->y - s->start->y);
  const double mean = c.pointers.empty() ? 0.0 : lengths / static_cast<double>(c.pointers.size());
  const Grid coarse{std::max(tolerance, mean), 0.0};
  std::unordered_map<Cell, std::vector<Cell>, CellHash> buckets;
  for (const auto& candidate : hot) {
    const GDBVertex m = grid.Centre(candidate.first);
    buckets[coarse.Of(m.x, m.y)].push_back(candidate.first);
  }
  std::unordered_map<const CLineSegment*, std::vector<Cell>> through;
  const double total = static_cast<double>(std::max<size_t>(c.pointers.size(), 1));
  size_t done = 0;
  for (const CLineSegment* s : c.pointers) {
    Advance(progress, data, static_cast<double>(done++) / total, "Merging shapes");
    coarse.CellsAlong(s, [&](const Cell& bucket) {
      auto in = buckets.find(bucket);
      if (in == buckets.end()) return;
      for (const Cell& cell : in->second) {
        if (!grid.Crosses(s, cell)) continue;
        HotCell& h = hot[cell];
        through[s].push_back(cell);
        const GDBVertex& m = h.maker;
        const bool incident = (s->start->x == m.x && s->start->y == m.y) || (s->end->x == m.x && s->end->y == m.y);
        if (!incident) h.kept = true;
      }
    });
  }

  // Each shape rebuilt: its vertices in kept cells become the centres, and
  // between two vertices the centres of the kept cells its segment passes,
  // in order of their distance from the earlier vertex.
  std::unordered_map<const GDBLayer_t*, std::unordered_map<int, std::vector<const CLineSegment*>>> segmentsOf;
  for (const CLineSegment* s : c.pointers) {
    auto at = through.find(s);
    if (at == through.end()) continue;
    for (const Cell& cell : at->second)
      if (hot[cell].kept) {
        segmentsOf[s->layer][s->shapeId].push_back(s);
        break;
      }
  }
  auto snapped = [&](const GDBVertex& v) {
    auto at = hot.find(grid.Of(v.x, v.y));
    return at != hot.end() && at->second.kept ? grid.Centre(at->first) : v;
  };
  for (const ShapeLine& shape : c.shapes) {
    auto layerAt = segmentsOf.find(shape.layer);
    if (layerAt == segmentsOf.end() || !layerAt->second.count(shape.id)) continue;
    std::map<int, const CLineSegment*> bySegment;
    for (const CLineSegment* s : layerAt->second[shape.id]) bySegment[s->vertexIndex] = s;
    const GDBVertex* v = shape.vertices.get();
    std::vector<GDBVertex> out;
    auto append = [&](const GDBVertex& p) {
      if (out.empty() || out.back().x != p.x || out.back().y != p.y) out.push_back(p);
    };
    append(snapped(v[0]));
    for (int g = 1; g < shape.count; ++g) {
      auto at = bySegment.find(g);
      if (at != bySegment.end()) {
        std::vector<std::pair<double, GDBVertex>> centres;
        for (const Cell& cell : through[at->second])
          if (hot[cell].kept) {
            const GDBVertex m = grid.Centre(cell);
            centres.emplace_back(DistanceFrom(v[g - 1], m.x, m.y), m);
          }
        std::stable_sort(centres.begin(), centres.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& m : centres) append(m.second);
      }
      append(snapped(v[g]));
    }
    GDBSetVertices(shape.layer, shape.id, static_cast<int>(out.size()), out.data());
  }
}

}  // namespace

void ComputeAllIntersections(std::vector<CIntersection>& out, const std::vector<const CLineSegment*>& segments,
                             IMPProgressFunc progress, void* data) {
  out.clear();
  if (!progress) progress = IMPDummyProgress;
  CEventQueue queue;
  std::vector<const CLineSegment*> swept;
  for (const CLineSegment* s : segments) {
    if (!s || PlaneSweepSamePoint(s->start, s->end)) continue;
    if (!std::isfinite(s->start->x) || !std::isfinite(s->start->y) || !std::isfinite(s->end->x) ||
        !std::isfinite(s->end->y))
      continue;
    CLineSegment* m = const_cast<CLineSegment*>(s);
    queue.insert(new CEndpointEvent(SWEEP_START, m));
    queue.insert(new CEndpointEvent(SWEEP_END, m));
    swept.push_back(s);
  }
  const size_t live = swept.size();
  // Every pair of segments whose x ranges meet is tested: a segment stays
  // live until the sweep has moved past the x of its end, so that touches
  // at one x are found whatever the order of the events there. Testing
  // pairs instead of status neighbours keeps nearly parallel and
  // overlapping segments from hiding meetings behind a misordered status.
  Active active(swept);
  std::vector<const CLineSegment*> ending;
  double endingKey = 0.0;
  size_t ended = 0;
  while (!queue.empty()) {
    std::unique_ptr<CSweepEvent> event(queue.pop());
    const double key = PlaneSweepKey(event->point->x);
    if (!ending.empty() && key > endingKey && CompareSignificantDigits(event->point->x, endingKey, 13) != 0) {
      for (const CLineSegment* s : ending) active.Remove(s);
      ending.clear();
    }
    const CLineSegment* s = static_cast<CEndpointEvent*>(event.get())->segment;
    if (event->kind == SWEEP_START) {
      active.Candidates(s, [&](const CLineSegment* other) {
        const GDBVertex* shared = SameShape(s, other) ? SharedVertex(s, other) : nullptr;
        if (other->id < s->id)
          Classify(out, other, s, shared);
        else
          Classify(out, s, other, shared);
      });
      active.Add(s);
    } else {
      ending.push_back(s);
      endingKey = key;
      ++ended;
      Advance(progress, data, static_cast<double>(ended) / static_cast<double>(live), "Intersecting shapes");
    }
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const CIntersection& a, const CIntersection& b) { return a.segmentId < b.segmentId; });
  if (DebugMode > 1) {
    DebugOver(1, "\nAfter loop\n\n");
    for (const CIntersection& i : out) TraceIntersection(i);
    DebugOver(1, "\n");
  }
}

void VCTIntersectLayers(GDBLayer_t** layers, int count, IMPProgressFunc progress, void* data) {
  IntersectLayers(layers, count, progress, data);
}

void GDBMergeElements(GDBLayer_t** layers, int count, double tolerance, IMPProgressFunc progress, void* data) {
  MergeLayers(layers, count, tolerance, progress, data);
}
