// The weighted rational-function fit: the twenty polynomial terms and their
// derivatives, the per-point weights from the propagated accuracies, and
// the Gauss-Newton iterations solved by QR least squares.
#include "base/geomodel/genwration.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/proj/lsqsolve.h"

namespace {

// Two image coordinates are each fitted as a ratio of polynomials in L, P and H, the second
// coordinate first. A fit starts from the constant ratio 1, linearises it at the points, gathers
// weighted normal equations and adds the solved corrections to the coefficients until they become
// small or the iterations run out. The weights depend on the current coefficients, so they are
// recomputed in every iteration. The denominator's constant stays at 1, as otherwise both
// polynomials could be scaled together without changing the ratio.
constexpr int kMaxTerms = 20;

// The terms at (L, P, H) and their derivatives by L, P and H.
struct Terms {
  // The four arrays run in step: entry k of dL, dP and dH is the derivative of term k. The order
  // matters, because a fit with n coefficients uses the first n terms: 4 are linear, 10 add the
  // quadratic ones.
  double t[kMaxTerms], dL[kMaxTerms], dP[kMaxTerms], dH[kMaxTerms];
  Terms(double l, double p, double h) {
    const double v[kMaxTerms] = {1,         l,         p,         h,         l * p,     l * h,     p * h,
                                 l * l,     p * p,     h * h,     p * l * h, l * l * l, l * p * p, l * h * h,
                                 l * l * p, p * p * p, p * h * h, l * l * h, p * p * h, h * h * h};
    const double a[kMaxTerms] = {0,     1,         0,     0,     p,         h, 0, 2 * l,     0, 0,
                                 p * h, 3 * l * l, p * p, h * h, 2 * l * p, 0, 0, 2 * l * h, 0, 0};
    const double b[kMaxTerms] = {0,     0, 1,         0, l,     0,         h,     0, 2 * p,     0,
                                 l * h, 0, 2 * l * p, 0, l * l, 3 * p * p, h * h, 0, 2 * p * h, 0};
    const double c[kMaxTerms] = {0,     0, 0, 1,         0, l, p,         0,     0,     2 * h,
                                 p * l, 0, 0, 2 * l * h, 0, 0, 2 * p * h, l * l, p * p, 3 * h * h};
    for (int k = 0; k < kMaxTerms; ++k) {
      t[k] = v[k];
      dL[k] = a[k];
      dP[k] = b[k];
      dH[k] = c[k];
    }
  }
};

std::vector<double> Squared(const double* a, int n) {
  std::vector<double> s(n);
  for (int i = 0; i < n; ++i) {
    s[i] = a[i] * a[i];
    // The weight divides by these squares, so a zero counts as 1.
    if (s[i] == 0.0) s[i] = 1.0;
  }
  return s;
}

struct Accuracies {
  std::vector<double> L, P, H;
};

// One coordinate's fit; answers the iterations made.
int Fit(const double* L, const double* P, const double* H, const Accuracies& acc, const double* observed,
        const std::vector<double>& accObs, int points, int n, int maxIter, double tolerance, double* num, double* den) {
  // n numerator coefficients, then n - 1 of the denominator: 39 unknowns for 20 terms.
  const int u = 2 * n - 1;
  std::vector<double> a(n, 0.0), d(n, 0.0);
  a[0] = d[0] = 1.0;
  std::vector<double> normal(static_cast<size_t>(u) * u), rhs(u), row(u), solution(u), rsd(u), qraux(u), work(u);
  std::vector<int> jpvt(u);
  int count = 0;
  bool converged = false;
  do {
    std::fill(normal.begin(), normal.end(), 0.0);
    std::fill(rhs.begin(), rhs.end(), 0.0);
    for (int i = 0; i < points; ++i) {
      const Terms t(L[i], P[i], H[i]);
      double N = 0, D = 0, nL = 0, nP = 0, nH = 0, dL = 0, dP = 0, dH = 0;
      for (int k = 0; k < n; ++k) {
        N += a[k] * t.t[k];
        D += d[k] * t.t[k];
        nL += a[k] * t.dL[k];
        nP += a[k] * t.dP[k];
        nH += a[k] * t.dH[k];
        dL += d[k] * t.dL[k];
        dP += d[k] * t.dP[k];
        dH += d[k] * t.dH[k];
      }
      // Quotient rule: how fast the fitted ratio changes with each ground coordinate, which
      // carries the ground accuracies into the image.
      const double gL = (nL * D - N * dL) / (D * D);
      const double gP = (nP * D - N * dP) / (D * D);
      const double gH = (nH * D - N * dH) / (D * D);
      const double r = observed[i] - N / D;
      // In the first iteration the ratio is constant and its slopes are 0, so the weight is just
      // the squared observation accuracy: 0.5 gives 0.25.
      const double w = 1.0 / (gL * gL / acc.L[i] + gP * gP / acc.P[i] + gH * gH / acc.H[i] + 1.0 / accObs[i]);
      for (int k = 0; k < n; ++k) row[k] = t.t[k] / D;
      // Derivative by denominator coefficient k, kept at n + k - 1 because the fixed constant has
      // no column.
      for (int k = 1; k < n; ++k) row[n + k - 1] = -N * t.t[k] / (D * D);
      for (int j = 0; j < u; ++j) {
        rhs[j] += w * row[j] * r;
        for (int k = 0; k < u; ++k) normal[static_cast<size_t>(j) * u + k] += w * row[j] * row[k];
      }
    }
    int rank = 0, status = 0;
    // The right-hand side and matrix serve as the solver's working storage, so both are built anew
    // each time round.
    dqrlsc(normal.data(), u, u, 1e-7, &rank, rhs.data(), solution.data(), rsd.data(), jpvt.data(), qraux.data(),
           work.data(), 1, &status);
    for (int k = 0; k < n; ++k) a[k] += solution[k];
    for (int k = 1; k < n; ++k) d[k] += solution[n + k - 1];
    // The last numerator coefficient's change is left out of the test.
    converged = true;
    for (int k = 0; k + 1 < n; ++k)
      if (std::fabs(solution[k]) > tolerance || std::fabs(solution[n + k]) > tolerance) converged = false;
    // The test follows the body, so there is at least one iteration and at most maxIter + 1.
    ++count;
  } while (count <= maxIter && !converged);
  for (int k = 0; k < n; ++k) {
    num[k] = a[k];
    den[k] = d[k];
  }
  return count;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// The looked-up text is used as a format, so a key passed here and its translations must take
// exactly two integers.
void BadSize(const char* key, int a, int b) {
  HeapText text(HSPrintf(NLSLookup(key), a, b));
  IMPError(100, IMP_ERROR, "%s", text.get());
}
#pragma GCC diagnostic pop

}  // namespace

int GenWRational(const double* L, const double* P, const double* H, const double* accL, const double* accP,
                 const double* accH, const double* image1, const double* image2, const double* acc1, const double* acc2,
                 int points, int* ncoef, double* num1, double* den1, double* num2, double* den2, int maxIter,
                 double tolerance) {
  if (*ncoef > kMaxTerms)
    BadSize("@InputNumberOfCoeff_NUM_GreaterThan_NUM_:Input number of coefficients %d is greater than %d.", *ncoef,
            kMaxTerms);
  // A fit has 2n - 1 unknowns and needs as many points. With 10 points, 20 coefficients are cut to
  // 5, which need 9; the caller reads the number used from ncoef.
  if (points < 2 * *ncoef - 1) *ncoef = (points + 1) / 2;
  // Without a point, or a term, there is no system to solve.
  if (points < 1 || *ncoef < 1)
    BadSize("@RationalFitTooFew_NUM_NUM_:Too few points (%d) or coefficients (%d) for a rational function fit.", points,
            *ncoef);
  const int n = *ncoef;
  const Accuracies acc{Squared(accL, points), Squared(accP, points), Squared(accH, points)};
  // This fit's iteration count is dropped; the one returned belongs to image1. Only the first n
  // entries of the coefficient arrays are written.
  Fit(L, P, H, acc, image2, Squared(acc2, points), points, n, maxIter, tolerance, num2, den2);
  return Fit(L, P, H, acc, image1, Squared(acc1, points), points, n, maxIter, tolerance, num1, den1);
}
