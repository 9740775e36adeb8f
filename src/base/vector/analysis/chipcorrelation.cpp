// Normalised cross-correlation of an image chip against a search image,
// coarse to fine over block-averaged reductions, and the parabolic
// sub-pixel refinement of the final peak.
#include "base/vector/analysis/chipcorrelation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/low/debug.h"

// The w by h window at x0, y0 must lie inside the image, which is not checked. Ten columns into
// four cells give a factor of 2.5 and the spans 0-1, 2-4, 5-6 and 7-9; two columns into four cells
// use each column twice.
void HVBlockAverage(const float* image, int width, int height, int x0, int y0, int w, int h, float* out, int n, int k) {
  (void)height;
  // Output cell r spans source rows [floor(r * f), floor((r + 1) * f)),
  // at least one row, so each source row is counted once when reducing.
  auto span = [](int r, double factor, int size, int* first, int* last) {
    *first = static_cast<int>(std::floor(r * factor));
    *last = std::max(*first, static_cast<int>(std::floor((r + 1) * factor)) - 1);
    *first = std::min(*first, size - 1);
    *last = std::min(*last, size - 1);
  };
  const double fx = static_cast<double>(w) / n, fy = static_cast<double>(h) / k;
  for (int r = 0; r < k; ++r) {
    int r0, r1;
    span(r, fy, h, &r0, &r1);
    for (int c = 0; c < n; ++c) {
      int c0, c1;
      span(c, fx, w, &c0, &c1);
      double sum = 0;
      for (int yy = r0; yy <= r1; ++yy)
        for (int xx = c0; xx <= c1; ++xx) sum += image[static_cast<size_t>(y0 + yy) * width + (x0 + xx)];
      out[static_cast<size_t>(r) * n + c] = static_cast<float>(sum / ((r1 - r0 + 1) * (c1 - c0 + 1)));
    }
  }
}

void HVCopySubImage(const float* image, int width, int x0, int y0, int w, int h, float* out) {
  for (int r = 0; r < h; ++r)
    std::copy(image + static_cast<size_t>(y0 + r) * width + x0, image + static_cast<size_t>(y0 + r) * width + x0 + w,
              out + static_cast<size_t>(r) * w);
}

int HVChipMean(const float* window, int width, int height, float background, double* mean) {
  double sum = 0;
  const size_t count = static_cast<size_t>(width) * height;
  for (size_t k = 0; k < count; ++k) {
    if (window[k] == background) return 0;
    sum += window[k];
  }
  *mean = count ? sum / count : 0;
  return 1;
}

// Subtracting the means and dividing by the spread leaves a value from -1 to 1 that ignores
// brightness and contrast. A flat window has no spread and gives 0.
double HVNormalizedCorrelation(const float* a, double meanA, const float* b, double meanB, int width, int height) {
  double ab = 0, aa = 0, bb = 0;
  const size_t count = static_cast<size_t>(width) * height;
  for (size_t k = 0; k < count; ++k) {
    const double da = a[k] - meanA, db = b[k] - meanB;
    ab += da * db;
    aa += da * da;
    bb += db * db;
  }
  const double product = aa * bb;
  return product == 0 ? 0 : ab / std::sqrt(product);
}

// A null list only counts. Otherwise *list must be null or a malloc block; if it cannot grow, both
// list and count stay as they were.
void HVAppendValue(float** list, float value, int* count) {
  if (list) {
    float* grown = static_cast<float*>(std::realloc(*list, sizeof(float) * (*count + 1)));
    if (!grown) return;
    grown[*count] = value;
    *list = grown;
  }
  ++*count;
}

// Offset of the vertex of the parabola through p, c and q at -1, 0 and 1. For 0.6, 0.9 and 0.8 it
// is -0.5 * 0.2 / -0.4 = 0.25, towards the larger neighbour. If any two values are equal the
// offset is 0.
double HVParabolicPeak(double p, double c, double q) {
  if (p == c || c == q || p == q) return 0;
  return -0.5 * (q - p) / (((p + q) * 0.5 - c) * 2);
}

// Reduces region and chip by level and slides a g by g template over the reduced region. Returns
// the best correlation, or -2, which no correlation can reach, for failure; bestX and bestY are
// then left untouched.
double HVCorrelateLevel(const float* image, int width, int height, int x0, int y0, int regionWidth, int regionHeight,
                        const float* chip, int chipWidth, int chipHeight, int cx, int cy, int g, int level,
                        float background, int* bestX, int* bestY, double* grid) {
  if (x0 < 0 || y0 < 0 || regionWidth > width || regionHeight > height || level < 1) return -2;
  // A region that reaches past the image is cut at its edge.
  regionWidth = std::min(regionWidth, width - x0);
  regionHeight = std::min(regionHeight, height - y0);
  const int rw = regionWidth / level, rh = regionHeight / level;
  g = std::min(g, std::min(rw, rh));
  // An odd size gives the template a centre cell, which the position at the end relies on: 8
  // becomes 7, with three cells on each side.
  if (g % 2 == 0) --g;
  if (g <= 1) {
    Debug("Degenerate correlation region ... chip too small?\n");
    return -2;
  }
  std::vector<float> reduced(static_cast<size_t>(rw) * rh);
  HVBlockAverage(image, width, height, x0, y0, regionWidth, regionHeight, reduced.data(), rw, rh);
  // The chip window round the centre, kept inside the chip.
  const int tw = std::min(chipWidth, level * g), th = std::min(chipHeight, level * g);
  const int ox = std::min(std::max(cx - tw / 2, 0), chipWidth - tw);
  const int oy = std::min(std::max(cy - th / 2, 0), chipHeight - th);
  std::vector<float> templ(static_cast<size_t>(g) * g);
  HVBlockAverage(chip, chipWidth, chipHeight, ox, oy, tw, th, templ.data(), g, g);
  double templMean = 0;
  if (!HVChipMean(templ.data(), g, g, background, &templMean)) {
    Debug("Template chip has background value");
    return -2;
  }
  std::vector<float> window(static_cast<size_t>(g) * g);
  double best = -2;
  int bi = -1, bj = -1;
  for (int i = 0; i <= rh - g; ++i)
    for (int j = 0; j <= rw - g; ++j) {
      HVCopySubImage(reduced.data(), rw, j, i, g, g, window.data());
      double mean = 0;
      if (!HVChipMean(window.data(), g, g, background, &mean)) {
        Debug("Background chip has zero mean\n");
        // The grid cell of a skipped window is not written, so the caller must initialise the
        // grid.
        continue;
      }
      const double r = HVNormalizedCorrelation(templ.data(), templMean, window.data(), mean, g, g);
      if (bi < 0 || r >= best) {
        best = r;
        bi = i;
        bj = j;
      }
      if (grid) grid[j + i * (rw - g + 1)] = r;
    }
  // The centre cell is scaled back to image pixels: j 10, g 7, level 4 and x0 100 give (10 + 3) *
  // 4 + 100 = 152.
  if (bi < 0) return -2;
  *bestX = (bj + g / 2) * level + x0;
  *bestY = (bi + g / 2) * level + y0;
  return best;
}

int HVCorrelateHierarchy(const float* image, int width, int height, const float* chip, int chipWidth, int chipHeight,
                         int cx, int cy, int correlationSize, int finalSize, int level, float background, float* x,
                         float* y, float** results) {
  if (results) *results = nullptr;
  // Narrow chips override the caller's level: both sides within 100 to 199 give 4, both within 50
  // to 99 give 2, and a mixed 120 by 80 gives 1.
  if (chipWidth < 200) {
    if (chipWidth >= 100 && chipWidth <= 199 && chipHeight >= 100 && chipHeight <= 199)
      level = 4;
    else if (chipWidth >= 50 && chipWidth <= 99 && chipHeight >= 50 && chipHeight <= 99)
      level = 2;
    else
      level = 1;
  }
  int mx, my;
  if (cx < chipWidth) {
    mx = cx;
    my = cy > chipHeight ? chipHeight - cy : cy;
  } else {
    mx = chipWidth - cx;
    my = cy < chipHeight ? cy : chipHeight - cy;
  }
  while (level > 0 && (level * correlationSize / 2 > mx || level * correlationSize / 2 > my)) level /= 2;
  // The level was halved until half the template's reach fitted: for size 32 and a centre at 50,
  // 50 inside the chip, level 4 needs 64 and level 2 needs 32, so the search starts at 2. At 0 not
  // even full resolution fits.
  if (level == 0) return -2;
  int count = 0;
  int rx = 0, ry = 0, rw = width, rh = height, m = 1;
  int bx = 0, by = 0;
  while (level > 1) {
    const double r = HVCorrelateLevel(image, width, height, rx, ry, rw, rh, chip, chipWidth, chipHeight, cx, cy,
                                      correlationSize, level, background, &bx, &by, nullptr);
    if (r == -2) {
      *x = *y = -1.0f;
      return count;
    }
    m *= 2;
    level /= 2;
    // Each stage searches a smaller region round the last peak, at most the image's size: a chip
    // 240 wide gives 128, then 64.
    rw = std::min((chipWidth + 16) / m, width);
    rh = std::min((chipHeight + 16) / m, height);
    rx = std::max(bx - rw / 2, 0);
    ry = std::max(by - rh / 2, 0);
    HVAppendValue(results, static_cast<float>(r), &count);
  }
  // Without a coarse stage there is no position to search round yet: the
  // full-resolution stage then searches the whole image.
  const bool coarse = count > 0;
  // An odd finalSize leaves seven positions each way in an uncut region, three on either side of
  // the coarse peak: 21 in a region of 27.
  const int side = std::min(finalSize + 6, std::min(width, height));
  const double final =
      HVCorrelateLevel(image, width, height, coarse ? std::max(bx - side / 2, 0) : 0,
                       coarse ? std::max(by - side / 2, 0) : 0, coarse ? side : width, coarse ? side : height, chip,
                       chipWidth, chipHeight, cx, cy, finalSize, 1, background, &bx, &by, nullptr);
  HVAppendValue(results, static_cast<float>(final), &count);
  // The grid is 5 by 5 only for a whole 11 by 11 region: a peak whose
  // region the image edge cuts counts as one on the border.
  const int px = std::max(bx - 5, 0), py = std::max(by - 5, 0);
  if (px + 11 > width || py + 11 > height) return -2;
  double grid[25] = {0};
  int sx = bx, sy = by;
  const double peak = HVCorrelateLevel(image, width, height, px, py, 11, 11, chip, chipWidth, chipHeight, cx, cy, 7, 1,
                                       background, &sx, &sy, grid);
  // The peak comes back in image coordinates, so its cell is found by value; cell 12 is row 2,
  // column 2, the middle.
  int cell = -1;
  double closest = 1000.0;
  for (int k = 0; k < 25; ++k)
    if (std::fabs(grid[k] - peak) < closest) {
      closest = std::fabs(grid[k] - peak);
      cell = k;
    }
  const int row = cell / 5, column = cell % 5;
  // A border cell lacks a neighbour for the parabola, and the true maximum may lie outside the
  // grid.
  if (peak == -2 || row == 0 || row == 4 || column == 0 || column == 4) return -2;
  HVAppendValue(results, static_cast<float>(peak), &count);
  // Neighbours in x are one cell apart, in y a row of five. The half added below moves from pixel
  // index to pixel centre: 100 with an offset of 0.25 gives 100.75.
  const double dx = HVParabolicPeak(grid[cell - 1], grid[cell], grid[cell + 1]);
  const double dy = HVParabolicPeak(grid[cell - 5], grid[cell], grid[cell + 5]);
  *x = static_cast<float>(sx + dx + 0.5);
  *y = static_cast<float>(sy + dy + 0.5);
  return count;
}
