// Constrained Delaunay triangulation of a polygon's rings: an incremental
// Delaunay triangulation inside a far enclosing triangle, each ring edge
// forced in by re-triangulating the triangles it crosses, and the
// triangles outside the polygon dropped.
#include "base/vector/geometry/ringtriangles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace {

struct Mesh {
  std::vector<double> x, y;
  std::vector<std::array<int, 3>> tri;
  std::vector<char> alive;
  // Directed edge (u, v) to the triangle holding it counter-clockwise.
  std::unordered_map<uint64_t, int> edges;

  static uint64_t Key(int u, int v) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(u)) << 32) | static_cast<uint32_t>(v);
  }

  double Orient(int a, int b, int c) const { return (x[b] - x[a]) * (y[c] - y[a]) - (y[b] - y[a]) * (x[c] - x[a]); }
  double OrientPoint(int a, int b, double px, double py) const {
    return (x[b] - x[a]) * (py - y[a]) - (y[b] - y[a]) * (px - x[a]);
  }
  // Positive when d lies inside the circle through the counter-clockwise
  // triangle a, b, c.
  double InCircle(int a, int b, int c, int d) const {
    const double adx = x[a] - x[d], ady = y[a] - y[d];
    const double bdx = x[b] - x[d], bdy = y[b] - y[d];
    const double cdx = x[c] - x[d], cdy = y[c] - y[d];
    const double ad = adx * adx + ady * ady, bd = bdx * bdx + bdy * bdy, cd = cdx * cdx + cdy * cdy;
    return adx * (bdy * cd - bd * cdy) - ady * (bdx * cd - bd * cdx) + ad * (bdx * cdy - bdy * cdx);
  }

  void Add(int a, int b, int c) {
    if (Orient(a, b, c) < 0) std::swap(b, c);
    const int t = static_cast<int>(tri.size());
    tri.push_back({a, b, c});
    alive.push_back(1);
    edges[Key(a, b)] = t;
    edges[Key(b, c)] = t;
    edges[Key(c, a)] = t;
  }
  void Remove(int t) {
    alive[t] = 0;
    const auto& v = tri[t];
    for (int i = 0; i < 3; ++i) {
      auto it = edges.find(Key(v[i], v[(i + 1) % 3]));
      if (it != edges.end() && it->second == t) edges.erase(it);
    }
  }
  int Across(int u, int v) const {
    auto it = edges.find(Key(v, u));
    return it == edges.end() ? -1 : it->second;
  }

  // Bowyer-Watson insertion of vertex p.
  bool Insert(int p) {
    int start = -1;
    for (size_t t = 0; t < tri.size() && start < 0; ++t) {
      if (!alive[t]) continue;
      const auto& v = tri[t];
      if (Orient(v[0], v[1], p) >= 0 && Orient(v[1], v[2], p) >= 0 && Orient(v[2], v[0], p) >= 0)
        start = static_cast<int>(t);
    }
    if (start < 0) return false;
    std::unordered_set<int> bad{start};
    std::vector<int> stack{start};
    while (!stack.empty()) {
      const int t = stack.back();
      stack.pop_back();
      for (int i = 0; i < 3; ++i) {
        const int n = Across(tri[t][i], tri[t][(i + 1) % 3]);
        if (n < 0 || bad.count(n)) continue;
        if (InCircle(tri[n][0], tri[n][1], tri[n][2], p) > 0) {
          bad.insert(n);
          stack.push_back(n);
        }
      }
    }
    std::vector<std::array<int, 2>> rim;
    for (int t : bad)
      for (int i = 0; i < 3; ++i) {
        const int u = tri[t][i], v = tri[t][(i + 1) % 3];
        const int n = Across(u, v);
        if (n < 0 || !bad.count(n)) rim.push_back({u, v});
      }
    for (int t : bad) Remove(t);
    for (const auto& e : rim) Add(e[0], e[1], p);
    return true;
  }

  // Triangulates the pseudo-polygon first, chain..., last that lies on one
  // side of the edge first-last, each triangle the Delaunay one of what is
  // left.
  void FillChain(const std::vector<int>& chain) {
    if (chain.size() < 3) return;
    const int a = chain.front(), b = chain.back();
    size_t best = 1;
    for (size_t i = 2; i + 1 < chain.size(); ++i) {
      int p = a, q = b, r = chain[best];
      if (Orient(p, q, r) < 0) std::swap(p, q);
      if (InCircle(p, q, r, chain[i]) > 0) best = i;
    }
    Add(a, chain[best], b);
    FillChain(std::vector<int>(chain.begin(), chain.begin() + static_cast<long>(best) + 1));
    FillChain(std::vector<int>(chain.begin() + static_cast<long>(best), chain.end()));
  }

  // Forces the edge a-b in; false when a vertex lies on it or the triangles
  // it crosses do not make one cavity.
  bool Constrain(int a, int b) {
    if (edges.count(Key(a, b)) || edges.count(Key(b, a))) return true;
    std::vector<int> crossed;
    for (size_t t = 0; t < tri.size(); ++t) {
      if (!alive[t]) continue;
      bool hit = false;
      for (int i = 0; i < 3; ++i) {
        const int u = tri[t][i], v = tri[t][(i + 1) % 3];
        if (u == a || u == b || v == a || v == b) continue;
        const double s1 = Orient(a, b, u), s2 = Orient(a, b, v);
        const double s3 = Orient(u, v, a), s4 = Orient(u, v, b);
        if (((s1 > 0 && s2 < 0) || (s1 < 0 && s2 > 0)) && ((s3 > 0 && s4 < 0) || (s3 < 0 && s4 > 0))) hit = true;
        // A vertex on the open segment a-b.
        if (s1 == 0 && (x[u] - x[a]) * (x[u] - x[b]) + (y[u] - y[a]) * (y[u] - y[b]) < 0) return false;
      }
      if (hit) crossed.push_back(static_cast<int>(t));
    }
    if (crossed.empty()) return false;
    std::unordered_set<int> cavity(crossed.begin(), crossed.end());
    std::unordered_map<int, int> next;
    for (int t : crossed)
      for (int i = 0; i < 3; ++i) {
        const int u = tri[t][i], v = tri[t][(i + 1) % 3];
        const int n = Across(u, v);
        if (n < 0 || !cavity.count(n)) {
          if (next.count(u)) return false;
          next[u] = v;
        }
      }
    if (!next.count(a) || !next.count(b)) return false;
    std::vector<int> one{a}, two{b};
    for (int v = next[a]; v != b; v = next[v]) {
      if (v == a || one.size() > next.size()) return false;
      one.push_back(v);
    }
    one.push_back(b);
    for (int v = next[b]; v != a; v = next[v]) {
      if (v == b || two.size() > next.size()) return false;
      two.push_back(v);
    }
    two.push_back(a);
    if (one.size() + two.size() != next.size() + 2) return false;
    for (int t : crossed) Remove(t);
    FillChain(one);
    FillChain(two);
    return true;
  }
};

// Even-odd test of (px, py) against all rings.
bool InsideRings(const Mesh& m, int count, const std::vector<int>& starts, double px, double py) {
  bool inside = false;
  for (size_t r = 0; r < starts.size(); ++r) {
    const int s = starts[r], e = r + 1 < starts.size() ? starts[r + 1] : count;
    for (int j = s, i = e - 1; j < e; i = j++) {
      if ((m.y[i] > py) != (m.y[j] > py) && px < m.x[i] + (py - m.y[i]) * (m.x[j] - m.x[i]) / (m.y[j] - m.y[i]))
        inside = !inside;
    }
  }
  return inside;
}

}  // namespace

int TriangulateRings(const std::vector<double>& x, const std::vector<double>& y, const std::vector<int>& ringStarts,
                     std::vector<std::array<int, 3>>* triangles) {
  triangles->clear();
  const int n = static_cast<int>(std::min(x.size(), y.size()));
  if (n < 3 || ringStarts.empty()) return -2;
  std::vector<int> order(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) order[static_cast<size_t>(k)] = k;
  std::sort(order.begin(), order.end(), [&](int a, int b) { return x[a] < x[b] || (x[a] == x[b] && y[a] < y[b]); });
  for (int k = 1; k < n; ++k)
    if (x[order[k]] == x[order[k - 1]] && y[order[k]] == y[order[k - 1]]) return -1;

  Mesh m;
  m.x.assign(x.begin(), x.begin() + n);
  m.y.assign(y.begin(), y.begin() + n);
  bool collinear = true;
  for (int k = 2; k < n && collinear; ++k) collinear = m.Orient(0, 1, k) == 0;
  if (collinear) return -2;
  double x0 = x[0], x1 = x[0], y0 = y[0], y1 = y[0];
  for (int k = 1; k < n; ++k) {
    x0 = std::min(x0, x[k]), x1 = std::max(x1, x[k]);
    y0 = std::min(y0, y[k]), y1 = std::max(y1, y[k]);
  }
  const double size = std::max(x1 - x0, y1 - y0), cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  // The enclosing triangle is far enough that its corners never fall in a
  // circle through three polygon vertices that matters inside the polygon.
  m.x.insert(m.x.end(), {cx - 64 * size, cx + 64 * size, cx});
  m.y.insert(m.y.end(), {cy - 64 * size, cy - 64 * size, cy + 64 * size});
  m.Add(n, n + 1, n + 2);
  for (int k = 0; k < n; ++k)
    if (!m.Insert(k)) return -2;
  for (size_t r = 0; r < ringStarts.size(); ++r) {
    const int s = ringStarts[r], e = r + 1 < ringStarts.size() ? ringStarts[r + 1] : n;
    if (s < 0 || e > n || e - s < 2) return -3;
    for (int j = s, i = e - 1; j < e; i = j++)
      if (!m.Constrain(i, j)) return -3;
  }
  for (size_t t = 0; t < m.tri.size(); ++t) {
    if (!m.alive[t]) continue;
    const auto& v = m.tri[t];
    if (v[0] >= n || v[1] >= n || v[2] >= n) continue;
    const double px = (m.x[v[0]] + m.x[v[1]] + m.x[v[2]]) / 3, py = (m.y[v[0]] + m.y[v[1]] + m.y[v[2]]) / 3;
    if (!InsideRings(m, n, ringStarts, px, py)) continue;
    const int low = static_cast<int>(std::min_element(v.begin(), v.end()) - v.begin());
    triangles->push_back({v[low], v[(low + 1) % 3], v[(low + 2) % 3]});
  }
  // A listing that depends on the vertices alone, not on the insertions.
  std::sort(triangles->begin(), triangles->end());
  return 1;
}
