// Template matching by early-stopped sums of absolute differences with a
// correlation score and a sub-pixel column, and the in-place DEM filters.
#include "base/geomodel/autodemmatch.h"

#include <algorithm>
#include <cmath>

// Scores image windows against each other, then tests, fills and smooths the elevations that
// result. AutoDemReduce shrinks an image together with its hole flags, and AutoDemMatchTemplate
// removes each window's mean before comparing, so a constant brightness difference between the
// images cancels out. The grid filters write into the same cells they read, so their results
// depend on the scan order, and AutoDemEdit fixes the sequence in which they run. Cells without an
// elevation are told apart by the failed and background values alone.
AutoDemImage AutoDemReduce(const AutoDemImage& image, int size) {
  AutoDemImage out;
  // Whole blocks only: a width of 10 with size 4 gives 2 columns, and the last 2 pixels are
  // dropped.
  out.width = image.width / size;
  out.height = image.height / size;
  out.v.assign(static_cast<size_t>(out.width) * out.height, 0.0f);
  out.hole.assign(out.v.size(), 0);
  const double cells = static_cast<double>(size) * size;
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      double sum = 0;
      uint8_t hole = 0;
      for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
          sum += image.At(x * size + i, y * size + j);
          hole |= image.hole[static_cast<size_t>(y * size + j) * image.width + x * size + i];
        }
      out.v[static_cast<size_t>(y) * out.width + x] = static_cast<float>(sum / cells);
      out.hole[static_cast<size_t>(y) * out.width + x] = hole;
    }
  return out;
}

namespace {

// The window's mean, or false when it leaves the image or meets a hole.
bool MatchWindowMean(const AutoDemImage& im, int x, int y, int half, double* mean) {
  // The border test comes first because At and Hole index their arrays without a bounds check.
  if (x - half < 0 || y - half < 0 || x + half >= im.width || y + half >= im.height) return false;
  double sum = 0;
  for (int j = -half; j <= half; ++j)
    for (int i = -half; i <= half; ++i) {
      if (im.Hole(x + i, y + j)) return false;
      sum += im.At(x + i, y + j);
    }
  const double n = (2.0 * half + 1) * (2.0 * half + 1);
  *mean = sum / n;
  return true;
}

}  // namespace

AutoDemMatch AutoDemMatchTemplate(const AutoDemImage& left, int x, int y, int half, const AutoDemImage& right, int c0,
                                  int c1, int r0, int r1) {
  AutoDemMatch m;
  double tMean = 0;
  if (!MatchWindowMean(left, x, y, half, &tMean)) {
    m.templateHole = true;
    return m;
  }
  const int side = 2 * half + 1;
  std::vector<double> t(static_cast<size_t>(side) * side);
  double tt = 0;
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) {
      const double d = left.At(x - half + i, y - half + j) - tMean;
      t[static_cast<size_t>(j) * side + i] = d;
      tt += d * d;
    }
  // Dividing by one less than the pixel count gives the sample deviation, so half must be at least
  // 1; a 3 × 3 template divides by 8.
  m.sigma = std::sqrt(tt / (static_cast<double>(side) * side - 1));
  // Gives -1 for a window off the image or on a hole. The bound is tested once per row, so a sum
  // above it may be partial, while a sum at or below it is complete.
  const auto sad = [&](int cx, int cy, double bound, double* cMean) {
    if (!MatchWindowMean(right, cx, cy, half, cMean)) return -1.0;
    double sum = 0;
    for (int j = 0; j < side && sum <= bound; ++j)
      for (int i = 0; i < side; ++i)
        sum += std::fabs(right.At(cx - half + i, cy - half + j) - *cMean - t[static_cast<size_t>(j) * side + i]);
    return sum;
  };
  double best = 1e38, bestMean = 0;
  int bestC = 0, bestR = 0;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      double mean = 0;
      const double s = sad(c, r, best, &mean);
      // Only a strictly smaller sum wins, so among equal sums the first in row order, then column
      // order, is kept. Partial sums exceed best and drop out here as well.
      if (s < 0 || s >= best) continue;
      best = s;
      bestMean = mean;
      bestC = c;
      bestR = r;
      m.found = true;
    }
  if (!m.found) return m;
  double ct = 0, cc = 0;
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) {
      const double d = right.At(bestC - half + i, bestR - half + j) - bestMean;
      ct += d * t[static_cast<size_t>(j) * side + i];
      cc += d * d;
    }
  // A flat window has no variance and would divide by zero, so it scores 0.
  m.score = cc > 0 && tt > 0 ? 100.0 * std::fabs(ct) / (std::sqrt(cc) * std::sqrt(tt)) : 0.0;
  m.row = bestR;
  m.column = bestC;
  // The parabola through the sums either side places the minimum.
  double mean = 0;
  // The bound of 1e38 lets both sums run to the end, since partial sums would distort the
  // parabola. These two columns may lie outside c0..c1.
  const double minus = sad(bestC - 1, bestR, 1e38, &mean), plus = sad(bestC + 1, bestR, 1e38, &mean);
  if (minus >= 0 && plus >= 0) {
    const double denominator = (minus + plus) * 0.5 - best;
    // With sums of 30, 10 and 20 the denominator is 15 and the offset 2.5 / 15, about 0.17 towards
    // the smaller side. A zero denominator means the three sums lie on a line without a minimum.
    if (denominator != 0) {
      const double offset = (plus - minus) * 0.5 * (-0.5) / denominator;
      if (std::fabs(offset) <= 1) m.column += offset;
    }
  }
  return m;
}

bool AutoDemSlopeOk(const float* row, int i, double z, float failed, float background, double perCell) {
  for (int k = 1; k <= 7 && i - k >= 0; ++k) {
    const float z0 = row[i - k];
    if (z0 == failed || z0 == background) continue;
    // The nearest usable cell decides alone. For z0 = 100, perCell = 1 and k = 2 the allowance is
    // (2.3 + 14.6) × 2 = 33.8.
    return std::fabs(z - z0) <= (0.023 * z0 + 14.6) * perCell * k;
  }
  // With no earlier elevation in reach there is nothing to compare with, so z passes.
  return true;
}

void AutoDemDespeckle(float* row, int n, float failed) {
  for (int i = 0; i < n; ++i) {
    if (row[i] == failed) continue;
    int before = -1, after = -1;
    for (int k = 1; k <= 2 && i - k >= 0; ++k)
      if (row[i - k] == failed) {
        before = i - k;
        break;
      }
    for (int k = 1; k <= 2 && i + k < n; ++k)
      if (row[i + k] == failed) {
        after = i + k;
        break;
      }
    if (before < 0 || after < 0) continue;
    // Both ends are the nearest failures, so the whole run goes at once: in a run of three, the
    // middle cell sees both. A run of four stays, as none of its cells has a failure within 2 on
    // both sides.
    for (int k = before + 1; k < after; ++k) row[k] = failed;
  }
}

float AutoDemGrid::Store(double z) const {
  if (!integers) return static_cast<float>(z);
  // Negative values are mirrored before rounding, so -2.5 becomes -3 just as 2.5 becomes 3.
  return static_cast<float>(z < 0 ? -std::floor(-z + 0.5) : std::floor(z + 0.5));
}

void AutoDemGapFill(AutoDemGrid* g, int reach) {
  for (int y = g->y0; y < g->y1; ++y)
    for (int x = g->x0; x < g->x1; ++x) {
      if (g->At(x, y) != g->failed) continue;
      bool across = false, along = false;
      double h = 0, t = 0;
      if (x > g->x0 && g->Valid(g->At(x - 1, y))) {
        for (int m = 1; m <= reach && x + m < g->x1; ++m) {
          const float right = g->At(x + m, y);
          if (!g->Valid(right)) continue;
          const float left = g->At(x - 1, y);
          // With 10 on the left and 40 three cells to the right, this cell gets 10 + 30 / 4 =
          // 17.5. The next cell then starts from 17.5 and gets 25, so a gap filled only across its
          // row becomes a straight slope.
          h = left + (right - left) / (m + 1.0);
          across = true;
          break;
        }
      }
      int k = 0, l = 0;
      for (int d = 1; d <= 8 && y - d >= g->y0 && !k; ++d)
        if (g->Valid(g->At(x, y - d))) k = d;
      for (int d = 1; d <= 8 && y + d < g->y1 && !l; ++d)
        if (g->Valid(g->At(x, y + d))) l = d;
      if (k && l) {
        const double above = g->At(x, y - k), below = g->At(x, y + l);
        // Weighted by distance: 10 one row up and 40 two rows down give 10 + 30 × 1 / 3 = 20.
        t = above + (below - above) * k / (k + l);
        along = true;
      }
      if (across || along) g->At(x, y) = g->Store(across && along ? (h + t) / 2 : across ? h : t);
    }
}

namespace {

// The valid values of the size × size neighbourhood of (x, y) in the window.
void ValidNeighbours(AutoDemGrid* g, int x, int y, int size, std::vector<float>* out) {
  out->clear();
  // Cells beyond the window are left out, not mirrored, so neighbourhoods shrink at its borders
  // and the minimum counts of the filters are harder to reach there.
  const int half = size / 2;
  for (int j = y - half; j <= y + half; ++j)
    for (int i = x - half; i <= x + half; ++i)
      if (i >= g->x0 && i < g->x1 && j >= g->y0 && j < g->y1 && g->Valid(g->At(i, j))) out->push_back(g->At(i, j));
}

}  // namespace

void AutoDemMedian(AutoDemGrid* g) {
  std::vector<float> values;
  for (int y = g->y0; y < g->y1; ++y)
    for (int x = g->x0; x < g->x1; ++x) {
      // Only background is skipped, so a failure cell with enough valid neighbours receives a
      // median too.
      if (g->At(x, y) == g->background) continue;
      ValidNeighbours(g, x, y, 3, &values);
      if (values.size() <= 5) continue;
      std::sort(values.begin(), values.end());
      const size_t n = values.size();
      const double median = n % 2 ? values[n / 2] : (static_cast<double>(values[n / 2 - 1]) + values[n / 2]) / 2;
      g->At(x, y) = g->Store(median);
    }
}

void AutoDemMean(AutoDemGrid* g, int size) {
  std::vector<float> values;
  // Integer division rounds down, which asks for 6 of 9, 32 of 49 or 80 of 121 cells.
  const size_t need = static_cast<size_t>(2 * size * size / 3);
  for (int y = g->y0; y < g->y1; ++y)
    for (int x = g->x0; x < g->x1; ++x) {
      if (g->At(x, y) == g->background) continue;
      ValidNeighbours(g, x, y, size, &values);
      // For size 1 the need is 0, and the empty test then prevents a division by zero.
      if (values.size() < need || values.empty()) continue;
      double sum = 0;
      for (float v : values) sum += v;
      g->At(x, y) = g->Store(sum / values.size());
    }
}

void AutoDemEdit(AutoDemGrid* grid, bool radar) {
  // Cells filled in one pass serve as neighbours in the next, so later passes can reach cells the
  // first could not.
  for (int k = 0; k < 3; ++k) AutoDemGapFill(grid, 15);
  AutoDemMedian(grid);
  AutoDemMean(grid, 3);
  if (radar) {
    AutoDemMean(grid, 7);
    AutoDemMean(grid, 11);
  }
}
