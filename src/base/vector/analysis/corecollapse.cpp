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

// Ear clipping of a simple ring given counter-clockwise; false when no ear
// is left (a ring that crosses or repeats itself).
bool EarClip(const std::vector<Point>& p, std::vector<Triangle>* out) {
  std::vector<int> left(p.size());
  for (size_t i = 0; i < p.size(); ++i) left[i] = static_cast<int>(i);
  while (left.size() > 3) {
    bool clipped = false;
    const size_t n = left.size();
    for (size_t i = 0; i < n && !clipped; ++i) {
      const int a = left[(i + n - 1) % n], b = left[i], c = left[(i + 1) % n];
      if (Cross(p[a], p[b], p[c]) <= 0) continue;
      bool empty = true;
      for (int v : left) {
        if (v == a || v == b || v == c) continue;
        if (Cross(p[a], p[b], p[v]) >= 0 && Cross(p[b], p[c], p[v]) >= 0 && Cross(p[c], p[a], p[v]) >= 0) {
          empty = false;
          break;
        }
      }
      if (!empty) continue;
      out->push_back({a, b, c});
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
    }
    if (!clipped) return false;
  }
  if (Cross(p[left[0]], p[left[1]], p[left[2]]) <= 0) return false;
  out->push_back({left[0], left[1], left[2]});
  return true;
}

bool InCircle(const Point& a, const Point& b, const Point& c, const Point& d) {
  const double ax = a.x - d.x, ay = a.y - d.y, bx = b.x - d.x, by = b.y - d.y, cx = c.x - d.x, cy = c.y - d.y;
  return (ax * ax + ay * ay) * (bx * cy - cx * by) - (bx * bx + by * by) * (ax * cy - cx * ay) +
             (cx * cx + cy * cy) * (ax * by - bx * ay) >
         1e-12 * (ax * ax + ay * ay + bx * bx + by * by + cx * cx + cy * cy);
}

// Flips inner edges until every one is locally Delaunay: the constrained
// Delaunay triangulation of the ring, whose edges are never flipped.
void MakeDelaunay(const std::vector<Point>& p, std::vector<Triangle>* t) {
  const int n = static_cast<int>(p.size());
  auto ringEdge = [n](int u, int v) { return (u + 1) % n == v || (v + 1) % n == u; };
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

// The axis path of one ring without islands, its vertices clockwise.
void AxisPath(std::vector<Point> ring, std::vector<int> anchors, Output* out) {
  const int n = static_cast<int>(ring.size());
  // Single precision, as the triangulation sees the vertices.
  for (Point& p : ring)
    p = {static_cast<double>(static_cast<float>(p.x)), static_cast<double>(static_cast<float>(p.y))};
  // Ear clipping wants the ring counter-clockwise: index i there is n-1-i.
  std::vector<Point> ccw(ring.rbegin(), ring.rend());
  std::vector<Triangle> tri;
  if (!EarClip(ccw, &tri)) return Fallback(ring, anchors, out);
  MakeDelaunay(ccw, &tri);
  // Back to ring indices: the same points, so each triangle stays
  // counter-clockwise.
  for (Triangle& t : tri)
    for (int& v : t) v = n - 1 - v;
  long k = 10;
  while (k < n + 2) k *= 10;
  auto edgeKey = [k](int a, int b) { return k * (std::min(a, b) + 1) + (std::max(a, b) + 1); };
  auto next = [n](int v) { return (v + 1) % n; };
  auto ringEdge = [&](int u, int v) { return next(u) == v || next(v) == u; };
  Axis g;
  auto midpoint = [&](int a, int b) {
    auto it = g.byKey.find(edgeKey(a, b));
    if (it != g.byKey.end()) return std::make_pair(it->second, true);
    return std::make_pair(g.AddNode((ring[a].x + ring[b].x) / 2, (ring[a].y + ring[b].y) / 2, 0, edgeKey(a, b)), false);
  };
  for (size_t t = 0; t < tri.size(); ++t) {
    const Triangle& v = tri[t];
    const bool e[3] = {ringEdge(v[0], v[1]), ringEdge(v[1], v[2]), ringEdge(v[2], v[0])};
    const int edges = e[0] + e[1] + e[2];
    if (edges == 0) {
      const int c =
          g.AddNode((ring[v[0]].x + ring[v[1]].x + ring[v[2]].x) * 0.3333333333333333,
                    (ring[v[0]].y + ring[v[1]].y + ring[v[2]].y) * 0.3333333333333333, 2, static_cast<long>(t));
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
      const double px = 0.333 * (ring[apex].x + ring[w].x) + 0.334 * ring[u].x;
      const double py = 0.333 * (ring[apex].y + ring[w].y) + 0.334 * ring[u].y;
      if (listed == anchors.end() || !InsideRing(ring, px, py)) continue;
      anchors.erase(listed);
      const int node = g.AddNode(ring[apex].x, ring[apex].y, 1, edgeKey(apex, apex));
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
      const double d = (c.x - ring[a].x) * (c.x - ring[a].x) + (c.y - ring[a].y) * (c.y - ring[a].y);
      if (d < bestD) bestD = d, best = i;
    }
    // An anchor that no node of its edges reaches stays unconnected.
    if (best < 0) continue;
    const int node = g.AddNode(ring[a].x, ring[a].y, 1, -1);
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
    const CollapsePart& outer = rings[s];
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
    if (islands > 0)
      Fallback(ring, anchors, &out);  // rings with islands are not triangulated
    else if (ring.size() > 4)
      AxisPath(ring, anchors, &out);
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
