// The boundary tracing: both shapes' rings are cut at their crossings into
// pieces that run from one crossing to the next; the pieces that lie on
// the boundary of the result are chained end to start into new rings,
// choosing at every crossing the piece that turns the right way.
#include "base/vector/geometry/areamerge.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layergeometry.h"
#include "base/gdb/vector/rings.h"
#include "base/vector/geometry/areamergeparts.h"
#include "base/vector/geometry/polyclip.h"
#include "base/vector/geometry/ringorder.h"
#include "base/vector/geometry/ringtests.h"
#include "base/vector/geometry/segments.h"
#include "base/vector/geometry/worklists.h"

namespace {

constexpr double kTwoPi = 6.2831852;

// Two crossings closer than the tolerance are still two crossings of the
// pieces, and their headings are taken as they are. Merged within t, each
// ring's list kept another of the two (the first along its own ring), so
// that the two shapes' pieces no longer met end to start there and whole
// results were lost; and the piece between them, shorter than t, read as
// vertical and turned the trace the wrong way. Only a crossing found
// again at exactly the same point (at a vertex, on the segments either
// side of it) is one.
constexpr double kExact = std::numeric_limits<double>::denorm_min();

struct FreeVertices {
  void operator()(GDBVertex* v) const { std::free(v); }
};
using OwnedVertices = std::unique_ptr<GDBVertex, FreeVertices>;

struct RingView {
  GDBShape view;  // points into the shape's vertex array
  bool closed;
  // The closed ring without the vertices that agree with the one before
  // within t, which crossings are found on and pieces cut from.
  std::vector<GDBVertex> cut;
  GDBShape Cut() const { return GDBShape{const_cast<GDBVertex*>(cut.data()), static_cast<int>(cut.size()), nullptr}; }
};

bool Agree(const GDBVertex& a, const GDBVertex& b, double t) {
  return std::fabs(a.x - b.x) < t && std::fabs(a.y - b.y) < t;
}

// A repeated vertex makes a segment too short to cross anything, so a
// crossing at it is found on the segments on both sides, two apart, and
// the crossing list keeps it twice: the piece between the two copies has
// no length and no heading to choose by, and the trace went astray there.
std::vector<GDBVertex> WithoutRepeats(const GDBShape& ring, double t) {
  std::vector<GDBVertex> out;
  const GDBVertex* v = ring.pasVertices;
  for (int i = 0; i + 1 < ring.nVertices; ++i)
    if (out.empty() || !Agree(v[i], out.back(), t)) out.push_back(v[i]);
  while (out.size() > 1 && Agree(out.back(), out.front(), t)) out.pop_back();
  out.push_back(v[0]);
  return out;
}

std::vector<RingView> RingsOf(GDBLayer_t* layer, const GDBShape* s, double t) {
  std::vector<RingView> out;
  int count = GDBGetRingCount(layer, s, nullptr);
  for (int r = 0; r < count; ++r) {
    int first = 0, last = -1;
    RingView ring{GDBShape{nullptr, 0, nullptr}, false, {}};
    if (GDBGetRingInfo(layer, s, r, &first, &last, nullptr))
      ring.view = GDBShape{s->pasVertices + first, last - first + 1, nullptr};
    ring.closed = IsClosedRingShape(&ring.view) != 0;
    if (ring.closed) ring.cut = WithoutRepeats(ring.view, t);
    // What is left of a ring of slivers encloses nothing to cross.
    ring.closed = ring.closed && ring.cut.size() >= 4;
    out.push_back(std::move(ring));
  }
  return out;
}

// The piece from one crossing to the next along a ring; the closing vertex
// is never taken, and vertices within t of the ends are left out.
std::vector<GDBVertex> CutPiece(const GDBShape& ring, const CrossingRecord& from, const CrossingRecord& to, bool wrap,
                                double t) {
  std::vector<int> run;
  const int n = ring.nVertices;
  if (wrap) {
    for (int i = from.segment + 1; i <= n - 2; ++i) run.push_back(i);
    for (int i = 0; i <= to.segment; ++i) run.push_back(i);
  } else {
    for (int i = from.segment + 1; i <= to.segment; ++i) run.push_back(i);
  }
  const GDBVertex* v = ring.pasVertices;
  size_t begin = 0, end = run.size();
  if (end > 0 && std::fabs(v[run[0]].x - from.x) < t && std::fabs(v[run[0]].y - from.y) < t) begin = 1;
  if (end > begin && !(std::fabs(v[run[end - 1]].x - to.x) > t || std::fabs(v[run[end - 1]].y - to.y) > t)) --end;
  std::vector<GDBVertex> piece;
  piece.reserve(end - begin + 2);
  piece.push_back(GDBVertex{from.x, from.y, 0});
  for (size_t k = begin; k < end; ++k) piece.push_back(v[run[k]]);
  piece.push_back(GDBVertex{to.x, to.y, 0});
  return piece;
}

struct PieceRecord {
  int slot;
  int tag;  // the ring of the first shape, or -1 - the ring of the second
  double angle;
  bool passed;  // a trace went by it, choosing the other piece here
};

// The pieces that start at one point: one of each shape where their rings
// cross, more where rings of one shape meet there too (a hole touching its
// outer ring at a point on the other's boundary).
using CacheEntry = std::vector<PieceRecord>;

using PointKey = std::pair<double, double>;
using ChordKey = std::pair<PointKey, PointKey>;

// The clockwise turn from the incoming direction to a heading.
double Sweep(double incoming, double a) { return a <= incoming ? incoming - a : incoming + kTwoPi - a; }

int PointPlace(GDBLayer_t* layer, const GDBShape* shape, double x, double y, double t) {
  if (!IsPointInShape(layer, x, y, shape, t)) return 0;
  return IsPointInsideShape(layer, x, y, shape) ? 1 : 2;
}

// Whether a piece is part of the result's boundary, by where it lies
// against the other shape. A stretch that both boundaries share would
// otherwise count as inside the other for both shapes, so that identical
// or adjacent areas lost it from both or kept it twice: it is kept once,
// from the first shape, when the two interiors lie on the same side of it
// (the right side, rings being in standard order), and dropped when they
// lie on opposite sides.
bool KeepPiece(const GDBVertex* p, int n, GDBLayer_t* otherLayer, const GDBShape* other, int mode, double t,
               bool fromFirst) {
  double x = n >= 3 ? p[1].x : (p[0].x + p[1].x) / 2, y = n >= 3 ? p[1].y : (p[0].y + p[1].y) / 2;
  int place = PointPlace(otherLayer, other, x, y, t);
  if (place == 2) {
    double dx = p[1].x - p[0].x, dy = p[1].y - p[0].y, mx = (p[0].x + p[1].x) / 2, my = (p[0].y + p[1].y) / 2;
    place = PointPlace(otherLayer, other, mx, my, t);
    if (place == 2) {
      if (!fromFirst) return false;
      const double step = 1e-7;
      return IsPointInsideShape(otherLayer, mx + dy * step, my - dx * step, other) != 0;
    }
  }
  return mode == 1 ? place == 0 : place != 0;
}

void AddClosedRing(GDBLayer_t* layer, GDBShape* shape, std::vector<GDBVertex>& ring) {
  ring.push_back(ring.front());
  GDBAddRingToShape(layer, shape, ring.data(), static_cast<int>(ring.size()));
}

struct Tracer {
  GDBLayer_t* layers[2];
  const GDBShape* shapes[2];
  GDBLayer_t* output;
  int mode;
  double t;
  RingBag bag;
  std::map<PointKey, CacheEntry> cache;
  // Pieces a trace went by, taken out of the bag but kept for a trace
  // that comes back to their start.
  std::map<int, std::pair<OwnedVertices, int>> parked;
  // Straight pieces of the first shape by their ends. A piece of the
  // second with the same two ends is the same stretch of boundary, though
  // the middle of either may fall a rounding off the other's edge (as when
  // a vertex lies within the tolerance of the other's edge, beside a real
  // crossing), so placing it would keep both or neither: it is kept once,
  // from the first, when both run the same way (the interiors on one
  // side), and dropped from both when they run against each other.
  std::map<ChordKey, int> chords;
  std::set<int> sharedKept, sharedDropped;

  ~Tracer() {
    GDBVertex* left = nullptr;
    int count = 0;
    for (bag.TakeFirstWithSlot(&left, &count); count; bag.TakeFirstWithSlot(&left, &count)) std::free(left);
  }

  void Store(std::vector<GDBVertex>&& piece, int tag) {
    PointKey key{piece[0].x, piece[0].y};
    double angle = GetSegmentHeading(piece[0].x, piece[0].y, piece[1].x, piece[1].y, kExact);
    if (tag < 0 && !cache.count(key)) return;
    GDBVertex* copy = static_cast<GDBVertex*>(std::malloc(piece.size() * sizeof(GDBVertex)));
    std::copy(piece.begin(), piece.end(), copy);
    int slot = bag.Add(static_cast<int>(piece.size()), copy);
    if (piece.size() == 2) {
      PointKey end{piece[1].x, piece[1].y};
      if (tag >= 0) {
        chords[ChordKey{key, end}] = slot;
      } else if (auto same = chords.find(ChordKey{key, end}); same != chords.end()) {
        sharedKept.insert(same->second);
        sharedDropped.insert(slot);
      } else if (auto against = chords.find(ChordKey{end, key}); against != chords.end()) {
        sharedDropped.insert(against->second);
        sharedDropped.insert(slot);
      }
    }
    cache[key].push_back(PieceRecord{slot, tag, angle, false});
  }

  void Cut(const std::vector<RingView>& rings, std::vector<IntersectionList>& lists, bool first) {
    for (size_t i = 0; i < rings.size(); ++i) {
      IntersectionList& list = lists[i];
      int n = list.GetCount();
      if (n == 0) continue;
      CrossingRecord start = *list.GetLast();
      for (int k = 0; k < n; ++k) {
        CrossingRecord* end = list.GetFirstUnused();
        if (!end) break;
        end->used = 1;
        Store(CutPiece(rings[i].Cut(), start, *end, k == 0, t), first ? static_cast<int>(i) : -1 - static_cast<int>(i));
        start = *end;
      }
    }
  }

  // The record of the piece in the slot, taken out of its entry; false
  // when the entry no longer knows the piece or a trace went by it.
  bool TakeRecord(const GDBVertex& at, int slot, PieceRecord* out, bool* passed) {
    *passed = false;
    auto it = cache.find(PointKey{at.x, at.y});
    if (it == cache.end()) return false;
    CacheEntry& e = it->second;
    for (auto r = e.begin(); r != e.end(); ++r) {
      if (r->slot != slot) continue;
      *passed = r->passed;
      if (*passed) return false;
      *out = *r;
      e.erase(r);
      return true;
    }
    return false;
  }

  // Whether the trace turns onto a rather than b: a union keeps to the
  // outside, taking the least clockwise turn from the incoming direction,
  // an intersection to the inside, taking the most; on a tie the union
  // takes the first shape's piece and the intersection the second's.
  bool Before(const PieceRecord& a, const PieceRecord& b, double incoming) const {
    const double sa = Sweep(incoming, a.angle), sb = Sweep(incoming, b.angle);
    if (sa != sb) return mode == 2 ? sa > sb : sa < sb;
    return mode == 2 ? a.tag < 0 && b.tag >= 0 : a.tag >= 0 && b.tag < 0;
  }

  // The slot of the piece the trace goes on with at the point; -1 ends it.
  int ChooseNext(const GDBVertex& at, double incoming) {
    auto it = cache.find(PointKey{at.x, at.y});
    if (it == cache.end() || it->second.empty()) return -1;
    CacheEntry& e = it->second;
    auto chosen = e.begin();
    for (auto r = e.begin() + 1; r != e.end(); ++r)
      if (Before(*r, *chosen, incoming)) chosen = r;
    const int slot = chosen->slot;
    e.erase(chosen);
    // The other pieces stay known here for a trace that comes back where
    // the result pinches to a point, but start no ring.
    for (PieceRecord& r : e) r.passed = true;
    return slot;
  }

  void Trace(GDBShape* out) {
    std::vector<GDBVertex> ring;
    for (;;) {
      GDBVertex* raw = nullptr;
      int count = 0;
      int slot = bag.TakeFirstWithSlot(&raw, &count);
      if (!count) break;
      OwnedVertices piece(raw);
      PieceRecord record{};
      bool passed = false;
      if (!TakeRecord(raw[0], slot, &record, &passed)) {
        if (passed) parked[slot] = std::make_pair(std::move(piece), count);
        continue;
      }
      int other = record.tag >= 0 ? 1 : 0;
      if (sharedDropped.count(slot)) continue;
      if (!sharedKept.count(slot) && !KeepPiece(raw, count, layers[other], shapes[other], mode, t, other == 1))
        continue;
      ring.clear();
      GDBVertex end{};
      double incoming = 0;
      auto append = [&](const GDBVertex* p, int n) {
        ring.insert(ring.end(), p, p + n - 1);
        end = p[n - 1];
        incoming = GetSegmentHeading(p[n - 1].x, p[n - 1].y, p[n - 2].x, p[n - 2].y, kExact);
      };
      append(raw, count);
      bool closed = false;
      for (;;) {
        if (end.x == ring[0].x && end.y == ring[0].y) {
          closed = true;
          break;
        }
        int next = ChooseNext(end, incoming);
        if (next < 0) break;
        GDBVertex* nextRaw = nullptr;
        int n = bag.TakeAt(next, &nextRaw);
        OwnedVertices nextPiece(nextRaw);
        auto held = parked.find(next);
        if (n == 0 && held != parked.end()) {
          nextPiece = std::move(held->second.first);
          nextRaw = nextPiece.get();
          n = held->second.second;
          parked.erase(held);
        }
        if (n < 2) break;
        append(nextRaw, n);
      }
      // Fewer than three corners enclose nothing.
      if (closed && ring.size() >= 3) AddClosedRing(output, out, ring);
    }
  }
};

void CopyRing(GDBLayer_t* layer, GDBShape* out, const GDBShape& ring) {
  GDBAddRingToShape(layer, out, ring.pasVertices, ring.nVertices);
}

bool RingStartInside(GDBLayer_t* otherLayer, const GDBShape* other, const RingView& ring, double t) {
  if (ring.view.nVertices < 1) return false;
  return IsPointInShape(otherLayer, ring.view.pasVertices[0].x, ring.view.pasVertices[0].y, other, t) != 0;
}

void FillGpc(GDBLayer_t* layer, const GDBShape* s, gpc_polygon* p, bool byReference) {
  int rings = GDBGetRingCount(layer, s, nullptr);
  for (int r = 0; r < rings; ++r) {
    GDBShape* ring = byReference ? GDBGetRingRef(layer, s, r, nullptr) : GDBGetRing(layer, s, r, nullptr);
    if (!ring) continue;
    gpc_contour c{ring->nVertices, ring->pasVertices};
    gpc_add_contour(p, &c, byReference ? r : 0);
    if (!byReference) GDBShapeFree(layer, ring);
  }
}

int OuterContours(const gpc_polygon& p) {
  int outer = 0;
  for (int i = 0; i < p.count; ++i) outer += p.holes[i] == 0;
  return outer;
}

GDBShape* ClipperUnion(GDBLayer_t* layer, const GDBShape* first, const GDBShape* second, bool byReference) {
  gpc_polygon a{0, nullptr, nullptr}, b{0, nullptr, nullptr}, result{0, nullptr, nullptr};
  FillGpc(layer, first, &a, byReference);
  FillGpc(layer, second, &b, byReference);
  int given = a.count + b.count;
  gpc_polygon_clip(GPC_UNION, &a, &b, &result);
  gpc_free_polygon(&a);
  gpc_free_polygon(&b);
  bool refused = result.count == 0 || (OuterContours(result) > 1 && (!byReference || result.count == given));
  GDBShape* out = refused ? nullptr : GDBShapeAlloc(layer);
  if (out) AddGpcRings(layer, out, result);
  gpc_free_polygon(&result);
  return out;
}

}  // namespace

bool ShapeExtentsOverlap(const GDBShape* a, const GDBShape* b) {
  double ax0, ay0, ax1, ay1, bx0, by0, bx1, by1;
  GetShapeExtents(a, &ax0, &ay0, &ax1, &ay1);
  GetShapeExtents(b, &bx0, &by0, &bx1, &by1);
  return !(ax0 > bx1 || ax1 < bx0 || ay0 > by1 || ay1 < by0);
}

void AddGpcRings(GDBLayer_t* layer, GDBShape* shape, const gpc_polygon& p) {
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < p.count; ++i) {
      if ((p.holes[i] != 0) != (pass == 1)) continue;
      const gpc_contour& c = p.contours[i];
      if (c.count <= 0) continue;
      std::vector<GDBVertex> ring;
      ring.reserve(static_cast<size_t>(c.count) + 1);
      for (int k = 0; k < c.count; ++k) ring.push_back(GDBVertex{c.vertices[k].x, c.vertices[k].y, 0});
      AddClosedRing(layer, shape, ring);
    }
}

GDBShape* Merge2ShapeArea(GDBLayer_t* firstLayer, const GDBShape* first, GDBLayer_t* secondLayer,
                          const GDBShape* second, GDBLayer_t* outputLayer, int mode) {
  if (!first || !second || first->nVertices < 1 || second->nVertices < 1) return nullptr;
  if (!ShapeExtentsOverlap(first, second)) return nullptr;
  const double t = GDBGetLayerTolerance(firstLayer);
  std::vector<RingView> ringsA = RingsOf(firstLayer, first, t), ringsB = RingsOf(secondLayer, second, t);
  std::vector<IntersectionList> listsA(ringsA.size()), listsB(ringsB.size());
  int crossings = 0;
  for (size_t i = 0; i < ringsA.size(); ++i) {
    if (!ringsA[i].closed) continue;
    const GDBShape a = ringsA[i].Cut();
    const GDBVertex* u = a.pasVertices;
    for (size_t j = 0; j < ringsB.size(); ++j) {
      if (!ringsB[j].closed) continue;
      const GDBShape b = ringsB[j].Cut();
      const GDBVertex* v = b.pasVertices;
      for (int p = 0; p + 1 < a.nVertices; ++p) {
        // Segments whose boxes stay more than t apart cannot cross.
        double pminX = std::min(u[p].x, u[p + 1].x) - t, pmaxX = std::max(u[p].x, u[p + 1].x) + t;
        double pminY = std::min(u[p].y, u[p + 1].y) - t, pmaxY = std::max(u[p].y, u[p + 1].y) + t;
        for (int q = 0; q + 1 < b.nVertices; ++q) {
          if (std::max(v[q].x, v[q + 1].x) < pminX || std::min(v[q].x, v[q + 1].x) > pmaxX ||
              std::max(v[q].y, v[q + 1].y) < pminY || std::min(v[q].y, v[q + 1].y) > pmaxY)
            continue;
          double x, y;
          if (!GetSegmentCrossing(u[p].x, u[p].y, u[p + 1].x, u[p + 1].y, v[q].x, v[q].y, v[q + 1].x, v[q + 1].y, &x,
                                  &y, t))
            continue;
          listsA[i].AddTaggedIntersection(p, q, x, y, static_cast<int>(j));
          listsB[j].AddTaggedIntersection(q, p, x, y, static_cast<int>(i));
          ++crossings;
        }
      }
    }
  }
  GDBShape* out = GDBShapeAlloc(outputLayer);
  const std::vector<RingView>* rings[2] = {&ringsA, &ringsB};
  GDBLayer_t* layers[2] = {firstLayer, secondLayer};
  const GDBShape* shapes[2] = {first, second};
  if (crossings == 0) {
    bool touching = false;
    for (int s = 0; s < 2; ++s)
      for (const RingView& ring : *rings[s]) {
        bool inside = RingStartInside(layers[1 - s], shapes[1 - s], ring, t);
        touching = touching || inside;
        if (inside == (mode == 2)) CopyRing(outputLayer, out, ring.view);
      }
    if (touching) return out;
    GDBShapeFree(outputLayer, out);
    return nullptr;
  }
  std::vector<IntersectionList>* lists[2] = {&listsA, &listsB};
  for (int s = 0; s < 2; ++s)
    for (size_t i = 0; i < rings[s]->size(); ++i) {
      const RingView& ring = (*rings[s])[i];
      IntersectionList& list = (*lists[s])[i];
      if (list.GetCount() > 0) {
        const GDBShape cut = ring.Cut();
        list.SortAlongShape(&cut, kExact);
      } else if (RingStartInside(layers[1 - s], shapes[1 - s], ring, t) == (mode == 2))
        CopyRing(outputLayer, out, ring.view);
    }
  Tracer tracer{{firstLayer, secondLayer}, {first, second}, outputLayer, mode, t, RingBag(), {}, {}, {}, {}, {}};
  tracer.Cut(ringsA, listsA, true);
  tracer.Cut(ringsB, listsB, false);
  tracer.Trace(out);
  if (out->nVertices > 0) return out;
  GDBShapeFree(outputLayer, out);
  return nullptr;
}

GDBShape* GDBShapeAreaMerge(GDBLayer_t* layer, const GDBShape* first, const GDBShape* second) {
  if (!first || !second || first->nVertices < 1 || second->nVertices < 1) return nullptr;
  double t = GDBGetLayerTolerance(layer);
  GDBShape* a = NormalizeShape(layer, const_cast<GDBShape*>(first), t);
  GDBShape* b = NormalizeShape(layer, const_cast<GDBShape*>(second), t);
  GDBShape* merged = Merge2ShapeArea(layer, a, layer, b, layer, 1);
  GDBShapeFree(layer, a);
  GDBShapeFree(layer, b);
  return merged;
}

GDBShape* GDBGetShapeAreaUnion(GDBLayer_t* layer, int count, GDBShape** shapes) {
  std::vector<GDBShape*> work, finals;
  for (int i = 0; i < count && shapes; ++i)
    if (shapes[i]) work.push_back(shapes[i]);
  while (!work.empty()) {
    GDBShape* current = work[0];
    GDBShape* merged = nullptr;
    size_t k = 1;
    for (; k < work.size(); ++k)
      if ((merged = Merge2ShapeArea(layer, current, layer, work[k], layer, 1)) != nullptr) break;
    if (!merged) {
      finals.push_back(current);
      work.erase(work.begin());
      continue;
    }
    GDBShapeFree(layer, current);
    GDBShapeFree(layer, work[k]);
    // The untried shapes first, so the grown shape meets them before it
    // meets again those it did not merge with.
    std::vector<GDBShape*> next(work.begin() + static_cast<long>(k) + 1, work.end());
    next.push_back(merged);
    next.insert(next.end(), work.begin() + 1, work.begin() + static_cast<long>(k));
    work.swap(next);
  }
  GDBShape* out = GDBShapeAlloc(layer);
  for (GDBShape* s : finals) {
    AddShapeToShape(layer, out, s);
    GDBShapeFree(layer, s);
  }
  return out;
}

GDBShape* gpc_Merge2ShapeArea(GDBLayer_t* layer, const GDBShape* first, const GDBShape* second) {
  if (!first || !second || first->nVertices < 1 || second->nVertices < 1) return nullptr;
  if (!ShapeExtentsOverlap(first, second)) return nullptr;
  return ClipperUnion(layer, first, second, false);
}

GDBShape* gpc_Merge2ShapeArea2(GDBLayer_t* layer, const GDBShape* first, const GDBShape* second) {
  if (!first || !second) return nullptr;
  return ClipperUnion(layer, first, second, true);
}

GDBShape* CopyShapeRings(GDBLayer_t* sourceLayer, const GDBShape* shape, GDBLayer_t* targetLayer) {
  GDBShape* out = GDBShapeAlloc(targetLayer);
  int rings = shape ? GDBGetRingCount(sourceLayer, shape, nullptr) : 0;
  for (int r = 0; r < rings; ++r) {
    GDBShape* ring = GDBGetRing(sourceLayer, shape, r, nullptr);
    if (!ring) continue;
    GDBAddRingToShape(targetLayer, out, ring->pasVertices, ring->nVertices);
    GDBShapeFree(sourceLayer, ring);
  }
  return out;
}

void AddShapeToShape(GDBLayer_t* layer, GDBShape* target, const GDBShape* source) {
  if (!target || !source) return;
  int rings = GDBGetRingCount(layer, source, nullptr);
  for (int r = 0; r < rings; ++r) {
    GDBShape* ring = GDBGetRing(layer, source, r, nullptr);
    if (!ring) continue;
    GDBAddRingToShape(layer, target, ring->pasVertices, ring->nVertices);
    GDBShapeFree(layer, ring);
  }
}

GDBShape* ReverseAreaShape(GDBLayer_t* layer, const GDBShape* shape) {
  GDBShape* out = GDBShapeAlloc(layer);
  int rings = shape ? GDBGetRingCount(layer, shape, nullptr) : 0;
  for (int r = 0; r < rings; ++r) {
    GDBShape* ring = GDBGetRing(layer, shape, r, nullptr);
    if (!ring) continue;
    ReverseVertexRange(ring->pasVertices, 0, ring->nVertices - 1);
    GDBAddRingToShape(layer, out, ring->pasVertices, ring->nVertices);
    GDBShapeFree(layer, ring);
  }
  return out;
}
