// The parts of a shape as the overlays walk them: each ring of its ring-start list as a run of vertices.
#pragma once

#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"

struct ShapePart {
  const GDBVertex* vertices;
  int count;
};

// Views into the shape's vertices, valid while the shape is.
inline std::vector<ShapePart> ShapePartsOf(GDBLayer_t* layer, const GDBShape* shape) {
  std::vector<ShapePart> parts;
  const int rings = GDBGetRingCount(layer, shape, nullptr);
  for (int r = 0; r < rings; ++r) {
    int first = 0, last = -1;
    if (GDBGetRingInfo(layer, shape, r, &first, &last, nullptr) && last >= first)
      parts.push_back(ShapePart{shape->pasVertices + first, last - first + 1});
  }
  return parts;
}
