// Connected-region labelling by flood fill, with labels given in turn or at random, and a two-pass signed distance
// to the border between the pixels below and at or above a threshold.

#include "base/omxrst/rasterlabel.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

void LabelRegion(int width, int height, unsigned char* raster, int labelCount, int random) {
  if (!raster || width < 1 || height < 1) return;
  const size_t w = static_cast<size_t>(width);
  const auto at = [&](size_t x, size_t y) -> unsigned char& { return raster[y * w + x]; };
  // A cleared frame keeps every fill inside the raster.
  for (size_t x = 0; x < w; ++x) at(x, 0) = at(x, height - 1) = 0;
  for (int y = 0; y < height; ++y) at(0, y) = at(w - 1, y) = 0;
  // Labels stay below 255, so a filled pixel is never taken for an
  // unfilled one; a count below 1 would leave no label to give.
  const int count = std::clamp(labelCount, 1, 254);
  int label = 0;
  std::vector<size_t> stack;
  stack.reserve(1024);
  for (size_t start = 0; start < w * static_cast<size_t>(height); ++start) {
    if (raster[start] != 255) continue;
    label = random ? std::rand() % count + 1 : label % count + 1;
    const unsigned char value = static_cast<unsigned char>(label);
    raster[start] = value;
    stack.assign(1, start);
    while (!stack.empty()) {
      const size_t p = stack.back();
      // Runs right along the row while it can; the position looked at
      // branches left, down and up, whether or not the run moved on.
      if (raster[p + 1] == 255) {
        raster[p + 1] = value;
        stack.back() = p + 1;
      } else {
        stack.pop_back();
      }
      for (size_t q : {p - 1, p + w, p - w})
        if (raster[q] == 255) {
          raster[q] = value;
          stack.push_back(q);
        }
    }
  }
}

unsigned char* BitmapSignedDistance(int width, int height, unsigned char* raster, int threshold) {
  if (!raster || width < 1 || height < 1) return raster;
  const int t = threshold;
  const size_t w = static_cast<size_t>(width);
  const auto v = [&](int x, int y) -> int { return raster[static_cast<size_t>(y) * w + x]; };
  const auto even = [](int value) { return value % 2 == 0; };
  const auto store = [&](int x, int y, int value) {
    raster[static_cast<size_t>(y) * w + x] = static_cast<unsigned char>(std::clamp(value, 0, 255));
  };
  // Forward: from the left neighbour and the row above.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool inside = v(x, y) >= t;
      int m = inside ? (x > 0 ? std::min(v(x - 1, y), 254) : 254) : (x > 0 ? std::max(v(x - 1, y), 1) : 1);
      const auto take = [&](int n) { m = inside ? std::min(m, n) : std::max(m, n); };
      if (y > 0) {
        if (x > 0 && even(v(x - 1, y - 1))) take(v(x - 1, y - 1));
        take(v(x, y - 1));
        if (x + 1 < width && even(v(x + 1, y - 1))) take(v(x + 1, y - 1));
      }
      if (inside)
        store(x, y, m < t ? t : m + 1);
      else
        store(x, y, m >= t ? t - 1 : m - 1);
    }
  // Backward: from the right neighbour and the row below; a pixel of the
  // last column takes the one below it but no diagonal.
  for (int y = height - 1; y >= 0; --y)
    for (int x = width - 1; x >= 0; --x) {
      const int value = v(x, y);
      const bool inside = value >= t;
      const bool last = x == width - 1;
      int d = inside ? (last ? 254 : std::min(v(x + 1, y), 254)) : (last ? 1 : std::max(v(x + 1, y), 1));
      const auto take = [&](int n) { d = inside ? std::min(d, n) : std::max(d, n); };
      if (y + 1 < height) {
        if (!last && x > 0 && even(v(x - 1, y + 1))) take(v(x - 1, y + 1));
        take(v(x, y + 1));
        if (!last && even(v(x + 1, y + 1))) take(v(x + 1, y + 1));
      }
      if (inside) {
        if (d < t)
          store(x, y, t);
        else if (d + 1 < value)
          store(x, y, d + 1);
      } else {
        if (d >= t)
          store(x, y, t - 1);
        else if (value < d - 1)
          store(x, y, d - 1);
      }
    }
  return raster;
}
