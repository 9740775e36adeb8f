// The two-pass distance coding of a byte mask.
#include "base/omxrst/maskdistance.h"

#include <algorithm>
#include <vector>

namespace {

// Steps from each position of one side to the other side, less one (0 at
// the border), by a forward and a backward pass; -1 on the other side.
std::vector<int> StepsInside(int width, int height, const std::vector<bool>& inside) {
  const int far = 1 << 20;  // no position of the other side within reach
  std::vector<int> d(inside.size());
  for (size_t k = 0; k < d.size(); ++k) d[k] = inside[k] ? far : -1;
  auto at = [&](int x, int y) { return d[static_cast<size_t>(y) * width + x]; };
  auto relax = [&](int x, int y, int nx, int ny, bool diagonal) {
    if (nx < 0 || ny < 0 || nx >= width || ny >= height) return;
    const int n = at(nx, ny);
    if (diagonal && n % 2 != 0) return;
    int& here = d[static_cast<size_t>(y) * width + x];
    here = std::min(here, n + 1);
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (at(x, y) < 0) continue;
      relax(x, y, x - 1, y, false);
      relax(x, y, x, y - 1, false);
      relax(x, y, x - 1, y - 1, true);
      relax(x, y, x + 1, y - 1, true);
    }
  for (int y = height - 1; y >= 0; --y)
    for (int x = width - 1; x >= 0; --x) {
      if (at(x, y) < 0) continue;
      relax(x, y, x + 1, y, false);
      relax(x, y, x, y + 1, false);
      relax(x, y, x + 1, y + 1, true);
      relax(x, y, x - 1, y + 1, true);
    }
  return d;
}

}  // namespace

void MaskDistanceCode(int width, int height, uint8_t* mask, int threshold) {
  if (width < 1 || height < 1) return;
  const size_t n = static_cast<size_t>(width) * height;
  std::vector<bool> marked(n), unmarked(n);
  for (size_t k = 0; k < n; ++k) {
    marked[k] = mask[k] >= threshold;
    unmarked[k] = !marked[k];
  }
  const std::vector<int> in = StepsInside(width, height, marked);
  const std::vector<int> out = StepsInside(width, height, unmarked);
  for (size_t k = 0; k < n; ++k) {
    const int code = marked[k] ? threshold + in[k] : threshold - 1 - out[k];
    mask[k] = static_cast<uint8_t>(std::clamp(code, 0, 255));
  }
}
