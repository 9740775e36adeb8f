// Overlap statistics with orthogonal regression and outlier trimming, the
// bundle adjustment of gains and offsets with its quasi-Newton minimiser,
// and the second-order trend surface fit and removal.
#include "base/geomodel/mosaicbalance.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/geomodel/imageoverlap.h"
#include "base/low/debug.h"
#include "base/low/utilities.h"
#include "base/proj/lsqsolve.h"

namespace {

// Evens out the brightness of overlapping images and takes a smooth trend out of a single one.
// PairStats reduces two images to centred sums; BundleBalance turns the sums of many pairs into
// gains with the minimiser and then into offsets with a linear system, without reading pixels
// again. The objective gets its pairs through the file-level bundle state, which BundleBalance
// fills before the minimiser runs and empties at the end, so two calls must not overlap. FitPoly2
// and RemoveTrend form a separate path and must agree on term order and pixel fractions.
constexpr double kDegrees = 57.29577951308232;

// Raw and centred sums over the pixel pairs that pass a test.
struct Sums {
  double n = 0, su = 0, sv = 0, suu = 0, suv = 0, svv = 0;
  void Add(double u, double v) { n += 1, su += u, sv += v, suu += u * u, suv += u * v, svv += v * v; }
  // Needs n above 0 and runs once, after the last Add. su and sv stay raw because Fit takes rho
  // from them.
  void Centre() {
    suu -= su * su / n;
    suv -= su * sv / n;
    svv -= sv * sv / n;
  }
};

// The line cos(theta) u + sin(theta) v = rho.
struct Line {
  double theta, rho;
};

// Orthogonal regression on centred sums: half the atan2 angle is the normal direction with the
// least squared perpendicular distance, and rho puts the line through the mean point. With suu =
// svv = suv = 1, theta is 0.5 * atan2(-2, 0) = -pi/4, the line v = u.
Line Fit(const Sums& s) {
  Line l;
  l.theta = 0.5 * std::atan2(-2 * s.suv, s.svv - s.suu);
  l.rho = (std::cos(l.theta) * s.su + std::sin(l.theta) * s.sv) / s.n;
  Debug("Number of points used in line fitting: %d\n", static_cast<int>(s.n));
  const double sn = std::sin(l.theta);
  Debug("Normal equation fit: theta=%f  rho=%f   slope=%f  y-intcp=%f\n", l.theta, l.rho, -std::cos(l.theta) / sn,
        l.rho / sn);
  return l;
}

// Frees both arrays on each return path of PairStats; the pointers start as null, which free
// accepts.
struct OverlapOwner {
  ImageOverlap o{};
  ~OverlapOwner() {
    std::free(o.values1);
    std::free(o.values2);
  }
};

int PairStats(FILE* file1, int channel1, FILE* file2, int channel2, double factor, PairOverlapStats* stats) {
  OverlapOwner ov;
  LoadImageOverlap(file1, channel1, file2, channel2, &ov.o);
  const ImageOverlap& o = ov.o;
  if (o.width <= 0 || o.height <= 0 || !o.values1 || !o.values2) return 0;
  Debug("Overlap Image Size: %d %d\n", o.width, o.height);
  const size_t count = static_cast<size_t>(o.width) * o.height;
  const float* a = o.values1;
  const float* b = o.values2;

  Sums s;
  for (size_t k = 0; k < count; ++k)
    if (a[k] > 0 && b[k] > 0) s.Add(a[k], b[k]);
  if (s.n <= 1) return 0;
  s.Centre();
  Line line = Fit(s);
  const double bias = std::fabs(line.theta * kDegrees + 45);
  const double r2 = s.suv * s.suv / (s.suu * s.svv);
  Debug("Slope angle bias in degrees: %f   R2 = %f\n", bias, r2);
  // The departure from slope 1 that is tolerated grows with the correlation: 30 degrees at r2 = 1,
  // 11.3 at r2 = 0.5. Below an r2 of about 0.198 the limit is negative, so the diagonal replaces
  // the fit.
  if (bias > 37.4 * r2 - 7.4) {
    line = {-M_PI / 4, 0};
    Debug("Reset regression line to diagonal line.\n");
  }

  // Each round tests the original pairs again, not the survivors, so a pair dropped against a poor
  // early line can return. A diagonal set above steers just the first round, since every round
  // refits.
  for (int round = 1; round <= 4; ++round) {
    // The smaller eigenvalue of the 2 x 2 scatter matrix, which equals the sum of squared
    // perpendicular distances to the best line.
    const double lambda = ((s.suu + s.svv) - std::sqrt(4 * s.suv * s.suv + (s.svv - s.suu) * (s.svv - s.suu))) / 2;
    // Pairs on one straight line leave a spread of 0 that rounding can
    // make slightly negative; that must not keep every pair out.
    const double threshold = factor * std::sqrt(std::max(0.0, lambda / s.n)) + 0.001;
    Debug("Outlier threshold for residual in iteration %d: %f\n", round, threshold);
    const double c = std::cos(line.theta), sn = std::sin(line.theta);
    Sums t;
    for (size_t k = 0; k < count; ++k)
      if (a[k] > 0 && b[k] > 0 && std::fabs(c * a[k] + sn * b[k] - line.rho) < threshold) t.Add(a[k], b[k]);
    if (t.n < 2) return 0;
    t.Centre();
    s = t;
    line = Fit(s);
  }
  *stats = {s.n, s.su, s.sv, s.suu, s.suv, s.svv};
  return 1;
}

// What the objective of the bundle adjustment reads during one call.
struct BundleState {
  // Borrowed from the caller of BundleBalance; kept at file level because the objective's
  // signature has no context argument.
  const BalancePair* pairs = nullptr;
  int pairCount = 0;
  int imageCount = 0;
  std::vector<char> seeds;
} bundle;

bool Valid(const BalancePair& p, int imageCount) {
  return p.first != p.second && p.first >= 0 && p.first < imageCount && p.second >= 0 && p.second < imageCount;
}

// Sums, per pair, the squared distances from the line a * u - b * v = constant. Dividing by h
// makes the value depend on the ratio of the gains alone, so shrinking both gains gains nothing.
// With ssFirst = 4, spFirstSecond = 2, ssSecond = 1 and a = b = 1, f is 0.5 and the gradient is
// +1.5 and -1.5; at b = 2a, f is 0.
void BundleObjective(int n, const double* x, double* value, double* gradient) {
  double f = 0;
  std::fill(gradient, gradient + n, 0.0);
  for (int k = 0; k < bundle.pairCount; ++k) {
    const BalancePair& p = bundle.pairs[k];
    if (!Valid(p, bundle.imageCount)) continue;
    const double a = x[p.first], b = x[p.second], h = a * a + b * b;
    const PairOverlapStats& s = p.stats;
    f += (a * a * s.ssFirst - 2 * a * b * s.spFirstSecond + b * b * s.ssSecond) / h;
    const double t = 2 * ((a * a - b * b) * s.spFirstSecond + (s.ssFirst - s.ssSecond) * a * b) / (h * h);
    gradient[p.first] += t * b;
    gradient[p.second] -= t * a;
  }
  // A zero gradient holds a seed's gain at its start value, as the minimiser then has no step for
  // it.
  for (int k = 0; k < n; ++k)
    if (bundle.seeds[k]) gradient[k] = 0;
  *value = f;
}

double Dot(int n, const double* a, const double* b) {
  double s = 0;
  for (int i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}

// Packed upper triangle, row by row: element (i, j), i <= j.
size_t Packed(int n, int i, int j) {
  // For n = 3 the diagonal lies at 0, 3 and 5. The swap lets callers ask for either triangle.
  if (i > j) std::swap(i, j);
  return static_cast<size_t>(i) * (2 * n - i + 1) / 2 + (j - i);
}

// Solves the n x n system in place; false for a singular matrix.
bool Solve(int n, std::vector<double>& a, std::vector<double>& b) {
  std::vector<int> pivots(n);
  int status = 0;
  ddcompc(&n, a.data(), pivots.data(), &status);
  if (status != 0) return false;
  dsolvc(n, a.data(), pivots.data(), b.data());
  return true;
}

}  // namespace

// BFGS: h estimates the inverse Hessian and is updated after each accepted step from the changes
// in x and gradient. At each return x, value and g belong to the same point.
int MinimiseVariableMetric(int n, double* x, double* value, double* g, double eps, double acc, int maxEvaluations,
                           double* work, VariableMetricObjective objective) {
  double* h = work;                 // n(n+1)/2
  double* d = h + n * (n + 1) / 2;  // direction
  double* xs = d + n;               // saved point
  double* gs = xs + n;              // saved gradient
  std::vector<double> s(n), y(n), hy(n);
  int evaluations = 1;
  objective(n, x, value, g);
  const auto converged = [&] { return Dot(n, g, g) <= eps * eps * std::max(1.0, Dot(n, x, x)); };
  const auto restore = [&](double f) {
    std::copy(xs, xs + n, x);
    std::copy(gs, gs + n, g);
    *value = f;
  };
  for (;;) {
    // Steepest descent, with a fresh metric after the next step.
    for (int i = 0; i < n; ++i) d[i] = -g[i];
    if (converged()) return 0;
    bool restart = true;
    double dg = Dot(n, d, g);
    bool again = false;
    while (!again) {
      const double fmin = *value;
      // After a restart d is -g, so this makes the first trial step 1 long; g is not 0 because
      // converged() has just failed. Later directions carry their own scale.
      double alpha = restart ? 1 / std::sqrt(Dot(n, g, g)) : 1;
      bool limited = false;
      double limit = 0;
      double ap = 0, fp = fmin, dp = dg;
      std::copy(x, x + n, xs);
      std::copy(g, g + n, gs);
      const double dnorm = std::sqrt(Dot(n, d, d));
      for (;;) {
        // No usable step is left. Steepest descent has no fallback and gives up; a quasi-Newton
        // direction is dropped and the outer loop restarts from the current x.
        if (alpha * dnorm <= acc) {
          if (restart) {
            restore(fmin);
            return 2;
          }
          ++evaluations;
          objective(n, x, value, g);
          again = true;
          break;
        }
        for (int i = 0; i < n; ++i) x[i] = xs[i] + alpha * d[i];
        // x has already moved to a point not yet evaluated, hence the restore.
        if (evaluations > maxEvaluations) {
          restore(fmin);
          return 1;
        }
        ++evaluations;
        objective(n, x, value, g);
        const double f = *value, dal = Dot(n, g, d);
        // Higher but still falling means the step jumped over a rise. Go back towards the start,
        // and let limit bar extrapolation past this step.
        if (f > fmin && dal < 0) {
          limited = true;
          limit = alpha;
          alpha *= 0.1;
          ap = 0, fp = fmin, dp = dg;
          continue;
        }
        // Accepts enough decrease together with a slope cut to 0.9 of its start or less. The slope
        // rule makes s . y positive, and the update of h divides by it.
        if (f <= fmin + 0.0001 * alpha * dg && std::fabs(dal / dg) <= 0.9) break;
        // Minimum of the cubic through the values and slopes at ap and alpha. For (t - 20)^2 with
        // ap = 0 and alpha = 1, u1 = 39, u2 = 1 and at = 1 + 76 / 4 = 20.
        const double u1 = dp + dal - 3 * (fp - f) / (ap - alpha);
        const double u2 = std::sqrt(std::max(0.0, u1 * u1 - dp * dal));
        double at = alpha - (alpha - ap) * (dal + u2 - u1) / (dal - dp + 2 * u2);
        const double lo = std::min(alpha, ap), hi = std::max(alpha, ap);
        // Slopes of equal sign leave the minimum outside the two steps: extrapolate if both fall,
        // go below the smaller if both rise. Opposite signs bracket it, and bisection replaces an
        // estimate too near either end.
        if (dal / dp > 0) {
          if (dal <= 0) {
            if (at <= 1.01 * hi) at = 2 * hi;
            if (limited && at > limit) {
              restore(fmin);
              return 2;
            }
          } else if (!(at > 0 && at < 0.99 * lo)) {
            at = 0.5 * lo;
          }
        } else if (!(at >= 1.01 * lo && at <= 0.99 * hi)) {
          at = (alpha + ap) / 2;
        }
        ap = alpha, fp = f, dp = dal, alpha = at;
      }
      if (again) break;
      if (converged()) return 0;
      for (int i = 0; i < n; ++i) s[i] = alpha * d[i], y[i] = g[i] - gs[i];
      // Scales the first metric to the curvature just measured, so that the full step tried next
      // has a sensible length.
      if (restart) {
        const double scale = Dot(n, s.data(), y.data()) / Dot(n, y.data(), y.data());
        for (int i = 0; i < n; ++i)
          for (int j = i; j < n; ++j) h[Packed(n, i, j)] = i == j ? scale : 0;
      }
      for (int i = 0; i < n; ++i) {
        hy[i] = 0;
        for (int j = 0; j < n; ++j) hy[i] += h[Packed(n, i, j)] * y[j];
      }
      const double u1 = Dot(n, s.data(), y.data()), u2 = Dot(n, y.data(), hy.data());
      for (int i = 0; i < n; ++i)
        for (int j = i; j < n; ++j)
          h[Packed(n, i, j)] += ((1 + u2 / u1) * s[i] * s[j] - s[i] * hy[j] - hy[i] * s[j]) / u1;
      for (int i = 0; i < n; ++i) {
        d[i] = 0;
        for (int j = 0; j < n; ++j) d[i] -= h[Packed(n, i, j)] * g[j];
      }
      dg = Dot(n, d, g);
      // Rounding can cost h its positive definiteness; x is still the last accepted point.
      if (dg > 0) return 3;
      restart = false;
    }
  }
}

int ImagePairStats(FILE* file1, int channel1, FILE* file2, int channel2, double outlierFactor,
                   PairOverlapStats* stats) {
  *stats = PairOverlapStats{};
  // PairStats writes stats on success alone, so a failure leaves the zeros set above.
  return PairStats(file1, channel1, file2, channel2, outlierFactor, stats);
}

void BundleBalance(int pairCount, int imageCount, const BalancePair* pairs, int referenceImage, GainOffset* result) {
  if (imageCount <= 0) return;
  const int m = imageCount;
  std::vector<int> label(m);
  for (int k = 0; k < m; ++k) label[k] = k;
  // Merges the groups that a pair links, the lower label winning: pairs (1, 2) and (0, 2) turn 0 1
  // 2 into 0 1 1 and then 0 0 0. In the end label[k] == k marks the lowest image of a group.
  for (int k = 0; k < pairCount; ++k) {
    const BalancePair& p = pairs[k];
    if (!Valid(p, m) || label[p.first] == label[p.second]) continue;
    const int from = std::max(label[p.first], label[p.second]), to = std::min(label[p.first], label[p.second]);
    for (int& l : label)
      if (l == from) l = to;
  }
  bundle.pairs = pairs;
  bundle.pairCount = pairCount;
  bundle.imageCount = m;
  bundle.seeds.assign(m, 0);
  for (int k = 0; k < m; ++k)
    if (label[k] == k) {
      bundle.seeds[k] = 1;
      Debug("Image Cluster Seed: %d\n", k);
    }

  std::vector<double> gain(m, 1.0), gradient(m), work(static_cast<size_t>(m) * (m + 7) / 2);
  double value = 0;
  const int flag =
      MinimiseVariableMetric(m, gain.data(), &value, gradient.data(), 1e-8, 1e-16, 200, work.data(), BundleObjective);
  if (flag != 0) Debug("Nonlinear optimization returned with flag: %d.\n", flag);

  int reference = referenceImage;
  if (reference < 0 || reference >= m) {
    std::vector<double> sorted = gain;
    std::sort(sorted.begin(), sorted.end());
    // Picks an existing gain, the lower middle one for even m, because the loop below looks for
    // exact equality.
    const double median = sorted[(m - 1) / 2];
    for (int k = 0; k < m; ++k)
      if (gain[k] == median) reference = k;
  }
  Debug("Reference Image: %d\n", reference);
  const double base = gain[reference];
  for (double& g : gain) g /= base;

  std::vector<double> a(static_cast<size_t>(m) * m, 0.0), r(m, 0.0);
  for (int k = 0; k < pairCount; ++k) {
    const BalancePair& p = pairs[k];
    if (!Valid(p, m)) continue;
    const int i = p.first, j = p.second;
    // Least squares for the offsets, weighted by 1 / h. Two images of gain 1 with n = 10 and sums
    // 100 and 60 give w = 5 and e = 20; with the first offset held at 0 the second is 20 / 5 = 4,
    // which lifts mean 6 to 10.
    const double h = gain[i] * gain[i] + gain[j] * gain[j], w = p.stats.n / h;
    a[i * m + i] += w;
    a[j * m + j] += w;
    a[i * m + j] -= w;
    a[j * m + i] -= w;
    const double e = (gain[i] * p.stats.sumFirst - gain[j] * p.stats.sumSecond) / h;
    r[i] -= e;
    r[j] += e;
  }
  // Pairs fix only differences of offsets, so the rows of a group add up to 0 and the matrix is
  // singular until each seed is pinned to 0. This also covers an image without pairs.
  for (int k = 0; k < m; ++k)
    if (bundle.seeds[k]) {
      std::fill(a.begin() + static_cast<size_t>(k) * m, a.begin() + static_cast<size_t>(k + 1) * m, 0.0);
      a[k * m + k] = 1;
      r[k] = 0;
    }
  const bool solved = Solve(m, a, r);
  if (!solved) Debug("Encountered singular matrix in bundle balancing.\n");
  // The reference image ends with gain 1 and offset 0. Without a solution the gains are still
  // delivered.
  for (int k = 0; k < m; ++k) result[k] = {gain[k], solved ? r[k] - r[reference] : 0.0};
  bundle.seeds.clear();
  bundle.pairs = nullptr;
  bundle.pairCount = 0;
}

void FitPoly2(FILE* file, int channel, double* coefficients) {
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(file, &pixels, &lines, &channels);
  std::vector<double> normal(36, 0.0), rhs(6, 0.0);
  std::vector<float> line(std::max(pixels, 1));
  double count = 0, sum = 0;
  for (int j = 0; j < lines; ++j) {
    GDBRealChanIO(file, 0, 0, j, pixels, 1, line.data(), pixels, 1, 1, &channel);
    const double y = static_cast<double>(j) / lines;
    for (int i = 0; i < pixels; ++i) {
      const double v = line[i];
      if (v == 0) continue;
      const double x = static_cast<double>(i) / pixels;
      const double t[6] = {x * x, x * y, y * y, x, y, 1};
      for (int a = 0; a < 6; ++a) {
        for (int b = 0; b < 6; ++b) normal[a * 6 + b] += t[a] * t[b];
        rhs[a] += t[a] * v;
      }
      count += 1, sum += v;
    }
  }
  // Zero coefficients make RemoveTrend subtract nothing.
  if (!Solve(6, normal, rhs)) {
    Debug("Encountered singular matrix in hot spot correction.\n");
    std::fill(coefficients, coefficients + 6, 0.0);
    return;
  }
  // A least squares fit with a constant term has the mean of its data, so without that mean the
  // trend averages 0 over the fitted pixels and removing it keeps the overall brightness.
  rhs[5] -= sum / count;
  Debug("Polynomial coefficients:\n");
  for (int k = 0; k < 6; ++k) {
    coefficients[k] = rhs[k];
    Debug("    %3d  %14.7e\n", k, rhs[k]);
  }
}

void RemoveTrend(FILE* inFile, int inChannel, FILE* outFile, int outChannel, const double* c) {
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(inFile, &pixels, &lines, &channels);
  const int type = GDBChanType(outFile, outChannel);
  std::vector<float> line(std::max(pixels, 1));
  for (int j = 0; j < lines; ++j) {
    GDBRealChanIO(inFile, 0, 0, j, pixels, 1, line.data(), pixels, 1, 1, &inChannel);
    const double y = static_cast<double>(j) / lines;
    for (int i = 0; i < pixels; ++i) {
      const double a = line[i];
      if (!(a > 0)) continue;
      const double x = static_cast<double>(i) / pixels;
      double d = a - (c[0] * x * x + c[1] * x * y + c[2] * y * y + c[3] * x + c[4] * y + c[5]);
      if (type != GDB_CHAN_32R) d = std::floor(d + 0.5);
      // Keeps a valid pixel from turning into 0, the no-data value: 3 minus a trend of 5.2 rounds
      // to -2 in an integer channel and is stored as 1.
      d = std::max(d, 1.0);
      if (type == GDB_CHAN_8U) d = std::min(d, 255.0);
      line[i] = static_cast<float>(d);
    }
    GDBRealChanIO(outFile, 1, 0, j, pixels, 1, line.data(), pixels, 1, 1, &outChannel);
  }
}
