// The small vectors and matrices of the hyperspectral library: band
// vectors of doubles, integer vectors and row-major matrices of doubles,
// with the few operations the windows and linear transforms need.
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
