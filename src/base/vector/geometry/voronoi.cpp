// Voronoi cells by half-plane cuts: every cell starts as the working
// rectangle and each bisector that crosses it cuts it on the far side of
// its own site; clip-box sides cut it the same way.
#include "base/vector/geometry/voronoi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/low/debug.h"

namespace {

// Equality is exact because edges are joined by finding the same end point again; a cut writes the
// same p1 and p2 into the trimmed edges and the new one, so no tolerance is involved.
struct Pt {
  double x, y;
  bool operator==(const Pt& o) const { return x == o.x && y == o.y; }
  bool operator!=(const Pt& o) const { return !(*this == o); }
};

// The direction of an edge carries no meaning: Ring and Chain accept either end as the
// continuation, and cuts leave edges pointing both ways.
struct Edge {
  Pt s, e;
};

struct Cell {
  std::vector<Edge> edges;
  Pt site;
};

// Top is the larger y. The member order is that of the caller's box array, which is copied in
// position by position.
struct Rect {
  double left, top, right, bottom;
};

// Gives the turn from p0 by p1 to p2: 1 counterclockwise, -1 clockwise. Collinear points are told
// apart by order along the line: with p0 = (0,0) and p1 = (2,0), p2 = (3,0) gives 1, (-1,0) gives
// -1 and (1,0), on the segment, gives 0.
int ccw(Pt p0, Pt p1, Pt p2) {
  const double d1x = p1.x - p0.x, d1y = p1.y - p0.y, d2x = p2.x - p0.x, d2y = p2.y - p0.y;
  if (d1x * d2y > d1y * d2x) return 1;
  if (d1x * d2y < d1y * d2x) return -1;
  if (d1x * d2x < 0 || d1y * d2y < 0) return -1;
  if (d2x * d2x + d2y * d2y > d1x * d1x + d1y * d1y) return 1;
  return 0;
}

// The ends of each segment must not lie on the same side of the other; a product of 0 means an end
// on the other segment, so mere touching counts.
bool Crosses(Pt a1, Pt a2, Pt b1, Pt b2) {
  return ccw(a1, a2, b1) * ccw(a1, a2, b2) <= 0 && ccw(b1, b2, a1) * ccw(b1, b2, a2) <= 0;
}

// A cheap test before addAndClip; a segment that only touches a corner passes too, and addAndClip
// then has to settle it.
bool CrossesCell(const Cell& cell, Pt p1, Pt p2) {
  for (const Edge& e : cell.edges)
    if (Crosses(p1, p2, e.s, e.e)) return true;
  return false;
}

// 0 no meeting, 1 one point into *out, 2 parallel and overlapping.
int Intersect(Pt p1, Pt p2, Pt p3, Pt p4, Pt* out) {
  // b runs from p4 back to p3, unlike a. The x and y ranges of the two segments are compared
  // first, so that distant pairs leave before any products are formed.
  const double ax = p2.x - p1.x, ay = p2.y - p1.y, bx = p3.x - p4.x, by = p3.y - p4.y;
  double lo1, hi1;
  if (ax < 0) {
    lo1 = p2.x;
    hi1 = p1.x;
  } else {
    lo1 = p1.x;
    hi1 = p2.x;
  }
  if (bx > 0) {
    if (hi1 < p4.x || p3.x < lo1) return 0;
  } else if (hi1 < p3.x || p4.x < lo1) {
    return 0;
  }
  if (ay < 0) {
    lo1 = p2.y;
    hi1 = p1.y;
  } else {
    lo1 = p1.y;
    hi1 = p2.y;
  }
  if (by > 0) {
    if (hi1 < p4.y || p3.y < lo1) return 0;
  } else if (hi1 < p3.y || p4.y < lo1) {
    return 0;
  }
  // d / f is the position along p1-p2 and e / f the one along p3-p4; both must lie in 0 to 1. For
  // (0,0)-(4,0) against (1,-1)-(1,1), f = 8, d = 2 and e = 4, so the meeting point is a quarter of
  // the way along, at (1,0).
  const double cx = p1.x - p3.x, cy = p1.y - p3.y;
  const double f = ay * bx - ax * by;
  const double d = by * cx - bx * cy;
  const double e = ax * cy - ay * cx;
  // Comparing with f instead of dividing keeps f = 0 usable: any nonzero value is then outside, so
  // parallel segments on different lines return 0 and only collinear ones reach the f == 0 test.
  auto outside = [f](double v) { return f > 0 ? (v < 0 || v > f) : (v > 0 || v < f); };
  if (outside(d) || outside(e)) return 0;
  if (f == 0) return 2;
  out->x = p1.x + ax * d / f;
  out->y = p1.y + ay * d / f;
  return 1;
}

// The bisector of s and o as a segment within the rectangle.
void Bisector(Pt s, Pt o, const Rect& r, Pt* a, Pt* b) {
  const double mx = (s.x + o.x) / 2, my = (s.y + o.y) / 2;
  if (s.y == o.y) {
    *a = {mx, r.bottom};
    *b = {mx, r.top};
    return;
  }
  if (s.x == o.x) {
    *a = {r.left, my};
    *b = {r.right, my};
    return;
  }
  // Equal x and equal y were handled above, so k is finite and not zero, and the divisions by k
  // below are defined.
  const double k = -(s.x - o.x) / (s.y - o.y), c = my - k * mx;
  // Where the line leaves the rectangle's height before reaching this side, the end moves along it
  // to the top or bottom. For sites (0,0) and (4,2) in a rectangle 4 wide and 2 high, k = -2 and c
  // = 5, giving (1.5,2) and (2.5,0).
  auto end = [&](double x) {
    const double y = c + k * x;
    if (y > r.top) return Pt{(r.top - c) / k, r.top};
    if (y < r.bottom) return Pt{(r.bottom - c) / k, r.bottom};
    return Pt{x, y};
  };
  *a = end(r.left);
  *b = end(r.right);
}

// The cell's edges in chain order as a ring of vertices; empty when they
// do not close up.
std::vector<Pt> Ring(const std::vector<Edge>& edges) {
  std::vector<Edge> e = edges;
  std::vector<Pt> ring;
  if (e.empty()) return ring;
  ring.push_back(e[0].s);
  Pt current = e[0].e;
  for (size_t i = 1; i < e.size(); ++i) {
    // Slots before i are already chained, so only the rest is searched; the match is swapped into
    // slot i and the walk goes on from its other end.
    size_t j = i;
    while (j < e.size() && e[j].s != current && e[j].e != current) ++j;
    if (j == e.size()) return {};
    std::swap(e[i], e[j]);
    ring.push_back(current);
    current = e[i].s == current ? e[i].e : e[i].s;
  }
  return ring;
}

// A line through a vertex of the cell, where three bisectors meet, can
// miss both edges at that vertex by a rounding step and so meet the cell
// only once; the cell is then cut as a ring against the half-plane, with
// vertices within rounding of the line counted on it.
void ClipByHalfPlane(Cell& cell, Pt site, Pt a, Pt b) {
  const std::vector<Pt> ring = Ring(cell.edges);
  if (ring.size() < 3) return;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length == 0) return;
  // Signed distance from the line, positive on its left; dividing by the length lets it be
  // compared with eps in coordinate units.
  auto side = [&](Pt p) { return (dx * (p.y - a.y) - dy * (p.x - a.x)) / length; };
  const double own = side(site);
  if (own == 0) return;
  double scale = 0;
  for (const Pt& p : ring) scale = std::max({scale, std::fabs(p.x), std::fabs(p.y)});
  // The tolerance grows with the coordinates, as their rounding does: values up to 1000 give 1e-9,
  // while values below 1 keep 1e-12.
  const double eps = 1e-12 * std::max(1.0, scale);
  std::vector<double> d;
  bool cuts = false;
  for (const Pt& p : ring) {
    // Flipped where needed so that the site's side is positive whichever way the line runs.
    d.push_back(own > 0 ? side(p) : -side(p));
    if (d.back() < -eps) cuts = true;
  }
  if (!cuts) return;
  std::vector<Pt> out;
  for (size_t i = 0; i < ring.size(); ++i) {
    const size_t j = (i + 1) % ring.size();
    const bool in = d[i] >= -eps, next = d[j] >= -eps;
    if (in) out.push_back(ring[i]);
    // A new vertex is made only when both ends are clear of the line; an end within eps was
    // already kept as a vertex, and a second one there would give a tiny edge. With distances 3
    // and -1, t is 0.75.
    if (in != next && std::fabs(d[i]) > eps && std::fabs(d[j]) > eps) {
      const double t = d[i] / (d[i] - d[j]);
      out.push_back({ring[i].x + t * (ring[j].x - ring[i].x), ring[i].y + t * (ring[j].y - ring[i].y)});
    }
  }
  // Fewer than three vertices enclose no area, so the cell keeps its former edges.
  if (out.size() < 3) return;
  cell.edges.clear();
  for (size_t i = 0; i < out.size(); ++i) cell.edges.push_back({out[i], out[(i + 1) % out.size()]});
}

// Cuts the convex cell by the line p1-p2, keeping the side of site; a cut
// along an edge or missing the cell leaves it as it was.
void addAndClip(Cell& cell, Pt site, Pt lp1, Pt lp2) {
  int first = -1, second = -1;
  Pt p1{}, p2{};
  bool throughVertex = false;
  for (size_t i = 0; i < cell.edges.size(); ++i) {
    const Edge& e = cell.edges[i];
    Pt q{};
    const int r = Intersect(lp1, lp2, e.s, e.e, &q);
    if (r == 2) return;
    if (r != 1) continue;
    if (first < 0) {
      first = static_cast<int>(i);
      p1 = q;
      throughVertex = q == e.s || q == e.e;
    } else if (second < 0) {
      // A line through a vertex meets both edges that share it. The second of them is passed over
      // so that the search goes on to the opposite side of the cell.
      if (throughVertex && (e.s == p1 || e.e == p1)) continue;
      second = static_cast<int>(i);
      p2 = q;
    }
  }
  // With no two distinct cut points there is no chord to cut along, so the slower ring method
  // decides.
  if (second < 0 || p1 == p2) {
    ClipByHalfPlane(cell, site, lp1, lp2);
    return;
  }
  const bool s = ccw(site, p1, p2) == 1;
  auto cut = [&](Edge& e, Pt p) {
    // The end on the site's side stays and the other moves to the cut point.
    if ((ccw(e.s, p1, p2) == 1) == s)
      e.e = p;
    else
      e.s = p;
  };
  cut(cell.edges[first], p1);
  cut(cell.edges[second], p2);
  std::vector<Edge> kept;
  for (const Edge& e : cell.edges) {
    // The side test says nothing about the cut points themselves: against p1 and p2, ccw gives 1
    // for p1 and 0 for p2. Ends equal to them are therefore recognised by value, and the edge is
    // judged by its other end.
    const bool a = ccw(e.s, p1, p2) == 1, b = ccw(e.e, p1, p2) == 1;
    if (a != s && (b != s || e.e == p1 || e.e == p2)) continue;
    if (b == s || (e.s != p1 && e.s != p2)) kept.push_back(e);
  }
  // The chord closes the gap left by the dropped edges.
  kept.push_back({p1, p2});
  cell.edges = std::move(kept);
}

Cell RectangleCell(const Rect& r, Pt site) {
  Cell c;
  c.site = site;
  c.edges = {{{r.left, r.bottom}, {r.left, r.top}},
             {{r.left, r.top}, {r.right, r.top}},
             {{r.right, r.bottom}, {r.right, r.top}},
             {{r.left, r.bottom}, {r.right, r.bottom}}};
  return c;
}

// The cell's edges chained into a polygon; where no edge continues the
// chain the previous vertex repeats.
void Chain(Cell& cell, VORSite& out) {
  std::vector<Edge>& e = cell.edges;
  const size_t n = e.size();
  // A closed polygon has as many vertices as edges, so each edge supplies one, the point where the
  // walk enters it.
  out.count = static_cast<int>(n);
  out.vertices = static_cast<double*>(std::malloc(sizeof(double) * 2 * (n ? n : 1)));
  if (n == 0) return;
  out.vertices[0] = e[0].s.x;
  out.vertices[1] = e[0].s.y;
  Pt current = e[0].e;
  for (size_t i = 1; i < n; ++i) {
    for (size_t j = i; j < n; ++j)
      if (e[j].s == current || e[j].e == current) {
        std::swap(e[i], e[j]);
        break;
      }
    out.vertices[2 * i] = current.x;
    out.vertices[2 * i + 1] = current.y;
    if (e[i].s == current)
      current = e[i].e;
    else if (e[i].e == current)
      current = e[i].s;
  }
}

}  // namespace

void VORVoronoiDiagram(VORSite* sites, int count, const double* box) {
  if (!sites || count < 1) return;
  // Without a box the bounds of the sites are the working rectangle, so a single site gets four
  // vertices, all equal to it.
  Rect r{sites[0].x, sites[0].y, sites[0].x, sites[0].y};
  for (int i = 1; i < count; ++i) {
    r.left = std::min(r.left, sites[i].x);
    r.right = std::max(r.right, sites[i].x);
    r.bottom = std::min(r.bottom, sites[i].y);
    r.top = std::max(r.top, sites[i].y);
  }
  bool clip = false;
  Rect b{};
  if (box) {
    b = {box[0], box[1], box[2], box[3]};
    // A box around all sites can be the starting rectangle itself and needs no clipping
    // afterwards. Otherwise the rectangle must cover both, since Bisector relies on the sites
    // lying inside it: sites from x = 0 to 10 with a box from 2 to 20 give 0 to 20, clipped later
    // at 2.
    if (b.left <= r.left && b.right >= r.right && b.top >= r.top && b.bottom <= r.bottom) {
      r = b;
    } else {
      clip = true;
      r.left = std::min(r.left, b.left);
      r.right = std::max(r.right, b.right);
      r.top = std::max(r.top, b.top);
      r.bottom = std::min(r.bottom, b.bottom);
    }
  }
  std::vector<Cell> cells;
  cells.reserve(static_cast<size_t>(count));
  // All cells are made before the first cut, because each one reads the sites of the others.
  for (int i = 0; i < count; ++i) cells.push_back(RectangleCell(r, {sites[i].x, sites[i].y}));
  std::vector<int> order(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
  for (int i = 0; i < count; ++i) {
    Debug("\n[%d=(%.0lf,%.0lf)]\n", i, sites[i].x, sites[i].y);
    // The current cell goes to the end; the others cut it in the order
    // they then stand.
    const auto at = std::find(order.begin(), order.end(), i);
    std::iter_swap(at, order.end() - 1);
    Cell& cell = cells[static_cast<size_t>(i)];
    // Stopping one short leaves out the cell itself. With three sites the order is 2,1,0 for cell
    // 0, then 2,0,1, then 1,0,2.
    for (size_t k = 0; k + 1 < order.size(); ++k) {
      const Pt o = cells[static_cast<size_t>(order[k])].site;
      Pt a{}, c{};
      Bisector(cell.site, o, r, &a, &c);
      if (!CrossesCell(cell, a, c)) continue;
      Debug("Intersection YES.\n");
      Debug("Per Bisector = (%.1lf,%.1lf) to (%.1lf,%.1lf)\n", a.x, a.y, c.x, c.y);
      addAndClip(cell, cell.site, a, c);
    }
    if (clip) {
      // The point that tells which part to keep lies on the far side of the rectangle, not at the
      // site, since the site may be outside the box.
      struct Side {
        bool inside;
        Pt a, b, keep;
        const char* trace;
      } sides[] = {
          {b.left > r.left, {b.left, r.bottom}, {b.left, r.top}, {r.right, cell.site.y}, "Clipping on the left...\n"},
          {b.top < r.top, {r.left, b.top}, {r.right, b.top}, {cell.site.x, r.bottom}, "Clipping on the top...\n"},
          {b.right < r.right,
           {b.right, r.bottom},
           {b.right, r.top},
           {r.left, cell.site.y},
           "Clipping on the right...\n"},
          {b.bottom > r.bottom,
           {r.left, b.bottom},
           {r.right, b.bottom},
           {cell.site.x, r.top},
           "Clipping on the bottom...\n"},
      };
      for (const Side& s : sides) {
        if (!s.inside || !CrossesCell(cell, s.a, s.b)) continue;
        Debug("%s", s.trace);
        addAndClip(cell, s.keep, s.a, s.b);
      }
    }
    Chain(cell, sites[i]);
    if (clip) {
      // A clip side that misses a cell leaves it whole, so cells beyond the box still exist here.
      // A site outside keeps its cell only if some vertex lies in the box, borders included.
      const bool outside = sites[i].x < b.left || sites[i].x > b.right || sites[i].y < b.bottom || sites[i].y > b.top;
      bool any = false;
      for (int v = 0; v < sites[i].count && !any; ++v) {
        const double x = sites[i].vertices[2 * v], y = sites[i].vertices[2 * v + 1];
        any = x >= b.left && x <= b.right && y >= b.bottom && y <= b.top;
      }
      if (outside && !any) {
        Debug("Discarding polygon #%d\n", i);
        std::free(sites[i].vertices);
        sites[i].vertices = nullptr;
        sites[i].count = 0;
      }
    }
  }
}

// Discarded cells already have a count of 0 and are passed over, as is everything on a second
// call; the array of sites stays with the caller.
void VORFreePolygons(VORSite* sites, int count) {
  if (!sites) return;
  for (int i = 0; i < count; ++i) {
    if (sites[i].count > 0 && sites[i].vertices) {
      std::free(sites[i].vertices);
      sites[i].vertices = nullptr;
      sites[i].count = 0;
    }
  }
}
