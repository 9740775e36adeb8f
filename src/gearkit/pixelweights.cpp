// Walking a polyline through the pixel grid: grid crossings along each segment, the pieces between them
// gathered per pixel, and the weights normalised to add up to one.
#include "gearkit/pixelweights.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/low/utilities.h"

namespace {

// Beyond this the next integer after a coordinate is no longer a different double, and a walk could not
// end; pixel coordinates of any raster stay far below it.
constexpr double kMaxCoordinate = 4503599627370496.0;  // 2^52
// The most grid crossings one walk may take: a line across the largest raster many times over, and a bound
// on the memory a walk can claim.
constexpr size_t kMaxCrossings = 10000000;

double NextLine(double v, bool grows) { return grows ? std::floor(v + 1) : std::ceil(v - 1); }

struct Pixel {
  double px;
  double py;
  bool operator==(const Pixel& o) const { return px == o.px && py == o.py; }
};

// The pixel that holds the middle of a piece (a piece between consecutive crossings lies in one pixel).
Pixel PixelOf(double ax, double ay, double bx, double by) {
  return {std::floor((ax + bx) / 2), std::floor((ay + by) / 2)};
}

}  // namespace

int IsOnGridLine(double x, double y) {
  double whole = 0;
  return ZYQ_modf(x, &whole) == 0.0 || ZYQ_modf(y, &whole) == 0.0 ? 1 : 0;
}

GridCrossing NextGridCrossing(double x0, double y0, double x1, double y1) {
  const GridCrossing done{x1, y1, 1.0};
  if (x1 == x0 && y1 == y0) return done;
  const bool xGrows = x1 > x0;
  const bool yGrows = y1 > y0;
  const double vx = NextLine(x0, xGrows);
  const double hy = NextLine(y0, yGrows);
  const auto reachesX = [&] { return xGrows ? x1 >= vx : x1 <= vx; };
  const auto reachesY = [&] { return yGrows ? y1 >= hy : y1 <= hy; };
  if (x1 == x0) return reachesY() ? GridCrossing{x0, hy, 0.0} : done;
  if (y1 == y0) return reachesX() ? GridCrossing{vx, y0, 0.0} : done;
  if (!reachesX() && !reachesY()) return done;
  const double slope = (y1 - y0) / (x1 - x0);
  const double yAtV = y0 + (vx - x0) * slope;
  const bool beyond = yGrows ? yAtV > hy : yAtV < hy;
  if (beyond) return {x0 + (hy - y0) / slope, hy, 0.0};
  return {vx, yAtV, 0.0};
}

PolylineSample* TracePolylineThroughPixels(const double* vertices, int vertexCount, int* count) {
  if (count) *count = 0;
  if (!vertices || vertexCount < 1) return nullptr;
  for (int i = 0; i < vertexCount; ++i)
    for (int k = 0; k < 2; ++k) {
      const double v = vertices[3 * i + k];
      if (!std::isfinite(v) || std::fabs(v) >= kMaxCoordinate) return nullptr;
    }
  // Each segment crosses at most one line per integer step in x and in y, plus the corners taken once.
  double steps = 0;
  for (int i = 0; i + 1 < vertexCount; ++i)
    steps += std::fabs(std::floor(vertices[3 * i + 3]) - std::floor(vertices[3 * i])) +
             std::fabs(std::floor(vertices[3 * i + 4]) - std::floor(vertices[3 * i + 1])) + 2;
  if (steps > static_cast<double>(kMaxCrossings)) return nullptr;
  std::vector<PolylineSample> samples;
  Pixel last{NAN, NAN};
  size_t crossings = 0;
  for (int i = 0; i + 1 < vertexCount; ++i) {
    double cx = vertices[3 * i];
    double cy = vertices[3 * i + 1];
    const double vx = vertices[3 * (i + 1)];
    const double vy = vertices[3 * (i + 1) + 1];
    for (bool more = true; more;) {
      const GridCrossing g = NextGridCrossing(cx, cy, vx, vy);
      more = g.done == 0.0;
      const double nx = more ? g.x : vx;
      const double ny = more ? g.y : vy;
      const double length = std::hypot(nx - cx, ny - cy);
      if (length > 0) {
        const Pixel pixel = PixelOf(cx, cy, nx, ny);
        if (!samples.empty() && pixel == last)
          samples.back().weight += length;
        else
          samples.push_back({(cx + nx) / 2, (cy + ny) / 2, length});
        last = pixel;
      }
      cx = nx;
      cy = ny;
      if (++crossings > kMaxCrossings) return nullptr;
    }
  }
  if (samples.empty()) samples.push_back({vertices[0], vertices[1], 1.0});
  double total = 0;
  for (const PolylineSample& s : samples) total += s.weight;
  for (PolylineSample& s : samples) s.weight /= total;
  const size_t capacity = (samples.size() + 9) / 10 * 10;
  auto* out = static_cast<PolylineSample*>(std::malloc(capacity * sizeof(PolylineSample)));
  if (!out) return nullptr;
  for (size_t i = 0; i < samples.size(); ++i) out[i] = samples[i];
  if (count) *count = static_cast<int>(samples.size());
  return out;
}
