// Gauss-Jordan inversion in place with full pivoting (the determinant 0 for a singular matrix), the matrix product,
// the 3 x 3 and 3-vector helpers, Horner evaluation of a polynomial and the printing of a matrix.
#include "base/low/matrix.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

void MatrixInv(double* a, int n, double* determinant) {
  double d = 1.0;
  if (determinant) *determinant = d;
  if (!a || n <= 0) return;
  auto at = [&](int i, int j) -> double& { return a[static_cast<size_t>(i) * n + j]; };
  std::vector<int> pivotRow(n), pivotColumn(n);
  for (int k = 0; k < n; ++k) {
    // The largest remaining element; a tie keeps the earlier one.
    double big = at(k, k);
    pivotRow[k] = k;
    pivotColumn[k] = k;
    for (int i = k; i < n; ++i)
      for (int j = k; j < n; ++j)
        if (std::fabs(big) < std::fabs(at(i, j))) {
          big = at(i, j);
          pivotRow[k] = i;
          pivotColumn[k] = j;
        }
    // Bring it to the diagonal; one side of each swap changes sign, which
    // the closing swaps take back.
    if (int r = pivotRow[k]; r > k)
      for (int j = 0; j < n; ++j) {
        double hold = -at(k, j);
        at(k, j) = at(r, j);
        at(r, j) = hold;
      }
    if (int c = pivotColumn[k]; c > k)
      for (int i = 0; i < n; ++i) {
        double hold = -at(i, k);
        at(i, k) = at(i, c);
        at(i, c) = hold;
      }
    if (big == 0.0) {
      if (determinant) *determinant = 0.0;
      return;
    }
    for (int i = 0; i < n; ++i)
      if (i != k) at(i, k) /= -big;
    // Whole rows on either side of the pivot column, so the loops stay
    // free of tests and vectorise.
    const double* pivot = &at(k, 0);
    for (int i = 0; i < n; ++i) {
      if (i == k) continue;
      double* row = &at(i, 0);
      double hold = row[k];
      for (int j = 0; j < k; ++j) row[j] += hold * pivot[j];
      for (int j = k + 1; j < n; ++j) row[j] += hold * pivot[j];
    }
    for (int j = 0; j < n; ++j)
      if (j != k) at(k, j) /= big;
    d *= big;
    at(k, k) = 1.0 / big;
  }
  for (int k = n - 2; k >= 0; --k) {
    if (int r = pivotRow[k]; r > k)
      for (int i = 0; i < n; ++i) {
        double hold = at(i, k);
        at(i, k) = -at(i, r);
        at(i, r) = hold;
      }
    if (int c = pivotColumn[k]; c > k)
      for (int j = 0; j < n; ++j) {
        double hold = at(k, j);
        at(k, j) = -at(c, j);
        at(c, j) = hold;
      }
  }
  if (determinant) *determinant = d;
}

int MatrixMultiply(const double* a, int columnsA, int rowsA, const double* b, int columnsB, int /*rowsB*/, double* c) {
  for (int i = 0; i < rowsA; ++i)
    for (int j = 0; j < columnsB; ++j) {
      double sum = 0.0;
      for (int k = 0; k < columnsA; ++k)
        sum += a[static_cast<size_t>(i) * columnsA + k] * b[static_cast<size_t>(k) * columnsB + j];
      c[static_cast<size_t>(i) * columnsB + j] = sum;
    }
  return 0;
}

void MM3_Mult(const double* a, const double* b, double* r) {
  double t[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
  for (int i = 0; i < 9; ++i) r[i] = t[i];
}

void MV3_Mult(const double* a, const double* v, double* w) {
  double t[3];
  for (int i = 0; i < 3; ++i) t[i] = a[i * 3] * v[0] + a[i * 3 + 1] * v[1] + a[i * 3 + 2] * v[2];
  for (int i = 0; i < 3; ++i) w[i] = t[i];
}

void MtV3_Mult(const double* a, const double* v, double* w) {
  double t[3];
  for (int i = 0; i < 3; ++i) t[i] = a[i] * v[0] + a[3 + i] * v[1] + a[6 + i] * v[2];
  for (int i = 0; i < 3; ++i) w[i] = t[i];
}

double VecLength(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void VecNormalize(double* v) {
  double length = VecLength(v);
  for (int i = 0; i < 3; ++i) v[i] /= length;
}

void VecDiff(const double* a, const double* b, double* out) {
  for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}

double VecDistance(const double* a, const double* b) {
  double d[3];
  VecDiff(a, b, d);
  return VecLength(d);
}

void VecScale(double s, const double* v, double* out) {
  for (int i = 0; i < 3; ++i) out[i] = s * v[i];
}

double DotProduct(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void CrossProduct(const double* a, const double* b, double* out) {
  double t[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  for (int i = 0; i < 3; ++i) out[i] = t[i];
}

double polyval(const double* coefficients, int n, double x) {
  if (!coefficients || n < 0) return 0.0;
  double value = coefficients[0];
  for (int i = 1; i <= n; ++i) value = value * x + coefficients[i];
  return value;
}

void PrintMatrix(const char* name, int rows, int columns, const double* m) {
  std::printf("Matrix: %s (%d by %d)\n", name ? name : "", rows, columns);
  for (int first = 0; first < columns; first += 6) {
    int last = first + 6 < columns ? first + 5 : columns - 1;
    if (last - first + 1 < columns) std::printf("Columns %d though %d\n", first, last);
    for (int r = 0; r < rows; ++r) {
      for (int c = first; c <= last; ++c) std::printf("%13.5e", m[static_cast<size_t>(r) * columns + c]);
      std::printf("\n");
    }
  }
  std::printf("\n");
}
