// The polygon scan-line table: every edge is listed on the integer lines
// of the half-open range from its lower to its upper y.
#include "base/raster/polycontainras.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Answers scan-line crossing and point-in-polygon queries from a table that lists the edges for
// each integer line, so a query looks at one line's edges only. The constructors fix the line
// range and fill the table; the vertex array is kept by pointer and must outlive the object. A
// range from 2.3 to 5.7 gives FirstLine 3 and three lines. Each ring has to repeat its first
// vertex at its end, since no closing edge is added.
PolyContainRas::PolyContainRas(const GDBVertex* vertices, int vertexCount, const int* ringStarts, double lowestLine,
                               double highestLine)
    : Vertices(vertices), VertexCount(vertexCount) {
  FirstLine = std::ceil(lowestLine);
  const double span = highestLine - FirstLine + 1;
  LineCount = span > 0 ? static_cast<int32_t>(span) : 0;
  Init(ringStarts);
}

namespace {

std::pair<double, double> YRange(const GDBVertex* vertices, int count) {
  // With no vertices, the range 0 to -1 makes the span 0 and the table empty.
  double lo = 0, hi = -1;
  for (int i = 0; i < count; ++i) {
    if (i == 0 || vertices[i].y < lo) lo = vertices[i].y;
    if (i == 0 || vertices[i].y > hi) hi = vertices[i].y;
  }
  return {lo, hi};
}

}  // namespace

PolyContainRas::PolyContainRas(const GDBVertex* vertices, int vertexCount, const int* ringStarts)
    : PolyContainRas(vertices, vertexCount, ringStarts, YRange(vertices, vertexCount).first,
                     YRange(vertices, vertexCount).second) {}

PolyContainRas::~PolyContainRas() = default;

bool PolyContainRas::IsRingEnd(const int* ringStarts, int edge) {
  if (!ringStarts || ringStarts[0] <= 0) return false;
  // The first entry counts the ascending ring starts after it. With {2, 0, 5}, edge 4 would join
  // two rings and is recognised because 5 is a start.
  return std::binary_search(ringStarts + 1, ringStarts + 1 + ringStarts[0], edge + 1);
}

void PolyContainRas::Init(const int* ringStarts) {
  Lines.assign(static_cast<size_t>(LineCount), {});
  for (int i = 0; i + 1 < VertexCount; ++i) {
    if (IsRingEnd(ringStarts, i)) continue;
    const GDBVertex& p = Vertices[i];
    const GDBVertex& q = Vertices[i + 1];
    // A horizontal edge would make the crossing formula divide by zero.
    if (p.y == q.y) continue;
    const double lo = std::min(p.y, q.y), hi = std::max(p.y, q.y);
    double line = std::max(std::ceil(lo), FirstLine);
    for (; line < hi; line += 1.0) {
      const double index = line - FirstLine;
      if (index >= LineCount) break;
      Lines[static_cast<size_t>(index)].push_back(i);
    }
  }
}

int PolyContainRas::LineOf(double y) const {
  const double offset = y - FirstLine;
  // Truncation toward zero puts y just above the first line on line 0.
  if (!(offset > -1.0) || offset >= LineCount) return -1;
  const int line = static_cast<int>(offset);
  return line < LineCount ? line : -1;
}

int PolyContainRas::GetScanLine(double y, double** crossings) const {
  const int line = LineOf(y);
  if (line < 0 || Lines[static_cast<size_t>(line)].empty()) return 0;
  const std::vector<int32_t>& edges = Lines[static_cast<size_t>(line)];
  // The caller takes over this array and releases it with delete[]. The early return above leaves
  // crossings untouched.
  double* xs = new double[edges.size()];
  int n = 0;
  for (int32_t i : edges) {
    const GDBVertex& p = Vertices[i];
    const GDBVertex& q = Vertices[i + 1];
    if (y < p.y || y < q.y) xs[n++] = p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y);
  }
  if (n > 1) QSort(xs, 0, n - 1);
  *crossings = xs;
  return n;
}

int PolyContainRas::IsInside(double x, double y) const {
  const int line = LineOf(y);
  if (line < 0) return 0;
  int count = 0;
  for (int32_t i : Lines[static_cast<size_t>(line)]) {
    const GDBVertex& p = Vertices[i];
    const GDBVertex& q = Vertices[i + 1];
    // An edge wholly left of x cannot be crossed to its right, so the division is spared.
    if (!(x <= p.x || x <= q.x)) continue;
    if (!(y < p.y || y < q.y)) continue;
    if (x <= p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y)) ++count;
  }
  return count % 2;
}

void PolyContainRas::QSort(double* values, int first, int last) {
  while (first < last) {
    const double pivot = values[first + (last - first) / 2];
    int i = first, j = last;
    while (i <= j) {
      while (values[i] < pivot) ++i;
      while (values[j] > pivot) --j;
      // Swapping equal values too moves both indices on, so the loop ends.
      if (i <= j) std::swap(values[i++], values[j--]);
    }
    // Recurse into the smaller side, loop over the larger.
    if (j - first < last - i) {
      // Recursing only into the smaller side keeps the depth logarithmic.
      QSort(values, first, j);
      first = i;
    } else {
      QSort(values, i, last);
      last = j;
    }
  }
}
