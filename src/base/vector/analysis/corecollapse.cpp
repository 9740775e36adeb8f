// The collapse of thin polygons into centre lines: the polygon's rings
// triangulated, the chordal axis built from the triangles' inner edges,
// branches that reach no anchor pruned, and the kept chains written out.
#include "base/vector/analysis/corecollapse.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include "base/low/debug.h"
#include "base/vector/geometry/ringtriangles.h"

namespace {

// Working copy of one input ring. x and y run in parallel and count equals their size once
// CoreCollapse has loaded the ring; the anchor indices must be remapped whenever the vertex order
// changes.
struct WorkRing {
  int id = 0, count = 0, kind = 0, islands = 0;
  std::vector<double> x, y;
  std::vector<int> anchors;  // vertex indices, outer ring only
};

struct AxisNode {
  double x = 0, y = 0;
  // NewArc counts the arcs of a node in orgval. Tracing takes its starts from curval, the ways not
  // yet walked, and reads in finval how many ways a junction still has after pruning.
  int orgval = 0, curval = 0, finval = 0;
  int keep = 0;  // 0 ordinary, 1 kept, 2 junction
  int dissolve = 0;
  std::vector<int> arcs;
  // Counts anchors hung on this node; SmoothDissolvedJunctions does not move a node that has one.
  int attached = 0;
  int64_t key = 0;
  bool junction = false;  // keyed by its triangle, not by an edge
};

// fn, tn, next and prev stay -1 until TraceAxisChains walks the arc and gives it a direction. On a
// chain's head, tn is finally the node where the whole chain ends, not the arc's own far end.
struct AxisArc {
  int fn = -1, tn = -1;
  int len = 0, used = 0;
  int type = 0;  // 1 kept head, 2 kept, 3 pruned head, 0 otherwise
  int next = -1, prev = -1;
  int end[2] = {0, 0};  // the nodes it was made between
};

struct Axis {
  std::vector<AxisNode> axis_nodes;  // from 1
  std::vector<AxisArc> axis_arcs;    // from 1
  std::map<int64_t, int> keys;
  int64_t K = 10;

  // Packs an edge into one number that does not depend on its direction. K is a power of ten above
  // every index plus 1, so both ends can be read back: with K 10, edge 5-2 gives 10 * 3 + 6 = 36,
  // and 36 / 10 - 1 = 2, 36 % 10 - 1 = 5.
  int64_t EdgeKey(int a, int b) const { return K * (std::min(a, b) + 1) + (std::max(a, b) + 1); }
  int NewNode(double x, double y, int keep, int64_t key) {
    AxisNode n;
    n.x = x, n.y = y, n.keep = keep, n.key = key;
    axis_nodes.push_back(n);
    return static_cast<int>(axis_nodes.size()) - 1;
  }
  int NewArc(int a, int b) {
    AxisArc arc;
    arc.end[0] = a, arc.end[1] = b;
    axis_arcs.push_back(arc);
    const int k = static_cast<int>(axis_arcs.size()) - 1;
    for (int n : {a, b}) {
      axis_nodes[n].orgval++;
      axis_nodes[n].arcs.push_back(k);
      if (axis_nodes[n].orgval < 1) DebugOver(2, "ERROR updating valency of node %d\n", n);
    }
    return k;
  }
  int Other(int arc, int node) const {
    const AxisArc& a = axis_arcs[arc];
    return a.end[0] == node ? a.end[1] : a.end[0];
  }
  // The node at the midpoint of edge a-b, made when new.
  int Midpoint(const std::vector<double>& x, const std::vector<double>& y, int a, int b, bool* existed) {
    const int64_t key = EdgeKey(a, b);
    auto it = keys.find(key);
    *existed = it != keys.end();
    if (*existed) return it->second;
    const int n = NewNode((x[a] + x[b]) / 2, (y[a] + y[b]) / 2, 0, key);
    keys[key] = n;
    return n;
  }
};

// Even-odd ray test towards +x.
bool InRing(const WorkRing& r, double px, double py) {
  // An edge counts only when one end is above py and the other is not. A vertex on the ray is
  // therefore not counted twice, and horizontal edges drop out before the division by their height
  // of 0.
  bool inside = false;
  for (int j = 0, i = r.count - 1; j < r.count; i = j++) {
    if ((r.y[i] > py) != (r.y[j] > py) && r.x[i] + (py - r.y[i]) * (r.x[j] - r.x[i]) / (r.y[j] - r.y[i]) > px)
      inside = !inside;
  }
  return inside;
}

bool InPolygon(const std::vector<WorkRing>& rings, double px, double py) {
  if (!InRing(rings[0], px, py)) return false;
  for (size_t r = 1; r < rings.size(); ++r)
    if (InRing(rings[r], px, py)) return false;
  return true;
}

// Signed area, with x taken relative to the last vertex. The sign is positive for a clockwise ring
// when y points up: the square (0,0), (1,0), (1,1), (0,1) gives -1.
double Orientation(const WorkRing& r) {
  const int n = r.count;
  double a = 0;
  for (int j = 0, i = n - 1; j < n; i = j++) a += (r.y[i] - r.y[j]) * (r.x[j] + r.x[i] - 2 * r.x[n - 1]);
  return a / 2;
}

void Reverse(WorkRing* r) {
  std::reverse(r->x.begin(), r->x.end());
  std::reverse(r->y.begin(), r->y.end());
  // Keeps each anchor on its own vertex: in a ring of 5, anchor 1 becomes 5 - 1 - 1 = 3.
  for (int& a : r->anchors) a = r->count - 1 - a;
}

struct Output {
  int* count;
  CollapseLine** lines;
  // Base for the line ids, raised after each polygon so that the ids of the next one follow on. A
  // fallback with three anchors writes 2, 3 and 4 from base 0, and an axis polygon after it starts
  // at 5.
  int offset = 0;
  void Write(int id, const std::vector<std::array<double, 2>>& points) {
    *lines = static_cast<CollapseLine*>(realloc(*lines, sizeof(CollapseLine) * static_cast<size_t>(*count + 1)));
    CollapseLine& line = (*lines)[*count];
    line.id = id;
    line.count = static_cast<int>(points.size());
    line.kind = 0;
    line.islands = 0;
    // Room for at least one vertex is requested, so the size passed to malloc is not 0 even for a
    // line without points.
    line.vertices = static_cast<CollapseVertex*>(malloc(sizeof(CollapseVertex) * std::max<size_t>(points.size(), 1)));
    for (size_t k = 0; k < points.size(); ++k) line.vertices[k] = CollapseVertex{points[k][0], points[k][1], 0.0, 1};
    ++*count;
  }
};

// Follows the axis from its leaves and junctions into chains: chains that
// end at no kept node are pruned, and a junction that pruning leaves with
// two ways becomes a through node.
void TraceAxisChains(Axis& axis) {
  auto& nodes = axis.axis_nodes;
  auto& arcs = axis.axis_arcs;
  bool promoted = false;
  // Each round either uses up an arc or sets a stale curval to 0, so the loop comes to an end.
  for (;;) {
    int start = -1;
    bool kept = false;
    for (size_t n = 1; n < nodes.size() && start < 0; ++n)
      if (nodes[n].curval == 1) start = static_cast<int>(n), kept = nodes[n].keep != 0;
    if (start < 0) {
      // With no single ways left, only junctions with several unwalked ways remain, such as those
      // on a loop around an island. They count as kept from here on, and their loops are walked as
      // kept chains.
      if (!promoted) {
        for (size_t n = 1; n < nodes.size(); ++n)
          if (nodes[n].orgval > 2 && nodes[n].curval > 0) nodes[n].keep = 1;
        promoted = true;
      }
      for (size_t n = 1; n < nodes.size() && start < 0; ++n)
        if (nodes[n].orgval >= 3 && nodes[n].curval >= 2) start = static_cast<int>(n), kept = true;
      if (start < 0) return;
    }
    int head = -1;
    for (int a : nodes[start].arcs)
      if (!arcs[a].used) {
        head = a;
        break;
      }
    if (head < 0) {  // counted ways that are gone: nothing to follow
      nodes[start].curval = 0;
      continue;
    }
    AxisArc& h = arcs[head];
    // Type 1 marks the heads that AxisPolygon writes out; type 3 heads are passed over there.
    h.used = 1, h.prev = -1, h.len = 1, h.type = kept ? 1 : 3, h.fn = start;
    nodes[start].finval--, nodes[start].curval--;
    int last = head;
    int at = axis.Other(head, start);
    // Runs on through nodes with exactly two ways and stops at a leaf or junction. A dissolved
    // junction has orgval 2 as well, so a later chain passes straight through it.
    while (nodes[at].orgval == 2) {
      nodes[at].finval = 0;
      // The nodes of a pruned chain may not start another chain. On a kept chain curval stays at
      // 2, which the search for single ways does not pick up.
      if (!kept) nodes[at].curval = 0;
      int arc = -1;
      for (int a : nodes[at].arcs)
        if (!arcs[a].used) {
          arc = a;
          break;
        }
      if (arc < 0) break;
      arcs[arc].used = 1;
      arcs[arc].type = kept ? 2 : 0;
      arcs[arc].fn = at;
      arcs[arc].tn = axis.Other(arc, at);
      arcs[arc].prev = last;
      arcs[last].next = arc;
      arcs[head].len++;
      last = arc;
      at = arcs[arc].tn;
    }
    arcs[last].next = -1;
    nodes[at].finval--, nodes[at].curval--;
    arcs[head].tn = at;
    // A junction of three ways that loses one to pruning has finval 2 and becomes a through node,
    // so the two other branches form one line. If a kept chain ended there first, keep is already
    // 1 and the junction stays a line end.
    if (!kept && nodes[at].keep == 2 && nodes[at].finval == 2) {
      nodes[at].orgval = 2;
      nodes[at].dissolve = 1;
    } else if (kept && nodes[at].finval != 0) {
      nodes[at].keep = 1;
    }
  }
}

// Moves each junction that pruning dissolved to the midpoint of its two
// neighbours along the kept chains, so the line runs straight past a
// pruned side branch.
void SmoothDissolvedJunctions(Axis& axis, const WorkRing& outer) {
  auto& nodes = axis.axis_nodes;
  // Positions are copied first, so that moving one junction does not influence the midpoint
  // computed for a neighbouring one.
  std::vector<std::array<double, 2>> at;
  for (const AxisNode& n : nodes) at.push_back({n.x, n.y});
  for (size_t n = 1; n < nodes.size(); ++n) {
    if (!nodes[n].dissolve || nodes[n].attached != 0 || !InRing(outer, at[n][0], at[n][1])) continue;
    std::vector<int> near;
    for (int a : nodes[n].arcs) {
      const int type = axis.axis_arcs[a].type;
      if ((type == 1 || type == 2) && near.size() < 2) near.push_back(axis.Other(a, static_cast<int>(n)));
    }
    if (near.size() < 2) continue;
    nodes[n].x = (at[near[0]][0] + at[near[1]][0]) / 2;
    nodes[n].y = (at[near[0]][1] + at[near[1]][1]) / 2;
  }
}

// Each anchor to the mean point of all anchors.
void WriteFallback(const WorkRing& outer, Output* out) {
  double mx = 0, my = 0;
  for (int a : outer.anchors) mx += outer.x[a], my += outer.y[a];
  mx /= static_cast<double>(outer.anchors.size());
  my /= static_cast<double>(outer.anchors.size());
  for (size_t i = 0; i < outer.anchors.size(); ++i) {
    const int a = outer.anchors[i];
    out->Write(out->offset + static_cast<int>(i) + 2, {{outer.x[a], outer.y[a]}, {mx, my}});
  }
  out->offset += static_cast<int>(outer.anchors.size());
}

void SmallPolygon(const WorkRing& outer, Output* out) {
  DebugOver(2, "<< In Alternatice >>\n");
  double cx, cy;
  if (outer.count == 3) {
    cx = (outer.x[0] + outer.x[1] + outer.x[2]) * 0.3333333333333333;
    cy = (outer.y[0] + outer.y[1] + outer.y[2]) * 0.3333333333333333;
  } else {
    // A quadrilateral takes the middle of diagonal 1-3. When the ring is concave that point can
    // lie outside, and the middle of diagonal 0-2 is used instead.
    cx = (outer.x[1] + outer.x[3]) / 2, cy = (outer.y[1] + outer.y[3]) / 2;
    if (!InRing(outer, cx, cy)) cx = (outer.x[0] + outer.x[2]) / 2, cy = (outer.y[0] + outer.y[2]) / 2;
  }
  std::vector<std::array<double, 2>> points;
  for (int a : outer.anchors) {
    points.push_back({outer.x[a], outer.y[a]});
    points.push_back({cx, cy});
    DebugOver(2, "OUT- a:%f  %f\n", outer.x[a], outer.y[a]);
    DebugOver(2, "OUT- b:%f  %f\n", cx, cy);
  }
  out->Write(out->offset + 2, points);
  out->offset += static_cast<int>(outer.anchors.size());
}

// Turns a triangulated polygon into a graph: every triangle adds nodes and arcs according to how
// many of its sides lie on a ring, left-over anchors are hung on, and the traced kept chains are
// written. If triangulation fails, the anchors are joined to their mean point.
void AxisPolygon(std::vector<WorkRing>& rings, Output* out) {
  WorkRing& outer = rings[0];
  std::vector<double> x, y;
  std::vector<int> starts, next;
  for (const WorkRing& r : rings) {
    starts.push_back(static_cast<int>(x.size()));
    for (int k = 0; k < r.count; ++k) {
      x.push_back(static_cast<float>(r.x[k]));
      y.push_back(static_cast<float>(r.y[k]));
      // The vertex has just been pushed, so x.size() is the index of its successor; the last
      // vertex of a ring points back to the ring's first.
      next.push_back(k + 1 < r.count ? static_cast<int>(x.size()) : starts.back());
    }
  }
  std::vector<std::array<int, 3>> triangles;
  if (TriangulateRings(x, y, starts, &triangles) != 1 || triangles.empty()) {
    WriteFallback(outer, out);
    return;
  }
  // The axis works on the table's single-precision points, the polygon
  // tests on the same.
  std::vector<WorkRing> table = rings;
  for (size_t r = 0; r < table.size(); ++r)
    for (int k = 0; k < table[r].count; ++k) table[r].x[k] = x[starts[r] + k], table[r].y[k] = y[starts[r] + k];

  Axis axis;
  const int64_t count = static_cast<int64_t>(x.size());
  while (axis.K < count + 2) axis.K *= 10;
  // Slot 0 of both lists stays an unused dummy, so valid node and arc numbers begin at 1.
  axis.axis_nodes.resize(1);
  axis.axis_arcs.resize(1);
  std::vector<int> anchors = outer.anchors;
  auto ringEdge = [&](int u, int v) { return next[u] == v || next[v] == u; };
  for (size_t t = 0; t < triangles.size(); ++t) {
    const auto& p = triangles[t];
    bool side[3];
    int edges = 0;
    for (int i = 0; i < 3; ++i) edges += (side[i] = ringEdge(p[i], p[(i + 1) % 3])) ? 1 : 0;
    bool existed = false;
    // No side on a ring: three branches meet here, and the centroid is joined to the midpoints of
    // all three sides.
    if (edges == 0) {
      const int c = axis.NewNode((x[p[0]] + x[p[1]] + x[p[2]]) * 0.3333333333333333,
                                 (y[p[0]] + y[p[1]] + y[p[2]]) * 0.3333333333333333, 2, static_cast<int64_t>(t));
      axis.axis_nodes[c].junction = true;
      for (int i = 0; i < 3; ++i) axis.NewArc(c, axis.Midpoint(x, y, p[i], p[(i + 1) % 3], &existed));
    } else if (edges == 1) {
      int ring = 0;
      while (!side[ring]) ++ring;
      const int s1 = (ring + 1) % 3, s2 = (ring + 2) % 3;
      const int m1 = axis.Midpoint(x, y, p[s1], p[(s1 + 1) % 3], &existed);
      const int m2 = axis.Midpoint(x, y, p[s2], p[(s2 + 1) % 3], &existed);
      axis.NewArc(m1, m2);
    } else {
      // The apex is the vertex both ring sides share; with three, the second.
      int apex = 1;
      // side[i] is the edge from p[i] to p[i + 1], and the apex lies opposite the only inner side.
      // If side 0 is the inner one, p[0]-p[1], the apex is p[2].
      if (edges == 2) apex = !side[0] ? 2 : !side[1] ? 0 : 1;
      const int v = p[apex], w = p[(apex + 1) % 3], u = p[(apex + 2) % 3];
      auto listed = std::find(anchors.begin(), anchors.end(), v);
      const double px = 0.333 * (x[v] + x[w]) + 0.334 * x[u], py = 0.333 * (y[v] + y[w]) + 0.334 * y[u];
      // An end triangle whose apex is no anchor adds nothing. The midpoint of its inner edge then
      // keeps a single way from the neighbouring triangle and becomes a leaf that gets pruned.
      if (listed == anchors.end() || !InPolygon(table, px, py)) continue;
      anchors.erase(listed);
      const int node = axis.NewNode(x[v], y[v], 1, axis.EdgeKey(v, v));
      const int m = axis.Midpoint(x, y, w, u, &existed);
      if (existed) axis.axis_nodes[m].attached++;
      axis.NewArc(node, m);
    }
  }
  // Only nodes made from triangles are candidates below; anchor nodes added by the loop itself lie
  // past this limit.
  const int before = static_cast<int>(axis.axis_nodes.size());
  for (int a : anchors) {
    int best = -1;
    double bestDistance = DBL_MAX;
    for (int n = 1; n < before; ++n) {
      const AxisNode& c = axis.axis_nodes[n];
      // A junction's key is a triangle number and would decode to meaningless vertices, so
      // junctions are skipped before the key is taken apart.
      if (c.junction || c.key < axis.K) continue;
      if (c.key / axis.K - 1 != a && c.key % axis.K - 1 != a) continue;
      if (!InRing(table[0], c.x, c.y)) continue;
      const double d = (c.x - x[a]) * (c.x - x[a]) + (c.y - y[a]) * (c.y - y[a]);
      if (d < bestDistance) best = n, bestDistance = d;
    }
    // An anchor that no node of its edges reaches stays unconnected.
    if (best < 0) continue;
    const int node = axis.NewNode(x[a], y[a], 1, axis.EdgeKey(a, a));
    axis.axis_nodes[best].attached++;
    axis.NewArc(node, best);
  }
  for (size_t n = 1; n < axis.axis_nodes.size(); ++n) {
    AxisNode& node = axis.axis_nodes[n];
    // The counters are set only now because every arc must exist first. Anchors have one arc and
    // keep their 1, while single-way midpoints keep 0 and so become prunable.
    node.curval = node.finval = node.orgval;
    if (node.orgval != 1) node.keep = 2;
  }
  TraceAxisChains(axis);
  SmoothDissolvedJunctions(axis, table[0]);
  const auto& arcs = axis.axis_arcs;
  const auto& nodes = axis.axis_nodes;
  for (size_t a = 1; a < arcs.size(); ++a) {
    if (arcs[a].len <= 0 || arcs[a].type != 1 || arcs[a].fn < 0 || arcs[a].tn < 0) continue;
    std::vector<std::array<double, 2>> points{{nodes[arcs[a].fn].x, nodes[arcs[a].fn].y}};
    // Each arc contributes the node it was entered from, and the chain's end node comes last: arcs
    // 4, 7, 9 give fn of 4, fn of 7, fn of 9, then tn of 4.
    for (int k = arcs[a].next; k >= 0; k = arcs[k].next) points.push_back({nodes[arcs[k].fn].x, nodes[arcs[k].fn].y});
    points.push_back({nodes[arcs[a].tn].x, nodes[arcs[a].tn].y});
    out->Write(static_cast<int>(a) + out->offset + 1, points);
  }
  out->offset += static_cast<int>(arcs.size()) - 1;
}

}  // namespace

int CoreCollapse(int ringCount, const CollapseRing* rings, int* lineCount, CollapseLine** lines) {
  if (ringCount <= 0 || !rings || !lineCount || !lines) return 0;
  *lines = nullptr;
  *lineCount = 0;
  Output out{lineCount, lines};
  for (int s = 0; s < ringCount;) {
    // The island count is limited to the records that remain: with 5 rings, an outer ring at 2
    // claiming 7 islands gets 2. A ring of another kind stands alone.
    const int islands = rings[s].kind == 1 ? std::max(0, std::min(rings[s].islands, ringCount - s - 1)) : 0;
    std::vector<WorkRing> polygon;
    int flagged = 0;
    for (int r = s; r <= s + islands; ++r) {
      WorkRing w;
      w.id = rings[r].id, w.count = std::max(0, rings[r].count), w.kind = rings[r].kind, w.islands = rings[r].islands;
      for (int k = 0; k < w.count && rings[r].vertices; ++k) {
        w.x.push_back(rings[r].vertices[k].x);
        w.y.push_back(rings[r].vertices[k].y);
        // Any nonzero mark makes the vertex an anchor, but only marks equal to 1 count towards the
        // two a polygon needs.
        if (r == s && rings[r].vertices[k].anchor) w.anchors.push_back(k);
        if (r == s && rings[r].vertices[k].anchor == 1) ++flagged;
      }
      w.count = static_cast<int>(w.x.size());
      polygon.push_back(w);
    }
    // Moves on before the checks below, so a skipped polygon cannot be met again.
    s += islands + 1;
    if (flagged < 2) continue;
    DebugOver(2, "\nPolygon has 2 or more anchor pts\n");
    DebugOver(2, "poly ID = %d\n", polygon.back().id);
    DebugOver(2, "poly size = %d\n", polygon.back().count);
    WorkRing& outer = polygon[0];
    // An outer ring without an inside gives no line.
    if (outer.count < 3) continue;
    for (size_t r = 0; r < polygon.size(); ++r) {
      if (polygon[r].count < 3) continue;
      const double area = Orientation(polygon[r]);
      // Brings outer rings to a positive area and islands to a negative one, so the two kinds run
      // in opposite directions.
      if (r == 0 ? area <= 0 : area > 0) Reverse(&polygon[r]);
    }
    // Islands too small to bound anything take no part.
    polygon.erase(std::remove_if(polygon.begin() + 1, polygon.end(), [](const WorkRing& w) { return w.count < 3; }),
                  polygon.end());
    if (outer.count > 4 || polygon.size() > 1)
      AxisPolygon(polygon, &out);
    else
      SmallPolygon(polygon[0], &out);
  }
  DebugOver(2, "\n\n\nEnd of polygon collapse\n");
  return 1;
}
