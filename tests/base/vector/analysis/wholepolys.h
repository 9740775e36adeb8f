// Whole polygons for the merge's tests: closed rings written as shapes
// of a layer with a "RingStart" field.
#pragma once

#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"

namespace wholepolys {

struct Point {
  double x, y;
};
using Ring = std::vector<Point>;

// A closed square ring with its lower left corner at (x, y).
inline Ring Square(double x, double y, double size) {
  return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}};
}

// A new shape of the rings, the first the outer one; its id.
inline int AddPolygon(GDBLayer_t* layer, const std::vector<Ring>& rings) {
  GDBShape* shape = GDBShapeAlloc(layer);
  for (const Ring& ring : rings) {
    std::vector<GDBVertex> v;
    for (const Point& p : ring) v.push_back({p.x, p.y, 0});
    GDBAddRingToShape(layer, shape, v.data(), static_cast<int>(v.size()));
  }
  const int id = GDBCreateShape(layer, -1);
  GDBSetShape(layer, id, shape);
  GDBShapeFree(layer, shape);
  return id;
}

}  // namespace wholepolys
