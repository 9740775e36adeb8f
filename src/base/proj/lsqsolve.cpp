// Householder QR with column pivoting over BLAS, its rank cut by the tolerance and the solution put back in the
// caller's column order, and the forward and back substitution of a Gaussian factorisation.
#include "base/proj/lsqsolve.h"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/low/imperror.h"

namespace {

// Column j of a matrix kept column by column with n rows, from row l on
// (0-based).
inline double* At(double* x, int n, int row, int col) { return x + static_cast<size_t>(col) * n + row; }

// Householder QR with column pivoting of an n x p matrix, every column
// free. The downdated column norms are recomputed once they have lost too
// much precision.
void Decompose(double* x, int n, int p, double* qraux, int* jpvt, double* work) {
  for (int j = 0; j < p; ++j) {
    jpvt[j] = j + 1;
    qraux[j] = cblas_dnrm2(n, At(x, n, 0, j), 1);
    work[j] = qraux[j];
  }
  const int lup = std::min(n, p);
  for (int l = 0; l < lup; ++l) {
    if (l == n - 1) break;
    if (l < p - 1) {
      double maxNorm = 0.0;
      int maxJ = l;
      for (int j = l; j < p; ++j)
        if (qraux[j] > maxNorm) {
          maxNorm = qraux[j];
          maxJ = j;
        }
      if (maxJ != l) {
        cblas_dswap(n, At(x, n, 0, l), 1, At(x, n, 0, maxJ), 1);
        qraux[maxJ] = qraux[l];
        work[maxJ] = work[l];
        std::swap(jpvt[maxJ], jpvt[l]);
      }
    }
    qraux[l] = 0.0;
    const int len = n - l;
    double norm = cblas_dnrm2(len, At(x, n, l, l), 1);
    if (norm == 0.0) continue;
    if (*At(x, n, l, l) != 0.0) norm = std::copysign(norm, *At(x, n, l, l));
    // Divided rather than multiplied by the reciprocal: on the nearly
    // singular normal equations of a GCP fit the last bit of this step
    // decides the last digits of the extrapolated coefficients, and the
    // reference values of the transform self test come from this form.
    double* column = At(x, n, l, l);
    for (int i = 0; i < len; ++i) column[i] /= norm;
    *At(x, n, l, l) += 1.0;
    for (int j = l + 1; j < p; ++j) {
      double t = -cblas_ddot(len, At(x, n, l, l), 1, At(x, n, l, j), 1) / *At(x, n, l, l);
      cblas_daxpy(len, t, At(x, n, l, l), 1, At(x, n, l, j), 1);
      if (qraux[j] == 0.0) continue;
      double ratio = std::fabs(*At(x, n, l, j)) / qraux[j];
      double tt = std::max(0.0, 1.0 - ratio * ratio);
      t = tt;
      double scaled = qraux[j] / work[j];
      tt = 1.0 + 0.5 * tt * scaled * scaled;
      if (tt != 1.0) {
        qraux[j] *= std::sqrt(t);
      } else {
        qraux[j] = cblas_dnrm2(n - l - 1, At(x, n, l + 1, j), 1);
        work[j] = qraux[j];
      }
    }
    qraux[l] = *At(x, n, l, l);
    *At(x, n, l, l) = -norm;
  }
}

// Applies the reflector of column j to the vector v (rows j.. of it).
void Reflect(double* x, int n, const double* qraux, int j, double* v) {
  if (qraux[j] == 0.0) return;
  double* diag = At(x, n, j, j);
  const double saved = *diag;
  *diag = qraux[j];
  const int len = n - j;
  double t = -cblas_ddot(len, diag, 1, v + j, 1) / *diag;
  cblas_daxpy(len, t, diag, 1, v + j, 1);
  *diag = saved;
}

// Q'y into rsd, the leading k x k triangle solved into b, and the residual
// left in rsd.
void SolveFactored(double* x, int n, int k, const double* qraux, const double* y, double* b, double* rsd) {
  const int ju = std::min(k, n - 1);
  if (ju == 0) {
    if (*At(x, n, 0, 0) != 0.0) b[0] = y[0] / *At(x, n, 0, 0);
    rsd[0] = 0.0;
    return;
  }
  cblas_dcopy(n, y, 1, rsd, 1);
  for (int j = 0; j < ju; ++j) Reflect(x, n, qraux, j, rsd);
  cblas_dcopy(k, rsd, 1, b, 1);
  for (int i = 0; i < k; ++i) rsd[i] = 0.0;
  for (int j = k - 1; j >= 0; --j) {
    if (*At(x, n, j, j) == 0.0) break;
    b[j] /= *At(x, n, j, j);
    if (j > 0) cblas_daxpy(j, -b[j], At(x, n, 0, j), 1, b, 1);
  }
  for (int j = ju - 1; j >= 0; --j) Reflect(x, n, qraux, j, rsd);
}

}  // namespace

int dqrlsc(double* x, int n, int p, double tol, int* k, const double* y, double* b, double* rsd, int* jpvt,
           double* qraux, double* work, int task, int* status) {
  if (p <= 0) {
    std::printf("Error! Number of columns in matrix is less than one.\n");
    IMPErrMsg(11, IMP_ERROR);
  }
  if (n < p) {
    std::printf("Error! There is less equations then unknowns: %d, %d.\n", n, p);
    IMPErrMsg(11, IMP_ERROR);
  }
  if (task != 1 && task != -1 && task != 2) {
    std::printf("Error! Invalid task number, %d.  Must be 1, -1 or 2.\n", task);
    IMPErrMsg(11, IMP_ERROR);
  }
  if (task == 1) {
    std::vector<double> columns(static_cast<size_t>(n) * p);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < p; ++j) columns[static_cast<size_t>(j) * n + i] = x[static_cast<size_t>(i) * p + j];
    std::copy(columns.begin(), columns.end(), x);
  }
  if (task != 2) {
    Decompose(x, n, p, qraux, jpvt, work);
    const int most = std::min(n, p);
    const double limit = tol * std::fabs(x[0]);
    int rank = 0;
    while (rank < most && std::fabs(*At(x, n, rank, rank)) > limit) ++rank;
    *k = rank;
  }
  for (int j = 0; j < p; ++j) b[j] = 0.0;
  if (*k > 0) SolveFactored(x, n, *k, qraux, y, b, rsd);
  // Back to the caller's column order.
  for (int j = 0; j < p; ++j) work[jpvt[j] - 1] = b[j];
  for (int j = 0; j < p; ++j) b[j] = work[j];
  if (status) *status = 0;
  return p;
}

int dsolvc(int n, const double* a, const int* ipvt, double* b) {
  if (n == 1) {
    b[0] = b[0] / a[0];
    return n;
  }
  for (int i = 0; i < n; ++i) {
    const int m = (i == n - 1) ? i : ipvt[i] - 1;
    double t = b[m];
    if (m != i) b[m] = b[i];
    for (int j = 0; j < i; ++j) t -= a[static_cast<size_t>(i) * n + j] * b[j];
    b[i] = t;
  }
  b[n - 1] /= a[static_cast<size_t>(n - 1) * n + n - 1];
  for (int i = n - 2; i >= 0; --i) {
    double t = b[i];
    for (int j = i + 1; j < n; ++j) t -= a[static_cast<size_t>(i) * n + j] * b[j];
    b[i] = t / a[static_cast<size_t>(i) * n + i];
  }
  return n;
}
