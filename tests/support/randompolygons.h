#pragma once

// Random simple polygons with holes for the comparisons with GEOS: star
// shaped rings snapped to a coarse grid, so that shared vertices, vertices
// on the other's edges and edges along the other's come up often,
// with holes strictly inside the outer ring, some vertices given twice and
// some edges cut at their middle (collinear vertices). Either sense of
// turn; the outer ring first. Snapping can still fold a ring or let a hole
// touch its outer ring: the oracle's validity check sorts those out.

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"

namespace randompolygons {

using Ring = std::vector<GDBVertex>;

inline double Snap(double v, double step) { return std::round(v / step) * step; }

// Closed; radii drawn from [rmin, rmax] at sorted random angles.
inline Ring StarRing(std::mt19937& rng, double cx, double cy, double rmin, double rmax, double step) {
  const int corners = std::uniform_int_distribution<int>(3, 8)(rng);
  std::uniform_real_distribution<double> angle(0, 2 * M_PI), radius(rmin, rmax);
  std::vector<double> angles(static_cast<size_t>(corners));
  for (double& a : angles) a = angle(rng);
  std::sort(angles.begin(), angles.end());
  Ring r;
  for (double a : angles) {
    const double d = radius(rng);
    GDBVertex v{Snap(cx + d * std::cos(a), step), Snap(cy + d * std::sin(a), step), 0};
    if (r.empty() || v.x != r.back().x || v.y != r.back().y) r.push_back(v);
  }
  while (r.size() > 1 && r.back().x == r.front().x && r.back().y == r.front().y) r.pop_back();
  r.push_back(r.front());
  return r;
}

// The distance from the point to the nearest edge of the ring.
inline double Clearance(const Ring& r, double x, double y) {
  double best = INFINITY;
  for (size_t i = 0; i + 1 < r.size(); ++i) {
    const double dx = r[i + 1].x - r[i].x, dy = r[i + 1].y - r[i].y, len2 = dx * dx + dy * dy;
    double f = len2 > 0 ? ((x - r[i].x) * dx + (y - r[i].y) * dy) / len2 : 0;
    f = std::clamp(f, 0.0, 1.0);
    best = std::min(best, std::hypot(x - r[i].x - f * dx, y - r[i].y - f * dy));
  }
  return best;
}

inline bool Inside(const Ring& r, double x, double y) {
  bool in = false;
  for (size_t i = 0; i + 1 < r.size(); ++i)
    if ((r[i].y > y) != (r[i + 1].y > y) && x < r[i].x + (y - r[i].y) * (r[i + 1].x - r[i].x) / (r[i + 1].y - r[i].y))
      in = !in;
  return in;
}

// A vertex given twice, an edge cut at its middle, the sense reversed:
// each now and then, on a closed ring.
inline void Roughen(std::mt19937& rng, Ring& r) {
  if (r.size() < 4) return;
  if (rng() % 2) {
    const size_t at = rng() % (r.size() - 1);
    r.insert(r.begin() + static_cast<long>(at), r[at]);
  }
  if (rng() % 2) {
    const size_t at = rng() % (r.size() - 1);
    GDBVertex middle{(r[at].x + r[at + 1].x) / 2, (r[at].y + r[at + 1].y) / 2, 0};
    if (middle.x != r[at].x || middle.y != r[at].y) r.insert(r.begin() + static_cast<long>(at) + 1, middle);
  }
  if (rng() % 2) std::reverse(r.begin(), r.end());
}

// An outer ring about a point of [0, 16] x [0, 16] on a grid of the step
// (a power of two, so that the middles of edges are exact), and up to two
// holes, each about a point well inside it and small enough to stay clear
// of it.
inline std::vector<Ring> RandomHoledPolygon(std::mt19937& rng, double step) {
  std::uniform_real_distribution<double> centre(0, 16);
  const double cx = Snap(centre(rng), step), cy = Snap(centre(rng), step);
  std::vector<Ring> rings = {StarRing(rng, cx, cy, 2, 9, step)};
  // Snapping may fold a small ring down to a segment or a point.
  while (rings[0].size() < 4) rings[0] = StarRing(rng, cx, cy, 2, 9, step);
  const int holes = static_cast<int>(rng() % 3);
  std::uniform_real_distribution<double> offset(-4, 4);
  for (int h = 0; h < holes; ++h) {
    const double hx = Snap(cx + offset(rng), step), hy = Snap(cy + offset(rng), step);
    // Snapping moves a vertex by at most half a diagonal of the grid.
    const double room = Clearance(rings[0], hx, hy) - 0.75 * step;
    if (room < step || !Inside(rings[0], hx, hy)) continue;
    Ring hole = StarRing(rng, hx, hy, std::min(step, room / 2), std::min(room, 3.0), step);
    if (hole.size() >= 4) rings.push_back(hole);
  }
  for (Ring& r : rings) Roughen(rng, r);
  return rings;
}

}  // namespace randompolygons
