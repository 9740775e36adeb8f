// The small vectors and matrices of the hyperspectral library: band
// vectors of doubles, integer vectors and row-major matrices of doubles,
// with the few operations the windows, linear transforms and fits need.
#pragma once

#include <cstdint>

#include "spekra/spkapi.h"

struct SPK_API VEC {
  uint32_t dim;
  double* ve;
};

struct SPK_API IVEC {
  uint32_t dim;
  int32_t* ive;
};

// m rows of n doubles; me[i] points at row i inside base.
struct SPK_API MAT {
  uint32_t m, n;
  double** me;
  double* base;
};

// New zeroed objects, or null when the size cannot be allocated (sizes
// above 2^28 elements are refused).
SPK_API VEC* v_get(int dim);
SPK_API IVEC* iv_get(int dim);
SPK_API MAT* m_get(int rows, int cols);
// Null does nothing; answer 0.
SPK_API int v_free(VEC* v);
SPK_API int iv_free(IVEC* v);
SPK_API int m_free(MAT* m);
SPK_API VEC* v_zero(VEC* v);
// out = a - b, out = a + b, out = A x; null when a dimension does not
// match (out may be a or b). mv_mlt needs out distinct from x.
SPK_API VEC* v_sub(const VEC* a, const VEC* b, VEC* out);
SPK_API VEC* v_add(const VEC* a, const VEC* b, VEC* out);
SPK_API VEC* mv_mlt(const MAT* A, const VEC* x, VEC* out);

// out = a copy of A (out null: a new matrix); null when the sizes differ
// or a new matrix cannot be made.
SPK_API MAT* m_copy(const MAT* A, MAT* out);
// Householder QR of A (m >= n) in place: R on and above the diagonal, the
// reflections below it with their leading entries in diag (n entries).
// Null when the sizes do not fit.
SPK_API MAT* QRfactor(MAT* A, VEC* diag);
// The least-squares x of A x = b from QRfactor's A and diag; a zero
// diagonal entry of R gives 0 for that unknown. Null when sizes differ.
SPK_API VEC* QRsolve(const MAT* QR, const VEC* diag, const VEC* b, VEC* x);

// Owners for the objects above, for code that must release them on every
// path.
struct VECFree {
  void operator()(VEC* v) const { v_free(v); }
};
struct IVECFree {
  void operator()(IVEC* v) const { iv_free(v); }
};
struct MATFree {
  void operator()(MAT* m) const { m_free(m); }
};
