// Edge matching of two polygon layers along their seam: the stretches of
// outer ring on the seam, their pairing across it, and the rings walked
// round each group of paired polygons to merge or fit them.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "base/gdb/vector/fieldmapping.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/lscgeometry.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/vector/geometry/edgematch.h"
#include "base/vector/geometry/vctjoining.h"

namespace {

// Merges polygons of a target layer with those of the reference layers along a seam, or fits their
// outlines to them. The outer ring of each polygon touching the seam is reduced to runs of seam
// vertices, and runs that face each other across the seam become pairs. The pairs link vertices of
// the two sides, and a walker follows the rings and changes sides at those links to produce the
// new outline. Records, pairs and places refer to one another by index, so the record lists must
// be complete before pairing and stay unchanged after it.
constexpr double kParallelSlope = 0.017453292222222222;
// Turns degrees of arc into metres, which makes the tolerances of longitude and latitude layers
// distances on the ground.
constexpr double kMetresPerDegree = 111230;
constexpr double kRadian = 3.14159265358979323846 / 180;

using Ring = std::vector<GDBVertex>;

// The seam counts here as an endless line: closeness is judged by the across offset at a vertex's
// own place along it, not by the distance to the segment.
struct Seam {
  GDBVertex a, b;
  bool alongY;  // edge types 2 and 3
  bool geographic;
  double Along(const GDBVertex& v) const { return alongY ? v.y : v.x; }
  double Across(const GDBVertex& v) const { return alongY ? v.x : v.y; }
  // The seam line's across coordinate at the along coordinate.
  double AcrossAt(double along) const {
    const double da = Along(b) - Along(a);
    if (da == 0) return Across(a);
    return Across(a) + (Across(b) - Across(a)) / da * (along - Along(a));
  }
  double Slope(const GDBVertex& p, const GDBVertex& q) const {
    const double da = Along(q) - Along(p);
    // A step with no advance along the seam would divide by zero. This value lies far outside
    // kParallelSlope for a seam that runs roughly along its axis.
    if (da == 0) return 1.5707963267948966;
    return (Across(q) - Across(p)) / da;
  }
  // Shifts the vertex across until it meets the line and keeps its along coordinate; on a slanted
  // seam this is not the nearest point.
  GDBVertex OnSeam(const GDBVertex& v) const {
    const double across = AcrossAt(Along(v));
    return alongY ? GDBVertex{across, v.y, 0} : GDBVertex{v.x, across, 0};
  }
};

// Great-circle distance in metres between two longitude/latitude points.
double GreatCircle(const GDBVertex& p, const GDBVertex& q) {
  const double c = std::cos((q.x - p.x) * kRadian) * std::cos(p.y * kRadian) * std::cos(q.y * kRadian) +
                   std::sin(p.y * kRadian) * std::sin(q.y * kRadian);
  // Rounding can push the cosine of two coinciding points slightly above 1, where acos has no
  // result, hence the clamp. Two points 0.001 degrees apart on one meridian come out at about
  // 111.23 metres.
  return std::acos(std::max(-1.0, std::min(1.0, c))) / kRadian * kMetresPerDegree;
}

// One polygon touching the seam: its outer ring without the closing
// vertex, and its seam vertices split into runs of following indices.
struct Record {
  GDBLayer_t* layer;
  int id;
  bool target;
  // A copy of the vertices, so it stays valid while the target layer is edited. With the closing
  // vertex gone, the neighbour of index k is (k + 1) % n.
  Ring ring;
  // Ring indices in ring order. A run may pass the ring's start, as in 8, 9, 0, 1 for a ring of
  // ten.
  std::vector<std::vector<int>> runs;
  std::vector<bool> seamVertex;
};

std::vector<Record> SeamRecords(GDBLayer_t* layer, bool target, const Seam& seam, double tolerance, int selectedOnly) {
  std::vector<Record> records;
  for (int id : EMShapesToVisit(layer, selectedOnly)) {
    const GDBShape* shape = GDBGetShapeRef(layer, id);
    int first = 0, last = 0;
    if (!shape || !GDBGetRingInfo(layer, shape, 0, &first, &last, nullptr)) continue;
    Ring ring(shape->pasVertices + first, shape->pasVertices + last + 1);
    // The closing vertex would put one place under two indices, and a run or walk crossing the
    // ring's start would stumble over it.
    if (ring.size() > 1 && ring.front().x == ring.back().x && ring.front().y == ring.back().y) ring.pop_back();
    const int n = static_cast<int>(ring.size());
    if (n < 2) continue;
    std::vector<int> near;
    for (int k = 0; k < n; ++k) {
      const GDBVertex& v = ring[static_cast<size_t>(k)];
      const bool close = seam.geographic ? GreatCircle(v, seam.OnSeam(v)) < tolerance
                                         : std::fabs(seam.Across(v) - seam.AcrossAt(seam.Along(v))) <= tolerance;
      if (close) near.push_back(k);
    }
    if (near.empty()) continue;
    // Only vertices on stretches running along the seam belong to it.
    std::vector<int> parallel;
    // With one or two near vertices the slope is not tested, so a polygon that just touches the
    // seam with a corner still gets a record.
    if (near.size() <= 2) {
      parallel = near;
    } else {
      const double seamSlope = seam.Slope(seam.a, seam.b);
      std::vector<bool> mark(static_cast<size_t>(n), false);
      // A near vertex and its successor are marked together when the step between them follows the
      // seam. The successor may itself lie too far away, so the loop below gathers marked vertices
      // from the near ones alone.
      for (int k : near) {
        const GDBVertex& v = ring[static_cast<size_t>(k)];
        const GDBVertex& w = ring[static_cast<size_t>((k + 1) % n)];
        if (std::fabs(seam.Slope(v, w) - seamSlope) <= kParallelSlope) {
          mark[static_cast<size_t>(k)] = true;
          mark[static_cast<size_t>((k + 1) % n)] = true;
        }
      }
      for (int k : near)
        if (mark[static_cast<size_t>(k)]) parallel.push_back(k);
    }
    if (parallel.empty()) continue;
    // The two extremes along the seam bound the stretch, but by index alone it could be either of
    // the two arcs between them. A seam vertex outside the index range shows that it is the one
    // across the ring's start.
    int lo = parallel.front(), hi = parallel.front();
    for (int k : parallel) {
      if (seam.Along(ring[static_cast<size_t>(k)]) < seam.Along(ring[static_cast<size_t>(lo)])) lo = k;
      if (seam.Along(ring[static_cast<size_t>(k)]) > seam.Along(ring[static_cast<size_t>(hi)])) hi = k;
    }
    const int from = std::min(lo, hi), to = std::max(lo, hi);
    const bool outside = std::any_of(parallel.begin(), parallel.end(), [&](int k) { return k < from || k > to; });
    std::vector<bool> isParallel(static_cast<size_t>(n), false);
    for (int k : parallel) isParallel[static_cast<size_t>(k)] = true;
    // In ring order between the bounds, or round the other way across the
    // ring's start when the stretch wraps.
    std::vector<int> seamList;
    if (!outside) {
      for (int k = from; k <= to; ++k)
        if (isParallel[static_cast<size_t>(k)]) seamList.push_back(k);
    } else {
      // With n = 10, seam vertices 8, 9, 0, 1 and the extremes at 8 and 1, the bounds are 1 and 8.
      // Vertices 9 and 0 lie outside them, so the walk goes 8, 9, 0 and then adds 1.
      for (int k = to; k != from; k = (k + 1) % n)
        if (isParallel[static_cast<size_t>(k)]) seamList.push_back(k);
      seamList.push_back(from);
    }
    Record r{layer, id, target, ring, {}, std::vector<bool>(static_cast<size_t>(n), false)};
    for (size_t k = 0; k < seamList.size(); ++k) {
      r.seamVertex[static_cast<size_t>(seamList[k])] = true;
      // A gap in the indices starts a new run: 2, 3, 6, 7 becomes 2, 3 and 6, 7. The modulo keeps
      // 9 and 0 of a ring of ten together.
      if (k == 0 || (seamList[k - 1] + 1) % n != seamList[k]) r.runs.emplace_back();
      r.runs.back().push_back(seamList[k]);
    }
    // A ring that starts on its seam side has the ring's last vertex and its
    // first in one stretch.
    if (r.runs.size() > 1 && r.runs.back().back() == n - 1 && r.runs.front().front() == 0) {
      // For n = 10 the runs 0, 1 and 8, 9 become 8, 9, 0, 1, in ring order. The joined run takes
      // the first place. A single run is left alone, as it would be joined to itself.
      r.runs.back().insert(r.runs.back().end(), r.runs.front().begin(), r.runs.front().end());
      r.runs.front().swap(r.runs.back());
      r.runs.pop_back();
    }
    records.push_back(r);
  }
  return records;
}

// A matched pair of runs: the reference run's ends g and h linked to the
// target vertices p and q nearest them; the walk crosses only there.
struct Pair {
  int ref, tgt;  // record indices
  // Ring indices: g and h are the first and last vertex of the reference run, p is linked to g and
  // q to h.
  int g, h, p, q;
  // Steps of -1 or 1 in ring index. PairAt and Partner rely on entry 0 belonging to g or p and
  // entry 1 to h or q.
  int refAway[2];  // the direction leading away from the stretch at g, h
  int tgtAway[2];  // at p, q
};

struct Matcher {
  Seam seam;
  // In the unit of the distances compared with it: metres when the seam is geographic, the layer's
  // own unit otherwise.
  double nodeTolerance;
  int acrossSeam;
  const char** fields;
  std::vector<Record> refs, tgts;
  std::vector<Pair> pairs;

  // The pointer leads into pairs and holds until that list changes. It is null for a record
  // without a pair, so the callers ask for matched records alone.
  const Pair* FirstPair(bool target, int record) const {
    for (const Pair& p : pairs)
      if ((target ? p.tgt : p.ref) == record) return &p;
    return nullptr;
  }
  double Distance(const GDBVertex& a, const GDBVertex& b) const {
    return seam.geographic ? GreatCircle(a, b) : GetDistance(&a, &b);
  }
  // The vertex of the run nearest the point, strictly within the node
  // tolerance; -1 for none.
  int Nearest(const Record& r, const std::vector<int>& run, const GDBVertex& v) const {
    int best = -1;
    double bestDistance = nodeTolerance;
    for (int k : run) {
      const double d = Distance(v, r.ring[static_cast<size_t>(k)]);
      if (d < bestDistance) best = k, bestDistance = d;
    }
    return best;
  }
  double EndDistance(const GDBVertex& a, const GDBVertex& b) const {
    return acrossSeam ? std::fabs(seam.Across(a) - seam.Across(b)) : Distance(a, b);
  }
  bool SameAttributes(const Record& a, const Record& b) const {
    // The list ends at a null entry. A null list lets any two polygons pass.
    for (const char** f = fields; f && *f; ++f)
      if (!HaveSameAttribValue(a.layer, a.id, b.layer, b.id, *f)) return false;
    return true;
  }
  void Pairing() {
    for (size_t ri = 0; ri < refs.size(); ++ri) {
      const Record& r = refs[ri];
      for (const std::vector<int>& run : r.runs) {
        const GDBVertex& g = r.ring[static_cast<size_t>(run.front())];
        const GDBVertex& h = r.ring[static_cast<size_t>(run.back())];
        const double r0 = std::min(seam.Along(g), seam.Along(h)), r1 = std::max(seam.Along(g), seam.Along(h));
        // Starting at 0 with a strict comparison means that runs which merely touch end to end are
        // not paired, and that the first of two equal overlaps is kept.
        double best = 0;
        Pair chosen{};
        bool found = false;
        for (size_t ti = 0; ti < tgts.size(); ++ti) {
          const Record& t = tgts[ti];
          for (const std::vector<int>& trun : t.runs) {
            const GDBVertex& tg = t.ring[static_cast<size_t>(trun.front())];
            const GDBVertex& th = t.ring[static_cast<size_t>(trun.back())];
            const double t0 = std::min(seam.Along(tg), seam.Along(th)), t1 = std::max(seam.Along(tg), seam.Along(th));
            const double common = std::min(r1, t1) - std::max(r0, t0);
            // The share of the reference run that the target run covers: 0..10 against 4..20 has 6
            // in common and gives 0.6. A reference run without length along the seam counts as
            // covered when it lies within the target's span.
            const double overlap = r1 > r0 ? std::max(0.0, common) / (r1 - r0) : (t0 <= r0 && r0 <= t1 ? 1 : 0);
            if (!(overlap > best)) continue;
            const int p = Nearest(t, trun, g), q = Nearest(t, trun, h);
            const int pg = Nearest(r, run, tg), ph = Nearest(r, run, th);
            // Overlap alone is not enough: each end of either run needs a vertex of the other
            // within the node tolerance. Both links on one target vertex are refused, since the
            // walk needs two separate places to change sides.
            if (p < 0 || q < 0 || pg < 0 || ph < 0 || p == q) continue;
            if (EndDistance(g, t.ring[static_cast<size_t>(p)]) > nodeTolerance ||
                EndDistance(h, t.ring[static_cast<size_t>(q)]) > nodeTolerance ||
                EndDistance(tg, r.ring[static_cast<size_t>(pg)]) > nodeTolerance ||
                EndDistance(th, r.ring[static_cast<size_t>(ph)]) > nodeTolerance)
              continue;
            if (!SameAttributes(r, t)) continue;
            // Order is taken from the place in the run, because ring indices mislead where a run
            // passes the ring's start. In 8, 9, 0, 1 with p = 9 and q = 0 the places are 1 and 2,
            // so p leads away backwards and q forwards.
            const auto pos = [&](int k) { return std::find(trun.begin(), trun.end(), k) - trun.begin(); };
            const int pAway = pos(p) < pos(q) ? -1 : 1;
            chosen = Pair{static_cast<int>(ri), static_cast<int>(ti), run.front(), run.back(), p, q, {-1, 1},
                          {pAway, -pAway}};
            best = overlap;
            found = true;
          }
        }
        // A reference run gives at most one pair, and none if it is a single vertex, where g and h
        // would be the same place. A target run may serve several pairs.
        if (found && run.size() > 1) pairs.push_back(chosen);
      }
    }
  }
};

// A place on a ring of one side: record, vertex index.
struct Place {
  bool target;
  int record, vertex;
  bool operator==(const Place& o) const { return target == o.target && record == o.record && vertex == o.vertex; }
};

// Builds one closed ring into out by following the rings of both sides. It keeps a reference to
// the matcher, which must outlive it, and out is not cleared between walks, so a new walker is
// made for each ring.
class Walker {
 public:
  Walker(const Matcher& m, GDBVertex offset, int snap) : m_(m), offset_(offset), snap_(snap) {}
  const Record& Of(const Place& at) const {
    return at.target ? m_.tgts[static_cast<size_t>(at.record)] : m_.refs[static_cast<size_t>(at.record)];
  }
  // The pair ending at the place whose stretch lies ahead when arriving
  // in the direction; -1 when the place ends none.
  int PairAt(const Place& at, int arriving, int* away) const {
    int found = -1;
    for (size_t k = 0; k < m_.pairs.size(); ++k) {
      const Pair& p = m_.pairs[k];
      const int record = at.target ? p.tgt : p.ref;
      if (record != at.record) continue;
      const int ends[2] = {at.target ? p.p : p.g, at.target ? p.q : p.h};
      const int* aways = at.target ? p.tgtAway : p.refAway;
      for (int e = 0; e < 2; ++e) {
        if (ends[e] != at.vertex) continue;
        // A vertex may end two stretches. The one ahead of the walk has its away direction
        // opposite to the arrival, so coming in with 1 favours an away of -1. If none fits, the
        // first pair found stands.
        if (found < 0 || aways[e] == -arriving) found = static_cast<int>(k), *away = aways[e];
      }
    }
    return found;
  }
  // The other side's end linked to the place through the pair.
  Place Partner(const Place& at, int pair, int* away) const {
    const Pair& p = m_.pairs[static_cast<size_t>(pair)];
    const bool first = at.target ? at.vertex == p.p : at.vertex == p.g;
    const int e = first ? 0 : 1;
    if (at.target) {
      *away = p.refAway[e];
      return Place{false, p.ref, first ? p.g : p.h};
    }
    *away = p.tgtAway[e];
    return Place{true, p.tgt, first ? p.p : p.q};
  }
  void Copy(const Place& at, bool junction) {
    const Record& r = Of(at);
    // With snap the reference's vertex alone stands at a junction. Without it both linked vertices
    // go in, and the ring steps across the gap.
    if (at.target && junction && snap_) return;
    GDBVertex v = r.ring[static_cast<size_t>(at.vertex)];
    // The remaining seam vertices of the target have no partner of their own and are shifted by
    // the common offset to lie on the reference's side of the gap.
    if (at.target && !junction && r.seamVertex[static_cast<size_t>(at.vertex)]) v.x += offset_.x, v.y += offset_.y;
    if (!out.empty() && out.back().x == v.x && out.back().y == v.y) return;
    out.push_back(v);
  }
  // Walks from a linked place away from its stretch until the walk comes
  // back. Fitting walks the reference side along the stretch instead and
  // copies only its seam vertices.
  void Walk(Place start, int away, bool fitting) {
    // Merging with one pair starts at h, follows the reference ring round to g, crosses to p,
    // follows the target ring round to q and finds h as its partner, which ends the walk. Both
    // stretches on the seam are left out.
    Place at = start;
    int dir = away;
    Copy(at, true);
    // More steps than all the rings together have vertices, so a walk that does not come back to
    // its start still ends.
    size_t guard = 0;
    for (const Record& r : m_.refs) guard += r.ring.size() + 2;
    for (const Record& r : m_.tgts) guard += r.ring.size() + 2;
    const bool alongOnReference = fitting;
    for (size_t step = 0; step < guard; ++step) {
      const int n = static_cast<int>(Of(at).ring.size());
      // Adding n before the second modulo keeps the index at 0 or above when the walk goes
      // backwards from vertex 0.
      at.vertex = ((at.vertex + dir) % n + n) % n;
      if (at == start) break;
      // When fitting, the reference side is there for its seam stretch alone. Leaving that stretch
      // ends the walk.
      if (fitting && !at.target && !Of(at).seamVertex[static_cast<size_t>(at.vertex)]) break;
      int nextAway = 0;
      const int pair = PairAt(at, dir, &nextAway);
      if (pair < 0) {
        Copy(at, false);
        continue;
      }
      Copy(at, true);
      int partnerAway = 0;
      const Place other = Partner(at, pair, &partnerAway);
      // Tested before the partner is copied, so the start is not entered a second time; the
      // closing vertex is added once after the loop.
      if (other == start) break;
      at = other;
      Copy(at, true);
      // Merging leaves the stretch on both sides. Fitting turns round on the reference: from q the
      // walk follows the target to p, crosses to g, runs along the seam to h and meets q again.
      dir = (alongOnReference && !at.target) ? -partnerAway : partnerAway;
    }
    if (!out.empty()) out.push_back(out.front());
  }
  Ring out;

 private:
  const Matcher& m_;
  GDBVertex offset_;
  int snap_;
};

// The rings after the first, each closed.
std::vector<Ring> Holes(GDBLayer_t* layer, int id) {
  std::vector<Ring> holes;
  const GDBShape* shape = GDBGetShapeRef(layer, id);
  const int rings = shape ? GDBGetRingCount(layer, shape, nullptr) : 0;
  // Starts at 1 because ring 0 is the outline that the walk replaces. The rings are returned as
  // copies, with last included in the range.
  for (int k = 1; k < rings; ++k) {
    int first = 0, last = 0;
    if (GDBGetRingInfo(layer, shape, k, &first, &last, nullptr))
      holes.emplace_back(shape->pasVertices + first, shape->pasVertices + last + 1);
  }
  return holes;
}

}  // namespace

int MGZEdgeMatchingAreas(GDBLayer_t** references, int referenceCount, GDBLayer_t** targets, int targetCount,
                         GDBVertex* seam1, GDBVertex* seam2, double edgeTolerance, double nodeTolerance,
                         int selectedOnly, int acrossSeam, const char** fields, int snap, int merge) {
  if (!references || !targets || referenceCount <= 0 || targetCount <= 0 || !references[0] || !targets[0] || !seam1 ||
      !seam2)
    return 0;
  GDBLayer_t* ref = references[0];
  GDBLayer_t* target = targets[0];
  const int system = EMGeosysOf(ref);
  // Scales the tolerances to the reference layer's unit: a tolerance of 2 becomes about 6.56 for a
  // layer in feet. The check for values above 0 follows the scaling.
  if (system == 6) edgeTolerance *= 3.2808333333333337, nodeTolerance *= 3.2808333333333337;
  if (system == 7) edgeTolerance *= 1000, nodeTolerance *= 1000;
  if (!(edgeTolerance > 0) || !(nodeTolerance > 0)) return 0;
  return IMPTrap([&] {
    int type = 0, horizontal = 0;
    EMExtents extents;
    EMSetEdgeParameters(ref, seam1, seam2, &type, &extents, &horizontal);
    // The search switch is 0, so the seam may be turned about a single vertex on its line but is
    // not moved onto a frame of straight lines. The type found before still holds afterwards.
    EMGetRealEdge(ref, seam1, seam2, type, &extents, horizontal, 0);
    EMExtendEdges(seam1, seam2, &extents, type);
    Matcher m{Seam{*seam1, *seam2, type >= 2, system == 3}, nodeTolerance, acrossSeam, fields, {}, {}, {}};
    for (int k = 0; k < referenceCount; ++k) {
      if (!references[k]) continue;
      // The selection limits the reference polygons as well as the target ones. Each record keeps
      // its layer, because ids may repeat from one reference layer to the next.
      std::vector<Record> found = SeamRecords(references[k], false, m.seam, edgeTolerance, selectedOnly);
      m.refs.insert(m.refs.end(), found.begin(), found.end());
    }
    m.tgts = SeamRecords(target, true, m.seam, edgeTolerance, selectedOnly);
    m.Pairing();
    GDBVertex offset{0, 0, 0};
    if (!m.refs.empty() && !m.tgts.empty() && !m.refs[0].runs.empty() && !m.tgts[0].runs.empty()) {
      // One offset serves the whole seam, measured between the first run vertices of the first
      // record on either side. With the reference at x = 100 and the target at 99.5 it is 0.5, in
      // the across direction alone.
      const double d = m.seam.Across(m.refs[0].ring[static_cast<size_t>(m.refs[0].runs[0][0])]) -
                       m.seam.Across(m.tgts[0].ring[static_cast<size_t>(m.tgts[0].runs[0][0])]);
      (m.seam.alongY ? offset.x : offset.y) = d;
    }
    std::vector<bool> refMatched(m.refs.size(), false), tgtMatched(m.tgts.size(), false);
    for (const Pair& p : m.pairs)
      refMatched[static_cast<size_t>(p.ref)] = tgtMatched[static_cast<size_t>(p.tgt)] = true;

    if (merge) {
      // The field is added ahead of the mapping, so that the mapping is made for the target's
      // final structure.
      if (GDBGetFieldIndex(target, "RingStart") < 0) GDBAddField(target, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
      int* mapping = GDBGetLayerStructureMapping(ref, target);
      // Polygons linked through pairs form one group and one polygon.
      std::vector<int> refGroup(m.refs.size(), -1), tgtGroup(m.tgts.size(), -1);
      int groups = 0;
      for (size_t start = 0; start < m.refs.size(); ++start) {
        if (!refMatched[start] || refGroup[start] >= 0) continue;
        refGroup[start] = groups;
        // Passes repeat until no pair brings in a new polygon, since the pairs come in no helpful
        // order. Pairs 0-A, 1-A and 1-B put 0, 1, A and B in one group. Exactly one side being in
        // the group is what makes it grow.
        for (bool grew = true; grew;) {
          grew = false;
          for (const Pair& p : m.pairs) {
            int& a = refGroup[static_cast<size_t>(p.ref)];
            int& b = tgtGroup[static_cast<size_t>(p.tgt)];
            if ((a == groups) != (b == groups)) a = b = groups, grew = true;
          }
        }
        // Not null, because unmatched records were skipped above. The walk goes through all pairs
        // it meets, so one start serves the group.
        const Pair* first = m.FirstPair(false, static_cast<int>(start));
        Walker walk(m, offset, snap);
        walk.Walk(Place{false, first->ref, first->h}, first->refAway[1], false);
        const Record& r = m.refs[start];
        GDBShape* shape = GDBGetShape(r.layer, r.id);
        if (shape) {
          int* own = r.layer == ref ? nullptr : GDBGetLayerStructureMapping(r.layer, target);
          // The merged polygon takes the attributes of the group's first reference polygon,
          // rearranged to the target's fields. A mapping is made here for the later reference
          // layers and freed at once; the first layer's is shared and freed after the copying.
          GDBRemapRecord(r.layer, target, r.layer == ref ? mapping : own, shape);
          free(own);
          // The old outline and its list of ring starts have to go before rings are added, or the
          // new ones would be appended to them. The pointers are cleared because the shape is
          // freed as a whole later.
          free(shape->pasVertices);
          shape->pasVertices = nullptr;
          shape->nVertices = 0;
          if (target->nRingStartField >= 0 && shape->pasRecord) {
            free(shape->pasRecord[target->nRingStartField].l);
            shape->pasRecord[target->nRingStartField].l = nullptr;
          }
          GDBAddRingToShape(target, shape, walk.out.data(), static_cast<int>(walk.out.size()));
          // The holes of the whole group follow the outline, which must be the first ring:
          // SeamRecords reads ring 0 as the outer one.
          for (size_t k = 0; k < m.refs.size(); ++k)
            if (refGroup[k] == groups)
              for (const Ring& hole : Holes(m.refs[k].layer, m.refs[k].id))
                GDBAddRingToShape(target, shape, hole.data(), static_cast<int>(hole.size()));
          for (size_t k = 0; k < m.tgts.size(); ++k)
            if (tgtGroup[k] == groups)
              for (const Ring& hole : Holes(target, m.tgts[k].id))
                GDBAddRingToShape(target, shape, hole.data(), static_cast<int>(hole.size()));
          const int made = GDBCreateShape(target, -1);
          if (made != -1) GDBSetShape(target, made, shape);
          GDBShapeFree(target, shape);
        }
        ++groups;
      }
      // The reference sheet's other polygons join the target unchanged.
      for (int id = GDBGetFirst(ref); id != -1; id = GDBGetNext(ref, id)) {
        bool matched = false;
        // Layer and id are compared together, as another reference layer may hold a matched
        // polygon with the same id.
        for (size_t k = 0; k < m.refs.size(); ++k)
          if (m.refs[k].layer == ref && m.refs[k].id == id && refMatched[k]) matched = true;
        if (matched) continue;
        GDBShape* shape = GDBGetShape(ref, id);
        if (!shape) continue;
        GDBRemapRecord(ref, target, mapping, shape);
        const int made = GDBCreateShape(target, -1);
        if (made != -1) GDBSetShape(target, made, shape);
        GDBShapeFree(target, shape);
      }
      free(mapping);
      // Deleted last, because the holes of these polygons were still read from the target while
      // the merged shapes were built.
      for (size_t k = 0; k < m.tgts.size(); ++k)
        if (tgtMatched[k]) GDBDeleteShape(target, m.tgts[k].id);
    } else {
      for (size_t k = 0; k < m.tgts.size(); ++k) {
        if (!tgtMatched[k]) continue;
        const Pair* first = m.FirstPair(true, static_cast<int>(k));
        Walker walk(m, offset, snap);
        // Starts at q and leads away from the stretch, so the target's own outline comes first and
        // the reference's seam vertices fill the place of its old seam side.
        walk.Walk(Place{true, first->tgt, first->q}, first->tgtAway[1], true);
        GDBShape* shape = GDBGetShape(target, m.tgts[k].id);
        if (!shape) continue;
        // Replaces ring 0 alone; the shape fetched from the target brings its other rings and its
        // record back with it.
        GDBSetRingVertices(target, shape, 0, walk.out.data(), static_cast<int>(walk.out.size()), nullptr);
        GDBSetShape(target, m.tgts[k].id, shape);
        GDBShapeFree(target, shape);
      }
    }
    GDBSyncLayer(target);
  });
}
