// One vertex of a shape: three 64-bit IEEE doubles x, y, z in this order.
// Vertex arrays are contiguous arrays of GDBVertex.
#pragma once

struct GDBVertex {
  double x;
  double y;
  double z;
};
