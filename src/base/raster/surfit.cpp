// Polynomial surface fitting by weighted normal equations, the trimming
// pass, the order search and the coefficient layouts.
#include "base/raster/surfit.h"

#include <cmath>
#include <vector>

#include "base/low/sorting.h"

namespace {

// Fits a polynomial surface z(x, y) of order 0 to 10 by weighted least squares, optionally drops
// the worst points and refits, and can search for a suitable order. Surfit sums moments into
// normal equations, Solve turns them into coefficients, and Evaluate yields the fitted values
// behind the residuals. SurfitManager calls Surfit for rising orders; each call overwrites the
// outputs, so its last call must be for the order it reports. Coefficients run by total degree,
// then by falling power of x, and the mapping functions convert between this and the other
// layouts.
int Terms(int order) { return (order + 1) * (order + 2) / 2; }

// The polynomial in simple order at (x, y).
double Evaluate(const std::vector<double>& c, int order, double x, double y) {
  double sum = 0;
  int k = 0;
  // Here t is the total degree and m the power of y, so order 2 runs 1, x, y, x^2, xy, y^2. At x =
  // y = 0 the constant term survives because pow(0, 0) is 1.
  for (int t = 0; t <= order; ++t)
    for (int m = 0; m <= t; ++m) sum += c[k++] * std::pow(x, t - m) * std::pow(y, m);
  return sum;
}

// Solves the n × n system in place by elimination with partial pivoting;
// false when a pivot vanishes against the matrix's scale.
bool Solve(std::vector<double>& a, std::vector<double>& b, int n) {
  double scale = 0;
  for (double v : a) scale = std::fmax(scale, std::fabs(v));
  // The limit follows the largest entry, so the test does not depend on the units of the
  // coordinates.
  const double tiny = scale * 1e-13;
  for (int col = 0; col < n; ++col) {
    int pivot = col;
    for (int r = col + 1; r < n; ++r)
      if (std::fabs(a[r * n + col]) > std::fabs(a[pivot * n + col])) pivot = r;
    // The negated comparison also refuses a NaN pivot, and the zero pivot of an all-zero matrix,
    // whose limit is 0.
    if (!(std::fabs(a[pivot * n + col]) > tiny)) return false;
    if (pivot != col) {
      for (int k = 0; k < n; ++k) std::swap(a[col * n + k], a[pivot * n + k]);
      std::swap(b[col], b[pivot]);
    }
    for (int r = col + 1; r < n; ++r) {
      const double f = a[r * n + col] / a[col * n + col];
      for (int k = col; k < n; ++k) a[r * n + k] -= f * a[col * n + k];
      b[r] -= f * b[col];
    }
  }
  // Back substitution from the last row up: entries of b below row r already hold solved unknowns,
  // so b ends as the solution.
  for (int r = n - 1; r >= 0; --r) {
    double s = b[r];
    for (int k = r + 1; k < n; ++k) s -= a[r * n + k] * b[k];
    b[r] = s / a[r * n + r];
  }
  return true;
}

}  // namespace

int SurfitResidualCompare(const void* a, const void* b) {
  const double x = static_cast<const SurfitResidual*>(a)->squared, y = static_cast<const SurfitResidual*>(b)->squared;
  // Ascending order by sign; casting the difference to int would make residuals 0.2 and 0.7
  // compare equal.
  return x > y ? 1 : x < y ? -1 : 0;
}

int Surfit(SurfitPoints* p, int order, int trim, double keepPercent, SurfitRows* rows, double* goodness,
           double* residualRMS, double* valueRMS, int* excluded, const double* evalX, const double* evalY,
           double* evalZ, int evalCount) {
  if (order < 0 || order > 10) return 0;
  const int n = Terms(order);
  const double fraction = keepPercent * 0.01;
  if (p->count < n) return 0;
  // The points kept after trimming must still fix all terms. Of 20 points at 40 percent only 8
  // remain, too few for the 10 terms of order 3.
  if (trim && static_cast<int>(p->count * fraction) < n) return 0;
  std::vector<int> own;
  if (!excluded) {
    own.resize(p->count);
    excluded = own.data();
  }
  for (int i = 0; i < p->count; ++i) excluded[i] = 0;
  const auto weight = [&](int i) { return p->weights ? static_cast<double>(p->weights[i]) : 1.0; };
  // Powers of the terms in simple order.
  std::vector<int> px, py;
  // For order 2 the powers of x are 0, 1, 0, 2, 1, 0 and those of y are 0, 0, 1, 0, 1, 2.
  for (int t = 0; t <= order; ++t)
    for (int m = 0; m <= t; ++m) px.push_back(t - m), py.push_back(m);
  std::vector<double> c(n);
  std::vector<double> fitted(p->count);
  int used = 0;
  double sumZ2 = 0, sumR2 = 0;
  // One pass without trimming, two with it: the second fits the points left after the first has
  // marked the worst.
  for (int pass = 0;; ++pass) {
    // The product of two terms reaches degree 2 * order, so powers 0 to 2 * order are needed, five
    // of them for order 2.
    const int d = 2 * order + 1;
    std::vector<double> moments(d * d, 0), zm(d * d, 0);
    used = 0;
    for (int i = 0; i < p->count; ++i) {
      const double w = weight(i);
      if (excluded[i] || !(w > 0)) continue;
      ++used;
      std::vector<double> xs(d, 1), ys(d, 1);
      for (int k = 1; k < d; ++k) xs[k] = xs[k - 1] * p->x[i], ys[k] = ys[k - 1] * p->y[i];
      for (int a = 0; a < d; ++a)
        for (int b = 0; a + b < d; ++b) {
          moments[a * d + b] += w * xs[a] * ys[b];
          if (a + b <= order) zm[a * d + b] += w * p->z[i] * xs[a] * ys[b];
        }
    }
    if (used < n) return 1;
    std::vector<double> a(static_cast<size_t>(n) * n);
    for (int r = 0; r < n; ++r) {
      // c enters Solve as the right-hand side and comes back as the coefficients.
      c[r] = zm[px[r] * d + py[r]];
      // Each matrix entry is the moment of the two terms' product. For x and xy that is the sum of
      // x^2 * y, at row 2, column 1 of the moments, so points are summed once rather than per term
      // pair.
      for (int k = 0; k < n; ++k) a[r * n + k] = moments[(px[r] + px[k]) * d + py[r] + py[k]];
    }
    // Fails when the points do not fix the surface, as with order 1 and all points on one line.
    if (!Solve(a, c, n)) return 0;
    sumZ2 = sumR2 = 0;
    std::vector<SurfitResidual> residuals;
    for (int i = 0; i < p->count; ++i) {
      // Excluded points are evaluated too, so the caller receives a fitted value for every point,
      // while the sums below leave them out.
      fitted[i] = Evaluate(c, order, p->x[i], p->y[i]);
      if (excluded[i] || weight(i) < 0) continue;
      const double r = fitted[i] - p->z[i];
      sumZ2 += p->z[i] * p->z[i];
      sumR2 += r * r;
      if (trim && pass == 0) residuals.push_back({i, r * r});
    }
    if (!trim || pass > 0) break;
    ZYQ_qsort(residuals.data(), residuals.size(), sizeof(SurfitResidual), SurfitResidualCompare);
    // The residuals are sorted ascending, so those from position keep onwards are the worst. With
    // 25 points at 90 percent, 22.5 is cut to 22 and three are excluded.
    const size_t keep = static_cast<size_t>(used * fraction);
    for (size_t k = keep; k < residuals.size(); ++k) excluded[residuals[k].point] = 1;
  }
  if (rows) {
    int k = 0;
    for (int t = 0; t <= order; ++t)
      for (int m = 0; m <= t; ++m) (*rows)[t][m] = c[k++];
  }
  if (p->fitted)
    for (int i = 0; i < p->count; ++i) p->fitted[i] = fitted[i];
  const double v = std::sqrt(sumZ2 / used), r = std::sqrt(sumR2 / used);
  if (valueRMS) *valueRMS = v;
  if (residualRMS) *residualRMS = r;
  // An exact fit gives 100, and an RMS value of 30 with an RMS residual of 10 gives 75. All-zero
  // data fitted exactly would divide 0 by 0, so it is set to 100.
  if (goodness) *goodness = v == 0 && r == 0 ? 100 : v / (v + r) * 100;
  if (evalCount > 0 && evalX && evalY && evalZ)
    for (int i = 0; i < evalCount; ++i) evalZ[i] = Evaluate(c, order, evalX[i], evalY[i]);
  return 1;
}

int SurfitManager(SurfitPoints* p, int trim, double keepPercent, double threshold, int lowest, int highest,
                  SurfitRows* rows, double* goodness, double* residualRMS, double* valueRMS, int* excluded,
                  const double* evalX, const double* evalY, double* evalZ, int evalCount, int* chosenOrder) {
  if (lowest < 0 || lowest > 10 || lowest > highest) return 0;
  if (highest > 10) highest = 10;
  // The highest order is lowered until its terms fit the points left after trimming: 25 points
  // allow order 5 with 21 terms, not order 6 with 28.
  const int available = trim ? static_cast<int>(keepPercent * 0.01 * p->count) : p->count;
  while (highest >= 0 && Terms(highest) > available) --highest;
  if (highest < lowest) return 0;
  double g = 0;
  const auto fit = [&](int order) {
    g = 0;
    const int ok =
        Surfit(p, order, trim, keepPercent, rows, &g, residualRMS, valueRMS, excluded, evalX, evalY, evalZ, evalCount);
    if (goodness) *goodness = g;
    return ok;
  };
  int order = lowest;
  if (!fit(order)) return 0;
  double previous = 0;
  for (;;) {
    // The gain over the previous order; for the first fit it is the goodness itself. A small
    // positive gain stops the search but keeps the order just fitted: 70, 85, 86 with threshold 2
    // ends at the third.
    const double d = g - previous;
    if ((d > 0 && d < threshold) || 100 - g < 0.01) break;
    if (d < 0) {
      // A worse fit steps back one order, and the refit is needed because the outputs now hold the
      // rejected order's results.
      order = order > 0 ? order - 1 : 0;
      if (!fit(order)) return 0;
      break;
    }
    if (order >= highest) break;
    ++order;
    // Saved before the next fit, which overwrites g.
    previous = g;
    if (!fit(order)) return 0;
  }
  if (chosenOrder) *chosenOrder = order;
  return 1;
}

void MapToSimpleOrder(int order, const SurfitRows* rows, double* coefficients) {
  int k = 0;
  for (int t = 0; t <= order && t <= 10; ++t)
    for (int m = 0; m <= t; ++m) coefficients[k++] = (*rows)[t][m];
}

int MapToRegressionOrder(int order, const double* simple, double* regression) {
  if (order < 0 || order > 5) return 0;
  int start = 0;
  for (int t = 0; t <= order; ++t) {
    // Degrees 0 and 1 are the same in both layouts, and for higher degrees this copy already puts
    // y^t in its final place.
    for (int m = 0; m <= t; ++m) regression[start + m] = simple[start + m];
    if (t >= 2) {
      // x^t moves behind the mixed terms, before y^t.
      for (int m = 0; m < t - 1; ++m) regression[start + m] = simple[start + m + 1];
      // Degree 3 turns from x^3, x^2y, xy^2, y^3 into x^2y, xy^2, x^3, y^3. The two arrays must be
      // distinct, since simple[start] is read after regression[start] has been overwritten.
      regression[start + t - 1] = simple[start];
    }
    // Degree t has t + 1 terms, so the degrees start at 0, 1, 3, 6 and so on.
    start += t + 1;
  }
  return 1;
}
