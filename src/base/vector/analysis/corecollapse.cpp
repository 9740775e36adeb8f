// The polygon collapse: a constrained triangulation of each polygon's ring,
// the chordal axis through its triangles, pruning of branches without an
// anchor, and the chains between anchors and junctions as centre lines.
#include "base/vector/analysis/corecollapse.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "base/low/debug.h"

namespace {

struct Point {
  double x, y;
};

// Even-odd test towards +x.
bool InsideRing(const std::vector<Point>& ring, double x, double y) {
  bool inside = false;
  const size_t n = ring.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const Point &a = ring[i], &b = ring[j];
    if ((a.y > y) != (b.y > y) && a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y) > x) inside = !inside;
  }
  return inside;
}

double Cross(const Point& o, const Point& a, const Point& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

using Triangle = std::array<int, 3>;

// Ear clipping of a ring given counter-clockwise, in which a vertex may
// come twice (the two sides of a bridge to an island): ids are the
// vertices' own numbers, and a vertex is no obstacle to an ear it is a
// corner of. False when no ear is left (a ring that crosses itself).
bool EarClip(const std::vector<Point>& p, const std::vector<int>& ids, std::vector<Triangle>* out) {
  std::vector<int> left(p.size());
  for (size_t i = 0; i < p.size(); ++i) left[i] = static_cast<int>(i);
  auto corner = [&](int v, int a, int b, int c) { return ids[v] == ids[a] || ids[v] == ids[b] || ids[v] == ids[c]; };
  while (left.size() > 3) {
    bool clipped = false;
    const size_t n = left.size();
    for (size_t i = 0; i < n && !clipped; ++i) {
      const int a = left[(i + n - 1) % n], b = left[i], c = left[(i + 1) % n];
      if (Cross(p[a], p[b], p[c]) <= 0) continue;
      bool empty = true;
      for (int v : left) {
        if (corner(v, a, b, c)) continue;
        if (Cross(p[a], p[b], p[v]) >= 0 && Cross(p[b], p[c], p[v]) >= 0 && Cross(p[c], p[a], p[v]) >= 0) {
          empty = false;
          break;
        }
      }
      if (!empty) continue;
      out->push_back({ids[a], ids[b], ids[c]});
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
    }
    if (!clipped) return false;
  }
  if (Cross(p[left[0]], p[left[1]], p[left[2]]) <= 0) return false;
  out->push_back({ids[left[0]], ids[left[1]], ids[left[2]]});
  return true;
}

bool SegmentsCross(const Point& a, const Point& b, const Point& c, const Point& d) {
  const double d1 = Cross(a, b, c), d2 = Cross(a, b, d), d3 = Cross(c, d, a), d4 = Cross(c, d, b);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

bool InCircle(const Point& a, const Point& b, const Point& c, const Point& d) {
  const double ax = a.x - d.x, ay = a.y - d.y, bx = b.x - d.x, by = b.y - d.y, cx = c.x - d.x, cy = c.y - d.y;
  return (ax * ax + ay * ay) * (bx * cy - cx * by) - (bx * bx + by * by) * (ax * cy - cx * ay) +
             (cx * cx + cy * cy) * (ax * by - bx * ay) >
         1e-12 * (ax * ax + ay * ay + bx * bx + by * by + cx * cx + cy * cy);
}

// Flips inner edges until every one is locally Delaunay: the constrained
// Delaunay triangulation of the ring, whose edges are never flipped.
template <class RingEdge>
void MakeDelaunay(const std::vector<Point>& p, std::vector<Triangle>* t, RingEdge ringEdge) {
  const int n = static_cast<int>(p.size());
  for (int pass = 0; pass < 4 * n + 8; ++pass) {
    std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> sides;  // edge -> (triangle, opposite slot)
    for (size_t k = 0; k < t->size(); ++k)
      for (int s = 0; s < 3; ++s) {
        int u = (*t)[k][s], v = (*t)[k][(s + 1) % 3];
        sides[{std::min(u, v), std::max(u, v)}].push_back({static_cast<int>(k), (s + 2) % 3});
      }
    bool flipped = false;
    for (auto& [edge, two] : sides) {
      if (two.size() != 2 || ringEdge(edge.first, edge.second)) continue;
      Triangle &t1 = (*t)[two[0].first], &t2 = (*t)[two[1].first];
      const int c = t1[two[0].second], d = t2[two[1].second];
      const int a = t1[(two[0].second + 1) % 3], b = t1[(two[0].second + 2) % 3];
      if (!InCircle(p[a], p[b], p[c], p[d])) continue;
      if (Cross(p[c], p[a], p[d]) <= 0 || Cross(p[d], p[b], p[c]) <= 0) continue;
      t1 = {c, a, d};
      t2 = {d, b, c};
      flipped = true;
      break;
    }
    if (!flipped) return;
  }
}

struct Node {
  double x, y;
  int orgval = 0, curval = 0, finval = 0, keep = 0, dissolve = 0, attached = 0;
  long key = -1;
  std::vector<int> arcs;
};

struct Arc {
  int a, b;  // the ends as made
  int fn = -1, tn = -1, len = 0, used = 0, type = 0, next = -1, prev = -1;
};

struct Axis {
  std::vector<Node> nodes{Node{}};  // numbered from 1
  std::vector<Arc> arcs{Arc{0, 0}};
  std::map<long, int> byKey;

  int AddNode(double x, double y, int keep, long key) {
    Node n;
    n.x = x, n.y = y, n.keep = keep, n.key = key;
    nodes.push_back(n);
    const int id = static_cast<int>(nodes.size()) - 1;
    if (key >= 0) byKey[key] = id;
    return id;
  }
  void Join(int a, int b) {
    arcs.push_back(Arc{a, b});
    const int id = static_cast<int>(arcs.size()) - 1;
    for (int end : {a, b}) {
      nodes[end].orgval++;
      nodes[end].arcs.push_back(id);
    }
  }
  int Other(int arc, int node) const { return arcs[arc].a == node ? arcs[arc].b : arcs[arc].a; }
  int FirstUnused(int node) const {
    for (int arc : nodes[node].arcs)
      if (!arcs[arc].used) return arc;
    return -1;
  }
};

// The chains of the axis, kept and pruned (step by step as described at
// CollapsePolygon).
void TraceAxisChains(Axis& g) {
  const int count = static_cast<int>(g.nodes.size());
  bool junctionsKept = false;
  for (int guard = 0; guard < 4 * static_cast<int>(g.arcs.size()) + 8; ++guard) {
    int start = -1;
    bool kept = false;
    for (int i = 1; i < count && start < 0; ++i)
      if (g.nodes[i].curval == 1) start = i, kept = g.nodes[i].keep != 0;
    if (start < 0) {
      if (!junctionsKept) {
        junctionsKept = true;
        for (int i = 1; i < count; ++i)
          if (g.nodes[i].orgval > 2 && g.nodes[i].curval > 0) g.nodes[i].keep = 1;
      }
      for (int i = 1; i < count && start < 0; ++i)
        if (g.nodes[i].orgval >= 3 && g.nodes[i].curval >= 2) start = i, kept = true;
      if (start < 0) return;
    }
    const int head = g.FirstUnused(start);
    if (head < 0) {
      g.nodes[start].curval = 0;
      continue;
    }
    Arc& h = g.arcs[head];
    h.used = 1, h.prev = -1, h.len = 1, h.type = kept ? 1 : 3, h.fn = start;
    g.nodes[start].finval--, g.nodes[start].curval--;
    int last = head, at = g.Other(head, start);
    h.tn = at;
    while (g.nodes[at].orgval == 2) {
      g.nodes[at].finval = 0;
      if (!kept) g.nodes[at].curval = 0;
      const int next = g.FirstUnused(at);
      if (next < 0) break;
      Arc& n = g.arcs[next];
      n.used = 1, n.type = kept ? 2 : 0, n.fn = at, n.tn = g.Other(next, at);
      n.prev = last;
      g.arcs[last].next = next;
      g.arcs[head].len++;
      last = next;
      at = n.tn;
    }
    g.arcs[last].next = -1;
    Node& end = g.nodes[at];
    end.finval--, end.curval--;
    g.arcs[head].tn = at;
    if (!kept && end.keep == 2 && end.finval == 2) {
      end.orgval = 2;
      end.dissolve = 1;
    } else if (kept && end.finval != 0) {
      end.keep = 1;
    }
  }
}

// A junction dissolved by pruning moves to the middle of its two
// neighbours along kept chains, so that the line runs straight past it.
void SmoothDissolvedJunctions(Axis& g, const std::vector<Point>& outer) {
  std::vector<Point> at;
  for (const Node& n : g.nodes) at.push_back({n.x, n.y});
  for (size_t i = 1; i < g.nodes.size(); ++i) {
    Node& n = g.nodes[i];
    if (!n.dissolve || n.attached || !InsideRing(outer, n.x, n.y)) continue;
    std::vector<int> near;
    for (int arc : n.arcs) {
      const Arc& a = g.arcs[static_cast<size_t>(arc)];
      if (a.type != 1 && a.type != 2) continue;
      if (a.type == 1 && a.len >= 2 && a.next >= 0)
        near.push_back(g.Other(a.next, a.fn == static_cast<int>(i) ? a.tn : a.fn));
      else
        near.push_back(g.Other(arc, static_cast<int>(i)));
      if (near.size() == 2) break;
    }
    if (near.size() < 2) continue;
    n.x = (at[near[0]].x + at[near[1]].x) / 2;
    n.y = (at[near[0]].y + at[near[1]].y) / 2;
  }
}

struct Output {
  std::vector<CollapsePart> lines;
  int offset = 0;
  void Add(int id, const std::vector<Point>& v) {
    CollapsePart line{};
    line.id = id;
    line.count = static_cast<int>(v.size());
    line.vertices = static_cast<CollapseVertex*>(std::malloc(sizeof(CollapseVertex) * std::max<size_t>(v.size(), 1)));
    for (size_t k = 0; k < v.size(); ++k) line.vertices[k] = CollapseVertex{v[k].x, v[k].y, 0.0, 1};
    lines.push_back(line);
  }
};

void Fallback(const std::vector<Point>& ring, const std::vector<int>& anchors, Output* out) {
  Point mean{0, 0};
  for (int a : anchors) mean.x += ring[a].x, mean.y += ring[a].y;
  mean.x /= static_cast<double>(anchors.size()), mean.y /= static_cast<double>(anchors.size());
  for (size_t i = 0; i < anchors.size(); ++i) out->Add(out->offset + static_cast<int>(i) + 2, {ring[anchors[i]], mean});
  out->offset += static_cast<int>(anchors.size());
}

void SmallPolygon(const std::vector<Point>& r, const std::vector<int>& anchors, Output* out) {
  DebugOver(2, "<< In Alternatice >>\n");
  Point centre;
  if (r.size() == 3) {
    centre = {(r[0].x + r[1].x + r[2].x) * 0.3333333333333333, (r[0].y + r[1].y + r[2].y) * 0.3333333333333333};
  } else {
    centre = {(r[1].x + r[3].x) / 2, (r[1].y + r[3].y) / 2};
    if (!InsideRing(r, centre.x, centre.y)) centre = {(r[0].x + r[2].x) / 2, (r[0].y + r[2].y) / 2};
  }
  std::vector<Point> line;
  for (int a : anchors) {
    DebugOver(2, "OUT- a:%f  %f\n", r[a].x, r[a].y);
    DebugOver(2, "OUT- b:%f  %f\n", centre.x, centre.y);
    line.push_back(r[a]);
    line.push_back(centre);
  }
  out->Add(out->offset + 2, line);
  out->offset += static_cast<int>(anchors.size());
}

// The vertex table of a polygon whose outer ring is clockwise and whose
// islands are counter-clockwise, as one counter-clockwise ring for ear
// clipping: each island joined to what is already in by a bridge to the
// nearest vertex it sees, islands of the greatest x first.
bool BridgedRing(const std::vector<Point>& p, const std::vector<int>& starts, std::vector<int>* seq) {
  const int rings = static_cast<int>(starts.size()) - 1;
  for (int v = starts[1] - 1; v >= starts[0]; --v) seq->push_back(v);
  std::vector<int> islands;
  for (int r = 1; r < rings; ++r) islands.push_back(r);
  auto rightmost = [&](int r) {
    int best = starts[r];
    for (int v = starts[r]; v < starts[r + 1]; ++v)
      if (p[v].x > p[best].x) best = v;
    return best;
  };
  std::sort(islands.begin(), islands.end(), [&](int a, int b) { return p[rightmost(a)].x > p[rightmost(b)].x; });
  for (int r : islands) {
    const int m = rightmost(r);
    // The vertices already in, nearest first; the first whose bridge
    // crosses no ring edge is taken.
    std::vector<size_t> order(seq->size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto d2 = [&](size_t i) {
      const Point& q = p[(*seq)[i]];
      return (q.x - p[m].x) * (q.x - p[m].x) + (q.y - p[m].y) * (q.y - p[m].y);
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return d2(a) < d2(b); });
    size_t at = order.size();
    for (size_t i : order) {
      const int q = (*seq)[i];
      bool clear = true;
      for (int g = 0; g < rings && clear; ++g)
        for (int v = starts[g]; v < starts[g + 1] && clear; ++v) {
          const int w = v + 1 < starts[g + 1] ? v + 1 : starts[g];
          if (v == q || w == q || v == m || w == m) continue;
          clear = !SegmentsCross(p[m], p[q], p[v], p[w]);
        }
      if (clear) {
        at = i;
        break;
      }
    }
    if (at == order.size()) return false;
    // The island runs clockwise here, against the outer ring.
    std::vector<int> insert;
    const int count = starts[r + 1] - starts[r];
    for (int k = 0; k <= count; ++k) insert.push_back(starts[r] + ((m - starts[r] - k) % count + count) % count);
    insert.push_back((*seq)[at]);
    seq->insert(seq->begin() + static_cast<std::ptrdiff_t>(at) + 1, insert.begin(), insert.end());
  }
  return true;
}

// The axis path of one polygon: its rings one after another in p, from
// the positions in starts (the last entry the end), the outer ring
// clockwise and the islands counter-clockwise; anchors on the outer ring.
void AxisPath(std::vector<Point> p, const std::vector<int>& starts, std::vector<int> anchors, Output* out) {
  const int n = static_cast<int>(p.size());
  const std::vector<Point> ring(p.begin(), p.begin() + starts[1]);
  // Single precision, as the triangulation sees the vertices.
  for (Point& q : p) q = {static_cast<double>(static_cast<float>(q.x)), static_cast<double>(static_cast<float>(q.y))};
  std::vector<int> seq;
  std::vector<Triangle> tri;
  std::vector<Point> seqPoints;
  if (BridgedRing(p, starts, &seq))
    for (int v : seq) seqPoints.push_back(p[v]);
  if (seq.empty() || !EarClip(seqPoints, seq, &tri)) return Fallback(ring, anchors, out);
  std::vector<int> ringOf(static_cast<size_t>(n));
  for (size_t r = 0; r + 1 < starts.size(); ++r)
    for (int v = starts[r]; v < starts[r + 1]; ++v) ringOf[v] = static_cast<int>(r);
  auto next = [&](int v) { return v + 1 < starts[ringOf[v] + 1] ? v + 1 : starts[ringOf[v]]; };
  auto ringEdge = [&](int u, int v) { return next(u) == v || next(v) == u; };
  MakeDelaunay(p, &tri, ringEdge);
  // Inside the outer ring and inside no island.
  auto inBody = [&](double x, double y) {
    if (!InsideRing(ring, x, y)) return false;
    for (size_t r = 1; r + 1 < starts.size(); ++r)
      if (InsideRing(std::vector<Point>(p.begin() + starts[r], p.begin() + starts[r + 1]), x, y)) return false;
    return true;
  };
  long k = 10;
  while (k < n + 2) k *= 10;
  auto edgeKey = [k](int a, int b) { return k * (std::min(a, b) + 1) + (std::max(a, b) + 1); };
  Axis g;
  auto midpoint = [&](int a, int b) {
    auto it = g.byKey.find(edgeKey(a, b));
    if (it != g.byKey.end()) return std::make_pair(it->second, true);
    return std::make_pair(g.AddNode((p[a].x + p[b].x) / 2, (p[a].y + p[b].y) / 2, 0, edgeKey(a, b)), false);
  };
  for (size_t t = 0; t < tri.size(); ++t) {
    const Triangle& v = tri[t];
    const bool e[3] = {ringEdge(v[0], v[1]), ringEdge(v[1], v[2]), ringEdge(v[2], v[0])};
    const int edges = e[0] + e[1] + e[2];
    if (edges == 0) {
      const int c = g.AddNode((p[v[0]].x + p[v[1]].x + p[v[2]].x) * 0.3333333333333333,
                              (p[v[0]].y + p[v[1]].y + p[v[2]].y) * 0.3333333333333333, 2, static_cast<long>(t));
      for (int s = 0; s < 3; ++s) g.Join(c, midpoint(v[s], v[(s + 1) % 3]).first);
    } else if (edges == 1) {
      const int s = e[0] ? 0 : e[1] ? 1 : 2;
      const int m1 = midpoint(v[(s + 1) % 3], v[(s + 2) % 3]).first;
      const int m2 = midpoint(v[(s + 2) % 3], v[s]).first;
      g.Join(m1, m2);
    } else {
      // The apex is shared by both ring edges; of three, the second vertex.
      const int apexSlot = edges == 3 ? 1 : (e[0] && e[1]) ? 1 : (e[1] && e[2]) ? 2 : 0;
      const int apex = v[apexSlot], w = v[(apexSlot + 1) % 3], u = v[(apexSlot + 2) % 3];
      auto listed = std::find(anchors.begin(), anchors.end(), apex);
      const double px = 0.333 * (p[apex].x + p[w].x) + 0.334 * p[u].x;
      const double py = 0.333 * (p[apex].y + p[w].y) + 0.334 * p[u].y;
      if (listed == anchors.end() || !inBody(px, py)) continue;
      anchors.erase(listed);
      const int node = g.AddNode(p[apex].x, p[apex].y, 1, edgeKey(apex, apex));
      auto [m, existed] = midpoint(u, w);
      if (existed) g.nodes[m].attached++;
      g.Join(node, m);
    }
  }
  const int before = static_cast<int>(g.nodes.size());
  for (int a : anchors) {
    int best = -1;
    double bestD = std::numeric_limits<double>::max();
    for (int i = 1; i < before; ++i) {
      const Node& c = g.nodes[i];
      if (c.key < k || (c.key / k - 1 != a && c.key % k - 1 != a)) continue;
      if (!InsideRing(ring, c.x, c.y)) continue;
      const double d = (c.x - p[a].x) * (c.x - p[a].x) + (c.y - p[a].y) * (c.y - p[a].y);
      if (d < bestD) bestD = d, best = i;
    }
    // An anchor that no node of its edges reaches stays unconnected.
    if (best < 0) continue;
    const int node = g.AddNode(p[a].x, p[a].y, 1, -1);
    g.Join(node, best);
    g.nodes[best].attached++;
  }
  for (size_t i = 1; i < g.nodes.size(); ++i) {
    Node& node = g.nodes[i];
    node.curval = node.finval = node.orgval;
    if (node.orgval != 1) node.keep = 2;
  }
  TraceAxisChains(g);
  SmoothDissolvedJunctions(g, ring);
  for (size_t a = 1; a < g.arcs.size(); ++a) {
    const Arc& h = g.arcs[a];
    if (h.len <= 0 || h.type != 1 || h.fn < 0 || h.tn < 0) continue;
    std::vector<Point> line{{g.nodes[h.fn].x, g.nodes[h.fn].y}};
    for (int m = h.next; m >= 0; m = g.arcs[m].next) line.push_back({g.nodes[g.arcs[m].fn].x, g.nodes[g.arcs[m].fn].y});
    line.push_back({g.nodes[h.tn].x, g.nodes[h.tn].y});
    out->Add(static_cast<int>(a) + out->offset + 1, line);
  }
  out->offset += static_cast<int>(g.arcs.size()) - 1;
}

double SignedArea(const std::vector<Point>& r) {
  const size_t n = r.size();
  double sum = 0;
  for (size_t j = 0; j < n; ++j) {
    const Point &a = r[(j + n - 1) % n], &b = r[j];
    sum += (a.y - b.y) * (b.x + a.x - 2 * r[n - 1].x);
  }
  return sum / 2;
}

}  // namespace

int CoreCollapse(int ringCount, const CollapsePart* rings, int* lineCount, CollapsePart** lines) {
  if (ringCount < 1 || !rings || !lineCount || !lines) return 0;
  Output out;
  for (int s = 0; s < ringCount;) {
    const int first = s;
    const CollapsePart& outer = rings[first];
    const int islands = outer.kind == 1 ? std::max(0, outer.islands) : 0;
    const int last = std::min(ringCount - 1, s + islands);
    std::vector<Point> ring;
    std::vector<int> anchors;
    int flagged = 0;
    for (int i = 0; i < outer.count && outer.vertices; ++i) {
      ring.push_back({outer.vertices[i].x, outer.vertices[i].y});
      if (outer.vertices[i].anchor) anchors.push_back(i);
      flagged += outer.vertices[i].anchor == 1;
    }
    s = last + 1;
    if (flagged < 2 || ring.size() < 3) continue;
    DebugOver(2, "\nPolygon has 2 or more anchor pts\n");
    DebugOver(2, "poly ID = %d\n", rings[last].id);
    DebugOver(2, "poly size = %d\n", rings[last].count);
    if (SignedArea(ring) <= 0) {
      std::reverse(ring.begin(), ring.end());
      for (int& a : anchors) a = static_cast<int>(ring.size()) - 1 - a;
    }
    std::vector<Point> all = ring;
    std::vector<int> starts{0};
    for (int r = first + 1; r <= last; ++r) {
      std::vector<Point> island;
      for (int i = 0; i < rings[r].count && rings[r].vertices; ++i)
        island.push_back({rings[r].vertices[i].x, rings[r].vertices[i].y});
      if (island.size() < 3) continue;
      if (SignedArea(island) > 0) std::reverse(island.begin(), island.end());
      starts.push_back(static_cast<int>(all.size()));
      all.insert(all.end(), island.begin(), island.end());
    }
    starts.push_back(static_cast<int>(all.size()));
    if (ring.size() > 4 || starts.size() > 2)
      AxisPath(all, starts, anchors, &out);
    else
      SmallPolygon(ring, anchors, &out);
  }
  DebugOver(2, "\n\n\nEnd of polygon collapse\n");
  *lineCount = static_cast<int>(out.lines.size());
  *lines = nullptr;
  if (!out.lines.empty()) {
    *lines = static_cast<CollapsePart*>(std::malloc(sizeof(CollapsePart) * out.lines.size()));
    std::copy(out.lines.begin(), out.lines.end(), *lines);
  }
  return 1;
}
