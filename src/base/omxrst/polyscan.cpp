// The scan converter: an active-edge table walked row by row, kept sorted by insertion, handing each run of pixel
// centres inside the polygon to the span function, with thin polygons still marking the row or column they cross.

#include "base/omxrst/polyscan.h"

#include "base/low/impexit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct ActiveEdge {
  double x;   // where the edge crosses the current row's centre line
  double dx;  // change of x per row
  int edge;   // edge i runs from vertex i to vertex i + 1
};

// Kept between calls so that drawing many polygons does not allocate for
// each; freed at exit.
struct Scratch {
  std::vector<int> order;
  std::vector<ActiveEdge> active;
};
Scratch* gScratch = nullptr;

void FreeScratch() {
  delete gScratch;
  gScratch = nullptr;
}

Scratch& GetScratch() {
  if (!gScratch) {
    gScratch = new Scratch;
    IMPAtExit(FreeScratch);
  }
  return *gScratch;
}

void InsertEdge(std::vector<ActiveEdge>& active, const GDBVertex* v, int count, int edge, int y) {
  const int next = edge + 1 < count ? edge + 1 : 0;
  const GDBVertex& a = v[edge];
  const GDBVertex& b = v[next];
  const GDBVertex& lower = a.y < b.y ? a : b;
  const GDBVertex& upper = a.y < b.y ? b : a;
  const double dx = (upper.x - lower.x) / (upper.y - lower.y);
  active.push_back({dx * (y + 0.5 - lower.y) + lower.x, dx, edge});
}

void DeleteEdge(std::vector<ActiveEdge>& active, int edge) {
  auto it = std::find_if(active.begin(), active.end(), [edge](const ActiveEdge& e) { return e.edge == edge; });
  if (it != active.end()) active.erase(it);
}

// The table stays almost in order from one row to the next, where an
// insertion sort takes one pass and a general sort degrades.
void SortByX(std::vector<ActiveEdge>& active) {
  for (size_t i = 1; i < active.size(); ++i) {
    const ActiveEdge e = active[i];
    size_t j = i;
    for (; j > 0 && e.x < active[j - 1].x; --j) active[j] = active[j - 1];
    active[j] = e;
  }
}

// The one row or column that a polygon between two centre lines marks, or
// none. Judged before the window clamps the range, so that a polygon
// beside the window never borrows the pixel at its edge.
bool BetweenCentres(double low, double high, int first, int last, int* at) {
  const int a = static_cast<int>(std::ceil(low - 0.5));
  const int b = static_cast<int>(std::floor(high - 0.5));
  if (a != b + 1 || a < first || a > last) return false;
  *at = a;
  return true;
}

}  // namespace

int LLRScanPolygon(VDS_t* /*vds*/, int count, const GDBVertex* v, const int32_t* window, LLRSpanFunc span) {
  if (count <= 0) return count;
  if (!v || !window || !span) return count;
  Scratch& s = GetScratch();
  s.order.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) s.order[static_cast<size_t>(i)] = i;
  std::sort(s.order.begin(), s.order.end(), [v](int a, int b) { return v[a].y < v[b].y; });

  const double lowY = v[s.order.front()].y;
  const double highY = v[s.order.back()].y;
  // Coordinates far beyond any raster would not fit an int; the window
  // bounds them anyway.
  const double rowLow = std::max(std::ceil(lowY - 0.5), double(window[1]));
  const double rowHigh = std::min(std::floor(highY - 0.5), double(window[3]));
  int single = 0;
  const bool oneRow =
      lowY > window[1] - 1.0 && highY < window[3] + 2.0 && BetweenCentres(lowY, highY, window[1], window[3], &single);
  if (!oneRow && !(rowLow <= rowHigh)) return static_cast<int>(rowHigh >= window[1] ? rowHigh : window[1] - 1.0);
  const int first = oneRow ? single : static_cast<int>(rowLow);
  const int last = oneRow ? single : static_cast<int>(rowHigh);

  s.active.clear();
  size_t k = 0;
  for (int y = first; y <= last; ++y) {
    for (; k < s.order.size() && v[s.order[k]].y <= y + 0.5; ++k) {
      const int i = s.order[k];
      const int prev = i > 0 ? i - 1 : count - 1;
      if (v[prev].y <= y - 0.5)
        DeleteEdge(s.active, prev);
      else if (v[prev].y > y + 0.5)
        InsertEdge(s.active, v, count, prev, y);
      const int next = i + 1 < count ? i + 1 : 0;
      if (v[next].y <= y - 0.5)
        DeleteEdge(s.active, i);
      else if (v[next].y > y + 0.5)
        InsertEdge(s.active, v, count, i, y);
    }
    SortByX(s.active);
    if (s.active.empty() && oneRow) {
      double lowX = v[0].x, highX = v[0].x;
      for (int i = 1; i < count; ++i) {
        lowX = std::min(lowX, v[i].x);
        highX = std::max(highX, v[i].x);
      }
      int column = 0;
      if (lowX > window[0] - 1.0 && highX < window[2] + 2.0 &&
          BetweenCentres(lowX, highX, window[0], window[2], &column))
        span(y, column, column);
    }
    for (size_t j = 0; j + 1 < s.active.size(); j += 2) {
      const ActiveEdge& a = s.active[j];
      const ActiveEdge& b = s.active[j + 1];
      const double left = std::max(std::ceil(a.x - 0.5), double(window[0]));
      const double right = std::min(std::floor(b.x - 0.5), double(window[2]));
      if (right >= left) span(y, static_cast<int>(left), static_cast<int>(right));
    }
    for (ActiveEdge& e : s.active) e.x += e.dx;
  }
  return last;
}
