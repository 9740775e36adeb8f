// Adding and deleting arcs, areas and nodes of a linked topology: rings walked around nodes by angle, areas closed,
// split, merged or opened, and islands cut out or dissolved, with every shape read once per edit.
#include "base/gdb/topo/topoarea.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "base/gdb/topo/topoedit.h"
#include "base/gdb/topo/topoindex.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/findquery.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layergeometry.h"
#include "base/gdb/vector/ringvertices.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/low/cchcache.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"

namespace {

using IdList = std::vector<int32_t>;

bool Has(const IdList& list, int id) { return std::find(list.begin(), list.end(), id) != list.end(); }

IdList OuterOf(const IdList& list) { return IdList(list.begin(), std::find(list.begin(), list.end(), -1)); }

std::vector<IdList> HolesOf(const IdList& list) {
  std::vector<IdList> holes;
  auto at = std::find(list.begin(), list.end(), -1);
  while (at != list.end()) {
    auto next = std::find(at + 1, list.end(), -1);
    holes.emplace_back(at + 1, next);
    at = next;
  }
  return holes;
}

IdList Compose(const IdList& outer, const std::vector<IdList>& holes) {
  IdList list = outer;
  for (const IdList& hole : holes) {
    list.push_back(-1);
    list.insert(list.end(), hole.begin(), hole.end());
  }
  return list;
}

// One step of a ring walk: an arc and whether it runs forward.
struct Step {
  int arc;
  bool forward;
};

// The box of vertices as the point test of rings takes it. That test
// answers 0 for every point outside the box, so a point outside needs no
// ring test. A box without vertices, or with a coordinate that is not a
// number, rules nothing out.
struct Box {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool empty = true, odd = false;
  void Add(const GDBVertex* v, int count) {
    for (int i = 0; i < count; ++i) {
      odd = odd || std::isnan(v[i].x) || std::isnan(v[i].y);
      if (empty) {
        minX = maxX = v[i].x;
        minY = maxY = v[i].y;
        empty = false;
        continue;
      }
      minX = std::fmin(minX, v[i].x);
      maxX = std::fmax(maxX, v[i].x);
      minY = std::fmin(minY, v[i].y);
      maxY = std::fmax(maxY, v[i].y);
    }
  }
  bool Outside(const GDBVertex& p) const {
    return !empty && !odd && (p.x < minX || p.x > maxX || p.y < minY || p.y > maxY);
  }
};

// Keeps every shape read from the layer during one edit. An edit walks the
// arcs and areas several times over, and the layer's read cache (often a
// single shape) would have the driver copy each shape again for every
// look at it. The layer's own read cache is emptied on the way in and
// given back empty, so no shape read or written meanwhile stays in it
// stale; writes take their shapes out of whichever read cache is in place.
class ReadScope {
 public:
  explicit ReadScope(GDBLayer_t* layer) {
    if (!layer || layer->bDirectWrite) return;
    GDBEnsureLayerCaches(layer);
    if (!layer->psReadCache) return;
    // Small to start with, since it grows with what an edit reads: two
    // tables of 1024 buckets made, walked and freed for every arc added
    // cost more than adding most arcs.
    CCHCache* all = CCHCreateCache(64, layer->psReadCache->flags & ~CCH_BOUNDED, GDBReadCacheFlushFunc, layer);
    if (!all) return;
    CCHFlushCache(layer->psReadCache);
    layer_ = layer;
    saved_ = layer->psReadCache;
    all_ = all;
    layer->psReadCache = all;
  }
  ~ReadScope() {
    if (!layer_) return;
    CCHFlushCache(all_);
    if (layer_->psReadCache == all_) {
      layer_->psReadCache = saved_;
    } else {
      // Someone made the layer's caches anew meanwhile; theirs stays.
      CCHFlushCache(saved_);
      CCHDeleteCache(saved_);
    }
    CCHDeleteCache(all_);
  }
  ReadScope(const ReadScope&) = delete;
  ReadScope& operator=(const ReadScope&) = delete;

 private:
  GDBLayer_t* layer_ = nullptr;
  CCHCache* saved_ = nullptr;
  CCHCache* all_ = nullptr;
};

// The three layers of a linked topology with its field numbers.
class Topo {
 public:
  explicit Topo(const GDBTopoLink* link)
      : link_(link),
        arcs(link->psArcLayer),
        nodes(link->psNodeLayer),
        areas(link->psAreaLayer),
        tol(GDBGetLayerTolerance(link->psArcLayer)) {}

  int Start(int arc) const { return GDBTopoArcValue(arcs, arc, link_->nStartNodeField); }
  int End(int arc) const { return GDBTopoArcValue(arcs, arc, link_->nEndNodeField); }
  int Left(int arc) const { return GDBTopoArcValue(arcs, arc, link_->nLeftAreaField); }
  int Right(int arc) const { return GDBTopoArcValue(arcs, arc, link_->nRightAreaField); }
  void SetLeft(int arc, int area) { GDBTopoSetArcValue(arcs, arc, link_->nLeftAreaField, area); }
  void SetRight(int arc, int area) { GDBTopoSetArcValue(arcs, arc, link_->nRightAreaField, area); }
  // The sides that hold `from` get `to`.
  void Replace(int arc, int from, int to) {
    if (Left(arc) == from) SetLeft(arc, to);
    if (Right(arc) == from) SetRight(arc, to);
  }
  IdList List(int area) const { return GDBTopoListOf(areas, area); }
  void SetList(int area, const IdList& list) { GDBTopoSetList(areas, area, list); }

  std::vector<GDBVertex> Vertices(int arc) const {
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(arcs, arc, &count);
    return v ? std::vector<GDBVertex>(v, v + count) : std::vector<GDBVertex>();
  }
  bool Midpoint(int arc, GDBVertex* out) const {
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(arcs, arc, &count);
    if (!v || count < 2) return false;
    *out = {(v[0].x + v[1].x) / 2, (v[0].y + v[1].y) / 2, 0};
    return true;
  }
  bool Near(const GDBVertex& a, const GDBVertex& b) const {
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
  }

  // The vertices of a ring given by its arcs in order; each arc joins on
  // where the last one ended. The first arc is turned when only its start
  // meets the second, so that rings beginning with a reversed arc close.
  std::vector<GDBVertex> AssembleRing(const IdList& ring) const {
    std::vector<GDBVertex> out;
    out.reserve(1000);
    for (size_t i = 0; i < ring.size(); ++i) {
      std::vector<GDBVertex> v = Vertices(ring[i]);
      if (v.empty()) continue;
      if (out.empty()) {
        if (ring.size() > 1) {
          std::vector<GDBVertex> next = Vertices(ring[1]);
          if (!next.empty() && !Near(v.back(), next.front()) && !Near(v.back(), next.back()))
            std::reverse(v.begin(), v.end());
        }
        out = v;
      } else if (Near(v.front(), out.back())) {
        out.insert(out.end(), v.begin() + 1, v.end());
      } else {
        out.insert(out.end(), v.rbegin() + 1, v.rend());
      }
    }
    if (out.size() > 1) out.back() = out.front();
    return out;
  }
  bool InRing(const std::vector<GDBVertex>& ring, const GDBVertex& p) const {
    return IsPointInVertexRings(p.x, p.y, ring.data(), static_cast<int>(ring.size()), nullptr, tol) == 1;
  }

  static Box BoxOf(const std::vector<GDBVertex>& v) {
    Box box;
    box.Add(v.data(), static_cast<int>(v.size()));
    return box;
  }

  // True when the point lies outside the box of every arc the list names
  // (all of them present): an area's whole polygon is made of those arcs'
  // vertices, so it cannot hold the point.
  bool OutsideArcs(const IdList& list, const GDBVertex& p) const {
    Box box;
    for (int arc : list) {
      if (arc == -1) continue;
      int count = 0;
      const GDBVertex* v = GDBGetVerticesRef(arcs, arc, &count);
      if (!v) return false;
      box.Add(v, count);
    }
    return box.Outside(p);
  }

  // True when the area's whole polygon holds or touches the point.
  bool Holds(int id, const GDBVertex& p) const {
    if (OutsideArcs(List(id), p)) return false;
    int32_t* starts = nullptr;
    int error = 0;
    GDBOwnedShape whole(areas, GDBGetWholePolygon(areas, id, &starts, 0, &error));
    bool hit = whole.shape && !error &&
               IsPointInVertexRings(p.x, p.y, whole.shape->pasVertices, whole.shape->nVertices, starts, tol) == 1;
    std::free(starts);
    return hit;
  }

  // The first area whose whole polygon holds or touches the point; -1.
  int EnclosingArea(const GDBVertex& p) const {
    // Only the areas whose boxes hold the point can hold it; when at most
    // one of them does, the order of the walk does not matter.
    std::vector<int32_t> near;
    if (GDBTopoIndexAreasAt(areas, p, &near)) {
      int hit = -1, hits = 0;
      for (int id : near) {
        if (!GDBGetShapeRef(areas, id)) {
          hits = 2;
          break;
        }
        if (Holds(id, p) && ++hits == 1) hit = id;
      }
      if (hits < 2) return hit;
    }
    for (int id = GDBGetFirst(areas); id != -1; id = GDBGetNext(areas, id))
      if (Holds(id, p)) return id;
    return -1;
  }

  // Orders the arcs of one ring so that the ring walks with the area on
  // its right: an arc with the area on its right runs forward, one with
  // it on its left backward, one with it on both sides either way.
  IdList ChainOrder(int area, const IdList& ring) const {
    IdList rest = ring, out;
    int node = -1;
    while (!rest.empty()) {
      size_t pick = 0;
      bool found = false;
      if (node != -1) {
        for (size_t k = 0; k < rest.size() && !found; ++k) {
          int a = rest[k];
          bool right = Right(a) == area, left = Left(a) == area;
          if ((right && Start(a) == node) || (!right && left && End(a) == node) || (right && left && End(a) == node) ||
              (!right && !left && (Start(a) == node || End(a) == node))) {
            pick = k;
            found = true;
          }
        }
      }
      int a = rest[pick];
      rest.erase(rest.begin() + pick);
      bool right = Right(a) == area, left = Left(a) == area;
      bool forward = right && !(left && node != -1 && End(a) == node && Start(a) != node);
      if (!right && !left) forward = node == -1 || Start(a) == node;
      out.push_back(a);
      node = forward ? End(a) : Start(a);
    }
    return out;
  }

  // Arcs enclosed by the outer ring of area `a` (and not on it) that have
  // `from` on a side get `to` there. The area that lost them keeps no hole
  // ring that no longer borders it.
  void Reassign(int a, int from, int to) {
    IdList list = List(a);
    std::vector<GDBVertex> ring = AssembleRing(OuterOf(list));
    if (ring.size() < 4) return;
    const Box box = BoxOf(ring);
    auto sweep = [&](int arc) {
      // The cheap tests first; none of them changes anything.
      GDBVertex p;
      if (!Midpoint(arc, &p) || box.Outside(p) || Has(list, arc)) return;
      if ((Left(arc) == from || Right(arc) == from) && InRing(ring, p)) Replace(arc, from, to);
    };
    // Each arc's change depends on that arc alone, so the arcs whose
    // middles lie in the box may come in any order.
    const double corners[4] = {box.minX, box.minY, box.maxX, box.maxY};
    std::vector<int32_t> inBox;
    if (!box.empty && !box.odd && GDBTopoIndexArcsIn(arcs, corners, &inBox)) {
      for (int arc : inBox) sweep(arc);
    } else {
      for (int arc = GDBGetFirst(arcs); arc != -1; arc = GDBGetNext(arcs, arc)) sweep(arc);
    }
    if (from != -1 && from != to) PruneHoles(from);
  }

  // True when the area lies on exactly one side of the arc.
  bool Bounds(int arc, int area) const { return (Left(arc) == area) != (Right(arc) == area); }

  void PruneHoles(int area) {
    if (!GDBGetShapeRef(areas, area)) return;
    IdList list = List(area);
    std::vector<IdList> holes = HolesOf(list), kept;
    for (const IdList& hole : holes) {
      bool borders = false;
      for (int arc : hole) borders = borders || Left(arc) == area || Right(arc) == area;
      if (borders) kept.push_back(hole);
    }
    if (kept.size() != holes.size()) SetList(area, Compose(OuterOf(list), kept));
  }

  // Every other area lying in a's outer ring and bordering a becomes a
  // hole ring of a (once: an island already listed is not added again).
  void CollectHoles(int a) {
    if (a == -1 || !GDBGetShapeRef(areas, a)) return;
    IdList list = List(a), outer = OuterOf(list);
    std::vector<GDBVertex> ring = AssembleRing(outer);
    if (ring.size() < 4) return;
    const Box box = BoxOf(ring);
    // The outer ring of b when it becomes a hole ring of a; empty when not.
    auto island = [&](int b) {
      if (b == a) return IdList();
      IdList other = OuterOf(List(b));
      if (other.empty()) return other;
      // An island whose first arc starts outside the ring's box is not in
      // the ring; the other tests only read.
      GDBVertex at;
      if (!Midpoint(other[0], &at) || box.Outside(at)) return IdList();
      bool shares = false, borders = false, listed = false;
      for (int arc : other) {
        shares = shares || Has(outer, arc);
        listed = listed || Has(list, arc);
        borders = borders || Left(arc) == a || Right(arc) == a;
      }
      GDBVertex p;
      if (shares || listed || !borders || !Midpoint(other[0], &p) || !InRing(ring, p)) return IdList();
      return other;
    };
    auto add = [&](const IdList& other) {
      list.push_back(-1);
      // b's ring runs with b on its right; a lies on its other side.
      list.insert(list.end(), other.rbegin(), other.rend());
    };
    // An island added makes its arcs listed, so that no later area with
    // those arcs is added; with at most one island among the areas whose
    // first arcs lie in the box, the order of the walk does not matter.
    const double corners[4] = {box.minX, box.minY, box.maxX, box.maxY};
    std::vector<int32_t> inBox;
    if (!box.empty && !box.odd && GDBTopoIndexIslandsIn(areas, corners, &inBox)) {
      IdList found;
      int count = 0;
      for (int b : inBox) {
        IdList other = island(b);
        if (other.empty()) continue;
        if (++count > 1) break;
        found = other;
      }
      if (count == 0) return;
      if (count == 1) {
        add(found);
        SetList(a, list);
        return;
      }
    }
    bool changed = false;
    for (int b = GDBGetFirst(areas); b != -1; b = GDBGetNext(areas, b)) {
      IdList other = island(b);
      if (other.empty()) continue;
      add(other);
      changed = true;
    }
    if (changed) SetList(a, list);
  }

  // The last hole ring absorbs every earlier hole ring it shares arcs
  // with: the arcs of either that still have a on exactly one side, as one
  // chain. Arcs shared by the two rings are not dropped for being shared:
  // a line that hung in a's ring before the new area closed beside it
  // bounds a on one side now, and an arc with a on neither side (between
  // the new area and an island) or on both (a line, placed afresh by the
  // line listing) is no part of a ring.
  void MergeHoles(int a) {
    IdList list = List(a);
    std::vector<IdList> holes = HolesOf(list);
    if (holes.size() < 2) return;
    IdList combined = holes.back();
    std::vector<IdList> kept;
    bool merged = false;
    for (size_t h = 0; h + 1 < holes.size(); ++h) {
      bool shares = false;
      for (int arc : holes[h]) shares = shares || Has(combined, arc);
      if (!shares) {
        kept.push_back(holes[h]);
        continue;
      }
      IdList next;
      for (int arc : combined)
        if (Bounds(arc, a) && !Has(next, arc)) next.push_back(arc);
      for (int arc : holes[h])
        if (Bounds(arc, a) && !Has(next, arc)) next.push_back(arc);
      combined = next;
      merged = true;
    }
    if (!merged) return;
    if (!combined.empty()) kept.push_back(ChainOrder(a, combined));
    SetList(a, Compose(OuterOf(list), kept));
  }

  // Angle of an arc end at a node: east is 6.2832, north 1.5708.
  double Angle(int arc, bool atStart) const {
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(arcs, arc, &count);
    if (!v || count < 2) return 0;
    GDBVertex p = atStart ? v[0] : v[count - 1], q = atStart ? v[1] : v[count - 2];
    if (std::fabs(q.x - p.x) < tol) return q.y >= p.y ? 1.5708 : 4.7124;
    double a = std::atan((q.y - p.y) / (q.x - p.x));
    if (q.x < p.x) return a + 3.1416;
    if (q.y > p.y) return a;
    return a + 6.2832;
  }

  // A walk round the ring on one side of a new arc (side 1 left, 0 right),
  // a step at a time. A walk that comes back to an arc it took cuts the
  // ring back to where it first took it.
  struct Walk {
    enum State { kGoing, kClosed, kNoRing };
    int arc = -1, side = 0, limit = 0, steps = 0;
    std::vector<Step> ring;
    // Where each arc after the first stands in the ring.
    std::unordered_map<int, size_t> placeOf;
    Step current{-1, true};
    State state = kGoing;
  };
  Walk StartWalk(int arc, int side) const {
    Walk w;
    w.arc = arc;
    w.side = side;
    w.ring.reserve(64);
    w.ring.push_back({arc, true});
    w.current = {arc, true};
    w.limit = 4 * (GDBGetNumShapes(arcs) + 2);
    return w;
  }
  // One step of the walk; false once it has ended.
  bool Advance(Walk& w) const {
    if (w.state != Walk::kGoing) return false;
    if (w.steps >= w.limit) {
      w.state = Walk::kNoRing;
      return false;
    }
    const int arc = w.arc;
    Step& current = w.current;
    int node = current.forward ? End(current.arc) : Start(current.arc);
    // The ends at the node, each an arc and whether it starts there.
    IdList at = GDBTopoListOf(nodes, node);
    std::vector<Step> ends;
    for (size_t k = 0; k < at.size(); ++k) {
      int a = at[k];
      bool seen = false;
      for (const Step& e : ends) seen = seen || e.arc == a;
      int start = Start(a);
      if (seen && start == End(a)) {
        ends.push_back({a, false});
        continue;
      }
      ends.push_back({a, start == node});
    }
    // A node that lists no arc (a damaged list) leads nowhere.
    if (ends.empty() || (ends.size() < 2 && w.steps == 0)) {
      w.state = Walk::kNoRing;
      return false;
    }
    std::vector<std::pair<double, Step>> sorted;
    for (const Step& e : ends) sorted.push_back({Angle(e.arc, e.forward), e});
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    // The end we arrived by: the current arc's end at this node.
    bool arrivedAtStart = !current.forward;
    size_t place = 0;
    for (size_t k = 0; k < sorted.size(); ++k)
      if (sorted[k].second.arc == current.arc && sorted[k].second.forward == arrivedAtStart) place = k;
    size_t n = sorted.size();
    Step next = sorted[w.side == 1 ? (place + n - 1) % n : (place + 1) % n].second;
    ++w.steps;
    if (next.arc == arc) {
      w.state = next.forward ? Walk::kClosed : Walk::kNoRing;
      return false;
    }
    auto again = w.placeOf.find(next.arc);
    if (again != w.placeOf.end()) {
      size_t from = again->second;
      for (size_t k = from; k < w.ring.size(); ++k) w.placeOf.erase(w.ring[k].arc);
      w.ring.erase(w.ring.begin() + static_cast<std::ptrdiff_t>(from), w.ring.end());
    } else {
      w.placeOf.emplace(next.arc, w.ring.size());
      w.ring.push_back(next);
    }
    current = next;
    if (w.ring.size() == 1 && current.arc == arc) {
      w.state = Walk::kNoRing;
      return false;
    }
    return true;
  }
  // The area on the walk's side of the arc it has come to.
  int Facing(const Walk& w) const {
    const Step& s = w.current;
    return (w.side == 1) == s.forward ? Left(s.arc) : Right(s.arc);
  }
  // What an ended walk found: 1 the ring of an area on its side, -1 a ring
  // turning the wrong way (the outside), 0 no ring.
  int RingKind(const Walk& w) const {
    if (w.state != Walk::kClosed) return 0;
    std::vector<GDBVertex> v;
    v.reserve(1000);
    for (const Step& s : w.ring) {
      std::vector<GDBVertex> part = Vertices(s.arc);
      if (!s.forward) std::reverse(part.begin(), part.end());
      v.insert(v.end(), part.begin() + (v.empty() ? 0 : 1), part.end());
    }
    if (v.size() < 4) return 0;
    v.back() = v.front();
    int clockwise = GDBIsRingClockwise(v.data(), static_cast<int>(v.size()));
    return clockwise != (w.side == 0 ? 1 : 0) ? -1 : 1;
  }

  // Traces the ring on one side of a new arc (side 1 left, 0 right): an
  // area id, the enclosing area when there is no ring, -1 when the ring
  // turns the wrong way (the outside).
  int Trace(int arc, int side, int enclosing, bool* traced) {
    Walk w = StartWalk(arc, side);
    while (Advance(w)) {
    }
    return Settle(w, RingKind(w), enclosing, traced);
  }

  // The area on the walk's side as its kind of ring makes it.
  int Settle(const Walk& w, int kind, int enclosing, bool* traced) {
    *traced = false;
    if (kind == 0) return enclosing;
    if (kind == -1) return -1;
    const std::vector<Step>& ring = w.ring;
    const int side = w.side;
    IdList arcsOfRing;
    // Stored so that the area lies on the right of the walk.
    if (side == 0)
      for (const Step& s : ring) arcsOfRing.push_back(s.arc);
    else
      for (auto s = ring.rbegin(); s != ring.rend(); ++s) arcsOfRing.push_back(s->arc);
    bool outerOnRing = false;
    if (enclosing != -1)
      for (int a : OuterOf(List(enclosing))) outerOnRing = outerOnRing || Has(arcsOfRing, a);
    int area;
    if (enclosing != -1 && !outerOnRing) {
      area = NewArea(-1);
    } else if (side == 1) {
      area = enclosing != -1 ? enclosing : NewArea(-1);
    } else {
      area = NewArea(enclosing);
    }
    if (area == -1) {
      lostArea = true;
      return enclosing;
    }
    *traced = true;
    SetList(area, arcsOfRing);
    for (const Step& s : ring) {
      if ((side == 1) == s.forward)
        SetLeft(s.arc, area);
      else
        SetRight(s.arc, area);
    }
    return area;
  }

  // A new area with the record of `copyOf` (the defaults for -1).
  int NewArea(int copyOf) {
    uint64_t before = areas->nWrites;
    int id = GDBCreateShape(areas, -1);
    if (id == -1) return -1;
    if (copyOf != -1) {
      GDBOwnedShape copy(areas, GDBGetShape(areas, copyOf));
      if (copy.shape) {
        std::free(copy.shape->pasVertices);
        copy.shape->pasVertices = nullptr;
        copy.shape->nVertices = 0;
        GDBSetShape(areas, id, copy.shape);
      }
    }
    GDBTopoIndexAreaWritten(areas, before, id);
    SetList(id, {});
    return id;
  }

  // True when two ends at the node take one angle: the walks round it
  // then follow the order of its list rather than the figure.
  bool TiesAt(int node) const {
    IdList at = GDBTopoListOf(nodes, node);
    std::vector<double> angles;
    for (size_t k = 0; k < at.size(); ++k) {
      int a = at[k];
      bool seen = std::find(at.begin(), at.begin() + static_cast<std::ptrdiff_t>(k), a) !=
                  at.begin() + static_cast<std::ptrdiff_t>(k);
      angles.push_back(Angle(a, seen && Start(a) == End(a) ? false : Start(a) == node));
    }
    std::sort(angles.begin(), angles.end());
    return std::adjacent_find(angles.begin(), angles.end()) != angles.end();
  }

  // True when the arcs other than `skip` are what the short ring walks
  // rely on, as arcs added one by one to an empty layer leave them: each
  // node lists exactly the arc ends at it, no two at one angle; the walks
  // round the faces make each set of joined arcs a plane figure (nodes -
  // arcs + faces = 2, one face turning outwards); and every side that
  // faces a closed face holds an area whose outer ring begins in the same
  // set. False when that cannot be shown.
  bool FacesHaveAreas(int skip) const {
    std::unordered_map<int32_t, int32_t> indexOf;
    IdList ids;
    for (int a = GDBGetFirst(arcs); a != -1; a = GDBGetNext(arcs, a))
      if (a != skip) {
        indexOf.emplace(a, static_cast<int32_t>(ids.size()));
        ids.push_back(a);
      }
    const size_t count = ids.size();
    // An arc's two ends are 2 i (its start) and 2 i + 1; the walk that
    // leaves an end runs the arc from it, and arrives at the other end.
    std::vector<int32_t> place(2 * count, -1), rotationOf(2 * count, -1);
    std::vector<IdList> rotations;
    for (int a : ids) {
      int n = 0;
      if (!GDBGetVerticesRef(arcs, a, &n) || n < 2) return false;
    }
    size_t listed = 0;
    for (int node = GDBGetFirst(nodes); node != -1; node = GDBGetNext(nodes, node)) {
      IdList at = GDBTopoListOf(nodes, node);
      at.erase(std::remove(at.begin(), at.end(), skip), at.end());
      if (at.empty()) continue;
      std::vector<std::pair<double, int32_t>> ends;
      for (size_t k = 0; k < at.size(); ++k) {
        auto found = indexOf.find(at[k]);
        if (found == indexOf.end()) return false;
        const int a = at[k];
        // As a walk reads the list: a closed arc's second entry is its end.
        const bool seen = std::find(at.begin(), at.begin() + static_cast<std::ptrdiff_t>(k), a) !=
                          at.begin() + static_cast<std::ptrdiff_t>(k);
        const bool atStart = seen && Start(a) == End(a) ? false : Start(a) == node;
        const int32_t end = 2 * found->second + (atStart ? 0 : 1);
        if ((atStart ? Start(a) : End(a)) != node || place[end] != -1) return false;
        place[end] = 0;
        ends.push_back({Angle(a, atStart), end});
      }
      std::sort(ends.begin(), ends.end());
      IdList rotation;
      for (size_t k = 0; k < ends.size(); ++k) {
        if (k > 0 && ends[k].first == ends[k - 1].first) return false;
        place[ends[k].second] = static_cast<int32_t>(k);
        rotationOf[ends[k].second] = static_cast<int32_t>(rotations.size());
        rotation.push_back(ends[k].second);
      }
      rotations.push_back(std::move(rotation));
      listed += ends.size();
    }
    if (listed != 2 * count) return false;
    // The sets of joined arcs, by the nodes' rotations.
    std::vector<int32_t> parent(rotations.size());
    for (size_t r = 0; r < parent.size(); ++r) parent[r] = static_cast<int32_t>(r);
    auto root = [&](int32_t r) {
      while (parent[r] != r) r = parent[r] = parent[parent[r]];
      return r;
    };
    for (size_t i = 0; i < count; ++i) parent[root(rotationOf[2 * i])] = root(rotationOf[2 * i + 1]);
    std::vector<int64_t> euler(rotations.size(), 0);
    std::vector<int32_t> outwards(rotations.size(), 0);
    for (size_t r = 0; r < rotations.size(); ++r) ++euler[root(static_cast<int32_t>(r))];
    for (size_t i = 0; i < count; ++i) --euler[root(rotationOf[2 * i])];
    // The set an area's outer ring begins in; -1 for none.
    std::unordered_map<int32_t, int32_t> setOfArea;
    auto setOf = [&](int area) {
      auto known = setOfArea.find(area);
      if (known != setOfArea.end()) return known->second;
      int32_t set = -1;
      const IdList outer = area == -1 ? IdList() : OuterOf(List(area));
      auto first = outer.empty() ? indexOf.end() : indexOf.find(outer[0]);
      if (first != indexOf.end()) set = root(rotationOf[2 * first->second]);
      setOfArea.emplace(area, set);
      return set;
    };
    // Each face walked as a left walk goes: from an end, along its arc to
    // the other end, on to the end before that one at its node.
    std::vector<char> walked(2 * count, 0);
    IdList face;
    for (size_t from = 0; from < 2 * count; ++from) {
      if (walked[from]) continue;
      face.clear();
      // Twice the face's area, from its first vertex so that coordinates
      // far from the origin do not swamp a small face.
      double area = 0, size = 0;
      GDBVertex origin{};
      for (int32_t e = static_cast<int32_t>(from); !walked[e];) {
        walked[e] = 1;
        face.push_back(e);
        int n = 0;
        const GDBVertex* v = GDBGetVerticesRef(arcs, ids[static_cast<size_t>(e / 2)], &n);
        if (e == static_cast<int32_t>(from)) origin = v[0];
        for (int k = 0; k + 1 < n; ++k) {
          const GDBVertex& p = e % 2 == 0 ? v[k] : v[n - 1 - k];
          const GDBVertex& q = e % 2 == 0 ? v[k + 1] : v[n - 2 - k];
          const double l = (p.x - origin.x) * (q.y - origin.y), r = (q.x - origin.x) * (p.y - origin.y);
          area += l - r;
          size += std::fabs(l) + std::fabs(r);
        }
        const int32_t arrived = e ^ 1;
        const IdList& rotation = rotations[rotationOf[arrived]];
        e = rotation[(place[arrived] + rotation.size() - 1) % rotation.size()];
      }
      const int32_t set = root(rotationOf[face[0]]);
      ++euler[set];
      if (!(area > 1e-9 * size)) {
        ++outwards[set];
        continue;
      }
      for (int32_t e : face) {
        const int arc = ids[static_cast<size_t>(e / 2)];
        if (setOf(e % 2 == 0 ? Left(arc) : Right(arc)) != set) return false;
      }
    }
    for (size_t r = 0; r < rotations.size(); ++r)
      if (parent[r] == static_cast<int32_t>(r) && (euler[r] != 2 || outwards[r] != 1)) return false;
    return true;
  }

  // together: 1 when other arcs joined the arc's ends already, 0 when they
  // did not, -1 when unknown; ringsHaveAreas: every closed ring of the
  // other arcs has its area.
  void UpdateAfterAdd(int arc, int together, bool ringsHaveAreas) {
    GDBVertex p;
    int enclosing = Midpoint(arc, &p) ? EnclosingArea(p) : -1;
    UpdateAreas(arc, enclosing, together, ringsHaveAreas);
    for (int area : {enclosing, Left(arc), Right(arc)}) ListLines(area);
  }

  // Where the walk of the area's rings stands at the node: the place
  // after which a line out to another node and back keeps its ring
  // closed; -1 when no ring of the list passes the node.
  int PlaceAtNode(int area, const IdList& list, int node) const {
    int at = -1;
    for (size_t i = 0; i < list.size(); ++i) {
      int a = list[i];
      if (a == -1) {
        at = -1;
        continue;
      }
      bool right = Right(a) == area, left = Left(a) == area;
      bool forward = right != left ? right : !(at != -1 && End(a) == at && Start(a) != at);
      at = forward ? End(a) : Start(a);
      if (at == node) return static_cast<int>(i) + 1;
    }
    return -1;
  }

  // A line with the area on both of its sides (a dangle, a line touching
  // nothing, an arc two merged areas shared) bounds nothing, yet the area
  // must list it: it goes out and back from a node where the walk of one
  // of the area's rings meets it, or makes a ring of its own when none
  // does. The lines are placed afresh each time, as one they hung on may
  // have gone; a line that now lies in another area leaves the list.
  // `gone` is an arc on its way out.
  void ListLines(int area, int gone = -1) {
    if (area == -1 || !GDBGetShapeRef(areas, area)) return;
    const IdList before = List(area);
    IdList kept;
    for (int a : before)
      if (a == -1 || Left(a) != Right(a)) kept.push_back(a);
    IdList list = Compose(OuterOf(kept), NonEmpty(HolesOf(kept)));
    IdList waiting;
    auto waits = [&](int a) { return a != gone && Left(a) == area && Right(a) == area && !Has(list, a); };
    // Where the lines are placed depends on their order, which is the
    // walk's when more than one waits.
    std::vector<int32_t> doubles;
    const bool indexed = GDBTopoIndexDoubles(arcs, area, &doubles);
    for (int a : doubles)
      if (waits(a)) waiting.push_back(a);
    if (!indexed || waiting.size() > 1) {
      waiting.clear();
      for (int a = GDBGetFirst(arcs); a != -1; a = GDBGetNext(arcs, a))
        if (waits(a)) waiting.push_back(a);
    }
    while (!waiting.empty()) {
      bool placed = false;
      for (auto it = waiting.begin(); it != waiting.end();) {
        int place = PlaceAtNode(area, list, Start(*it));
        if (place < 0) place = PlaceAtNode(area, list, End(*it));
        if (place < 0) {
          ++it;
          continue;
        }
        list.insert(list.begin() + place, {*it, *it});
        it = waiting.erase(it);
        placed = true;
      }
      if (placed) continue;
      list.insert(list.end(), {-1, waiting.front(), waiting.front()});
      waiting.erase(waiting.begin());
    }
    if (list != before) SetList(area, list);
  }

  static std::vector<IdList> NonEmpty(std::vector<IdList> rings) {
    rings.erase(std::remove_if(rings.begin(), rings.end(), [](const IdList& r) { return r.empty(); }), rings.end());
    return rings;
  }

  // True when the arc lies in the outside of the arcs joined to it: no
  // area holds it, or the one that does has its outer ring among other
  // arcs. Then of the two rings the arc parts that face, one is the
  // outside again.
  bool InOutside(int arc, int enclosing) const {
    if (enclosing == -1) return true;
    IdList outer = OuterOf(List(enclosing));
    if (outer.empty() || !GDBGetShapeRef(arcs, outer[0])) return false;
    return GDBTopoIndexTogether(arcs, Start(outer[0]), Start(arc)) == 0;
  }

  // The areas on the two sides of a new arc that is not closed. An arc
  // joining two sets of arcs closes no ring: each side's walk comes back
  // along it. Otherwise the sides part one ring in two; where that ring was
  // the outside, a side that closes an area leaves the outside on the other
  // side, so the two walks go step for step and the longer one stops there.
  void UpdateAreas(int arc, int enclosing, int together, bool ringsHaveAreas) {
    if (Start(arc) == End(arc)) {
      ClosedArc(arc, enclosing);
      return;
    }
    bool leftTraced = false, rightTraced = false;
    int left = enclosing, right = enclosing;
    if (together != 0) {
      Walk l = StartWalk(arc, 1), r = StartWalk(arc, 0);
      int leftKind = 2, rightKind = 2;
      // The first step of the left walk leaves along an arc of the face
      // the new arc lies in; the area on that side tells an outside from
      // a closed face without the search for the area round the arc.
      if (together == 1 && ringsHaveAreas && InOutside(arc, enclosing) && Advance(l) && InOutside(arc, Facing(l))) {
        while (Advance(l) && Advance(r)) {
        }
        if (l.state != Walk::kGoing && r.state == Walk::kGoing) {
          leftKind = RingKind(l);
          if (leftKind == 1) rightKind = -1;
        } else if (r.state != Walk::kGoing && l.state == Walk::kGoing) {
          rightKind = RingKind(r);
          if (rightKind == 1) leftKind = -1;
        }
      }
      if (leftKind == 2) {
        while (Advance(l)) {
        }
        leftKind = RingKind(l);
      }
      if (rightKind == 2) {
        while (Advance(r)) {
        }
        rightKind = RingKind(r);
      }
      // Two sides of one set of arcs that find no ring leave a ring
      // without its area.
      if (together == 1 && (leftKind == 0 || rightKind == 0)) lostArea = true;
      // The left side settles first: its area may be the enclosing one,
      // whose list the right side then reads.
      left = Settle(l, leftKind, enclosing, &leftTraced);
      right = Settle(r, rightKind, enclosing, &rightTraced);
    }
    SetLeft(arc, left);
    SetRight(arc, right);
    if (enclosing != -1) {
      if (left == right) return;
      if (rightTraced && !leftTraced) {
        OneSided(arc, enclosing, right, true);
      } else if (leftTraced && !rightTraced) {
        OneSided(arc, enclosing, left, false);
      } else {
        if (right != -1) {
          Reassign(right, enclosing, right);
          CollectHoles(right);
        }
        CollectHoles(left);
      }
      return;
    }
    for (int area : {left, right}) {
      if (area == -1) continue;
      Reassign(area, -1, area);
      CollectHoles(area);
    }
  }

  // Only one side of the new arc closed an area inside the enclosing one:
  // that area is cut out of it as a hole.
  void OneSided(int arc, int enclosing, int made, bool madeOnRight) {
    Reassign(made, enclosing, made);
    CollectHoles(made);
    if (madeOnRight)
      SetLeft(arc, enclosing);
    else
      SetRight(arc, enclosing);
    IdList list = List(enclosing), outer = OuterOf(List(made));
    list.push_back(-1);
    list.insert(list.end(), outer.rbegin(), outer.rend());
    SetList(enclosing, list);
    MergeHoles(enclosing);
  }

  int ClosedArc(int arc, int enclosing) {
    int area = NewArea(-1);
    if (area == -1) {
      lostArea = true;
      return -1;
    }
    SetList(area, {arc});
    std::vector<GDBVertex> v = Vertices(arc);
    if (GDBIsRingClockwise(v.data(), static_cast<int>(v.size()))) {
      SetRight(arc, area);
      SetLeft(arc, enclosing);
    } else {
      SetLeft(arc, area);
      SetRight(arc, enclosing);
    }
    Reassign(area, enclosing, area);
    CollectHoles(area);
    if (enclosing != -1) CollectHoles(enclosing);
    return area;
  }

  // ---- deleting ----

  bool OnHole(int area, int arc) const {
    IdList list = List(area);
    auto separator = std::find(list.begin(), list.end(), -1);
    return std::find(separator, list.end(), arc) != list.end();
  }
  // The hole ring of the area that holds the arc.
  IdList HoleWith(int area, int arc) const {
    for (const IdList& hole : HolesOf(List(area)))
      if (Has(hole, arc)) return hole;
    return {};
  }
  void DropHole(int area, int arc) {
    IdList list = List(area);
    std::vector<IdList> holes = HolesOf(list), kept;
    for (IdList& hole : holes)
      if (!Has(hole, arc)) kept.push_back(hole);
    SetList(area, Compose(OuterOf(list), kept));
  }
  void DropArc(int area, int arc) {
    if (area == -1 || !GDBGetShapeRef(areas, area)) return;
    IdList list = List(area);
    list.erase(std::remove(list.begin(), list.end(), arc), list.end());
    SetList(area, list);
  }

  // keep: the area that survives a merge of the two sides when it is one
  // of them (the left area otherwise).
  void DeleteArc(int arc, int keep) {
    int left = Left(arc), right = Right(arc);
    if (left == right) {
      DropArc(left, arc);
    } else if (left == -1 || right == -1) {
      int a = left == -1 ? right : left;
      if (GDBGetShapeRef(areas, a)) {
        if (OnHole(a, arc)) {
          for (int other : HoleWith(a, arc))
            if (other != arc) Replace(other, -1, a);
          DropHole(a, arc);
          Reassign(a, -1, a);
        } else {
          for (int other : List(a))
            if (other != -1) Replace(other, a, -1);
          Reassign(a, a, -1);
          GDBDeleteShape(areas, a);
        }
      }
    } else if (OnHole(left, arc) || OnHole(right, arc)) {
      int outer = OnHole(left, arc) ? left : right;
      int island = outer == left ? right : left;
      IdList islandList = List(island);
      for (int other : islandList)
        if (other != -1) Replace(other, island, outer);
      Reassign(island, island, outer);
      DropHole(outer, arc);
      std::vector<IdList> holes = HolesOf(List(outer));
      for (const IdList& hole : HolesOf(islandList)) holes.push_back(hole);
      SetList(outer, Compose(OuterOf(List(outer)), holes));
      GDBDeleteShape(areas, island);
    } else {
      int into = left, gone = right;
      if (keep == right) std::swap(into, gone);
      IdList l = List(into), r = List(gone);
      IdList lo = OuterOf(l), ro = OuterOf(r);
      for (int other : r)
        if (other != -1) Replace(other, gone, into);
      IdList ring;
      for (int a : lo)
        if (!Has(ro, a)) ring.push_back(a);
      for (int a : ro)
        if (!Has(lo, a)) ring.push_back(a);
      std::vector<IdList> holes = HolesOf(l);
      for (const IdList& hole : HolesOf(r)) holes.push_back(hole);
      // The arcs the two shared now have the merged area on both sides
      // and bound nothing.
      SetList(into, Compose(ChainOrder(into, ring), holes));
      GDBDeleteShape(areas, gone);
      Reassign(into, gone, into);
    }
    for (int area : {left, right}) ListLines(area, arc);
  }

  IdList ArcsOf(int area) const {
    IdList out;
    for (int a : List(area))
      if (a != -1 && !Has(out, a)) out.push_back(a);
    return out;
  }

 private:
  const GDBTopoLink* link_;

 public:
  GDBLayer_t* arcs;
  GDBLayer_t* nodes;
  GDBLayer_t* areas;
  double tol;
  // A closed ring was left without its area (one could not be made).
  bool lostArea = false;
};

const GDBTopoLink* ArcTopo(GDBLayer_t* arcs) {
  const GDBTopoLink* link = arcs ? arcs->psTopo : nullptr;
  return link && link->psArcLayer == arcs ? link : nullptr;
}

// The duplicate test of the field form: same count, every vertex within
// the tolerance (the first strictly), in order or backwards.
bool SameArc(const GDBVertex* a, int n, const GDBVertex* b, int m, double tol) {
  if (n != m || n == 0) return false;
  for (int reversed = 0; reversed < 2; ++reversed) {
    auto at = [&](int k) -> const GDBVertex& { return reversed ? b[m - 1 - k] : b[k]; };
    bool same = std::fabs(at(0).x - a[0].x) < tol && std::fabs(at(0).y - a[0].y) < tol;
    for (int k = 1; same && k < n; ++k) same = std::fabs(at(k).x - a[k].x) <= tol && std::fabs(at(k).y - a[k].y) <= tol;
    if (same) return true;
  }
  return false;
}

// Adds an arc; fieldForm selects the texts and the duplicate test. The
// new id, or -1 (also for a duplicate).
int AddArc(GDBLayer_t* layer, int count, const GDBVertex* vertices, int wanted, const GDBField* fields,
           bool fieldForm) {
  if (!layer) return -1;
  // A layer stored as part of a topology is edited as one: an arc added to
  // its arcs alone would name no nodes and no areas.
  int kind = layer->psTopo ? GDB_TOPO_NONE : GDBIsTopoLayer(layer);
  if ((kind == GDB_TOPO_ARCS || kind == GDB_TOPO_AREAS || kind == GDB_TOPO_NODES) &&
      !GDBLinkTopoLayers(layer, nullptr, nullptr)) {
    IMPError(-1, IMP_WARNING, "%s",
             NLSLookup("@TopoLayersCannotBeLinked:Topological layers cannot be linked together.\n"));
    return -1;
  }
  const GDBTopoLink* link = layer->psTopo;
  GDBLayer_t* arcs = link ? link->psArcLayer : layer;
  if (!arcs) return -1;
  int id = -1;
  {
    GDBBatchScope batch(layer);
    GDBBatchScope arcBatch(arcs != layer ? arcs : nullptr);
    if (link) {
      if (count < 2 || !vertices) {
        IMPError(-1, IMP_WARNING, "%s",
                 NLSLookup(fieldForm ? "@CannotAddSinglePointToArcLayer:Cannot add a single point to an arc layer."
                                     : "@CannotAddSinglePointToAnArcLayer:Cannot add a single point to an arc layer"));
        return -1;
      }
      if (link->psAreaLayer && !link->psNodeLayer) {
        IMPError(-1, IMP_WARNING, "%s",
                 NLSLookup(fieldForm ? "@CannotAddArcToAreaWithoutNodeLayer:Cannot add an arc to area layer "
                                       "without node layer."
                                     : "@CannotAddArcToAreaLyerWithoutNodeLayer:Cannot add an arc to area layer "
                                       "without node layer"));
        return -1;
      }
    }
    if (count < 1 || !vertices) return -1;
    if (fieldForm) {
      double tol = GDBGetLayerTolerance(arcs);
      GDBVertex lo, hi;
      GDBFindExtents(vertices, count, &lo, &hi);
      lo.x -= 2 * tol;
      lo.y -= 2 * tol;
      hi.x += 2 * tol;
      hi.y += 2 * tol;
      int found = 0;
      int* candidates = GDBQueryLayer(arcs, &found, nullptr, 0, GDB_SEARCH_RECTANGLE, &lo, &hi);
      bool duplicate = false;
      for (int k = 0; k < found && !duplicate; ++k) {
        int n = 0;
        const GDBVertex* v = GDBGetVerticesRef(arcs, candidates[k], &n);
        duplicate = v && SameArc(vertices, count, v, n, tol);
      }
      std::free(candidates);
      if (duplicate) return -1;
    }
    uint64_t before = arcs->nWrites;
    const GDBTopoLink* preLink = ArcTopo(arcs);
    const uint64_t nodesBefore = preLink && preLink->psNodeLayer ? preLink->psNodeLayer->nWrites : 0;
    id = GDBCreateShape(arcs, wanted);
    if (id == -1) return -1;
    GDBSetVertices(arcs, id, count, vertices);
    if (fields)
      for (int f = 0; f < arcs->nFields; ++f) GDBSetFieldValue(arcs, id, f, fields[f]);
    GDBTopoIndexArcPlaced(arcs, before, id);
    const GDBTopoLink* arcLink = ArcTopo(arcs);
    if (arcLink && arcLink->psNodeLayer) {
      GDBLayer_t* nodes = arcLink->psNodeLayer;
      ReadScope arcReads(arcs), areaReads(arcLink->psAreaLayer);
      int ends[2];
      for (int e = 0; e < 2; ++e) {
        const GDBVertex& at = vertices[e == 0 ? 0 : count - 1];
        int node = GDBTopoFindNode(nodes, at);
        if (node != -1)
          GDBTopoAppendArc(nodes, node, id);
        else
          node = GDBAddNode(nodes, &at, 1, &id);
        ends[e] = node;
      }
      GDBTopoSetArcValue(arcs, id, arcLink->nStartNodeField, ends[0]);
      GDBTopoSetArcValue(arcs, id, arcLink->nEndNodeField, ends[1]);
      if (arcLink->psAreaLayer) {
        // The nodes are held only from here: the search for an end's node
        // above looks at every node once, and holding them all would only
        // add to the copies, while the ring traces come back to the same
        // nodes again and again.
        ReadScope nodeReads(nodes);
        int together = -1;
        const int joined = GDBTopoIndexJoinArc(arcs, before, nodesBefore, id, &together);
        const uint64_t arcsJoined = arcs->nWrites, nodesJoined = nodes->nWrites;
        Topo topo(arcLink);
        const bool ringsHaveAreas = joined == 1 || (joined == 2 && topo.FacesHaveAreas(id));
        const bool ties = ringsHaveAreas && (topo.TiesAt(ends[0]) || topo.TiesAt(ends[1]));
        topo.UpdateAfterAdd(id, together, ringsHaveAreas && !ties);
        GDBTopoIndexKeepJoins(arcs, arcsJoined, nodesJoined, ringsHaveAreas && !topo.lostArea && !ties);
      }
    }
  }
  GDB_OWNER_CALL(ShapeCreated, arcs, id, GDBGetShapeRef(arcs, id));
  return id;
}

}  // namespace

int GDBAddTopoArc(GDBLayer_t* layer, int count, const GDBVertex* vertices) {
  return GDBAddTopoArcById(layer, count, vertices, -1);
}

int GDBAddTopoArcById(GDBLayer_t* layer, int count, const GDBVertex* vertices, int wanted) {
  return AddArc(layer, count, vertices, wanted, nullptr, false);
}

int GDBAddTopoArcField(GDBLayer_t* layer, int count, const GDBVertex* vertices, int wanted, const GDBField* fields) {
  return AddArc(layer, count, vertices, wanted, fields, true) == -1 ? 0 : 1;
}

int GDBTopoAreaForClosedArc(const GDBTopoLink* link, int arcId) {
  if (!link || !link->psAreaLayer || !link->psArcLayer) return -1;
  Topo topo(link);
  // The area the line lay in is on the side that now faces outwards.
  int around = topo.Left(arcId) != -1 ? topo.Left(arcId) : topo.Right(arcId);
  if (around != -1 && !GDBGetShapeRef(topo.areas, around)) around = -1;
  if (around == -1) {
    GDBVertex p;
    if (topo.Midpoint(arcId, &p)) around = topo.EnclosingArea(p);
  }
  topo.DropArc(around, arcId);
  int area = topo.ClosedArc(arcId, around);
  for (int touched : {around, area}) topo.ListLines(touched);
  return area;
}

void GDBTopoListLines(const GDBTopoLink* link, int areaId) {
  if (link && link->psAreaLayer && link->psArcLayer) Topo(link).ListLines(areaId);
}

int TARC_ChangeArcSideArea(GDBLayer_t* arcs, const int* arcIds, int count, int oldArea, int newArea) {
  const GDBTopoLink* link = ArcTopo(arcs);
  if (!link || !arcIds) return 1;
  Topo topo(link);
  for (int k = 0; k < count; ++k) topo.Replace(arcIds[k], oldArea, newArea);
  return 1;
}

int TARC_IsHoleArc(GDBLayer_t* areas, int areaId, int arcId) {
  const GDBTopoLink* link = areas ? areas->psTopo : nullptr;
  if (!link || link->psAreaLayer != areas || !link->psArcLayer) return 0;
  return Topo(link).OnHole(areaId, arcId) ? 1 : 0;
}

int TARC_DeleteTopoArcAndArea(GDBLayer_t* arcs, int arcId) { return GDBTopoDeleteArcKeeping(arcs, arcId, -1); }

int GDBTopoDeleteArcKeeping(GDBLayer_t* arcs, int arcId, int keepArea) {
  const GDBTopoLink* link = ArcTopo(arcs);
  if (!link || arcId == -1) return 0;
  if (!GDBGetShapeRef(arcs, arcId)) return 0;
  if (link->psAreaLayer) Topo(link).DeleteArc(arcId, keepArea);
  return _GDBDeleteTopoArc(arcs, arcId);
}

int TARC_DeleteTopoArea(GDBLayer_t* areas, int areaId) {
  const GDBTopoLink* link = areas ? areas->psTopo : nullptr;
  if (!link || link->psAreaLayer != areas || !link->psArcLayer) {
    if (areas) GDBDeleteShape(areas, areaId);
    return 1;
  }
  Topo topo(link);
  for (int arc : topo.ArcsOf(areaId)) {
    if (topo.Left(arc) != -1 && topo.Right(arc) != -1) {
      if (topo.Left(arc) == areaId)
        topo.SetLeft(arc, -1);
      else if (topo.Right(arc) == areaId)
        topo.SetRight(arc, -1);
    } else if (!_GDBDeleteTopoArc(topo.arcs, arc)) {
      IMPError(-1, IMP_ERROR, "%s", NLSLookup("@CouldNotDeleteArea:Could not delete area."));
    }
  }
  GDBDeleteShape(areas, areaId);
  return 1;
}

int GDBDeleteTopoShape(GDBLayer_t* layer, int id) {
  if (!layer) return 1;
  const GDBTopoLink* link = layer->psTopo;
  if (link && link->psArcLayer == layer) {
    TARC_DeleteTopoArcAndArea(layer, id);
  } else if (link && link->psAreaLayer == layer) {
    TARC_DeleteTopoArea(layer, id);
  } else if (link && link->psNodeLayer == layer && link->psArcLayer) {
    IdList list = GDBTopoListOf(layer, id);
    for (int arc : list)
      if (GDBGetShapeRef(link->psArcLayer, arc)) TARC_DeleteTopoArcAndArea(link->psArcLayer, arc);
  } else {
    GDBDeleteShape(layer, id);
  }
  return 1;
}
