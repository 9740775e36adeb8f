// One vertex of a shape: three 64-bit IEEE doubles x, y, z in this order.
// Vertex arrays are contiguous arrays of GDBVertex.
#pragma once

#include "platform/export/zyqapi.h"

struct ZYQ_API GDBVertex {
  double x;
  double y;
  double z;
};
