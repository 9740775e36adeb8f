// Allocation, arithmetic and the least-squares QR factorisation of the
// library's vectors and matrices.
#include "spekra/hymat.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Element counts above this are refused: a band vector or a transform
// matrix never comes near it, and it keeps every byte count far inside
// size_t.
constexpr int64_t kMaxElements = int64_t{1} << 28;

// A vector object of `dim` zeroed elements in the given member.
template <class V, class E>
V* VecGet(int dim, E* V::*elements) {
  // Zero is a valid size here, while a negative dim or one above the limit gives null, as a failed
  // allocation does.
  if (dim < 0 || dim > kMaxElements) return nullptr;
  auto* v = static_cast<V*>(std::calloc(1, sizeof(V)));
  if (!v) return nullptr;
  v->dim = static_cast<uint32_t>(dim);
  // A dim of 0 still gets one element, so the array pointer of a finished object is not null even
  // when empty.
  v->*elements = static_cast<E*>(std::calloc(dim > 0 ? static_cast<size_t>(dim) : 1, sizeof(E)));
  if (!(v->*elements)) {
    std::free(v);
    return nullptr;
  }
  return v;
}

}  // namespace

VEC* v_get(int dim) { return VecGet(dim, &VEC::ve); }

IVEC* iv_get(int dim) { return VecGet(dim, &IVEC::ive); }

MAT* m_get(int rows, int cols) {
  // The product is taken in 64 bits before the comparison: 65536 rows of 65536 columns would
  // already overflow an int.
  if (rows < 0 || cols < 0 || static_cast<int64_t>(rows) * cols > kMaxElements) return nullptr;
  auto* m = static_cast<MAT*>(std::calloc(1, sizeof(MAT)));
  if (!m) return nullptr;
  m->m = static_cast<uint32_t>(rows);
  m->n = static_cast<uint32_t>(cols);
  size_t count = static_cast<size_t>(rows) * static_cast<size_t>(cols);
  m->base = static_cast<double*>(std::calloc(count > 0 ? count : 1, sizeof(double)));
  m->me = static_cast<double**>(std::calloc(rows > 0 ? static_cast<size_t>(rows) : 1, sizeof(double*)));
  // The header came from calloc, so whichever block failed is a null pointer and m_free can
  // release the half-built matrix.
  if (!m->base || !m->me) {
    m_free(m);
    return nullptr;
  }
  // All rows lie in one block, which m_copy relies on to copy a matrix with a single memcpy.
  for (int i = 0; i < rows; ++i) m->me[i] = m->base + static_cast<size_t>(i) * static_cast<size_t>(cols);
  return m;
}

int v_free(VEC* v) {
  if (v) {
    std::free(v->ve);
    std::free(v);
  }
  return 0;
}

int iv_free(IVEC* v) {
  if (v) {
    std::free(v->ive);
    std::free(v);
  }
  return 0;
}

int m_free(MAT* m) {
  if (m) {
    std::free(m->base);
    std::free(m->me);
    std::free(m);
  }
  return 0;
}

VEC* v_zero(VEC* v) {
  if (!v) return nullptr;
  for (uint32_t i = 0; i < v->dim; ++i) v->ve[i] = 0.0;
  return v;
}

VEC* v_sub(const VEC* a, const VEC* b, VEC* out) {
  if (!a || !b || !out || a->dim != b->dim || out->dim != a->dim) return nullptr;
  for (uint32_t i = 0; i < a->dim; ++i) out->ve[i] = a->ve[i] - b->ve[i];
  return out;
}

VEC* v_add(const VEC* a, const VEC* b, VEC* out) {
  if (!a || !b || !out || a->dim != b->dim || out->dim != a->dim) return nullptr;
  for (uint32_t i = 0; i < a->dim; ++i) out->ve[i] = a->ve[i] + b->ve[i];
  return out;
}

VEC* mv_mlt(const MAT* A, const VEC* x, VEC* out) {
  // out must not be x, because out's entries are written while later rows still read all of x.
  if (!A || !x || !out || out == x || A->n != x->dim || out->dim != A->m) return nullptr;
  for (uint32_t i = 0; i < A->m; ++i) {
    double sum = 0.0;
    const double* row = A->me[i];
    for (uint32_t j = 0; j < A->n; ++j) sum += row[j] * x->ve[j];
    out->ve[i] = sum;
  }
  return out;
}

MAT* m_copy(const MAT* A, MAT* out) {
  if (!A) return nullptr;
  if (!out) out = m_get(static_cast<int>(A->m), static_cast<int>(A->n));
  if (!out || out->m != A->m || out->n != A->n) return nullptr;
  // Only the elements are copied; out keeps its own row pointers, which point into its own base.
  std::memcpy(out->base, A->base, static_cast<size_t>(A->m) * A->n * sizeof(double));
  return out;
}

MAT* QRfactor(MAT* A, VEC* diag) {
  if (!A || !diag || A->m < A->n || diag->dim != A->n) return nullptr;
  const uint32_t m = A->m, n = A->n;
  for (uint32_t k = 0; k < n; ++k) {
    double norm = 0.0;
    for (uint32_t i = k; i < m; ++i) norm += A->me[i][k] * A->me[i][k];
    norm = std::sqrt(norm);
    // Nothing is left to reflect in this column. The 0 in diag marks the missing reflection, and
    // QRsolve skips it by that mark.
    if (norm == 0.0) {
      diag->ve[k] = 0.0;
      continue;
    }
    // v = x - alpha e1 with alpha of the opposite sign to x's first entry,
    // so that nothing cancels; R's diagonal entry is alpha.
    const double alpha = A->me[k][k] > 0.0 ? -norm : norm;
    // For a column (3, 4) the norm is 5 and alpha is -5, so diag gets 3 + 5 = 8, the diagonal
    // becomes -5, and vv below is 64 + 16 = 80.
    diag->ve[k] = A->me[k][k] - alpha;
    A->me[k][k] = alpha;
    double vv = diag->ve[k] * diag->ve[k];
    for (uint32_t i = k + 1; i < m; ++i) vv += A->me[i][k] * A->me[i][k];
    // Each later column loses 2 (v.x / v.v) v. Column k itself needs no update: alpha is its
    // result, and the entries below it stay as the rest of v.
    for (uint32_t j = k + 1; j < n; ++j) {
      double dot = diag->ve[k] * A->me[k][j];
      for (uint32_t i = k + 1; i < m; ++i) dot += A->me[i][k] * A->me[i][j];
      const double f = 2.0 * dot / vv;
      A->me[k][j] -= f * diag->ve[k];
      for (uint32_t i = k + 1; i < m; ++i) A->me[i][j] -= f * A->me[i][k];
    }
  }
  return A;
}

VEC* QRsolve(const MAT* QR, const VEC* diag, const VEC* b, VEC* x) {
  if (!QR || !diag || !b || !x || diag->dim != QR->n || b->dim != QR->m || x->dim != QR->n) return nullptr;
  const uint32_t m = QR->m, n = QR->n;
  // The reflections work on a copy, so the caller's b is unchanged.
  std::vector<double> y(b->ve, b->ve + m);
  // The reflections must be applied in the order QRfactor made them. With the column (3, 4) and b
  // = (5, 10), dot is 8 * 5 + 4 * 10 = 80 and f is 2, so y becomes (-11, 2).
  for (uint32_t k = 0; k < n; ++k) {
    if (diag->ve[k] == 0.0) continue;
    double vv = diag->ve[k] * diag->ve[k], dot = diag->ve[k] * y[k];
    for (uint32_t i = k + 1; i < m; ++i) {
      vv += QR->me[i][k] * QR->me[i][k];
      dot += QR->me[i][k] * y[i];
    }
    const double f = 2.0 * dot / vv;
    y[k] -= f * diag->ve[k];
    for (uint32_t i = k + 1; i < m; ++i) y[i] -= f * QR->me[i][k];
  }
  // Back substitution runs from the last unknown up, since row k needs every x after k. In the
  // example x is -11 / -5 = 2.2, and the 2 left in y is the size of the residual.
  for (uint32_t k = n; k-- > 0;) {
    double sum = y[k];
    for (uint32_t j = k + 1; j < n; ++j) sum -= QR->me[k][j] * x->ve[j];
    x->ve[k] = QR->me[k][k] != 0.0 ? sum / QR->me[k][k] : 0.0;
  }
  return x;
}
