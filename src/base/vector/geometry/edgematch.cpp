// The seam between two line layers, the line ends near it, and the chains
// of target and reference lines joined across it.
#include "base/vector/geometry/edgematch.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/lscgeometry.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Joins the lines of a target layer to those of a neighbouring reference layer along a seam, and
// supplies the seam geometry this needs. The seam is a segment plus an edge type that names the
// side of the extents it lies on and so decides which axis counts as along and which as across. A
// match settles the type, moves and lengthens the seam, collects the line ends near it on both
// sides, grows chains by hopping from side to side, and then edits the target. The collected ends
// hold copies of the vertices, so edits to the target do not disturb the search.
EMExtents ExtentsOf(GDBLayer_t* layer) {
  GDBVertex lo{0, 0, 0}, hi{0, 0, 0};
  GDBGetExtents(layer, &lo, &hi);
  return EMExtents{lo.x, lo.y, hi.x, hi.y};
}

// Bounds the difference between two results of Seam::Slope, which are ratios of across to along
// and not angles.
constexpr double kParallel = 0.034906584444444444;
constexpr double kSame = 1e-8;

// The axes are tested one by one, so the neighbourhood is a small square: points that differ by
// 1e-8 in both x and y still coincide.
bool Coincide(const GDBVertex& a, const GDBVertex& b) {
  return std::fabs(a.x - b.x) <= kSame && std::fabs(a.y - b.y) <= kSame;
}

// One line end near the seam.
struct SeamEnd {
  // A line with both ends near the seam gets two of these records with the same id, each with its
  // own copy of the vertices. Code that edits by id has to guard against handling such a line
  // twice.
  int id;
  std::vector<GDBVertex> v;
  int end;  // 0 first vertex, 1 last vertex
  bool neatline = false;
  bool shared = false;  // coincides with another line's end near the seam
  const GDBVertex& At() const { return end ? v.back() : v.front(); }
};

// Types 0 and 1 are seams running along x, 2 and 3 seams running along y. Slope relies on this to
// pick its divisor.
struct Seam {
  GDBVertex a, b;
  int type;
  // From the seam segment itself, not its line.
  double Distance(const GDBVertex& p) const {
    // The projection parameter u is clamped to 0..1, so a point past an end is measured to that
    // end. A seam of zero length would divide by zero; u = 0 makes the result the distance to a.
    const double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
    double u = len > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len : 0;
    u = std::max(0.0, std::min(1.0, u));
    return std::hypot(p.x - (a.x + u * dx), p.y - (a.y + u * dy));
  }
  // The offset across over the offset along the seam's direction.
  double Slope(const GDBVertex& p, const GDBVertex& q) const {
    const double dx = q.x - p.x, dy = q.y - p.y;
    // A step that makes no advance along the seam has no finite ratio. The huge value keeps it
    // from passing as parallel to a seam that does advance.
    if (type >= 2) return dy == 0 ? 1e300 : dx / dy;
    return dx == 0 ? 1e300 : dy / dx;
  }
  bool Parallel(const GDBVertex& p, const GDBVertex& q) const {
    return std::fabs(Slope(p, q) - Slope(a, b)) <= kParallel;
  }
};

// The ends of a layer's lines within the edge tolerance of the seam.
std::vector<SeamEnd> NearEnds(GDBLayer_t* layer, const Seam& seam, double tolerance, int selectedOnly) {
  std::vector<SeamEnd> ends;
  for (int id : EMShapesToVisit(layer, selectedOnly)) {
    int n = 0;
    GDBVertex* v = GDBGetVertices(layer, id, &n);
    // The vertices are copied before the fetched array is freed, and the count is held at 0 or
    // above so that the end pointer cannot fall before the start.
    std::vector<GDBVertex> line(v, v + std::max(n, 0));
    free(v);
    if (n < 2) continue;
    const bool first = seam.Distance(line.front()) <= tolerance, last = seam.Distance(line.back()) <= tolerance;
    bool neatline = false;
    if (first && last) {
      // Counts the segments that do not follow the seam's direction. Repeated vertices are left
      // out, since a step of no length has no slope and would count as one across.
      int across = 0;
      for (int k = 0; k + 1 < n; ++k)
        if (!Coincide(line[static_cast<size_t>(k)], line[static_cast<size_t>(k) + 1]) &&
            !seam.Parallel(line[static_cast<size_t>(k)], line[static_cast<size_t>(k) + 1]))
          ++across;
      // A single segment has to run along the seam itself. A longer line may have one segment out
      // of line: along, across, along counts 1 and is still a neatline, while a two-vertex line
      // square to the seam also counts 1 and is not.
      neatline = n == 2 ? across == 0 : across <= 1;
    }
    if (first) ends.push_back(SeamEnd{id, line, 0, neatline});
    if (last) ends.push_back(SeamEnd{id, line, 1, neatline});
  }
  // Needs the complete list, hence a second pass. The other end of the same line does not count,
  // nor does the end of a neatline, so a line that merely touches the frame can still start a
  // chain.
  for (SeamEnd& e : ends)
    for (const SeamEnd& o : ends)
      if (o.id != e.id && !o.neatline && Coincide(e.At(), o.At())) e.shared = true;
  return ends;
}

}  // namespace

// The ids are gathered up front, in selection order or in the layer's own order, so the callers
// loop over a fixed list and not over the layer's iteration. An id of -1 ends that iteration.
std::vector<int> EMShapesToVisit(GDBLayer_t* layer, int selectedOnly) {
  std::vector<int> ids;
  if (selectedOnly) {
    const int* sel = GDBGetLayerSelectionRef(layer);
    ids.assign(sel, sel + GDBGetLayerSelectionCount(layer));
  } else {
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) ids.push_back(id);
  }
  return ids;
}

int EMGeosysOf(GDBLayer_t* layer) {
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  GDBGetProjectionInfo(layer, &projection);
  return DecodeGeosys(projection.geosys, nullptr);
}

// Picks the side of the second extents that faces the first. A gap in x is tried before a gap in
// y, so sheets that touch only diagonally get an upright seam. Extents that merely touch count as
// overlapping, because the tests are strict.
void MGZGetDefaultEdgeFromExtents(const EMExtents* e1, const EMExtents* e2, GDBVertex* s1, GDBVertex* s2) {
  auto set = [&](double x1, double y1, double x2, double y2) { s1->x = x1, s1->y = y1, s2->x = x2, s2->y = y2; };
  if (e2->xmax < e1->xmin) return set(e2->xmax, e2->ymax, e2->xmax, e2->ymin);
  if (e2->xmin > e1->xmax) return set(e2->xmin, e2->ymax, e2->xmin, e2->ymin);
  if (e2->ymin > e1->ymax) return set(e2->xmin, e2->ymin, e2->xmax, e2->ymin);
  if (e2->ymax < e1->ymin) return set(e2->xmin, e2->ymax, e2->xmax, e2->ymax);
  // For overlapping extents the seam runs along the longer side of the overlap. With e1 0..10 by
  // 0..10 and e2 8..20 by 0..10 the overlap is 2 wide and 10 high, so the seam is upright; e2's
  // xmin is not below e1's, which gives x = 8 from y = 10 down to 0.
  const double width = std::min(e1->xmax, e2->xmax) - std::max(e1->xmin, e2->xmin);
  const double height = std::min(e1->ymax, e2->ymax) - std::max(e1->ymin, e2->ymin);
  if (width > height) {
    if (!(e2->ymin < e1->ymin)) return set(e2->xmin, e2->ymin, e2->xmax, e2->ymin);
    return set(e2->xmin, e2->ymax, e2->xmax, e2->ymax);
  }
  if (!(e2->xmin < e1->xmin)) return set(e2->xmin, e2->ymax, e2->xmin, e2->ymin);
  set(e2->xmax, e2->ymax, e2->xmax, e2->ymin);
}

void MGZGetDefaultEdge(GDBLayer_t* layer1, GDBLayer_t* layer2, GDBVertex* s1, GDBVertex* s2) {
  const EMExtents e1 = ExtentsOf(layer1), e2 = ExtentsOf(layer2);
  MGZGetDefaultEdgeFromExtents(&e1, &e2, s1, s2);
}

// Must run before the seam is moved or extended, as both steps take the type and extents set here.
// The type is 0 at ymin, 1 at ymax, 2 at xmin and 3 at xmax.
int EMSetEdgeParameters(GDBLayer_t* layer, const GDBVertex* s1, const GDBVertex* s2, int* type, EMExtents* e,
                        int* horizontal) {
  *e = ExtentsOf(layer);
  *horizontal = s1->x != s2->x;
  // The nearer border wins and a tie goes to the upper one. With ymin 0, ymax 10 and s1 at y = 9
  // the distances are 9 and 1, so the type is 1.
  if (*horizontal)
    *type = std::fabs(s1->y - e->ymin) >= std::fabs(s1->y - e->ymax) ? 1 : 0;
  else
    *type = std::fabs(s1->x - e->xmin) >= std::fabs(s1->x - e->xmax) ? 3 : 2;
  return 1;
}

// Lengthens the seam to the extents without turning it; an end that already reaches past them
// stays where it is. For type 0, x from 0 to 10 and a seam from (2,0) to (4,1), the ends become
// (0,-1) and (10,4).
void EMExtendEdges(GDBVertex* s1, GDBVertex* s2, const EMExtents* e, int type) {
  const bool alongY = type >= 2;
  GDBVertex* lo = (alongY ? s1->y <= s2->y : s1->x <= s2->x) ? s1 : s2;
  GDBVertex* hi = lo == s1 ? s2 : s1;
  // Moves p along the seam's line to the coordinate c along the seam.
  auto moveTo = [&](GDBVertex* p, double c) {
    // The slope is taken from the current ends at each call. The second call still finds the same
    // slope, because the first end was moved along the line. The new across value is worked out
    // before p changes, since p is itself lo or hi.
    const double da = alongY ? hi->y - lo->y : hi->x - lo->x;
    const double dc = alongY ? hi->x - lo->x : hi->y - lo->y;
    const double across = (alongY ? p->x : p->y) + (da == 0 ? 0 : dc / da * (c - (alongY ? p->y : p->x)));
    if (alongY)
      p->y = c, p->x = across;
    else
      p->x = c, p->y = across;
  };
  const double mn = alongY ? e->ymin : e->xmin, mx = alongY ? e->ymax : e->xmax;
  if ((alongY ? lo->y : lo->x) > mn) moveTo(lo, mn);
  if ((alongY ? hi->y : hi->x) < mx) moveTo(hi, mx);
}

namespace {

// Along and across the seam of an edge type, and the side the seam lies on.
struct SeamAxes {
  // Types 0 and 2 are the low sides of the extents, so lying beyond a line means a smaller across
  // value there and a larger one for types 1 and 3.
  int type;
  double Along(const GDBVertex& v) const { return type >= 2 ? v.y : v.x; }
  double Across(const GDBVertex& v) const { return type >= 2 ? v.x : v.y; }
  // Whether across lies past the line's across on the seam side.
  bool Beyond(double across, double line) const { return (type == 0 || type == 2) ? across < line : across > line; }
  // The line a tenth of the extent in from the seam side.
  double Band(const EMExtents& e) const {
    // With type 1 and y from 0 to 100 the band line is at 90, and a vertex is beyond it when its y
    // is above 90; with type 0 the line is at 10 and the vertex must be below it.
    return type == 0   ? e.ymin + 0.1 * (e.ymax - e.ymin)
           : type == 1 ? e.ymin + 0.9 * (e.ymax - e.ymin)
           : type == 2 ? e.xmin + 0.1 * (e.xmax - e.xmin)
                       : e.xmin + 0.9 * (e.xmax - e.xmin);
  }
};

// Both limits apply to across over along. Under the second one a candidate drifts less than about
// 11.35 units across for 100 along.
constexpr double kSameSlope = 0.01;
constexpr double kSteepestNeatline = 0.11344639944;

// A straight line along the seam side, its slope across over along.
struct Neatline {
  std::vector<GDBVertex> v;
  double slope, length;
};

// The seam moved onto the longest group of straight lines running along
// the layer's seam side, the frame a sheet was digitised within; false
// when the layer has none.
bool NeatlineEdge(GDBLayer_t* layer, GDBVertex* s1, GDBVertex* s2, const SeamAxes& ax, const EMExtents& e) {
  const double band = ax.Band(e);
  std::vector<std::vector<GDBVertex>> lines;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
    const GDBShape* shape = GDBGetShapeRef(layer, id);
    if (!shape) continue;
    std::vector<GDBVertex> line;
    // Repeats are dropped because a repeated vertex would give a step of zero along the seam, and
    // the straightness test below rejects a line for that. Lines left with fewer than two vertices
    // stay in the list and are skipped by the size checks.
    for (int k = 0; k < shape->nVertices; ++k)
      if (line.empty() || !Coincide(line.back(), shape->pasVertices[k])) line.push_back(shape->pasVertices[k]);
    lines.push_back(line);
  }
  std::vector<Neatline> candidates;
  std::vector<size_t> from;  // the candidate's index in lines
  for (size_t l = 0; l < lines.size(); ++l) {
    const std::vector<GDBVertex>& v = lines[l];
    if (v.size() < 2) continue;
    // One end beyond the band is enough; the line is passed over when neither end reaches it.
    if (!ax.Beyond(ax.Across(v.front()), band) && !ax.Beyond(ax.Across(v.back()), band)) continue;
    bool straight = true;
    double first = 0;
    for (size_t k = 0; k + 1 < v.size() && straight; ++k) {
      const double da = ax.Along(v[k + 1]) - ax.Along(v[k]);
      if (da == 0) {
        straight = false;
        break;
      }
      const double slope = (ax.Across(v[k + 1]) - ax.Across(v[k])) / da;
      if (k == 0) first = slope;
      // Compared with the first segment and not with the previous one, so small bends cannot add
      // up to a curve that still passes as straight.
      straight = std::fabs(slope - first) <= kSameSlope;
    }
    // A steep line, falling or rising, does not run along the side.
    if (!straight || !(std::fabs(first) < kSteepestNeatline)) continue;
    candidates.push_back(Neatline{v, first, GetDistance(&v.front(), &v.back())});
    from.push_back(l);
  }
  // A line that runs inside another line lying farther out is no frame.
  std::vector<bool> dropped(candidates.size(), false);
  for (size_t c = 0; c < candidates.size(); ++c) {
    const Neatline& n = candidates[c];
    const double lo = std::min(ax.Along(n.v.front()), ax.Along(n.v.back()));
    const double hi = std::max(ax.Along(n.v.front()), ax.Along(n.v.back()));
    // The signed across offset of a point from the candidate's line, carried on past its ends if
    // need be.
    auto pass = [&](const GDBVertex& p) {
      return ax.Across(p) - (ax.Across(n.v.front()) + n.slope * (ax.Along(p) - ax.Along(n.v.front())));
    };
    for (size_t l = 0; l < lines.size() && !dropped[c]; ++l) {
      const std::vector<GDBVertex>& o = lines[l];
      if (l == from[c] || o.size() < 2) continue;
      const double olo = std::min(ax.Along(o.front()), ax.Along(o.back()));
      const double ohi = std::max(ax.Along(o.front()), ax.Along(o.back()));
      if (!(std::min(hi, ohi) > std::max(lo, olo))) continue;
      const double d1 = pass(o.front()), d2 = pass(o.back());
      // The other line must overlap the candidate's span along the seam and have both ends on the
      // seam side of it by a margin. For type 0, a candidate of length 100 at across 5 and another
      // line at -3 give offsets of -8 and -8, a root of about 11.3 above the limit of 10, so the
      // candidate goes. At -1 the root is about 8.5 and it stays.
      if (ax.Beyond(d1, 0) && ax.Beyond(d2, 0) && std::sqrt(d1 * d1 + d2 * d2) > 0.1 * n.length) dropped[c] = true;
    }
  }
  // Groups of like slope, by the slope of their first member.
  std::vector<std::vector<size_t>> groups;
  std::vector<double> groupLength;
  for (size_t c = 0; c < candidates.size(); ++c) {
    if (dropped[c]) continue;
    size_t g = 0;
    while (g < groups.size() && !(std::fabs(candidates[groups[g][0]].slope - candidates[c].slope) < kSameSlope)) ++g;
    if (g == groups.size()) groups.emplace_back(), groupLength.push_back(0);
    groups[g].push_back(c);
    groupLength[g] += candidates[c].length;
  }
  if (groups.empty()) return false;
  size_t best = 0;
  for (size_t g = 1; g < groups.size(); ++g) {
    const bool rising = candidates[groups[g][0]].slope > 0, bestRising = candidates[groups[best][0]].slope > 0;
    // The summed length decides. On equal lengths a rising group displaces one that does not rise;
    // otherwise the earlier group stays.
    if (groupLength[g] > groupLength[best] || (groupLength[g] == groupLength[best] && rising && !bestRising)) best = g;
  }
  // The group's outermost ends along the seam, lowest first.
  const GDBVertex* lo = nullptr;
  const GDBVertex* hi = nullptr;
  // The pointers lead into candidates, which no longer grows at this point. The seam points are
  // written after this loop, so a layer without a frame leaves them untouched.
  for (size_t c : groups[best])
    for (const GDBVertex* p : {&candidates[c].v.front(), &candidates[c].v.back()}) {
      if (!lo || ax.Along(*p) < ax.Along(*lo)) lo = p;
      if (!hi || ax.Along(*p) > ax.Along(*hi)) hi = p;
    }
  *s1 = *lo;
  *s2 = *hi;
  return true;
}

}  // namespace

// Every return of 0 leaves the seam as it was. A failed frame search falls through to the
// single-point method below.
int EMGetRealEdge(GDBLayer_t* layer, GDBVertex* s1, GDBVertex* s2, int type, const EMExtents* e, int, int search) {
  if (!layer || !s1 || !s2 || !e) return 0;
  const SeamAxes ax{type};
  if (search && NeatlineEdge(layer, s1, s2, ax, *e)) return 1;
  auto along = [&](const GDBVertex& v) { return ax.Along(v); };
  auto across = [&](const GDBVertex& v) { return ax.Across(v); };
  const double da = along(*s2) - along(*s1);
  // The across value of the seam's line at a given place along it, also beyond the seam's ends.
  // Two seam points with the same along value give that of s1.
  auto seamAcross = [&](double a) {
    return da == 0 ? across(*s1) : across(*s1) + (across(*s2) - across(*s1)) / da * (a - along(*s1));
  };
  const double band = ax.Band(*e);
  auto beyond = [&](const GDBVertex& v) { return ax.Beyond(across(v), band); };
  std::vector<GDBVertex> on, outer;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
    const GDBShape* shape = GDBGetShapeRef(layer, id);
    if (!shape) continue;
    for (int k = 0; k < shape->nVertices; ++k) {
      const GDBVertex& v = shape->pasVertices[k];
      // Collects vertices lying on the seam's line, up to 500 of them. The check below needs them
      // all to be one point, so two different ones mean that the layer already follows the line
      // and the seam is kept.
      if (on.size() < 500 && std::fabs(across(v) - seamAcross(along(v))) <= kSame) on.push_back(v);
      if (beyond(v)) outer.push_back(v);
    }
  }
  if (on.empty()) return 0;
  for (const GDBVertex& v : on)
    if (!Coincide(v, on.front())) return 0;
  const GDBVertex p = on.front();
  const GDBVertex* toward = nullptr;
  double best = 0;
  for (const GDBVertex& v : outer) {
    const double d = along(v) - along(p);
    if (Coincide(v, p) || d == 0) continue;
    const double slope = (across(v) - across(p)) / d;
    // Of the outer vertices, the one seen from p at the smallest slope above zero gives the new
    // direction. Level and falling directions are passed over, and without a rising one the seam
    // is kept.
    if (slope > 0 && (!toward || slope < best)) toward = &v, best = slope;
  }
  if (!toward) return 0;
  // From the point through that vertex out to the extents' border.
  const double dx = toward->x - p.x, dy = toward->y - p.y;
  // The smallest factor is the border reached first. From p = (0,0) through (10,1) with xmax 100
  // and ymax 50 the factors are 10 and 50, so the seam ends at (100,10).
  double u = 1e300;
  if (dx > 0) u = std::min(u, (e->xmax - p.x) / dx);
  if (dx < 0) u = std::min(u, (e->xmin - p.x) / dx);
  if (dy > 0) u = std::min(u, (e->ymax - p.y) / dy);
  if (dy < 0) u = std::min(u, (e->ymin - p.y) / dy);
  if (!(u < 1e300)) return 0;
  *s1 = p;
  *s2 = GDBVertex{p.x + u * dx, p.y + u * dy, 0};
  return 1;
}

int EMGetEdgeDistance(GDBLayer_t**, int, const GDBVertex*, const GDBVertex*, int, double* distance) {
  *distance = 0;
  return 1;
}

// Judged by geometry alone: each ring's first and last vertex must coincide. A layer without
// shapes or rings passes, and a ring that cannot be read fails the layer.
int EMGDBIsPolyLayer(GDBLayer_t* layer) {
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
    const GDBShape* shape = GDBGetShapeRef(layer, id);
    if (!shape) continue;
    const int rings = GDBGetRingCount(layer, shape, nullptr);
    for (int r = 0; r < rings; ++r) {
      int first, last;
      if (!GDBGetRingInfo(layer, shape, r, &first, &last, nullptr)) return 0;
      if (!Coincide(shape->pasVertices[first], shape->pasVertices[last])) return 0;
    }
  }
  return 1;
}

// All layers are compared with a[0], by field count and by name at the same position, ignoring
// case. Field types are not compared. An empty second list passes; a null layer in either list
// fails.
int EMSameFields(GDBLayer_t** a, int countA, GDBLayer_t** b, int countB) {
  if (countA < 1 || !a || !a[0]) return 0;
  GDBLayer_t* base = a[0];
  auto same = [&](GDBLayer_t* l) {
    if (!l || GDBGetNumFields(l) != GDBGetNumFields(base)) return false;
    for (int f = 0; f < GDBGetNumFields(base); ++f)
      if (strcasecmp(GDBGetFieldName(l, f), GDBGetFieldName(base, f)) != 0) return false;
    return true;
  };
  for (int k = 0; k < countA; ++k)
    if (!same(a[k])) return 0;
  for (int k = 0; k < countB; ++k)
    if (!b || !same(b[k])) return 0;
  return 1;
}

// Accepts values from |t| to 5|t| and sets the rest to the upper bound, the too small ones
// included. With t = 2 an input of 1 or 12 becomes 10 and 4 stays 4. A t of 0 passes both inputs
// through.
void EMAdjustToleranceValues(double t, double edgeIn, double* edgeOut, double nodeIn, double* nodeOut) {
  *edgeOut = edgeIn, *nodeOut = nodeIn;
  if (t == 0) return;
  const double lo = std::fabs(t), hi = 5 * std::fabs(t);
  if (edgeIn < lo || edgeIn > hi) *edgeOut = hi;
  if (nodeIn < lo || nodeIn > hi) *nodeOut = hi;
}

// Works on the first layer of each list. The seam points are input and output: they may be moved
// onto the reference's frame and lengthened. The negated comparisons also turn away tolerances
// that are not numbers.
int MGZEdgeMatching(GDBLayer_t** references, int referenceCount, GDBLayer_t** targets, int targetCount,
                    GDBVertex* seam1, GDBVertex* seam2, double edgeTolerance, double nodeTolerance, int selectedOnly,
                    int, int, int snap, int merge, int removeNeatline) {
  if (!references || !targets || referenceCount <= 0 || targetCount <= 0 || !seam1 || !seam2 || !references[0] ||
      !targets[0] || !(edgeTolerance > 0) || !(nodeTolerance > 0))
    return 0;
  return IMPTrap([&] {
    GDBLayer_t* ref = references[0];
    GDBLayer_t* target = targets[0];
    int type = 0, horizontal = 0;
    EMExtents extents;
    EMSetEdgeParameters(ref, seam1, seam2, &type, &extents, &horizontal);
    // Geographic sheets are matched along the seam as the caller gave it.
    if (EMGeosysOf(ref) != 3) {
      EMGetRealEdge(ref, seam1, seam2, type, &extents, horizontal, 1);
      EMExtendEdges(seam1, seam2, &extents, type);
    }
    const Seam seam{*seam1, *seam2, type};
    // The reference lines are read, never written.
    std::vector<SeamEnd> refEnds = NearEnds(ref, seam, edgeTolerance, 0);
    // Both lists are snapshots. The loops below create, change and delete target lines while still
    // reading the vertices held here.
    std::vector<SeamEnd> tgtEnds = NearEnds(target, seam, edgeTolerance, selectedOnly);
    std::vector<int> chainedRef, chainedTgt;
    auto taken = [](const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    // The nearest end strictly within the node tolerance among the
    // records of one side; -1 for none.
    auto nearest = [&](const std::vector<SeamEnd>& ends, const std::vector<int>& used, const GDBVertex& p) {
      int best = -1;
      // Starts at the tolerance and accepts smaller distances alone, so an end exactly at the
      // tolerance is refused and of two equal ones the first is kept.
      double bestDistance = nodeTolerance;
      for (size_t k = 0; k < ends.size(); ++k) {
        const SeamEnd& e = ends[k];
        if (e.neatline || taken(used, e.id)) continue;
        const double d = GetDistance(&p, &e.At());
        if (d < bestDistance) best = static_cast<int>(k), bestDistance = d;
      }
      return best;
    };
    for (const SeamEnd& start : tgtEnds) {
      // A shared end already continues into another line near the seam, so it starts no chain,
      // though nearest may still pick it as a partner. The last test keeps a line that joined an
      // earlier chain from starting its own.
      if (start.neatline || start.shared || taken(chainedTgt, start.id)) continue;
      // The chain's vertices in order, growing after the start line from
      // its last end and before it from its first.
      std::vector<GDBVertex> line = start.v;
      std::vector<int> chainTgt{start.id}, chainRef;
      // Fixed for the whole chain: the growth goes on at the same end of line, whichever way round
      // the added pieces are stored.
      const bool atEnd = start.end == 1;
      GDBVertex from = start.At();
      bool targetSide = true;
      // Ends at the first junction without a partner. Since a chain cannot take the same line
      // twice, it also ends when the lines run into a circle.
      for (;;) {
        const std::vector<SeamEnd>& other = targetSide ? refEnds : tgtEnds;
        const int k = nearest(other, targetSide ? chainRef : chainTgt, from);
        if (k < 0) break;
        const SeamEnd& e = other[static_cast<size_t>(k)];
        std::vector<GDBVertex> piece = e.v;
        // Appended, the piece starts at the junction; prepended, it ends there.
        if ((e.end == 1) == atEnd) std::reverse(piece.begin(), piece.end());
        // Fitting takes just the reference's end vertex and not its line.
        if (targetSide && !merge) piece.assign(1, e.At());
        // At a junction the target's own vertex gives way when snapping.
        if (snap) {
          if (targetSide) {
            if (atEnd)
              line.pop_back();
            else
              line.erase(line.begin());
          } else if (atEnd) {
            piece.erase(piece.begin());
          } else {
            piece.pop_back();
          }
        }
        if (atEnd)
          line.insert(line.end(), piece.begin(), piece.end());
        else
          line.insert(line.begin(), piece.begin(), piece.end());
        (targetSide ? chainRef : chainTgt).push_back(e.id);
        if (!merge) break;
        // The chain goes on from the far end of the piece just added, and the next partner is
        // sought on the other side.
        from = e.end == 1 ? e.v.front() : e.v.back();
        targetSide = !targetSide;
      }
      if (chainRef.empty()) continue;
      if (merge) {
        // The merged line is a new shape that begins as a copy of the start line and then gets the
        // chain's vertices. The lines it was made of stay in the target until the deletion further
        // down.
        GDBShape* copy = GDBGetShape(target, start.id);
        const int id = GDBCreateShape(target, -1);
        if (copy && id != -1) {
          GDBSetShape(target, id, copy);
          GDBSetVertices(target, id, static_cast<int>(line.size()), line.data());
        }
        GDBShapeFree(target, copy);
      } else {
        GDBSetVertices(target, start.id, static_cast<int>(line.size()), line.data());
      }
      chainedTgt.insert(chainedTgt.end(), chainTgt.begin(), chainTgt.end());
      chainedRef.insert(chainedRef.end(), chainRef.begin(), chainRef.end());
    }
    // The reference sheet joins the target: its lines, but neatline pieces
    // and, when merging, the lines already taken into chains.
    for (int id = GDBGetFirst(ref); id != -1; id = GDBGetNext(ref, id)) {
      bool neatline = false;
      for (const SeamEnd& e : refEnds)
        if (e.id == id && e.neatline) neatline = true;
      // When fitting, the matched reference lines are copied too, because the target lines took
      // over no more than their end vertices.
      if (neatline || (merge && taken(chainedRef, id))) continue;
      GDBShape* shape = GDBGetShape(ref, id);
      const int made = shape ? GDBCreateShape(target, -1) : -1;
      if (made != -1) {
        // The vertices alone come over: the new line gets a freshly allocated target shape, not
        // the reference's attributes.
        GDBShape* own = GDBShapeAlloc(target);
        GDBSetShape(target, made, own);
        GDBShapeFree(target, own);
        GDBSetVertices(target, made, shape->nVertices, shape->pasVertices);
      }
      GDBShapeFree(ref, shape);
    }
    if (merge)
      for (int id : chainedTgt) GDBDeleteShape(target, id);
    std::vector<int> done;
    for (const SeamEnd& e : tgtEnds) {
      // A neatline has both ends near the seam and thus two records; done lets the first one act
      // and skips the second.
      if (!e.neatline || taken(done, e.id)) continue;
      done.push_back(e.id);
      if (removeNeatline) {
        GDBDeleteShape(target, e.id);
        continue;
      }
      // The reference neatline piece covering most of this one's span.
      const bool alongY = type >= 2;
      auto span = [&](const std::vector<GDBVertex>& v) {
        const double a = alongY ? v.front().y : v.front().x, b = alongY ? v.back().y : v.back().x;
        return std::make_pair(std::min(a, b), std::max(a, b));
      };
      const auto mine = span(e.v);
      // The reference piece must cover more than 98 percent of this one's span. For a span of 0 to
      // 100, a piece from 1 to 120 covers 0.99 and qualifies, and one from 0 to 98 does not. The
      // best cover wins; without one the neatline keeps its shape.
      double bestShare = 0.98;
      const SeamEnd* best = nullptr;
      for (const SeamEnd& r : refEnds) {
        if (!r.neatline) continue;
        const auto theirs = span(r.v);
        const double covered = std::min(mine.second, theirs.second) - std::max(mine.first, theirs.first);
        const double share = mine.second > mine.first ? covered / (mine.second - mine.first) : 0;
        if (share > bestShare) bestShare = share, best = &r;
      }
      if (best) GDBSetVertices(target, e.id, static_cast<int>(best->v.size()), best->v.data());
    }
    GDBSyncLayer(target);
  });
}
