// Work containers of the outline builders.
#pragma once

#include <vector>

#include "base/gdb/vector/gdbvertex.h"

// Walks a simplified copy of a line segment by segment, stepping over
// vertices that agree with the segment's start within the tolerance.
class SegmentWalker {
 public:
  SegmentWalker(const GDBVertex* vertices, int count, double tolerance);
  // 0 once the cursor has reached the last vertex.
  int NextSegment(double* x1, double* y1, double* x2, double* y2);

 private:
  std::vector<GDBVertex> vertices_;
  size_t cursor_ = 0;
  double tolerance_;
};
