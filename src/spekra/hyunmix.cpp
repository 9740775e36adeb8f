// Spectral unmixing: the kept decomposition of an endmember matrix (a
// one-sided Jacobi singular value decomposition) or the kept setting of
// the non-negative least-squares solver, the solve, the normalisation
// and the misfit.
#include "spekra/hyunmix.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/low/imperror.h"
#include "spekra/hymat.h"

namespace {

using MatOwner = std::unique_ptr<MAT, MATFree>;
using VecOwner = std::unique_ptr<VEC, VECFree>;

// Caps the passes over all column pairs in Decompose. The failure message there spells out the
// same 30, so change both together.
constexpr int kMaxSweeps = 30;

// What a rebuild leaves for the calls after it.
struct UnmixState {
  // Taken from the last rebuild: nBands, or nBands + 1 with the sum-to-one row. Later solves use
  // this count and not their own bSumToOne.
  int rows = 0;  // bands, plus the constraint row
  int endmembers = 0;
  // Picks the solver for each call until the next rebuild; the bNonNeg argument of a later call
  // only affects the clamping during normalisation.
  bool nonNeg = false;
  // Needed because Decompose overwrites the caller's matrix, while the misfit has to multiply by
  // the real spectra. Stays empty on the non-negative path.
  std::vector<std::vector<float>> original;  // the matrix before decomposition
  // Unsorted: w[k] belongs to column k of U and V. An exact 0 marks a direction the solve must
  // skip.
  std::vector<double> w;                     // singular values
  std::vector<std::vector<double>> v;        // right singular vectors, v[j][k]
  // Borrowed, never freed here. The misfit reads it on every non-negative call, so the matrix must
  // outlive the last solve that relies on it.
  float** kept = nullptr;                    // the caller's matrix (non-negative path)
};
UnmixState gState;

// A = U diag(w) V^T of the rows x n matrix, U written back over A.
void Decompose(float** a, int rows, int n) {
  if (rows < n) IMPError(83, IMP_FATAL, "Inappropriately sized matrix in SVD\n");
  // Works in double on a copy stored by column, so u[j] is column j of A and each rotation touches
  // two contiguous arrays.
  std::vector<std::vector<double>> u(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(rows)));
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < n; ++j) u[j][i] = a[i][j];
  // V starts as the identity and receives every rotation that u does, which keeps u = A V true
  // throughout. Once the columns of u are orthogonal, their lengths are the singular values.
  std::vector<std::vector<double>> v(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n), 0.0));
  for (int j = 0; j < n; ++j) v[j][j] = 1.0;
  bool converged = n < 2;
  for (int sweep = 0; sweep < kMaxSweeps && !converged; ++sweep) {
    converged = true;
    for (int p = 0; p < n - 1; ++p)
      for (int q = p + 1; q < n; ++q) {
        double alpha = 0, beta = 0, gamma = 0;
        for (int i = 0; i < rows; ++i) {
          alpha += u[p][i] * u[p][i];
          beta += u[q][i] * u[q][i];
          gamma += u[p][i] * u[q][i];
        }
        // The test is relative to the column lengths, so the scale of the spectra does not matter.
        // A sweep in which every pair passes it leaves converged set and ends the loop.
        if (gamma == 0.0 || std::fabs(gamma) <= 1e-15 * std::sqrt(alpha * beta)) continue;
        converged = false;
        // t is the smaller root of t*t + 2*zeta*t - 1 = 0, which keeps the rotation within 45
        // degrees. Columns (1,0) and (1,1) give alpha 1, beta 2, gamma 1, zeta 0.5, t 0.618, c
        // 0.851, s 0.526, and turn into (0.325,-0.526) and (1.376,0.851), whose product is 0.
        const double zeta = (beta - alpha) / (2.0 * gamma);
        const double t = (zeta >= 0 ? 1.0 : -1.0) / (std::fabs(zeta) + std::hypot(1.0, zeta));
        const double c = 1.0 / std::hypot(1.0, t), s = c * t;
        for (int i = 0; i < rows; ++i) {
          const double up = u[p][i], uq = u[q][i];
          u[p][i] = c * up - s * uq;
          u[q][i] = s * up + c * uq;
        }
        for (int k = 0; k < n; ++k) {
          const double vp = v[k][p], vq = v[k][q];
          v[k][p] = c * vp - s * vq;
          v[k][q] = s * vp + c * vq;
        }
      }
  }
  if (!converged) IMPError(84, IMP_FATAL, "No convergence in SVD in 30 iterations\n");
  gState.w.assign(static_cast<size_t>(n), 0.0);
  for (int j = 0; j < n; ++j) {
    double norm = 0;
    for (int i = 0; i < rows; ++i) norm += u[j][i] * u[j][i];
    norm = std::sqrt(norm);
    gState.w[j] = norm;
    // A column of length zero has no direction; it becomes zeros instead of being divided by zero.
    for (int i = 0; i < rows; ++i) a[i][j] = norm > 0 ? static_cast<float>(u[j][i] / norm) : 0.0f;
  }
  gState.v = std::move(v);
  const double largest = *std::max_element(gState.w.begin(), gState.w.end());
  // Values under 1e-5 of the largest count as zero, or nearly dependent endmembers would be
  // divided by almost nothing and give huge fractions. With a largest value of 200 the cut is
  // 0.002.
  const double floor = static_cast<double>(1e-5f) * largest;
  for (double& w : gState.w)
    if (w < floor) w = 0.0;
}

// The least-squares solution over the columns in `set` (others 0).
std::vector<double> SubsetSolve(const std::vector<std::vector<double>>& a, const std::vector<double>& b,
                                const std::vector<int>& set, int n) {
  const int m = static_cast<int>(b.size()), k = static_cast<int>(set.size());
  std::vector<double> z(static_cast<size_t>(n), 0.0);
  if (k == 0) return z;
  // Fewer rows than unknowns: pad with zero rows, which leaves the
  // minimum-norm choice to the zero diagonal of R.
  const int rows = std::max(m, k);
  // Only the first m rows are filled below, so the padding relies on m_get and v_get handing out
  // zeroed storage.
  MatOwner qr(m_get(rows, k));
  VecOwner diag(v_get(k)), rhs(v_get(rows)), x(v_get(k));
  if (!qr || !diag || !rhs || !x) return z;
  for (int i = 0; i < m; ++i) {
    rhs->ve[i] = b[i];
    for (int j = 0; j < k; ++j) qr->me[i][j] = a[i][set[j]];
  }
  QRfactor(qr.get(), diag.get());
  QRsolve(qr.get(), diag.get(), rhs.get(), x.get());
  // Scatters the compact solution back to endmember positions: with set {0, 3}, x[1] lands in
  // z[3].
  for (int j = 0; j < k; ++j) z[set[j]] = x->ve[j];
  return z;
}

// Lawson and Hanson's active-set method: 1 solved, 3 too many iterations.
int NNLS(const std::vector<std::vector<double>>& a, const std::vector<double>& b, int n, std::vector<double>* out) {
  const int m = static_cast<int>(b.size());
  std::vector<double> x(static_cast<size_t>(n), 0.0);
  std::vector<bool> passive(static_cast<size_t>(n), false);
  double scale = 0;
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) scale = std::max(scale, std::fabs(a[i][j]));
  // Grows with the largest matrix entry and the problem size: entries up to 1 with 200 rows and 5
  // endmembers give 2e-10.
  const double tol = 1e-12 * std::max(1.0, scale) * std::max(m, n);
  // Counts the inner least-squares solves, not the outer passes that admit a column.
  const int maxIter = 3 * n;
  int iter = 0;
  for (;;) {
    std::vector<double> r(b);
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < n; ++j) r[i] -= a[i][j] * x[j];
    int best = -1;
    // Starting at tol admits only a column whose increase would still lower the residual
    // noticeably. If none does, best stays -1 and x is the optimum.
    double bestW = tol;
    for (int j = 0; j < n; ++j) {
      if (passive[j]) continue;
      double w = 0;
      for (int i = 0; i < m; ++i) w += a[i][j] * r[i];
      if (w > bestW) bestW = w, best = j;
    }
    if (best < 0) break;
    passive[best] = true;
    for (;;) {
      if (++iter > maxIter) return 3;
      std::vector<int> set;
      for (int j = 0; j < n; ++j)
        if (passive[j]) set.push_back(j);
      std::vector<double> z = SubsetSolve(a, b, set, n);
      bool feasible = true;
      for (int j : set) feasible = feasible && z[j] > 0.0;
      if (feasible) {
        x = z;
        break;
      }
      // The largest fraction of the way from x to z that leaves no entry negative. With x 0.4 and
      // z -0.1 it is 0.4 / 0.5 = 0.8, which brings that entry exactly to 0.
      double step = 1.0;
      for (int j : set)
        if (z[j] <= 0.0) step = std::min(step, x[j] / (x[j] - z[j]));
      for (int j = 0; j < n; ++j) x[j] += step * (z[j] - x[j]);
      // Entries that reached the bound leave the passive set, and the smaller set is solved again.
      for (int j : set)
        if (x[j] <= tol) {
          x[j] = 0.0;
          passive[j] = false;
        }
    }
  }
  *out = x;
  return 1;
}

}  // namespace

// Runs in four stages: an optional rebuild of gState, the solve, the optional normalisation, and
// the misfit. pfFractions needs nEndmembers + 1 elements, since the misfit goes into the last one.
int get_endmember_fractions(float** ppfEndmembers, float* pfSpectrum, float* pfFractions, int nEndmembers, int nBands,
                            int bSumToOne, int bNonNeg, int bNormalise, int bRebuild) {
  float** a = ppfEndmembers;
  const int n = nEndmembers;
  if (bRebuild) {
    gState = UnmixState();
    gState.rows = nBands;
    gState.endmembers = n;
    gState.nonNeg = bNonNeg != 0;
    if (bSumToOne) {
      float largest = 0.0f;
      for (int i = 0; i < nBands; ++i) {
        float sum = 0.0f;
        for (int j = 0; j < n; ++j) sum += a[i][j];
        if (sum > largest) largest = sum;
      }
      // The heavy weight makes breaking the sum costly in the least-squares fit. Three bands with
      // row sums 0.9, 1.5 and 1.2 give 4.5, so the extra row asks for 4.5 times the sum of
      // fractions to equal 4.5.
      const float weight = largest * static_cast<float>(nBands);
      for (int j = 0; j < n; ++j) a[nBands][j] = weight;
      // Written only during a rebuild. A later solve still reads this element, so the caller must
      // keep the weight there when passing another spectrum.
      pfSpectrum[nBands] = weight;
      gState.rows = nBands + 1;
    }
    if (!bNonNeg) {
      gState.original.assign(static_cast<size_t>(gState.rows), std::vector<float>(static_cast<size_t>(n)));
      for (int i = 0; i < gState.rows; ++i)
        for (int j = 0; j < n; ++j) gState.original[i][j] = a[i][j];
      Decompose(a, gState.rows, n);
    } else {
      gState.kept = a;
    }
  }
  // A solve against a set never built, or built for other sizes, would
  // read past the kept arrays.
  if (gState.endmembers != n || n < 1 || (gState.rows != nBands && gState.rows != nBands + 1) ||
      (!gState.nonNeg && gState.w.size() != static_cast<size_t>(n)))
    return IMPError(83, IMP_FATAL, "%s: no endmember set of this size was built.\n", "get_endmember_fractions ()"), 1;
  const int rows = gState.rows;
  if (!gState.nonNeg) {
    std::vector<double> t(static_cast<size_t>(n), 0.0);
    for (int j = 0; j < n; ++j) {
      // Skipping a dropped direction yields the minimum-norm solution instead of a division by
      // zero.
      if (gState.w[j] == 0.0) continue;
      double dot = 0;
      // At this point a holds U, so this projects the spectrum onto its columns; dividing by w and
      // multiplying by V completes the solve.
      for (int i = 0; i < rows; ++i) dot += static_cast<double>(a[i][j]) * pfSpectrum[i];
      t[j] = dot / gState.w[j];
    }
    for (int j = 0; j < n; ++j) {
      double sum = 0;
      for (int k = 0; k < n; ++k) sum += gState.v[j][k] * t[k];
      pfFractions[j] = static_cast<float>(sum);
    }
  } else {
    std::vector<std::vector<double>> m(static_cast<size_t>(rows), std::vector<double>(static_cast<size_t>(n)));
    std::vector<double> b(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) {
      b[i] = pfSpectrum[i];
      for (int j = 0; j < n; ++j) m[i][j] = a[i][j];
    }
    std::vector<double> x;
    // On failure pfFractions is left untouched, misfit included.
    if (NNLS(m, b, n, &x) != 1) return 1;
    for (int j = 0; j < n; ++j) pfFractions[j] = static_cast<float>(x[j]);
  }
  if (bNormalise) {
    // The negated comparison also turns a NaN into 0.
    if (bNonNeg)
      for (int j = 0; j < n; ++j)
        if (!(pfFractions[j] >= 0.0f)) pfFractions[j] = 0.0f;
    if (bSumToOne) {
      // Fractions of 1e-6 or less are left out of the sum, yet are divided by it as well. 0.6 and
      // 0.6 become 0.5 each; a sum near zero sets all fractions to 0.
      double sum = 0;
      int counted = 0;
      for (int j = 0; j < n; ++j)
        if (std::fabs(pfFractions[j]) > 1e-6) sum += pfFractions[j], ++counted;
      for (int j = 0; j < n; ++j)
        pfFractions[j] = counted > 0 && std::fabs(sum) > 1e-6 ? static_cast<float>(pfFractions[j] / sum) : 0.0f;
    }
  }
  // Measured with the fractions as returned, after normalisation, and over the real bands only;
  // the sum-to-one row does not count.
  double squares = 0;
  for (int i = 0; i < nBands; ++i) {
    double dot = 0;
    for (int j = 0; j < n; ++j) dot += (gState.nonNeg ? gState.kept[i][j] : gState.original[i][j]) * pfFractions[j];
    squares += (dot - pfSpectrum[i]) * (dot - pfSpectrum[i]);
  }
  pfFractions[n] = static_cast<float>(std::sqrt(squares / nBands));
  return 0;
}
