// The editing tools' vertex transforms: 10^7 vertices through Mat3D against
// a plain affine loop over the same array; and the in-place inversion of a
// 500 x 500 matrix against an LU inversion with partial pivoting written
// plainly.
#include <benchmark/benchmark.h>

#include <cmath>
#include <utility>
#include <vector>

#include "base/gdb/vector/mat3d.h"
#include "base/low/matrix.h"

namespace matrix_bench {

namespace {

constexpr size_t kVertices = 10000000;
constexpr int kOrder = 500;

std::vector<GDBVertex>& Vertices() {
  static std::vector<GDBVertex> v = [] {
    std::vector<GDBVertex> r(kVertices);
    // The points form a grid 1000 wide: vertex 1234567 becomes (567, 1234, 1).
    for (size_t i = 0; i < kVertices; ++i) r[i] = {double(i % 1000), double(i / 1000), 1.0};
    return r;
  }();
  return v;
}

// Each step leaves z as it is and out of x and y. The plain loop depends on this, so a step that
// tilts or moves along z would make the two benchmarks compute different results.
Mat3D Transform() {
  Mat3D m(1, 1);
  m.AddTranslation(10, 5, 0);
  GDBVertex centre = {100, 100, 0};
  m.AddRotation(0.3, centre, 0, 0, 1);
  m.AddScaling(1.5, 0.75, 1, 3, 4, 0);
  return m;
}

void BM_Mat3DVertexTransform(benchmark::State& state) {
  std::vector<GDBVertex>& in = Vertices();
  // A separate output leaves the input unchanged, so each iteration transforms the same values.
  std::vector<GDBVertex> out(kVertices);
  Mat3D m = Transform();
  for (auto _ : state) {
    for (size_t i = 0; i < kVertices; ++i) out[i] = in[i] * m;
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_Mat3DVertexTransform)->Unit(benchmark::kMillisecond);

void BM_BaselinePlainAffineLoop(benchmark::State& state) {
  std::vector<GDBVertex>& in = Vertices();
  std::vector<GDBVertex> out(kVertices);
  Mat3D m = Transform();
  // Vertices are taken as row vectors, so the translation sits in row 3. With a = e = 1, b = d =
  // 0, c = 10 and f = 5, the point (2, 3) goes to (12, 8).
  const double a = m.M[0][0], b = m.M[1][0], c = m.M[3][0], d = m.M[0][1], e = m.M[1][1], f = m.M[3][1];
  for (auto _ : state) {
    for (size_t i = 0; i < kVertices; ++i) {
      out[i].x = in[i].x * a + in[i].y * b + c;
      out[i].y = in[i].x * d + in[i].y * e + f;
      out[i].z = in[i].z;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_BaselinePlainAffineLoop)->Unit(benchmark::kMillisecond);

// Diagonal entries lie between 499 and 501 while the others are at most 1 in size, so the diagonal
// dominates each row and the matrix can be inverted.
std::vector<double> WellConditioned() {
  std::vector<double> a(size_t(kOrder) * kOrder);
  for (int i = 0; i < kOrder; ++i)
    for (int j = 0; j < kOrder; ++j) a[size_t(i) * kOrder + j] = std::sin(i * 0.37 + j * 1.91) + (i == j ? kOrder : 0);
  return a;
}

void BM_MatrixInv500(benchmark::State& state) {
  const std::vector<double> source = WellConditioned();
  std::vector<double> a;
  double det = 0;
  for (auto _ : state) {
    // The inversion overwrites a, so it is refilled each time. The copy is timed here and in the
    // LU benchmark alike.
    a = source;
    MatrixInv(a.data(), kOrder, &det);
    benchmark::DoNotOptimize(a.data());
  }
}
BENCHMARK(BM_MatrixInv500)->Unit(benchmark::kMillisecond);

// LU with partial pivoting, then one forward and back substitution per
// column of the identity.
void PlainLUInverse(std::vector<double>& a, int n, std::vector<double>& inv) {
  std::vector<int> perm(n);
  for (int i = 0; i < n; ++i) perm[i] = i;
  for (int k = 0; k < n; ++k) {
    int p = k;
    for (int i = k + 1; i < n; ++i)
      if (std::fabs(a[size_t(i) * n + k]) > std::fabs(a[size_t(p) * n + k])) p = i;
    if (p != k) {
      // Whole rows are swapped, including the multipliers already stored left of column k, so
      // these stay with their row. perm[i] tells which original row now stands at i.
      for (int j = 0; j < n; ++j) std::swap(a[size_t(k) * n + j], a[size_t(p) * n + j]);
      std::swap(perm[k], perm[p]);
    }
    for (int i = k + 1; i < n; ++i) {
      // The multiplier is kept in the place of the entry it eliminates, so L and U share the
      // array. For example, {2, 1; 4, 3} becomes {4, 3; 0.5, -0.5} with perm {1, 0}.
      double f = a[size_t(i) * n + k] /= a[size_t(k) * n + k];
      for (int j = k + 1; j < n; ++j) a[size_t(i) * n + j] -= f * a[size_t(k) * n + j];
    }
  }
  std::vector<double> col(n);
  for (int c = 0; c < n; ++c) {
    for (int i = 0; i < n; ++i) {
      // The right side is column c of the identity with its rows permuted. L has an implied
      // diagonal of ones, so this pass needs no division. In the example, column 0 gives col = {0,
      // 1}.
      double s = perm[i] == c ? 1.0 : 0.0;
      for (int j = 0; j < i; ++j) s -= a[size_t(i) * n + j] * col[j];
      col[i] = s;
    }
    // Row i needs the finished values below it, so this runs upward and can overwrite col in
    // place. The example ends with {1.5, -2}, column 0 of the inverse.
    for (int i = n - 1; i >= 0; --i) {
      double s = col[i];
      for (int j = i + 1; j < n; ++j) s -= a[size_t(i) * n + j] * col[j];
      col[i] = s / a[size_t(i) * n + i];
    }
    for (int i = 0; i < n; ++i) inv[size_t(i) * n + c] = col[i];
  }
}

void BM_BaselinePlainLUInverse500(benchmark::State& state) {
  const std::vector<double> source = WellConditioned();
  std::vector<double> a, inv(source.size());
  for (auto _ : state) {
    a = source;
    PlainLUInverse(a, kOrder, inv);
    benchmark::DoNotOptimize(inv.data());
  }
}
BENCHMARK(BM_BaselinePlainLUInverse500)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace matrix_bench
