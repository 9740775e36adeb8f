#include "base/vector/geometry/worklists.h"

#include <cmath>

#include "base/vector/geometry/linefilters.h"
#include "base/vector/geometry/segments.h"

SegmentWalker::SegmentWalker(const GDBVertex* vertices, int count, double tolerance) : tolerance_(tolerance) {
  if (!vertices || count <= 0) return;
  // A simplification that makes the line cross itself would change what
  // the outline encloses: retry finer, down to 1/256 of the tolerance.
  for (int divisor = 1; divisor <= 256; divisor *= 2) {
    vertices_.assign(vertices, vertices + count);
    if (!(tolerance > 0)) break;
    int kept = VCTDouglasVertexArray(vertices_.data(), count, tolerance / divisor);
    vertices_.resize(static_cast<size_t>(kept));
    if (!IsPolylineSelfCrossing(vertices_.data(), kept)) break;
  }
}

int SegmentWalker::NextSegment(double* x1, double* y1, double* x2, double* y2) {
  if (vertices_.empty() || cursor_ + 1 >= vertices_.size()) return 0;
  const GDBVertex& start = vertices_[cursor_];
  size_t next = cursor_ + 1;
  while (next + 1 < vertices_.size() && std::fabs(vertices_[next].x - start.x) < tolerance_ &&
         std::fabs(vertices_[next].y - start.y) < tolerance_)
    ++next;
  *x1 = start.x, *y1 = start.y;
  *x2 = vertices_[next].x, *y2 = vertices_[next].y;
  cursor_ = next;
  return 1;
}
