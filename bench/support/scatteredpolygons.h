// Small star-like polygons scattered over a square raster, as a map's
// parcels are: `polygons` rings of `vertices` corners each, one after the
// other, from a fixed seed so every run draws the same picture.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"

inline std::vector<GDBVertex> ScatteredPolygons(uint32_t seed, int side, int polygons, int vertices) {
  std::vector<GDBVertex> v;
  v.reserve(static_cast<size_t>(polygons) * vertices);
  uint32_t noise = seed;
  auto next = [&] {
    noise = noise * 1664525u + 1013904223u;
    return (noise >> 8) / double(1u << 24);
  };
  for (int p = 0; p < polygons; ++p) {
    const double cx = 20 + next() * (side - 40), cy = 20 + next() * (side - 40);
    for (int i = 0; i < vertices; ++i) {
      const double a = 2 * M_PI * i / vertices, r = 4 + 12 * next();
      v.push_back({cx + r * std::cos(a) + 0.3, cy + r * std::sin(a) + 0.7, 0});
    }
  }
  return v;
}
