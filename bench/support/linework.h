// Line work the vector benchmarks share: random short segments at a steady
// crossing density, data sets read through ogr2ogr's WKT, copies of lines
// tiled side by side, and the clock they time with (elapsed.h).
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "commandtext.h"
#include "elapsed.h"
#include "wktlines.h"

// n segments of length up to 20 in a square that keeps about the same
// number of crossings per segment whatever n.
inline std::vector<std::vector<GDBVertex>> RandomSegments(int n) {
  std::mt19937 rng(static_cast<unsigned>(n));
  const double side = 10.0 * std::sqrt(static_cast<double>(n));
  std::uniform_real_distribution<double> at(0, side), step(-10, 10);
  std::vector<std::vector<GDBVertex>> lines(static_cast<size_t>(n));
  for (auto& l : lines) {
    const GDBVertex a{at(rng), at(rng), 0};
    l = {a, GDBVertex{a.x + step(rng), a.y + step(rng), 0}};
  }
  return lines;
}

// The features of a data set, one line per ring or line string, from
// ogr2ogr's WKT.
inline std::vector<std::vector<GDBVertex>> ReadLines(const std::string& path) {
  return WktCsvLines(CommandText("ogr2ogr -f CSV /vsistdout/ '" + path + "' -lco GEOMETRY=AS_WKT 2>/dev/null"));
}

// Copies of the lines side by side on a square grid, not touching, until
// there are at least `wanted` of what count() counts.
template <typename Count>
std::vector<std::vector<GDBVertex>> Tiled(const std::vector<std::vector<GDBVertex>>& lines, size_t wanted,
                                          Count count) {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  size_t per = 0;
  for (const auto& l : lines) {
    per += count(l);
    for (const GDBVertex& v : l) {
      x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
      y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
  }
  std::vector<std::vector<GDBVertex>> out;
  if (per == 0) return out;
  const size_t copies = (wanted + per - 1) / per;
  const size_t side = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(copies))));
  for (size_t k = 0; k < copies; ++k) {
    const double dx = static_cast<double>(k % side) * (x1 - x0) * 1.01,
                 dy = static_cast<double>(k / side) * (y1 - y0) * 1.01;
    for (const auto& l : lines) {
      std::vector<GDBVertex> m = l;
      for (GDBVertex& v : m) v.x += dx, v.y += dy;
      out.push_back(std::move(m));
    }
  }
  return out;
}
